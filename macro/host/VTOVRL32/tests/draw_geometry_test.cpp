// The geometry of drawings on its own: shapes from counts, the bars across
// a line's ends, the repainted areas, the hit test and constrained moves.
// Expected values follow the drawing rules (bars 30 units to each side at
// atan2 + pi/2 with truncated offsets, the hit tolerance rules).
#include "draw.h"
#include "draw_fixture.h"

#include <gtest/gtest.h>

using namespace vtovrl;

namespace {

// The drawing borrows the vector's storage instead of copying it, so the vector has to outlive the
// drawing and must not grow meanwhile. This is also how a move is seen: moveDrawing writes through
// the pointer into the caller's vector.
MacroDrawing drawing(int16_t shape, uint16_t style, std::vector<POINT>& points)
{
    MacroDrawing d;
    d.shape = shape;
    d.style = style;
    d.count = static_cast<int16_t>(points.size());
    d.points = points.data();
    return d;
}

TEST(DrawShapes, CountsGiveShapesPointsAndKeptStyles)
{
    struct Case {
        int16_t n;
        int16_t shape;
        int points;
        uint16_t style; // kept of 0x0C05
    };
    // A positive count is a number of points, and just 2 makes a line; a single point is still a
    // polyline. A negative count names the shape: -10 takes two corners, the others here one
    // point, and -7 passes through as its own shape number. Bit 0x0400 survives for the line
    // alone, so 0x0C05 becomes 0x0805 elsewhere.
    const Case cases[] = {
        {2, DRAW_SHAPE_LINE, 2, 0x0C05},
        {5, DRAW_SHAPE_POLYLINE, 5, 0x0805},
        {1, DRAW_SHAPE_POLYLINE, 1, 0x0805},
        {-10, DRAW_SHAPE_RECTANGLE, 2, 0x0805},
        {-1, DRAW_MARKER_PLUS, 1, 0x0805},
        {-5, DRAW_MARKER_TRIANGLE, 1, 0x0805},
        {-7, -7, 1, 0x0805},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shapeOfCount(c.n), c.shape) << c.n;
        EXPECT_EQ(pointsOfCount(c.n), c.points) << c.n;
        EXPECT_EQ(effectiveStyle(shapeOfCount(c.n), 0x0C05), c.style) << c.n;
    }
}

TEST(DrawShapes, ColourIndexesGiveThePaletteAndIgnoreOtherBits)
{
    const COLORREF expected[8] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 255),
        RGB(255, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
    for (uint16_t i = 0; i < 8; ++i) {
        EXPECT_EQ(drawColour(i), expected[i]) << i;
        // The lowest three bits alone choose the colour: index 2 becomes 0xFC0A here and must
        // still give blue.
        EXPECT_EQ(drawColour(static_cast<uint16_t>(0xFC00 | 0x0008 | i)), expected[i]) << i;
    }
}

TEST(DrawBars, BarsArePerpendicularAndSixtyUnitsLong)
{
    struct Case {
        POINT a, b, end;
        POINT first, second;
    };
    // offsets: horizontal line -> (0, 30); vertical -> (-30, 0); diagonal
    // down-right -> (trunc(30 cos 135deg), trunc(30 sin 135deg)) = (-21, 21).
    const Case cases[] = {
        {{0, 0}, {100, 0}, {0, 0}, {0, -30}, {0, 30}},
        {{0, 0}, {100, 0}, {100, 0}, {100, -30}, {100, 30}},
        {{5, 5}, {5, 105}, {5, 105}, {35, 105}, {-25, 105}},
        {{0, 0}, {100, 100}, {100, 100}, {121, 79}, {79, 121}},
    };
    for (const Case& c : cases) {
        POINT out[2];
        // out[0] is the end minus the offset and out[1] the end plus it, so the direction from a
        // to b decides which side comes first. For the diagonal, 30 * 0.707 = 21.2 is cut to 21,
        // giving (121, 79) and then (79, 121).
        barEnds(c.a, c.b, c.end, out);
        EXPECT_EQ(out[0], c.first) << c.a << "-" << c.b;
        EXPECT_EQ(out[1], c.second) << c.a << "-" << c.b;
    }
}

TEST(DrawRepaint, AreasAreWidenedByShape)
{
    std::vector<POINT> line {{0, 0}, {100, 0}};
    std::vector<POINT> marker {{10, 10}};
    std::vector<POINT> text {{0, 0}, {40, 10}};
    std::vector<POINT> poly {{10, 20}, {50, 5}, {30, 40}};
    struct Case {
        int16_t shape;
        uint16_t style;
        const std::vector<POINT>* points;
        RECT area;
    };
    // Lines and polylines grow by 3 to the left and top and by 5 to the right and bottom, so
    // 0..100 becomes -3..105. Bars add their offset of 30 across the line: top goes from -3 to -33
    // while left stays. A marker grows by 5 and 7 around its point, a text by 1 and 2.
    const Case cases[] = {
        {DRAW_SHAPE_LINE, 0, &line, {-3, -3, 105, 5}},
        {DRAW_SHAPE_LINE, 0x0800, &line, {-3, -3, 105, 5}},
        {DRAW_SHAPE_LINE, 0x0C00, &line, {-3, -33, 105, 35}},
        {DRAW_MARKER_CIRCLE, 0, &marker, {5, 5, 17, 17}},
        {DRAW_SHAPE_TEXT, 0, &text, {-1, -1, 42, 12}},
        {DRAW_SHAPE_POLYLINE, 0x0800, &poly, {7, 2, 55, 45}},
    };
    for (const Case& c : cases) {
        const RECT r = repaintArea(c.shape, c.style, c.points->data(), static_cast<int>(c.points->size()));
        EXPECT_EQ(r.left, c.area.left) << c.shape << " " << c.style;
        EXPECT_EQ(r.top, c.area.top) << c.shape << " " << c.style;
        EXPECT_EQ(r.right, c.area.right) << c.shape << " " << c.style;
        EXPECT_EQ(r.bottom, c.area.bottom) << c.shape << " " << c.style;
    }
}

TEST(DrawHit, LinesAreHitAtTheirEndsOrAlongTheSegment)
{
    std::vector<POINT> flat {{10, 10}, {110, 10}};
    std::vector<POINT> diagonal {{0, 0}, {100, 100}};
    std::vector<POINT> upright {{40, 0}, {40, 100}};
    struct Case {
        std::vector<POINT>* points;
        POINT mouse;
        bool hit;
        int16_t handle;
    };
    // With a tolerance of 2 an end is hit up to and including 2 pixels away in x and y, as (12, 8)
    // is from (10, 10), and it wins over the segment, which would answer handle 0. The segment
    // test is strict: -2 < r < 2. A line reports its ends as handles 1 and 2 even with style 0.
    const Case cases[] = {
        {&flat, {12, 8}, true, 1},
        {&flat, {108, 12}, true, 2},
        {&flat, {60, 10}, true, 0},  // r = 1
        {&flat, {60, 11}, false, 0}, // r = 2 = h: not strictly inside
        {&flat, {60, 8}, true, 0},   // r = -1
        {&flat, {115, 10}, false, 0},
        {&diagonal, {50, 51}, true, 0}, // r = 100 * 51 / 100 - 50 = 1
        {&diagonal, {50, 53}, false, 0},
        {&diagonal, {102, 101}, true, 2},
        // A vertical segment measures r = mx - x0 + 1: one pixel more
        // reaches to the left than to the right.
        {&upright, {41, 50}, false, 0},
        {&upright, {39, 50}, true, 0},
        {&upright, {38, 50}, true, 0},
        {&upright, {37, 50}, false, 0},
    };
    for (const Case& c : cases) {
        MacroDrawing d = drawing(DRAW_SHAPE_LINE, 0, *c.points);
        int16_t handle = -1;
        EXPECT_EQ(hitDrawing(d, c.mouse, 2, &handle), c.hit) << (*c.points)[0] << " " << c.mouse;
        // The handle is compared after a hit only; the 0 listed with a miss is a filler.
        if (c.hit) {
            EXPECT_EQ(handle, c.handle) << c.mouse;
        }
    }
}

TEST(DrawHit, OutlinesPointsRectanglesMarkersAndTexts)
{
    std::vector<POINT> closed {{0, 0}, {20, 0}, {20, 20}, {0, 0}};
    std::vector<POINT> open {{0, 0}, {20, 0}, {20, 20}};
    std::vector<POINT> corners {{30, 40}, {10, 20}}; // given in reverse order
    std::vector<POINT> marker {{5, 5}};
    std::vector<POINT> text {{0, 0}, {40, 10}};
    struct Case {
        int16_t shape;
        uint16_t style;
        std::vector<POINT>* points;
        POINT mouse;
        bool hit;
        int16_t handle;
    };
    // Without 0x0800 a hit answers handle 0; with it a polyline is hit at its points alone and
    // answers the point's number, from 1. (10, 10) lies on the closing side from (20, 20) to (0,
    // 0), so the open list misses it. Rectangle handles follow the order given: (11, 21) is near
    // the second corner, (10, 20). A text is hit around its middle (20, 5), not over its whole
    // box, so (1, 1) misses.
    const Case cases[] = {
        {DRAW_SHAPE_POLYLINE, 0, &closed, {10, 10}, true, 0},
        {DRAW_SHAPE_POLYLINE, 0x0800, &closed, {10, 10}, false, 0},
        {DRAW_SHAPE_POLYLINE, 0x0800, &closed, {21, 19}, true, 3},
        {DRAW_SHAPE_POLYLINE, 0, &open, {10, 10}, false, 0},
        {DRAW_SHAPE_POLYLINE, 0, &open, {19, 1}, true, 0},
        {DRAW_SHAPE_POLYLINE, 0x0800, &open, {19, 1}, true, 2},
        {DRAW_SHAPE_RECTANGLE, 0, &corners, {20, 30}, true, 0},
        {DRAW_SHAPE_RECTANGLE, 0x0800, &corners, {20, 30}, true, 0},
        {DRAW_SHAPE_RECTANGLE, 0x0800, &corners, {11, 21}, true, 2},
        {DRAW_SHAPE_RECTANGLE, 0, &corners, {35, 30}, false, 0},
        {DRAW_MARKER_SQUARE, 0, &marker, {7, 7}, true, 0},
        {DRAW_MARKER_SQUARE, 0, &marker, {8, 5}, false, 0},
        {DRAW_SHAPE_TEXT, 0, &text, {21, 6}, true, 0},
        {DRAW_SHAPE_TEXT, 0, &text, {1, 1}, false, 0},
    };
    for (const Case& c : cases) {
        MacroDrawing d = drawing(c.shape, c.style, *c.points);
        int16_t handle = -1;
        EXPECT_EQ(hitDrawing(d, c.mouse, 2, &handle), c.hit) << c.shape << " " << c.style << " " << c.mouse;
        if (c.hit) {
            EXPECT_EQ(handle, c.handle) << c.shape << " " << c.style << " " << c.mouse;
        }
    }
}

TEST(DrawMove, ConstraintsAndHandlesLimitTheMove)
{
    struct Case {
        uint16_t style;
        int16_t handle;
        std::vector<POINT> after;
    };
    const Case cases[] = {
        {0, 0, {{15, 17}, {25, 27}, {35, 37}}},
        {DRAW_HORIZONTAL_ONLY, 0, {{15, 10}, {25, 20}, {35, 30}}},
        {DRAW_VERTICAL_ONLY, 0, {{10, 17}, {20, 27}, {30, 37}}},
        {DRAW_HANDLES, 2, {{10, 10}, {25, 27}, {30, 30}}},
        {DRAW_HANDLES | DRAW_HORIZONTAL_ONLY, 3, {{10, 10}, {20, 20}, {35, 30}}},
    };
    for (const Case& c : cases) {
        // The move changes these points in place, so each case starts from a fresh vector.
        std::vector<POINT> points {{10, 10}, {20, 20}, {30, 30}};
        MacroDrawing d = drawing(DRAW_SHAPE_POLYLINE, c.style, points);
        d.handle = c.handle;
        // With DRAW_HANDLES and a handle above 0 just that point moves, counted from 1: handle 2
        // takes (20, 20) to (25, 27).
        moveDrawing(d, 5, 7);
        EXPECT_EQ(points, c.after) << c.style << " " << c.handle;
    }
}

} // namespace
