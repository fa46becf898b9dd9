// The windows of the spatial calibration task that open one another: the
// spatial calibration dialog, the on-image reference dialogs, the
// calibration marker dialog, the calibration wizard and the system
// reference calibration window.  Each answers its window, or null when it
// could not be made (the reason said to the user by the window's own code).
#ifndef VTCAL32_CALDIALOGS_H
#define VTCAL32_CALDIALOGS_H

#include <vtsys/windows.h>

namespace vtcal {

class SpatialCalTask;

// The spatial calibration dialog shown (made when there is none) or hidden.
HWND ShowSpatialCalibrationDialog(SpatialCalTask& task, bool show);
// The spatial calibration dialog when it is open, else null.
HWND SpatialCalibrationDialogWindow(const SpatialCalTask& task);

// The on-image reference dialogs over the active image window, owned by
// `owner` (the spatial calibration dialog or a wizard page).
enum class OnImageKind {
    Scale,      // a line of known length
    Origin,     // a point
    Angle,      // a line along the 0-degree direction
    Aspect,     // a line on the diagonal of a square
    WizardLine, // the wizard's reference line
};
HWND OpenOnImageDialog(SpatialCalTask& task, HWND owner, OnImageKind kind);

// The calibration marker dialog, owned by `owner`; `openedByMacro` when a
// running macro waits for it to close.
HWND OpenCalibrationMarkerDialog(SpatialCalTask& task, HWND owner, bool openedByMacro);

// The calibration wizard, made once and kept by the task.
HWND ShowCalibrationWizard(SpatialCalTask& task, HWND owner);

// The system reference calibration window.
HWND ShowSystemCalibrationWindow(SpatialCalTask& task, HWND owner);

// ---- The wizard's (wizard*.cpp) ----
// What the wizard's line dialog hands its owner page with the command
// 2001 (lParam: the address of this record, sent, not posted; or 0 when
// the dialog left the line with the task, OnImageTakeWizardLine): the line's
// length in pixels and its known length in units.  A 2001 with neither
// is taken as a cancel.
struct WizardLine {
    double pixelLength = 0.0;
    double knownLength = 0.0;
};

} // namespace vtcal

#endif
