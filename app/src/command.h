// The main frame's WM_COMMAND handler and opening files handed over by atom.
#ifndef VTWIN32_COMMAND_H
#define VTWIN32_COMMAND_H

#include "vtsys/windows.h"

#include <functional>
#include <string>

// Returns 1 when handled (the window procedure returns *result), 0 when the
// framework's default processing follows.
int MainCommandDispatcher(HWND mainWindow, WPARAM wParam, LPARAM lParam, LRESULT* result);

// MSG_OPEN_FILE_ATOM: opens the named file; the atom is deleted in any case.
LRESULT OpenFileFromAtom(HWND mainWindow, ATOM atom);
// MSG_OPEN_SCRIPT_ATOM: macro file atom and macro name atom (either may be 0).
LRESULT OpenScriptFromAtoms(HWND mainWindow, ATOM fileAtom, ATOM nameAtom);

// Opening an image file into a new image window; installed by the image
// windows.  Returns the new view window or 0.
using OpenImageFileHook = std::function<HWND(HWND mainWindow, const std::string& path)>;
void SetOpenImageFileHook(OpenImageFileHook hook);

// The record that MSG_OPEN_SCRIPT_ATOM hands to REQ_OPEN_SCRIPT.
struct OpenScriptRequest {
    const char* macroFile;
    const char* macroName;
    int macroNumber;
};

#endif
