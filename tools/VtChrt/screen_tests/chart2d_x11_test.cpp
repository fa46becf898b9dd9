// The 2D chart windows with data on a real X server with a window manager:
// a graph, a histogram and a scatter of a source of the test's own, the
// bin count typed into its field, the graph options and the measurement
// selection dialogs opened by clicks on their toolbar buttons (the
// selection ticked with clicks), and the 3D window with its menu.  The
// pictures are kept as chrt-screens/<name>.png under the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped without
// Xvfb, xwd, xwininfo, openbox or xdotool.
#include "chart.h"
#include "tool_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace chrtscreen2d {
namespace {

using namespace toolscreen;

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/chrt-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// Three measurements of 40 objects (handles 0-2) and their object names
// as a label series (handle 9).
int plotSource(int code, ChartDataRequest* r)
{
    static const char* const kNames[] = {"Area", "Perimeter", "Roundness"};
    switch (code) {
    case CDS_DETACH:
        return 1;
    case CDS_LIST_VALUE_SERIES:
        for (int i = 0; i < 3; ++i) {
            ChartRequestList(r)->Add(i);
            ChartRequestList(r)->Add(-1);
        }
        r->series = 3;
        return 1;
    case CDS_LIST_LABEL_SERIES:
        ChartRequestList(r)->Add(9);
        ChartRequestList(r)->Add(-1);
        r->series = 1;
        return 1;
    case CDS_SERIES_NAME:
        ChartCopyText(r, r->series >= 0 && r->series < 3 ? kNames[r->series] : "Object");
        return 1;
    case CDS_POINT_COUNT:
        r->series = 40;
        return 1;
    case CDS_VALUE: {
        const double t = r->point;
        r->value = r->series == 0 ? 50 + 30 * std::sin(t / 5) + t
            : r->series == 1      ? 40 + 25 * std::cos(t / 7)
                                  : 60 + 20 * std::sin(t / 3 + 1) * std::cos(t / 11);
        return 1;
    }
    case CDS_X_VALUE:
        r->value = r->point + 1;
        return 1;
    default:
        return 0;
    }
}

bool recorded(const std::string& statement)
{
    return RecordedText().find(statement) != std::string::npos;
}

// The chart statements recorded, one a line.
std::vector<std::string> statements()
{
    std::vector<std::string> out;
    std::istringstream in(RecordedText());
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const size_t at = line.find("VtChrt");
        if (at != std::string::npos)
            out.push_back(line.substr(at));
    }
    return out;
}

// A modal dialog of the chart, found by its caption from a timer inside
// its own loop: shot, its steps done, then ended.  `steps` runs once the
// dialog shows and answers true when the dialog may be shot and ended
// (a step may start clicks in the background and wait for them).
struct DialogShot {
    ToolScreenBase* run = nullptr;
    const char* caption = nullptr;
    const char* picture = nullptr;
    int answer = IDCANCEL;
    int ticks = 0;
    bool shown = false, done = false;
    std::function<bool(HWND, int)> steps;
};
DialogShot* shot = nullptr;

void CALLBACK onDialogTimer(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (!shot || shot->done || ++shot->ticks > 60) {
        KillTimer(nullptr, timer);
        return;
    }
    HWND dialog = FindWindow(nullptr, shot->caption);
    if (!dialog || !IsWindowVisible(dialog))
        return;
    shot->shown = true;
    static int stepTicks = 0;
    if (shot->steps && !shot->steps(dialog, stepTicks++))
        return;
    stepTicks = 0;
    vttest::XwdPicture pic;
    shot->run->shoot(shot->picture, pic);
    shot->done = true;
    KillTimer(nullptr, timer);
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(shot->answer, BN_CLICKED), 0);
}

// The toolbar button `command` clicked with the pointer; the dialog it
// opens handled by `s`.
void clickForDialog(ToolScreenBase& run, chrt::DChart2D& chart, int command, DialogShot& s)
{
    const chrt::ChartToolBar::Button* b = chart.toolBar().Find(command);
    if (!b) {
        run.fail("no such toolbar button");
        return;
    }
    POINT at {b->rect.left + 12, (b->rect.top + b->rect.bottom) / 2};
    ClientToScreen(chart.toolBar().hwnd(), &at);
    shot = &s;
    SetTimer(nullptr, 0, 400, onDialogTimer);
    vttest::runCommand("(DISPLAY=" + run.display() + " xdotool mousemove " + std::to_string(at.x) + " "
        + std::to_string(at.y) + " click 1) >/dev/null 2>&1 &");
    for (int i = 0; i < 20 && !s.done; ++i)
        vttest::settle(10);
    shot = nullptr;
}

// VtChrt2DCreate(title, type) served by the chart library of this program:
// the chart's id.
int create2D(HWND frame, const char* title, int type)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 10040;
    r.values[0] = reinterpret_cast<LONG_PTR>(title);
    r.flags[0] = MACRO_ARG_IN_TEXT;
    r.sizes[0] = -1;
    r.values[1] = type;
    r.argCount = 2;
    ProgressCallback progress = nullptr;
    return MacroExecFunction1(frame, 10040, &r, &progress);
}

chrt::DChart2D* showChart(ToolScreenBase& run, const char* title, int type, int x, int y)
{
    const int id = create2D(run.frame, title, type);
    chrt::ChartTask* task = chrt::Task(false);
    chrt::DChart2D* chart = id > 0 && task ? task->Find2D(id) : nullptr;
    if (!chart) {
        run.fail("no 2D chart made");
        return nullptr;
    }
    Chrt2DSetDataSource(id, plotSource);
    chart->MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
    chart->SizeTo(520, 380);
    task->Show2D(id, 1);
    vttest::settle(10);
    return chart;
}

int chartsWithData(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(nullptr, "VtChrt", SIZE {300, 200}))
        return code;
    SetRecordingFlag(1);
    ResetStatementBuffer();
    vttest::XwdPicture pic;

    // A graph of the three measurements, object names on X.
    chrt::DChart2D* graph = showChart(run, "Graph", chrt::CHRT_TYPE_GRAPH, 320, 10);
    chrt::ChartTask* task = chrt::Task(false);
    if (!graph || !task)
        return run.result();
    graph->SelectComboItem(1, chrt::CHDSP_MEAS_ALL);
    graph->RebuildChart();
    vttest::settle(10);
    if (run.shoot("chrt2d-graph", pic)) {
        if (darkPixels(pic, screenRect(GetDlgItem(graph->hwnd(), chrt::DChart2D::kValueCaption))) < 20)
            run.fail("the graph's first caption is not drawn");
        if (distinctColours(pic, screenRect(graph->hwnd())) < 4)
            run.fail("the graph shows no coloured series");
    }

    // The options dialog from its button, shot and cancelled.
    DialogShot options;
    options.run = &run;
    options.caption = "グラフのｵﾌﾟｼｮﾝ";
    options.picture = "chrt2d-options";
    clickForDialog(run, *graph, chrt::DChartBase::kCmdOptions, options);
    if (!options.shown)
        run.fail("the options button opened no dialog");

    // The selection dialog: it opens with the measurements the value box
    // shows (all three) ticked; items 2 and 0 unticked with the pointer,
    // OK: measurement 1 is left.
    ResetStatementBuffer();
    DialogShot select;
    select.run = &run;
    select.caption = "測定項目を選択";
    select.picture = "chrt2d-select";
    select.answer = IDOK;
    select.steps = [&run](HWND dialog, int tick) {
        if (tick == 0) {
            HWND list = GetDlgItem(dialog, chrt::ChartDialogIds::kMeasList);
            std::string clicks;
            for (int at : {2, 0}) {
                RECT r {};
                SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&r));
                POINT p {r.left + 40, (r.top + r.bottom) / 2};
                ClientToScreen(list, &p);
                clicks += " mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1 sleep 0.3";
            }
            vttest::runCommand("(sleep 0.3; DISPLAY=" + run.display() + " xdotool" + clicks + ") >/dev/null 2>&1 &");
        }
        return tick >= 6;
    };
    clickForDialog(run, *graph, chrt::DChartBase::kCmdSelectMeas, select);
    if (!select.shown)
        run.fail("the selection button opened no dialog");
    else if (statements()
            != std::vector<std::string> {"VtChrt2DSet(1,CHRT_RESET_SEL_MEAS,0,0)",
                "VtChrt2DSet(1,CHRT_ADD_SEL_MEAS,0,1)", "VtChrt2DSet(1,CHRT_DSPL_MEAS,0,CHDSP_MEAS_SEL)",
                "VtChrt2DUpdate(1)"}
        || graph->selectedMeasurements != std::vector<int> {1}) {
        for (const std::string& st : statements())
            std::fprintf(stderr, "recorded: %s\n", st.c_str());
        run.fail("the ticks made with the pointer were not recorded");
    }
    vttest::settle(10);
    run.shoot("chrt2d-graph-selected", pic);

    // A histogram of the first measurement; its bin count typed.
    chrt::DChart2D* hist = showChart(run, "Histogram", chrt::CHRT_TYPE_HIST, 320, 400);
    if (!hist)
        return run.result();
    ResetStatementBuffer();
    HWND edit = GetDlgItem(hist->hwnd(), chrt::DChart2D::kBinsEdit);
    clickControl(display, edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    xdo(display, "type --delay 60 '8'");
    vttest::settle(10);
    if (hist->bins != 8 || !recorded("VtChrt2DSet(2,CHRT_HIST_BINS,0,8)"))
        run.fail("the typed bin count was not taken");
    if (run.shoot("chrt2d-histogram", pic)
        && darkPixels(pic, screenRect(GetDlgItem(hist->hwnd(), chrt::DChart2D::kBinsCaption))) < 10)
        run.fail("\"Bins\" is not drawn");

    // A scatter of Area against Perimeter.
    chrt::DChart2D* scatter = showChart(run, "Scatter", chrt::CHRT_TYPE_SCAT, 850, 10);
    if (!scatter)
        return run.result();
    run.shoot("chrt2d-scatter", pic);

    // The 3D window with its menu bar.
    if (task->Create3D("Chart 3D") != 0) {
        run.fail("no 3D chart window");
        return run.result();
    }
    chrt::DChart3D& three = *task->Find3D(0);
    three.MoveTo(850, 400);
    three.SizeTo(360, 260);
    task->Show3D(0, 1);
    vttest::settle(10);
    if (!GetMenu(three.hwnd()))
        run.fail("the 3D window has no menu");
    run.shoot("chrt3d-menu", pic);
    task->PurgeCharts(true);
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(ChartWindow2DOnX11, GraphHistogramScatterAndTheirDialogs, chartsWithData)

} // namespace chrtscreen2d
