// Samplers on an image window of the program on a real X server with a
// window manager: a line drawn with the mouse after the caliper's line tool
// was chosen, a clockwise circle with its arrow and a polyline made as a
// macro makes them, and the markers of a rising-edge detector where each
// crosses the bright square.  The picture is kept as
// clpr-screens/clpr-samplers.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "tool_screen.h"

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

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/clpr-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// A dark image with a bright square in its middle.
CORIMG picture()
{
    return greyImage(320, 240, [](int x, int y) { return x >= 100 && x < 220 && y >= 60 && y < 180 ? 220 : 30; });
}

// One argument of a macro command: a value, a text or input data.
struct Arg {
    LONG_PTR value = 0;
    int flags = 0;
    LONG size = 0;
};

LONG command(ToolScreenBase& run, UINT number, std::initializer_list<Arg> args)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = number;
    for (const Arg& a : args) {
        r.values[r.argCount] = a.value;
        r.flags[r.argCount] = a.flags;
        r.sizes[r.argCount] = a.size;
        ++r.argCount;
    }
    const auto exec = run.lookUp<MacroExecFunctionProc>("MacroExecFunction");
    ProgressCallback progress = nullptr;
    return exec ? exec(run.frame, static_cast<int>(number), &r, &progress) : -99;
}

Arg text(const char* t)
{
    return {reinterpret_cast<LONG_PTR>(t), MACRO_ARG_IN_TEXT, -1};
}

LONG sampler(ToolScreenBase& run, int type, const char* name, std::vector<int32_t> points)
{
    return command(run, 10020,
        {{type}, text(name),
            {reinterpret_cast<LONG_PTR>(points.data()), MACRO_ARG_IN, static_cast<LONG>(points.size() * 4)},
            {static_cast<LONG_PTR>(points.size() / 2)}});
}

int samplers(ToolScreenBase& run)
{
    int16_t n = 0;
    command(run, 10210, {{400}, {0}, {reinterpret_cast<LONG_PTR>(&n), MACRO_ARG_OUT, sizeof n}});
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
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(&picture, "VTCLPR32", SIZE {900, 420}))
        return code;
    // The caliper's window shown (it takes the image's mouse only then),
    // a rising-edge detector in red, and the line tool (VtClprTool 2).
    if (command(run, 10010, {{1}}) != 0)
        run.fail("the caliper window was not shown");
    // Beside the image, not over it.
    if (HWND caliper = FindWindow(nullptr, "キャリパー"))
        SetWindowPos(caliper, nullptr, 560, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    vttest::settle(5);
    if (command(run, 10070, {text("rise"), text("A"), {0x0000FF}, {0}, {2}}) != 0)
        run.fail("the detector was not made");
    if (command(run, 10140, {{310}, {0}}) != 0) // no smoothing: the edges sit on the square's sides
        run.fail("the smoothing was not set");
    command(run, 10280, {{2}});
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
