// The intensity calibration dialog (modeless) with its curve graph: what
// the task and the commands ask of it.  Every call is harmless when the
// dialog does not exist.
#ifndef VTCAL32_ICALDLG_H
#define VTCAL32_ICALDLG_H

#include "vtsys/wintypes.h"

namespace vtcal {

class IntensityCalTask;

// Mode 0 hides the dialog, 1 shows it (made on first show; records
// "VtICalShow(1)" outside macros), 4 minimises it.  Whether the mode was
// one of these.
bool ICalDialogShow(IntensityCalTask& task, int mode);
// Whether the dialog exists.
bool ICalDialogExists(IntensityCalTask& task);
// Moves the dialog to (x, y) without resizing or activating it; false
// when it does not exist.
bool ICalDialogMove(IntensityCalTask& task, int x, int y);
// The current calibration's values shown again (name, unit, type,
// samples, the curve, the system name).
void ICalDialogRefresh(IntensityCalTask& task);
// The calibration list box filled again (the reference set or the list).
void ICalDialogRefreshList(IntensityCalTask& task);
// The dialog enabled or disabled with the main window.
void ICalDialogEnable(IntensityCalTask& task, bool enabled);
// An image window was activated (`active`) or lost activation.
void ICalDialogImageActivated(IntensityCalTask& task, bool active);
// The dialog destroyed (the task ends).
void ICalDialogDestroy(IntensityCalTask& task);
// The data callback of the graph's plots (IDataProc).
void ICalDialogDataProc(IntensityCalTask& task, LONG code, void* plot, void* record);

} // namespace vtcal

#endif // VTCAL32_ICALDLG_H
