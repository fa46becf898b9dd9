// The chart task: the registry of chart windows and own data sets, the
// number format, the main program's events.
#include "chart.h"

namespace chrt {

ChartTask::ChartTask(HWND app)
    : CkPluginTask(app, "Task1")
{
}
ChartTask::~ChartTask() = default;
int ChartTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    return CkPluginTask::ClientProc(window, slot, flag, event, wParam, lParam);
}
int ChartTask::Create2D(const char*, int)
{
    return kNoWindow;
}
int ChartTask::Create3D(const char*)
{
    return kNoWindow;
}
DChart2D* ChartTask::Find2D(int) const
{
    return nullptr;
}
DChart3D* ChartTask::Find3D(int) const
{
    return nullptr;
}
void ChartTask::PurgeCharts(bool)
{
}
int ChartTask::Show2D(int, int)
{
    return kBadArgument;
}
int ChartTask::Show3D(int, int)
{
    return kBadArgument;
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
