// The calibration marker dialogs.
#include "caldialogs.h"

namespace vtcal {

HWND OpenCalibrationMarkerDialog(SpatialCalTask&, HWND, bool)
{
    return nullptr;
}

} // namespace vtcal
