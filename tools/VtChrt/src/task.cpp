// The chart task: the registry of chart windows and own data sets, the
// number format, the main program's events.
#include "chart.h"

#include "kspfx/host.h"
#include "kspfx/tool.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtutil/files.h"
#include "vtutil/settings.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace chrt {

namespace {

constexpr int kDefaultDigits = 8;

// The chart's window made, hidden, under the title (none for null); false,
// the chart deleted, when it cannot be made.
template<class Chart> bool openHidden(ChartTask& task, Chart* chart, const char* title)
{
    chart->SetTask(&task);
    if (!chart->Create(task.MainWindow())) {
        delete chart;
        return false;
    }
    ShowWindow(chart->hwnd(), SW_HIDE);
    SetWindowText(chart->hwnd(), title ? title : "");
    return true;
}

} // namespace

ChartTask::ChartTask(HWND app)
    : CkPluginTask(app, "Task1")
{
    // Not bound to an image window.  Without a slot the task hears no
    // events (help, closing all tools, the program's exit) but serves the
    // macro commands all the same: said once, here.
    if (RegisterClient(CLIENT_TYPE_FOLLOWS, &Task1ClientProc) < 0)
        SayOnOutput(app,
            "Charts: the program's event table refused the chart task; the charts work for macros but hear no "
            "program events (help, closing all tools, exit).");
    NumberFormat(true);
}

ChartTask::~ChartTask()
{
    PurgeCharts(true);
    m_ownData.clear();
    if (GetClientId() >= 0)
        UnregisterClient();
}

int ChartTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    return CkPluginTask::ClientProc(window, slot, flag, event, wParam, lParam);
}

LRESULT ChartTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TE_APP_EXIT: // the tool ends the task after the event
    case TE_QUERY_CLOSE_APP:
    case TE_STARTUP_DONE:
        return 0;
    case TE_CLOSE_TOOLS:
        PurgeCharts(true);
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpTopic);
        return kHelpTopic;
    default:
        return DefTaskProc(message, wParam, lParam);
    }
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
    if (!openHidden(*this, chart, title))
        return kNoWindow;
    m_charts2D.push_back(chart);
    return id;
}

int ChartTask::Create3D(const char* title)
{
    auto* chart = new (std::nothrow) DChart3D(*this);
    if (!chart)
        return kNoWindow;
    chart->chartId = static_cast<int>(m_charts3D.size());
    if (!openHidden(*this, chart, title))
        return kNoWindow;
    m_charts3D.push_back(chart);
    return chart->chartId;
}

DChart2D* ChartTask::Find2D(int id) const
{
    // A closed chart (-1) is found by no id.
    if (id < 0)
        return nullptr;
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
            // Out of its data set before it goes: no set keeps the id of a
            // chart that is no more.
            chart->LeaveOwnData();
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

namespace {

// A macro's move or size of a chart: the numbers arrive as the short
// integers the commands carry; no chart at that id or place is refused.
int placeChart(DChartBase* chart, int a, int b, void (DChartBase::*place)(int, int))
{
    if (!chart)
        return kBadArgument;
    (chart->*place)(static_cast<int16_t>(a), static_cast<int16_t>(b));
    return kOk;
}

} // namespace

int ChartTask::Move2D(int id, int x, int y)
{
    return placeChart(Find2D(id), x, y, &DChartBase::MoveTo);
}

int ChartTask::Move3D(int position, int x, int y)
{
    return placeChart(Find3D(position), x, y, &DChartBase::MoveTo);
}

int ChartTask::Size2D(int id, int w, int h)
{
    return placeChart(Find2D(id), w, h, &DChartBase::SizeTo);
}

int ChartTask::Size3D(int position, int w, int h)
{
    return placeChart(Find3D(position), w, h, &DChartBase::SizeTo);
}

namespace {

int copyPicture(DChartBase& chart, const char* command)
{
    const RECT r = chart.ChartRect();
    const int w = std::max(1, static_cast<int>(r.right - r.left));
    const int h = std::max(1, static_cast<int>(r.bottom - r.top));
    if (!chart.control().CopyToClipboard(chart.hwnd(), w, h))
        return static_cast<int>(pfx::SayRefusal(command, kBadArgument, "the clipboard could not be had"));
    return kOk;
}

} // namespace

int ChartTask::Clipboard2D(int id)
{
    DChart2D* chart = Find2D(id);
    return chart ? copyPicture(*chart, "VtChrt2DGraphToClipboard") : kBadArgument;
}

int ChartTask::Clipboard3D(int position)
{
    DChart3D* chart = Find3D(position);
    return chart ? copyPicture(*chart, "VtChrt3DGraphToClipboard") : kBadArgument;
}

int ChartTask::Update2D(int id)
{
    DChart2D* chart = Find2D(id);
    if (!chart)
        return kBadArgument;
    // A chart bound to another source is built again too: the window
    // records its choices as VtChrt2DSet followed by VtChrt2DUpdate, and
    // a replay of them must draw what the user saw.
    if (chart->ownData)
        chart->ownData->Notify(*this, CHART_UPDATE_CONTENTS);
    else
        chart->OnUpdate(CHART_UPDATE_CONTENTS);
    return kOk;
}

int ChartTask::SignificantDigits() const
{
    return CkSetting(MainWindow(), kSection).GetInt("SignificantDigits", kDefaultDigits);
}

void ChartTask::SetSignificantDigits(int digits)
{
    CkSetting(MainWindow(), kSection).SetInt("SignificantDigits", digits);
    NumberFormat(true);
}

int ChartTask::NumberFormat(bool reload)
{
    if (reload) {
        int format = SignificantDigits();
        if (IsCommaDecimalPt(MainWindow()))
            format += FTOA_COMMA;
        m_numberFormat = format + 2;
    }
    return m_numberFormat;
}

std::string ChartTask::FormatValue(double value) const
{
    if (value == CHART_NO_VALUE)
        return {};
    char text[CHART_TEXT_SIZE] = {};
    ftoa(value, text, static_cast<WORD>(m_numberFormat));
    text[CHART_TEXT_SIZE - 1] = '\0';
    return text;
}

bool ChartTask::ctrlDown() const
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

void ChartTask::update(int chartId, int reason)
{
    if (reason != CHART_UPDATE_CONTENTS && reason != CHART_UPDATE_VALUES)
        return;
    if (DChart2D* chart = Find2D(chartId))
        chart->OnUpdate(reason);
}

ChartOwnData* ChartTask::NewOwnData(int chartId)
{
    auto set = std::make_unique<ChartOwnData>(Text(IDS_MEASUREMENT));
    set->users.push_back(chartId);
    m_ownData.push_back(std::move(set));
    return m_ownData.back().get();
}

bool ChartTask::ReleaseOwnData(int chartId)
{
    for (size_t i = 0; i < m_ownData.size(); ++i) {
        ChartOwnData* set = m_ownData[i].get();
        auto user = std::find(set->users.begin(), set->users.end(), chartId);
        if (user == set->users.end())
            continue;
        set->users.erase(user);
        if (set->users.empty()) {
            // No chart may keep the address of a set that goes.
            for (DChart2D* c : m_charts2D)
                if (c->ownData == set)
                    c->ownData = nullptr;
            m_ownData.erase(m_ownData.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return true;
    }
    return false;
}

int ChartTask::Share(DChart2D& chart, int otherId)
{
    DChart2D* other = Find2D(otherId);
    if (!other || !other->ownData)
        return kBadArgument;
    ChartOwnData* set = other->ownData;
    if (chart.ownData == set)
        return kOk;
    ReleaseOwnData(chart.chartId);
    // Releasing may have freed nothing of `set`: it still has `other`.
    chart.UseOwnData(set);
    set->users.push_back(chart.chartId);
    set->Notify(*this, CHART_UPDATE_CONTENTS);
    return kOk;
}

int OwnDataSource(int code, ChartDataRequest* request)
{
    ChartTask* task = Task(false);
    if (!task || !request)
        return 0;
    DChart2D* chart = task->Find2D(request->chartId);
    if (!chart || !chart->ownData)
        return 0;
    if (code == CDS_DETACH) {
        task->ReleaseOwnData(chart->chartId);
        chart->ownData = nullptr;
        return 1;
    }
    return chart->ownData->Answer(code, request, *task);
}

} // namespace chrt
