// The chart task: the registry of chart windows and own data sets, the
// number format, the main program's events.
#include "chart.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace chrt {

ChartTask::ChartTask(HWND app)
    : CkPluginTask(app, "Task1")
{
}
ChartTask::~ChartTask()
{
    PurgeCharts(true);
}

int ChartTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    return CkPluginTask::ClientProc(window, slot, flag, event, wParam, lParam);
}
int ChartTask::Create2D(const char* title, int chartType)
{
    PurgeCharts(false);
    auto* chart = new (std::nothrow) DChart2D(*this, chartType);
    if (!chart)
        return kNoWindow;
    int id = 1;
    for (const DChart2D* c : m_charts2D)
        id = std::max(id, c->chartId + 1);
    chart->chartId = id;
    chart->SetTask(this);
    if (!chart->Create(MainWindow())) {
        delete chart;
        return kNoWindow;
    }
    ShowWindow(chart->hwnd(), SW_HIDE);
    SetWindowText(chart->hwnd(), title ? title : "");
    m_charts2D.push_back(chart);
    return id;
}
int ChartTask::Create3D(const char* title)
{
    auto* chart = new (std::nothrow) DChart3D(*this);
    if (!chart)
        return kNoWindow;
    chart->chartId = static_cast<int>(m_charts3D.size());
    chart->SetTask(this);
    if (!chart->Create(MainWindow())) {
        delete chart;
        return kNoWindow;
    }
    ShowWindow(chart->hwnd(), SW_HIDE);
    SetWindowText(chart->hwnd(), title ? title : "");
    m_charts3D.push_back(chart);
    return chart->chartId;
}
DChart2D* ChartTask::Find2D(int id) const
{
    for (DChart2D* c : m_charts2D)
        if (c->chartId == id)
            return c;
    return nullptr;
}
DChart3D* ChartTask::Find3D(int position) const
{
    return position >= 0 && position < static_cast<int>(m_charts3D.size()) ? m_charts3D[static_cast<size_t>(position)]
                                                                           : nullptr;
}
void ChartTask::PurgeCharts(bool all)
{
    auto purge = [all](auto& list) {
        for (size_t i = list.size(); i-- > 0;) {
            auto* chart = list[i];
            if (!all && chart->chartId != -1)
                continue;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            if (chart->hwnd())
                DestroyWindow(chart->hwnd());
            delete chart;
        }
    };
    purge(m_charts2D);
    purge(m_charts3D);
}
int ChartTask::Show2D(int id, int show)
{
    DChart2D* chart = Find2D(id);
    if (!chart)
        return kBadArgument;
    const bool on = static_cast<int16_t>(show) != 0;
    ShowWindow(chart->hwnd(), on ? SW_SHOW : SW_HIDE);
    if (on)
        chart->OnUpdate(CHART_UPDATE_CONTENTS);
    return kOk;
}
int ChartTask::Show3D(int position, int show)
{
    DChart3D* chart = Find3D(position);
    if (!chart)
        return kBadArgument;
    ShowWindow(chart->hwnd(), static_cast<int16_t>(show) != 0 ? SW_SHOW : SW_HIDE);
    return kOk;
}
int ChartTask::Move2D(int, int, int)
{
    return kBadArgument;
}
int ChartTask::Move3D(int, int, int)
{
    return kBadArgument;
}
int ChartTask::Size2D(int, int, int)
{
    return kBadArgument;
}
int ChartTask::Size3D(int, int, int)
{
    return kBadArgument;
}
int ChartTask::Clipboard2D(int)
{
    return kBadArgument;
}
int ChartTask::Clipboard3D(int)
{
    return kBadArgument;
}
int ChartTask::Update2D(int)
{
    return kBadArgument;
}
int ChartTask::NumberFormat(bool)
{
    return m_numberFormat;
}
std::string ChartTask::FormatValue(double) const
{
    return {};
}
bool ChartTask::ctrlDown() const
{
    return false;
}
void ChartTask::update(int, int)
{
}
ChartOwnData* ChartTask::NewOwnData(int)
{
    return nullptr;
}
bool ChartTask::ReleaseOwnData(int)
{
    return false;
}
LRESULT ChartTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefTaskProc(message, wParam, lParam);
}

int OwnDataSource(int, ChartDataRequest*)
{
    return 0;
}

} // namespace chrt
