// Fixed additions to every freshly built menu bar: the anchor of the
// recent-file list in the first menu and the Undo popup of the Edit menu.
#include "model/menu.h"
#include "model/state.h"

#include <vtsys/winctrl.h>

#include <cstring>

namespace {

MenuContext& menus()
{
    return Model().menus;
}

constexpr UINT kEditMenuName = 61511;
constexpr UINT kUndoPopupTitle = 61512;

std::string programText(UINT id)
{
    const MenuEnvironment& env = menuEnvironment();
    if (env.loadText) {
        std::string s = env.loadText(id);
        if (!s.empty())
            return s;
    }
    char buf[160] = {};
    HINSTANCE self = vtsysModuleFromAddress(reinterpret_cast<const void*>(&programText));
    if (LoadString(self, id, buf, sizeof buf) > 0)
        return buf;
    // The program's string table is not registered (a tool or a test
    // without it): the English texts.
    return id == kEditMenuName ? "Edit" : "&Undo\tCtrl+Z";
}

} // namespace

int recentFileAnchor()
{
    return menus().recentAnchor;
}

void PostBuildMenuFixups(HMENU menuBar)
{
    HMENU first = menuBar ? GetSubMenu(menuBar, 0) : nullptr;
    if (first) {
        AppendMenu(first, MF_SEPARATOR, 0, nullptr);
        menus().recentAnchor = GetMenuItemCount(first);
        if (const auto& restore = menuEnvironment().restoreRecentFiles)
            restore(first, menus().recentAnchor);
    } else {
        menus().recentAnchor = 0;
    }
    if (!menuBar)
        return;
    const std::string edit = programText(kEditMenuName);
    const std::string undo = programText(kUndoPopupTitle);
    const int count = GetMenuItemCount(menuBar);
    for (int i = 0; i < count; ++i) {
        HMENU popup = GetSubMenu(menuBar, i);
        if (!popup)
            continue;
        // The title without its first character (the accelerator mark),
        // read as the original 20-byte buffer did.
        char title[20] = {};
        GetMenuString(menuBar, static_cast<UINT>(i), title, sizeof title, MF_BYPOSITION);
        if (title[0] == '\0' || std::strcmp(title + 1, edit.c_str()) != 0)
            continue;
        HMENU undoPopup = CreatePopupMenu();
        InsertMenu(popup, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(undoPopup), undo.c_str());
    }
}
