// The system reference calibration window: a small tool window that shows
// which reference calibration is the system reference calibration, lets
// the user choose another from the reference set, applies it to the active
// image and opens the spatial calibration dialog.
#ifndef VTCAL32_SYSWINDOW_H
#define VTCAL32_SYSWINDOW_H

#include "vtsys/wintypes.h"

namespace vtcal {

class SpatialCalTask;

// The window's controls.
inline constexpr int kSysList = 1933;
inline constexpr int kSysDialog = 1934;
inline constexpr int kSysApply = 1935;

// The window's list again: refilled from the reference set when `refill`,
// the system reference calibration's item selected in every case.
void SystemWindowRefresh(SpatialCalTask& task, bool refill);
// Apply on or off (the task says whether image windows remain).
void SystemWindowEnableApply(SpatialCalTask& task, bool on);
// The window, null when it is not open.
HWND SystemWindowHandle(const SpatialCalTask& task);
// Closes (posts a close message to) the window when it is open.
void SystemWindowClose(SpatialCalTask& task);
// The task ends: the window and its object go.
void SystemWindowDestroy(SpatialCalTask& task);

} // namespace vtcal

#endif // VTCAL32_SYSWINDOW_H
