// The measurement tool's window on a real X server with a window manager,
// in its advanced and basic layouts: the tool bar, the choice of the
// current measurement and the tabs; a click on a tab shows its page.  The
// pictures are kept as meas-screens/meas-window-advanced.png,
// meas-window-basic.png and the pictures of its pages under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "meas_screen.h"
#include "tool_screen.h"

#include "ksgrid_grid.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace measwindowscreen {
namespace {

using namespace toolscreen;
using measscreenkit::command;
using measscreenkit::folder;

constexpr int kTabs = 1020, kChoice = 1021, kAdvancedButton = 2044;
constexpr int kMeasurementsGrid = 1040, kFeatureGrid = 1044;

// A control of the window's pages by its id, null when none.
HWND pageControl(HWND window, int id)
{
    struct Search {
        int id;
        HWND found;
    } search {id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            if (GetDlgCtrlID(child) != s->id)
                return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

CORIMG pattern()
{
    return greyImage(240, 180, [](int x, int y) { return 60 + ((x / 30 + y / 30) % 2) * 80; });
}

// How many pixels of the window's rectangle differ from its face colour:
// the drawn controls.
int drawnPixels(const vttest::XwdPicture& pic, const RECT& r)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const uint32_t rgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height
                && pic.pixels[static_cast<size_t>(y * pic.width + x)] != rgb)
                ++n;
    return n;
}

int windowOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(&pattern, "Vtmsur32", SIZE {400, 320}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    vttest::settle(10);
    const HWND window = FindWindow(nullptr, "マニュアル測定");
    if (!window || !IsWindowVisible(window)) {
        run.fail("the tool's menu entry shows no window");
        return run.result();
    }
    if (command(run, 14050, {410, 0}) != 0) // VtMeasMove
        run.fail("VtMeasMove did not move the window");
    if (command(run, 14100, {5}) != 0) // MEASSHOW_SHOWADVANCED
        run.fail("VtMeasShow(MEASSHOW_SHOWADVANCED) was refused");
    vttest::settle(10);
    RECT place {};
    GetWindowRect(window, &place);
    if (place.left != 410 || place.top != 0)
        run.fail("the window is not where VtMeasMove put it");
    const HWND tabs = GetDlgItem(window, kTabs);
    if (SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0) != 5)
        run.fail("the advanced layout has not five tabs");
    if (!IsWindowVisible(GetDlgItem(window, kChoice)))
        run.fail("the advanced layout hides the choice of the measurement");
    vttest::XwdPicture pic;
    if (run.shoot("meas-window-advanced", pic) && drawnPixels(pic, place) < 2000)
        run.fail("the window's controls are not drawn");

    // Three lines and the statistics: the features page with both tables
    // and the splitter between them, the measurements page with the
    // entries auto add made, the advanced options page.
    LONG lines[3][4] = {{20, 30, 200, 30}, {20, 60, 120, 140}, {40, 150, 220, 90}};
    for (auto& line : lines)
        if (command(run, 14190, {4, 2, reinterpret_cast<LONG_PTR>(line)}) < 0) // VtMeasAdd
            run.fail("VtMeasAdd made no line");
    if (command(run, 14000, {0, 1}) != 0) // VtMeasAttr(MEAS_STATS, 1)
        run.fail("VtMeasAttr(MEAS_STATS, 1) was refused");
    vttest::settle(10);
    GetWindowRect(window, &place);
    if (run.shoot("meas-page-features", pic) && drawnPixels(pic, place) < 2000)
        run.fail("the features page is not drawn");
    for (const auto& [page, name] : {std::pair {1, "meas-page-measurements"}, std::pair {4, "meas-page-advanced"}}) {
        if (command(run, 14100, {1 + (8 << page)}) != 0) // VtMeasShow(MEASSHOW_SHOW… of the page)
            run.fail((std::string("the page of ") + name + " was not shown").c_str());
        vttest::settle(10);
        if (SendMessage(tabs, TCM_GETCURSEL, 0, 0) != page)
            run.fail((std::string("the tab of ") + name + " is not selected").c_str());
        if (run.shoot(name, pic) && drawnPixels(pic, place) < 2000)
            run.fail((std::string(name) + ": the page is not drawn").c_str());
        if (page == 1) {
            // The table's last columns, scrolled to.
            const HWND grid = pageControl(window, kMeasurementsGrid);
            if (!grid)
                run.fail("the measurement table is not there");
            SendMessage(grid, GM_SCROLLTOCOLUMN, 6, 0);
            vttest::settle(10);
            if (run.shoot("meas-page-measurements-right", pic) && drawnPixels(pic, place) < 2000)
                run.fail("the measurement table scrolled right is not drawn");
            SendMessage(grid, GM_SCROLLTOCOLUMN, 0, 0);
        }
    }

    // The fourth tab (options), clicked.
    RECT tab {};
    SendMessage(tabs, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&tab));
    POINT middle {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ClientToScreen(tabs, &middle);
    xdo(display, "mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) + " sleep 0.2 click 1");
    vttest::settle(10);
    if (SendMessage(tabs, TCM_GETCURSEL, 0, 0) != 3)
        run.fail("a click on the options tab did not select it");

    if (command(run, 14100, {3}) != 0) // MEASSHOW_SHOWBASIC
        run.fail("VtMeasShow(MEASSHOW_SHOWBASIC) was refused");
    vttest::settle(10);
    if (SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0) != 3)
        run.fail("the basic layout has not three tabs");
    if (IsWindowVisible(GetDlgItem(window, kChoice)) || !IsWindowVisible(GetDlgItem(window, kAdvancedButton)))
        run.fail("the basic layout shows the choice, or not the advanced button");
    GetWindowRect(window, &place);
    if (run.shoot("meas-window-basic", pic) && drawnPixels(pic, place) < 2000)
        run.fail("the window's controls are not drawn");
    // The features page of the basic layout: the position, radius, start,
    // end, perpendicular distance and count columns collapsed.
    if (command(run, 14100, {1 + (8 << 0)}) != 0)
        run.fail("the features page was not shown");
    vttest::settle(10);
    int widths[17] = {};
    const HWND features = pageControl(window, kFeatureGrid);
    if (!features || SendMessage(features, GM_GETCOLUMNWIDTHS, 17, reinterpret_cast<LPARAM>(widths)) != 17
        || widths[1] != 3 || widths[2] != 3 || widths[3] != 90)
        run.fail("the basic layout's feature table does not collapse the position columns");
    if (run.shoot("meas-page-features-basic", pic) && drawnPixels(pic, place) < 2000)
        run.fail("the features page of the basic layout is not drawn");
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(MeasurementWindowOnX11, AdvancedAndBasicLayouts, windowOnScreen)

} // namespace measwindowscreen
