// The Insert submenu: built into the main program's menu in place of one of
// its items, and enabled while a macro records.
#include "vtins32.h"

#include "kspfx/tool.h"

#include <cstring>

namespace {

struct InsertItem {
    UINT id;
    const char* text;
};

// The submenu, in its order on the screen.
constexpr InsertItem kInsertMenu[] = {
    {IDM_INSERT_RUN, "&Run Program..."},
    {IDM_INSERT_STOP, "Message/&Stop..."},
    {IDM_INSERT_PAUSE, "&Pause..."},
    {IDM_INSERT_BREAKPOINT, "&Debug Stop"},
    {IDM_INSERT_DELAY, "&Wait..."},
    {IDM_INSERT_MENUSELECT, "Menu &Command..."},
    {IDM_INSERT_COMMENT, "C&omment..."},
    {IDM_INSERT_REDRAW_OFF, "Redraw O&ff"},
    {IDM_INSERT_REDRAW_ON, "Redraw O&n"},
};

// The text of an item kept when it becomes the submenu.
constexpr int kItemTextLength = 32;

HMENU createInsertMenu()
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    for (const InsertItem& item : kInsertMenu)
        AppendMenu(menu, MF_STRING, item.id, item.text);
    return menu;
}

// The menu and position of the item with that command, searched depth
// first through every submenu.
bool findItem(HMENU menu, UINT command, HMENU& owner, int& position)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (findItem(sub, command, owner, position))
                return true;
        } else if (GetMenuItemID(menu, i) == command) {
            owner = menu;
            position = i;
            return true;
        }
    }
    return false;
}

} // namespace

PFX_EXPORT(BOOL, BuildMacroInsertMenu, (HWND mainWindow, UINT itemCommand), (mainWindow, itemCommand), FALSE)
{
    HMENU bar = mainWindow ? GetMenu(mainWindow) : nullptr;
    HMENU owner = nullptr;
    int position = -1;
    if (!bar || !findItem(bar, itemCommand, owner, position))
        return FALSE;
    char text[kItemTextLength + 1] = "";
    GetMenuString(owner, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    HMENU popup = createInsertMenu();
    if (!popup)
        return FALSE;
    if (!ModifyMenu(owner, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP | MF_STRING,
            reinterpret_cast<UINT_PTR>(popup), text)) {
        DestroyMenu(popup);
        return FALSE;
    }
    if (owner == bar)
        DrawMenuBar(mainWindow);
    return TRUE;
}

PFX_EXPORT(LONG, EnableMacroInsertMenu, (HWND mainWindow, BOOL enable), (mainWindow, enable), -1)
{
    HMENU menu = mainWindow ? GetMenu(mainWindow) : nullptr;
    if (!menu)
        return -1;
    LONG last = -1;
    for (UINT id = MACRO_INSERT_FIRST; id < MACRO_INSERT_FIRST + MACRO_INSERT_MENU_ITEMS; ++id)
        last = static_cast<LONG>(EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED)));
    return last;
}
