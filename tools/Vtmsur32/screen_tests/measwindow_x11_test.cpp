// The measurement tool's window on a real X server with a window manager,
// in its advanced and basic layouts: the tool bar, the choice of the
// current measurement and the tabs; a click on a tab shows its page.  The
// pictures are kept as meas-screens/meas-window-advanced.png and
// meas-window-basic.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "meas_screen.h"
#include "tool_screen.h"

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
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(MeasurementWindowOnX11, AdvancedAndBasicLayouts, windowOnScreen)

} // namespace measwindowscreen
