// The marker shapes: segment lists on a 15-unit grid whose y axis points up.
#include "graph_internal.h"

#include <cmath>
#include <cstdint>

namespace ksgrph {
namespace {

struct Segment {
    int16_t x1, y1, x2, y2;
};

// Outline of a 2-unit square around the grid centre (7, 7). It expands to four braced segments, so
// it can be spliced into any segment list.
#define KSGRPH_CENTRE_DOT                                                                                              \
    {6, 6, 8, 6}, {8, 6, 8, 8}, {8, 8, 6, 8},                                                                          \
    {                                                                                                                  \
        6, 8, 6, 6                                                                                                     \
    }

constexpr Segment kSquare[] = {{0, 0, 14, 0}, {14, 0, 14, 14}, {14, 14, 0, 14}, {0, 14, 0, 0}, KSGRPH_CENTRE_DOT};
// With y pointing up, the vertex (7, 0) is the lowest point, so the triangle stands on its tip.
constexpr Segment kTriangle[] = {{7, 0, 14, 12}, {14, 12, 0, 12}, {0, 12, 7, 0}, KSGRPH_CENTRE_DOT};
// LineTo leaves out the end pixel, so ends at 14 or 13 make open strokes symmetric: at size 15, 1
// to 14 covers 1 to 13, centred on 7.
constexpr Segment kStar[] = {{7, 1, 7, 14}, {1, 7, 14, 7}, {2, 2, 13, 13}, {2, 12, 13, 1}};
constexpr Segment kHouse[]
    = {{0, 7, 7, 0}, {7, 0, 14, 7}, {14, 7, 14, 14}, {14, 14, 0, 14}, {0, 14, 0, 7}, KSGRPH_CENTRE_DOT};
constexpr Segment kCross[] = {{7, 1, 7, 14}, {1, 7, 14, 7}};
constexpr Segment kX[] = {{2, 2, 13, 13}, {2, 12, 13, 1}};
constexpr Segment kPoint[] = {KSGRPH_CENTRE_DOT};

// The circle: a closed staircase through these vertices, then the centre dot.
constexpr int16_t kCircleVertices[][2]
    = {{5, 0}, {9, 0}, {9, 1}, {11, 1}, {11, 2}, {12, 2}, {12, 3}, {13, 3}, {13, 5}, {14, 5}, {14, 9}, {13, 9},
        {13, 11}, {12, 11}, {12, 12}, {11, 12}, {11, 13}, {9, 13}, {9, 14}, {5, 14}, {5, 13}, {3, 13}, {3, 12}, {2, 12},
        {2, 11}, {1, 11}, {1, 9}, {0, 9}, {0, 5}, {1, 5}, {1, 3}, {2, 3}, {2, 2}, {3, 2}, {3, 1}, {5, 1}};

struct CircleSegments {
    // 36 staircase edges plus 4 for the dot. shapeOf takes the count from this array's size, so a
    // change in the vertices must change it too.
    Segment s[40];
    constexpr CircleSegments()
        : s {}
    {
        constexpr int n = sizeof kCircleVertices / sizeof kCircleVertices[0];
        for (int i = 0; i < n; ++i) {
            // The modulo joins the last vertex (5, 1) back to the first (5, 0), closing the
            // outline.
            const int j = (i + 1) % n;
            s[i] = {kCircleVertices[i][0], kCircleVertices[i][1], kCircleVertices[j][0], kCircleVertices[j][1]};
        }
        const Segment dot[] = {KSGRPH_CENTRE_DOT};
        for (int i = 0; i < 4; ++i)
            s[n + i] = dot[i];
    }
};
constexpr CircleSegments kCircle;

// MulDiv: the product in 64 bits, the quotient rounded half away from zero.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t half = (c < 0 ? -c : c) / 2;
    // Division truncates toward zero, so half the divisor is first added in the direction that
    // enlarges the quotient: 7 * 10 / 15 gives (70 + 7) / 15 = 5, and -70 gives -5.
    const int64_t q = ((p < 0) != (c < 0)) ? (p - ((p < 0) ? half : -half)) / c : (p + ((p < 0) ? -half : half)) / c;
    return static_cast<int>(q);
}

// The segments of each shape, by GR_MARKER_ number; an unknown shape draws
// the square.
struct Shape {
    const Segment* segments;
    int count;
};

template<size_t N> constexpr Shape shapeOf(const Segment (&segments)[N])
{
    return {segments, static_cast<int>(N)};
}

constexpr Shape kShapes[] = {
    {nullptr, 0}, // GR_MARKER_CUSTOM
    shapeOf(kSquare),
    shapeOf(kCircle.s),
    shapeOf(kTriangle),
    shapeOf(kStar),
    shapeOf(kHouse),
    shapeOf(kCross),
    shapeOf(kX),
    shapeOf(kPoint),
};
// Catches a missing or extra row, but not two swapped ones: the order must follow the GR_MARKER_
// numbers.
static_assert(sizeof kShapes / sizeof kShapes[0] == GR_MARKER_POINT + 1);

} // namespace

LONG drawMarker(HDC dc, LONG shape, int x, int y, int width, int height)
{
    const Shape& drawn = shape >= 0 && shape <= GR_MARKER_POINT ? kShapes[shape] : kShapes[GR_MARKER_SQUARE];
    // Returned as it stands when the shape has no segments, as for GR_MARKER_CUSTOM; otherwise the
    // last LineTo result replaces it.
    LONG result = height / 2;
    // Puts grid point (7, 7) on (x, y): with width 15, left is x - 7 and grid 7 scales to 7.
    const int left = x - width / 2, bottom = y + height / 2;
    for (int i = 0; i < drawn.count; ++i) {
        const Segment& s = drawn.segments[i];
        // Subtracting from bottom turns the upward grid axis into y growing downward.
        MoveToEx(dc, left + mulDiv(s.x1, width, 15), bottom - mulDiv(s.y1, height, 15), nullptr);
        result = LineTo(dc, left + mulDiv(s.x2, width, 15), bottom - mulDiv(s.y2, height, 15));
    }
    return result;
}

} // namespace ksgrph

VT_EXPORT LONG GrDrawMarker(HDC dc, LONG shape, int x, int y, int width, int height)
{
    if (dc == nullptr)
        return 0;
    return ksgrph::drawMarker(dc, shape, x, y, width, height);
}
