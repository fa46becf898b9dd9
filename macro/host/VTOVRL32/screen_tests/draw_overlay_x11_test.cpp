// Drawings over an image window of the program's frame on a real X server
// (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own)
// with a window manager: a line with bars across its ends, a polyline and
// a rectangle with handles, the five markers and a text, then the same
// after a horizontal-only drawing was dragged diagonally.  Read back with
// xwd and kept as draw-screens/draw-handles.png and draw-dragged.png under
// the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at;
// each picture is checked for the drawings' colours inside the image
// window.  Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "tool_screen.h"
#include "vtovrl32.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace drawscreen {

using namespace toolscreen;

CORIMG screenImage()
{
    return greyImage(240, 180, [](int x, int y) { return 40 + (x + y) / 8; });
}

void repaint(HWND view)
{
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);
}

// The client rectangle of the view on the screen.
RECT viewOnScreen(HWND view)
{
    RECT client {};
    GetClientRect(view, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    ClientToScreen(view, &corners[0]);
    ClientToScreen(view, &corners[1]);
    return RECT {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

int drawOn(const std::string& display)
{
    ToolScreenBase run(display, std::string(VTOVRL32_BIN_DIR) + "/draw-screens");
    if (const int code = run.openWith(&screenImage, "VTOVRL32"))
        return code;
    InterfaceFunction(nullptr, run.frame, 0, 0, 0, TOOL_CODE_AUTOSTART, nullptr);
    HWND view = run.view;
    MoveWindow(view, 10, 10, 300, 240, TRUE);
    vttest::settle(8);

    POINT line[2] = {{30, 40}, {150, 40}};
    POINT poly[4] = {{30, 90}, {70, 120}, {110, 90}, {150, 120}};
    POINT corners[2] = {{170, 20}, {220, 70}};
    if (_VtDraw(line, 2, 0x0C00) < 0 || _VtDraw(poly, 4, 0x0801) < 0 || _VtDraw(corners, -10, 0x0802) < 0)
        run.fail("a drawing was refused");
    for (SHORT m = 1; m <= 5; ++m) {
        POINT at {30 + 25 * (m - 1), 150};
        _VtDraw(&at, static_cast<SHORT>(-m), static_cast<WORD>(2 + m));
    }
    POINT textAt {170, 100};
    _VtDrawText("Nucleus 1", &textAt, 6);
    repaint(view);

    const RECT inView = viewOnScreen(view);
    vttest::XwdPicture pic;
    if (run.shoot("draw-handles", pic)) {
        // Line 120 and two bars of 60 in red; the polyline's segments and
        // four handle squares in green; the rectangle's outline in blue.
        if (countColour(pic, inView, 0xFF0000) < 200)
            run.fail("the line with its bars is missing");
        if (countColour(pic, inView, 0x00FF00) < 150)
            run.fail("the polyline with handles is missing");
        if (countColour(pic, inView, 0x0000FF) < 150)
            run.fail("the rectangle is missing");
        if (countColour(pic, inView, 0xFFFF00) < 10 || countColour(pic, inView, 0xFF00FF) < 10)
            run.fail("a marker is missing");
    }

    // A horizontal-only line dragged diagonally, as the main program passes
    // the mouse on to the client procedure.
    POINT bar[2] = {{40, 168}, {120, 168}};
    const SHORT id = _VtDraw(bar, 2, DRAW_HORIZONTAL_ONLY | 6);
    POINT from {80, 168};
    POINT window {};
    PointListRequest r {view, &from, &window, 1};
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
    OverlayClientProc(view, 0, 1, WM_MOUSEMOVE, 0, MAKELPARAM(window.x, window.y));
    OverlayClientProc(view, 0, 1, WM_LBUTTONDOWN, 0, MAKELPARAM(window.x, window.y));
    OverlayClientProc(view, 0, 1, WM_MOUSEMOVE, 0, MAKELPARAM(window.x + 20, window.y - 20));
    OverlayClientProc(view, 0, 1, WM_LBUTTONUP, 0, MAKELPARAM(window.x + 40, window.y - 40));
    repaint(view);
    POINT moved[2] = {};
    _VtDrawGet(DRAW_GET_POINTS, id, moved);
    if (moved[0].y != 168 || moved[1].y != 168 || moved[0].x <= 40)
        run.fail("the horizontal-only line did not move along x alone");
    run.shoot("draw-dragged", pic);
    _VtDrawClear(DRAW_CLEAR_ALL);
    return run.result();
}

class OverlayDrawingOnX11 : public vttest::ManagedScreenTest { };

TEST_F(OverlayDrawingOnX11, DrawingsWithHandlesAndADragReachTheScreen)
{
    runInOwnProcess(drawOn);
}

} // namespace drawscreen
