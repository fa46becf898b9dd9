// Fuzz target of the menu template reader (vtsysLoadMenuTemplate): the
// input is a template's bytes as a library's resource holds them.  A
// template read gives a tree that every item call walks; loaded twice it
// gives the same tree; destroyed, its handle is gone.
#include "vtsys/resources.h"
#include "vtsys/windows.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The tree as text (types, states, ids, texts, nesting), every item read
// through the menu calls.
void describe(HMENU menu, int depth, std::string& out)
{
    // Pop-ups nest no deeper than the template's own bytes allow.
    if (depth > 4096)
        std::abort();
    const int count = GetMenuItemCount(menu);
    if (count < 0)
        std::abort();
    for (int i = 0; i < count; ++i) {
        char text[512] = "";
        MENUITEMINFO mii {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        mii.dwTypeData = text;
        mii.cch = sizeof text;
        if (!GetMenuItemInfo(menu, UINT(i), TRUE, &mii))
            std::abort();
        // A pop-up's id is its handle's: not part of what the bytes say.
        out += std::to_string(mii.fType) + "/" + std::to_string(mii.fState) + "/"
            + (mii.hSubMenu ? std::string("popup") : std::to_string(mii.wID)) + ":" + text + "{";
        GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (mii.hSubMenu) {
            if (GetSubMenu(menu, i) != mii.hSubMenu)
                std::abort();
            describe(mii.hSubMenu, depth + 1, out);
        }
        out += "}";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HMENU first = vtsysLoadMenuTemplate(data, size);
    if (!first)
        return 0;
    std::string a;
    describe(first, 0, a);
    HMENU second = vtsysLoadMenuTemplate(data, size);
    if (!second)
        std::abort(); // the same bytes read once and refused once
    std::string b;
    describe(second, 0, b);
    if (a != b)
        std::abort();
    if (!DestroyMenu(first) || !DestroyMenu(second) || IsMenu(first) || IsMenu(second))
        std::abort();
    return 0;
}
