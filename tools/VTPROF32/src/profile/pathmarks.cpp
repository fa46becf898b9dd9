// Ticks, hit codes and the edit rectangle's limits of a profile path.
#include "pathmarks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vtprof {

namespace {

// Half a unit away from zero, then toward zero: rounding that treats the
// two signs alike.
int roundAway(double v)
{
    // The cast cuts toward zero, so the half must carry the sign: -2.5 becomes -3, as 2.5 becomes
    // 3.
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

RECT normalised(const RECT& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Right and bottom edges excluded, as the window system's rectangles.
bool inside(LONG left, LONG top, LONG right, LONG bottom, POINT p)
{
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

bool within(LONG v, LONG low, LONG high)
{
    // Both limits count as inside, unlike the rectangles of inside().
    return v >= low && v <= high;
}

WORD hitLine(const RECT& r, POINT p, int tol)
{
    // The start is tested before the end, so where the two squares overlap on a short line the
    // start wins. `r` is the path as drawn: left and top are the start even when they are the
    // larger values.
    if (within(p.x, r.left - tol, r.left + tol) && within(p.y, r.top - tol, r.top + tol))
        return kHitStart;
    if (within(p.x, r.right - tol, r.right + tol) && within(p.y, r.bottom - tol, r.bottom + tol))
        return kHitEnd;
    const double dx = double(r.right) - r.left, dy = double(r.bottom) - r.top;
    double a;
    if (dy == 0) {
        a = double(p.y) - r.top + 1;
    } else if (dx == 0) {
        a = double(p.x) - r.left + 1;
    } else {
        // The horizontal distance from the line; for a steep line's far
        // side the vertical one.
        a = (double(p.y) - r.top) / dy * dx + r.left - p.x;
        // On a flat line the horizontal distance grows large close to the line. For
        // (0,0)-(100,50), tolerance 8 and point (40,25) it is 50 - 40 = 10, a miss; the vertical
        // distance 20 - 25 = -5 then makes it a hit.
        if (a < -tol || a > tol)
            a = (double(p.x) - r.left) / dx * dy + r.top - p.y;
    }
    // The distance is to the endless line; points beyond its ends were already turned away by the
    // widened rectangle in HitTestPath.
    return a > -tol && a < tol ? kHitWhole : kHitNone;
}

// A band of rows (thick type 1); for columns the caller exchanges the axes
// of the rectangle, the point and the answer.
WORD hitRows(const RECT& r, POINT p, int tol)
{
    const LONG height = r.bottom - r.top + 1;
    // A thin band leaves the middle to the whole-band move.
    const int f = height < 2 * tol ? tol : height < 3 * tol ? tol / 2 : 0;
    // The sides come before top and bottom, so a corner of the band counts as left or right.
    if (within(p.x, r.left - tol, r.left + tol))
        return kHitLeft;
    if (within(p.x, r.right - tol, r.right + tol))
        return kHitRight;
    // With tolerance 8, a band 20 rows high has f = 4: the top grip reaches from top - 8 to top +
    // 4 and the bottom grip from bottom - 4 to bottom + 8, leaving rows between for the move. At
    // 12 rows f is 8 and the grips stop at the edges themselves.
    if (within(p.y, r.top - tol, r.top + tol - f))
        return kHitTop;
    if (p.y < r.bottom + f - tol || p.y > r.bottom + tol)
        return kHitWhole;
    return kHitBottom;
}

WORD transposedHit(WORD hit)
{
    // Undoes the exchange of axes made by the caller: a hit on the left of the exchanged band is a
    // hit on the top of the real one. Whole and none have no direction and pass through.
    switch (hit) {
    case kHitLeft:
        return kHitTop;
    case kHitTop:
        return kHitLeft;
    case kHitRight:
        return kHitBottom;
    case kHitBottom:
        return kHitRight;
    default:
        return hit;
    }
}

WORD hitCircle(const RECT& wide, POINT p)
{
    const LONG l = wide.left, t = wide.top, rt = wide.right, b = wide.bottom;
    // A quarter of the widened rectangle on each side forms the grips, the inner half the move:
    // from 0 to 80, f is 20 and the move zone runs from 20 to 59. When f is 0 the corner, left and
    // right zones are empty.
    const LONG f = (rt - l) / 4, g = (b - t) / 4;
    const LONG w = rt - l, h = b - t;
    struct Zone {
        LONG left, top, right, bottom;
        WORD hit;
    };
    // Corners and sides share the codes of the line and the band: kHitLeft is the top-left corner
    // here, kHitTop the top-right, kHitRight the bottom-right, and kHitBottom the bottom side.
    // ApplyDrag reads them the same way for a circle, so the two must change together. The zones
    // do not overlap, so their order is free.
    const Zone zones[] = {
        {l + f, t + g, rt - f, b - g, kHitWhole},
        {l + f, t - g, rt - f, t + g, kHitCircleTopSide},
        {l + f, t - g + h, rt - f, t + g + h, kHitBottom},
        {l - f, t + g, l + f, b - g, kHitCircleLeftSide},
        {l - f + w, t + g, l + f + w, b - g, kHitCircleRightSide},
        {l - f, t - g, l + f, t + g, kHitLeft},
        {l - f + w, t - g, l + f + w, t + g, kHitTop},
        {l - f, t - g + h, l + f, t + g + h, kHitCircleBottomLeft},
        {l - f + w, t - g + h, l + f + w, t + g + h, kHitRight},
    };
    for (const Zone& z : zones)
        if (inside(z.left, z.top, z.right, z.bottom, p))
            return z.hit;
    return kHitNone;
}

// One coordinate pair of the edit rectangle into 0 ... limit - 1: the first
// pulls the second along, then the second pulls the first.
void clampPair(LONG& first, LONG& second, int limit)
{
    const LONG high = limit - 1;
    // Both coordinates shift by the same amount, which keeps the size: with limit 100, (-5, 20)
    // becomes (0, 25), and (110, 120) becomes (99, 109), then (89, 99) below.
    if (first < 0) {
        second -= first;
        first = 0;
    } else if (first > high) {
        second -= first - high;
        first = high;
    }
    if (second < 0) {
        first -= second;
        second = 0;
    } else if (second > high) {
        first -= second - high;
        second = high;
    }
    // Needed when the pair is wider than the image: (-10, 120) with limit 100 leaves the steps
    // above as (-31, 99) and ends as (0, 99). The inner max keeps the bounds in order for a limit
    // of 0.
    first = std::clamp<LONG>(first, 0, std::max<LONG>(high, 0));
}

// A pair that must keep first < second: one apart, pushed up at the
// image's start.
void keepApart(LONG& first, LONG& second)
{
    if (first < second)
        return;
    // The second coordinate is the fixed one: (5, 5) becomes (4, 5). At the start there is no room
    // below, so (0, 0) becomes (0, 1).
    first = second - 1;
    if (first < 0) {
        first = second;
        second = second + 1;
    }
}

void shiftInto(LONG& a, LONG& b, int limit)
{
    // Only `a` is tested; `b` follows by the same amount and may end outside, so the caller
    // repeats the call with the two exchanged.
    const LONG high = limit - 1;
    if (a < 0) {
        b -= a;
        a = 0;
    } else if (a > high) {
        b -= a - high;
        a = high;
    }
}

} // namespace

// ---- Ticks ----------------------------------------------------------------------

TickSpan TickSpanOf(int dx, int dy)
{
    TickSpan s;
    // The strict comparison sends diagonals to the other branch and ensures that dx is not 0 in
    // this one.
    s.alongX = std::abs(dy) < std::abs(dx);
    if (s.alongX) {
        const double o = double(dy) / dx;
        const int u = static_cast<int>(4 * o);
        // A sloping tick is made shorter in its main direction so that its length stays nearly
        // even. For dx 100 and dy 50, o is 0.5 and u is 2, giving t = 8 and r = 4: a tick from
        // (-4, 8) to (4, -8), at right angles to the path.
        s.t = 10 - std::abs(u);
        s.r = roundAway(o * s.t);
    } else {
        // dy is 0 here only when dx is 0 too; callers must exclude that case, as SegmentTick and
        // OutlineTick do.
        const double o = double(dx) / dy;
        const int u = static_cast<int>(4 * o);
        s.r = 10 - std::abs(u);
        s.t = roundAway(o * s.r);
    }
    return s;
}

CursorTick TickAt(POINT at, int dx, int dy, bool half)
{
    const TickSpan s = TickSpanOf(dx, dy);
    CursorTick tick;
    tick.from = {at.x - s.r, at.y + s.t};
    // A half tick ends on the path and so stands on one side of it.
    tick.to = half ? at : POINT {at.x + s.r, at.y - s.t};
    tick.edgeStep = s.alongX ? POINT {1, 0} : POINT {0, 1};
    return tick;
}

bool SegmentTick(POINT p1, POINT p2, int index, int n, bool half, CursorTick& out)
{
    // Index 0 belongs to the left end, as in the relative path of OpenProfileArea. A line drawn
    // from (100,0) to (0,0) with 101 samples has index 25 at x = 25.
    if (p2.x < p1.x)
        std::swap(p1, p2);
    const int dx = p2.x - p1.x, dy = p2.y - p1.y;
    // Two equal ends give the tick no direction, and a single sample would divide by 0 below.
    if ((dx == 0 && dy == 0) || n < 2)
        return false;
    const double f = double(index) / (n - 1);
    const POINT at {p1.x + static_cast<LONG>(dx * f), p1.y + static_cast<LONG>(dy * f)};
    out = TickAt(at, dx, dy, half);
    return true;
}

bool OutlineTick(std::span<const POINT> outline, int index, int n, bool half, CursorTick& out)
{
    const size_t m = outline.size();
    if (m < 3 || n < 1 || index < 0)
        return false;
    // The samples are spread evenly over the outline's points: with 200 points and 100 samples,
    // index 50 falls on point 100. The multiplication is done in double, and the cap holds an
    // index of n or more on the last point.
    size_t k = std::min(static_cast<size_t>(double(m) * index / n), m - 1);
    // The direction is taken over three points, as a single pixel step could only give multiples
    // of 45 degrees. For k below 3 the unsigned subtraction wraps, and the next lines replace it:
    // points 0 to 2 all get the tick of point 2.
    size_t back = k - 3;
    if (k <= 2) {
        back = 0;
        k = 2;
    }
    const int dx = outline[k].x - outline[back].x, dy = outline[k].y - outline[back].y;
    if (dx == 0 && dy == 0)
        return false;
    out = TickAt(outline[k], dx, dy, half);
    return true;
}

int DensifyPolyline(const POINT* v, int count, POINT* out, int capacity)
{
    int written = 0;
    // Each segment writes its start but not its end, which the next one starts with; the last
    // vertex is therefore not written. (0,0), (4,2), (4,4) give (0,0), (1,1), (2,1), (3,2), (4,2),
    // (4,3). Output stops when the capacity is reached.
    for (int j = 0; j + 1 < count && written < capacity; ++j) {
        const LONG dx = v[j + 1].x - v[j].x, dy = v[j + 1].y - v[j].y;
        // A repeated vertex has no length and would give no point in the loops below, so it is
        // written once here.
        if (dx == 0 && dy == 0) {
            out[written++] = v[j];
            continue;
        }
        const LONG n = std::abs(dx), c = std::abs(dy);
        const LONG sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        // Stepping along the longer axis leaves no gaps between points. The other offset is
        // rounded as a positive number and signed afterwards, so mirrored segments give mirrored
        // points.
        if (c < n) {
            for (LONG k = 0; k < n && written < capacity; ++k)
                out[written++] = {v[j].x + k * sx, v[j].y + sy * static_cast<LONG>(double(k) * c / n + 0.5)};
        } else {
            for (LONG k = 0; k < c && written < capacity; ++k)
                out[written++] = {v[j].x + sx * static_cast<LONG>(double(k) * n / c + 0.5), v[j].y + k * sy};
        }
    }
    return written;
}

std::vector<POINT> DensifyPolyline(std::span<const POINT> vertices, size_t capacity)
{
    std::vector<POINT> out(capacity);
    // The pointer version counts in int, so a larger capacity is cut to the largest int before the
    // cast.
    const int cap = static_cast<int>(std::min<size_t>(capacity, 0x7FFFFFFF));
    out.resize(
        static_cast<size_t>(DensifyPolyline(vertices.data(), static_cast<int>(vertices.size()), out.data(), cap)));
    return out;
}

// ---- Hit testing ----------------------------------------------------------------

int PathTolerance(const RECT& path)
{
    const int a = std::max<int>(std::abs(path.right - path.left) / 4, 1);
    const int b = std::max<int>(std::abs(path.bottom - path.top) / 4, 1);
    // Each side offers a quarter of its length, from 1 to 8, and the larger offer counts: a path
    // 100 by 0 gets 8 and stays easy to grip, one 12 by 4 gets 3.
    return std::max(std::min(a, 8), std::min(b, 8));
}

WORD HitTestPath(const PathShape& shape, const RECT& path, POINT p)
{
    const RECT n = normalised(path);
    // A free form can only be moved whole, and only once it is complete. Its bounding box is
    // tested without tolerance.
    if (shape.geometry == ProfileGeometry::FreeForm)
        return shape.freeFormComplete && inside(n.left, n.top, n.right, n.bottom, p) ? kHitWhole : kHitNone;
    const int tol = PathTolerance(path);
    const RECT wide {n.left - tol, n.top - tol, n.right + tol, n.bottom + tol};
    if (!inside(wide.left, wide.top, wide.right, wide.bottom, p))
        return kHitNone;
    if (shape.geometry == ProfileGeometry::Circle)
        return hitCircle(wide, p);
    switch (shape.thickType) {
    case ThickType::Horizontal:
        return hitRows(n, p, tol);
    case ThickType::Vertical:
        // Columns are tested as rows: the axes of rectangle and point are exchanged, and
        // transposedHit turns the answer back.
        return transposedHit(hitRows({n.top, n.left, n.bottom, n.right}, {p.y, p.x}, tol));
    default:
        // The line gets the path as drawn, because ordering its edges would lose which end is the
        // start and which way it slopes.
        return hitLine(path, p, tol);
    }
}

// ---- Editing --------------------------------------------------------------------

void ApplyDrag(RECT& e, const PathShape& shape, WORD hit, int dx, int dy, bool shift)
{
    if (shape.geometry != ProfileGeometry::Circle) {
        if (shift && shape.thickType == ThickType::Horizontal)
            dx = 0;
        if (shift && shape.thickType == ThickType::Vertical)
            dy = 0;
        // For lines and bands the code is a set of bits, 1 left, 2 top, 4 right and 8 bottom, so
        // one code can move several edges. The circle's codes are compared whole below. Nothing is
        // held inside the image here; ClampEditRect does that.
        if (hit & 1)
            e.left += dx;
        if (hit & 4)
            e.right += dx;
        if (hit & 2)
            e.top += dy;
        if (hit & 8)
            e.bottom += dy;
        return;
    }
    switch (hit) {
    case kHitCircleLeftSide:
        e.left += dx;
        return;
    case kHitCircleRightSide:
        e.right += dx;
        return;
    case kHitCircleTopSide:
        e.top += dy;
        return;
    case kHitBottom:
        e.bottom += dy;
        return;
    case kHitWhole:
        e.left += dx;
        e.right += dx;
        e.top += dy;
        e.bottom += dy;
        return;
    case kHitLeft: // top-left
        e.left += dx;
        // Shift makes the box square on the horizontal movement and ignores dy; the opposite
        // corner stands still. (0,0)-(40,40) moved by dx 10 gets left 10 and top 40 + 10 - 40 =
        // 10. The left edge must move first, as the new width sets the top.
        e.top = shift ? e.bottom + e.left - e.right : e.top + dy;
        return;
    case kHitTop: // top-right
        e.right += dx;
        e.top = shift ? e.bottom - (e.right - e.left) : e.top + dy;
        return;
    case kHitCircleBottomLeft:
        e.left += dx;
        e.bottom = shift ? e.top + (e.right - e.left) : e.bottom + dy;
        return;
    case kHitRight: // bottom-right
        e.right += dx;
        e.bottom = shift ? e.top + e.right - e.left : e.bottom + dy;
        return;
    default:
        return;
    }
}

void ClampEditRect(RECT& e, int width, int height, ThickType thickType)
{
    // Both pairs go inside the image first, because keepApart relies on coordinates already in
    // range.
    clampPair(e.left, e.right, width);
    clampPair(e.top, e.bottom, height);
    switch (thickType) {
    case ThickType::Horizontal:
        // A band of rows needs two different columns but may be a single row high; edges dragged
        // past each other meet on the bottom row.
        keepApart(e.left, e.right);
        if (e.bottom < e.top)
            e.top = e.bottom;
        break;
    case ThickType::Vertical:
        keepApart(e.top, e.bottom);
        if (e.right < e.left)
            e.left = e.right;
        break;
    default:
        // A line may be exactly vertical or horizontal, so the ends are parted only when they
        // coincide on both axes.
        if (e.left == e.right && e.top == e.bottom)
            keepApart(e.left, e.right);
        break;
    }
}

void ClampKeyMove(RECT& p, int width, int height)
{
    // Each edge in turn pulls its partner along, so the size is kept and a path drawn from right
    // to left works too. With width 100, left 95 and right 105 become 89 and 99. Unlike clampPair,
    // a path wider than the image is not cut.
    shiftInto(p.left, p.right, width);
    shiftInto(p.right, p.left, width);
    shiftInto(p.top, p.bottom, height);
    shiftInto(p.bottom, p.top, height);
}

POINT LimitPolylineMove(std::span<const POINT> vertices, int width, int height, int dx, int dy)
{
    if (vertices.empty())
        return {0, 0};
    LONG left = vertices[0].x, right = left, top = vertices[0].y, bottom = top;
    for (const POINT& v : vertices) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
    }
    // With width 100 and vertices from x = 10 to 90, dx is held between -10 and 9. The bounds
    // always include 0, so a polyline already sticking out on one side can move back but no
    // further out. One offset serves all vertices, which keeps the shape.
    const LONG x = std::clamp<LONG>(dx, std::min<LONG>(-left, 0), std::max<LONG>(width - 1 - right, 0));
    const LONG y = std::clamp<LONG>(dy, std::min<LONG>(-top, 0), std::max<LONG>(height - 1 - bottom, 0));
    return {x, y};
}

} // namespace vtprof
