// The main program's own macro commands (MSG_MACRO_COMMAND).
#ifndef VTWIN32_MACROCMD_H
#define VTWIN32_MACROCMD_H

#include "vtsys/windows.h"

#include <vector>

// Tool modules that macro commands loaded and keep (at most 100), freed
// when the program ends.
struct MacroCommandContext {
    std::vector<HMODULE> keptModules;
};

// The command's result: 0 done, -4 unknown (a tool serves it), -6 no active
// image window, -7 bad argument, other values from the command.
LRESULT DispatchMacroCommand(HWND mainWindow, UINT command, LPARAM arguments);

// Calls the macro entry of a tool (by tool id): a transient tool is loaded
// for this call only; another stays loaded.  -3 the module cannot be
// loaded, -4 it has no macro entry, else the tool's result.
LRESULT CallToolMacroEntry(HWND mainWindow, int toolId, UINT command, LPARAM arguments, bool transient);
// The intensity range of the active image becomes the lowest and highest
// value of its current frame, and its window is shown again.  Nothing
// happens without an active image or when the frame cannot be read.
void AutoContrastActiveImage();
// Frees the modules kept by CallToolMacroEntry (at exit).
void ReleaseMacroCommandModules();

#endif
