// The step tablet dialog: a tablet located along a drawn line, its steps
// detected (stepdetect.h) and a calibration made from their known
// densities.
#ifndef VTCAL32_STEPTABLET_H
#define VTCAL32_STEPTABLET_H

#include "vtsys/wintypes.h"

namespace vtcal {

class IntensityCalTask;

// Opens the step tablet dialog (owned by `owner`) on the active image;
// whether a calibration was made.
bool StepTabletRun(IntensityCalTask& task, HWND owner);

} // namespace vtcal

#endif // VTCAL32_STEPTABLET_H
