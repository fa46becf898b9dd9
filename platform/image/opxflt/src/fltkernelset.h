// The bodies of the filter library's kernels and the entries of its table
// that they fill, included once by fltkernels.cpp (the baseline) and by
// each kernel file of a wider set (fltkernels_avx2.cpp, ...).  Everything
// here has internal linkage: each file compiles its own copy for its own
// instruction set, and none stands in for another's.
#pragma once

#include "fltkernels.h"

#include "vtbase/simd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace opxflt {
namespace {

// The kernels' buffers: vectors with allocators of this file's own, so
// that the vector code compiled here, for this file's instruction set, has
// internal linkage and never stands in for another file's.  Buffer gets
// its memory from the heap and clears it as std::vector does; RowBuffer
// holds rows of a plane, from the blocks planes are kept in, uninitialised.
template<typename T> struct KernelAllocator {
    using value_type = T;
    KernelAllocator() = default;
    template<typename U> KernelAllocator(const KernelAllocator<U>&) noexcept { }
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { ::operator delete(p); }
    bool operator==(const KernelAllocator&) const { return true; }
    bool operator!=(const KernelAllocator&) const { return false; }
};
template<typename T> using Buffer = std::vector<T, KernelAllocator<T>>;

struct RowTag { };
template<typename T> using RowAllocator = PlaneAllocator<T, RowTag>;
template<typename T> struct RowBuffer {
    int width;
    std::vector<T, RowAllocator<T>> data;
    RowBuffer(int w, int h)
        : width(w)
        , data(size_t(w) * size_t(h))
    {
    }
    T* row(int y) { return data.data() + ptrdiff_t(y) * width; }
    const T* row(int y) const { return data.data() + ptrdiff_t(y) * width; }
};

typedef float v8f __attribute__((vector_size(32)));

// a x b + c, rounded once where the file's set has fused multiply-adds (the
// convolutions have always rounded so there), else twice.  Sums of
// integer samples are exact either way; the results of floating-point
// samples are those each level has always given.
template<typename R> __attribute__((always_inline)) inline R mulAdd(R a, R b, R c)
{
#if defined(__FMA__)
    if constexpr (std::is_same_v<R, v8f>)
        return v8f(_mm256_fmadd_ps(__m256(a), __m256(b), __m256(c)));
    else if constexpr (std::is_floating_point_v<R>)
        return std::fma(a, b, c);
    else
        return a * b + c;
#else
    return a * b + c;
#endif
}

#include "convolverows.h"

#include "convolvefloat.h"

#include "convolve1d.h"

#include "morphrows.h"

typedef uint16_t v16u __attribute__((vector_size(32)));
typedef uint8_t v16b __attribute__((vector_size(16)));

template<typename T> inline void sort2(T& a, T& b)
{
    const T lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

// The 3 x 3 median of floating-point samples (a network of 19 exchanges).
inline void median3Float(const float* r0, const float* r1, const float* r2, float* out, int n)
{
    for (int x = 0; x < n; ++x) {
        float p0 = r0[x], p1 = r0[x + 1], p2 = r0[x + 2];
        float p3 = r1[x], p4 = r1[x + 1], p5 = r1[x + 2];
        float p6 = r2[x], p7 = r2[x + 1], p8 = r2[x + 2];
        sort2(p1, p2);
        sort2(p4, p5);
        sort2(p7, p8);
        sort2(p0, p1);
        sort2(p3, p4);
        sort2(p6, p7);
        sort2(p1, p2);
        sort2(p4, p5);
        sort2(p7, p8);
        sort2(p0, p3);
        sort2(p5, p8);
        sort2(p4, p7);
        sort2(p3, p6);
        sort2(p1, p4);
        sort2(p2, p5);
        sort2(p4, p7);
        sort2(p4, p2);
        sort2(p6, p4);
        sort2(p4, p2);
        out[x] = p4;
    }
}

#define RANK_INLINE __attribute__((always_inline)) inline
#if defined(__AVX2__)
#define RANK_AVX2 1
#else
#define RANK_AVX2 0
#endif
#include "rankcolumns.h"

#include "rankbytes.h"

#include "rankwords.h"

#include "ranknetworks.h"
#undef RANK_INLINE
#undef RANK_AVX2

// The entries of the table: each body compiled out of line once.
template<typename T, typename Acc, typename Real>
void convolveKernel(const Plane<T>& src, const Plane<T>& p, Plane<T>& out, const KernelPlan& k,
    const std::vector<std::pair<int, int>>& pairs, int y0, int y1, Real inv, Real boost, Real strength, Real top,
    bool blend)
{
    convolveBand<T, Acc, Real>(src, p, out, k, pairs, y0, y1, inv, boost, strength, top, blend);
}

template<typename T>
void convolveFloatKernel(const Plane<T>& p, Plane<T>& out, const KernelPlan& k, const std::vector<FloatTap>& taps,
    int y0, int y1, double top, const BandRows<T>* band)
{
    convolveFloatBand(p, out, k.width, k.height, k.ax, k.ay, taps, y0, y1, k.divisor, k.boost, k.strength, top, band);
}

template<bool Max, typename T>
void morphPassKernel(MorphPass kind, const Plane<T>& p, Plane<T>& out, int y0, int y1, int n, int a)
{
    morphPassBody<Max>(kind, p, out, y0, y1, n, a);
}

template<bool Max, typename T> void square3LineKernel(const T* a, const T* b, const T* c, T* o, int w)
{
    square3LineBody<Max>(a, b, c, o, w);
}

template<typename T, int K> void rank3Kernel(const T* r0, const T* r1, const T* r2, T* out, int n)
{
    if constexpr (std::is_floating_point_v<T>)
        median3Float(r0, r1, r2, out, n);
    else
        rank3Rows<T, K>(r0, r1, r2, out, n);
}

template<typename T> void median5Kernel(const T* const* r, T* out, int n)
{
    median5Rows(r, out, n);
}

inline void rankBytesKernel(
    const Plane<uint8_t>& src, Plane<uint8_t>& out, int size, int k, int y0, int y1, HistogramBlocks&)
{
    rankBytesBand(src, out, size, k, y0, y1);
}

inline void rankColumnsKernel(
    const Plane<uint16_t>& src, Plane<uint16_t>& out, int size, int k, int y0, int y1, HistogramBlocks& blocks)
{
    if (size >= kWideSize || (size >= kSpreadSize && widelySpread(spreadOf(src, size, y0, y1))))
        rankWordsBand(src, out, size, k, y0, y1,
            [&](int x0, int x1) { rankColumnsBand(src, out, size, k, y0, y1, blocks, x0, x1); });
    else
        rankColumnsBand(src, out, size, k, y0, y1, blocks);
}

#if defined(__AVX512BW__)
// Windows from kSpreadSize to below kWideSize: over noise the two passes
// whose low bytes come from registers of keys, over smooth images (windows
// of at most 32 columns) the histograms moved down the columns; else false:
// the other windows and images keep the baseline's choice of its own level.
inline bool rankKeysKernel(
    const Plane<uint16_t>& src, Plane<uint16_t>& out, int size, int k, int y0, int y1, HistogramBlocks& blocks)
{
    if (size < kSpreadSize || size >= kWideSize)
        return false;
    auto fallback = [&](int x0, int x1) { rankColumnsBand(src, out, size, k, y0, y1, blocks, x0, x1); };
    const Spread spread = spreadOf(src, size, y0, y1);
    if (widelySpread(spread)) {
        rankWordsBand(src, out, size, k, y0, y1, fallback);
        return true;
    }
    if (size <= 32 && closeTogether(spread)) {
        rankRunningBand(src, out, size, k, y0, y1, fallback);
        return true;
    }
    return false;
}
#endif

template<typename T, int... K> void fillRank3(TypeKernels<T>& k, std::integer_sequence<int, K...>)
{
    ((k.rank3[K] = &rank3Kernel<T, K>), ...);
}

// The entries every level has; from AVX2 on also the one-dimensional
// integer path.
template<typename T> void fillKernels(TypeKernels<T>& k)
{
    using Real = typename TypeKernels<T>::Real;
    k.convolve32 = &convolveKernel<T, typename TypeKernels<T>::Narrow, Real>;
    k.convolve64 = &convolveKernel<T, typename TypeKernels<T>::Wide, Real>;
    k.convolveFloat = &convolveFloatKernel<T>;
    k.morphPass[0] = &morphPassKernel<false, T>;
    k.morphPass[1] = &morphPassKernel<true, T>;
    k.square3Line[0] = &square3LineKernel<false, T>;
    k.square3Line[1] = &square3LineKernel<true, T>;
    if constexpr (std::is_floating_point_v<T>) {
        k.rank3[4] = &rank3Kernel<T, 4>;
    } else {
        fillRank3(k, std::make_integer_sequence<int, 9>());
        k.median5 = &median5Kernel<T>;
        if constexpr (sizeof(T) == 1)
            k.rankBand = &rankBytesKernel;
        else
            k.rankBand = &rankColumnsKernel;
#if defined(__AVX2__)
        k.convolve1D = &convolve1DBand<T>;
        k.rowColumn = &rowColumnBand<T>;
#endif
    }
}

inline void fillKernels(FltKernels& k)
{
    fillKernels(k.u8);
    fillKernels(k.u16);
    fillKernels(k.f32);
}

} // namespace
} // namespace opxflt
