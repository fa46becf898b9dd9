/*
 * Turns rectangles, ellipses and polygons into masks, and merges masks or traces their outline.
 * The shape functions feed raw runs, in any order and possibly overlapping, to a MaskBuilder,
 * which clips them to the coordinate window from kCoordMin to kCoordMax. Its build step sorts and
 * merges them into a Mask: one flat array of runs plus a table of where each row starts. Lookups
 * and outline tracing rely on the order and separation that build establishes.
 */
#include "mask.h"

#include <algorithm>
#include <cmath>

namespace opxaoi {

std::span<const Span> Mask::row(int32_t y) const
{
    // The table has one entry more than there are rows, so its size less one is the row count. The
    // difference is taken in 64 bits so that an extreme y cannot overflow.
    if (m_spans.empty() || y < m_top || int64_t(y) - m_top >= static_cast<int64_t>(m_rowStart.size()) - 1)
        return {};
    size_t i = static_cast<size_t>(y - m_top);
    // Row i owns the runs from its own start up to the next row's start. With starts 0, 2, 2, 3
    // the first row has two runs, the second none and the third one.
    return std::span<const Span>(m_spans.data() + m_rowStart[i], m_rowStart[i + 1] - m_rowStart[i]);
}

bool Mask::contains(int32_t x, int32_t y) const
{
    auto runs = row(y);
    // Finds the first run that begins right of x; only the run before it can contain x. For runs 2
    // to 4 and 8 to 9 and x = 5, the search stops at 8 to 9, and 2 to 4 ends too early.
    auto it = std::upper_bound(runs.begin(), runs.end(), x, [](int32_t v, const Span& s) { return v < s.x0; });
    return it != runs.begin() && std::prev(it)->x1 >= x;
}

int64_t Mask::pixelCount() const
{
    int64_t n = 0;
    for (const Span& s : m_spans)
        n += int64_t(s.x1) - s.x0 + 1;
    return n;
}

MaskBuilder::MaskBuilder(int32_t top, int32_t bottom)
{
    top = std::max(top, kCoordMin);
    bottom = std::min(bottom, kCoordMax);
    m_top = top;
    // A range that is reversed or wholly outside the window leaves no rows, so add ignores
    // everything and build gives an empty mask.
    if (bottom >= top)
        m_rows.resize(static_cast<size_t>(int64_t(bottom) - top + 1));
}

void MaskBuilder::add(int32_t y, int32_t x0, int32_t x1)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y < m_top || int64_t(y) - m_top >= static_cast<int64_t>(m_rows.size()))
        return;
    x0 = std::max(x0, kCoordMin);
    x1 = std::min(x1, kCoordMax);
    // Checked again after clamping: a run entirely outside the window has its ends reversed by the
    // clamp and is dropped here, not painted on the border.
    if (x0 > x1)
        return;
    m_rows[static_cast<size_t>(y - m_top)].push_back({x0, x1});
}

void MaskBuilder::addMask(const Mask& mask)
{
    if (mask.empty())
        return;
    RECT b = mask.bounds();
    for (int32_t y = b.top; y <= b.bottom; ++y)
        for (const Span& s : mask.row(y))
            add(y, s.x0, s.x1);
}

// Empties the rows as it reads them, so a builder yields its mask once; a second call would return
// an empty one.
Mask MaskBuilder::build()
{
    Mask m;
    size_t first = 0;
    while (first < m_rows.size() && m_rows[first].empty())
        ++first;
    size_t last = m_rows.size();
    while (last > first && m_rows[last - 1].empty())
        --last;
    if (first == last)
        return m;
    // Empty rows at both ends are trimmed, so the first and last rows of a non-empty mask always
    // have runs. With top 10 and only rows 1 to 3 of five filled, the mask spans 11 to 13.
    m.m_top = m_top + static_cast<int32_t>(first);
    m.m_rowStart.reserve(last - first + 1);
    // Left and right start reversed so that the first non-empty row sets both.
    m.m_bounds = RECT {kCoordMax, m.m_top, kCoordMin, m_top + static_cast<int32_t>(last) - 1};
    for (size_t i = first; i < last; ++i) {
        m.m_rowStart.push_back(static_cast<uint32_t>(m.m_spans.size()));
        auto& runs = m_rows[i];
        std::sort(runs.begin(), runs.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
        // The size test keeps a run from merging with the last run of the previous row. Runs 1 to
        // 3 and 4 to 6 become 1 to 6, while 1 to 3 and 5 to 6 stay apart. Taking the larger end
        // matters when a run lies inside the one before.
        for (const Span& s : runs) {
            // Runs that overlap or touch become one, so every row holds
            // disjoint, separated runs in order.
            if (m.m_spans.size() > m.m_rowStart.back() && int64_t(s.x0) <= int64_t(m.m_spans.back().x1) + 1)
                m.m_spans.back().x1 = std::max(m.m_spans.back().x1, s.x1);
            else
                m.m_spans.push_back(s);
        }
        if (m.m_spans.size() > m.m_rowStart.back()) {
            m.m_bounds.left = std::min<LONG>(m.m_bounds.left, m.m_spans[m.m_rowStart.back()].x0);
            m.m_bounds.right = std::max<LONG>(m.m_bounds.right, m.m_spans.back().x1);
        }
        runs = {};
    }
    // The closing entry gives the last row its end.
    m.m_rowStart.push_back(static_cast<uint32_t>(m.m_spans.size()));
    return m;
}

Mask rectangleMask(const RECT& r)
{
    RECT n {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
    MaskBuilder b(n.top, n.bottom);
    // Only rows inside the window are visited, so a huge rectangle costs no more than the window's
    // height.
    for (int64_t y = std::max<int64_t>(n.top, kCoordMin); y <= std::min<int64_t>(n.bottom, kCoordMax); ++y)
        b.add(static_cast<int32_t>(y), n.left, n.right);
    return b.build();
}

Mask ellipseMask(double cx, double cy, double a, double b, double angle)
{
    // Written as a negated comparison so that a NaN axis is refused along with zero and negative
    // ones.
    if (!(a > 0) || !(b > 0) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(angle))
        return {};
    // Angles within a hair of a quarter turn are taken as exact, so that an
    // upright ellipse comes out mirror-symmetric.
    const double quarter = M_PI / 2;
    double k = std::round(angle / quarter);
    if (std::fabs(angle - k * quarter) < 0.005)
        angle = k * quarter;
    double c = std::cos(angle), s = std::sin(angle);
    // Exact values replace cos and sin, which would leave a tiny residue at a quarter turn and
    // tilt the ellipse slightly. The sign of the sine is dropped for three quarters, which is
    // harmless because an ellipse looks the same after a half turn.
    if (std::fabs(angle - k * quarter) == 0) {
        int q = static_cast<int>(std::fmod(std::fabs(k), 4.0));
        c = (q == 0) ? 1 : (q == 2 ? -1 : 0);
        s = (q == 1 || q == 3) ? 1 : 0;
    }
    // Inside: A u^2 + B u v + C v^2 <= 1 for offsets (u, v) from the centre.
    const double A = c * c / (a * a) + s * s / (b * b);
    const double B = 2 * c * s * (1 / (a * a) - 1 / (b * b));
    const double C = s * s / (a * a) + c * c / (b * b);
    const double eps = 1e-9;
    const double det = 4 * A * C - B * B;
    // The largest v at which the quadratic in u still has a solution. For radii 5 and 3 at angle
    // 0, A is 1/25, C is 1/9 and B is 0, which gives 3.
    const double vmax = std::sqrt(4 * A / det);
    int64_t y0 = static_cast<int64_t>(std::ceil(cy - vmax - eps));
    int64_t y1 = static_cast<int64_t>(std::floor(cy + vmax + eps));
    y0 = std::max<int64_t>(y0, kCoordMin);
    y1 = std::min<int64_t>(y1, kCoordMax);
    if (y0 > y1)
        return {};
    MaskBuilder mb(static_cast<int32_t>(y0), static_cast<int32_t>(y1));
    for (int64_t y = y0; y <= y1; ++y) {
        double v = static_cast<double>(y) - cy;
        // Solves the inside condition for u on this row. With the same radii, v = 0 gives a
        // discriminant of 0.16 and u from -5 to 5; v = 3 gives a single point.
        double disc = B * B * v * v - 4 * A * (C * v * v - 1);
        if (disc < 0) {
            // At the very top and bottom rounding can push the discriminant just below zero; such
            // a row is kept as a touching point.
            if (disc < -eps)
                continue;
            disc = 0;
        }
        double root = std::sqrt(disc);
        double u0 = (-B * v - root) / (2 * A);
        double u1 = (-B * v + root) / (2 * A);
        double xa = std::ceil(cx + u0 - eps), xb = std::floor(cx + u1 + eps);
        if (xa > xb)
            continue;
        // Clamped while still double, because converting a value that does not fit an int32_t is
        // undefined.
        xa = std::max<double>(xa, kCoordMin);
        xb = std::min<double>(xb, kCoordMax);
        if (xa <= xb)
            mb.add(static_cast<int32_t>(y), static_cast<int32_t>(xa), static_cast<int32_t>(xb));
    }
    return mb.build();
}

namespace {

int32_t clampCoord(int64_t v)
{
    // Clamps to one step beyond the window, not to its edge, so a run wholly outside stays outside
    // and add discards it.
    return static_cast<int32_t>(std::clamp<int64_t>(v, kCoordMin - 1, kCoordMax + 1));
}

// Pixels the straight edge from p to q passes through (Bresenham), a run
// per row.
void addEdgePixels(MaskBuilder& b, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    auto outside = [](int64_t v) { return v < kCoordMin || v > kCoordMax; };
    if (outside(x0) || outside(y0) || outside(x1) || outside(y1)) {
        // An edge reaching far out: cover, row by row inside the window,
        // the columns it crosses, instead of walking every pixel.
        if (y0 == y1) {
            b.add(clampCoord(y0), clampCoord(x0), clampCoord(x1));
            return;
        }
        const int64_t ya = std::max(std::min(y0, y1), int64_t(kCoordMin));
        const int64_t yb = std::min(std::max(y0, y1), int64_t(kCoordMax));
        const double slope = double(x1 - x0) / double(y1 - y0);
        const double xmin = double(std::min(x0, x1)), xmax = double(std::max(x0, x1));
        // Each row covers the stretch of the edge between half a row above and half a row below,
        // limited to the edge's own ends. With slope 4 from (0, 0), row 0 gets 0 to 2 and row 1
        // gets 2 to 6, so the outline has no gaps.
        for (int64_t y = ya; y <= yb; ++y) {
            double xa = std::clamp(x0 + (double(y) - 0.5 - y0) * slope, xmin, xmax);
            double xb = std::clamp(x0 + (double(y) + 0.5 - y0) * slope, xmin, xmax);
            if (xa > xb)
                std::swap(xa, xb);
            xa = std::clamp(std::round(xa), double(kCoordMin) - 1, double(kCoordMax) + 1);
            xb = std::clamp(std::round(xb), double(kCoordMin) - 1, double(kCoordMax) + 1);
            b.add(static_cast<int32_t>(y), static_cast<int32_t>(xa), static_cast<int32_t>(xb));
        }
        return;
    }
    const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // From (0, 0) to (3, 1) the error starts at 2; the walk steps right, then diagonally, then
    // right, giving 0 to 1 on row 0 and 2 to 3 on row 1. An edge whose ends coincide adds one
    // pixel.
    int64_t err = dx - dy;
    int64_t x = x0, y = y0, runStart = x0;
    for (;;) {
        if (x == x1 && y == y1) {
            b.add(clampCoord(y), clampCoord(runStart), clampCoord(x));
            return;
        }
        const int64_t e2 = 2 * err;
        int64_t nx = x, ny = y;
        if (e2 > -dy) {
            err -= dy;
            nx += sx;
        }
        if (e2 < dx) {
            err += dx;
            ny += sy;
        }
        // The run is flushed when the row changes. On a leftward edge its start is the larger
        // column, which add swaps.
        if (ny != y) {
            b.add(clampCoord(y), clampCoord(runStart), clampCoord(x));
            runStart = nx;
        }
        x = nx;
        y = ny;
    }
}

} // namespace

Mask polygonMask(std::span<const POINT> pts)
{
    if (pts.empty())
        return {};
    int64_t top = pts[0].y, bottom = pts[0].y;
    for (const POINT& p : pts) {
        top = std::min<int64_t>(top, p.y);
        bottom = std::max<int64_t>(bottom, p.y);
    }
    top = std::max<int64_t>(top, kCoordMin);
    bottom = std::min<int64_t>(bottom, kCoordMax);
    if (top > bottom)
        return {};
    MaskBuilder mb(static_cast<int32_t>(top), static_cast<int32_t>(bottom));
    const size_t n = pts.size();
    // Interior: crossings of each pixel-centre row with the edges, taking
    // every edge as half-open in y so a vertex is counted once.
    std::vector<std::vector<double>> crossings(static_cast<size_t>(bottom - top + 1));
    // One or two points enclose nothing and get only their outline.
    for (size_t i = 0; i < n && n >= 3; ++i) {
        const POINT& p = pts[i];
        const POINT& q = pts[(i + 1) % n];
        if (p.y == q.y)
            continue;
        int64_t ya = std::min(p.y, q.y), yb = std::max(p.y, q.y);
        double slope = double(int64_t(q.x) - p.x) / double(int64_t(q.y) - p.y);
        // For a square from (0, 0) to (4, 4), rows 0 to 3 get crossings at 0 and 4. Row 4 gets
        // none and is filled by the outline edges below.
        for (int64_t y = std::max(ya, top); y < yb && y <= bottom; ++y)
            crossings[static_cast<size_t>(y - top)].push_back(p.x + (double(y) - p.y) * slope);
    }
    for (size_t r = 0; r < crossings.size(); ++r) {
        auto& xs = crossings[r];
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // The tolerance keeps a pixel centre lying on an edge despite rounding: a crossing at
            // 2.0000000001 still admits column 2.
            double xa = std::ceil(xs[i] - 1e-9), xb = std::floor(xs[i + 1] + 1e-9);
            if (xa <= xb)
                mb.add(static_cast<int32_t>(top + int64_t(r)), clampCoord(int64_t(xa)), clampCoord(int64_t(xb)));
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const POINT& p = pts[i];
        // The index wraps to close the polygon. A single point becomes an edge to itself, and two
        // points are walked both ways, which build merges.
        const POINT& q = pts[(i + 1) % n];
        addEdgePixels(mb, p.x, p.y, q.x, q.y);
    }
    return mb.build();
}

Mask unionMask(const Mask& a, const Mask& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    // The range spans both masks, so rows between two separate pieces stay in the result as empty
    // rows.
    MaskBuilder mb(std::min(a.bounds().top, b.bounds().top), std::max(a.bounds().bottom, b.bounds().bottom));
    mb.addMask(a);
    mb.addMask(b);
    return mb.build();
}

// Walks the outer boundary of the piece containing the first pixel of the top row, clockwise.
// Holes and pieces not connected to it add no points.
std::vector<POINT> traceOutline(const Mask& mask)
{
    std::vector<POINT> out;
    if (mask.empty())
        return out;
    const RECT bb = mask.bounds();
    // Indexing the first run is valid because build trims empty rows from the top.
    const POINT start {mask.row(bb.top)[0].x0, bb.top};
    out.push_back(start);
    // Neighbours clockwise on screen (y grows downwards), starting west.
    static const int dx[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    static const int dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    auto dirOf = [](int ddx, int ddy) {
        for (int d = 0; d < 8; ++d)
            if (dx[d] == ddx && dy[d] == ddy)
                return d;
        return 0;
    };
    POINT c = start;
    int back = 0; // the start pixel's west neighbour is outside (scan order)
    POINT firstStepPos {};
    int firstStepBack = -1;
    // A bound on the steps, so the loop ends even if the closing test below never matches.
    const int64_t limit = 4 * mask.pixelCount() + 16;
    for (int64_t iter = 0; iter < limit; ++iter) {
        int found = -1;
        // The sweep starts just after a neighbour known to be outside, so the first covered pixel
        // found is the next one along the boundary.
        for (int k = 1; k <= 8; ++k) {
            int d = (back + k) % 8;
            if (mask.contains(c.x + dx[d], c.y + dy[d])) {
                found = d;
                break;
            }
        }
        if (found < 0)
            break; // a single pixel
        int prevDir = (found + 7) % 8;
        POINT p {c.x + dx[found], c.y + dy[found]};
        // The neighbour swept just before p is outside; seen from p it is
        // where the next sweep starts.
        int newBack = dirOf(c.x + dx[prevDir] - p.x, c.y + dy[prevDir] - p.y);
        c = p;
        back = newBack;
        // Reaching the start pixel is not enough to stop, since a thin part can pass through it
        // more than once. The walk ends when the first step repeats with the same position and
        // direction. For two pixels side by side it goes right, back and right again; the second
        // visit to the start is then removed, leaving two points.
        if (firstStepBack < 0) {
            firstStepPos = c;
            firstStepBack = back;
        } else if (c.x == firstStepPos.x && c.y == firstStepPos.y && back == firstStepBack) {
            out.pop_back(); // the start pixel, reached again
            break;
        }
        out.push_back(c);
    }
    return out;
}

} // namespace opxaoi
