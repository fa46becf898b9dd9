// The profile's paths over an image window of the program on a real X
// server with a window manager: a line, a band of rows, a circle and a
// free-form path each with its range cursors, a line with its reference
// and frozen copies, and a free-form path drawn with the mouse (red while
// drawn, white once the double click closed it).  Each picture is kept as
// prof-screens/<name>.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "tool_screen.h"

#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace profscreen {
namespace {

using namespace toolscreen;

constexpr uint32_t kGreen = 0x00FF00, kRed = 0xFF0000, kWhite = 0xFFFFFF;

CORIMG pattern()
{
    return greyImage(320, 240, [](int x, int y) { return 60 + ((x / 40 + y / 40) % 2) * 80 + (x + y) % 20; });
}

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/prof-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// A profile command as its macro stub sends it, with a buffer read (or,
// with `out`, written) by the command after the numbers.
LONG command(ToolScreenBase& run, UINT number, std::initializer_list<LONG_PTR> values, void* in = nullptr,
    LONG inSize = 0, bool out = false)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = number;
    for (LONG_PTR v : values)
        r.values[r.argCount++] = static_cast<SHORT>(v);
    if (in) {
        r.values[r.argCount] = reinterpret_cast<LONG_PTR>(in);
        r.flags[r.argCount] = out ? MACRO_ARG_OUT : MACRO_ARG_IN;
        r.sizes[r.argCount] = inSize;
        ++r.argCount;
    }
    const auto exec = run.lookUp<MacroExecFunctionProc>("MacroExecFunction");
    ProgressCallback progress = nullptr;
    return exec ? exec(run.frame, static_cast<int>(number), &r, &progress) : -99;
}

constexpr UINT kLineMove = 18020, kSetAttr = 18120;
constexpr int kLineType = 106, kStatistics = 111, kReference = 114, kFreeze = 115, kGeometry = 127;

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

// The geometry of the next profile window.
void newProfilesAre(HWND frame, int geometry)
{
    SettingHandle* settings = OpenSetting(frame, 1, 0x20006);
    SetSettingInt("LineProfile", "ProfileType", geometry, settings);
    CloseSetting(settings);
}

int pathsOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(&pattern, "VTPROF32", SIZE {520, 400}))
        return code;
    // A free-form profile first: it starts without a path, which the mouse
    // draws.
    newProfilesAre(run.frame, 1018);
    const int opened = run.entry ? run.entry(run.tool, run.frame, 0, 0, 0, 0, nullptr) : 0;
    newProfilesAre(run.frame, 1016);
    if (opened != 1)
        return 6;
    command(run, kSetAttr, {kStatistics, 2});
    const RECT view = clientOnScreen(run.view);
    auto show = [&](const char* name, vttest::XwdPicture& pic) {
        InvalidateRect(run.view, nullptr, FALSE);
        vttest::settle(10);
        return run.shoot(name, pic);
    };

    // Three clicks apart (slower than a double click), then a double
    // click on the fourth vertex.
    for (const POINT p : {POINT {30, 200}, POINT {90, 40}, POINT {160, 180}}) {
        xdo(display, "mousemove " + at(run, p) + " click 1");
        vttest::runCommand("sleep 0.7");
    }
    xdo(display, "mousemove " + at(run, {230, 60}));
    vttest::XwdPicture drawing;
    if (run.shoot("prof-freeform-being-drawn", drawing) && countColour(drawing, view, kRed) < 50)
        run.fail("a free-form path being drawn is not red");
    xdo(display, "mousemove " + at(run, {230, 60}) + " click --repeat 2 --delay 60 1");
    vttest::XwdPicture drawn;
    if (show("prof-freeform-drawn", drawn)) {
        if (countColour(drawn, view, kRed) > 0)
            run.fail("a complete free-form path is still red");
        if (countColour(drawn, view, kWhite) < 50 || countColour(drawn, view, kGreen) < 10)
            run.fail("a complete free-form path is not white with its cursors");
    }

    struct Shot {
        const char* name;
        int geometry, thick;
        RECT path;
    };
    const Shot shots[] = {
        {"prof-line", 1016, 0, {40, 60, 240, 160}},
        {"prof-band-of-rows", 1016, 1, {40, 60, 240, 120}},
        {"prof-band-of-columns", 1016, 2, {60, 40, 140, 200}},
        {"prof-circle", 1017, 0, {60, 40, 220, 200}},
    };
    for (const Shot& s : shots) {
        command(run, kSetAttr, {kGeometry, s.geometry});
        command(run, kSetAttr, {kLineType, s.thick});
        if (command(run, kLineMove, {s.path.left, s.path.top, s.path.right, s.path.bottom}) != 0)
            run.fail(s.name);
        vttest::XwdPicture pic;
        if (show(s.name, pic) && (countColour(pic, view, kGreen) < 10 || countColour(pic, view, kWhite) < 50))
            run.fail("a path without its white line or its green cursors");
    }

    // The line dragged whole with the mouse: while the button is held only
    // its inverted outline shows.
    command(run, kSetAttr, {kGeometry, 1016});
    command(run, kSetAttr, {kLineType, 0});
    command(run, kLineMove, {40, 60, 240, 160});
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    xdo(display,
        "mousemove " + at(run, {140, 110}) + " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + at(run, {140, 130})
            + " sleep 0.2 mousemove " + at(run, {140, 150}));
    vttest::XwdPicture dragged;
    if (run.shoot("prof-line-being-dragged", dragged) && countColour(dragged, view, kGreen) > 0)
        run.fail("the cursors show while the line is dragged");
    xdo(display, "mouseup 1");
    int32_t ends[4] = {};
    command(run, 18160, {102, 0}, ends, sizeof ends, true);
    std::fprintf(stderr, "dragged line: %d,%d-%d,%d\n", ends[0], ends[1], ends[2], ends[3]);
    if (ends[0] != 40 || ends[1] != 100 || ends[2] != 240 || ends[3] != 200)
        run.fail("the line did not follow the mouse");
    vttest::XwdPicture dropped;
    show("prof-line-dragged", dropped);

    // A line with its reference and its frozen copy, then moved along
    // (the same length keeps both).
    command(run, kSetAttr, {kGeometry, 1016});
    command(run, kSetAttr, {kLineType, 0});
    command(run, kLineMove, {40, 40, 240, 100});
    command(run, kSetAttr, {kReference, 1});
    command(run, kLineMove, {40, 90, 240, 150});
    command(run, kSetAttr, {kFreeze, 1});
    command(run, kLineMove, {40, 140, 240, 200});
    vttest::XwdPicture copies;
    show("prof-line-reference-frozen", copies);
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(ProfilePathsOnX11, EachKindWithItsTicks, pathsOnScreen)

} // namespace profscreen
