// The chart windows on a real X server with a window manager: an empty 2D
// chart window, a 3D chart window, and the toolbar in both looks, switched
// through its context menu with the mouse and keys; a chart the user moves
// records its move.  The pictures are kept as chrt-screens/<name>.png under
// the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at.
// Skipped without Xvfb, xwd, xwininfo, openbox or xdotool.
#include "chart.h"
#include "tool_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <sstream>
#include <string>

VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace chrtscreen {
namespace {

using namespace toolscreen;

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/chrt-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// VtChrt2DCreate(title, type) served by the chart library of this program.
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

bool recorded(const std::string& statement)
{
    return RecordedText().find(statement) != std::string::npos;
}

// The toolbar's context menu opened with a right click and its item
// `downs` (1 icons only, 2 text) chosen with the keys.  The menu runs its
// own loop: a timer inside that loop waits for the pop-up to be on the
// screen (a loaded machine may take seconds to show it, for at most 20
// seconds), takes its picture and types the keys.
QMenu* shownMenu()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
            return menu;
    return nullptr;
}

void chooseLook(ToolScreenBase& run, chrt::ChartToolBar& bar, int downs, const char* picture)
{
    const RECT r = screenRect(bar.hwnd());
    std::string keys;
    for (int i = 0; i < downs; ++i)
        keys += " Down";
    QTimer finder;
    int tries = 0;
    int seen = 0;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        if (!shownMenu()) {
            if (++tries > 400)
                finder.stop();
            return;
        }
        // Half a second on the screen before its picture and the keys.
        if (++seen < 10)
            return;
        finder.stop();
        if (picture) {
            vttest::XwdPicture pic;
            run.shoot(picture, pic);
        }
        // Typed from the background: the menu's loop must go on to take them.
        vttest::runCommand(
            "(DISPLAY=" + run.display() + " xdotool key" + keys + " sleep 0.3 key Return) >/dev/null 2>&1 &");
    });
    finder.start(50);
    xdo(run.display(), "mousemove " + std::to_string(r.right - 20) + " " + std::to_string(r.top + 6) + " click 3");
    for (int i = 0; i < 80 && finder.isActive(); ++i)
        vttest::settle(10);
    finder.stop();
    vttest::settle(10);
}

int chartsOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(nullptr, "VtChrt", SIZE {300, 200}))
        return code;
    SetRecordingFlag(1);
    ResetStatementBuffer();
    const int id = create2D(run.frame, "Chart One", chrt::CHRT_TYPE_GRAPH);
    chrt::ChartTask* task = chrt::Task(false);
    if (id != 1 || !task) {
        run.fail("VtChrt2DCreate made no chart");
        return run.result();
    }
    chrt::DChart2D& chart = *task->Find2D(id);
    chart.MoveTo(320, 10);
    chart.SizeTo(440, 300);
    task->Show2D(id, 1);
    vttest::settle(10);
    vttest::XwdPicture pic;
    chrt::ChartToolBar& bar = chart.toolBar();
    if (run.shoot("chrt-2d-empty", pic) && darkPixels(pic, screenRect(bar.hwnd())) < 80)
        run.fail("the toolbar's icons are not drawn");
    if (!IsWindowVisible(bar.hwnd()) || bar.TextShown())
        run.fail("the toolbar is not shown with icons only");

    chooseLook(run, bar, 2, "chrt-toolbar-menu");
    if (!bar.TextShown())
        run.fail("the context menu's second item did not show the texts");
    if (run.shoot("chrt-toolbar-text", pic) && darkPixels(pic, screenRect(bar.hwnd())) < 200)
        run.fail("the toolbar's texts are not drawn");
    // Narrower: the texts take two rows.
    chart.SizeTo(300, 300);
    vttest::settle(10);
    if (bar.Rows() != 1 && bar.Rows() != 2)
        run.fail("the toolbar took an unexpected number of rows");
    run.shoot("chrt-toolbar-text-narrow", pic);
    chart.SizeTo(440, 300);
    chooseLook(run, bar, 1, nullptr);
    if (bar.TextShown())
        run.fail("the context menu's first item did not show icons only");
    run.shoot("chrt-toolbar-icons", pic);

    // The user moves the chart with the window manager.
    ResetStatementBuffer();
    xdo(display, "search --name '^Chart One$' windowmove %1 360 60");
    vttest::settle(20);
    RECT placed {};
    GetWindowRect(chart.hwnd(), &placed);
    const std::string move = "VtChrt2DMove(1, " + std::to_string(placed.left) + ", " + std::to_string(placed.top) + ")";
    if (!recorded(move)) {
        std::fprintf(stderr, "recorded: %s\nwanted: %s\n", RecordedText().c_str(), move.c_str());
        run.fail("the user's move of the chart was not recorded");
    }

    // A 3D chart window beside it.
    if (task->Create3D("Chart 3D") != 0) {
        run.fail("no 3D chart window");
        return run.result();
    }
    chrt::DChart3D& three = *task->Find3D(0);
    three.MoveTo(20, 330);
    three.SizeTo(360, 260);
    task->Show3D(0, 1);
    vttest::settle(10);
    if (run.shoot("chrt-3d", pic) && darkPixels(pic, screenRect(three.toolBar().hwnd())) < 80)
        run.fail("the 3D window's toolbar is not drawn");
    SendMessage(three.hwnd(), WM_COMMAND, chrt::DChartBase::kCloseCommand, 0);
    SendMessage(chart.hwnd(), WM_CLOSE, 0, 0);
    vttest::settle(10);
    if (IsWindowVisible(three.hwnd()) || IsWindowVisible(chart.hwnd()))
        run.fail("closing left a chart shown");
    if (!recorded("VtChrt3DShow(0, 0)") || !recorded("VtChrt2DShow(1, 0)"))
        run.fail("closing was not recorded");
    task->PurgeCharts(true);
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(ChartWindowsOnX11, EmptyChartsAndBothToolbarLooks, chartsOnScreen)

} // namespace chrtscreen
