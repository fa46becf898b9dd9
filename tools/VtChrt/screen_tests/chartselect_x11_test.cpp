// Selecting on a scatter chart with the real pointer on an X server with a
// window manager: a band dragged with xdotool over some of the points is
// drawn while it is dragged and sends exactly those points to the data
// source; the pointer resting on a point shows the tooltip naming it.  The
// pictures are kept as chrt-screens/<name>.png under the build's bin folder
// (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb,
// xwd, xwininfo, openbox or xdotool.
#include "chart.h"
#include "tool_screen.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress);
VT_EXPORT int vtsysTooltipShownText(HWND tooltip, LPSTR buffer, int size);

namespace chrtselscreen {
namespace {

using namespace toolscreen;

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/chrt-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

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

// The pairs: a 5 x 5 grid of points at X, Y = 2, 4, 6, 8, 10.
std::vector<double> xs, ys;
std::vector<std::vector<int>> toggled; // the lists the source was sent, in order

int GridSource(int code, ChartDataRequest* r)
{
    switch (code) {
    case CDS_LIST_VALUE_SERIES:
        // Area (handle 1) and Perimeter (handle 2), the measurements the
        // window's boxes offer.
        for (int handle : {1, 2}) {
            ChartRequestList(r)->Add(handle);
            ChartRequestList(r)->Add(-1);
        }
        r->series = 2;
        return 1;
    case CDS_POINT_COUNT:
        r->series = r->series == 1 || r->series == 2 ? static_cast<int>(xs.size()) : 0;
        return 1;
    case CDS_VALUE:
        if (r->point >= 0 && r->point < static_cast<int>(xs.size()))
            r->value = (r->series == 1 ? xs : ys)[static_cast<size_t>(r->point)];
        return 1;
    case CDS_SERIES_NAME:
        ChartCopyText(r, r->series == 1 ? "Area" : "Perimeter");
        return 1;
    case CDS_TOGGLE_SELECTION: {
        std::vector<int> list;
        if (const ChartIntList* l = ChartRequestList(r))
            for (int i = 0; i < l->Count(); ++i)
                list.push_back(l->At(i));
        toggled.push_back(list);
        return 1;
    }
    case CDS_DETACH:
        return 1;
    default:
        return 0;
    }
}

std::string xy(POINT p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

int selectOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(nullptr, "VtChrt", SIZE {300, 200}))
        return code;
    const int id = create2D(run.frame, "Scatter", chrt::CHRT_TYPE_SCAT);
    chrt::ChartTask* task = chrt::Task(false);
    if (id != 1 || !task) {
        run.fail("VtChrt2DCreate made no chart");
        return run.result();
    }
    xs.clear();
    ys.clear();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            xs.push_back(2.0 + 2 * i);
            ys.push_back(2.0 + 2 * j);
        }
    chrt::DChart2D& chart = *task->Find2D(id);
    Chrt2DSetDataSource(id, GridSource);
    chart.MoveTo(320, 10);
    chart.SizeTo(480, 380);
    task->Show2D(id, 1);
    // Area against Perimeter chosen in the window's boxes, the axes fixed
    // at 0 to 12 as the options dialog would set them, then the chart built
    // as the window builds it.
    chrt::ChartControl& c = chart.control();
    chart.rangeSettings.xAuto = chart.rangeSettings.yAuto = 0;
    chart.rangeSettings.xMin = chart.rangeSettings.yMin = 0;
    chart.rangeSettings.xMax = chart.rangeSettings.yMax = 12;
    chart.SelectComboItem(1, 0);
    chart.SelectComboItem(2, 1);
    chart.RebuildChart();
    if (chart.effX.size() != 1 || chart.effY.size() != 1)
        run.fail("the boxes did not choose one pair");
    InvalidateRect(chart.hwnd(), nullptr, TRUE);
    vttest::settle(20);
    if (!c.geometry().valid) {
        run.fail("the chart was not painted");
        return run.result();
    }
    // Screen points of data values.
    const RECT area = chart.ChartRect();
    auto screenAt = [&](double X, double Y) {
        int px = 0, py = 0;
        c.DataToPixel(X, Y, px, py);
        POINT p {px + area.left, py + area.top};
        ClientToScreen(chart.hwnd(), &p);
        return p;
    };
    vttest::XwdPicture before, during, after;
    run.shoot("chrt-select-scatter", before);

    // A band from (3, 9) to (7, 5): the points X 4, 6 by Y 6, 8, indices
    // 5 * i + j for i = 1, 2 and j = 2, 3.
    const POINT from = screenAt(3, 9), to = screenAt(7, 5);
    toggled.clear();
    xdo(display,
        "mousemove " + xy(from) + " mousedown 1 mousemove " + std::to_string(from.x + 20) + " "
            + std::to_string(from.y + 20) + " mousemove " + xy(to));
    vttest::settle(20);
    if (!chart.mouse().dragging)
        run.fail("pressing the button on the chart started no drag");
    // The band's range in the tooltip once the pointer rests.
    xdo(display, "sleep 0.2 mousemove_relative 1 0 mousemove_relative -- -1 0");
    std::string range;
    for (int i = 0; i < 30 && range.empty(); ++i) {
        vttest::settle(10);
        char text[256] = {};
        if (vtsysTooltipShownText(chart.mouse().tip, text, sizeof text) > 0)
            range = text;
    }
    if (range != chart.BandRangeText() || range.find("; Y=") == std::string::npos
        || range.find("\n  X=") == std::string::npos) {
        std::fprintf(
            stderr, "band tooltip: \"%s\", the band's range: \"%s\"\n", range.c_str(), chart.BandRangeText().c_str());
        run.fail("the band's range is not the tooltip while it is dragged");
    }
    const RECT band {
        std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1, std::max(from.y, to.y) + 1};
    if (run.shoot("chrt-select-band", during)) {
        const RECT topEdge {band.left, band.top, band.right, band.top + 1};
        if (differingPixels(before, during, topEdge) < (band.right - band.left) / 4)
            run.fail("the band is not drawn while it is dragged");
    }
    xdo(display, "mouseup 1");
    vttest::settle(20);
    const std::vector<int> want {7, 8, 12, 13};
    if (toggled.size() != 1 || toggled[0] != want) {
        std::fprintf(stderr, "sent %zu lists; the first has %zu points\n", toggled.size(),
            toggled.empty() ? size_t {0} : toggled[0].size());
        run.fail("the band did not send the four points under it");
    }
    if (run.shoot("chrt-select-after", after)) {
        const RECT topEdge {band.left, band.top, band.right, band.top + 1};
        if (differingPixels(before, after, topEdge) != 0)
            run.fail("the band stayed on the chart after the button went up");
    }

    // The pointer resting on the point (10, 2): its tooltip.
    xdo(display, "mousemove " + xy(screenAt(10, 2)) + " sleep 0.2 mousemove_relative 1 0");
    std::string shown;
    for (int i = 0; i < 30 && shown.empty(); ++i) {
        vttest::settle(10);
        char text[256] = {};
        if (vtsysTooltipShownText(chart.mouse().tip, text, sizeof text) > 0)
            shown = text;
    }
    vttest::XwdPicture tip;
    run.shoot("chrt-select-tooltip", tip);
    if (shown != "Point=21\nX=10.0000\nY=2.0000") {
        std::fprintf(stderr, "tooltip: \"%s\"\n", shown.c_str());
        run.fail("resting on a point did not show its tooltip");
    }
    task->PurgeCharts(true);
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(ChartSelectOnX11, BandDraggedWithThePointerAndPointTooltip, selectOnScreen)

} // namespace chrtselscreen
