// The collector's output and options pages on a real X server with a
// window manager: each tab chosen with the mouse, the page drawn with its
// texts, the auto-save box clicked and the log controls enabled by it.
// The pictures are kept as dc-screens/<name>.png under the build's bin
// folder (or VT_SCREENSHOT_DIR).  Skipped without Xvfb, xwd, xwininfo,
// openbox or xdotool.
#include "tool_screen.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <string>

namespace dcpagesscreen {
namespace {

using namespace toolscreen;

constexpr int kTabs = 0x3020;

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/dc-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// The tab `index` clicked at its middle.
void clickTab(const std::string& display, HWND tabs, int index)
{
    RECT r {};
    SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT p {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tabs, &p);
    xdo(display, "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    vttest::settle(10);
}

int pagesOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(nullptr, "VTDATA32", SIZE {300, 200}))
        return code;
    if (!run.entry || run.entry(nullptr, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    vttest::settle(10);
    const HWND window = FindWindow(nullptr, "Data Collector");
    if (!window || !IsWindowVisible(window)) {
        run.fail("the tool's menu entry shows no window");
        return run.result();
    }
    SetWindowPos(window, nullptr, 320, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    vttest::settle(10);
    const HWND tabs = GetDlgItem(window, kTabs);
    vttest::XwdPicture pic;

    clickTab(display, tabs, 3);
    const HWND output = FindWindowEx(window, nullptr, nullptr, "出力");
    if (!output || !IsWindowVisible(output)) {
        run.fail("the output tab shows no page");
        return run.result();
    }
    if (IsWindowEnabled(GetDlgItem(output, 1018)))
        run.fail("the output button is enabled with an empty table");
    if (IsWindowEnabled(GetDlgItem(output, 1043)))
        run.fail("the log name is enabled with the auto-save log off");
    if (run.shoot("dc-output-page", pic) && darkPixels(pic, screenRect(output)) < 300)
        run.fail("the output page shows no texts");
    clickControl(display, GetDlgItem(output, 1042));
    if (!IsWindowEnabled(GetDlgItem(output, 1043)) || !IsWindowEnabled(GetDlgItem(output, 1044)))
        run.fail("the auto-save box did not enable the log controls");
    run.shoot("dc-output-page-log", pic);
    clickControl(display, GetDlgItem(output, 1042));

    clickTab(display, tabs, 4);
    const HWND options = FindWindowEx(window, nullptr, nullptr, "オプション");
    if (!options || !IsWindowVisible(options)) {
        run.fail("the options tab shows no page");
        return run.result();
    }
    if (IsWindowEnabled(GetDlgItem(options, 1024)))
        run.fail("the conditional rules are enabled while every block is appended");
    clickControl(display, GetDlgItem(options, 1032));
    if (!IsWindowEnabled(GetDlgItem(options, 1024)))
        run.fail("the conditional update did not enable its rules");
    if (run.shoot("dc-options-page", pic) && darkPixels(pic, screenRect(options)) < 300)
        run.fail("the options page shows no texts");
    clickControl(display, GetDlgItem(options, 1023));
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(CollectorPagesOnX11, OutputAndOptionsPagesChosenAndUsed, pagesOnScreen)

} // namespace dcpagesscreen
