// Convolution with a kernel, the mean (low pass) and the high pass.
//
// The plan is made once per call: the kernel's non-zero weights, the
// accumulator (32-bit integers when the largest possible sum fits, else
// 64-bit; floating point for float areas) and the scale that normalises the
// sum.  Rows of the plane are first widened by the kernel's margins with the
// edge rule, so the inner loops are plain multiply-adds over whole rows.
#include "fltcore.h"
#include "vtimg/exportguard.h"

#include <cstdlib>

namespace opxflt {
namespace {

struct KernelPlan {
    int width = 1, height = 1, ax = 0, ay = 0;
    std::vector<int> weights; // width x height
    double divisor = 1;
    double boost = 0;
    double strength = 1; // fraction of the filtered value in the result
    long sumAbs = 0;
};

// The plane widened by `left` and `right` columns that repeat its edges.
template<typename T> Plane<T> widen(const Plane<T>& p, int left, int right)
{
    Plane<T> w(p.width + left + right, p.height);
    for (int y = 0; y < p.height; ++y) {
        const T* s = p.row(y);
        T* d = w.row(y);
        std::fill(d, d + left, s[0]);
        std::copy(s, s + p.width, d + left);
        std::fill(d + left + p.width, d + w.width, s[p.width - 1]);
    }
    return w;
}

// The normalised result of one row: acc / divisor + boost, blended with the
// original and kept in range.
template<typename T, typename Acc, typename Real>
void finishRow(const Acc* acc, const T* orig, T* out, int n, Real inv, Real boost, Real strength, Real top, bool blend)
{
    if constexpr (std::is_floating_point_v<T>) {
        (void)top;
        for (int x = 0; x < n; ++x) {
            Real v = Real(acc[x]) * inv + boost;
            if (blend)
                v = Real(orig[x]) + (v - Real(orig[x])) * strength;
            out[x] = T(v);
        }
    } else if (!blend) {
        for (int x = 0; x < n; ++x) {
            Real v = Real(acc[x]) * inv + boost + Real(0.5);
            v = v < Real(0) ? Real(0) : (v > top ? top : v);
            out[x] = T(v);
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

template<typename T, typename Acc>
bool convolveWith(Plane<T>& p, const Range& r, const KernelPlan& k, Progress* progress)
{
    // 8-bit sums and floats are exact in single precision; deeper sums need
    // the double's 53 bits for the division to round exactly.
    using Real = std::conditional_t<sizeof(T) == 1 || std::is_floating_point_v<T>, float, double>;
    const int left = k.ax, right = k.width - 1 - k.ax;
    const Plane<T> src = (k.width > 1) ? widen(p, left, right) : p;
    Plane<T> out(p.width, p.height);
    const Real inv = Real(1.0 / k.divisor);
    const bool blend = k.strength != 1.0;
    const bool ok = forRows(p.height, progress, 0, [&](int y0, int y1) {
        std::vector<Acc> acc(size_t(p.width));
        for (int y = y0; y < y1; ++y) {
            std::fill(acc.begin(), acc.end(), Acc(0));
            for (int j = 0; j < k.height; ++j) {
                const T* s = src.clampedRow(y + j - k.ay);
                for (int i = 0; i < k.width; ++i) {
                    const int w = k.weights[size_t(j * k.width + i)];
                    if (w == 0)
                        continue;
                    const T* si = s + i;
                    Acc* a = acc.data();
                    const Acc wa = Acc(w);
                    for (int x = 0; x < p.width; ++x)
                        a[x] += wa * Acc(si[x]);
                }
            }
            finishRow<T, Acc, Real>(acc.data(), p.row(y), out.row(y), p.width, inv, Real(k.boost), Real(k.strength),
                Real(r.top), blend);
        }
    });
    if (ok)
        p = std::move(out);
    return ok;
}

template<typename T> int convolvePlane(Plane<T>& p, const Range& r, const KernelPlan& k, Progress* progress)
{
    bool ok;
    if constexpr (std::is_floating_point_v<T>)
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
    return forEachChannel(area, true, [&](auto& plane, const Range& r, int) {
        progress.begin(long(plane.height));
        return convolvePlane(plane, r, k, &progress);
    });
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

VT_EXPORT int OpxFltConvolve(CORAREA area, const OpxFltKernel* kernel, void* progress)
try {
    if (!area || !kernel || !kernel->values)
        return COR_ERR_BAD_PARAMETER;
    const int w = kernel->width, h = kernel->height;
    if (w < 1 || h < 1 || w > OPXFLT_MAX_KERNEL || h > OPXFLT_MAX_KERNEL || kernel->xOffset < 0
        || kernel->xOffset >= w || kernel->yOffset < 0 || kernel->yOffset >= h)
        return COR_ERR_BAD_PARAMETER;
    KernelPlan k;
    k.width = w;
    k.height = h;
    k.ax = kernel->xOffset;
    k.ay = kernel->yOffset;
    k.weights.assign(kernel->values, kernel->values + size_t(w) * size_t(h));
    k.boost = kernel->boost;
    k.strength = kernel->strengthScale > 0 ? kernel->strengthScale / 100.0 : 1.0;
    finishPlan(k);
    return runPlan(area, k, progress);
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
