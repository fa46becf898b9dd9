// The Undo submenu at the top of the main menu's Edit menu: one entry per
// used undo slot of the active image window, in slot order, with the
// command 2001 + slot and the slot's text.
#ifndef VTWIN32_UI_UNDO_MENU_H
#define VTWIN32_UI_UNDO_MENU_H

struct ImageWindowRecord;

// Rebuilds the submenu for the window that became active (null: empty).
// Nothing while undo is off.
void BuildUndoMenu(const ImageWindowRecord* record);

#endif
