// Command groups of the main frame's command dispatch.  Each returns 1 when
// it handled the command and 0 when the id goes on to the menu item table.
#ifndef VTWIN32_COMMAND_INTERNAL_H
#define VTWIN32_COMMAND_INTERNAL_H

#include "vtsys/windows.h"

// Arranging, activating and closing image windows; the frame's own state
// (hidden frame, dark mode, tools toolbar, menu file).
int WindowCommand(HWND mainWindow, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Commands on the active image window: AOI outline and tools, undo,
// frame-range buttons, reload, print.
int ImageCommand(HWND mainWindow, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Files, dialogs of the program and of its neighbouring tools.
int ProgramCommand(HWND mainWindow, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Sets the help context for the life of the object (F1 inside a modal
// dialog of a command) and clears it afterwards.
class HelpContextScope {
public:
    explicit HelpContextScope(int id);
    ~HelpContextScope();
    HelpContextScope(const HelpContextScope&) = delete;
    HelpContextScope& operator=(const HelpContextScope&) = delete;
};

#endif
