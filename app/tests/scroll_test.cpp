// Scroll steps, the pan gesture of the scroll bars, moving to an origin and
// the hand tool's recorded move.
#include "geom_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row gives position, code, zoom, thumb and the expected result. A line step is 1 at zoom 8
// and 10 at zoom -10; a page step at zoom -4 is 64, sixteen times the 4. Stepping up 10 from 5
// stops at 0. A tracked thumb of 163 at zoom -4 drops to 160, a multiple of 4, and 0xFFFF must
// stay 65535 rather than turn negative.
TEST(ScrollStep, CodesByZoom)
{
    struct Case {
        int position, code, zoom, thumb, expected;
    } const cases[] = {
        {100, SB_PAGEDOWN, -4, 0, 164},
        {100, SB_PAGEUP, -4, 0, 36},
        {100, SB_LINEDOWN, 8, 0, 101},
        {100, SB_LINEUP, -10, 0, 90},
        {5, SB_LINEUP, -10, 0, 0},
        {100, SB_THUMBTRACK, -4, 163, 160},
        {100, SB_THUMBPOSITION, 1, 0xFFFF, 65535},
        {100, SB_ENDSCROLL, 1, 7, 100},
        {100, SB_TOP, 1, 7, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ScrollStep(c.position, c.code, c.zoom, c.thumb), c.expected);
    }
}

class Scrolling : public GeomWindow {
protected:
    void SetUp() override
    {
        GeomWindow::SetUp();
        // A fatal failure inside a helper returns only from that helper, so the wrapper is needed
        // to end SetUp here too.
        ASSERT_NO_FATAL_FAILURE(showImage(1000, 800));
    }
};

TEST_F(Scrolling, LineDownStopsAtTheLargestOrigin)
{
    record->originX = record->maxOriginX;
    SetScrollPos(view, SB_HORZ, record->originX, FALSE);
    OnHorzScroll(view, SB_LINEDOWN, 0, nullptr);
    EXPECT_EQ(record->originX, record->maxOriginX);
    OnHorzScroll(view, SB_ENDSCROLL, 0, nullptr);
    // The gesture is recorded at its end even though the clamp left the origin where it was.
    EXPECT_EQ(recorded(), "\tret = VtWsPan(0, 0)\n");
}

TEST_F(Scrolling, AThumbDragRecordsOneOriginChange)
{
    record->originX = 100;
    SetScrollPos(view, SB_HORZ, 100, FALSE);
    for (int thumb : {110, 130, 160})
        OnHorzScroll(view, SB_THUMBTRACK, thumb, nullptr);
    // Tracking moves the origin without recording; the statement appears at SB_ENDSCROLL with the
    // whole distance, 160 - 100 = 60.
    EXPECT_EQ(recorded(), "");
    OnHorzScroll(view, SB_THUMBPOSITION, 160, nullptr);
    OnHorzScroll(view, SB_ENDSCROLL, 0, nullptr);
    EXPECT_EQ(record->originX, 160);
    EXPECT_EQ(recorded(), "\tret = VtWsPan(60, 0)\n");
}

TEST_F(Scrolling, VerticalPageRecordsTheSecondValue)
{
    record->zoom = -2;
    UpdateViewLayout(view, record, 0);
    OnVertScroll(view, SB_PAGEDOWN, 0, nullptr);
    OnVertScroll(view, SB_ENDSCROLL, 0, nullptr);
    // One page at zoom -2 is 16 * 2 = 32.
    EXPECT_EQ(record->originY, 32);
    EXPECT_EQ(recorded(), "\tret = VtWsPan(0, 32)\n");
}

TEST_F(Scrolling, MovingToAnOriginClampsAndScales)
{
    // With a last argument of 1 the two values are the new origin; with 0 they are a picture
    // movement, which is subtracted: 50 - 10 = 40 and 40 + 5 = 45.
    ScrollImageWindow(view, 50, 40, 1);
    EXPECT_EQ(record->originX, 50);
    EXPECT_EQ(record->originY, 40);
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), 50);
    ScrollImageWindow(view, 10, -5, 0); // the image moves right 10, up 5
    EXPECT_EQ(record->originX, 40);
    EXPECT_EQ(record->originY, 45);
    ScrollImageWindow(view, -5, 30000, 1);
    EXPECT_EQ(record->originX, 0);
    EXPECT_EQ(record->originY, record->maxOriginY);
}

TEST_F(Scrolling, ScrolledContentsMatchAFreshPaint)
{
    // Flushes pending painting first, since a window still wholly invalid would be repainted in
    // full and hide wrongly moved pixels.
    UpdateWindow(view);
    ScrollImageWindow(view, 37, 21, 1);
    UpdateWindow(view);
    for (POINT p : {POINT {0, 0}, POINT {150, 10}, POINT {180, 130}, POINT {5, 131}}) {
        // The expected grey is (x + 3y) & 255 in image coordinates, so the point (150, 10) gives
        // 187 + 3 * 31 = 280, which wraps to 24.
        const int v = (p.x + 37 + 3 * (p.y + 21)) & 255;
        EXPECT_EQ(vtsys::harness::readPixel(view, p.x, p.y), RGB(v, v, v)) << p.x << "," << p.y;
    }
}

// The rectangles the view paints, on the way to the fixture's painter.
std::vector<RECT> g_painted;
LRESULT CALLBACK recordingViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        RECT r {};
        // Must be read before forwarding, because painting validates the window and empties the
        // update rectangle.
        GetUpdateRect(window, &r, FALSE);
        g_painted.push_back(r);
    }
    return geomViewProc(window, message, wParam, lParam);
}

TEST_F(Scrolling, ADiagonalHandStepMovesThePictureOnceAndPaintsTheUncoveredPixelsOnce)
{
    ScrollImageWindow(view, 100, 100, 1);
    // Painting now keeps the jump to (100, 100) out of the recorded rectangles.
    UpdateWindow(view);
    SetWindowLongPtr(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recordingViewProc));
    g_painted.clear();
    HandPanClientProc(view, 0, 1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    HandPanClientProc(view, 0, 1, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(57, 40)); // right 7, up 10
    HandPanClientProc(view, 0, 1, WM_LBUTTONUP, 0, MAKELPARAM(57, 40));
    SetWindowLongPtr(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&geomViewProc));
    EXPECT_EQ(record->originX, 93);
    EXPECT_EQ(record->originY, 110);
    // One move uncovers an L, a column of 7 at the left and 10 rows at the
    // bottom, painted without overlap.  Moving once per axis paints the
    // column at full height before the second move and the corner again.
    const RECT& d = record->displayRect;
    const int w = d.right - d.left, h = d.bottom - d.top;
    long area = 0;
    for (size_t i = 0; i < g_painted.size(); ++i) {
        const RECT& r = g_painted[i];
        area += long(r.right - r.left) * (r.bottom - r.top);
        for (size_t k = 0; k < i; ++k) {
            RECT both {};
            // Rectangles that merely touch pass, because right and bottom edges are exclusive.
            EXPECT_FALSE(IntersectRect(&both, &r, &g_painted[k])) << "paints " << k << " and " << i << " overlap";
        }
    }
    EXPECT_EQ(g_painted.size(), 2u);
    // The corner counts once; painting the column at full height would add 7 * 10 = 70 pixels.
    EXPECT_EQ(area, 7L * (h - 10) + 10L * w);
    // The points straddle both seams: x 6 and 7 beside the column, and the rows just above and
    // inside the bottom strip.
    for (POINT p : {POINT {0, 0}, POINT {6, 70}, POINT {7, 70}, POINT {150, 10}, POINT {120, d.bottom - 11},
             POINT {120, d.bottom - 10}, POINT {d.right - 1, d.bottom - 1}, POINT {3, d.bottom - 1}}) {
        const int v = (p.x + 93 + 3 * (p.y + 110)) & 255;
        EXPECT_EQ(vtsys::harness::readPixel(view, p.x, p.y), RGB(v, v, v)) << p.x << "," << p.y;
    }
}

TEST_F(Scrolling, HandDragRecordsTheMoveItReplays)
{
    record->zoom = 3;
    UpdateViewLayout(view, record, 0);
    ScrollImageWindow(view, 100, 100, 1);
    // Leaves only the drag in what recorded() returns.
    ResetStatementBuffer();
    HandPanClientProc(view, 0, 1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    HandPanClientProc(view, 0, 1, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(57, 50)); // right 7 -> origin -2
    EXPECT_EQ(record->originX, 98);
    HandPanClientProc(view, 0, 1, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(57, 35)); // up 15 -> origin +5
    EXPECT_EQ(record->originY, 105);
    HandPanClientProc(view, 0, 1, WM_LBUTTONUP, 0, MAKELPARAM(57, 35));
    EXPECT_EQ(recorded(), "\tret = VtWsPan(-2, 5)\n");
    // Replaying VtWsPan(dx, dy) moves the origin by (dx, dy) again.
    SyncScrollAllWindows(view, 2, -5, 0);
    // The arguments are picture movement, opposite in sign to the recorded pan: 98 - 2 = 96 and
    // 105 + 5 = 110.
    EXPECT_EQ(record->originX, 96);
    EXPECT_EQ(record->originY, 110);
    // A move without a drag does nothing.
    HandPanClientProc(view, 0, 1, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 0));
    // The button-up ended the drag, so MK_LBUTTON alone does not resume it.
    EXPECT_EQ(record->originX, 96);
}

} // namespace
