// The main menu's commands (WM_COMMAND of the main frame) in tables of the
// requests' shape: a family lists its ids, one or a range, with their
// handlers; the dispatcher (dispatch.h) looks an id up in the families and
// hands every id that no family serves to the menu item table.  The
// families of this folder serve what needs no screen; the user interface
// installs its own through its port (uiport.h).
//
//     int cascade(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
//     {
//         ...
//         return 1;
//     }
//     constexpr MenuCommandEntry kWindowMenuCommands[] = {
//         {MENU_WINDOW_CASCADE, MENU_WINDOW_CASCADE, &cascade}, ...};
#ifndef VTWIN32_REQUESTS_MENUCOMMAND_H
#define VTWIN32_REQUESTS_MENUCOMMAND_H

#include "requests/menuids.h"
#include "vtsys/windows.h"

#include <span>
#include <vector>

struct MenuCommandContext {
    HWND mainWindow;
    HWND active;   // the active image window after the tools heard the command
    WPARAM wParam; // the command's wParam (notification code in the high word)
};

// 1 when served (the window procedure answers *result, initially 0); 0 sends
// the id on to the menu item table.
using MenuCommandHandler = int (*)(const MenuCommandContext& ctx, UINT id, LPARAM lParam, LRESULT* result);

struct MenuCommandEntry {
    UINT first;
    UINT last;
    MenuCommandHandler handler;
};

using MenuCommandFamilies = std::vector<std::span<const MenuCommandEntry>>;

// The families of this folder (menu.cpp).
extern const std::span<const MenuCommandEntry> ProgramMenuCommands;

// Every family in the order they are searched: this folder's, then the
// user interface's.  An id listed by two families belongs to the first.
MenuCommandFamilies AllMenuCommandFamilies();

// The handler of a menu command, or null when no family serves it.
MenuCommandHandler FindMenuCommandHandler(UINT id);

#endif
