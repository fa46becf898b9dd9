// Warps: an area mapped through a plane transformation fitted to point
// pairs, into a new image.  The transformation from output pixels back to
// the source is fitted directly (not inverted), so each output pixel is
// one evaluation and a bilinear (or nearest) sample of the source.
#include "corimg_guards.h"
#include "corimg_unfilled.h"
#include "driver.h"
#include "vtimg/exportguard.h"

#include <array>
#include <cmath>

namespace opxop {
namespace {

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
bool solve(std::vector<double> a, std::vector<double> b, int n, double* x)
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
bool fit(const POINT* from, const POINT* to, int n, Kind kind, Transform& t)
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

// A new image of outW x outH; output pixel (X, Y) samples the source at
// back(X + offX, Y + offY).
CORIMG warpArea(
    const AreaView& s, const Transform& back, int outW, int outH, double offX, double offY, bool smooth, void* progress)
{
    if (outW < 1 || outH < 1 || outW > 32767 || outH > 32767)
        return COR_ERR_BAD_SIZE;
    // Every pixel is written below (bits keep a row's unused ones, which
    // start at 0); leaving early frees the image.
    corimg::ImageOwner image(
        s.type == IMC_BILEVEL ? CorImgCreate(outW, outH, s.type, 0) : CorImgCreateUnfilled(outW, outH, 1, s.type));
    if (!image)
        return image.get() < 0 ? image.get() : COR_ERR_NO_MEMORY;
    if (s.type == IMC_PALETTE) {
        BYTE palette[768];
        if (CorImgControl(s.image, COR_CTL_PALETTE, 0, 0, palette) == 0)
            CorImgControl(image.get(), COR_CTL_SET_PALETTE, 0, 0, palette);
        smooth = false;
    }
    if (s.type == IMC_FLOAT) {
        double range[2];
        if (CorImgControl(s.image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0)
            CorImgControl(image.get(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    }
    corimg::AreaOwner out(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
    if (!out)
        return COR_ERR_NO_MEMORY;
    if (s.type == IMC_BILEVEL) {
        // Bits: the nearest source pixel, through bit addresses.
        std::vector<uint8_t> row(size_t(CorImgLineBytes(outW, IMC_BILEVEL)));
        for (int Y = 0; Y < outH; ++Y) {
            std::fill(row.begin(), row.end(), 0);
            for (int X = 0; X < outW; ++X) {
                double x, y;
                back.apply(X + offX, Y + offY, x, y);
                const int xi = int(std::floor(x + 0.5)), yi = int(std::floor(y + 0.5));
                if (xi < 0 || yi < 0 || xi >= s.width || yi >= s.height)
                    continue;
                const int bit = s.bitOffset + xi;
                if ((s.base[ptrdiff_t(yi) * s.stride + (bit >> 3)] >> (7 - (bit & 7))) & 1)
                    row[size_t(X >> 3)] |= uint8_t(0x80u >> (X & 7));
            }
            if (const int rc = CorImgWriteRow(out.get(), Y, row.data(), 0); rc != 0)
                return rc;
        }
        out.reset();
        return image.release();
    }
    auto* base = static_cast<uint8_t*>(CorImgGetRowPtr(out.get(), 0));
    const ptrdiff_t stride = CorImgLineBytes(outW, s.type);
    vtimg::RowProgress report(progress, outH);
    const bool done = vtimg::visitPixelType(s.type, [&](auto px) {
        using P = decltype(px);
        using T = typename P::Sample;
        const Sampler<P> sampler {s, smooth};
        return vtimg::forEachBand(
            outH, vtimg::bandRows(outH, int64_t(outW) * 64),
            [&](int, int y0, int y1) {
                for (int Y = y0; Y < y1; ++Y) {
                    T* o = reinterpret_cast<T*>(base + Y * stride);
                    for (int X = 0; X < outW; ++X) {
                        double x, y;
                        back.apply(X + offX, Y + offY, x, y);
                        sampler.sample(x, y, o + ptrdiff_t(X) * P::channels);
                    }
                }
            },
            &report);
    });
    if (!done)
        return COR_ERR_CANCELLED;
    out.reset();
    return image.release();
}

// The bounding box of the area's corners under `forward`.
void boundsOf(const AreaView& s, const Transform& forward, double& x0, double& y0, int& w, int& h)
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

} // namespace
} // namespace opxop

using namespace opxop;

VT_EXPORT CORIMG OpxOpWarp(CORAREA area, const POINT* from, const POINT* to, int count, int mode, void* progress)
try {
    AreaView s;
    if (vtimg::Status st = vtimg::describeArea(area, s); !st)
        return st.code();
    if (!from || !to || count < 3)
        return COR_ERR_BAD_PARAMETER;
    const Kind kind = count >= 4 ? Kind::Projective : Kind::Affine;
    Transform forward, back;
    if (!fit(from, to, count, kind, forward) || !fit(to, from, count, kind, back))
        return COR_ERR_BAD_PARAMETER;
    double offX = 0, offY = 0;
    int w = s.width, h = s.height;
    if (mode & OPX_WARP_GROW)
        boundsOf(s, forward, offX, offY, w, h);
    return warpArea(s, back, w, h, offX, offY, (mode & OPX_WARP_SMOOTH) != 0, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT CORIMG OpxOpWarpByPoints(
    CORAREA area, const POINT* target, const POINT* reference, int count, int flags, void* progress)
try {
    AreaView s;
    if (vtimg::Status st = vtimg::describeArea(area, s); !st)
        return st.code();
    count &= 0xFFFF;
    if (!target || !reference || count < 2)
        return COR_ERR_BAD_PARAMETER;
    const Kind kind = (flags & OPX_AFF_NOSCALE) ? Kind::Rigid
        : (flags & OPX_AFF_NOTILT) || count < 4 ? Kind::Affine
                                                : Kind::Projective;
    if (kind == Kind::Affine && count < 3)
        return COR_ERR_BAD_PARAMETER;
    Transform forward, back;
    if (!fit(target, reference, count, kind, forward) || !fit(reference, target, count, kind, back))
        return COR_ERR_BAD_PARAMETER;
    double offX = 0, offY = 0;
    int w = s.width, h = s.height;
    if (!(flags & OPX_AFF_CLIP))
        boundsOf(s, forward, offX, offY, w, h);
    return warpArea(s, back, w, h, offX, offY, true, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
