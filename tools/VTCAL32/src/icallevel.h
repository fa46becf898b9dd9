// The level pickers (a square on the image whose mean level is taken) and
// the optical density dialog (black and incident levels).
#ifndef VTCAL32_ICALLEVEL_H
#define VTCAL32_ICALLEVEL_H

#include "vtsys/wintypes.h"

namespace vtcal {

class IntensityCalTask;

// A mouse event of an image window (button down, button up, move): whether
// an open level picker took it.
bool ICalLevelPickerMouse(IntensityCalTask& task, HWND window, UINT event, WPARAM wParam, LPARAM lParam);
// Opens the optical density dialog (modal, owned by `owner`) on the current
// calibration; whether the user accepted changes.
bool ICalOpticalDensityRun(IntensityCalTask& task, HWND owner);

} // namespace vtcal

#endif // VTCAL32_ICALLEVEL_H
