// The macro dialog (235): the macros of the current script with their hot
// keys and descriptions; runs, edits, deletes and renames them, copies one
// to the clipboard, changes or reloads the script file and sets the run
// mode of the macro editor.
#ifndef VTWIN32_MACRODLG_H
#define VTWIN32_MACRODLG_H

#include "vtsys/windows.h"

// Command 594 and the "Macros..." item: the dialog, or a message while a
// recording or a macro run is active.
void ShowMacroDialog(HWND owner);

#endif
