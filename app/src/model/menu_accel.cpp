// The keyboard accelerators of the menu bar.  A menu text carries its key
// after a tab ("&Open...\tCtrl+O"): the menu file's "\t" split and the
// program's own menu strings both end up in that form, so the bar is the
// one place that says which key runs which command.
#include "menu.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Virtual key of a key name, 0 when unknown.
UINT keyOfName(const std::string& name)
{
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return c;
        if (c == '+')
            return VK_ADD;
        if (c == '-')
            return VK_SUBTRACT;
        return 0;
    }
    const std::string n = lower(name);
    if (n.size() <= 3 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        int number = 0;
        for (size_t i = 1; i < n.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(n[i])))
                return 0;
            number = number * 10 + (n[i] - '0');
        }
        return number >= 1 && number <= 24 ? static_cast<UINT>(VK_F1 + number - 1) : 0;
    }
    static const struct {
        const char* name;
        UINT key;
    } named[] = {
        {"del", VK_DELETE},
        {"delete", VK_DELETE},
        {"ins", VK_INSERT},
        {"insert", VK_INSERT},
        {"home", VK_HOME},
        {"end", VK_END},
        {"pgup", VK_PRIOR},
        {"page up", VK_PRIOR},
        {"pgdn", VK_NEXT},
        {"page down", VK_NEXT},
        {"esc", VK_ESCAPE},
        {"escape", VK_ESCAPE},
        {"enter", VK_RETURN},
        {"return", VK_RETURN},
        {"tab", VK_TAB},
        {"space", VK_SPACE},
        {"backspace", VK_BACK},
        {"bksp", VK_BACK},
        {"left", VK_LEFT},
        {"right", VK_RIGHT},
        {"up", VK_UP},
        {"down", VK_DOWN},
        {"plus", VK_ADD},
        {"minus", VK_SUBTRACT},
    };
    for (const auto& k : named)
        if (n == k.name)
            return k.key;
    return 0;
}

void collect(HMENU menu, int topIndex, std::vector<MenuAccelerator>& out, int depth)
{
    // Menus nest a few levels; a menu that holds itself must not hang.
    if (!menu || depth > 8)
        return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        MENUITEMINFO mii {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        mii.dwTypeData = text;
        mii.cch = sizeof text;
        if (!GetMenuItemInfo(menu, static_cast<UINT>(i), TRUE, &mii) || (mii.fType & MFT_SEPARATOR))
            continue;
        const int top = topIndex < 0 ? i : topIndex;
        const char* tab = std::strchr(text, '\t');
        MenuKey key;
        if (tab && parseAcceleratorText(tab + 1, key)) {
            MenuAccelerator a;
            a.key = key;
            a.topIndex = top;
            a.owner = menu;
            a.position = i;
            a.commandId = mii.hSubMenu ? 0 : mii.wID;
            a.popup = mii.hSubMenu;
            out.push_back(a);
        }
        if (mii.hSubMenu)
            collect(mii.hSubMenu, top, out, depth + 1);
    }
}

} // namespace

bool parseAcceleratorText(const std::string& text, MenuKey& out)
{
    MenuKey key;
    std::string_view rest(text);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    // Modifiers end with '+'; the last part is the key ("Ctrl++" names '+').
    for (;;) {
        const size_t plus = rest.find('+');
        if (plus == std::string_view::npos || plus == 0 || plus + 1 >= rest.size())
            break;
        const std::string mod = lower(rest.substr(0, plus));
        if (mod == "ctrl" || mod == "control" || mod == "strg")
            key.ctrl = true;
        else if (mod == "shift")
            key.shift = true;
        else if (mod == "alt")
            key.alt = true;
        else
            return false;
        rest.remove_prefix(plus + 1);
    }
    key.key = keyOfName(std::string(rest));
    if (!key.key)
        return false;
    out = key;
    return true;
}

std::vector<MenuAccelerator> menuAccelerators(HMENU bar)
{
    std::vector<MenuAccelerator> out;
    collect(bar, -1, out, 0);
    return out;
}
