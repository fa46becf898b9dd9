// The binarize and stretch dialogs: their settings (section "Binarize"),
// their controls and their previews.
#ifndef VTLUT32_STRETCHDLG_H
#define VTLUT32_STRETCHDLG_H

#include "vtproto/toolproto.h"
#include "vtsys/wintypes.h"

namespace vtlut {

inline constexpr const char* kBinarizeSection = "Binarize";

// InterfaceFunction codes of the two dialogs.
inline constexpr int kBinarizeMenuCode = 110;
inline constexpr int kStretchMenuCode = 111;

// The settings of both dialogs, kept while the library is loaded, read
// when a dialog opens and written back when it closes.
struct StretchSettings {
    int startRange = 128; // binarize: the range's low end
    int endRange = 255;   // binarize: its high end
    int whiteOnBlack = 1; // binarize: 1 the range white on black, 0 black on white
    int inStart = 0;      // stretch: the input range
    int inEnd = 255;
    int outStart = 0; // stretch: the output range
    int outEnd = 255;
    int wrap = 0;    // stretch: 1 wrap values beyond 0-255, 0 clip them
    int applyTo = 0; // stretch: the levels mapped: 0 the input range, 2 the output range, 4 all
};

StretchSettings& Settings();
void ReadStretchSettings(HWND mainWindow);
void WriteStretchSettings(HWND mainWindow);

// Control ids of the binarize dialog.
enum BinarizeControl : int {
    kBinRangeFrame = 101,
    kBinWhiteOnBlack = 103,
    kBinBlackOnWhite = 106,
    kBinRangeSlider = 110,
    kBinStartField = 111,
    kBinEndField = 112,
};

// Control ids of the stretch dialog.
enum StretchControl : int {
    kStrInputFrame = 112,
    kStrInputSlider = 113,
    kStrOutputFrame = 115,
    kStrOutputSlider = 116,
    kStrClip = 117,
    kStrWrap = 119,
    kStrApplyInput = 121,
    kStrApplyOutput = 123,
    kStrApplyWhole = 126,
    kStrInStartField = 130,
    kStrInEndField = 131,
    kStrOutStartField = 132,
    kStrOutEndField = 133,
};

// The dialogs, modal over the main window, with their settings read first
// and written after.  What the dialog ended with (IDOK, IDCANCEL; -1 when
// it could not be shown).
INT_PTR RunBinarizeDialog(HWND mainWindow, ProgressCallback progress);
INT_PTR RunStretchDialog(HWND mainWindow, ProgressCallback progress);

// The dialog procedures (exported as dlgBinary and dlgStretch).
INT_PTR CALLBACK BinaryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StretchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// For the tests: the dialog open now (null when none).
HWND OpenStretchDialog();

} // namespace vtlut

#endif // VTLUT32_STRETCHDLG_H
