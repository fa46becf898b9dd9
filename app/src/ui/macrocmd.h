// The main program's own macro commands (MSG_MACRO_COMMAND).
#ifndef VTWIN32_MACROCMD_H
#define VTWIN32_MACROCMD_H

#include "vtsys/windows.h"

// The command's result: 0 done, -4 unknown (a tool serves it), -6 no active
// image window, -7 bad argument, other values from the command.
LRESULT DispatchMacroCommand(HWND mainWindow, UINT command, LPARAM arguments);

#endif
