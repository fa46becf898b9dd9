// The input/output page of the measurement tool's window on a real X
// server with a window manager: the choice of table and destination, the
// output and file buttons, and an output to a file through the page.  The
// picture is kept as meas-screens/meas-page-inputoutput.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at.
// Skipped without Xvfb, xwd, xwininfo, openbox or xdotool.
#include "meas_screen.h"
#include "tool_screen.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace iopagescreen {
namespace {

using namespace toolscreen;
using measscreenkit::command;
using measscreenkit::folder;

constexpr int kTabs = 1020;
constexpr int kOutput = 1024, kToFile = 1031, kToWindow = 1035, kTableFeatures = 1093, kStatistics = 1094;

CORIMG pattern()
{
    return greyImage(240, 180, [](int x, int y) { return 60 + ((x / 30 + y / 30) % 2) * 80; });
}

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

// The page's window: the tool window's child that holds the output button.
HWND pageOf(HWND window)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, kOutput) && IsWindowVisible(child))
            return child;
    return nullptr;
}

int pageOnScreen(const std::string& display)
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
    command(run, 14050, {410, 0}); // VtMeasMove
    LONG lines[2][4] = {{20, 30, 200, 30}, {20, 60, 120, 140}};
    for (auto& line : lines)
        if (command(run, 14190, {4, 2, reinterpret_cast<LONG_PTR>(line)}) < 0) // VtMeasAdd
            run.fail("VtMeasAdd made no line");
    if (command(run, 14100, {5 | 32}) != 0) // MEASSHOW_SHOWADVANCED + the input/output page
        run.fail("the input/output page was not shown");
    vttest::settle(10);
    const HWND tabs = GetDlgItem(window, kTabs);
    if (SendMessage(tabs, TCM_GETCURSEL, 0, 0) != 2)
        run.fail("the input/output tab is not selected");
    const HWND page = pageOf(window);
    if (!page) {
        run.fail("the input/output page is not shown");
        return run.result();
    }
    if (!IsWindowEnabled(GetDlgItem(page, kOutput)))
        run.fail("the output button is disabled with features");
    if (IsWindowEnabled(GetDlgItem(page, kStatistics)))
        run.fail("the statistics choice is enabled with the statistics hidden");

    // The feature table to a file, chosen with the mouse.
    for (int id : {kTableFeatures, kToFile}) {
        RECT r {};
        GetWindowRect(GetDlgItem(page, id), &r);
        xdo(display,
            "mousemove " + std::to_string(r.left + 6) + " " + std::to_string((r.top + r.bottom) / 2)
                + " sleep 0.2 click 1");
        vttest::settle(10);
    }
    if (IsDlgButtonChecked(page, kToFile) != BST_CHECKED)
        run.fail("a click on the file choice did not choose it");
    RECT place {};
    GetWindowRect(window, &place);
    vttest::XwdPicture pic;
    if (run.shoot("meas-page-inputoutput", pic) && drawnPixels(pic, place) < 2000)
        run.fail("the input/output page is not drawn");

    // The output window choice is kept when the page comes back.
    SendMessage(GetDlgItem(page, kToWindow), BM_CLICK, 0, 0);
    command(run, 14100, {1 + 8}); // the features page
    command(run, 14100, {1 + 32});
    vttest::settle(10);
    if (IsDlgButtonChecked(pageOf(window), kToWindow) != BST_CHECKED)
        run.fail("the page forgot its destination");
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(InputOutputPageOnX11, ChoicesAndOutput, pageOnScreen)

} // namespace iopagescreen
