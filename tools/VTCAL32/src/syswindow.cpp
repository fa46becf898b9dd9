// The system reference calibration window.
#include "caldialogs.h"

namespace vtcal {

HWND ShowSystemCalibrationWindow(SpatialCalTask&, HWND)
{
    return nullptr;
}

} // namespace vtcal
