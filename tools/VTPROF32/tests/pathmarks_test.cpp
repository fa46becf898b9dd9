// The geometry of a path over its image: the range cursors' ticks on lines,
// outlines and densified polylines, the hit codes of lines, bands, circles
// and free-form paths, and the edit rectangle kept inside the image while
// it is dragged, nudged or squared.  Expected values are worked out by hand
// from the rules (and, for ticks, checked to stand across the path).
#include "pathmarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

// Test sources are compiled together: the names here stay in a namespace
// of their own.
namespace pathmarks_test {

using namespace vtprof;

namespace {

// Points, rectangles and point lists are compared as text throughout these tests, so a failed
// expectation prints the coordinates of both sides and one comparison covers all members.
std::string text(POINT p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

std::string text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", "
        + std::to_string(r.bottom) + ")";
}

// The points follow each other without a separator, since the brackets already keep them apart. A
// repeated or missing point changes the text, and an empty list gives an empty string, which is
// what a polyline of one vertex is expected to match.
std::string text(const std::vector<POINT>& points)
{
    std::string s;
    for (const POINT& p : points)
        s += text(p);
    return s;
}

// ---- Ticks ----------------------------------------------------------------------

TEST(CursorTicks, OnSegmentsStandAcrossThePathAtTheSamplesPosition)
{
    // Sample `index` of `n` on the segment p1-p2. `half` asks for a tick that ends on the path
    // instead of crossing it, and `step` is the expected edgeStep, one pixel along the longer
    // extent of the segment.
    struct Case {
        const char* name;
        POINT p1, p2;
        int index, n;
        bool half;
        POINT from, to, step;
    };
    // The position is index / (n - 1) of the way along: sample 50 of 101 on x = 0 .. 100 stands at
    // x = 50, and sample 40 of 41 at the far end. The tick then reaches equally far to both sides:
    // from (5, 1), the offset (-3, 9) gives (2, 10) and its opposite (8, -8). Equal extents count
    // as steep, so 45 degrees steps by (0, 1).
    const Case cases[] = {
        // Horizontal: vertical ticks of half-length 10.
        {"HorizontalX1", {0, 10}, {100, 10}, 50, 101, false, {50, 20}, {50, 0}, {1, 0}},
        {"HorizontalX2IsAHalfTick", {0, 10}, {100, 10}, 50, 101, true, {50, 20}, {50, 10}, {1, 0}},
        // Stored right to left: the samples run from the left end.
        {"StoredRightToLeft", {100, 10}, {0, 10}, 0, 101, false, {0, 20}, {0, 0}, {1, 0}},
        // 45 degrees takes the second branch: o = 1, u = 4, r = t = 6.
        {"FortyFiveDegrees", {0, 0}, {10, 10}, 5, 11, false, {-1, 11}, {11, -1}, {0, 1}},
        // Shallow and steep, rising and falling: o = 1/3, u = 1, 9 and 3.
        {"Shallow", {0, 0}, {30, 10}, 0, 31, false, {-3, 9}, {3, -9}, {1, 0}},
        {"ShallowFalling", {0, 10}, {30, 0}, 0, 31, false, {3, 19}, {-3, 1}, {1, 0}},
        {"Steep", {0, 0}, {10, 30}, 0, 31, false, {-9, 3}, {9, -3}, {0, 1}},
        // A vertical segment keeps its stored order: sample 0 at its first end.
        {"VerticalStoredUpward", {5, 40}, {5, 0}, 0, 41, false, {-5, 40}, {15, 40}, {0, 1}},
        {"VerticalLastSample", {5, 40}, {5, 0}, 40, 41, false, {-5, 0}, {15, 0}, {0, 1}},
        // Positions are truncated: (5, 1.5) -> (5, 1); o = 0.3, t = 9, r = 3.
        {"PositionTruncated", {0, 0}, {10, 3}, 5, 11, false, {2, 10}, {8, -8}, {1, 0}},
    };
    for (const Case& c : cases) {
        CursorTick tick;
        // A false result ends the whole test here, because the tick's points mean nothing without
        // a tick; the cases after it are then not run.
        ASSERT_TRUE(SegmentTick(c.p1, c.p2, c.index, c.n, c.half, tick)) << c.name;
        EXPECT_EQ(text(tick.from), text(c.from)) << c.name;
        EXPECT_EQ(text(tick.to), text(c.to)) << c.name;
        EXPECT_EQ(text(tick.edgeStep), text(c.step)) << c.name;
        // The dot product of path and tick is 0 when they are perpendicular. Divided by the path's
        // length it is the number of pixels by which the tick leans along the path.
        if (!c.half) {
            // Across the path within the rounding of one pixel per ten.
            const long along
                = (c.p2.x - c.p1.x) * (tick.to.x - tick.from.x) + (c.p2.y - c.p1.y) * (tick.to.y - tick.from.y);
            const double length = std::hypot(c.p2.x - c.p1.x, c.p2.y - c.p1.y);
            // Worked for PositionTruncated: path (10, 3) and tick (6, -18) give 60 - 54 = 6, over
            // a length of 10.44, so a lean of about 0.57 pixels. The absolute value lets the tick
            // lean towards either end.
            EXPECT_LE(std::abs(along) / length, 2.0) << c.name;
        }
    }
}

TEST(CursorTicks, AreMissingWhereThePathHasNoDirection)
{
    // One tick serves all the calls because its contents are not looked at: the returned false is
    // the whole answer.
    CursorTick tick;
    EXPECT_FALSE(SegmentTick({7, 7}, {7, 7}, 0, 2, false, tick)) << "ends coincide";
    // The ends differ here, but with n = 1 the divisor n - 1 of the position would be 0.
    EXPECT_FALSE(SegmentTick({0, 0}, {9, 0}, 0, 1, false, tick)) << "one sample";
    // Enough points to look back from, yet they coincide, so their difference gives no direction.
    const std::vector<POINT> still {{4, 4}, {4, 4}, {4, 4}, {4, 4}};
    EXPECT_FALSE(OutlineTick(still, 0, 4, false, tick));
    // Two points differ and would give a direction, but an outline tick stands at point 2 or later
    // and this list ends at point 1.
    const std::vector<POINT> two {{0, 0}, {1, 0}};
    EXPECT_FALSE(OutlineTick(two, 0, 2, false, tick));
}

TEST(CursorTicks, OnOutlinesPointFromThreePointsBack)
{
    std::vector<POINT> row;
    for (int x = 0; x < 20; ++x)
        row.push_back({x, 0});
    struct Case {
        // `index` counts samples, not outline points, so it is scaled by the number of points over
        // n: sample 5 of 10 on 20 points stands at point 10. Sample 1 scales to point 2 exactly,
        // while sample 0 is raised to it. Index 10 of 10 lies one past the last sample, scales to
        // 20 and is held at point 19.
        int index, n;
        POINT at;
    };
    // k = trunc(20 i / n); k <= 2 stands at point 2; k at most 19.
    const Case cases[] = {{5, 10, {10, 0}}, {0, 10, {2, 0}}, {1, 10, {2, 0}}, {2, 10, {4, 0}}, {10, 10, {19, 0}}};
    for (const Case& c : cases) {
        CursorTick tick;
        ASSERT_TRUE(OutlineTick(row, c.index, c.n, false, tick)) << c.index;
        // The row runs to the right, so the tick is vertical, and its first end is the lower one,
        // at the greater y, as on a horizontal segment.
        EXPECT_EQ(text(tick.from), text(POINT {c.at.x, c.at.y + 10})) << c.index;
        EXPECT_EQ(text(tick.to), text(POINT {c.at.x, c.at.y - 10})) << c.index;
    }
    // Going down a column: a horizontal tick.
    std::vector<POINT> column;
    for (int y = 0; y < 8; ++y)
        column.push_back({3, y});
    CursorTick tick;
    // Sample 4 of 8 on 8 points is point 4, at (3, 4). As a half tick it starts 10 pixels to the
    // left, at x = -7, and ends on the point itself; ends outside the image are not cut off here.
    ASSERT_TRUE(OutlineTick(column, 4, 8, true, tick));
    EXPECT_EQ(text(tick.from), text(POINT {-7, 4}));
    EXPECT_EQ(text(tick.to), text(POINT {3, 4}));
}

TEST(DensifyPolyline, OnePixelPerStepAlongEachSegmentsMajorAxis)
{
    // `capacity` is the greatest number of points the result may hold.
    struct Case {
        const char* name;
        std::vector<POINT> vertices;
        size_t capacity;
        std::vector<POINT> expected;
    };
    // A segment gives its start but not its end, so a vertex shared by two segments appears once
    // and the last vertex is left out. (0, 0)-(4, 2) takes 4 steps with y = 0, 0.5, 1, 1.5,
    // rounded to 0, 1, 1, 2. A segment of no length still gives one point, so a doubled vertex
    // stays doubled.
    const Case cases[] = {
        {"Shallow", {{0, 0}, {4, 2}}, 100, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {"SteepUpward", {{0, 0}, {1, -3}}, 100, {{0, 0}, {0, -1}, {1, -2}}},
        {"Leftward", {{3, 0}, {0, 0}}, 100, {{3, 0}, {2, 0}, {1, 0}}},
        {"ZeroLengthSegmentGivesItsVertex", {{5, 5}, {5, 5}, {8, 5}}, 100, {{5, 5}, {5, 5}, {6, 5}, {7, 5}}},
        {"TwoSegments", {{0, 0}, {2, 0}, {2, 2}}, 100, {{0, 0}, {1, 0}, {2, 0}, {2, 1}}},
        {"CapacityStopsTheWalk", {{0, 0}, {9, 0}}, 2, {{0, 0}, {1, 0}}},
        {"OneVertexGivesNone", {{4, 4}}, 100, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(DensifyPolyline(c.vertices, c.capacity)), text(c.expected)) << c.name;
}

// ---- Hit testing ----------------------------------------------------------------

TEST(PathHitTest, ToleranceIsAQuarterOfTheExtentBetweenOneAndEight)
{
    // The longer extent counts, whichever way it runs: 12 by 20 gives 20 / 4 = 5, and from x = 10
    // back to 0 gives 10 / 4, cut to 2. An extent of 3 would give 0 and is raised to 1; 100 would
    // give 25 and is held at 8.
    const struct {
        RECT r;
        int tol;
    } cases[] = {{{0, 0, 2, 3}, 1}, {{0, 0, 100, 8}, 8}, {{0, 0, 12, 20}, 5}, {{10, 0, 0, 0}, 2}, {{0, 0, 0, 0}, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PathTolerance(c.r), c.tol) << text(c.r);
}

TEST(PathHitTest, CodesOfEachKindOfPath)
{
    const PathShape line {ProfileGeometry::Line, ThickType::Normal, false};
    const PathShape rows {ProfileGeometry::Line, ThickType::Horizontal, false};
    const PathShape columns {ProfileGeometry::Line, ThickType::Vertical, false};
    const PathShape circle {ProfileGeometry::Circle, ThickType::Normal, false};
    const PathShape drawn {ProfileGeometry::FreeForm, ThickType::Normal, true};
    // The last member matters for free-form paths: the same point in the same rectangle gives 15
    // with true and 0 with false, so a path still being drawn cannot be grabbed.
    const PathShape drawing {ProfileGeometry::FreeForm, ThickType::Normal, false};
    struct Case {
        const char* name;
        PathShape shape;
        RECT path;
        POINT p;
        // The code must be read together with the shape. For lines and bands it is a sum of edges,
        // 1 left, 2 top, 4 right, 8 bottom, so a line's start is 3, its end 12 and the whole path
        // 15. For circles 1 to 4 are the corners and 5 to 8 the left, right, top and bottom sides;
        // 15 is again the whole.
        WORD hit;
    };
    // Tolerance 8 for every path here.
    const RECT flat {10, 10, 50, 10}, diagonal {0, 0, 40, 40}, band {10, 20, 60, 40}, tall {20, 10, 40, 60};
    // Widened by 8 this is 96 by 76, and a quarter of each gives f and g. The middle therefore
    // spans x = 116 .. 164 and y = 111 .. 149: (140, 95) is central in x but above it in y, hence
    // the top side, and (95, 95) lies outside both spans, hence a corner.
    const RECT ellipse {100, 100, 180, 160};
    // The widened rectangle excludes its right and bottom edges: the flat line's is (2, 2)-(58,
    // 18), so x = 57 hits and x = 58 does not. In the band of rows 20 to 40 the edge zones reach 4
    // rows inwards: row 22 takes the top edge, row 25 the whole band and row 36 the bottom edge.
    const Case cases[] = {
        {"LineStart", line, flat, {10, 10}, 3},
        {"LineEnd", line, flat, {50, 12}, 12},
        {"LineEndSquareInsideR", line, flat, {57, 10}, 12},
        {"LineRightEdgeOfRIsOutside", line, flat, {58, 10}, 0},
        {"LineMiddle", line, flat, {30, 10}, 15},
        {"FlatLineBelowWithinTolerance", line, flat, {30, 16}, 15}, // A = py - y1 + 1 = 7
        {"FlatLineBelowAtTolerance", line, flat, {30, 17}, 0},      // A = 8: bounds exclusive
        {"FlatLineAbove", line, flat, {30, 2}, 15},                 // A = -7
        {"AboveR", line, flat, {30, 1}, 0},
        {"DiagonalOn", line, diagonal, {20, 20}, 15},
        {"DiagonalNear", line, diagonal, {20, 27}, 15},
        {"DiagonalFar", line, diagonal, {20, 28}, 0},
        // A band 21 rows high: f = T/2 = 4.
        {"RowsLeftEdge", rows, band, {12, 30}, 1},
        {"RowsRightEdge", rows, band, {55, 30}, 4},
        {"RowsTopEdge", rows, band, {30, 22}, 2},
        {"RowsInside", rows, band, {30, 25}, 15},
        {"RowsBottomEdge", rows, band, {30, 36}, 8},
        {"RowsBottomOfR", rows, band, {30, 47}, 8},
        {"RowsOutside", rows, band, {30, 48}, 0},
        {"ColumnsTopEdge", columns, tall, {30, 12}, 2},
        {"ColumnsBottomEdge", columns, tall, {30, 55}, 8},
        {"ColumnsLeftEdge", columns, tall, {22, 30}, 1},
        {"ColumnsInside", columns, tall, {25, 30}, 15},
        {"ColumnsRightEdge", columns, tall, {36, 30}, 4},
        // R = (92, 92)-(188, 168), f = 24, g = 19.
        {"CircleCentre", circle, ellipse, {140, 130}, 15},
        {"CircleTopSide", circle, ellipse, {140, 95}, 7},
        {"CircleBottomSide", circle, ellipse, {140, 160}, 8},
        {"CircleLeftSide", circle, ellipse, {95, 130}, 5},
        {"CircleRightSide", circle, ellipse, {185, 130}, 6},
        {"CircleTopLeft", circle, ellipse, {95, 95}, 1},
        {"CircleTopRight", circle, ellipse, {185, 95}, 2},
        {"CircleBottomLeft", circle, ellipse, {95, 165}, 3},
        {"CircleBottomRight", circle, ellipse, {185, 165}, 4},
        {"CircleOutside", circle, ellipse, {190, 130}, 0},
        {"FreeFormInside", drawn, {10, 10, 20, 20}, {15, 15}, 15},
        {"FreeFormRightEdge", drawn, {10, 10, 20, 20}, {20, 15}, 0},
        {"FreeFormBeingDrawn", drawing, {10, 10, 20, 20}, {15, 15}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestPath(c.shape, c.path, c.p), c.hit) << c.name;
}

// ---- Editing --------------------------------------------------------------------

TEST(PathEditing, DragsMoveWhatTheHitCodeSays)
{
    const PathShape line {ProfileGeometry::Line, ThickType::Normal, false};
    const PathShape rows {ProfileGeometry::Line, ThickType::Horizontal, false};
    const PathShape columns {ProfileGeometry::Line, ThickType::Vertical, false};
    const PathShape circle {ProfileGeometry::Circle, ThickType::Normal, false};
    struct Case {
        const char* name;
        PathShape shape;
        RECT start;
        WORD hit;
        int dx, dy;
        // State of the Shift key. It squares a circle dragged by a corner and holds a band moved
        // whole to its cross direction; a line moved whole ignores it.
        bool shift;
        RECT expected;
    };
    const RECT square {10, 10, 30, 30};
    // Squaring takes the side from the horizontal movement and keeps the opposite corner fixed.
    // Bottom right by dx = 10 makes the width 30, so the bottom becomes 10 + 30 = 40; top left by
    // dx = -5 makes it 25, so the top becomes 30 - 25 = 5. An edge drag drops the movement along
    // that edge.
    const Case cases[] = {
        {"LineStart", line, {10, 10, 40, 20}, 3, -2, 4, false, {8, 14, 40, 20}},
        {"LineEnd", line, {10, 10, 40, 20}, 12, 3, 1, false, {10, 10, 43, 21}},
        {"LineWhole", line, {10, 10, 40, 20}, 15, 3, 1, true, {13, 11, 43, 21}},
        {"RowsLeftEdge", rows, {10, 10, 40, 20}, 1, 5, 5, false, {15, 10, 40, 20}},
        {"RowsWholeWithShiftMovesAcrossOnly", rows, {10, 10, 40, 20}, 15, 5, 3, true, {10, 13, 40, 23}},
        {"ColumnsWholeWithShiftMovesAcrossOnly", columns, {10, 10, 40, 20}, 15, 5, 3, true, {15, 10, 45, 20}},
        {"CircleLeftSide", circle, square, 5, -4, 9, false, {6, 10, 30, 30}},
        {"CircleBottomSide", circle, square, 8, 9, 4, false, {10, 10, 30, 34}},
        {"CircleWhole", circle, square, 15, 2, 3, false, {12, 13, 32, 33}},
        {"CircleBottomRightFree", circle, square, 4, 10, 2, false, {10, 10, 40, 32}},
        // Shift keeps it square whatever the vertical movement.
        {"CircleBottomRightSquare", circle, square, 4, 10, 2, true, {10, 10, 40, 40}},
        {"CircleTopLeftSquare", circle, square, 1, -5, 9, true, {5, 5, 30, 30}},
        {"CircleTopRightSquare", circle, square, 2, 5, 9, true, {10, 5, 35, 30}},
        {"CircleBottomLeftSquare", circle, square, 3, 5, -9, true, {15, 10, 30, 25}},
    };
    for (const Case& c : cases) {
        // ApplyDrag changes the rectangle in place, so each case works on a copy. It is given no
        // image size: keeping the result inside the image is the separate step of ClampEditRect.
        RECT e = c.start;
        ApplyDrag(e, c.shape, c.hit, c.dx, c.dy, c.shift);
        EXPECT_EQ(text(e), text(c.expected)) << c.name;
    }
}

// Valid coordinates run from 0 to the size less one, here 63 and 47. A rectangle that fits is
// shifted back with its size kept; one that is too large is cut to the image.
TEST(PathEditing, TheEditRectangleStaysInsideTheImageAndKeepsItsKindsSize)
{
    struct Case {
        const char* name;
        // Decides the smallest size. Along its samples a path needs two different positions, but a
        // band may be a single row or column thick, so rows crossing in x become 19 .. 20 while
        // rows crossing in y collapse to 20 .. 20. Coinciding ends move the start back by one,
        // except at x = 0, where the end moves to 1 instead.
        ThickType thick;
        RECT edit;
        RECT expected;
    };
    // A 64 x 48 image.
    const Case cases[] = {
        {"StartPastTheLeftEdgeShiftsTheOtherEnd", ThickType::Normal, {-5, 10, 25, 20}, {0, 10, 30, 20}},
        {"EndPastTheRightEdgePullsTheStart", ThickType::Normal, {60, 10, 70, 10}, {53, 10, 63, 10}},
        {"PastTheBottom", ThickType::Normal, {10, 40, 20, 60}, {10, 27, 20, 47}},
        {"WiderThanTheImage", ThickType::Normal, {-10, 0, 100, 0}, {0, 0, 63, 0}},
        {"PastEveryEdge", ThickType::Normal, {-30, -30, 90, 90}, {0, 0, 63, 47}},
        {"LineEndsCoincide", ThickType::Normal, {10, 10, 10, 10}, {9, 10, 10, 10}},
        {"LineEndsCoincideAtTheLeftEdge", ThickType::Normal, {0, 5, 0, 5}, {0, 5, 1, 5}},
        {"CircleDraggedToZeroSize", ThickType::Normal, {20, 20, 20, 20}, {19, 20, 20, 20}},
        {"RowsCrossingStayTwoSamplesWide", ThickType::Horizontal, {30, 10, 20, 20}, {19, 10, 20, 20}},
        {"RowsCrossingRowsStayOneRow", ThickType::Horizontal, {10, 30, 40, 20}, {10, 20, 40, 20}},
        {"ColumnsCrossing", ThickType::Vertical, {10, 30, 20, 20}, {10, 19, 20, 20}},
        {"ColumnsCrossingColumnsStayOneColumn", ThickType::Vertical, {30, 10, 20, 40}, {20, 10, 20, 40}},
    };
    for (const Case& c : cases) {
        RECT e = c.edit;
        ClampEditRect(e, 64, 48, c.thick);
        EXPECT_EQ(text(e), text(c.expected)) << c.name;
    }
}

TEST(PathEditing, KeyMovesShiftThePathBackWhole)
{
    // Both ends shift by the same amount, so length and direction survive: 70 to 60 is 7 past
    // column 63 and becomes 63 to 53, still running right to left. A path already inside is left
    // as it is.
    const struct {
        RECT moved;
        RECT expected;
    } cases[] = {
        {{-3, 5, 17, 5}, {0, 5, 20, 5}},
        {{55, 0, 65, 0}, {53, 0, 63, 0}},
        {{70, 10, 60, 10}, {63, 10, 53, 10}},
        {{0, -1, 0, 9}, {0, 0, 0, 10}},
        {{5, 40, 5, 50}, {5, 37, 5, 47}},
        {{5, 5, 20, 20}, {5, 5, 20, 20}},
    };
    for (const auto& c : cases) {
        RECT p = c.moved;
        ClampKeyMove(p, 64, 48);
        EXPECT_EQ(text(p), text(c.expected)) << text(c.moved);
    }
}

TEST(PathEditing, AFreeFormMoveKeepsEveryVertexInside)
{
    // The vertices span x = 2 .. 60 and y = 5 .. 40, which leaves room for 2 left, 3 right, 5 up
    // and 7 down.
    const std::vector<POINT> v {{2, 5}, {30, 40}, {60, 10}};
    const struct {
        int dx, dy;
        POINT expected;
    } cases[] = {{-5, 0, {-2, 0}}, {10, 10, {3, 7}}, {-1, -1, {-1, -1}}, {0, -9, {0, -5}}};
    // The result is the permitted movement, not moved vertices, so one offset serves the whole
    // path and its shape is kept. Each axis is limited on its own: (10, 10) becomes (3, 7).
    for (const auto& c : cases)
        EXPECT_EQ(text(LimitPolylineMove(v, 64, 48, c.dx, c.dy)), text(c.expected)) << c.dx << ", " << c.dy;
}

} // namespace

} // namespace pathmarks_test
