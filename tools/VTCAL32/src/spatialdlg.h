// The spatial calibration dialog (modeless): what the task asks of it.
// Every call is harmless when the dialog is not open.
#ifndef VTCAL32_SPATIALDLG_H
#define VTCAL32_SPATIALDLG_H

#include "vtsys/wintypes.h"

namespace vtcal {

class SpatialCalTask;

// The dialog's controls.
inline constexpr int kSCalNames = 1003;
inline constexpr int kSCalReferenceOnly = 1023;
inline constexpr int kSCalSystemName = 1939;
inline constexpr int kSCalApply = 1026;
inline constexpr int kSCalSystem = 1024;
inline constexpr int kSCalNew = 1000;
inline constexpr int kSCalDelete = 1001;
inline constexpr int kSCalDeleteAll = 1016;
inline constexpr int kSCalDefault = 1002;
inline constexpr int kSCalWizard = 1025;
inline constexpr int kSCalMark = 1015;
inline constexpr int kSCalColour = 1021;
inline constexpr int kSCalClose = 1022;
inline constexpr int kSCalUnit = 1004;
inline constexpr int kSCalScaleFrame = 1020;
inline constexpr int kSCalPixelsPerUnit = 1017;
inline constexpr int kSCalUnitsPerPixel = 1018;
inline constexpr int kSCalConvert = 1019;
inline constexpr int kSCalScaleX = 1005;
inline constexpr int kSCalScaleY = 1006;
inline constexpr int kSCalScaleOnImage = 1007;
inline constexpr int kSCalAspect = 1008;
inline constexpr int kSCalAspectOnImage = 1009;
inline constexpr int kSCalOriginX = 1010;
inline constexpr int kSCalOriginY = 1011;
inline constexpr int kSCalOriginOnImage = 1012;
inline constexpr int kSCalAngle = 1013;
inline constexpr int kSCalAngleOnImage = 1014;
inline constexpr int kSCalReference = 1947;
inline constexpr int kSCalFromResolution = 1948;
inline constexpr int kSCalResolution = 1949;
// The command a sub-window sends the dialog when it ends.
inline constexpr int kSCalSubWindowEnded = 2000;
// The command the dialog posts itself to show the windows again.
inline constexpr int kSCalRefreshLater = 2001;

// The calibration lists or the reference set changed: the reference-only
// box, the list, the values, the buttons and the system name again.
void SpatialDialogRefreshAll(SpatialCalTask& task);
// The current calibration changed: the list, the values, the buttons and
// the system name again.
void SpatialDialogRefreshValues(SpatialCalTask& task);
// The image window `window` became active (its title in the caption, its
// marker activated).
void SpatialDialogImageActivated(SpatialCalTask& task, HWND window);
// The active image window `window` lost activation: an open on-image
// dialog is cancelled and the window's marker deactivated.
void SpatialDialogImageDeactivated(SpatialCalTask& task, HWND window);
// An image window closed: the dialog shows what is active once it is gone.
void SpatialDialogImageClosed(SpatialCalTask& task);
// Whether the image window `window` may close now (an on-image dialog
// open asks the user).
bool SpatialDialogMayClose(SpatialCalTask& task, HWND window);
// The on-image colour changed: the colour button repainted in it.
void SpatialDialogColourChanged(SpatialCalTask& task);
// The task ends: the dialog goes.
void SpatialDialogDestroy(SpatialCalTask& task);

} // namespace vtcal

#endif // VTCAL32_SPATIALDLG_H
