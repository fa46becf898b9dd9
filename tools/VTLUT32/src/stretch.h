// Stretch, binarize and equalise: the commands VtLutBinarize,
// VtLutStretch and VtHstEqualize, the equalise menu items and the binarize
// and stretch dialogs.
#ifndef VTLUT32_STRETCH_H
#define VTLUT32_STRETCH_H

#include "leveltables.h"
#include "stretchdlg.h"

#include "corimg.h"
#include "macrodispatch.h"
#include "vtproto/toolproto.h"

namespace vtlut {

// The names of the operations (undo steps and progress).
inline constexpr const char* kNameBinarize = "２値";               // two-level
inline constexpr const char* kNameAutoLut = "LUT自動調節";         // automatic LUT adjustment
inline constexpr const char* kNameEqualize = "ヒストグラム平坦化"; // histogram equalisation

// Commands 13020 (VtLutBinarize), 13120 (VtLutStretch) and 13130
// (VtHstEqualize) on the active image's area of interest: 0, or a negative
// code said on the error output (-5 for another number).
LONG ContrastMacroExec(const MacroCall& call);
// InterfaceFunction codes 101 to 105 (equalise `area` with mode code - 101),
// 110 (the binarize dialog) and 111 (the stretch dialog): -1.
int StretchMenu(HWND mainWindow, int code, LPARAM area, ProgressCallback progress);

// Every 8-bit sample of the area (grey levels, or each colour channel;
// deep samples scaled to 8 bits and back) replaced by its entry of the
// table where the area's shape covers it, with an undo step named `name`
// and progress through `progress` (none: null).  0; COR_ERR_CANCELLED when
// the user cancelled, COR_ERR_BAD_LINE when a row could not be read or
// written, COR_ERR_NO_MEMORY: the rows done before stay changed.
int ApplyTableToArea(
    ProgressCallback progress, HWND mainWindow, CORAREA area, const LevelTable& table, const char* name);
// The table written into the pixels through the image's display, as the
// stretch dialog's OK writes its preview: the display map made the table
// (three times), the display burnt into the area's pixels with an undo
// step (deep samples at their full precision, the frame range of a
// sequence), then the display neutral again.  On a failure the display
// map is put back.  0, or the code of ApplyDisplayLut.
int BurnThroughDisplay(HWND mainWindow, CORAREA area, const LevelTable& table);
// What a failure of ApplyTableToArea or BurnThroughDisplay means for the
// user, in words.
const char* ApplyFailure(int code);

} // namespace vtlut

#endif // VTLUT32_STRETCH_H
