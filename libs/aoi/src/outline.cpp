// Outline smoothing and simplification, and the dense chain both the
// smoothing and the tool's free-hand line are built on.
//
// Smoothing averages each pixel of the dense chain with its k neighbours on
// either side.  The average of a closed outline shrinks it (every convex
// corner is cut), so the means are scaled about the outline's centre by
// sqrt(A0 / A1) to give back the area the user drew.
#include "outline.h"

#include <cmath>
#include <cstdlib>

namespace aoi {

LONG halveOutline(POINT* points, LONG count)
{
    if (count < 3)
        return count > 0 ? 1 : 0;
    LONG n = 1;
    for (LONG i = 2; i < count; i += 2)
        points[n++] = points[i];
    return n;
}

bool DecimatedChain::add(POINT p)
{
    if (m_countdown > 0) {
        --m_countdown;
        return false;
    }
    if (static_cast<LONG>(m_points.size()) >= kOutlineCapacity) {
        m_points.resize(static_cast<size_t>(halveOutline(m_points.data(), static_cast<LONG>(m_points.size()))));
        m_period *= 2;
    }
    m_countdown = m_period - 1;
    m_points.push_back(p);
    return true;
}

std::vector<POINT> densifyOutline(const POINT* points, LONG count, bool closed)
{
    if (!points || count <= 0)
        return {};
    DecimatedChain chain;
    chain.points().reserve(1024);
    chain.add(points[0]);
    auto lineTo
        = [&chain](POINT target) { digitalLine(chain.points().back(), target, [&chain](POINT p) { chain.add(p); }); };
    for (LONG i = 1; i < count; ++i)
        lineTo(points[i]);
    if (closed)
        lineTo(points[0]);
    return std::move(chain.points());
}

namespace {

template<class P> double shoelace(const P* points, LONG count)
{
    if (!points || count < 3)
        return 0.0;
    double sum = 0.0;
    for (LONG i = 0; i < count; ++i) {
        const P& a = points[i];
        const P& b = points[(i + 1) % count];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(sum) / 2.0;
}

struct PointF {
    float x;
    float y;
};

LONG roundHalfUp(double v)
{
    return static_cast<LONG>(std::floor(v + 0.5));
}

// Writes the rounded points from index 0, skipping a repeat of the point
// written just before; the count written (at most capacity).
template<class Map> LONG writeRounded(POINT* out, LONG capacity, const std::vector<PointF>& means, Map map)
{
    LONG n = 0;
    for (const PointF& m : means) {
        POINT p = map(m);
        if (n > 0 && out[n - 1].x == p.x && out[n - 1].y == p.y)
            continue;
        if (n == capacity)
            break;
        out[n++] = p;
    }
    return n;
}

LONG smooth(POINT* points, LONG count, LONG capacity, LONG k, bool closed)
{
    if (!points || count <= 0 || k <= 0 || capacity <= 0)
        return count;
    const double area0 = shoelace(points, count);
    double cx = 0.0;
    double cy = 0.0;
    for (LONG i = 0; i < count; ++i) {
        cx += points[i].x;
        cy += points[i].y;
    }
    cx /= count;
    cy /= count;

    const std::vector<POINT> dense = densifyOutline(points, count, closed);
    const LONG n = static_cast<LONG>(dense.size());
    if (n < 4 * k + 1)
        k = (n - 1) / 4;
    if (k <= 0)
        return count;

    std::vector<PointF> means(static_cast<size_t>(n));
    for (LONG i = 0; i < n; ++i) {
        double sx = 0.0;
        double sy = 0.0;
        LONG used = 0;
        for (LONG j = i - k; j <= i + k; ++j) {
            LONG idx = j;
            if (closed)
                idx = (j % n + n) % n;
            else if (j < 0 || j >= n)
                continue;
            sx += dense[static_cast<size_t>(idx)].x;
            sy += dense[static_cast<size_t>(idx)].y;
            ++used;
        }
        means[static_cast<size_t>(i)] = {static_cast<float>(sx / used), static_cast<float>(sy / used)};
    }

    if (!closed)
        return writeRounded(points, capacity, means, [](const PointF& m) {
            return POINT {roundHalfUp(m.x), roundHalfUp(m.y)};
        });
    const double area1 = shoelace(means.data(), n);
    if (area1 == 0.0)
        return count;
    const double f = std::sqrt(area0 / area1);
    return writeRounded(points, capacity, means, [&](const PointF& m) {
        return POINT {roundHalfUp(cx + f * (m.x - cx)), roundHalfUp(cy + f * (m.y - cy))};
    });
}

bool samePoint(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

LONG simplify(POINT* p, LONG count)
{
    if (!p || count <= 1)
        return count;
    LONG m = count;
    if (samePoint(p[m - 1], p[0]))
        --m;
    LONG w = 1;
    for (LONG i = 1; i < m; ++i)
        if (!samePoint(p[i], p[w - 1]))
            p[w++] = p[i];
    m = w;
    if (m < 3)
        return m;
    LONG runX = p[1].x - p[0].x;
    LONG runY = p[1].y - p[0].y;
    LONG n = 1;
    for (LONG j = 1; j <= m - 2; ++j) {
        const LONG dx = p[j + 1].x - p[j].x;
        const LONG dy = p[j + 1].y - p[j].y;
        if (dx != runX || dy != runY) {
            p[n++] = p[j];
            runX = dx;
            runY = dy;
        }
    }
    if (p[0].x - p[m - 1].x != runX || p[0].y - p[m - 1].y != runY)
        p[n++] = p[m - 1];
    return n;
}

} // namespace

} // namespace aoi

VT_EXPORT LONG AoiSimplifyOutline(POINT* points, LONG count)
{
    return aoi::simplify(points, count);
}

VT_EXPORT LONG AoiSmoothOutline(POINT* points, LONG count, LONG capacity, LONG k, LONG closed)
{
    try {
        return aoi::smooth(points, count, capacity, k, closed != 0);
    } catch (...) {
        return count; // out of memory: the outline stays as it was
    }
}

VT_EXPORT double AoiPolygonArea(const POINT* points, LONG count)
{
    return aoi::shoelace(points, count);
}
