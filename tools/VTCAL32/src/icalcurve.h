// The free-form curve editor: the points of the current calibration typed
// or taken from the image with the square level picker (icallevel.h).
#ifndef VTCAL32_ICALCURVE_H
#define VTCAL32_ICALCURVE_H

#include "vtsys/wintypes.h"

namespace vtcal {

class IntensityCalTask;

// Opens the editor (modal, owned by `owner`) on the current calibration;
// whether the user accepted changes.
bool ICalCurveEditorRun(IntensityCalTask& task, HWND owner);

} // namespace vtcal

#endif // VTCAL32_ICALCURVE_H
