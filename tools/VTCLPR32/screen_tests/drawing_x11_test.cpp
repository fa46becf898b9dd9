// Samplers on an image window of the program on a real X server with a
// window manager: a line drawn with the mouse after the caliper's line tool
// was chosen, a clockwise circle with its arrow and a polyline made as a
// macro makes them, and the markers of a rising-edge detector where each
// crosses the bright square.  The picture is kept as
// clpr-screens/clpr-samplers.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "clpr_screen.h"

#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace clprdrawingscreen {
namespace {

using namespace toolscreen;

constexpr uint32_t kYellow = 0xFFFF00; // the outlines' pen
constexpr uint32_t kRed = 0xFF0000;    // the detector's markers

// A dark image with a bright square in its middle.
CORIMG picture()
{
    return greyImage(320, 240, [](int x, int y) { return x >= 100 && x < 220 && y >= 60 && y < 180 ? 220 : 30; });
}

using clprscreen::Command;
using clprscreen::Text;

LONG sampler(ToolScreenBase& run, int type, const char* name, std::vector<int32_t> points)
{
    return Command(run, 10020,
        {{type}, Text(name),
            {reinterpret_cast<LONG_PTR>(points.data()), MACRO_ARG_IN, static_cast<LONG>(points.size() * 4)},
            {static_cast<LONG_PTR>(points.size() / 2)}});
}

int samplers(ToolScreenBase& run)
{
    int16_t n = 0;
    Command(run, 10210, {{400}, {0}, {reinterpret_cast<LONG_PTR>(&n), MACRO_ARG_OUT, sizeof n}});
    return n;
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

int samplersOnScreen(const std::string& display)
{
    ToolScreenBase run(display, clprscreen::PictureFolder());
    if (const int code = run.openWith(&picture, "VTCLPR32", SIZE {900, 420}))
        return code;
    // The caliper's window shown (it takes the image's mouse only then),
    // a rising-edge detector in red, and the line tool (VtClprTool 2).
    if (Command(run, 10010, {{1}}) != 0)
        run.fail("the caliper window was not shown");
    // Beside the image, not over it.
    if (HWND caliper = FindWindow(nullptr, "キャリパー"))
        SetWindowPos(caliper, nullptr, 560, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    vttest::settle(5);
    if (Command(run, 10070, {Text("rise"), Text("A"), {0x0000FF}, {0}, {2}}) != 0)
        run.fail("the detector was not made");
    if (Command(run, 10140, {{310}, {0}}) != 0) // no smoothing: the edges sit on the square's sides
        run.fail("the smoothing was not set");
    Command(run, 10280, {{2}});
    const POINT from {20, 120}, to {300, 100};
    xdo(display,
        "mousemove " + at(run, from) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove "
            + at(run, {(from.x + to.x) / 2, (from.y + to.y) / 2}) + " sleep 0.1 mousemove " + at(run, to)
            + " sleep 0.2 mouseup 1 sleep 0.3");
    vttest::settle(5);
    if (samplers(run) != 1)
        run.fail("the line drawn made no sampler");
    if (sampler(run, 1, "ring", {60, 20, 260, 220}) < 0)
        run.fail("the circle was not made");
    if (sampler(run, 3, "zigzag", {40, 200, 140, 150, 180, 210, 290, 140}) < 0)
        run.fail("the polyline was not made");
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    vttest::XwdPicture pic;
    const RECT client = clientOnScreen(run.view);
    if (run.shoot("clpr-samplers", pic)) {
        if (countColour(pic, client, kYellow) < 300)
            run.fail("the samplers are not drawn in yellow");
        if (countColour(pic, client, kRed) < 40)
            run.fail("the markers are not drawn in the detector's red");
    }
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(CaliperSamplersOnX11, DrawnWithTheirMarkers, samplersOnScreen)

} // namespace clprdrawingscreen
