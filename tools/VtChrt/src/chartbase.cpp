// The chart windows' base: placement, toolbar buttons, block buttons, the
// recording of moves, sizes and closing.
#include "chart.h"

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
    return false;
}
void DChartBase::MoveTo(int, int)
{
}
void DChartBase::SizeTo(int, int)
{
}
void DChartBase::RefreshBlockButtons()
{
}
void DChartBase::CloseChart()
{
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
