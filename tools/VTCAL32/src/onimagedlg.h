// The on-image reference dialogs: a line of known length (the scale), a
// point (the origin), a line along the 0-degree direction (the angle) and
// a line on the diagonal of a square (the aspect ratio), each one object
// on the image's marker overlay that the user drags; and the wizard's
// reference line, which is only measured.
//
//   HWND d = OpenOnImageDialog(task, owner, OnImageKind::Scale);
//   ... the user drags the line, types the known length, presses OK:
//   the current calibration takes X and Y and "VtSCalSetUnit(X, Y)" is
//   recorded; the line and the length stay with the image (tags -919, -918).
//
// Why it looks like this: the values are plain arithmetic on the line's
// differences (ScaleFromLine, AspectFromLine, AngleFromLine) and the first
// placement plain arithmetic on the window's visible part; the dialogs
// only move the overlay object and hand its end points over.
#ifndef VTCAL32_ONIMAGEDLG_H
#define VTCAL32_ONIMAGEDLG_H

#include "caldialogs.h"

#include "vtsys/wintypes.h"

struct OverlayNotify;

namespace vtcal {

// The geometry an image keeps after the last use of a dialog.
inline constexpr LONG kTagAngleLine = -917;   // x1, y1, x2, y2 (32-bit)
inline constexpr LONG kTagKnownLength = -918; // double
inline constexpr LONG kTagScaleLine = -919;   // x1, y1, x2, y2 (32-bit)

// The dialogs' controls.
inline constexpr int kOnImageKnownLength = 1025;
inline constexpr int kOnImageZoom = 1837;
inline constexpr int kOnImageZoomPlace = 1843;
// The commands posted to the owner when a dialog goes: closed, and (the
// wizard's line only) accepted.
inline constexpr int kOnImageClosed = 2000;
inline constexpr int kOnImageAccepted = 2001;

struct RefLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The line as a rectangle: x1 <= x2 and y1 <= y2.
RefLine RefLineOrdered(RefLine line);
// The first line of a dialog: `stored` (when there is one) ordered, when it
// meets the visible part [left, right] x [top, bottom] of the image;
// otherwise from 3/10 to 5/10 of that part.
RefLine RefLineFirst(const RefLine* stored, RECT visible);

// The scale from a line of `known` units with differences dx, dy on a
// calibration of px, py pixels per unit: X and Y keep the ratio px / py
// (1 when either is not positive).  False for a line of no length or a
// known length not above 0.
bool ScaleFromLine(int dx, int dy, double known, double px, double py, double& x, double& y);
// The aspect from the diagonal of a square: r = |dx| / |dy| and Y = px / r.
// False when dx or dy is 0.
bool AspectFromLine(int dx, int dy, double px, double& ratio, double& y);
// The angle offset in degrees of a line along the 0-degree direction, in
// [0, 180]: vertical 0, horizontal 90.
double AngleFromLine(int dx, int dy);

// The open on-image dialog (none: nothing happens).
void OnImageCancelFromOutside(SpatialCalTask& task);
// The overlay notification `notify` of the image window: 1 when the open
// dialog or the marker overlay takes it, else 0.
int OnImageOverlayEvent(SpatialCalTask& task, const OverlayNotify* notify);
// The reference object's outline in `colour`.
void OnImageSetPenColour(SpatialCalTask& task, COLORREF colour);
// The wizard's line after it was accepted: its length in pixels and the
// known length typed; false when no line was accepted since the last ask.
bool OnImageTakeWizardLine(SpatialCalTask& task, double& pixels, double& known);

// The on-image dialog's operations for the in-process tests, in one table
// (CalOnImageEntries): the dialogs opened over the active image window as
// the spatial calibration dialog opens them, their object dragged.
struct OnImageEntries {
    // The dialog of `kind` (OnImageKind) owned by `owner`; null when none.
    HWND (*open)(HWND owner, int kind);
    // The open dialog's object moved: end points of a line, or the point
    // (x1, y1).  False without an open dialog.
    bool (*place)(int x1, int y1, int x2, int y2);
    // The open dialog's object: its end points (a point: both the same).
    bool (*where)(int* out4);
    // The open dialog's window, null when none.
    HWND (*window)();
    // The overlay notification handed to the filter (the task's answer).
    int (*filter)(int code, bool ownObject, bool markerOverlay);
    // The wizard's accepted line (OnImageTakeWizardLine).
    bool (*wizardLine)(double* pixels, double* known);
    // The window message WM_NOTIFY with `record` handed to the task for
    // `window` as the program hands it (the task's answer; -1 without a
    // task).
    int (*notify)(HWND window, const void* record);
};

} // namespace vtcal

#endif // VTCAL32_ONIMAGEDLG_H
