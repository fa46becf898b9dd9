// Geometry of the drawings: shapes from _VtDraw's count, the bars across a
// line's ends, the area a repaint covers, the mouse hit test and moves.
#include "draw.h"
#include "vtovrl32.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace vtovrl {

namespace {

// Turns a drawing's shape, style and points into the numbers that painting and the mouse need:
// shape codes, bar ends, repaint boxes, hits and moved points. The functions keep no state and
// convert no coordinates, so points, mouse and tolerance must arrive in one coordinate system.
// hitDrawing reports a 1-based point and moveDrawing reads the same numbering from d.handle, with
// 0 for the whole drawing. Painting and repaintArea both take the bars from barEnds, so the area
// repainted fits what was drawn.
constexpr LONG kBarHalf = 30;

// The neighbourhood is a square with its edges included: with h = 3 a point at x = 10 accepts 7 to
// 13.
bool near(POINT p, POINT m, LONG h)
{
    return std::labs(static_cast<long>(m.x) - p.x) <= h && std::labs(static_cast<long>(m.y) - p.y) <= h;
}

// Reads points[0] unconditionally, so count must be at least 1. The right and bottom edges are the
// points themselves, not one past them.
RECT boundingBox(const POINT* points, int count)
{
    RECT r {points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

bool inside(const RECT& r, POINT m)
{
    return m.x >= r.left && m.x <= r.right && m.y >= r.top && m.y <= r.bottom;
}

// The segment test of a line whose ends were not hit: the mouse inside the
// segment's box widened by h, then its offset from the line through the
// ends, measured along x (or, when that is off, along y), within h.
bool nearSegment(POINT a, POINT b, POINT m, LONG h)
{
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double mx = m.x, my = m.y;
    // Testing the distance to both ends cuts the range to the segment plus h: ends at x 0 and 10
    // with h = 3 leave -3 to 13.
    const double hx = h + std::fabs(dx), hy = h + std::fabs(dy);
    if (std::fabs(mx - a.x) > hx || std::fabs(mx - b.x) > hx)
        return false;
    if (std::fabs(my - a.y) > hy || std::fabs(my - b.y) > hy)
        return false;
    double r;
    if (dx == 0)
        r = mx - a.x + 1;
    else if (dy == 0)
        r = my - a.y + 1;
    else {
        // On a shallow line a small vertical miss is a large horizontal one, hence the second try.
        // For (0,0)-(100,10), mouse (50,7) and h = 3, x gives 70 - 50 = 20, but y gives 5 - 7 =
        // -2, a hit.
        r = dx * (my - a.y) / dy - (mx - a.x);
        if (r < -h || r > h)
            r = dy * (mx - a.x) / dx - (my - a.y);
    }
    return r > -h && r < h;
}

} // namespace

COLORREF drawColour(uint16_t style)
{
    static constexpr COLORREF kColours[8] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
        RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
    return kColours[style & DRAW_COLOUR_MASK];
}

uint16_t effectiveStyle(int16_t shape, uint16_t style)
{
    return shape == DRAW_SHAPE_LINE ? style : static_cast<uint16_t>(style & ~DRAW_BARS);
}

int16_t shapeOfCount(int16_t n)
{
    if (n == 2)
        return DRAW_SHAPE_LINE;
    if (n < 0)
        return n;
    // Counts 0 and 1 end up here as well as 3 and more.
    return DRAW_SHAPE_POLYLINE;
}

int pointsOfCount(int16_t n)
{
    if (n == DRAW_SHAPE_RECTANGLE)
        return 2;
    if (n < 0)
        return 1;
    return n;
}

void barEnds(POINT a, POINT b, POINT end, POINT out[2])
{
    // A line from (0,0) to (100,0) has angle 0 plus a quarter turn, so the offset is (0,30) and
    // the bar is vertical. Coinciding ends give the same bar, because atan2(0, 0) is 0.
    const double angle
        = std::atan2(static_cast<double>(b.y) - a.y, static_cast<double>(b.x) - a.x) + std::numbers::pi / 2;
    const auto ox = static_cast<LONG>(std::cos(angle) * kBarHalf);
    const auto oy = static_cast<LONG>(std::sin(angle) * kBarHalf);
    out[0] = POINT {end.x - ox, end.y - oy};
    out[1] = POINT {end.x + ox, end.y + oy};
}

RECT repaintArea(int16_t shape, uint16_t style, const POINT* points, int count)
{
    if (count < 1 || !points)
        return RECT {0, 0, 0, 0};
    if (shape == DRAW_SHAPE_TEXT) {
        // Only the anchor and the corner count; whatever follows them in the block is characters,
        // not coordinates.
        const RECT box = boundingBox(points, std::min(count, 2));
        return RECT {box.left - 1, box.top - 1, box.right + 2, box.bottom + 2};
    }
    if (shape < 0 && shape != DRAW_SHAPE_RECTANGLE)
        return RECT {points[0].x - 5, points[0].y - 5, points[0].x + 7, points[0].y + 7};
    RECT box = boundingBox(points, count);
    // Must stay the condition under which paintLines draws bars, or bars would be left behind on
    // repaint.
    if (shape == DRAW_SHAPE_LINE && count == 2 && (style & DRAW_HANDLES) && (style & DRAW_BARS)) {
        POINT bars[4];
        barEnds(points[0], points[1], points[0], bars);
        barEnds(points[0], points[1], points[1], bars + 2);
        for (const POINT& p : bars) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
    }
    // The margin takes in the handle squares, which reach 3 units to every side of a point.
    return RECT {box.left - 3, box.top - 3, box.right + 5, box.bottom + 5};
}

bool hitDrawing(const MacroDrawing& d, POINT m, LONG h, int16_t* handle)
{
    *handle = 0;
    if (!d.points || d.count < 1)
        return false;
    const POINT* p = d.points;
    if (d.shape == DRAW_SHAPE_TEXT) {
        // A text is caught near its middle only: anchor (10,10) and corner (50,30) give (30,20).
        const POINT centre {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
        return near(centre, m, h);
    }
    // The ends are tried before the segment, so that a press on an end drags that end and not the
    // whole line.
    if (d.shape == DRAW_SHAPE_LINE && d.count >= 2) {
        for (int16_t i = 0; i < 2; ++i)
            if (near(p[i], m, h)) {
                *handle = static_cast<int16_t>(i + 1);
                return true;
            }
        return nearSegment(p[0], p[1], m, h);
    }
    const bool handles = (d.style & DRAW_HANDLES) != 0;
    const POINT& last = p[d.count - 1];
    // A closed outline without handles can be grabbed anywhere in its bounding box.
    if (!handles && p[0].x == last.x && p[0].y == last.y && inside(boundingBox(p, d.count), m))
        return true;
    for (int i = 0; i < d.count; ++i)
        if (near(p[i], m, h)) {
            *handle = handles ? static_cast<int16_t>(i + 1) : int16_t {0};
            return true;
        }
    return d.shape == DRAW_SHAPE_RECTANGLE && d.count >= 2 && inside(boundingBox(p, 2), m);
}

void moveDrawing(MacroDrawing& d, LONG dx, LONG dy)
{
    if (d.style & DRAW_VERTICAL_ONLY)
        dx = 0;
    if (d.style & DRAW_HORIZONTAL_ONLY)
        dy = 0;
    if (!d.points)
        return;
    // Handle 2 of 2 points gives the range 1 to 2, so only points[1] moves; 0 or a handle beyond
    // count moves them all.
    const int first = d.handle > 0 && d.handle <= d.count ? d.handle - 1 : 0;
    const int end = d.handle > 0 && d.handle <= d.count ? d.handle : d.count;
    for (int i = first; i < end; ++i) {
        d.points[i].x += dx;
        d.points[i].y += dy;
    }
}

} // namespace vtovrl
