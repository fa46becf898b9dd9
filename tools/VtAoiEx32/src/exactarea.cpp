// The arithmetic between a range and a centre form (integer divisions).
#include "exactarea.h"

#include <utility>

namespace exactarea {

bool isEllipse(int shape)
{
    return shape == kEllipseRange || shape == kEllipseCentre;
}

// An ellipse spans its centre plus and minus the radius, so radius 3 at 10 gives 7..13; a
// rectangle holds exactly sx columns, so width 5 at 10 gives 8..12.
Range rangeOf(int shape, const CentreForm& c)
{
    Range r;
    if (shape == kEllipseCentre) {
        r.left = c.cx - c.sx;
        r.top = c.cy - c.sy;
        r.right = c.cx + c.sx;
        r.bottom = c.cy + c.sy;
    } else {
        r.left = c.cx - c.sx / 2;
        r.top = c.cy - c.sy / 2;
        r.right = r.left + c.sx - 1;
        r.bottom = c.cy + c.sy - c.sy / 2 - 1;
    }
    return r;
}

CentreForm centreOf(int shape, const Range& r)
{
    CentreForm c;
    c.cx = (r.left + r.right) / 2;
    c.cy = (r.top + r.bottom) / 2;
    // Both edges belong to the range, hence the + 1: 7..13 is 7 wide, and half of that is radius
    // 3, which rangeOf turns back into 7..13.
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    c.sx = shape == kEllipseCentre ? w / 2 : w;
    c.sy = shape == kEllipseCentre ? h / 2 : h;
    return c;
}

Range ordered(Range r)
{
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    return r;
}

} // namespace exactarea
