// The select-calibration dialog: not built yet.
#include "selectdlg.h"

namespace vtcal {

void SelectDialogShow(SpatialCalTask&)
{
}

HWND SelectDialogWindow(const SpatialCalTask&)
{
    return nullptr;
}

void SelectDialogRefill(SpatialCalTask&)
{
}

void SelectDialogReselect(SpatialCalTask&)
{
}

void SelectDialogClose(SpatialCalTask&)
{
}

void SelectDialogDestroy(SpatialCalTask&)
{
}

} // namespace vtcal
