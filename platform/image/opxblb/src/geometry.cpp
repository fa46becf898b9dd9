#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace opxblb {

namespace {

const int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Direction index of the step (dx, dy), -1 for none.
const int kDirOf[3][3] = {{5, 6, 7}, {4, -1, 0}, {3, 2, 1}};

// Fills the `from` region around `start` with `to`, a row span at a time:
// each span is widened to its ends on its row, and the `from` spans of the
// rows above and below that touch it (with the diagonal neighbours when
// `eight`) are queued by their first pixel.
void flood(std::vector<uint8_t>& w, int W, int H, int start, uint8_t from, uint8_t to, bool eight,
    std::vector<int>& stack, double* count)
{
    uint8_t* p = w.data();
    stack.clear();
    stack.push_back(start);
    const int reach = eight ? 1 : 0;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (p[i] != from)
            continue;
        const int y = i / W;
        uint8_t* row = p + size_t(y) * size_t(W);
        int x0 = i - y * W, x1 = x0;
        while (x0 > 0 && row[x0 - 1] == from)
            --x0;
        while (x1 + 1 < W && row[x1 + 1] == from)
            ++x1;
        std::fill(row + x0, row + x1 + 1, to);
        if (count)
            *count += x1 - x0 + 1;
        const int a = std::max(0, x0 - reach), b = std::min(W - 1, x1 + reach);
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= H)
                continue;
            const uint8_t* r = p + size_t(ny) * size_t(W);
            for (int x = a; x <= b; ++x)
                if (r[x] == from && (x == a || r[x - 1] != from))
                    stack.push_back(ny * W + x);
        }
    }
}

} // namespace

void LocalMask::build(const Object& o, const Run* runs, size_t n)
{
    ox = o.box.left - 1;
    oy = o.box.top - 1;
    W = o.box.right - o.box.left + 3;
    H = o.box.bottom - o.box.top + 3;
    m.assign(size_t(W) * size_t(H), 0);
    for (size_t k = 0; k < n; ++k) {
        uint8_t* row = m.data() + size_t(runs[k].y - oy) * size_t(W);
        std::fill(row + (runs[k].x0 - ox), row + (runs[k].x1 - ox) + 1, uint8_t(1));
    }
}

void fillHolesLocal(const LocalMask& L, bool connect8, std::vector<uint8_t>& filled, std::vector<uint8_t>& work,
    double* holeArea, double* holes, std::vector<int>* stackIn, bool oneRunARow)
{
    // A mask with at most one run on every row has no holes: each
    // background pixel reaches the margin along its row.
    bool simple = true;
    for (int y = 1; y + 1 < L.H && simple && !oneRunARow; ++y) {
        const uint8_t* row = L.m.data() + size_t(y) * size_t(L.W);
        int starts = 0;
        for (int x = 1; x < L.W; ++x)
            starts += row[x] & (row[x - 1] ^ 1);
        simple = starts <= 1;
    }
    if (simple) {
        filled = L.m;
        if (holeArea)
            *holeArea = 0;
        if (holes)
            *holes = 0;
        return;
    }
    std::vector<int> own;
    std::vector<int>& stack = stackIn ? *stackIn : own;
    work = L.m;
    const bool bgEight = !connect8;
    flood(work, L.W, L.H, 0, 0, 2, bgEight, stack, nullptr);
    filled.resize(work.size());
    double area = 0, count = 0;
    for (size_t i = 0; i < work.size(); ++i) {
        filled[i] = work[i] != 2;
        if (work[i] == 0)
            area += 1;
    }
    if (holes && area > 0)
        for (size_t i = 0; i < work.size(); ++i)
            if (work[i] == 0) {
                flood(work, L.W, L.H, int(i), 0, 3, bgEight, stack, nullptr);
                count += 1;
            }
    if (holeArea)
        *holeArea = area;
    if (holes)
        *holes = count;
}

void traceOutline(const std::vector<uint8_t>& m, int W, int H, int ox, int oy, std::vector<POINT>& points,
    std::vector<uint8_t>* codes)
{
    points.clear();
    if (codes)
        codes->clear();
    int start = -1;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i]) {
            start = int(i);
            break;
        }
    if (start < 0)
        return;
    int c = start;
    int kb = 4; // the pixel to the west of the first pixel in scan order is background
    int second = -1;
    LONG px = c % W + ox, py = c / W + oy;
    points.push_back(POINT {px, py});
    const long limit = 4L * W * H + 8;
    for (long step = 0; step < limit; ++step) {
        int found = -1;
        for (int j = 1; j <= 8; ++j) {
            const int k = (kb + j) & 7;
            if (m[size_t(c + kDy[k] * W + kDx[k])]) {
                found = k;
                break;
            }
        }
        if (found < 0)
            break; // a single pixel
        const int n = c + kDy[found] * W + kDx[found];
        if (c == start && n == second)
            break;
        if (second < 0)
            second = n;
        if (codes)
            codes->push_back(uint8_t(found));
        const int kp = (found + 7) & 7;
        kb = kDirOf[kDy[kp] - kDy[found] + 1][kDx[kp] - kDx[found] + 1];
        c = n;
        px += kDx[found];
        py += kDy[found];
        points.push_back(POINT {px, py});
    }
    if (points.size() > 1 && points.back().x == points.front().x && points.back().y == points.front().y)
        points.pop_back();
}

double contourOf(const std::vector<uint8_t>& m, int W, int H, int ox, int oy, std::vector<Segment>* segments,
    const int* rowLo, const int* rowHi)
{
    static const double kHalfDiag = 0.70710678118654752440;
    static const double kLen[16] = {0, kHalfDiag, kHalfDiag, 1, kHalfDiag, 2 * kHalfDiag, 1, kHalfDiag, kHalfDiag, 1,
        2 * kHalfDiag, kHalfDiag, 1, kHalfDiag, kHalfDiag, 0};
    if (segments)
        segments->clear();
    double len = 0;
    for (int y = 0; y + 1 < H; ++y) {
        const uint8_t* r0 = m.data() + size_t(y) * size_t(W);
        const uint8_t* r1 = r0 + W;
        int x0 = 0, x1 = W - 2;
        if (rowLo) {
            // Cells beyond the ends of the two rows (mask rows y and y + 1
            // are rows y - 1 and y of the box) hold only background.
            int lo = INT32_MAX, hi = INT32_MIN;
            for (int b = y - 1; b <= y; ++b)
                if (b >= 0 && b < H - 2 && rowLo[b] <= rowHi[b]) {
                    lo = std::min(lo, rowLo[b] - ox);
                    hi = std::max(hi, rowHi[b] - ox);
                }
            if (lo > hi)
                continue;
            x0 = std::max(0, lo - 1);
            x1 = std::min(W - 2, hi);
        }
        for (int x = x0; x <= x1; ++x) {
            // Eight equal bytes on both rows (all outside or all inside):
            // the seven cells they hold have no isoline.
            while (x + 8 < W) {
                uint64_t a, b;
                std::memcpy(&a, r0 + x, 8);
                std::memcpy(&b, r1 + x, 8);
                if (a != b || (a != 0 && a != 0x0101010101010101ull))
                    break;
                x += 7;
            }
            const int p = r0[x] | (r0[x + 1] << 1) | (r1[x + 1] << 2) | (r1[x] << 3);
            if (p == 0 || p == 15)
                continue;
            len += kLen[p];
            if (!segments)
                continue;
            const double X = x + ox, Y = y + oy;
            const PointD top {X + 0.5, Y}, right {X + 1, Y + 0.5}, bottom {X + 0.5, Y + 1}, left {X, Y + 0.5};
            switch (p) {
            case 1:
            case 14:
                segments->push_back({left, top});
                break;
            case 2:
            case 13:
                segments->push_back({top, right});
                break;
            case 4:
            case 11:
                segments->push_back({right, bottom});
                break;
            case 8:
            case 7:
                segments->push_back({bottom, left});
                break;
            case 3:
            case 12:
                segments->push_back({left, right});
                break;
            case 6:
            case 9:
                segments->push_back({top, bottom});
                break;
            case 5: // diagonal pair joined: the other two corners are cut off
                segments->push_back({top, right});
                segments->push_back({bottom, left});
                break;
            case 10:
                segments->push_back({left, top});
                segments->push_back({right, bottom});
                break;
            default:
                break;
            }
        }
    }
    return len;
}

double chordThrough(const std::vector<Segment>& contour, double cx, double cy, double theta)
{
    const double dx = std::cos(theta), dy = std::sin(theta);
    const double nx = -dy, ny = dx;
    double tmax = -1e300, tmin = 1e300;
    for (const Segment& g : contour) {
        const double ax = g.a.x - cx, ay = g.a.y - cy, bx = g.b.x - cx, by = g.b.y - cy;
        const double s0 = nx * ax + ny * ay, s1 = nx * bx + ny * by;
        if ((s0 > 0 && s1 > 0) || (s0 < 0 && s1 < 0))
            continue;
        const double ta = dx * ax + dy * ay, tb = dx * bx + dy * by;
        if (s0 == s1) {
            tmax = std::max({tmax, ta, tb});
            tmin = std::min({tmin, ta, tb});
            continue;
        }
        const double t = ta + (tb - ta) * s0 / (s0 - s1);
        tmax = std::max(tmax, t);
        tmin = std::min(tmin, t);
    }
    return tmax >= tmin ? tmax - tmin : 0.0;
}

namespace {

// A number that grows with the angle of (x, y) as the angle does, over
// [0, 4): cheaper than atan2 and enough to order directions.
inline double pseudoAngle(double x, double y)
{
    const double p = x / (std::fabs(x) + std::fabs(y));
    return y < 0 ? 3 + p : 1 - p;
}

struct Rays {
    static constexpr int kRays = 180; // every 2 degrees round the circle
    static constexpr int kBins = 4096;
    double dx[kRays], dy[kRays], pa[kRays];
    int first[kBins + 1]; // first ray whose pseudo-angle is at least bin / kBins * 4
    Rays()
    {
        for (int k = 0; k < kRays; ++k) {
            const double a = 2 * k * 3.14159265358979323846 / 180;
            dx[k] = std::cos(a);
            dy[k] = std::sin(a);
            pa[k] = pseudoAngle(dx[k], dy[k]);
        }
        for (int b = 0; b <= kBins; ++b) {
            const double v = 4.0 * b / kBins;
            int r = 0;
            while (r < kRays && sortedPa(r) < v)
                ++r;
            first[b] = r;
        }
    }
    // The pseudo-angle grows with the angle from 0 at 0 degrees, so the rays
    // are already in its order.
    int rayAt(int i) const { return i; }
    double sortedPa(int i) const { return pa[i]; }
};

const Rays& rays()
{
    static const Rays r;
    return r;
}

} // namespace

void ContourSoA::load(const std::vector<Segment>& contour, double cx, double cy)
{
    const Rays& R = rays();
    for (int k = 0; k < Rays::kRays; ++k) {
        far[k] = -1;
        near[k] = 1e300;
    }
    // num: the segment's own part of the crossing, the same for every ray.
    auto hit = [&](int k, double num, double ex, double ey) {
        const double den = R.dx[k] * ey - R.dy[k] * ex;
        if (den == 0)
            return;
        const double t = num / den;
        if (t < 0)
            return;
        far[k] = std::max(far[k], t);
        near[k] = std::min(near[k], t);
    };
    for (const Segment& g : contour) {
        const double ax = g.a.x - cx, ay = g.a.y - cy, bx = g.b.x - cx, by = g.b.y - cy;
        const double ex = bx - ax, ey = by - ay;
        const double num = ax * ey - ay * ex;
        // An end at the centre gives a zero cross product too.
        if (ax * by - ay * bx == 0) {
            // Through or along a line through the centre: test every ray.
            for (int k = 0; k < Rays::kRays; ++k)
                hit(k, num, ex, ey);
            continue;
        }
        double lo = pseudoAngle(ax, ay), hi = pseudoAngle(bx, by);
        if (lo > hi)
            std::swap(lo, hi);
        auto span = [&](double from, double to) {
            const int b = std::clamp(int(from * (Rays::kBins / 4.0)), 0, Rays::kBins);
            for (int i = std::max(0, R.first[b] - 1); i < Rays::kRays && R.sortedPa(i) <= to; ++i)
                if (R.sortedPa(i) >= from)
                    hit(R.rayAt(i), num, ex, ey);
        };
        if (hi - lo <= 2) {
            span(lo, hi);
        } else { // the short way round passes pseudo-angle 0
            span(hi, 4.0);
            span(0.0, lo);
        }
    }
}

double ContourSoA::chord(int k) const
{
    const int a = k, b = k + Rays::kRays / 2;
    const bool ha = far[a] >= 0, hb = far[b] >= 0;
    const double tmax = ha ? far[a] : hb ? -near[b] : 0;
    const double tmin = hb ? -far[b] : ha ? near[a] : 0;
    return tmax >= tmin ? tmax - tmin : 0.0;
}

void radii(const std::vector<Segment>& contour, double cx, double cy, double& rmax, double& rmin)
{
    rmax = 0;
    rmin = contour.empty() ? 0 : 1e300;
    for (const Segment& g : contour) {
        const double ax = g.a.x - cx, ay = g.a.y - cy, bx = g.b.x - cx, by = g.b.y - cy;
        rmax = std::max({rmax, ax * ax + ay * ay, bx * bx + by * by});
        const double ex = bx - ax, ey = by - ay, ee = ex * ex + ey * ey;
        double t = ee > 0 ? -(ax * ex + ay * ey) / ee : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double px = ax + t * ex, py = ay + t * ey;
        rmin = std::min(rmin, px * px + py * py);
    }
    rmax = std::sqrt(rmax);
    rmin = std::sqrt(rmin);
}

void convexHull(std::vector<PointD>& pts, std::vector<PointD>& hull)
{
    std::sort(pts.begin(), pts.end(),
        [](const PointD& a, const PointD& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(
        std::unique(pts.begin(), pts.end(), [](const PointD& a, const PointD& b) { return a.x == b.x && a.y == b.y; }),
        pts.end());
    convexHullSorted(pts, hull);
}

void convexHullSorted(const std::vector<PointD>& pts, std::vector<PointD>& hull)
{
    hull.clear();
    if (pts.size() < 3) {
        hull = pts;
        return;
    }
    auto cross = [](const PointD& o, const PointD& a, const PointD& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    hull.resize(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0)
            --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k - 1);
}

void convexHullLevels(const std::vector<Level>& lv, std::vector<PointD>& hull)
{
    const size_t m = lv.size();
    size_t n = 0;
    for (size_t i = 0; i < m && n < 3; ++i)
        n += lv[i].xl != lv[i].xr ? 2 : 1;
    if (n < 3) {
        std::vector<PointD> pts;
        for (const Level& l : lv) {
            pts.push_back({l.xl, l.y});
            if (l.xl != l.xr)
                pts.push_back({l.xr, l.y});
        }
        convexHullSorted(pts, hull);
        return;
    }
    auto cross = [](const PointD& o, const PointD& a, const PointD& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    hull.resize(2 * m + 4);
    size_t k = 0;
    auto push = [&](double x, double y, size_t t) {
        const PointD p {x, y};
        while (k >= t && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    };
    // The monotone chain on the points of the levels in (y, x) order, each
    // pass along one side (y grows downwards): down the right ends, then up
    // the left ends.  A side of the hull is monotone in y with a horizontal
    // edge only at the top or bottom, so no other point can be on it, and the
    // chain of exact turns (coordinates are halves of small whole numbers) is
    // the one that all the points give.
    if (lv[0].xl != lv[0].xr)
        push(lv[0].xl, lv[0].y, 2);
    for (size_t i = 0; i + 1 < m; ++i)
        push(lv[i].xr, lv[i].y, 2);
    if (lv[m - 1].xl != lv[m - 1].xr)
        push(lv[m - 1].xl, lv[m - 1].y, 2);
    push(lv[m - 1].xr, lv[m - 1].y, 2);
    const size_t t = k + 1;
    if (m > 1 && lv[m - 1].xl != lv[m - 1].xr)
        push(lv[m - 1].xl, lv[m - 1].y, t);
    for (size_t i = m - 1; i-- > 1;)
        push(lv[i].xl, lv[i].y, t);
    if (m > 1)
        push(lv[0].xr, lv[0].y, t);
    if (lv[0].xl != lv[0].xr)
        push(lv[0].xl, lv[0].y, t);
    hull.resize(k - 1);
}

double polygonPerimeter(const std::vector<PointD>& poly)
{
    if (poly.size() < 2)
        return 0;
    double p = 0;
    for (size_t i = 0, n = poly.size(); i < n; ++i) {
        const PointD& a = poly[i];
        const PointD& b = poly[i + 1 < n ? i + 1 : 0];
        p += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    }
    return poly.size() == 2 ? p : p;
}

double polygonArea(const std::vector<POINT>& poly)
{
    double a = 0;
    for (size_t i = 0, n = poly.size(); i < n; ++i) {
        const POINT& p = poly[i];
        const POINT& q = poly[i + 1 < n ? i + 1 : 0];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(a) / 2;
}

void hullWidths(const std::vector<PointD>& hull, double& wmin, double& wmax)
{
    const size_t h = hull.size();
    if (h < 3) {
        wmax = 0;
        for (size_t i = 0; i < h; ++i)
            for (size_t j = i + 1; j < h; ++j) {
                const double dx = hull[i].x - hull[j].x, dy = hull[i].y - hull[j].y;
                wmax = std::max(wmax, dx * dx + dy * dy);
            }
        wmax = std::sqrt(wmax);
        wmin = 0;
        return;
    }
    // Rotating calipers: for each edge the vertex farthest from its line
    // (the distance rises and then falls round a convex polygon, so the
    // farthest vertex only moves on); the widest pair of vertices is among
    // the edge ends and the farthest vertex and its successor.
    auto next = [h](size_t i) { return i + 1 < h ? i + 1 : 0; };
    auto d2 = [&](size_t i, size_t j) {
        const double dx = hull[i].x - hull[j].x, dy = hull[i].y - hull[j].y;
        return dx * dx + dy * dy;
    };
    double best2 = 0;
    wmin = 1e300;
    size_t j = 1;
    for (size_t i = 0; i < h; ++i) {
        const PointD& a = hull[i];
        const PointD& b = hull[next(i)];
        const double ex = b.x - a.x, ey = b.y - a.y, len = std::sqrt(ex * ex + ey * ey);
        auto off = [&](size_t k) { return std::fabs((hull[k].x - a.x) * ey - (hull[k].y - a.y) * ex); };
        for (size_t steps = 0; steps < h && off(next(j)) > off(j); ++steps)
            j = next(j);
        best2 = std::max({best2, d2(i, j), d2(next(i), j), d2(i, next(j)), d2(next(i), next(j))});
        if (len > 0)
            wmin = std::min(wmin, off(j) / len);
    }
    wmax = std::sqrt(best2);
}

double extentAlong(const std::vector<PointD>& hull, double ux, double uy)
{
    double lo = 1e300, hi = -1e300;
    for (const PointD& p : hull) {
        const double t = p.x * ux + p.y * uy;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    return hi >= lo ? hi - lo : 0.0;
}

double dividerDimension(const std::vector<POINT>& outline, int bw, int bh)
{
    const size_t n = outline.size();
    const int top = std::max(bw, bh) / 4;
    std::vector<double> lx, ly;
    for (int step = 2; step <= top && n >= 4; step *= 2) {
        // Walk the closed outline with dividers of `step` pixels, landing on
        // the first vertex at least that far on.
        size_t i = 0;
        double steps = 0;
        POINT p = outline[0];
        for (;;) {
            size_t j = i + 1;
            while (j <= n) {
                const POINT& q = outline[j < n ? j : j - n];
                const double ex = q.x - p.x, ey = q.y - p.y;
                if (ex * ex + ey * ey >= double(step) * step)
                    break;
                ++j;
            }
            if (j > n)
                break;
            p = outline[j < n ? j : j - n];
            i = j;
            steps += 1;
            if (i >= n)
                break;
        }
        const double rest = std::hypot(double(outline[0].x - p.x), double(outline[0].y - p.y));
        const double len = steps * step + rest;
        if (len <= 0)
            break;
        lx.push_back(std::log(double(step)));
        ly.push_back(std::log(len));
    }
    if (lx.size() < 3)
        return 1.0;
    double mx = 0, my = 0;
    for (size_t i = 0; i < lx.size(); ++i) {
        mx += lx[i];
        my += ly[i];
    }
    mx /= double(lx.size());
    my /= double(lx.size());
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < lx.size(); ++i) {
        sxy += (lx[i] - mx) * (ly[i] - my);
        sxx += (lx[i] - mx) * (lx[i] - mx);
    }
    return sxx > 0 ? 1.0 - sxy / sxx : 1.0;
}

std::vector<Run> runsOf(const std::vector<uint8_t>& m, int W, int H, int ox, int oy)
{
    std::vector<Run> out;
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = m.data() + size_t(y) * size_t(W);
        int x = 0;
        while (x < W) {
            while (x < W && !row[x])
                ++x;
            if (x >= W)
                break;
            const int s = x;
            while (x < W && row[x])
                ++x;
            out.push_back(Run {y + oy, s + ox, x - 1 + ox});
        }
    }
    return out;
}

std::vector<std::vector<Run>> piecesOf(const std::vector<uint8_t>& m, int W, int H, int ox, int oy, bool connect8)
{
    // Label the pieces by flooding, then gather every piece's runs in one pass.
    std::vector<int> lab(m.size(), -1);
    std::vector<int> stack;
    int pieces = 0;
    for (size_t s0 = 0; s0 < m.size(); ++s0) {
        if (!m[s0] || lab[s0] >= 0)
            continue;
        lab[s0] = pieces;
        stack.assign(1, int(s0));
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % W, y = i / W;
            for (int k = 0; k < 8; ++k) {
                if (!connect8 && (k & 1))
                    continue;
                const int nx = x + kDx[k], ny = y + kDy[k];
                if (nx < 0 || ny < 0 || nx >= W || ny >= H)
                    continue;
                const size_t j = size_t(ny) * size_t(W) + size_t(nx);
                if (m[j] && lab[j] < 0) {
                    lab[j] = pieces;
                    stack.push_back(int(j));
                }
            }
        }
        ++pieces;
    }
    std::vector<std::vector<Run>> out(static_cast<size_t>(pieces));
    for (int y = 0; y < H; ++y) {
        int cur = -1, start = 0;
        for (int x = 0; x <= W; ++x) {
            const int l = x < W ? lab[size_t(y) * size_t(W) + size_t(x)] : -1;
            if (l != cur) {
                if (cur >= 0)
                    out[size_t(cur)].push_back(Run {y + oy, start + ox, x - 1 + ox});
                cur = l;
                start = x;
            }
        }
    }
    return out;
}

} // namespace opxblb
