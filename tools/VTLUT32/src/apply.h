// Burning the display table into the pixels of the active image, and
// inverting the display or the pixels.
#ifndef VTLUT32_APPLY_H
#define VTLUT32_APPLY_H

#include "corimg.h"
#include "vtproto/toolproto.h"

namespace vtlut {

// String ids of the progress text and the undo name.
inline constexpr int kTextApplyingContrast = 3035;
inline constexpr int kTextApplyContrast = 3034;
inline constexpr int kTextAdjusting = 3037;
inline constexpr int kTextAutoLut = 3036;

// Results of ApplyDisplayLut beside 0.
inline constexpr int kApplyNoImage = -989;
inline constexpr int kApplyBilevel = -987;
inline constexpr int kApplyNoMemory = -999;
inline constexpr int kApplyCancelled = -1000;
// A frame or a row of the image could not be opened: the frames are back
// as they were.
inline constexpr int kApplyFailed = -990;

// The display table of `area`'s image written into the area's pixels (on
// the frame range of a sequence when it is on), then the image's display
// settings reset.  0, or one of the codes above.
int ApplyDisplayLut(HWND mainWindow, CORAREA area, int progressTextId, int undoNameId);
// Asks the user first unless a macro runs; applies to the active image on
// its area of interest and records "VtLutApply()".  The result of
// ApplyDisplayLut, 1 when the user declined, -5 without an image.
int ConfirmAndApplyLut(HWND mainWindow);

// For the tests: the frame that ApplyDisplayLut cannot open (-1: none)
// and the progress callback it uses in place of the program's (null: the
// program's).
struct ApplyTestHook {
    int failingFrame = -1;
    ProgressCallback progress = nullptr;
};

enum InvertWhat : int { kInvertData = 0, kInvertDisplay = 1 };
// Inverts the active image's pixels or its display; records the statement.
void InvertLut(HWND mainWindow, int what, ProgressCallback progress);

} // namespace vtlut

#endif // VTLUT32_APPLY_H
