// The spatial calibration dialog.
#include "caldialogs.h"

namespace vtcal {

HWND ShowSpatialCalibrationDialog(SpatialCalTask&, bool)
{
    return nullptr;
}

HWND SpatialCalibrationDialogWindow(const SpatialCalTask&)
{
    return nullptr;
}

} // namespace vtcal
