// The calibration scale marker: not drawn yet.
#include "marker.h"

namespace vtcal {

int MarkerMouse(SpatialCalTask&, HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

int MarkerDoubleClick(SpatialCalTask&, HWND, WPARAM, LPARAM)
{
    return 0;
}

int MarkerPaint(SpatialCalTask&, HWND, int)
{
    return 0;
}

int MarkerDrawOverlay(SpatialCalTask&, HWND, LPARAM)
{
    return 0;
}

int MarkerRelayedDraw(SpatialCalTask&, HWND, LPARAM)
{
    return 0;
}

void MarkerConnect(SpatialCalTask&, HWND, int32_t)
{
}

void MarkerImageClosed(SpatialCalTask&, HWND, int32_t)
{
}

void MarkerSettingChanged(SpatialCalTask&, int)
{
}

bool MarkerShowDialogForMacro(SpatialCalTask&)
{
    return false;
}

} // namespace vtcal
