// Outline geometry shared by the irregular tool and the magic wand: the
// digital line between two outline points, the dense chain, halving, and
// the C++ side of the exported smoothing and simplification.
#ifndef VTAOI32_OUTLINE_H
#define VTAOI32_OUTLINE_H

#include "vtaoi32.h"

#include <vector>

namespace aoi {

// Most points an outline (and the dense chain) ever holds.
constexpr LONG kOutlineCapacity = AOI_OUTLINE_CAPACITY;

// Calls visit(point) for every pixel of Bresenham's line from `from` to `to`,
// `from` excluded, `to` last; nothing when the two are equal.
template<class Visit> void digitalLine(POINT from, POINT to, Visit visit)
{
    if (from.x == to.x && from.y == to.y)
        return;
    const LONG dx = to.x > from.x ? to.x - from.x : from.x - to.x;
    const LONG dy = to.y > from.y ? to.y - from.y : from.y - to.y;
    const LONG sx = to.x > from.x ? 1 : -1;
    const LONG sy = to.y > from.y ? 1 : -1;
    LONG err = dx - dy;
    POINT p = from;
    while (p.x != to.x || p.y != to.y) {
        const LONG e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            p.x += sx;
        }
        if (e2 < dx) {
            err += dx;
            p.y += sy;
        }
        visit(p);
    }
}

// Keeps points 0, 2, 4, ...: the new count (1 when fewer than 3 points).
LONG halveOutline(POINT* points, LONG count);

// A chain of points capped at kOutlineCapacity by halving: once full, every
// second offered point is kept, then every fourth, and so on.
class DecimatedChain {
public:
    // Offers a point; false when the decimation skipped it.
    bool add(POINT p);
    std::vector<POINT>& points() { return m_points; }
    LONG period() const { return m_period; }

private:
    std::vector<POINT> m_points;
    LONG m_period = 1;
    LONG m_countdown = 0;
};

// The dense chain: every pixel along the outline (joined back to the first
// point when closed), capped as DecimatedChain caps it.
std::vector<POINT> densifyOutline(const POINT* points, LONG count, bool closed);

} // namespace aoi

#endif
