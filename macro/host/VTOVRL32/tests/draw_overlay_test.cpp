// Drawings over image windows through the exports and the client
// procedure, with a main window that converts points at a zoom: what is
// painted, ids, clearing, drags and the window closing under a drag.
#include "draw_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace drawtest;

namespace {

using Drawings = DrawingTest;

TEST_F(Drawings, LineWithBarsPaintsPerpendicularBarsOfSixtyUnitsAndNoHandles)
{
    POINT ends[2] = {{40, 60}, {140, 60}};
    // The low bits of 0x0C00 are 0, which is the palette's red, so the pixels are compared with
    // kRed.
    const SHORT id = _VtDraw(ends, 2, 0x0C00);
    ASSERT_EQ(id, 0);
    // The bars run from y - 30 to y + 30 (the last pixel of a line is not set).
    for (int x : {40, 140}) {
        EXPECT_EQ(pixel(image, x, 30), kRed) << x;
        EXPECT_EQ(pixel(image, x, 89), kRed) << x;
        EXPECT_NE(pixel(image, x, 28), kRed) << x;
        EXPECT_NE(pixel(image, x, 91), kRed) << x;
    }
    EXPECT_EQ(pixel(image, 90, 60), kRed);
    // (37, 57) is 3 pixels up and left of the end (40, 60), where a handle square would have its
    // corner.
    EXPECT_NE(pixel(image, 37, 57), kRed) << "no handle square with bars";
}

TEST_F(Drawings, PolylineDropsTheBarBitAndShowsHandleSquares)
{
    POINT points[5] = {{20, 20}, {60, 20}, {60, 60}, {100, 60}, {100, 100}};
    // A polyline keeps 0x0800 of this style and loses 0x0400, so it shows squares reaching 3
    // pixels to each side of a point, and no bars.
    const SHORT id = _VtDraw(points, 5, 0x0C00);
    ASSERT_GE(id, 0);
    for (const POINT& p : points) {
        EXPECT_EQ(pixel(image, p.x - 3, p.y - 3), kRed) << p;
        EXPECT_EQ(pixel(image, p.x + 3, p.y + 3), kRed) << p;
    }
    EXPECT_EQ(attribute(DRAW_GET_COUNT, id), 5);
}

TEST_F(Drawings, RectangleFromCornersInEitherOrder)
{
    POINT reversed[2] = {{80, 70}, {30, 20}};
    const SHORT id = _VtDraw(reversed, -10, 0);
    ASSERT_GE(id, 0);
    EXPECT_EQ(pixel(image, 30, 20), kRed);
    // This corner pixel would stay unset if the box were painted with exclusive right and bottom
    // edges, as GDI's own rectangles are.
    EXPECT_EQ(pixel(image, 80, 70), kRed) << "right and bottom included";
    EXPECT_EQ(pixel(image, 55, 20), kRed);
    EXPECT_NE(pixel(image, 55, 45), kRed) << "hollow";
    // The corners are stored as given, not sorted, because handle numbers follow the given order.
    EXPECT_EQ(pointsOf(id), (std::vector<POINT> {{80, 70}, {30, 20}}));
}

TEST_F(Drawings, PointsAreConvertedToTheWindowWhenPainted)
{
    // A window point is the image point times the zoom minus the scroll: 20 * 2 - 10 = 30 and 30 *
    // 2 - 6 = 54. The second pixel checked, (40, 30), would be green if the points were painted
    // without conversion.
    program.zoom = 2;
    program.scroll = POINT {10, 6};
    POINT ends[2] = {{20, 30}, {60, 30}}; // window (30, 54) - (110, 54)
    ASSERT_GE(_VtDraw(ends, 2, 1), 0);
    EXPECT_EQ(pixel(image, 70, 54), RGB(0, 255, 0));
    EXPECT_NE(pixel(image, 40, 30), RGB(0, 255, 0));
}

// The image window paints over its client area; the drawings come back on
// the notification after the paint, and only in their own window.
TEST_F(Drawings, DrawingsArePaintedAgainAfterEveryPaintOfTheirWindow)
{
    POINT ends[2] = {{40, 60}, {140, 60}};
    _VtDraw(ends, 2, 0);
    // Blackens the window directly through its DC, as the image window's own painting would cover
    // the drawings.
    const auto wipe = [](HWND window) {
        HDC dc = GetDC(window);
        RECT all {0, 0, 200, 150};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(window, dc);
    };
    wipe(image);
    wipe(other);
    ASSERT_NE(pixel(image, 90, 60), kRed);
    // The third argument is 0 before the window handles the message and 1 after it. Drawings
    // painted at 0 would be covered by the paint that follows, so they must wait for 1.
    OverlayClientProc(image, 7, 0, WM_PAINT, 0, 0);
    EXPECT_NE(pixel(image, 90, 60), kRed) << "nothing before the paint";
    OverlayClientProc(image, 7, 1, WM_PAINT, 0, 0);
    EXPECT_EQ(pixel(image, 90, 60), kRed);
    OverlayClientProc(other, 7, 1, WM_PAINT, 0, 0);
    EXPECT_NE(pixel(other, 90, 60), kRed);
}

TEST_F(Drawings, IdsCountUpAndRestartWhenTheListEmpties)
{
    POINT p[2] = {{10, 10}, {20, 20}};
    EXPECT_EQ(_VtDraw(p, 2, 0), 0);
    // The same array serves for a marker, which reads its first point only.
    EXPECT_EQ(_VtDraw(p, -1, 0), 1);
    EXPECT_EQ(_VtDrawClear(0), 0);
    // Ids come from a counter, not from the lowest free number: 0 was just released, yet the next
    // is 2. A macro that still holds a cleared id so can't reach a newer drawing while others
    // remain.
    EXPECT_EQ(_VtDraw(p, 2, 0), 2) << "no restart while drawings remain";
    EXPECT_EQ(_VtDrawClear(5), OVRL_NOT_FOUND);
    EXPECT_EQ(_VtDrawClear(DRAW_CLEAR_ALL), 0);
    EXPECT_EQ(_VtDraw(p, 2, 0), 0);
}

TEST_F(Drawings, ClearingTheActiveWindowLeavesOtherWindows)
{
    POINT p[2] = {{10, 10}, {20, 20}};
    const SHORT onImage = _VtDraw(p, 2, 0);
    // A drawing belongs to the window that is active when it is made, and DRAW_CLEAR_ACTIVE looks
    // at the one active when clearing, so the switch back below decides which drawing goes.
    program.active = other;
    const SHORT onOther = _VtDraw(p, 2, 0);
    program.active = image;
    EXPECT_EQ(_VtDrawClear(DRAW_CLEAR_ACTIVE), 0);
    SHORT count = 0;
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, onImage, &count), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, onOther, &count), 0);
}

TEST_F(Drawings, RefusedArgumentsDrawNothing)
{
    POINT p[2] = {{10, 10}, {20, 20}};
    EXPECT_EQ(_VtDraw(nullptr, 2, 0), OVRL_NOT_FOUND);
    EXPECT_EQ(_VtDraw(p, 0, 0), OVRL_NOT_FOUND);
    EXPECT_EQ(_VtDrawText("x", nullptr, 0), OVRL_NOT_FOUND);
    program.active = nullptr;
    EXPECT_EQ(_VtDraw(p, 2, 0), OVRL_NOT_READY) << "no active image window";
    program.active = image;
    // Id 0 is the proof: had a refused call added a drawing, this one would get a higher id.
    EXPECT_EQ(_VtDraw(p, 2, 0), 0) << "nothing was kept by the refusals";
}

TEST_F(Drawings, GetAndSetAnswerUnknownIdsAndAttributes)
{
    POINT p[2] = {{10, 10}, {20, 20}};
    const SHORT id = _VtDraw(p, 2, 0);
    SHORT value = 77;
    // An unknown id and an unknown attribute have different answers, so these calls get one
    // argument wrong at a time. A null output is answered like an unknown id, even though the
    // drawing exists.
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, 9, &value), OVRL_UNKNOWN_ID);
    EXPECT_EQ(value, 77) << "output unchanged";
    EXPECT_EQ(_VtDrawGet(5, id, &value), OVRL_NOT_READY);
    EXPECT_EQ(_VtDrawGet(DRAW_GET_POINTS, id, nullptr), OVRL_UNKNOWN_ID);
    // The notify window is handed over as a 32-bit id behind a pointer, not as an HWND.
    const uint32_t window = vtHandleId(image);
    EXPECT_EQ(_VtDrawSet(DRAW_SET_NOTIFY, 9, &window), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtDrawSet(2, id, &window), OVRL_NOT_READY);
    EXPECT_EQ(_VtDrawSet(DRAW_SET_NOTIFY, id, &window), 0);
}

TEST_F(Drawings, HorizontalOnlyDrawingDraggedDiagonallyMovesHorizontally)
{
    POINT ends[2] = {{20, 40}, {80, 40}};
    const SHORT id = _VtDraw(ends, 2, DRAW_HORIZONTAL_ONLY);
    // The drag goes by (12, 15). The constraint drops the 15, so x goes from 20 to 32 and from 80
    // to 92 while y stays 40. The press is far from both ends, hence handle 0 below.
    drag(image, POINT {50, 40}, POINT {62, 55});
    EXPECT_EQ(pointsOf(id), (std::vector<POINT> {{32, 40}, {92, 40}}));
    EXPECT_EQ(attribute(DRAW_GET_HANDLE, id), 0);
    EXPECT_EQ(attribute(DRAW_GET_MOVED, id), 1);
    // Reading has a side effect, so the order of these two reads matters: the first takes the flag
    // and the second finds it gone.
    EXPECT_EQ(attribute(DRAW_GET_MOVED, id), 0) << "the moved flag is cleared when read";
    LONG last[2] = {};
    EXPECT_EQ(_VtDrawGet(DRAW_GET_MOUSE, id, last), 0);
    // The mouse position is reported as it was, without the constraint: y is 55 although the
    // drawing stayed at 40.
    EXPECT_EQ(last[0], 62);
    EXPECT_EQ(last[1], 55);
}

TEST_F(Drawings, PointDragWithHandlesMovesThatPointAlone)
{
    POINT points[3] = {{20, 20}, {60, 20}, {60, 60}};
    const SHORT id = _VtDraw(points, 3, DRAW_HANDLES | DRAW_VERTICAL_ONLY);
    // The press is one pixel off the second point, inside the tolerance. The point moves by the
    // distance dragged and doesn't jump to the mouse: y becomes 20 + 10 = 30, not 31.
    drag(image, POINT {61, 21}, POINT {75, 31});
    EXPECT_EQ(pointsOf(id), (std::vector<POINT> {{20, 20}, {60, 30}, {60, 60}}));
    EXPECT_EQ(attribute(DRAW_GET_HANDLE, id), 2);
    EXPECT_EQ(points[1], (POINT {60, 20})) << "the caller's copy is not touched";
}

TEST_F(Drawings, InPlaceDrawingsMoveTheCallersPoints)
{
    POINT points[2] = {{20, 20}, {100, 20}};
    // With DRAW_IN_PLACE the drawing works on the caller's array itself, so the drag shows up
    // there without a call to _VtDrawGet.
    _VtDraw(points, 2, DRAW_IN_PLACE);
    drag(image, POINT {60, 20}, POINT {60, 30});
    EXPECT_EQ(points[0], (POINT {20, 30}));
    EXPECT_EQ(points[1], (POINT {100, 30}));
}

TEST_F(Drawings, NoHitDrawingsAndOtherWindowsAreNotDragged)
{
    POINT ends[2] = {{20, 40}, {80, 40}};
    const SHORT fixed = _VtDraw(ends, 2, DRAW_NO_HIT);
    drag(image, POINT {50, 40}, POINT {50, 60});
    drag(other, POINT {50, 40}, POINT {50, 60});
    EXPECT_EQ(pointsOf(fixed), (std::vector<POINT> {{20, 40}, {80, 40}}));
    EXPECT_EQ(mouse(image, WM_MOUSEMOVE, 50, 40), 0) << "nothing under the mouse";
}

TEST_F(Drawings, DragsNotifyTheNotifyWindowWithIdHandleAndCode)
{
    HWND listener
        = CreateWindowEx(0, "OverlayTestNotify", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    POINT points[3] = {{20, 20}, {60, 20}, {60, 60}};
    _VtDraw(points, 3, 0);
    // Two drawings lie on the same points, and the later one must take the drag. It also makes the
    // id 1, so a WPARAM that left the id out would be noticed.
    const SHORT id = _VtDraw(points, 3, DRAW_HANDLES);
    const uint32_t handle = vtHandleId(listener);
    ASSERT_EQ(_VtDrawSet(DRAW_SET_NOTIFY, id, &handle), 0);
    drag(image, POINT {60, 60}, POINT {70, 70});
    ASSERT_EQ(log.commands.size(), 4u) << "start, two moves, end";
    // WPARAM is the id plus 4096; LPARAM has the handle in the high word and the code in the low
    // one: 1 for the start, 4 for a move, 2 for the end. The start with handle 3 is 3 * 65536 + 1
    // = 196609.
    const LPARAM handle3 = 3 << 16;
    EXPECT_EQ(log.commands[0], std::make_pair(WPARAM(id + 4096), LPARAM(handle3 + 1)));
    EXPECT_EQ(log.commands[1], std::make_pair(WPARAM(id + 4096), LPARAM(handle3 + 4)));
    EXPECT_EQ(log.commands[3], std::make_pair(WPARAM(id + 4096), LPARAM(handle3 + 2)));
    DestroyWindow(listener);
}

// The window of a dragged drawing closes before the button is released:
// the drawing goes with it and the later mouse events find nothing.
TEST_F(Drawings, ClosingTheWindowDuringADragEndsTheDrag)
{
    POINT ends[2] = {{20, 40}, {80, 40}};
    const SHORT id = _VtDraw(ends, 2, 0);
    // The move makes the drawing under the mouse current, and the press then takes hold of it. The
    // steps are sent one by one here because the window has to close before the release.
    mouse(image, WM_MOUSEMOVE, 50, 40);
    ASSERT_EQ(mouse(image, WM_LBUTTONDOWN, 50, 40), 1);
    OverlayClientProc(image, 7, 1, TE_IMAGE_CLOSED, 0, 0);
    EXPECT_EQ(mouse(image, WM_MOUSEMOVE, 60, 50), 0);
    EXPECT_EQ(mouse(image, WM_LBUTTONUP, 60, 50), 0);
    SHORT count = 0;
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, id, &count), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtDraw(ends, 2, 0), 0) << "the list was empty";
}

TEST_F(Drawings, ClosedWindowsDrawingsDoNotReappearElsewhere)
{
    POINT ends[2] = {{20, 40}, {80, 40}};
    _VtDraw(ends, 2, 0);
    program.active = other;
    // The count -3 makes a marker at the first point, (20, 40). It is added while the other window
    // is active and so must survive the closing.
    const SHORT kept = _VtDraw(ends, -3, 0);
    OverlayClientProc(image, 7, 1, TE_IMAGE_CLOSED, 0, 0);
    SHORT count = 0;
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, 0, &count), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, kept, &count), 0);
    // The overlay relay of the other window holds only its own marker.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC: a new memory DC holds a monochrome bitmap, and one
    // compatible with that could not show red.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 100);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all {0, 0, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The relay carries its own DC, so the drawings land in the bitmap instead of the window. The
    // client procedure reads this structure through LPARAM, so the order and types of its members
    // must stay.
    struct {
        LONG code;
        LONG wParam;
        HDC dc;
    } relay {TE_DRAW_OVERLAY, 0, dc};
    OverlayClientProc(other, 7, 1, TE_RELAY_A, 0, reinterpret_cast<LPARAM>(&relay));
    // The marker reaches 5 pixels from its point, so its corner is at (20 - 5, 40 - 5).
    EXPECT_EQ(GetPixel(dc, 15, 35) & 0xFFFFFF, kRed) << "the marker square's corner";
    EXPECT_NE(GetPixel(dc, 50, 40) & 0xFFFFFF, kRed) << "the closed window's line";
    // The bitmap has to leave the DC before it is deleted, as GDI doesn't delete a selected one.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(Drawings, TextsAreDrawnAndKeepTheirMeasuredCorner)
{
    POINT at {30, 40};
    const SHORT id = _VtDrawText("Nucleus", &at, 0);
    ASSERT_GE(id, 0);
    const std::vector<POINT> block = pointsOf(id);
    ASSERT_EQ(block.size(), 2u);
    EXPECT_EQ(block[0], at);
    // One point goes in and two come out. The second depends on the font, so the test asks only
    // that it lies to the right and below.
    EXPECT_GT(block[1].x, at.x) << "the text's right edge was measured";
    EXPECT_GT(block[1].y, at.y);
}

TEST_F(Drawings, TheClientIsRegisteredWhileDrawingsExistAndReleasedAfter)
{
    POINT ends[2] = {{20, 40}, {80, 40}};
    // The record is emptied and the slot reported as freed first, so that the next drawing has to
    // register and its entry stands alone.
    program.registeredTypes.clear();
    OverlayClientProc(main, 7, 1, TE_SLOT_FREED, 0, 0);
    _VtDraw(ends, 2, 0);
    ASSERT_EQ(program.registeredTypes, std::vector<int> {1});
    _VtDraw(ends, 2, 0);
    EXPECT_EQ(program.registeredTypes.size(), 1u) << "registered once";
    _VtDrawClear(0);
    EXPECT_TRUE(program.unregistered.empty()) << "one drawing is left";
    _VtDrawClear(1);
    // Removing the last drawing gives up the client id 7, the one passed to the client procedure;
    // clearing id 0 before it must not.
    EXPECT_EQ(program.unregistered, std::vector<LPARAM> {7});
    _VtDraw(ends, 2, 0);
    EXPECT_EQ(program.registeredTypes.size(), 2u) << "a new drawing registers again";
}

TEST_F(Drawings, ApplicationExitRemovesEverything)
{
    POINT ends[2] = {{20, 40}, {80, 40}};
    _VtDraw(ends, 2, 0);
    // This makes the drawing current, so the exit has to drop that reference as well as the list;
    // the press at the end checks it.
    mouse(image, WM_MOUSEMOVE, 50, 40);
    OverlayClientProc(main, 7, 1, TE_APP_EXIT, 0, 0);
    SHORT count = 0;
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, 0, &count), OVRL_UNKNOWN_ID);
    EXPECT_EQ(program.unregistered, std::vector<LPARAM> {7});
    EXPECT_EQ(mouse(image, WM_LBUTTONDOWN, 50, 40), 0) << "no current drawing is left";
}

} // namespace
