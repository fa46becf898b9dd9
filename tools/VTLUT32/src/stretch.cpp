// Stretch, binarize and equalise.
#include "stretch.h"

#include "kspfx/export.h"

namespace vtlut {

LONG ContrastMacroExec(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

int StretchMenu(HWND, int, LPARAM, ProgressCallback)
{
    return -1;
}

} // namespace vtlut

// The macro entry of the stretch, binarize and equalise commands (also
// reached through MacroExecFunction).
PFX_EXPORT(int, ContrastMacroExecFunction, (HWND mainWindow, int command, void* request, ProgressCallback* progress),
    (mainWindow, command, request, progress), -8)
{
    return static_cast<int>(
        vtlut::ContrastMacroExec(MacroCall {mainWindow, command, static_cast<MacroRequest*>(request), progress}));
}

// The binarize dialog.
PFX_DIALOG_PROC(dlgBinary)
{
    (void)dialog;
    (void)message;
    (void)wParam;
    (void)lParam;
    return FALSE;
}

// The stretch dialog.
PFX_DIALOG_PROC(dlgStretch)
{
    (void)dialog;
    (void)message;
    (void)wParam;
    (void)lParam;
    return FALSE;
}
