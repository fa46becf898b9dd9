// Charts with data on a real X server with a window manager.  The program
// itself runs a macro on the screen that fills a chart's own data set with
// three series and shows it: as lines with their legend, and again as bars
// after CHARTTYPE_BAR2D, beside a 3D chart window.  In this process the
// toolbar of a chart whose source has blocks is shown in both looks with
// its block buttons.  The pictures are kept as chrt-screens/<name>.png
// under the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look
// at.  Skipped without Xvfb, xwd, xwininfo, openbox or xdotool.
#include "batch_run.h"
#include "chart.h"
#include "tool_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace chrtdatascreen {
namespace {

using namespace toolscreen;

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/chrt-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// The series of the macro: 60 points each, values 10 to 90.
const char* const kFill = " Dim id As Long, r As Long, i As Integer, p As Long\r\n"
                          " Dim a(0 To 59) As Double, b(0 To 59) As Double, c(0 To 59) As Double\r\n"
                          " For i = 0 To 59\r\n"
                          "  a(i) = 50 + 40 * Sin(i / 6)\r\n"
                          "  b(i) = 50 + 30 * Cos(i / 9)\r\n"
                          "  c(i) = 10 + i * 1.2\r\n"
                          " Next i\r\n"
                          " id = VtChrt2DCreate(\"Chart Data\", CHRT_TYPE_GRAPH)\r\n"
                          " r = VtChrt2DSet(id, CHRT_SERIES_COUNT, 0, 3)\r\n"
                          " r = VtChrt2DSet(id, CHRT_DSPL_MEAS, 0, CHDSP_MEAS_ALL)\r\n"
                          " r = VtChrt2DSetArr(id, CHRT_DOUBLE, 0, 60, a(0))\r\n"
                          " r = VtChrt2DSetArr(id, CHRT_DOUBLE, 1, 60, b(0))\r\n"
                          " r = VtChrt2DSetArr(id, CHRT_DOUBLE, 2, 60, c(0))\r\n"
                          " r = VtChrt2DSetStr(id, CHRT_SERIES_NAME, 0, \"Sine\")\r\n"
                          " r = VtChrt2DSetStr(id, CHRT_SERIES_NAME, 1, \"Cosine\")\r\n"
                          " r = VtChrt2DSetStr(id, CHRT_SERIES_NAME, 2, \"Ramp\")\r\n"
                          " r = VtChrt2DMove(id, 330, 20)\r\n"
                          " r = VtChrt2DSize(id, 560, 400)\r\n"
                          " r = VtChrt2DShow(id, 1)\r\n"
                          " r = VtChrt2DUpdate(id)\r\n";

// The X window of the shown window titled `title` (waiting for it), or
// an empty text.
std::string xWindow(const std::string& display, const std::string& title)
{
    for (int i = 0; i < 60; ++i) {
        std::istringstream in(vttest::runCommand(
            "DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
        std::string id;
        if (in >> id)
            return id;
        vttest::settle(5);
    }
    return "";
}

// The picture of one window (xwd -id), kept as `name`.
bool shootWindow(ToolScreenBase& run, const std::string& id, const char* name, vttest::XwdPicture& pic)
{
    if (id.empty()
        || !vttest::readXwd(
            vttest::runCommand("xwd -display " + run.display() + " -silent -id " + id + " 2>/dev/null"), pic)) {
        run.fail("a chart window could not be read back");
        return false;
    }
    std::string path;
    if (!savePicture(pic, folder(), name, &path)) {
        run.fail("a chart picture could not be kept");
        return false;
    }
    std::fprintf(stderr, "picture: %s\n", path.c_str());
    return true;
}

// Pixels of the picture near `colour` (each channel within 60).
int nearCount(const vttest::XwdPicture& pic, uint32_t colour)
{
    return countNear(pic, RECT {0, 0, pic.width, pic.height}, colour, 60);
}

// The program run on the screen with this test's settings (the full menu
// chosen once, as runMacroOnScreen does), its macro `body` in Sub Main;
// the pictures of the windows titled `titles` taken once they show.
struct Shot {
    const char* title;
    const char* name;
    vttest::XwdPicture pic;
};

bool programShows(ToolScreenBase& run, const std::string& body, std::vector<Shot>& shots)
{
    ResolveProgramPaths(testBinaryFolder());
    HKEY root = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, GetRegistrySubKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
            KEY_ALL_ACCESS, nullptr, &root, &disposition)
        == ERROR_SUCCESS) {
        SetRegistryInt(PREFERENCES_SECTION, "PromptForMenuOnStartup", 0, root);
        SetRegistryString(PREFERENCES_SECTION, "LastMenu", "Complete.mnu", root);
        RegCloseKey(root);
    }
    const std::string script = folder() + "/" + shots.front().name + ".vtm";
    batch_run::writeText(script, "Sub Main()\r\n" + body + "End Sub\r\n");
    batch_run::Process program(
        "VTWIN32", {"--screen", "-S", script, "-M", "Main"}, {"DISPLAY=" + run.display(), "VISTREL_BACKEND=screen"});
    bool all = true;
    for (Shot& s : shots) {
        const std::string id = xWindow(run.display(), s.title);
        vttest::settle(30); // drawn
        all = shootWindow(run, id, s.name, s.pic) && all;
    }
    if (!all)
        std::fprintf(stderr, "program output: %s\n", program.output().c_str());
    return all;
}

int chartsOfTheProgram(const std::string& display)
{
    ToolScreenBase run(display, folder());
    // This process's frame opens the settings store the program reads.
    if (const int code = run.openWith(nullptr, "VtChrt", SIZE {300, 200}))
        return code;
    std::vector<Shot> lines = {{"Chart Data", "chrt-2d-lines", {}}};
    if (!programShows(run, kFill, lines))
        return run.result();
    std::vector<Shot> bars = {{"Chart Data", "chrt-2d-bars", {}}, {"Chart 3D", "chrt-3d-beside", {}}};
    if (!programShows(run,
            std::string(kFill)
                + " r = VtChrt2DSet(id, CHRT_PREDEF_TYPE, 0, CHARTTYPE_BAR2D)\r\n"
                  " p = VtChrt3DCreate(\"Chart 3D\")\r\n"
                  " r = VtChrt3DMove(p, 330, 440)\r\n"
                  " r = VtChrt3DSize(p, 420, 300)\r\n"
                  " r = VtChrt3DShow(p, 1)\r\n",
            bars))
        return run.result();
    // The series' colours: blue, red and green, as lines and as bars.
    const uint32_t colours[] = {0x0000FF, 0xFF0000, 0x00A000};
    for (uint32_t c : colours) {
        const int asLines = nearCount(lines[0].pic, c), asBars = nearCount(bars[0].pic, c);
        std::fprintf(stderr, "colour %06x: %d pixels as lines, %d as bars\n", c, asLines, asBars);
        if (asLines < 100)
            run.fail("a series is missing from the lines");
        if (asBars < 3 * asLines)
            run.fail("the bars do not fill more than the lines");
    }
    return run.result();
}

int FakeSourceWithBlocks(int code, ChartDataRequest* r)
{
    if (code == CDS_HAS_BLOCKS) {
        r->series = 1;
        return 1;
    }
    return code == CDS_DETACH ? 1 : 0;
}

int toolbarWithBlocks(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(nullptr, "VtChrt", SIZE {300, 200}))
        return code;
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 10040;
    r.values[0] = reinterpret_cast<LONG_PTR>("Chart Blocks");
    r.flags[0] = MACRO_ARG_IN_TEXT;
    r.sizes[0] = -1;
    r.values[1] = chrt::CHRT_TYPE_GRAPH;
    r.argCount = 2;
    ProgressCallback progress = nullptr;
    const int id = MacroExecFunction1(run.frame, 10040, &r, &progress);
    chrt::ChartTask* task = chrt::Task(false);
    if (id < 1 || !task) {
        run.fail("no chart");
        return run.result();
    }
    chrt::DChart2D& chart = *task->Find2D(id);
    chart.BindSource(&FakeSourceWithBlocks);
    chart.blockMode = CHRT_BLOCKS_ALL_SEPARATE;
    chart.RefreshBlockButtons();
    chart.MoveTo(320, 10);
    chart.SizeTo(520, 300);
    task->Show2D(id, 1);
    vttest::settle(10);
    chrt::ChartToolBar& bar = chart.toolBar();
    for (const auto& b : bar.Buttons())
        if (b.hidden)
            run.fail("a block button is hidden for a source with blocks");
    const std::string window = xWindow(display, "Chart Blocks");
    vttest::XwdPicture pic;
    shootWindow(run, window, "chrt-toolbar-blocks-icons", pic);
    // The graph's two measurement boxes lie right below the bar, the chart
    // below them.
    auto belowBoxes = [&chart, &bar]() {
        RECT value {}, label {};
        GetWindowRect(GetDlgItem(chart.hwnd(), chrt::DChart2D::kValueBox), &value);
        GetWindowRect(GetDlgItem(chart.hwnd(), chrt::DChart2D::kLabelBox), &label);
        POINT top {value.left, value.top}, bottom {label.left, label.bottom};
        ScreenToClient(chart.hwnd(), &top);
        ScreenToClient(chart.hwnd(), &bottom);
        return top.y == bar.Height() && chart.ChartRect().top == bottom.y + 1;
    };
    if (bar.Rows() != 1 || !belowBoxes())
        run.fail("icons only: not one row above the chart");

    bar.ShowText(true);
    // The parent laid out again, as the context menu asks.
    RECT client {};
    GetClientRect(chart.hwnd(), &client);
    SendMessage(chart.hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    vttest::settle(10);
    shootWindow(run, window, "chrt-toolbar-blocks-text", pic);
    if (bar.Rows() != 2)
        run.fail("with text the eight buttons and two separators should take two rows at this width");
    if (!belowBoxes())
        run.fail("the chart does not start below the two rows");
    task->PurgeCharts(true);
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(ChartDataOnX11, ThreeSeriesAsLinesAndAsBarsBesideA3DChart, chartsOfTheProgram)
TOOL_SCREEN_TEST(ChartBlockToolbarOnX11, BothLooksWithTheBlockButtons, toolbarWithBlocks)

} // namespace chrtdatascreen
