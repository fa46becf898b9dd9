// The calibration wizard.
#include "caldialogs.h"

namespace vtcal {

HWND ShowCalibrationWizard(SpatialCalTask&, HWND)
{
    return nullptr;
}

} // namespace vtcal
