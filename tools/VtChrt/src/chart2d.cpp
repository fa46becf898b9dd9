// The 2D chart window.
#include "chart.h"

namespace chrt {

namespace {

constexpr DWORD kChartStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
const VtDlgTemplate k2DTemplate = {nullptr, 301, "", kChartStyle, 0, 0, 320, 220, nullptr, 0, nullptr, 0};

} // namespace

DChart2D::DChart2D(ChartTask& task, int type)
    : DChartBase(&k2DTemplate, "CHART_2D", task, type, false)
{
}
void DChart2D::OnUpdate(int)
{
}

} // namespace chrt
