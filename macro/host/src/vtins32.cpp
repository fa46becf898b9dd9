// The macro insert menu.
#include "vtins32.h"

VT_EXPORT void BuildMacroInsertMenu(HWND /*mainWindow*/, UINT /*itemCommand*/)
{
    // The insert texts come with the macro editor, which this installation
    // does not carry: the menu keeps the item as the menu file gives it.
}

VT_EXPORT LONG EnableMacroInsertMenu(HWND mainWindow, BOOL enable)
{
    HMENU menu = mainWindow ? GetMenu(mainWindow) : nullptr;
    if (!menu)
        return -1;
    LONG last = -1;
    for (UINT id = MACRO_INSERT_FIRST; id < MACRO_INSERT_FIRST + MACRO_INSERT_MENU_ITEMS; ++id)
        last = static_cast<LONG>(EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED)));
    return last;
}

VT_EXPORT LONG MacroInsertCommand(HWND /*mainWindow*/, UINT command)
{
    return (command >= MACRO_INSERT_FIRST && command <= MACRO_INSERT_LAST) ? 0 : -7;
}
