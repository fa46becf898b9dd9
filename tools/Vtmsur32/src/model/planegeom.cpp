/*
 * Fits, intersects and measures lines, circles and arcs through integer pixel points, and reads
 * and writes the area-of-interest point list attached to an image. Calculations run in double or
 * 64-bit integers, and results that become pixels are converted back with saturation. A thickness
 * measurement turns both polylines into pixel paths, pairs the pixels by nearest point or by equal
 * coordinate, and reduces the pairs to a minimum, maximum and mean. An arc fit first finds the
 * circle, then orders the end angles so that the arc passes through its middle point. The point
 * list is the one lasting state; it lives on the image under two tags, a buffer pointer and a
 * count.
 */
#include "planegeom.h"

#include "opxaoi.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <stdexcept>

namespace vtmsur {

namespace {

// Slope given to a vertical line, and (negated) to a "line" whose two points
// coincide.
constexpr double kVerticalSlope = 1e300;

constexpr double kTwoPi = 2 * std::numbers::pi;

// pi / 4 as the orthogonal regression scales its moments; the factor only
// matters to the test for a set with no direction.
constexpr double kQuarterPi = 0.7853981625;

// The comparison is strict and NaN fails it, so a value that passes can be rounded to a pixel
// without losing its meaning to saturation.
bool Representable(double v)
{
    return std::isfinite(v) && std::fabs(v) < 2147483647.0;
}

// Truncation toward zero, saturated to the 32-bit range (NaN gives 0).
int32_t TruncSaturated(double v)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it,
    // so it is tested first.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// fmod keeps the sign of its argument, so a negative remainder gets one full turn added: -pi/2
// becomes 3 pi/2.
double Wrap2Pi(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// The angle is 0 at the side of smaller y and grows towards larger x: offsets (0, -r), (r, 0), (0,
// r) and (-r, 0) give 0, pi/2, pi and 3 pi/2. ArcToPolygon inverts this with x = cx + r sin t and
// y = cy - r cos t, so the two must change together.
double AngleOf(Point p, double cx, double cy)
{
    return std::numbers::pi - std::atan2(p.x - cx, p.y - cy);
}

// Coordinates are widened before subtracting, because the difference of two 32-bit values may not
// fit in 32 bits. Callers must test for the two marker slopes before using the result in a
// formula.
double SlopeOf(Point p, Point q)
{
    const double dx = double(q.x) - p.x;
    if (dx == 0)
        return p == q ? -kVerticalSlope : kVerticalSlope;
    return (double(q.y) - p.y) / dx;
}

// Left squared because only the order and relative weight of the sides matter; double avoids the
// 32-bit overflow that starts at a side of 46341.
double SquaredSide(Point p, Point q)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    return dx * dx + dy * dy;
}

// Solves the symmetric 3 x 3 system a s = r by Cramer's rule; false when
// it is singular.
bool Solve3(const std::array<double, 9>& a, const std::array<double, 3>& r, std::array<double, 3>& s)
{
    auto det = [](const std::array<double, 9>& m) {
        return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
            + m[2] * (m[3] * m[7] - m[4] * m[6]);
    };
    const double d = det(a);
    if (!std::isfinite(d) || d == 0)
        return false;
    // Each unknown is the determinant with its column replaced by r, divided by the full
    // determinant. The matrix is stored row by row.
    for (int c = 0; c < 3; ++c) {
        std::array<double, 9> m = a;
        for (int row = 0; row < 3; ++row)
            m[row * 3 + c] = r[row];
        s[c] = det(m) / d;
    }
    // A tiny determinant can still overflow the quotients. By then s has been overwritten, so
    // callers must not use it after false.
    return std::isfinite(s[0]) && std::isfinite(s[1]) && std::isfinite(s[2]);
}

// The circle through many points by least squares.  The algebraic fit
// (Kasa: x^2 + y^2 + D x + E y + F = 0 in the least-squares sense, about the
// points' mean so the sums stay well scaled) gives the start; Gauss-Newton
// steps on the geometric residuals |p - c| - r then refine it, each step
// halved until the sum of squared residuals does not grow.
bool FitCircleLeastSquares(std::span<const Point> points, double& cx, double& cy, double& r)
{
    // Needs at least one point, since the mean divides by n; FitCircle sends only larger sets
    // here.
    const double n = double(points.size());
    double mx = 0, my = 0;
    for (const Point& p : points) {
        mx += p.x;
        my += p.y;
    }
    mx /= n;
    my /= n;
    double suu = 0, svv = 0, suv = 0, szu = 0, szv = 0, sz = 0;
    for (const Point& p : points) {
        const double u = p.x - mx, v = p.y - my, z = u * u + v * v;
        suu += u * u;
        svv += v * v;
        suv += u * v;
        szu += z * u;
        szv += z * v;
        sz += z;
    }
    const double det = suu * svv - suv * suv;
    // Collinear points: the moment matrix of the centred points is singular.
    if (!(det > 1e-12 * (suu + svv) * (suu + svv)))
        return false;
    // With centred points the sums of u and v vanish, so F separates as -sz / n and D and E come
    // from a 2 x 2 system. The centre is (-D/2, -E/2) relative to the mean, and the squared radius
    // is a^2 + b^2 - F.
    const double d = -(szu * svv - szv * suv) / det;
    const double e = -(suu * szv - suv * szu) / det;
    const double f = -sz / n;
    double a = -d / 2, b = -e / 2;
    double rr = a * a + b * b - f;
    // Written as a negated test so that NaN is refused as well.
    if (!(rr > 0))
        return false;
    double rad = std::sqrt(rr);

    // Takes the centre relative to the mean, as a and b are held until the final shift back.
    auto cost = [&](double ca, double cb, double cr) {
        double s = 0;
        for (const Point& p : points) {
            const double dx = p.x - mx - ca, dy = p.y - my - cb;
            const double res = std::sqrt(dx * dx + dy * dy) - cr;
            s += res * res;
        }
        return s;
    };
    double current = cost(a, b, rad);
    for (int iteration = 0; iteration < 100; ++iteration) {
        std::array<double, 9> jtj {};
        std::array<double, 3> jtr {};
        for (const Point& p : points) {
            const double dx = p.x - mx - a, dy = p.y - my - b, dist = std::sqrt(dx * dx + dy * dy);
            // A point exactly on the centre has no direction to differentiate along, so it adds
            // nothing to the step, though the cost still counts it.
            if (dist == 0)
                continue;
            // Derivatives of the residual dist - rad with respect to centre x, centre y and
            // radius.
            const std::array<double, 3> j = {-dx / dist, -dy / dist, -1.0};
            const double res = dist - rad;
            for (int row = 0; row < 3; ++row) {
                // The minus sign is built into the right-hand side, so the solved step is added to
                // the parameters.
                jtr[row] -= j[row] * res;
                for (int c = 0; c < 3; ++c)
                    jtj[row * 3 + c] += j[row] * j[c];
            }
        }
        std::array<double, 3> step {};
        // A singular system ends the refinement but not the fit: the best circle so far is kept.
        if (!Solve3(jtj, jtr, step))
            break;
        double scale = 1;
        bool improved = false;
        for (int halving = 0; halving < 30; ++halving, scale /= 2) {
            const double na = a + scale * step[0], nb = b + scale * step[1], nr = rad + scale * step[2];
            const double c = cost(na, nb, nr);
            // Equality is accepted so that a converged step, which no longer lowers the sum,
            // counts as taken and the size test below can end the loop.
            if (c <= current) {
                a = na;
                b = nb;
                rad = nr;
                current = c;
                improved = true;
                break;
            }
        }
        const double size = std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]);
        // Stops when thirty halvings found no acceptable step, or when the step actually taken is
        // negligible against the radius.
        if (!improved || scale * size <= 1e-12 * (1 + std::fabs(rad)))
            break;
    }
    if (!std::isfinite(a) || !std::isfinite(b) || !(rad > 0))
        return false;
    // The outputs are written only here, so a failed fit leaves the caller's values as they were.
    cx = a + mx;
    cy = b + my;
    r = rad;
    return true;
}

// The weighted mean of the circles through the point triples: the triples
// whose smallest side is longest define their circle best, so the better
// half of them is kept, each weighted by that smallest squared side.
bool FitCircleFromTriples(std::span<const Point> points, double& cx, double& cy, double& r)
{
    // Single precision: each circle is rounded to about seven digits before it enters the mean.
    struct Kept {
        float r, cx, cy, weight;
    };
    std::vector<Kept> kept;
    kept.reserve(size_t(BinomialCoefficient(3, int(points.size()))));
    // A negative first index tells NextCombination to start with the first triple.
    std::array<int, 3> index = {-1, 0, 0};
    while (NextCombination(index, int(points.size()))) {
        // A fresh copy for each triple, because CircleFrom3Points may swap its elements.
        std::array<Point, 3> p = {points[size_t(index[0])], points[size_t(index[1])], points[size_t(index[2])]};
        double x = 0, y = 0, rad = 0;
        if (!CircleFrom3Points(p, x, y, rad))
            continue;
        const double w = std::min({SquaredSide(p[0], p[1]), SquaredSide(p[1], p[2]), SquaredSide(p[0], p[2])});
        kept.push_back({float(rad), float(x), float(y), float(w)});
    }
    // No three points define a circle: all of them lie on one line.
    if (kept.empty())
        return false;
    // The stable sort keeps equal weights in enumeration order, so which of them survive the cut
    // does not depend on the sort's implementation.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& l, const Kept& h) { return l.weight > h.weight; });
    // Rounds down but never to zero: five points with no three in line give 10 triples, of which 5
    // stay; a single circle is kept whole.
    if (kept.size() > 1)
        kept.resize(kept.size() / 2);
    double sr = 0, sx = 0, sy = 0, sw = 0;
    for (const Kept& k : kept) {
        sr += double(k.r) * k.weight;
        sx += double(k.cx) * k.weight;
        sy += double(k.cy) * k.weight;
        sw += k.weight;
    }
    if (sw > 0) {
        sr /= sw;
        sx /= sw;
        sy /= sw;
    }
    r = sr;
    cx = sx;
    cy = sy;
    return true;
}

// The pixels of the digital straight line after `from` up to and including
// `to` (midpoint rule, all octants, in the direction of travel).
void AppendSegment(Point from, Point to, std::vector<Point>& path)
{
    // dy is held negative, so err combines both directions in one sum. 64 bits are needed because
    // coordinate differences can exceed the 32-bit range.
    const int64_t dx = std::llabs(int64_t(to.x) - from.x), dy = -std::llabs(int64_t(to.y) - from.y);
    const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    int64_t err = dx + dy;
    Point p = from;
    // Adds max(|dx|, |dy|) pixels, none when the ends coincide. From (0,0) to (3,1), err starts at
    // 2 and the pixels are (1,0), (2,1), (3,1).
    while (p != to) {
        // Both tests must see the error from before this step; when both hold, the step is
        // diagonal.
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
        path.push_back(p);
    }
}

// A pixel of one path with its partner on the other. The distance is in calibrated units from
// CurveDistance but in pixels from AxisDistance, which is why Summarise takes a scale.
struct Match {
    Point from, to;
    double distance;
};

// No matches give no result rather than zeros. The strict comparisons let the first of equal
// distances supply the reported points, which stay in pixels; only the distances are scaled.
std::optional<CurveDistanceResult> Summarise(const std::vector<Match>& matches, double scale)
{
    if (matches.empty())
        return std::nullopt;
    CurveDistanceResult out;
    size_t lo = 0, hi = 0;
    double sum = 0;
    for (size_t i = 0; i < matches.size(); ++i) {
        if (matches[i].distance < matches[lo].distance)
            lo = i;
        if (matches[i].distance > matches[hi].distance)
            hi = i;
        sum += matches[i].distance;
    }
    out.minFrom = matches[lo].from;
    out.minTo = matches[lo].to;
    out.maxFrom = matches[hi].from;
    out.maxTo = matches[hi].to;
    out.minimum = matches[lo].distance * scale;
    out.maximum = matches[hi].distance * scale;
    out.mean = sum / double(matches.size()) * scale;
    return out;
}

// Every k-th point from the first, k chosen so that the pairs of the two
// thinned paths stay at most about 30,000.
std::vector<Point> Thinned(const std::vector<Point>& path, int k)
{
    std::vector<Point> out;
    out.reserve(path.size() / size_t(k) + 1);
    // k must be at least 1 or the loop would not advance. The first point is always kept, so a
    // non-empty path stays non-empty, but the last may go: 11 points with k = 3 keep 0, 3, 6 and
    // 9.
    for (size_t i = 0; i < path.size(); i += size_t(k))
        out.push_back(path[i]);
    return out;
}

} // namespace

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundNearest(double v)
{
    return TruncSaturated(v < 0 ? v - 0.5 : v + 0.5);
}

// Orthogonal regression: it minimises distances perpendicular to the line, so steep sets fit as
// well as flat ones. A vertical set gives a huge but finite slope, and a single point gives the
// horizontal line through it.
bool FitLine(std::span<const Point> points, double& m, double& b)
{
    if (points.empty())
        return false;
    // Measuring from the smallest coordinates keeps the squared sums small, so the subtractions in
    // the moments lose less precision.
    int32_t x0 = points[0].x, y0 = points[0].y;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
    }
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (const Point& p : points) {
        const double x = double(p.x) - x0, y = double(p.y) - y0;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    const double n = double(points.size());
    const double qxx = (sxx - sx * sx / n) * kQuarterPi;
    const double qyy = (syy - sy * sy / n) * kQuarterPi;
    const double qxy = (sxy - sx * sy / n) * kQuarterPi;
    // No direction only when both moments vanish (coincident points, or a
    // set as spread along every direction); a moment below 1 still gives
    // the direction of two neighbouring pixels.
    const double noise = 1e-12 * (qxx + qyy);
    double a = 0;
    // Half the angle of the moment vector is the direction of the main axis. For (0,0), (1,1),
    // (2,2) all three moments are equal, so atan2 gives pi/2, a is pi/4, and the line is m = 1, b
    // = 0.
    if (std::fabs(qxy) > noise || std::fabs(qxx - qyy) > noise)
        a = 0.5 * std::atan2(2 * qxy, qxx - qyy);
    m = std::tan(a);
    // The line passes through the mean point, shifted back from the local origin.
    b = (sy / n + y0) - (sx / n + x0) * m;
    return true;
}

// A horizontal line is split off because the y formula divides by m. That formula follows the
// perpendicular from p instead of using m x + b, which on a steep fit would subtract two huge
// numbers. For m = 1, b = 0 and p = (0,4), x is 2 and y is 4 - 2 = 2.
Point PerpendicularFootOnFit(double m, double b, Point p)
{
    if (m == 0)
        return {p.x, RoundNearest(b)};
    const double x = (p.x + m * (p.y - b)) / (m * m + 1);
    return {RoundNearest(x), RoundNearest(p.y - (x - p.x) / m)};
}

Point PerpendicularFoot(Point p0, Point p1, Point p)
{
    // Also takes two coincident points, which then act as a vertical line, and guarantees a
    // nonzero dx for everything below.
    if (p0.x == p1.x)
        return {p0.x, p.y};
    // With the slope r = dy / dx the foot's x is
    //   t = ((py - y0) r + r^2 x0 + px) / (r^2 + 1),
    // and its y is r t + y0 - r x0.  Multiplied out by dx^2 both are
    // fractions of integers, rounded exactly: a foot on a half pixel would
    // otherwise round either way with the error of the division.
    constexpr int32_t kExact = 1 << 19; // keeps every product below 2^62
    const auto small = [](int32_t v) { return v > -kExact && v < kExact; };
    if (small(p0.x) && small(p0.y) && small(p1.x) && small(p1.y) && small(p.x) && small(p.y)) {
        const int64_t dx = int64_t(p1.x) - p0.x, dy = int64_t(p1.y) - p0.y;
        const int64_t den = dx * dx + dy * dy;
        // For the line (0,0)-(1,1) and p = (1,0), den is 2, num is 1 and along is 1, so the foot
        // (0.5, 0.5) becomes (1,1).
        const int64_t num = (int64_t(p.y) - p0.y) * dy * dx + dy * dy * p0.x + int64_t(p.x) * dx * dx;
        // y - y0 = dy (t - x0) / dx = dy (num - x0 den) / (dx den), and
        // (num - x0 den) is a multiple of dx; the sums stay below 2^62.
        const int64_t along = (num - int64_t(p0.x) * den) / dx;
        auto rounded = [](int64_t n, int64_t d) {
            if (d < 0) {
                n = -n;
                d = -d;
            }
            // Adding half the divisor to the magnitude rounds halves away from zero, as
            // RoundNearest does.
            const int64_t q = (2 * (n < 0 ? -n : n) + d) / (2 * d);
            return int32_t(n < 0 ? -q : q);
        };
        return {rounded(num, den), rounded(int64_t(p0.y) * den + dy * along, den)};
    }
    // Coordinates outside the exact range fall back to double, where a foot on a half pixel can
    // round either way.
    const double r = (double(p1.y) - p0.y) / (double(p1.x) - p0.x);
    const double t = ((double(p.y) - p0.y) * r + r * r * p0.x + p.x) / (r * r + 1);
    return {RoundNearest(t), RoundNearest(r * t + p0.y - r * p0.x)};
}

// The lines are unbounded, not segments. Returns 1 with the meeting point, or 0 with (0,0) when
// they are parallel or meet out of range.
int IntersectLines(Point a0, Point a1, Point b0, Point b1, Point& at)
{
    at = {0, 0};
    // A horizontal first line would make the x formula divide by its slope.
    if (a0.y == a1.y) {
        std::swap(a0, b0);
        std::swap(a1, b1);
    }
    const double f = SlopeOf(a0, a1), g = SlopeOf(b0, b1);
    // Catches equal slopes, including two verticals; two horizontals also end here, so f is not
    // zero where the general formula divides by it.
    if (f == g)
        return 0;
    const bool firstVertical = std::fabs(f) == kVerticalSlope, secondVertical = std::fabs(g) == kVerticalSlope;
    // A vertical line and a line of one point.
    if (firstVertical && secondVertical)
        return 0;
    const double t = a0.x, o = a0.y, u = b0.x, w = b0.y;
    double x = 0, y = 0;
    // A vertical line fixes x, and y follows from the other line; its marker slope must not enter
    // the general formula. A line of one point is treated as a vertical through that point.
    if (firstVertical) {
        x = t;
        y = w + g * (t - u);
    } else if (secondVertical) {
        x = u;
        y = o + f * (u - t);
    } else {
        // Both line equations solved for y first, then x from the first line. (0,0)-(2,2) and
        // (0,2)-(2,0) have slopes 1 and -1: y = -2 / -2 = 1 and x = 1.
        y = (g * o - f * g * t - f * w + f * g * u) / (g - f);
        x = t + (y - o) / f;
    }
    // Nearly parallel lines may meet outside the pixel range.
    if (!Representable(x) || !Representable(y))
        return 0;
    at = {RoundNearest(x), RoundNearest(y)};
    return 1;
}

// Returns 1, or 0 with the outputs untouched when the points lie on one line. It may swap p[1] and
// p[2] in the caller's array, so callers that need the order keep their own copy.
int CircleFrom3Points(std::span<Point, 3> p, double& cx, double& cy, double& r)
{
    double c = 2.0 * (double(p[1].x) - p[0].x);
    // cx is divided by c at the end, so the first two points must differ in x. If neither other
    // point does, all three share one x and there is no circle.
    if (std::fabs(c) < kEps) {
        std::swap(p[1], p[2]);
        c = 2.0 * (double(p[1].x) - p[0].x);
        if (std::fabs(c) < kEps)
            return 0;
    }
    const double x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y, x2 = p[2].x, y2 = p[2].y;
    const double o = 2 * (x2 - x0), s = 2 * (y1 - y0);
    const double d = 2 * (y2 - y0) * c - o * s;
    // d is proportional to the area of the triangle, so it vanishes for collinear points.
    if (std::fabs(d) < kEps)
        return 0;
    const double u = x0 * x0 + y0 * y0;
    const double v = u - (x1 * x1 + y1 * y1);
    // Subtracting the circle equations pairwise leaves two linear equations for the centre. For
    // (0,0), (2,0), (0,2): c = 4, d = 16, v = -4, so cy = 16/16 = 1, cx = 4/4 = 1 and r is the
    // square root of 2.
    cy = (o * v - c * (u - (x2 * x2 + y2 * y2))) / d;
    cx = -(v + s * cy) / c;
    r = std::hypot(x0 - cx, y0 - cy);
    return 1;
}

// Orders the angles so that the arc runs from startAngle downwards to endAngle through the middle
// point, and returns its extent in radians. The given start may therefore come back as the end.
double ArcAngles(Point start, Point middle, Point end, double cx, double cy, double& startAngle, double& endAngle)
{
    startAngle = AngleOf(start, cx, cy);
    endAngle = AngleOf(end, cx, cy);
    const double mid = AngleOf(middle, cx, cy);
    // Going down from the start, meeting the end before the middle means this is the wrong one of
    // the two arcs. For angles 0, pi/2 and pi, 3 pi/2 exceeds pi, so the result runs from pi to 0.
    if (Wrap2Pi(startAngle - mid) > Wrap2Pi(startAngle - endAngle))
        std::swap(startAngle, endAngle);
    return Wrap2Pi(startAngle - endAngle);
}

// Samples n angles including both ends and returns the number of points kept, which is lower when
// neighbours round to the same pixel. Fewer than 2 samples leave out empty, since the step divides
// by n - 1.
int ArcToPolygon(const Arc& arc, int n, double xScale, double yScale, std::vector<Point>& out)
{
    out.clear();
    if (n < 2)
        return 0;
    double extent = arc.start - arc.end;
    // The arc runs downwards, so an end above the start means it passes through zero.
    if (extent < 0)
        extent += kTwoPi;
    const double step = extent / (n - 1);
    out.reserve(size_t(n));
    double t = arc.start;
    for (int j = 0; j < n; ++j, t -= step) {
        // The scales apply after the circle is formed, so unequal ones give an elliptical arc.
        // With r = 10 about (0,0), start pi, end 0 and n = 3, the points are (0,10), (10,0),
        // (0,-10).
        const Point p = {RoundNearest((std::sin(t) * arc.r + arc.cx) * xScale),
            RoundNearest((arc.cy - std::cos(t) * arc.r) * yScale)};
        if (out.empty() || out.back() != p)
            out.push_back(p);
    }
    return int(out.size());
}

// Puts p0 + t (p1 - p0) into the circle equation and solves for t. t is not limited to 0..1, so
// crossings beyond the two points count too. Only as many entries of out are written as the return
// value says.
int IntersectCircleLine(double cx, double cy, double r, Point p0, Point p1, std::span<Point, 2> out)
{
    const double x0 = p0.x, y0 = p0.y;
    const double dx = double(p1.x) - x0, dy = double(p1.y) - y0;
    const double a = dx * dx + dy * dy;
    // Two coincident points give no line.
    if (a == 0)
        return 0;
    const double b = 2 * (dx * (x0 - cx) + dy * (y0 - cy));
    const double c = cx * cx + cy * cy + x0 * x0 + y0 * y0 - 2 * (cx * x0 + cy * y0) - r * r;
    const double d = b * b - 4 * a * c;
    if (d < 0)
        return 0;
    auto at = [&](double t) { return Point {p0.x + TruncSaturated(dx * t), p0.y + TruncSaturated(dy * t)}; };
    // A discriminant this close to zero is taken as a tangent, giving one point instead of two
    // nearly equal ones.
    if (d < kEps) {
        out[0] = at(-b / (2 * a));
        return 1;
    }
    const double s = std::sqrt(d);
    // The larger t comes first, so out[0] lies further along the direction from p0 to p1. For r =
    // 5 about (0,0) and the line (0,0)-(1,0), t is 5 and -5.
    out[0] = at((s - b) / (2 * a));
    out[1] = at((-b - s) / (2 * a));
    return 2;
}

// The number of ways to choose k out of n; k outside 1..n-1 gives 1.
int64_t BinomialCoefficient(int k, int n)
{
    if (k >= n || k <= 0)
        return 1;
    // Each partial product is itself a binomial coefficient, so every
    // division is exact.
    int64_t c = 1;
    // The multiplication must precede the division to stay exact. For k = 3, n = 5, c goes 5, 20/2
    // = 10, 30/3 = 10.
    for (int i = 0; i < k; ++i)
        c = c * (n - i) / (i + 1);
    return c;
}

// Advances a strictly increasing index set in place, and begins anew when index[0] is negative.
// For 3 of 4 the sequence is 012, 013, 023, 123, then false with the last set left in place.
bool NextCombination(std::span<int> index, int n)
{
    const int k = int(index.size());
    if (k == 0 || k > n)
        return false;
    if (index[0] < 0) {
        for (int i = 0; i < k; ++i)
            index[size_t(i)] = i;
        return true;
    }
    for (int i = 0; i < k; ++i) {
        // An index may rise only while it stays below its right neighbour, or below n for the last
        // one.
        const int limit = i + 1 < k ? index[size_t(i) + 1] : n;
        if (index[size_t(i)] + 1 < limit) {
            ++index[size_t(i)];
            // The indices below the raised one return to their lowest values; without this,
            // combinations would be skipped.
            for (int j = 0; j < i; ++j)
                index[size_t(j)] = j;
            return true;
        }
    }
    return false;
}

// Three points give the exact circle, small sets the weighted triples, whose number grows with the
// cube of the point count, and larger sets the least-squares fit.
bool FitCircle(std::span<const Point> points, double& cx, double& cy, double& r)
{
    if (points.size() < 3)
        return false;
    if (points.size() == 3) {
        std::array<Point, 3> p = {points[0], points[1], points[2]};
        return CircleFrom3Points(p, cx, cy, r) == 1;
    }
    if (points.size() <= size_t(kCircleTripleFitMaxPoints))
        return FitCircleFromTriples(points, cx, cy, r);
    return FitCircleLeastSquares(points, cx, cy, r);
}

bool ArcFrom3Points(Point p0, Point p1, Point p2, Arc& arc, double& length)
{
    std::array<Point, 3> p = {p0, p1, p2};
    if (!CircleFrom3Points(p, arc.cx, arc.cy, arc.r))
        return false;
    // The original arguments are passed, not p, whose second and third points may have been
    // swapped. Extent times radius is the length.
    length = ArcAngles(p0, p1, p2, arc.cx, arc.cy, arc.start, arc.end) * arc.r;
    return true;
}

bool FitArc(std::span<const Point> points, Arc& arc, double& length)
{
    if (!FitCircle(points, arc.cx, arc.cy, arc.r))
        return false;
    // The first, the middle and the last point stand for the arc's course, so the points must be
    // in order along it.
    const size_t n = points.size();
    length = ArcAngles(points[0], points[n / 2], points[n - 1], arc.cx, arc.cy, arc.start, arc.end) * arc.r;
    return true;
}

// path must not be the storage behind polyline, as it is cleared first. Each corner appears once,
// because a segment leaves out its starting pixel; repeated points add nothing.
bool PixelPath(std::span<const Point> polyline, std::vector<Point>& path)
{
    path.clear();
    if (polyline.empty())
        return false;
    try {
        // An upper bound on the pixel count, reserved at once so that a path too large for memory
        // fails here, before any drawing.
        size_t room = 1;
        for (size_t i = 1; i < polyline.size(); ++i)
            room += size_t(std::max(std::llabs(int64_t(polyline[i].x) - polyline[i - 1].x),
                        std::llabs(int64_t(polyline[i].y) - polyline[i - 1].y)))
                + 1;
        path.reserve(room);
        path.push_back(polyline[0]);
        for (size_t i = 1; i < polyline.size(); ++i)
            AppendSegment(polyline[i - 1], polyline[i], path);
    } catch (const std::bad_alloc&) {
        path.clear();
        path.shrink_to_fit();
        return false;
    } catch (const std::length_error&) {
        // reserve throws length_error rather than bad_alloc when the request exceeds what a vector
        // can ever hold.
        path.clear();
        path.shrink_to_fit();
        return false;
    }
    return true;
}

// Stable, so points sharing an x keep their order along the path.
void SortPointsByX(std::span<Point> points)
{
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
}

void SortPointsByY(std::span<Point> points)
{
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
}

// A null calibration gives the default scale. Each axis is queried separately, and one that fails
// or is not finite keeps its default without affecting the other.
PixelScale ScaleOf(OPXCAL calibration)
{
    PixelScale s;
    if (!calibration)
        return s;
    double x = 1, y = 1;
    if (OpxCalSpatialAttr(calibration, OPXCAL_SP_PIXEL_SIZE, 0, 0, &x) == 0 && std::isfinite(x))
        s.x = x;
    if (OpxCalSpatialAttr(calibration, OPXCAL_SP_PIXEL_SIZE, 1, 0, &y) == 0 && std::isfinite(y))
        s.y = y;
    return s;
}

// Matches each pixel of a to its nearest pixel of b, so swapping the curves can change the result;
// Thickness runs it both ways for that reason.
std::optional<CurveDistanceResult> CurveDistance(
    std::span<const Point> a, std::span<const Point> b, const PixelScale& scale)
{
    std::vector<Point> pa, pb;
    try {
        if (!PixelPath(a, pa) || !PixelPath(b, pb))
            return std::nullopt;
        int64_t pairs = int64_t(pa.size()) * int64_t(pb.size());
        int k = 1;
        while (pairs > 30000) {
            ++k;
            pairs /= 4;
        }
        // Both paths are thinned by the same k, and neither can become empty, which last relies
        // on.
        const std::vector<Point> ua = Thinned(pa, k), ub = Thinned(pb, k);
        std::vector<int> nearest(ua.size(), -1);
        std::vector<float> distance(ua.size(), 0.0f);
        const size_t last = ub.size() - 1;
        // Only one point of a may end at either end of b: where a runs on
        // past the end of b, its nearest point stays that end, and those
        // distances measure no width.
        int holder[2] = {-1, -1};
        for (size_t i = 0; i < ua.size(); ++i) {
            double best = std::numeric_limits<double>::infinity();
            size_t bj = 0;
            for (size_t j = 0; j < ub.size(); ++j) {
                // Scaling before the comparison makes nearest mean nearest in calibrated units,
                // which matters when pixels are not square; Summarise therefore gets a factor of
                // 1.
                const double dx = (double(ub[j].x) - ua[i].x) * scale.x, dy = (double(ub[j].y) - ua[i].y) * scale.y;
                const double d2 = dx * dx + dy * dy;
                if (d2 < best) {
                    best = d2;
                    bj = j;
                }
            }
            nearest[i] = int(bj);
            distance[i] = float(std::sqrt(best));
            if (bj == 0 || bj == last) {
                int& h = holder[bj == 0 ? 0 : 1];
                // The closest claimant of an end keeps it, a tie goes to the later one, and the
                // loser is marked -1. With b along y = 0 from x = 0 to 10 and a along y = 2 from 0
                // to 13, the points at 11 to 13 drop out and the mean stays 2.
                if (h < 0) {
                    h = int(i);
                } else if (distance[i] <= distance[size_t(h)]) {
                    nearest[size_t(h)] = -1;
                    h = int(i);
                } else {
                    nearest[i] = -1;
                }
            }
        }
        std::vector<Match> matches;
        matches.reserve(ua.size());
        for (size_t i = 0; i < ua.size(); ++i)
            if (nearest[i] >= 0)
                matches.push_back({ua[i], ub[size_t(nearest[i])], double(distance[i])});
        return Summarise(matches, 1.0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Pairs pixels that share a coordinate, x for axis 0 and y otherwise, and measures along the other
// axis. No result when the two curves share no such coordinate.
std::optional<CurveDistanceResult> AxisDistance(
    std::span<const Point> a, std::span<const Point> b, int axis, const PixelScale& scale)
{
    std::vector<Point> pa, pb;
    try {
        if (!PixelPath(a, pa) || !PixelPath(b, pb))
            return std::nullopt;
        const bool byX = axis == 0;
        auto key = [byX](const Point& p) { return byX ? p.x : p.y; };
        auto other = [byX](const Point& p) { return byX ? p.y : p.x; };
        if (byX) {
            SortPointsByX(pa);
            SortPointsByX(pb);
        } else {
            SortPointsByY(pa);
            SortPointsByY(pb);
        }
        const int64_t first = key(pa.front()), lastKey = key(pa.back());
        struct Slot {
            bool filled = false;
            Match match {};
        };
        // One slot for each coordinate value a spans, indexed from its smallest, which the sort
        // has put first.
        std::vector<Slot> slots(size_t(lastKey - first + 1));
        size_t j = 0;
        for (const Point& p : pa) {
            // Both paths are sorted, so j only moves forward. It stops at the start of a run of
            // equal keys, so that the next pixel of a with the same key sees the whole run again.
            while (j < pb.size() && key(pb[j]) < key(p))
                ++j;
            Slot& slot = slots[size_t(key(p) - first)];
            bool firstOfKey = true;
            for (size_t q = j; q < pb.size() && key(pb[q]) == key(p); ++q) {
                const double d = std::fabs(double(other(pb[q])) - other(p));
                if (firstOfKey || d < slot.match.distance)
                    slot.match = {p, pb[q], d};
                slot.filled = true;
                firstOfKey = false;
            }
        }
        std::vector<Match> matches;
        for (const Slot& s : slots)
            if (s.filled)
                matches.push_back(s.match);
        // The distance lies along the other axis, so it takes that axis's scale.
        return Summarise(matches, byX ? scale.y : scale.x);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Modes 0 and 1 measure along one axis; any other value combines the nearest-point distances of
// both directions.
std::optional<CurveDistanceResult> Thickness(
    std::span<const Point> a, std::span<const Point> b, int mode, const PixelScale& scale)
{
    if (mode == 0 || mode == 1)
        return AxisDistance(a, b, mode, scale);
    const std::optional<CurveDistanceResult> ab = CurveDistance(a, b, scale), ba = CurveDistance(b, a, scale);
    // When one direction gives nothing, the other stands alone.
    if (!ab)
        return ba;
    if (!ba)
        return ab;
    CurveDistanceResult out = *ab;
    // The two means count equally, however many matches each direction had.
    out.mean = (ab->mean + ba->mean) / 2;
    // The points travel with their distance. Taken from the reverse direction, the from point lies
    // on b and the to point on a.
    if (ba->minimum < ab->minimum) {
        out.minimum = ba->minimum;
        out.minFrom = ba->minFrom;
        out.minTo = ba->minTo;
    }
    if (ba->maximum > ab->maximum) {
        out.maximum = ba->maximum;
        out.maxFrom = ba->maxFrom;
        out.maxTo = ba->maxTo;
    }
    return out;
}

namespace {

static_assert(sizeof(Point) == 2 * sizeof(LONG), "points are stored as pairs of 32-bit integers");

// The tag holds a pointer to the buffer, not the points themselves. The size is checked first so
// that only a value of pointer size is read into the variable; any failure gives null.
Point* StoredAoiBuffer(CORIMG image)
{
    Point* stored = nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, kTagAoiPointBuffer, &size) != 0 || size != LONG(sizeof stored)
        || CorImgGetData(image, kTagAoiPointBuffer, &stored) != 0)
        return nullptr;
    return stored;
}

} // namespace

// Copies the stored list, so the result does not depend on the image's buffer afterwards. False,
// with points empty, when a tag is absent or fewer than two points are stored.
bool GetIrregularAoiPoints(CORIMG image, std::vector<Point>& points)
{
    points.clear();
    LONG n = 0, size = 0;
    if (CorImgGetDataSize(image, kTagAoiPointCount, &size) != 0 || size != LONG(sizeof n)
        || CorImgGetData(image, kTagAoiPointCount, &n) != 0)
        return false;
    const Point* stored = StoredAoiBuffer(image);
    // Buffer and count are separate tags, so the count is capped at the capacity the buffer is
    // allocated with before it is used for copying.
    n = std::min(n, kAoiPointCapacity);
    if (!stored || n < 2)
        return false;
    try {
        points.assign(stored, stored + n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Asks for the count, sizes the vector, then asks for the points. A second answer that differs
// from the first is treated as failure and leaves points empty.
bool GetAoiOutline(CORIMG image, std::vector<Point>& points)
{
    points.clear();
    const AOISHAPE shape = OpxAoiGetImageAoi(image);
    if (!shape)
        return false;
    const LONG n = OpxAoiGetInfo(shape, AOI_INFO_COUNT, 0, 0, nullptr);
    if (n <= 0 || n >= kAoiPointCapacity)
        return false;
    try {
        points.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (OpxAoiGetInfo(shape, AOI_INFO_POINTS, 0, 0, points.data()) != n) {
        points.clear();
        return false;
    }
    return true;
}

// Returns the number of points stored, with those beyond the capacity cut off, or -1 on failure.
// An empty list sets the count to 0 and keeps an existing buffer.
int SetIrregularAoiPoints(CORIMG image, std::span<const Point> points)
{
    const LONG n = LONG(std::min<size_t>(points.size(), size_t(kAoiPointCapacity)));
    Point* stored = StoredAoiBuffer(image);
    if (!stored && n > 0) {
        // Allocated at full capacity once, so later and longer lists reuse the same buffer.
        stored = static_cast<Point*>(CorImgAlloc(COR_MEM_MOVEABLE, DWORD(kAoiPointCapacity * sizeof(Point))));
        if (!stored)
            return -1;
        if (CorImgSetLocalData(image, &stored, LONG(sizeof stored), kTagAoiPointBuffer, -1) != 0) {
            // The image did not take the pointer, so the buffer is still owned here and must be
            // freed.
            CorImgFreeMem(stored);
            return -1;
        }
    }
    // The points may be the stored list itself.
    if (n > 0)
        std::memmove(stored, points.data(), size_t(n) * sizeof(Point));
    // The count is written after the points, so a longer new list is not announced before its
    // points are in place.
    if (CorImgSetLocalData(image, &n, LONG(sizeof n), kTagAoiPointCount, -1) != 0)
        return -1;
    return int(n);
}

} // namespace vtmsur
