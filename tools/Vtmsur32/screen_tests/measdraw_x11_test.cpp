// Measurement features drawn with the mouse on an image window of the
// program on a real X server with a window manager: a point, a line, a
// rectangle and a circle dragged with the measurement tools, a trace and an
// area outlined with the area-of-interest tool the measurement tool
// borrows, each labelled with its name in the feature colour.  The picture
// is kept as meas-screens/meas-features.png under the build's bin folder
// (or VT_SCREENSHOT_DIR) for a person to look at; a second picture,
// meas-every-kind.png, holds every kind of feature on one image.  Skipped
// without Xvfb, xwd, xwininfo, openbox or xdotool.
#include "meas_screen.h"
#include "tool_screen.h"

#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace measscreen {
namespace {

using namespace toolscreen;
using measscreenkit::command;
using measscreenkit::folder;

constexpr uint32_t kRed = 0xFF0000;    // the first-start measurement colour
constexpr uint32_t kYellow = 0xFFFF00; // the first-start feature colour

CORIMG pattern()
{
    return greyImage(320, 240, [](int x, int y) { return 40 + ((x / 40 + y / 40) % 2) * 60 + (x + y) % 16; });
}

constexpr UINT kTool = 14130, kGet = 14140;

int features(ToolScreenBase& run)
{
    int16_t n = 0;
    return command(run, kGet, {1, 0}, &n, sizeof n) == 0 ? n : 0;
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
    command(run, 14050, {0, 540}); // the tool window below the program's (VtMeasMove)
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
    if (run.shoot("meas-features", pic) && countColour(pic, clientOnScreen(run.view), kYellow) < 300)
        run.fail("the features are not drawn in the feature colour");
    return run.result();
}

// Five bright spots of radius 20 in the lower right for the spot count.
constexpr int kSpots = 5;
POINT spotCentre(int i)
{
    return {280 + 44 * i, 296 + (i % 2) * 18};
}

CORIMG widePattern()
{
    // The checker of the first picture, with the spots.
    return greyImage(480, 360, [](int x, int y) {
        for (int i = 0; i < kSpots; ++i) {
            const int cx = spotCentre(i).x, cy = spotCentre(i).y;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 400)
                return 250;
        }
        return 40 + ((x / 40 + y / 40) % 2) * 60 + (x + y) % 16;
    });
}

// VtMeasAdd(code, points / 2, points) as a macro sends it.
LONG add(ToolScreenBase& run, int code, std::vector<int32_t> points)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 14190;
    r.argCount = 3;
    r.values[0] = code;
    r.values[1] = static_cast<LONG_PTR>(points.size() / 2);
    r.values[2] = reinterpret_cast<LONG_PTR>(points.data());
    r.flags[2] = MACRO_ARG_IN;
    r.sizes[2] = static_cast<LONG>(points.size() * sizeof(int32_t));
    const auto exec = run.lookUp<MacroExecFunctionProc>("MacroExecFunction");
    ProgressCallback progress = nullptr;
    return exec ? exec(run.frame, 14190, &r, &progress) : -99;
}

void clickImage(ToolScreenBase& run, const std::string& display, POINT p, bool adding = false)
{
    if (adding)
        xdo(display, "mousemove " + at(run, p) + " sleep 0.2 keydown ctrl click 1 keyup ctrl sleep 0.3");
    else
        xdo(display, "mousemove " + at(run, p) + " sleep 0.2 click 1 sleep 0.3");
    vttest::settle(5);
}

// Every kind of feature on one image: the plain ones, a perpendicular
// distance and a spot count drawn with the mouse; the best-fit line,
// circle and arc, the angle of two new lines, the distance of two
// existing lines, and the angle and the three thicknesses each of two
// lines of its own, added as a macro adds them;
// and the measurement text of two selected features' values.
int everyKindOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(&widePattern, "Vtmsur32", SIZE {640, 520}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    command(run, 14050, {0, 540}); // the tool window below the program's (VtMeasMove)
    int expected = 0;
    const auto made = [&](const char* what, int more) {
        expected += more;
        if (features(run) != expected) {
            std::fprintf(stderr, "%s: %d features, %d expected\n", what, features(run), expected);
            run.fail("a feature was not made");
            expected = features(run);
        }
    };
    command(run, kTool, {20});
    clickImage(run, display, {30, 30});
    made("point", 1);
    command(run, kTool, {4});
    drag(run, display, {60, 30}, {200, 40});
    drag(run, display, {60, 80}, {200, 100});
    made("lines", 2);
    command(run, kTool, {21});
    drag(run, display, {20, 130}, {90, 180});
    command(run, kTool, {22});
    drag(run, display, {150, 160}, {180, 160});
    made("rectangle and circle", 2);
    command(run, kTool, {7});
    outline(run, display, {{20, 210}, {60, 230}, {100, 205}, {140, 240}});
    command(run, kTool, {5});
    outline(run, display, {{150, 200}, {210, 215}, {200, 270}, {150, 255}});
    made("trace and area", 2);
    // The derived kinds are made by VtMeasAdd from points and features as
    // a macro makes them: the best-fit line, circle and arc of three points,
    // the angle of two new lines, the distance of the two first lines
    // (features 1 and 2); the angle and each thickness of two lines of
    // their own, so that each label stands at its own feature.
    struct Added {
        int code;
        std::vector<int32_t> points;
        int more;
    };
    const Added added[] = {
        {23, {250, 30, 300, 45, 350, 52}, 4},
        {24, {250, 110, 290, 85, 325, 125}, 4},
        {25, {370, 60, 410, 30, 455, 62}, 4},
        {27, {250, 220, 340, 200, 250, 220, 330, 160}, 3},
        {26, {1, 0, 2, 0}, 1},
    };
    for (const Added& a : added) {
        add(run, a.code, a.points);
        made("added", a.more);
    }
    struct FromLines {
        int code;
        std::vector<int32_t> first, second;
    };
    const FromLines fromLines[] = {
        {6, {370, 110, 460, 110}, {370, 110, 440, 170}},  // angle of lines meeting at (370, 110)
        {28, {15, 285, 25, 345}, {55, 285, 65, 345}},     // horizontal thickness of two upright lines
        {29, {85, 290, 145, 295}, {85, 335, 145, 340}},   // vertical thickness of two level lines
        {30, {165, 285, 225, 300}, {165, 330, 225, 345}}, // thickness of two slanted lines
    };
    for (const FromLines& f : fromLines) {
        const int first = features(run);
        add(run, 4, f.first);
        add(run, 4, f.second);
        add(run, f.code, {first, 0, first + 1, 0});
        made("added from two lines", 3);
    }
    command(run, kTool, {31});
    drag(run, display, {240, 340}, {460, 340});
    clickImage(run, display, {380, 262});
    command(run, kTool, {31});
    made("perpendicular distance", 3);
    command(run, kTool, {32});
    // The outline inside the first spot picks the spots' brightness.
    outline(run, display, {{267, 283}, {293, 283}, {293, 309}, {267, 309}});
    made("spot count", 1);
    // The count spans the spot inside the outline (267, 283 to 293, 309, a pixel
    // either way for the outline's pixel edges), not the whole image.
    int32_t corners[8] = {};
    int32_t box[4] = {0x7FFFFFFF, 0x7FFFFFFF, -1, -1};
    const int32_t want[4] = {267, 283, 293, 309};
    bool spans = command(run, kGet, {102, features(run) - 1}, corners, sizeof corners) == 0;
    for (int k = 0; k < 8; k += 2)
        if (corners[k] != 0 || corners[k + 1] != 0) {
            box[0] = std::min(box[0], corners[k]);
            box[1] = std::min(box[1], corners[k + 1]);
            box[2] = std::max(box[2], corners[k]);
            box[3] = std::max(box[3], corners[k + 1]);
        }
    for (int k = 0; k < 4; ++k)
        spans = spans && std::abs(box[k] - want[k]) <= 1;
    if (!spans) {
        std::fprintf(stderr, "spot count box %d %d %d %d\n", box[0], box[1], box[2], box[3]);
        run.fail("the spot count's box does not span the spot inside the drawn outline");
    }
    // The measurement text: the tool armed, two features picked, the right
    // button writes their values.
    command(run, kTool, {33});
    command(run, 14120, {1, 1});
    command(run, 14120, {2, 1});
    xdo(display, "mousemove " + at(run, {400, 200}) + " sleep 0.2 click 3 sleep 0.5");
    vttest::settle(10);
    command(run, kTool, {-1});

    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    vttest::XwdPicture pic;
    if (run.shoot("meas-every-kind", pic)) {
        if (countColour(pic, clientOnScreen(run.view), kYellow) < 300)
            run.fail("the features are not drawn in the feature colour");
        // The counted spot's outline is drawn on the white spot in the
        // measurement colour.
        const POINT c = onScreen(run, spotCentre(0));
        const RECT around {c.x - 15, c.y - 15, c.x + 16, c.y + 16};
        if (countColour(pic, around, kRed) < 12)
            run.fail("the counted spot's outline is not drawn");
    }
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(MeasurementFeaturesOnX11, DrawnWithTheMouseAndLabelled, featuresOnScreen)
TOOL_SCREEN_TEST(EveryMeasurementKindOnX11, DrawnOnOneImage, everyKindOnScreen)

} // namespace measscreen
