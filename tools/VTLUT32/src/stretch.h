// Stretch, binarize and equalise: the commands VtLutBinarize,
// VtLutStretch and VtHstEqualize, the equalise menu items and the binarize
// and stretch dialogs.
#ifndef VTLUT32_STRETCH_H
#define VTLUT32_STRETCH_H

#include "macrodispatch.h"
#include "vtproto/toolproto.h"

namespace vtlut {

// Commands 13020 (VtLutBinarize), 13120 (VtLutStretch) and 13130
// (VtHstEqualize) on the active image's area of interest: 0, or a negative
// code (-5 for another number).
LONG ContrastMacroExec(const MacroCall& call);
// InterfaceFunction codes 101 to 105 (equalise `area` with mode code - 101),
// 110 (the binarize dialog) and 111 (the stretch dialog): -1.
int StretchMenu(HWND mainWindow, int code, LPARAM area, ProgressCallback progress);

} // namespace vtlut

#endif // VTLUT32_STRETCH_H
