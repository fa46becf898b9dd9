// Selecting points with the mouse on a 2D chart (click, band, lasso), the
// tooltips, and the chart control's conversions between pixels and data.
#include "chart.h"

namespace chrt {

int ChartControl::PixelToData(int, int, double& X, double& Y) const
{
    X = Y = 1e308;
    return 0;
}

bool ChartControl::DataToPixel(double, double, int&, int&) const
{
    return false;
}

void ChartControl::NearestPoint(int, int, int& series, int& point, double& distance) const
{
    series = 0;
    point = -1;
    distance = 1e308;
}

bool DChart2D::HandleChartMouse(UINT, WPARAM, LPARAM)
{
    return false;
}

void DChart2D::OnChartMouseDown(int, int, int, int) {}

void DChart2D::OnChartMouseMove(int, int, int, int) {}

void DChart2D::OnChartMouseUp(int, int, int, int) {}

} // namespace chrt
