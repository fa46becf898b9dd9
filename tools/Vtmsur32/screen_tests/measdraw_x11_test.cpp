// Measurement features drawn with the mouse on an image window of the
// program on a real X server with a window manager: a point, a line, a
// rectangle and a circle dragged with the measurement tools, a trace and an
// area outlined with the area-of-interest tool the measurement tool
// borrows, each labelled with its name in the feature colour.  The picture
// is kept as meas-screens/meas-features.png under the build's bin folder
// (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb,
// xwd, xwininfo, openbox or xdotool.
#include "tool_screen.h"

#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace measscreen {
namespace {

using namespace toolscreen;

constexpr uint32_t kRed = 0xFF0000;

CORIMG pattern()
{
    return greyImage(320, 240, [](int x, int y) { return 40 + ((x / 40 + y / 40) % 2) * 60 + (x + y) % 16; });
}

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/meas-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

LONG command(
    ToolScreenBase& run, UINT number, std::initializer_list<LONG_PTR> values, void* out = nullptr, LONG outSize = 0)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = number;
    for (LONG_PTR v : values)
        r.values[r.argCount++] = static_cast<SHORT>(v);
    if (out) {
        r.values[r.argCount] = reinterpret_cast<LONG_PTR>(out);
        r.flags[r.argCount] = MACRO_ARG_OUT;
        r.sizes[r.argCount] = outSize;
        ++r.argCount;
    }
    const auto exec = run.lookUp<MacroExecFunctionProc>("MacroExecFunction");
    ProgressCallback progress = nullptr;
    return exec ? exec(run.frame, static_cast<int>(number), &r, &progress) : -99;
}

constexpr UINT kTool = 14130, kGet = 14140;

int features(ToolScreenBase& run)
{
    int16_t n = 0;
    return command(run, kGet, {1, 0}, &n, sizeof n) == 0 ? n : 0;
}

std::string at(ToolScreenBase& run, POINT image)
{
    POINT window {};
    PointListRequest r {run.view, &image, &window, 1};
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
    const RECT client = clientOnScreen(run.view);
    return std::to_string(client.left + window.x) + " " + std::to_string(client.top + window.y);
}

void drag(ToolScreenBase& run, const std::string& display, POINT from, POINT to)
{
    xdo(display,
        "mousemove " + at(run, from) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove "
            + at(run, {(from.x + to.x) / 2, (from.y + to.y) / 2}) + " sleep 0.1 mousemove " + at(run, to)
            + " sleep 0.2 mouseup 1 sleep 0.3");
    vttest::settle(5);
}

// The borrowed area-of-interest tool: a click at each vertex, slower than
// a double click, and a quick right click that finishes the outline.
void outline(ToolScreenBase& run, const std::string& display, std::initializer_list<POINT> vertices)
{
    for (const POINT p : vertices) {
        xdo(display, "mousemove " + at(run, p) + " click 1");
        vttest::runCommand("sleep 0.7");
    }
    xdo(display, "click 3 sleep 0.3");
    vttest::settle(5);
}

int featuresOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(&pattern, "Vtmsur32", SIZE {520, 420}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    struct Drawn {
        const char* what;
        int code;
        POINT from, to;
    };
    const Drawn drawn[] = {
        {"point", 20, {40, 30}, {40, 30}},
        {"line", 4, {70, 30}, {200, 60}},
        {"rectangle", 21, {30, 80}, {110, 140}},
        {"circle", 22, {180, 120}, {215, 120}},
    };
    int expected = 0;
    for (const Drawn& d : drawn) {
        command(run, kTool, {d.code});
        if (d.from.x == d.to.x && d.from.y == d.to.y) {
            xdo(display, "mousemove " + at(run, d.from) + " sleep 0.2 click 1 sleep 0.3");
            vttest::settle(5);
        } else {
            drag(run, display, d.from, d.to);
        }
        if (features(run) != ++expected) {
            std::fprintf(stderr, "no %s was made\n", d.what);
            run.fail("a drawn object made no feature");
            expected = features(run);
        }
    }
    command(run, kTool, {7});
    outline(run, display, {{30, 170}, {90, 200}, {150, 165}, {210, 210}});
    if (features(run) != ++expected) {
        run.fail("the outline made no trace");
        expected = features(run);
    }
    command(run, kTool, {5});
    outline(run, display, {{240, 40}, {300, 60}, {290, 150}, {235, 130}});
    if (features(run) != ++expected)
        run.fail("the outline made no area");
    command(run, kTool, {-1});

    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    vttest::XwdPicture pic;
    if (run.shoot("meas-features", pic) && countColour(pic, clientOnScreen(run.view), kRed) < 300)
        run.fail("the features are not drawn in the feature colour");
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(MeasurementFeaturesOnX11, DrawnWithTheMouseAndLabelled, featuresOnScreen)

} // namespace measscreen
