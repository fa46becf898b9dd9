// The caliper's window on a real X server with a window manager: shown from
// the tool's menu entry, its toolbar, detector list and buttons drawn, each
// of the four tabs shown by VtClprShow and one clicked, a sampler drawn on
// the image by VtClprCreateSampler.  The pictures are kept as
// clpr-screens/clpr-window-page<n>.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "clpr_screen.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace clprwindowscreen {
namespace {

using namespace toolscreen;

constexpr int kTabs = 0x3020, kDetectorList = 1002, kToolbar = 0xE800;

using clprscreen::Command;

// VtClprCreateSampler(CLPR_LINE, "L1", points, 2).
LONG line(ToolScreenBase& run, const int32_t (&points)[4])
{
    MacroRequest r = clprtest::LineSamplerRequest("L1", points);
    return clprscreen::Serve(run, r);
}

CORIMG stripes()
{
    return greyImage(240, 180, [](int x, int) { return (x / 24) % 2 ? 200 : 50; });
}

// Pixels of the rectangle other than the window's face colour.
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
    ToolScreenBase run(display, clprscreen::PictureFolder());
    if (const int code = run.openWith(&stripes, "VTCLPR32", SIZE {300, 240}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    vttest::settle(10);
    const HWND window = FindWindow(nullptr, "キャリパー");
    if (!window || !IsWindowVisible(window)) {
        run.fail("the tool's menu entry shows no window");
        return run.result();
    }
    SetWindowPos(window, nullptr, 330, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const int32_t points[4] = {10, 40, 230, 40};
    if (line(run, points) != 0)
        run.fail("VtClprCreateSampler made no line");
    for (const HWND control :
        {GetDlgItem(window, kTabs), GetDlgItem(window, kDetectorList), GetDlgItem(window, kToolbar)})
        if (!control || !IsWindowVisible(control))
            run.fail("a control of the window is not shown");
    const HWND tabs = GetDlgItem(window, kTabs);
    for (int page = 1; page <= 4; ++page) {
        if (Command(run, 10010, {page}) != 0)
            run.fail("VtClprShow refused a page");
        vttest::settle(10);
        if (SendMessage(tabs, TCM_GETCURSEL, 0, 0) != page - 1)
            run.fail("VtClprShow did not select the page's tab");
        RECT place {};
        GetWindowRect(window, &place);
        vttest::XwdPicture pic;
        const std::string name = "clpr-window-page" + std::to_string(page);
        if (run.shoot(name.c_str(), pic) && drawnPixels(pic, place) < 1500)
            run.fail((name + ": the window's controls are not drawn").c_str());
    }
    // The second tab, clicked.
    RECT tab {};
    SendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    POINT middle {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ClientToScreen(tabs, &middle);
    xdo(display, "mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) + " sleep 0.2 click 1");
    vttest::settle(10);
    if (SendMessage(tabs, TCM_GETCURSEL, 0, 0) != 1)
        run.fail("a click on the measurement tab did not select it");
    // The close box hides the window.
    SendMessage(window, WM_CLOSE, 0, 0);
    vttest::settle(10);
    if (IsWindowVisible(window))
        run.fail("the close box left the window shown");
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(CaliperWindowOnX11, FourTabsShownAndClicked, windowOnScreen)

} // namespace clprwindowscreen
