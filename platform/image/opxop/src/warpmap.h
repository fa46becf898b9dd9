// The transformation and the row samplers of the warps (warp.cpp builds the
// images with them).  Output row Y holds, at X, the source sampled at
// back(X + offX, Y + offY):
//
//     const WarpMap map = WarpMap::of(back, outW, outH, offX, offY);
//     const auto span = spanKernel<P>(WarpLevels::chosen());
//     for (int Y = y0; Y < y1; ++Y)
//         warpRow<P>(sampler, map, Y, outW, row(Y), span);
//
// (the warp itself runs column tiles of rows through spanOfRow and
// warpRowPart, which give each pixel as warpRow does).
//
// A map whose perspective terms cannot move any output pixel by more than
// rounding is taken as affine: its rows are walked without the division,
// and the span of a row whose four bilinear taps all lie inside the source
// reads them without clamping (warpkernels.h, four pixels a step where the
// processor has AVX2); only the ends of the row go through the general
// sampler.  On an exactly affine map (fitted from 3 pairs, or any
// map with zero perspective terms) the coordinates are evaluated in the
// same order as Transform::apply, so the output is bit for bit the general
// path's (warpRowGeneral, kept for the tests and for projective maps).
#pragma once

#include "driver.h"
#include "warpkernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace opxop {

// x' = (a x + b y + c) / (g x + h y + 1), y' = (d x + e y + f) / (g x + h y + 1)
struct Transform {
    double m[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    void apply(double x, double y, double& ox, double& oy) const
    {
        const double w = m[6] * x + m[7] * y + 1;
        ox = (m[0] * x + m[1] * y + m[2]) / w;
        oy = (m[3] * x + m[4] * y + m[5]) / w;
    }
};

enum class Kind { Rigid, Affine, Projective };

// Solves the n x n system a x = b (row-major a) by elimination with partial
// pivoting; false when it is singular.
inline bool solve(std::vector<double> a, std::vector<double> b, int n, double* x)
{
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[size_t(r * n + c)]) > std::fabs(a[size_t(p * n + c)]))
                p = r;
        if (std::fabs(a[size_t(p * n + c)]) < 1e-12)
            return false;
        if (p != c) {
            for (int k = 0; k < n; ++k)
                std::swap(a[size_t(c * n + k)], a[size_t(p * n + k)]);
            std::swap(b[size_t(c)], b[size_t(p)]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double f = a[size_t(r * n + c)] / a[size_t(c * n + c)];
            for (int k = c; k < n; ++k)
                a[size_t(r * n + k)] -= f * a[size_t(c * n + k)];
            b[size_t(r)] -= f * b[size_t(c)];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double s = b[size_t(r)];
        for (int k = r + 1; k < n; ++k)
            s -= a[size_t(r * n + k)] * x[k];
        x[r] = s / a[size_t(r * n + r)];
    }
    return true;
}

// The transformation taking `from` points onto `to` points, least squares
// over the pairs (exact for 4 pairs projective, 3 affine).
inline bool fit(const POINT* from, const POINT* to, int n, Kind kind, Transform& t)
{
    if (kind == Kind::Rigid) {
        // Rotation and translation: the centroids and the angle that best
        // turns one centred set onto the other.
        double fx = 0, fy = 0, tx = 0, ty = 0;
        for (int i = 0; i < n; ++i)
            fx += from[i].x, fy += from[i].y, tx += to[i].x, ty += to[i].y;
        fx /= n, fy /= n, tx /= n, ty /= n;
        double sxx = 0, sxy = 0;
        for (int i = 0; i < n; ++i) {
            const double ax = from[i].x - fx, ay = from[i].y - fy, bx = to[i].x - tx, by = to[i].y - ty;
            sxx += ax * bx + ay * by;
            sxy += ax * by - ay * bx;
        }
        const double th = std::atan2(sxy, sxx), c = std::cos(th), s = std::sin(th);
        t.m[0] = c, t.m[1] = -s, t.m[2] = tx - (c * fx - s * fy);
        t.m[3] = s, t.m[4] = c, t.m[5] = ty - (s * fx + c * fy);
        t.m[6] = t.m[7] = 0;
        return n >= 1;
    }
    const int u = kind == Kind::Affine ? 6 : 8;
    if (n < u / 2)
        return false;
    // Normal equations of the 2n linear equations in the u unknowns.
    std::vector<double> ata(size_t(u * u), 0.0), atb(size_t(u), 0.0);
    auto add = [&](const std::array<double, 8>& row, double rhs) {
        for (int i = 0; i < u; ++i) {
            for (int j = 0; j < u; ++j)
                ata[size_t(i * u + j)] += row[size_t(i)] * row[size_t(j)];
            atb[size_t(i)] += row[size_t(i)] * rhs;
        }
    };
    for (int i = 0; i < n; ++i) {
        const double x = from[i].x, y = from[i].y, X = to[i].x, Y = to[i].y;
        add({x, y, 1, 0, 0, 0, -X * x, -X * y}, X);
        add({0, 0, 0, x, y, 1, -Y * x, -Y * y}, Y);
    }
    double m[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (!solve(ata, atb, u, m))
        return false;
    for (int i = 0; i < 8; ++i)
        t.m[i] = m[i];
    return std::all_of(m, m + 8, [](double v) { return std::isfinite(v); });
}

template<typename P> struct Sampler {
    using T = typename P::Sample;
    static constexpr int C = P::channels;
    const AreaView& a;
    bool smooth;

    void sample(double x, double y, T* out) const
    {
        if (!smooth) {
            const int xi = int(std::floor(x + 0.5)), yi = int(std::floor(y + 0.5));
            if (xi < 0 || yi < 0 || xi >= a.width || yi >= a.height) {
                std::fill(out, out + C, T(0));
                return;
            }
            const T* p = a.row<const T>(yi) + ptrdiff_t(xi) * C;
            std::copy(p, p + C, out);
            return;
        }
        // Bilinear between the four neighbours; outside pixels count as 0,
        // and a point beyond half a pixel off the edge gives 0.
        if (x < -0.5 || y < -0.5 || x > a.width - 0.5 || y > a.height - 0.5) {
            std::fill(out, out + C, T(0));
            return;
        }
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        double acc[3] = {0, 0, 0};
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const int xs = std::clamp(x0 + dx, 0, a.width - 1), ys = std::clamp(y0 + dy, 0, a.height - 1);
                const double wgt = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
                const T* p = a.row<const T>(ys) + ptrdiff_t(xs) * C;
                for (int c = 0; c < C; ++c)
                    acc[c] += wgt * double(p[c]);
            }
        for (int c = 0; c < C; ++c)
            out[c] = saturate<T>(acc[c], P::maxValue);
    }
};

// The bounding box of the area's corners under `forward`.
inline void boundsOf(const AreaView& s, const Transform& forward, double& x0, double& y0, int& w, int& h)
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    const double cx[4] = {0, double(s.width - 1), double(s.width - 1), 0};
    const double cy[4] = {0, 0, double(s.height - 1), double(s.height - 1)};
    for (int i = 0; i < 4; ++i) {
        double x, y;
        forward.apply(cx[i], cy[i], x, y);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    x0 = std::floor(minX + 1e-9);
    y0 = std::floor(minY + 1e-9);
    const double ww = std::ceil(maxX - 1e-9) - x0 + 1, hh = std::ceil(maxY - 1e-9) - y0 + 1;
    w = std::isfinite(ww) && ww < 40000 ? int(ww) : 0;
    h = std::isfinite(hh) && hh < 40000 ? int(hh) : 0;
}

// Where output pixels of a row sample the source.  Affine maps are
// evaluated as Transform::apply evaluates them with w = 1: (a x + b y) + c,
// so a map with zero perspective terms gives the same coordinates.
struct WarpMap {
    Transform t;
    double offX = 0, offY = 0;
    bool affine = false;

    // The perspective terms g, h are dropped when 1 / w stays within 1e-12
    // of 1 over the whole output, a shift of at most 4e-8 pixels on the
    // largest image (a 4-pair fit of a parallelogram leaves them at
    // rounding size instead of 0).
    static WarpMap of(const Transform& back, int outW, int outH, double offX, double offY)
    {
        WarpMap m {back, offX, offY, false};
        const double x = std::max(std::fabs(offX), std::fabs(offX + outW - 1));
        const double y = std::max(std::fabs(offY), std::fabs(offY + outH - 1));
        if (std::fabs(back.m[6]) * x + std::fabs(back.m[7]) * y <= 1e-12) {
            m.affine = true;
            m.t.m[6] = m.t.m[7] = 0;
        }
        return m;
    }

    // The coordinates of one row: row(Y) once, then at(X) for each pixel.
    struct Row {
        const WarpMap& map;
        double y, bx, ey; // the row's y, and b y, e y of the affine terms
        void at(int X, double& sx, double& sy) const
        {
            const double x = X + map.offX;
            if (map.affine) {
                sx = map.t.m[0] * x + bx + map.t.m[2];
                sy = map.t.m[3] * x + ey + map.t.m[5];
            } else
                map.t.apply(x, y, sx, sy);
        }
    };
    Row row(int Y) const
    {
        const double y = Y + offY;
        return Row {*this, y, t.m[1] * y, t.m[4] * y};
    }
};

// The X range [lo, hi] of output row `r` (affine) whose coordinates lie in
// 0 <= x < width - 1, 0 <= y < height - 1: there floor is truncation and
// all four bilinear taps are inside the source.  Each coordinate is a
// chain of rounded sums and products of X, each monotonic, so the range is
// one interval: estimated in real arithmetic, then its ends are checked
// with the coordinates the row evaluates.  Empty gives lo > hi.
inline void innerSpan(const WarpMap::Row& r, int outW, int width, int height, int& lo, int& hi)
{
    auto inside = [&](int X) {
        double x, y;
        r.at(X, x, y);
        return x >= 0 && x < width - 1 && y >= 0 && y < height - 1;
    };
    double xl = 0, xh = outW - 1;
    // low <= a X' + b <= high over X' = X + offX.
    auto narrow = [&](double a, double b, double low, double high) {
        if (a == 0) {
            if (!(b >= low && b <= high))
                xl = 1, xh = 0;
            return;
        }
        double u = (low - b) / a - r.map.offX, v = (high - b) / a - r.map.offX;
        if (u > v)
            std::swap(u, v);
        xl = std::max(xl, u), xh = std::min(xh, v);
    };
    const double* m = r.map.t.m;
    narrow(m[0], r.bx + m[2], 0, width - 1);
    narrow(m[3], r.ey + m[5], 0, height - 1);
    lo = 1, hi = 0;
    if (!(xl <= xh) || width < 2 || height < 2)
        return;
    lo = int(std::ceil(xl)), hi = int(std::floor(xh));
    while (lo <= hi && !inside(lo))
        ++lo;
    while (hi >= lo && !inside(hi))
        --hi;
}

// Output row Y through the general sampler, one transformation a pixel.
template<typename P>
void warpRowGeneral(const Sampler<P>& s, const WarpMap& map, int Y, int outW, typename P::Sample* o)
{
    const WarpMap::Row r = map.row(Y);
    for (int X = 0; X < outW; ++X) {
        double x, y;
        r.at(X, x, y);
        s.sample(x, y, o + ptrdiff_t(X) * P::channels);
    }
}

// The span kernel of a pixel type: the table's for one-channel types, the
// plain loop for colour.
template<typename P> WarpSpanRow<typename P::Sample> spanKernel(const WarpKernels& k)
{
    using T = typename P::Sample;
    if constexpr (P::channels != 1)
        return [](const WarpSpan& s, int lo, int hi, T* out, double top) {
            rows::bilinearSpan<T, P::channels>(s, lo, hi, out, top);
        };
    else if constexpr (std::is_same_v<T, uint8_t>)
        return k.grayU8;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return k.grayU16;
    else
        return k.grayF32;
}

// The inner span [lo, hi] of output row `r` where the span kernel runs;
// lo = hi = outW where it runs nowhere (a perspective or nearest map).
template<typename P> void spanOfRow(const Sampler<P>& s, const WarpMap::Row& r, int outW, int& lo, int& hi)
{
    lo = 1, hi = 0;
    if (r.map.affine && s.smooth)
        innerSpan(r, outW, s.a.width, s.a.height, lo, hi);
    if (lo > hi)
        lo = hi = outW;
}

// Pixels [x0, x1) of output row `r` (o: the row's first pixel), whose
// inner span spanOfRow gave: the general sampler outside [lo, hi], the
// span kernel, which sums as Sampler::sample does without its tests and
// clamps (so the same doubles), inside.  Each pixel depends only on its
// own coordinates, so any split of a row gives the whole row's samples.
template<typename P>
void warpRowPart(const Sampler<P>& s, const WarpMap::Row& r, int lo, int hi, int x0, int x1, typename P::Sample* o,
    WarpSpanRow<typename P::Sample> span)
{
    constexpr int C = P::channels;
    for (int X = x0, end = std::min(x1, lo); X < end; ++X) {
        double x, y;
        r.at(X, x, y);
        s.sample(x, y, o + ptrdiff_t(X) * C);
    }
    if (const int a = std::max(x0, lo), b = std::min(x1 - 1, hi); a <= b) {
        const double* m = r.map.t.m;
        const WarpSpan w {s.a.base, s.a.stride, s.a.width, m[0], r.bx, m[2], m[3], r.ey, m[5], r.map.offX};
        span(w, a, b, o, P::maxValue);
    }
    for (int X = std::max({x0, hi + 1, lo}); X < x1; ++X) {
        double x, y;
        r.at(X, x, y);
        s.sample(x, y, o + ptrdiff_t(X) * C);
    }
}

// Output row Y: the general sampler at the ends, and on an affine map's
// inner span the span kernel.
template<typename P>
void warpRow(const Sampler<P>& s, const WarpMap& map, int Y, int outW, typename P::Sample* o,
    WarpSpanRow<typename P::Sample> span)
{
    const WarpMap::Row r = map.row(Y);
    int lo, hi;
    spanOfRow(s, r, outW, lo, hi);
    warpRowPart(s, r, lo, hi, 0, outW, o, span);
}

} // namespace opxop
