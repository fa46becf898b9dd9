// Edge filters (Sobel, Roberts, phase) and local statistics (variance,
// local histogram equalisation).
#include "fltcore.h"
#include "vtimg/exportguard.h"

namespace opxflt {
namespace {

enum class Edge { Sobel, Roberts, Phase };

template<typename T> bool edgePlane(Plane<T>& p, const Range& r, Edge kind, Progress* progress)
{
    using Real = std::conditional_t<sizeof(T) == 1, float, double>;
    const int w = p.width;
    Plane<T> out(w, p.height);
    const Real top = Real(r.top);
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) {
        std::vector<Real> u(size_t(w) + 2), c(size_t(w) + 2), d(size_t(w) + 2);
        auto load = [&](std::vector<Real>& dst, const T* s) {
            dst[0] = Real(s[0]);
            for (int x = 0; x < w; ++x)
                dst[size_t(x) + 1] = Real(s[x]);
            dst[size_t(w) + 1] = Real(s[w - 1]);
        };
        for (int y = y0; y < y1; ++y) {
            load(u, p.clampedRow(y - 1));
            load(c, p.row(y));
            load(d, p.clampedRow(y + 1));
            T* o = out.row(y);
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(x) + 1;
                Real v;
                if (kind == Edge::Roberts) {
                    const Real d1 = c[i] - d[i + 1];
                    const Real d2 = c[i + 1] - d[i];
                    v = std::sqrt(d1 * d1 + d2 * d2);
                } else {
                    const Real gx = (u[i + 1] + 2 * c[i + 1] + d[i + 1]) - (u[i - 1] + 2 * c[i - 1] + d[i - 1]);
                    const Real gy = (d[i - 1] + 2 * d[i] + d[i + 1]) - (u[i - 1] + 2 * u[i] + u[i + 1]);
                    if (kind == Edge::Sobel)
                        v = std::sqrt(gx * gx + gy * gy) / 4;
                    else {
                        Real a = (gx == 0 && gy == 0) ? Real(0) : Real(std::atan2(gy, gx));
                        if (a < 0)
                            a += Real(2 * M_PI);
                        v = r.isFloat ? a : a / Real(2 * M_PI) * top;
                    }
                }
                o[x] = toSample<T>(double(v), r.top);
            }
        }
    });
    if (ok)
        p = std::move(out);
    return ok;
}

int edgeFilter(CORAREA area, Edge kind, void* progressRecord)
{
    if (!area)
        return COR_ERR_BAD_PARAMETER;
    return filterChannels(area, progressRecord,
        [&](auto& plane, const Range& r, Progress& progress) { return edgePlane(plane, r, kind, &progress); });
}

// Sums of values and squares over a box, from running column sums.
template<typename T> bool variancePlane(Plane<T>& p, const Range& r, int sx, int sy, Progress* progress)
{
    const int w = p.width, ax = sx / 2, ay = sy / 2;
    const double n = double(sx) * double(sy);
    Plane<T> out(w, p.height);
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) {
        std::vector<double> s1(static_cast<size_t>(w)), s2(static_cast<size_t>(w));
        for (int y = y0; y < y1; ++y) {
            std::fill(s1.begin(), s1.end(), 0.0);
            std::fill(s2.begin(), s2.end(), 0.0);
            for (int j = 0; j < sy; ++j) {
                const T* s = p.clampedRow(y + j - ay);
                for (int x = 0; x < w; ++x) {
                    const double v = double(s[x]);
                    s1[size_t(x)] += v;
                    s2[size_t(x)] += v * v;
                }
            }
            T* o = out.row(y);
            for (int x = 0; x < w; ++x) {
                double a = 0, b = 0;
                for (int i = 0; i < sx; ++i) {
                    const size_t xi = size_t(std::clamp(x + i - ax, 0, w - 1));
                    a += s1[xi];
                    b += s2[xi];
                }
                const double mean = a / n;
                const double var = std::max(0.0, b / n - mean * mean);
                o[x] = toSample<T>(2 * std::sqrt(var), r.top);
            }
        }
    });
    if (ok)
        p = std::move(out);
    return ok;
}

// Local equalisation.  Mappings are made at the centres of tiles of `step`
// pixels from the window around each centre, over 256 bins of the range.
template<typename T>
bool localEqPlane(Plane<T>& p, const Range& r, int window, int step, double deviation, int method, Progress* progress)
{
    constexpr int kBins = 256;
    const int w = p.width, h = p.height;
    const int tx = (w + step - 1) / step, ty = (h + step - 1) / step;
    const double lo = r.low, span = (r.top - r.low) > 0 ? (r.top - r.low) : 1.0;
    const int base = (method - 1) % 3 + 1;
    const bool average = method > 3;
    auto binOf = [&](double v) { return std::clamp(int((v - lo) / span * (kBins - 1) + 0.5), 0, kBins - 1); };
    // One mapping a tile: 256 output values (in sample units).
    std::vector<double> maps(size_t(tx) * size_t(ty) * kBins);
    parallelFor(ty, [&](int j) {
        std::vector<double> hist(kBins);
        for (int i = 0; i < tx; ++i) {
            const int cx = std::min(w - 1, i * step + step / 2), cy = std::min(h - 1, j * step + step / 2);
            const int x0 = std::max(0, cx - window / 2), x1 = std::min(w, cx - window / 2 + window);
            const int y0 = std::max(0, cy - window / 2), y1 = std::min(h, cy - window / 2 + window);
            std::fill(hist.begin(), hist.end(), 0.0);
            double count = 0, sum = 0, sum2 = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const double v = double(p.row(y)[x]);
                    if (std::isnan(v))
                        continue; // NaN: no value to count
                    hist[size_t(binOf(v))] += 1;
                    sum += v;
                    sum2 += v * v;
                    count += 1;
                }
            double* m = &maps[(size_t(j) * size_t(tx) + size_t(i)) * kBins];
            if (count == 0) {
                // A window of nothing but NaN maps every level to itself.
                for (int k = 0; k < kBins; ++k)
                    m[k] = lo + span * k / (kBins - 1);
                continue;
            }
            if (base == 3) {
                const double mean = sum / count;
                const double sd = std::sqrt(std::max(0.0, sum2 / count - mean * mean));
                const double a = mean - deviation * sd, b = mean + deviation * sd;
                for (int k = 0; k < kBins; ++k) {
                    const double v = lo + span * k / (kBins - 1);
                    m[k] = b > a ? lo + (v - a) / (b - a) * span : v;
                }
                continue;
            }
            if (base == 2) {
                // Clip the bins at deviation times the mean height and share
                // the excess evenly.
                const double limit = std::max(1.0, deviation * count / kBins);
                double excess = 0;
                for (double& c : hist)
                    if (c > limit) {
                        excess += c - limit;
                        c = limit;
                    }
                for (double& c : hist)
                    c += excess / kBins;
            }
            double cum = 0;
            for (int k = 0; k < kBins; ++k) {
                cum += hist[size_t(k)];
                m[k] = lo + span * cum / count;
            }
        }
    });
    Plane<T> out(w, h);
    const bool ok = forRows(h, progress, 0, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            // The two tile rows around y, and the weight of the lower one.
            const double fy = (double(y) - step / 2) / step;
            const int j0 = std::clamp(int(std::floor(fy)), 0, ty - 1), j1 = std::min(ty - 1, j0 + 1);
            const double wy = std::clamp(fy - j0, 0.0, 1.0);
            const T* in = p.row(y);
            T* o = out.row(y);
            for (int x = 0; x < w; ++x) {
                if (isNaN(in[x])) {
                    o[x] = in[x]; // NaN stays NaN
                    continue;
                }
                const double fx = (double(x) - step / 2) / step;
                const int i0 = std::clamp(int(std::floor(fx)), 0, tx - 1), i1 = std::min(tx - 1, i0 + 1);
                const double wx = std::clamp(fx - i0, 0.0, 1.0);
                const int b = binOf(double(in[x]));
                auto at = [&](int i, int j) { return maps[(size_t(j) * size_t(tx) + size_t(i)) * kBins + size_t(b)]; };
                double v = (1 - wy) * ((1 - wx) * at(i0, j0) + wx * at(i1, j0))
                    + wy * ((1 - wx) * at(i0, j1) + wx * at(i1, j1));
                if (average)
                    v = (v + double(in[x])) / 2;
                o[x] = toSample<T>(std::clamp(v, r.low, r.top), r.top);
            }
        }
    });
    if (ok)
        p = std::move(out);
    return ok;
}

} // namespace
} // namespace opxflt

using namespace opxflt;

VT_EXPORT int OpxFltSobel(CORAREA area, void* progress)
try {
    return edgeFilter(area, Edge::Sobel, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltRoberts(CORAREA area, void* progress)
try {
    return edgeFilter(area, Edge::Roberts, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltPhase(CORAREA area, void* progress)
try {
    return edgeFilter(area, Edge::Phase, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltVariance(CORAREA area, int sizeX, int sizeY, void* progressRecord)
try {
    if (!area || sizeX < 1 || sizeY < 1 || sizeX > OPXFLT_MAX_KERNEL || sizeY > OPXFLT_MAX_KERNEL)
        return COR_ERR_BAD_PARAMETER;
    return filterChannels(area, progressRecord, [&](auto& plane, const Range& r, Progress& progress) {
        return variancePlane(plane, r, sizeX, sizeY, &progress);
    });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltLocHistEq(CORAREA area, int window, int step, double deviation, int method, void* progressRecord)
try {
    if (!area || window < 1 || window > 256 || step < 1 || step > 64 || !(deviation >= 0.1 && deviation <= 5)
        || method < 1 || method > 6)
        return COR_ERR_BAD_PARAMETER;
    return filterChannels(area, progressRecord, [&](auto& plane, const Range& r, Progress& progress) {
        return localEqPlane(plane, r, window, step, deviation, method, &progress);
    });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
