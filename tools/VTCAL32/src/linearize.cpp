// Linearising an image through its intensity calibration.
#include "linearize.h"

#include "itask.h"

namespace vtcal {

LONG Linearize(IntensityCalTask& task, const LinearizeOptions& options)
{
    (void)task;
    (void)options;
    return -7;
}

} // namespace vtcal
