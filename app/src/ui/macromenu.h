// The macro menu of the main program: one item per macro of the current
// script after the fixed items of the popup that holds "Macros..." (751),
// the run dialog, the output window and editor commands.
#ifndef VTWIN32_MACROMENU_H
#define VTWIN32_MACROMENU_H

#include "vtsys/windows.h"

struct MacroMenuContext {
    HMENU popup = nullptr; // the popup the macro items were added to
    int fixedItems = -1;   // its items before them
};

// Puts the macro items into the macro popup of the main window's menu bar
// (again); nothing when the menu bar has no such popup.
void RebuildMacroMenu();
// WM_INITMENUPOPUP: the macro popup is brought up to date when it opens.
void UpdateMacroMenuPopup(HMENU popup);
// Commands 751 and 594 (the macro dialog), 754 (output window), 755 (edit the current
// script), 5000-5100 (run the macro of that item) and 5102 (the run dialog of
// all macros).
// True when the command was one of them.
bool MacroMenuCommand(HWND mainWindow, UINT id);

#endif
