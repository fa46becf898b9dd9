// Convolution with a kernel, the mean (low pass) and the high pass.
//
// The plan is made once per call: the kernel's non-zero weights, the
// accumulator (32-bit integers when the largest possible sum fits, else
// 64-bit; floating point for float areas) and the scale that normalises the
// sum.  Rows of the plane are first widened by the kernel's margins with the
// edge rule, so the inner loops are plain multiply-adds over whole rows.
#include "convolve1d.h"
#include "convolvefloat.h"
#include "fltcore.h"
#include "fltlevels.h"
#include "opxaoi.h"
#include "vtimg/exportguard.h"

#include <cstdlib>

namespace opxflt {
namespace {

bool useAvx2()
{
    return fltLevels().avx2;
}
bool useAvx512()
{
    return fltLevels().avx512;
}

struct KernelPlan {
    int width = 1, height = 1, ax = 0, ay = 0;
    std::vector<int> weights; // width x height
    double divisor = 1;
    double boost = 0;
    double strength = 1; // fraction of the filtered value in the result
    long sumAbs = 0;
};

// The normalised result of one row: acc / divisor + boost, blended with the
// original and kept in range.
template<typename T, typename Acc, typename Real>
__attribute__((always_inline)) inline void finishRow(
    const Acc* acc, const T* orig, T* out, int n, Real inv, Real boost, Real strength, Real top, bool blend, long div)
{
    if constexpr (std::is_floating_point_v<T>) {
        (void)top;
        (void)div;
        for (int x = 0; x < n; ++x) {
            Real v = Real(acc[x]) * inv + boost;
            if (blend)
                v = Real(orig[x]) + (v - Real(orig[x])) * strength;
            out[x] = T(v);
        }
    } else if (!blend) {
        // The quotient from a float estimate (off by at most one), made exact
        // by the remainder: rounding halves up, all in integers.
        const Acc d = Acc(div);
        const Acc b = Acc(boost), t = Acc(top);
        for (int x = 0; x < n; ++x) {
            Acc q = Acc(float(acc[x]) * float(inv) + 0.5f);
            const Acc rem = acc[x] - q * d;
            q += Acc(2 * rem >= d) - Acc(2 * rem < -d);
            q += b;
            q = q < 0 ? 0 : (q > t ? t : q);
            out[x] = T(q);
        }
    } else {
        for (int x = 0; x < n; ++x) {
            Real v = Real(acc[x]) * inv + boost;
            v = Real(orig[x]) + (v - Real(orig[x])) * strength + Real(0.5);
            v = v < Real(0) ? Real(0) : (v > top ? top : v);
            out[x] = T(v);
        }
    }
}

// One tap, or two mirrored taps of the same weight (p2 non-null): the sum
// of the two samples is weighted once.
template<typename T> struct Tap {
    const T* p1;
    const T* p2;
    int w;
};

// Output rows y0..y1 of the kernel over `src` (widened by the kernel's
// margins).  The row is done in blocks whose sums stay in registers over all
// taps.  Compiled once for the baseline and once for AVX2.
template<typename T, typename Acc, typename Real>
__attribute__((always_inline)) inline void convolveBand(const Plane<T>& src, const Plane<T>& p, Plane<T>& out,
    const KernelPlan& k, const std::vector<std::pair<int, int>>& pairs, int y0, int y1, Real inv, Real boost,
    Real strength, Real top, bool blend)
{
    constexpr int kBlock = 64;
    std::vector<Tap<T>> taps;
    taps.reserve(k.weights.size());
    // A row kernel widens each row into this buffer as it goes (no widened
    // copy of the whole plane).
    const bool rowKernel = k.height == 1 && k.width > 1;
    std::vector<T> line(rowKernel ? size_t(p.width + k.width - 1) : 0);
    Plane<T> lineView = rowKernel ? Plane<T>::view(line.data(), 0, int(line.size()), 1) : Plane<T>();
    for (int y = y0; y < y1; ++y) {
        if (rowKernel) {
            const T* s = p.row(y);
            std::fill(line.begin(), line.begin() + k.ax, s[0]);
            std::copy(s, s + p.width, line.begin() + k.ax);
            std::fill(line.begin() + k.ax + p.width, line.end(), s[p.width - 1]);
        }
        const Plane<T>& rows = rowKernel ? lineView : src;
        taps.clear();
        for (auto [a, b] : pairs) {
            const int ja = a / k.width, ia = a % k.width;
            const T* pa = (rowKernel ? rows.row(0) : rows.clampedRow(y + ja - k.ay)) + ia;
            if (b < 0)
                taps.push_back({pa, nullptr, k.weights[size_t(a)]});
            else {
                const int jb = b / k.width, ib = b % k.width;
                taps.push_back(
                    {pa, (rowKernel ? rows.row(0) : rows.clampedRow(y + jb - k.ay)) + ib, k.weights[size_t(a)]});
            }
        }
        const T* orig = p.row(y);
        T* o = out.row(y);
        for (int x0 = 0; x0 < p.width; x0 += kBlock) {
            alignas(64) Acc acc[kBlock] = {};
            if (x0 + kBlock <= p.width) {
                for (const Tap<T>& t : taps) {
                    const Acc w = Acc(t.w);
                    const T* a = t.p1 + x0;
                    if (t.p2) {
                        const T* b = t.p2 + x0;
                        for (int i = 0; i < kBlock; ++i)
                            acc[i] += w * (Acc(a[i]) + Acc(b[i]));
                    } else {
                        for (int i = 0; i < kBlock; ++i)
                            acc[i] += w * Acc(a[i]);
                    }
                }
                finishRow<T, Acc, Real>(
                    acc, orig + x0, o + x0, kBlock, inv, boost, strength, top, blend, long(k.divisor));
            } else {
                const int n = p.width - x0;
                for (const Tap<T>& t : taps) {
                    const Acc w = Acc(t.w);
                    for (int i = 0; i < n; ++i)
                        acc[i] += w * (Acc(t.p1[x0 + i]) + (t.p2 ? Acc(t.p2[x0 + i]) : Acc(0)));
                }
                finishRow<T, Acc, Real>(acc, orig + x0, o + x0, n, inv, boost, strength, top, blend, long(k.divisor));
            }
        }
    }
}

template<typename T, typename Acc, typename Real>
void convolveBandBase(const Plane<T>& src, const Plane<T>& p, Plane<T>& out, const KernelPlan& k,
    const std::vector<std::pair<int, int>>& pairs, int y0, int y1, Real inv, Real boost, Real strength, Real top,
    bool blend)
{
    convolveBand<T, Acc, Real>(src, p, out, k, pairs, y0, y1, inv, boost, strength, top, blend);
}

template<typename T, typename Acc, typename Real>
__attribute__((target("avx2,fma"))) void convolveBandAvx2(const Plane<T>& src, const Plane<T>& p, Plane<T>& out,
    const KernelPlan& k, const std::vector<std::pair<int, int>>& pairs, int y0, int y1, Real inv, Real boost,
    Real strength, Real top, bool blend)
{
    convolveBand<T, Acc, Real>(src, p, out, k, pairs, y0, y1, inv, boost, strength, top, blend);
}

// The non-zero taps as indices into the weights, mirrored pairs of equal
// weight joined (second index -1 for a single tap).
std::vector<std::pair<int, int>> tapPairs(const KernelPlan& k)
{
    std::vector<std::pair<int, int>> pairs;
    const int n = k.width * k.height;
    std::vector<bool> used(size_t(n), false);
    for (int a = 0; a < n; ++a) {
        if (used[size_t(a)] || k.weights[size_t(a)] == 0)
            continue;
        used[size_t(a)] = true;
        const int ja = a / k.width, ia = a % k.width;
        const int jb = 2 * k.ay - ja, ib = 2 * k.ax - ia;
        const int b = jb * k.width + ib;
        if (jb >= 0 && jb < k.height && ib >= 0 && ib < k.width && b != a && !used[size_t(b)]
            && k.weights[size_t(b)] == k.weights[size_t(a)]) {
            used[size_t(b)] = true;
            pairs.push_back({a, b});
        } else {
            pairs.push_back({a, -1});
        }
    }
    return pairs;
}

template<typename T, typename Acc>
bool convolveWith(Plane<T>& p, const Range& r, const KernelPlan& k, Progress* progress)
{
    // 8-bit sums and floats are exact in single precision; deeper sums need
    // the double's 53 bits for the division to round exactly.
    using Real = std::conditional_t<sizeof(T) == 1 || std::is_floating_point_v<T>, float, double>;
    const int left = k.ax, right = k.width - 1 - k.ax;
    Plane<T> widened;
    if (k.width > 1 && k.height > 1)
        widened = widen(p, left, right);
    const Plane<T>& src = k.width > 1 && k.height > 1 ? widened : p;
    Plane<T> out(p.width, p.height);
    const Real inv = Real(1.0 / k.divisor);
    const bool blend = k.strength != 1.0;
    const auto pairs = tapPairs(k);
    const auto band = useAvx2() ? &convolveBandAvx2<T, Acc, Real> : &convolveBandBase<T, Acc, Real>;
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) {
        band(src, p, out, k, pairs, y0, y1, inv, Real(k.boost), Real(k.strength), Real(r.top), blend);
    });
    if (ok)
        p = std::move(out);
    return ok;
}

template<typename T>
void convolveFloatBase(const Plane<T>& p, Plane<T>& out, const KernelPlan& k, const std::vector<FloatTap>& taps, int y0,
    int y1, double top, const BandRows<T>* band)
{
    convolveFloatBand(p, out, k.width, k.height, k.ax, k.ay, taps, y0, y1, k.divisor, k.boost, k.strength, top, band);
}

template<typename T>
__attribute__((target("avx2,fma"))) void convolveFloatAvx2(const Plane<T>& p, Plane<T>& out, const KernelPlan& k,
    const std::vector<FloatTap>& taps, int y0, int y1, double top, const BandRows<T>* band)
{
    convolveFloatBand(p, out, k.width, k.height, k.ax, k.ay, taps, y0, y1, k.divisor, k.boost, k.strength, top, band);
}

// Runs run(src, out, y0, y1, band) over the rows of the plane: in place on
// the image's rows when nothing can cancel (each band first copies the rows
// of its neighbours it will read, then writes its own rows as it goes),
// else into a new plane that replaces the old one when every band ran.
// Bands are at most `maxBandRows` rows high, fewer than `minBands` only
// where that makes them narrower than 8 rows.
template<typename T, typename Run>
bool runPasses(Plane<T>& p, const KernelPlan& k, Progress* progress, Run&& run, int maxBandRows = 64, int minBands = 64)
{
    if (p.isView() && !(progress && progress->canCancel())) {
        const int h = p.height;
        const int bandRows = std::max(8, std::min(maxBandRows, h / minBands));
        const int bands = (h + bandRows - 1) / bandRows;
        std::vector<BandRows<T>> edges(static_cast<size_t>(bands));
        parallelFor(bands, [&](int b) {
            BandRows<T>& e = edges[size_t(b)];
            e.y0 = b * bandRows;
            e.y1 = std::min(h, e.y0 + bandRows);
            for (int v = e.y0 - k.ay; v < e.y1 + (k.height - 1 - k.ay); ++v) {
                const int row = std::clamp(v, 0, h - 1);
                if (row >= e.y0 && row < e.y1)
                    continue;
                bool have = false;
                for (const auto& o : e.outside)
                    have = have || o.first == row;
                if (!have)
                    e.outside.push_back({row, std::vector<T>(p.row(row), p.row(row) + p.width)});
            }
        });
        parallelFor(bands, [&](int b) {
            const BandRows<T>& e = edges[size_t(b)];
            run(p, p, e.y0, e.y1, &e);
        });
        return true;
    }
    Plane<T> out(p.width, p.height);
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) { run(p, out, y0, y1, nullptr); });
    if (ok)
        p = std::move(out);
    return ok;
}

template<typename T> bool convolveFloat(Plane<T>& p, const Range& r, const KernelPlan& k, Progress* progress)
{
    std::vector<FloatTap> taps;
    for (auto [a, b] : tapPairs(k)) {
        FloatTap t {a / k.width, a % k.width, -1, 0, float(k.weights[size_t(a)])};
        if (b >= 0) {
            t.slot2 = b / k.width;
            t.off2 = b % k.width;
        }
        taps.push_back(t);
    }
    const auto band = useAvx2() ? &convolveFloatAvx2<T> : &convolveFloatBase<T>;
    return runPasses(p, k, progress, [&](const Plane<T>& src, Plane<T>& out, int y0, int y1, const BandRows<T>* e) {
        band(src, out, k, taps, y0, y1, r.top, e);
    });
}

// Whether a kernel goes through the one-dimensional integer path: a row or
// a column of weights, no blend, sums within 32 bits and quotients small
// enough that their single-precision estimate is off by at most one.
template<typename T> bool fits1D(const KernelPlan& k, const Range& r)
{
    if constexpr (std::is_floating_point_v<T>) {
        return false;
    } else {
        return (k.width == 1 || k.height == 1) && k.strength == 1.0 && useAvx2()
            && double(k.sumAbs) * r.top < 2147483647.0 && double(k.sumAbs) * r.top / k.divisor < 1048576.0;
    }
}

// The taps of a one-dimensional kernel as convolve1DBand takes them.
template<typename T> Taps1D taps1D(const KernelPlan& k, const Range& r)
{
    Taps1D taps;
    long sum = 0;
    for (auto [a, b] : tapPairs(k)) {
        const int wa = k.weights[size_t(a)];
        taps.offsets.push_back(a);
        taps.weights.push_back(wa);
        if (b >= 0 && sizeof(T) == 1) {
            taps.offsets2.push_back(b);
        } else {
            taps.offsets2.push_back(-1);
            if (b >= 0) {
                taps.offsets.push_back(b);
                taps.offsets2.push_back(-1);
                taps.weights.push_back(wa);
            }
        }
        sum += b >= 0 ? 2L * wa : wa;
    }
    if (taps.weights.empty()) {
        taps.offsets.push_back(0);
        taps.offsets2.push_back(-1);
        taps.weights.push_back(0);
    }
    taps.bias = sizeof(T) == 2 ? int32_t(32768 * sum) : 0;
    // Rounding straight from single precision is exact while the error of
    // the fused sum * (1/d) + (1/2 + 1/(4d)), at most (2 q + 1.5) 2^-24 for
    // the largest quotient q, stays below 1/(4d), that is while
    // (largest sum + d) * 8 < 2^24; asked with a margin.
    taps.directRound = sizeof(T) == 1 && (double(k.sumAbs) * r.top + k.divisor) * 6.0 < 8388608.0;
    return taps;
}

template<typename T> bool convolve1D(Plane<T>& p, const Range& r, const KernelPlan& k, Progress* progress)
{
    const Taps1D taps = taps1D<T>(k, r);
    return runPasses(p, k, progress, [&](const Plane<T>& src, Plane<T>& out, int y0, int y1, const BandRows<T>* e) {
        convolve1DBand<T>(src, out, k.width, k.height, k.ax, k.ay, taps, y0, y1, int32_t(k.divisor), int32_t(k.boost),
            int32_t(r.top), e);
    });
}

// A row kernel and then a column kernel, both on the one-dimensional
// integer path, in one pass.  Taller bands than a single pass takes: each
// band filters the column kernel's margin rows with the row kernel again.
template<typename T>
bool rowColumn1D(Plane<T>& p, const Range& r, const KernelPlan& row, const KernelPlan& col, Progress* progress)
{
    const Taps1D rowTaps = taps1D<T>(row, r), colTaps = taps1D<T>(col, r);
    // 16-bit samples whose column kernel pairs its rows: 64 pixels a step
    // where AVX-512 may be used.
    bool wide = false;
    if constexpr (std::is_same_v<T, uint16_t>)
        wide = useAvx512() && !pairTerms(colTaps, col.height).cell.empty();
    return runPasses(
        p, col, progress,
        [&](const Plane<T>& src, Plane<T>& out, int y0, int y1, const BandRows<T>* e) {
            if constexpr (std::is_same_v<T, uint16_t>) {
                if (wide) {
                    rowColumnBand16Avx512(src, out, row.width, row.ax, rowTaps, int32_t(row.divisor),
                        int32_t(row.boost), col.height, col.ay, colTaps, int32_t(col.divisor), int32_t(col.boost),
                        int32_t(r.top), y0, y1, e);
                    return;
                }
            }
            rowColumnBand<T>(src, out, row.width, row.ax, rowTaps, int32_t(row.divisor), int32_t(row.boost), col.height,
                col.ay, colTaps, int32_t(col.divisor), int32_t(col.boost), int32_t(r.top), y0, y1, e);
        },
        256, 16);
}

template<typename T> int convolvePlane(Plane<T>& p, const Range& r, const KernelPlan& k, Progress* progress)
{
    bool ok;
    if constexpr (!std::is_floating_point_v<T>) {
        if (fits1D<T>(k, r))
            return convolve1D(p, r, k, progress) ? 0 : COR_ERR_CANCELLED;
    }
    // Single-precision sums are exact while every sum stays below 2^24.
    if (std::is_floating_point_v<T> || double(k.sumAbs) * r.top < 16777216.0)
        ok = convolveFloat(p, r, k, progress);
    else if constexpr (std::is_floating_point_v<T>)
        ok = convolveWith<T, float>(p, r, k, progress);
    else if (double(k.sumAbs) * r.top < 2147483647.0)
        ok = convolveWith<T, int32_t>(p, r, k, progress);
    else
        ok = convolveWith<T, int64_t>(p, r, k, progress);
    return ok ? 0 : COR_ERR_CANCELLED;
}

int runPlan(CORAREA area, const KernelPlan& k, void* progressRecord)
{
    Progress progress(progressRecord);
    return forEachChannel(
        area, true,
        [&](auto& plane, const Range& r, int) {
            progress.begin(long(plane.height));
            return convolvePlane(plane, r, k, &progress);
        },
        true);
}

void finishPlan(KernelPlan& k)
{
    long sum = 0;
    k.sumAbs = 0;
    for (int w : k.weights) {
        sum += w;
        k.sumAbs += std::labs(long(w));
    }
    k.divisor = sum > 0 ? double(sum) : 1.0;
}

// A size x size box of ones.
KernelPlan boxPlan(int size)
{
    KernelPlan k;
    k.width = k.height = size;
    k.ax = k.ay = size / 2;
    k.weights.assign(size_t(size) * size_t(size), 1);
    finishPlan(k);
    return k;
}

} // namespace
} // namespace opxflt

using namespace opxflt;

namespace {

// The plan of a kernel record, or COR_ERR_BAD_PARAMETER.
int planOf(const OpxFltKernel* kernel, KernelPlan& k)
{
    if (!kernel || !kernel->values)
        return COR_ERR_BAD_PARAMETER;
    const int w = kernel->width, h = kernel->height;
    if (w < 1 || h < 1 || w > OPXFLT_MAX_KERNEL || h > OPXFLT_MAX_KERNEL || kernel->xOffset < 0 || kernel->xOffset >= w
        || kernel->yOffset < 0 || kernel->yOffset >= h)
        return COR_ERR_BAD_PARAMETER;
    k.width = w;
    k.height = h;
    k.ax = kernel->xOffset;
    k.ay = kernel->yOffset;
    k.weights.assign(kernel->values, kernel->values + size_t(w) * size_t(h));
    k.boost = kernel->boost;
    k.strength = kernel->strengthScale > 0 ? kernel->strengthScale / 100.0 : 1.0;
    finishPlan(k);
    return 0;
}

} // namespace

VT_EXPORT int OpxFltConvolve(CORAREA area, const OpxFltKernel* kernel, void* progress)
try {
    KernelPlan k;
    if (!area)
        return COR_ERR_BAD_PARAMETER;
    if (const int rc = planOf(kernel, k); rc != 0)
        return rc;
    return runPlan(area, k, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltConvolveRowColumn(CORAREA area, const OpxFltKernel* row, const OpxFltKernel* column, void* progress)
try {
    KernelPlan kr, kc;
    if (!area)
        return COR_ERR_BAD_PARAMETER;
    if (const int rc = planOf(row, kr); rc != 0)
        return rc;
    if (const int rc = planOf(column, kc); rc != 0)
        return rc;
    // One pass where both kernels take the one-dimensional integer path and
    // the column kernel reads every pixel the row kernel wrote (an area with
    // a shape keeps its uncovered pixels between the passes).
    if (kr.height == 1 && kc.width == 1 && !OpxAoiGetAreaShape(area)) {
        constexpr int kTwoPasses = 1; // not an error code: nothing was changed
        Progress prog(progress);
        const int rc = forEachChannel(
            area, true,
            [&](auto& plane, const Range& r, int) -> int {
                using T = std::decay_t<decltype(plane.row(0)[0])>;
                if constexpr (!std::is_floating_point_v<T>) {
                    if (!r.bilevel && fits1D<T>(kr, r) && fits1D<T>(kc, r)) {
                        prog.begin(long(plane.height));
                        return rowColumn1D(plane, r, kr, kc, &prog) ? 0 : COR_ERR_CANCELLED;
                    }
                }
                return kTwoPasses;
            },
            true);
        if (rc != kTwoPasses)
            return rc;
    }
    const int rc = runPlan(area, kr, progress);
    return rc != 0 ? rc : runPlan(area, kc, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltLoPass(CORAREA area, int size, int strength, void* progress)
try {
    if (!area || size < 1 || size > OPXFLT_MAX_KERNEL)
        return COR_ERR_BAD_PARAMETER;
    KernelPlan k = boxPlan(size);
    k.strength = strength > 0 ? strength / 100.0 : 1.0;
    return runPlan(area, k, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltHiPass(CORAREA area, int size, int strength, void* progress)
try {
    if (!area || size < 1 || size > OPXFLT_MAX_KERNEL)
        return COR_ERR_BAD_PARAMETER;
    // The pixel plus s times (pixel - mean) is the mean blended with the
    // pixel by -s: the same plan with a negative strength.
    KernelPlan k = boxPlan(size);
    k.strength = -(strength > 0 ? strength / 100.0 : 1.0);
    return runPlan(area, k, progress);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
