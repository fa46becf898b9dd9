// The 3D chart window.
#include "chart.h"

namespace chrt {

namespace {

constexpr DWORD kChartStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
const VtDlgTemplate k3DTemplate = {nullptr, 303, "", kChartStyle, 0, 0, 320, 220, nullptr, 0, nullptr, 0};

} // namespace

DChart3D::DChart3D(ChartTask& task)
    : DChartBase(&k3DTemplate, "CHART_3D", task, 0, true)
{
}

} // namespace chrt
