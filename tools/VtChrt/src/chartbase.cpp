// The chart windows' base: placement, toolbar buttons, block buttons, the
// recording of moves, sizes and closing.
#include "chart.h"

#include <cstdint>

namespace chrt {

DChartBase::DChartBase(const VtDlgTemplate* tmpl, const char* windowName, ChartTask& task, int type, bool threeD)
    : CkTaskDlg(tmpl, task.MainWindow(), nullptr)
    , chartType(type)
    , name(windowName)
    , m_task(task)
    , m_threeD(threeD)
    , m_control(std::make_unique<ChartControl>(threeD))
{
}
DChartBase::~DChartBase() = default;
bool DChartBase::Create(HWND)
{
    return CkTaskDlg::Create();
}
void DChartBase::MoveTo(int x, int y)
{
    suppressMove = true;
    SetWindowPos(hwnd(), nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
void DChartBase::SizeTo(int width, int height)
{
    suppressSize = true;
    SetWindowPos(
        hwnd(), nullptr, 0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), SWP_NOMOVE | SWP_NOZORDER);
}
void DChartBase::RefreshBlockButtons()
{
}
void DChartBase::CloseChart()
{
    ShowWindow(hwnd(), SW_HIDE);
    DetachSource();
    chartId = -1;
}
RECT DChartBase::ChartRect() const
{
    return RECT {};
}
bool DChartBase::onInitDialog()
{
    return CkTaskDlg::onInitDialog();
}
LRESULT DChartBase::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}
void DChartBase::OnDestroy()
{
    CkTaskDlg::OnDestroy();
}
void DChartBase::Layout(int, int)
{
}
void DChartBase::PaintChart(HDC)
{
}

} // namespace chrt
