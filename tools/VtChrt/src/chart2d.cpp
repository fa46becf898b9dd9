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
// Reason 1: the series changed, the chart is built again from its source;
// 2: only values or selections changed; others change nothing.
void DChart2D::OnUpdate(int reason)
{
    if (reason == CHART_UPDATE_CONTENTS)
        RebuildChart();
    if (reason == CHART_UPDATE_CONTENTS || reason == CHART_UPDATE_VALUES) {
        const RECT area = ChartRect();
        InvalidateRect(hwnd(), &area, FALSE);
    }
}

// The drop-down menus of the toolbar; everything else as every chart window.
LRESULT DChart2D::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleDropDownMessage(hwnd(), msg, wParam, lParam, result))
        return result;
    return DChartBase::windowProc(msg, wParam, lParam);
}

} // namespace chrt
