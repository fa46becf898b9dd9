// The calibration marker dialog: the marker's style (burned into the image
// or kept as overlay objects), its length in calibration units and, for
// the overlay kind, its colour; OK hands them to the task, which makes
// the marker.
//
// Why it looks like this: the length's limits follow from the image width
// and the calibration alone (MarkerLengthLimits), so they are plain
// arithmetic; the dialog only shows them.
#ifndef VTCAL32_MARKERDLG_H
#define VTCAL32_MARKERDLG_H

#include "caldialogs.h"

#include "vtsys/wingdi.h"
#include "vtsys/wintypes.h"

#include <vector>

class CkGraphObj;

namespace vtcal {

// The dialog's controls.
inline constexpr int kMarkerPicture0 = 1100; // styles 0 and 4
inline constexpr int kMarkerPicture1 = 1102; // styles 1 and 5
inline constexpr int kMarkerPicture2 = 1101; // styles 2 and 6
inline constexpr int kMarkerPicture3 = 1103; // style 3
inline constexpr int kMarkerKind = 1901;
inline constexpr int kMarkerLength = 1104;
inline constexpr int kMarkerHint = 1900;
inline constexpr int kMarkerColour = 1021;
inline constexpr int kMarkerDelete = 1022;

// The length's maximum `max` (the image width in calibrated units), the
// stored length made to fit it, and the edit's step.
struct MarkerLengthRange {
    double max = 0.0;
    double length = 0.0;
    double step = 1.0;
};
MarkerLengthRange MarkerLengthLimits(int imageWidth, double unitsPerPixel, double stored);
// The style of the other kind: 0-3 and 4-7 move by 4 (7, the overlay
// kind's place of 3, is shown and made as 4 and goes back to 3).
int MarkerOtherKind(int style);

// The marker properties dialog, run modally over `owner`: the marker's
// `objects` (its bars and its text) take the font and the colour at Apply
// and OK; `font`, `colour` and the carried line `width` come back after
// OK.  Whether the user pressed OK.
bool MarkerRunProperties(
    HWND owner, const std::vector<CkGraphObj*>& objects, LOGFONT& font, COLORREF& colour, int& width);

// A double click on the marker of `window`: the properties dialog over its
// bars and its first text; after OK the task takes the font, the line
// width and the colour over, applies them to the marker, saves them and
// records what changed.  Whether OK was pressed.
bool MarkerEditProperties(SpatialCalTask& task, HWND window);

// The properties dialog's controls.
inline constexpr int kPropFace = 1920;
inline constexpr int kPropSize = 1921;
inline constexpr int kPropBold = 1923;
inline constexpr int kPropItalic = 1924;
inline constexpr int kPropUnderline = 1925;
inline constexpr int kPropSwatch = 1911;
inline constexpr int kPropChangeColour = 1910;
inline constexpr int kPropLineWidth = 1950;
inline constexpr int kPropApply = 3;

// The marker dialog's window for the in-process tests (CalMarkerDialogEntries).
struct MarkerDialogEntries {
    // The dialog owned by `owner` (null: standalone, as VtSCalShow(3)
    // opens it without the macro pause).
    HWND (*open)(HWND owner);
    HWND (*window)();
    // The style the dialog has chosen.
    int (*style)();
    // The properties dialog over the active image's marker, as a double
    // click on the marker runs it: whether OK was pressed.
    bool (*properties)();
};

} // namespace vtcal

#endif // VTCAL32_MARKERDLG_H
