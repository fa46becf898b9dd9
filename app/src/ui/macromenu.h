// The macro menu of the main program: one item per macro of the current
// script after the fixed items of the popup that holds "Macros..." (751),
// the run dialog, the output window and editor commands.
#ifndef VTWIN32_MACROMENU_H
#define VTWIN32_MACROMENU_H

#include "requests/menucommand.h"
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
// The menu commands of the macro dialog (both its ids), the output window,
// editing the current script and the run dialog of all macros; the items of
// the macros themselves run through the requests' own family.
extern const std::span<const MenuCommandEntry> MacroMenuCommands;

#endif
