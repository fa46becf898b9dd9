// The step tablet dialog and the calibration made from a tablet.
#include "steptablet.h"

#include "itask.h"

namespace vtcal {

bool StepTabletRun(IntensityCalTask& task, HWND owner)
{
    (void)task;
    (void)owner;
    return false;
}

} // namespace vtcal
