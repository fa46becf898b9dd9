// The select-calibration dialog: lists the calibrations and attaches the
// chosen one to the active image.
#ifndef VTCAL32_SELECTDLG_H
#define VTCAL32_SELECTDLG_H

#include "calhandle.h"

#include "vtsys/wintypes.h"

namespace vtcal {

class SpatialCalTask;

// The dialog's controls.
inline constexpr int kSelectList = 1003;
inline constexpr int kSelectReferenceOnly = 1023;
inline constexpr int kSelectMarker = 1021;
// Fills `combo` with item 0 and the calibrations of the reference set
// (`referenceOnly`) or of the list; item data = the handle.
void FillCalibrationList(const SpatialCalTask& task, HWND combo, bool referenceOnly);

// Creates the dialog when needed, shows and activates it.
void SelectDialogShow(SpatialCalTask& task);
// The dialog's window, null when it is not open.
HWND SelectDialogWindow(const SpatialCalTask& task);
// The calibration lists changed: the dialog refills its list.
void SelectDialogRefill(SpatialCalTask& task);
// The current calibration changed: the dialog selects its item.
void SelectDialogReselect(SpatialCalTask& task);
// The dialog's buttons enabled as the task's state says (the idle
// processing after the library's outermost entry).
void SelectDialogCommandStates(SpatialCalTask& task);
// Closes (posts a close message to) the dialog when it is open.
void SelectDialogClose(SpatialCalTask& task);
// The task ends: the dialog and its object go.
void SelectDialogDestroy(SpatialCalTask& task);

} // namespace vtcal

#endif // VTCAL32_SELECTDLG_H
