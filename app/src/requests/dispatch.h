// The application request dispatcher: MSG_APP_REQUEST sent to the main
// window with a request code in wParam and one argument in lParam; and the
// dispatcher of the program's own macro commands.
#ifndef VTWIN32_REQUEST_DISPATCH_H
#define VTWIN32_REQUEST_DISPATCH_H

#include "vtsys/windows.h"

LRESULT DispatchAppRequest(HWND mainWindow, WPARAM code, LPARAM lParam);

// WM_COMMAND of the main frame: the tools hear the command first (from the
// active image window, else the main window), then its family serves it
// (menucommand.h); an id that no family serves goes to the menu item
// table.  1 when served (the window procedure answers *result), 0 when
// the framework's default processing follows.
int DispatchMenuCommand(HWND mainWindow, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The main program's own macro commands (MSG_MACRO_COMMAND, and macro
// requests of this process for them): looked up in the families' tables.
// The command's result: 0 done, -4 unknown (a tool serves it), -6 no active
// image window, -7 bad argument, other values from the command.  Headless,
// a refusal is said on the error output.
LRESULT DispatchMacroCommand(HWND mainWindow, UINT command, LPARAM arguments);

// Calls the macro entry of a tool (by tool id): a transient tool is loaded
// for this call only; another stays loaded.  -3 the module cannot be
// loaded, -4 it has no macro entry, else the tool's result.
LRESULT CallToolMacroEntry(HWND mainWindow, int toolId, UINT command, LPARAM arguments, bool transient);
// Frees the modules kept by CallToolMacroEntry (at exit).
void ReleaseMacroCommandModules();

#endif
