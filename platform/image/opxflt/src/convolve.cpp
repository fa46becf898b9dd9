// Convolution with a kernel, the mean (low pass) and the high pass.
//
// The plan is made once per call: the kernel's non-zero weights, the
// accumulator (32-bit integers when the largest possible sum fits, else
// 64-bit; floating point for float areas) and the scale that normalises the
// sum.  Rows of the plane are first widened by the kernel's margins with the
// edge rule, so the inner loops are plain multiply-adds over whole rows.
#include "fltcore.h"
#include "fltkernels.h"
#include "opxaoi.h"
#include "vtimg/exportguard.h"

#include <cstdlib>

namespace opxflt {

PairTerms pairTerms(const Taps1D& taps, int kh)
{
    std::vector<int> cellW(size_t(kh), 0);
    for (size_t t = 0; t < taps.weights.size(); ++t) {
        cellW[size_t(taps.offsets[t])] += taps.weights[t];
        if (taps.offsets2[t] >= 0)
            cellW[size_t(taps.offsets2[t])] += taps.weights[t];
    }
    PairTerms pt;
    if (!std::all_of(cellW.begin(), cellW.end(), [](int v) { return v >= -32768 && v <= 32767; }))
        return pt;
    auto pack = [](int lo, int hi) { return int32_t((uint32_t(uint16_t(int16_t(hi))) << 16) | uint16_t(int16_t(lo))); };
    for (int c = 1; c < kh; c += 2) {
        if (cellW[size_t(c - 1)] != 0 || cellW[size_t(c)] != 0) {
            pt.cell[pt.count] = c;
            pt.weights[pt.count++] = pack(cellW[size_t(c - 1)], cellW[size_t(c)]);
        }
    }
    // An odd cell left over: weight 0 for the row above it (at cell 0 that
    // row is whatever the ring held, times 0).
    if (kh % 2 == 1 && cellW[size_t(kh - 1)] != 0) {
        pt.cell[pt.count] = kh - 1;
        pt.weights[pt.count++] = pack(0, cellW[size_t(kh - 1)]);
    }
    return pt;
}

namespace {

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
    const auto band = [] {
        if constexpr (std::is_same_v<Acc, typename TypeKernels<T>::Narrow>)
            return kernelsFor<T>().convolve32;
        else
            return kernelsFor<T>().convolve64;
    }();
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) {
        band(src, p, out, k, pairs, y0, y1, inv, Real(k.boost), Real(k.strength), Real(r.top), blend);
    });
    if (ok)
        p = std::move(out);
    return ok;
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
    if (p.inPlaceView() && !(progress && progress->canCancel())) {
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
    Plane<T> out = outputFor(p);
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
    const auto band = kernelsFor<T>().convolveFloat;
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
        return (k.width == 1 || k.height == 1) && k.strength == 1.0 && kernelsFor<T>().convolve1D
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
        kernelsFor<T>().convolve1D(src, out, k.width, k.height, k.ax, k.ay, taps, y0, y1, int32_t(k.divisor),
            int32_t(k.boost), int32_t(r.top), e);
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
    // where the processor has a kernel for that.
    const TypeKernels<T>& kernels = kernelsFor<T>();
    const auto band = kernels.rowColumnPaired && !pairTerms(colTaps, col.height).empty() ? kernels.rowColumnPaired
                                                                                         : kernels.rowColumn;
    return runPasses(
        p, col, progress,
        [&](const Plane<T>& src, Plane<T>& out, int y0, int y1, const BandRows<T>* e) {
            band(src, out, row.width, row.ax, rowTaps, int32_t(row.divisor), int32_t(row.boost), col.height, col.ay,
                colTaps, int32_t(col.divisor), int32_t(col.boost), int32_t(r.top), y0, y1, e);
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
