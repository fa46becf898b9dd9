// The distance tool on a real X server with a window manager: Measure >
// Distance chosen from the program's menu opens the window "距離測定" with
// its line tool armed, and three distances are drawn with the pointer on
// the image, each labelled with its name, length and unit in yellow with
// its line ends.  The pictures are kept as meas-screens/distance-tool.png
// and distance-tool-green.png (after green is chosen in the colour box)
// under the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look
// at.  Skipped without Xvfb, xwd, xwininfo, openbox or xdotool.
#include "meas_screen.h"
#include "tool_screen.h"

#include "kspfx/buttonbar.h"

#include "model/menu.h"
#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace distancescreen {
namespace {

using namespace toolscreen;
using measscreenkit::folder;

constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kGreen = 0x00FF00;
constexpr int kDrawButton = 1071, kColourBox = 2059, kToolbar = 0xE800;

CORIMG pattern()
{
    return greyImage(320, 240, [](int x, int y) { return 40 + ((x / 40 + y / 40) % 2) * 50 + (x + y) % 12; });
}

POINT onScreen(ToolScreenBase& run, POINT image)
{
    POINT window {};
    PointListRequest r {run.view, &image, &window, 1};
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
    const RECT client = clientOnScreen(run.view);
    return {client.left + window.x, client.top + window.y};
}

std::string at(ToolScreenBase& run, POINT image)
{
    const POINT p = onScreen(run, image);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

void drag(ToolScreenBase& run, const std::string& display, POINT from, POINT to)
{
    xdo(display,
        "mousemove " + at(run, from) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove "
            + at(run, {(from.x + to.x) / 2, (from.y + to.y) / 2}) + " sleep 0.1 mousemove " + at(run, to)
            + " sleep 0.2 mouseup 1 sleep 0.3");
    vttest::settle(5);
}

LONG distances(ToolScreenBase& run)
{
    int32_t n = -1;
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 10040;
    r.argCount = 2;
    r.values[0] = 0;
    r.values[1] = reinterpret_cast<LONG_PTR>(&n);
    r.flags[1] = MACRO_ARG_OUT;
    r.sizes[1] = sizeof n;
    const auto exec = run.lookUp<MacroExecFunctionProc>("MacroExecFunction2");
    ProgressCallback progress = nullptr;
    return exec && exec(run.frame, 10040, &r, &progress) == 0 ? n : -1;
}

HWND waitFor(const char* caption)
{
    for (int i = 0; i < 50; ++i) {
        vttest::settle(5);
        if (HWND w = FindWindow(nullptr, caption); w && IsWindowVisible(w))
            return w;
    }
    return nullptr;
}

int distanceOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(&pattern, "Vtmsur32", SIZE {520, 420}))
        return code;
    // The program's menu; Measure > Distance chosen.
    HMENU bar = readMenuFile(menuItemTable(), testBinaryFolder() + "Resources/Complete.mnu");
    if (!bar)
        return 7;
    SetMenu(run.frame, bar);
    DrawMenuBar(run.frame);
    UINT command = 0;
    for (int i = 0; i < GetMenuItemCount(bar) && !command; ++i) {
        char top[64] = {};
        GetMenuString(bar, static_cast<UINT>(i), top, sizeof top, MF_BYPOSITION);
        if (std::string(top).find("Measure") == std::string::npos)
            continue;
        HMENU measure = GetSubMenu(bar, i);
        for (int j = 0; j < GetMenuItemCount(measure); ++j) {
            char text[128] = {};
            GetMenuString(measure, static_cast<UINT>(j), text, sizeof text, MF_BYPOSITION);
            if (std::string(text).find("Distance") != std::string::npos)
                command = GetMenuItemID(measure, j);
        }
    }
    if (!command) {
        run.fail("the Measure menu has no Distance item");
        return run.result();
    }
    PostMessage(run.frame, WM_COMMAND, command, 0);
    const HWND window = waitFor("距離測定");
    if (!window) {
        run.fail("Measure > Distance shows no window");
        return run.result();
    }
    moveTo(window, 530, 10);
    vttest::settle(10);
    const HWND toolbar = GetDlgItem(window, kToolbar);
    if (SendMessage(toolbar, pfx::kTbIsButtonChecked, kDrawButton, 0) != TRUE)
        run.fail("the line tool is not armed when the window opens");

    // Three distances drawn with the pointer.
    drag(run, display, {30, 30}, {200, 30});
    drag(run, display, {40, 80}, {160, 200});
    drag(run, display, {250, 40}, {250, 210});
    if (distances(run) != 3) {
        std::fprintf(stderr, "distances: %ld\n", static_cast<long>(distances(run)));
        run.fail("the drags made not three distances");
    }
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    vttest::XwdPicture pic;
    const RECT image = clientOnScreen(run.view);
    if (run.shoot("distance-tool", pic)) {
        const int yellow = countColour(pic, image, kYellow);
        std::fprintf(stderr, "yellow pixels on the image: %d\n", yellow);
        if (yellow < 400)
            run.fail("the distances and their labels are not drawn in yellow");
        checkLayout(run, window, pic);
    }
    // Green from the colour box: every distance and label turns green.
    const HWND box = GetDlgItem(window, kColourBox);
    SendMessage(box, CB_SETCURSEL, 1, 0);
    SendMessage(window, WM_COMMAND, MAKEWPARAM(kColourBox, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    if (run.shoot("distance-tool-green", pic)) {
        if (countColour(pic, image, kGreen) < 400 || countColour(pic, image, kYellow) > 20)
            run.fail("the colour chosen is not the distances' colour");
    }
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(DistanceToolOnX11, OpenedFromTheMenuAndDrawnWithThePointer, distanceOnScreen)

} // namespace distancescreen
