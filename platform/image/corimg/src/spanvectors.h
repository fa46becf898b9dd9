// The vector bodies of the value span kernels, written once over the
// registers of an instruction set and compiled in the file of each set
// (spankernels_sse2.cpp, spankernels_avx2.cpp): four registers a step, the
// plain loops of spankernels.h for the tail.  `V`, a type of that file's
// own, gives
//   V::Bytes, V::Words               the lanes of 8-bit and of 16-bit
//                                    samples: Reg, load(p) (unaligned; the
//                                    samples as the lanes compare them),
//                                    lowStart(), highStart(), min(a, b),
//                                    max(a, b), and lowest(r), highest(r),
//                                    the samples' unsigned extreme of the
//                                    register
//   V::Float                         the float register
//   V::loadFloats(q), V::splat(f), V::minFloat, V::maxFloat, V::orFloat,
//   V::unordered(a, b), V::anyFloat(u), V::lowestFloat(r), V::highestFloat(r)
#pragma once

#include "spankernels.h"

#include <cstddef>
#include <cstdint>

namespace corimg::spanvec {

#define CORIMG_SPANVEC_INLINE __attribute__((always_inline)) inline

// The extremes of n integer samples of `Sample` bytes in the lanes of `L`.
template<class L, size_t Sample>
CORIMG_SPANVEC_INLINE void integers(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    using Reg = typename L::Reg;
    constexpr size_t W = sizeof(Reg), step = 4 * W / Sample;
    size_t i = 0;
    if (n >= step) {
        Reg l0 = L::lowStart(), l1 = l0, l2 = l0, l3 = l0;
        Reg h0 = L::highStart(), h1 = h0, h2 = h0, h3 = h0;
        for (; i + step <= n; i += step) {
            const uint8_t* q = p + Sample * i;
            const Reg a = L::load(q), b = L::load(q + W), c = L::load(q + 2 * W), d = L::load(q + 3 * W);
            l0 = L::min(l0, a);
            l1 = L::min(l1, b);
            l2 = L::min(l2, c);
            l3 = L::min(l3, d);
            h0 = L::max(h0, a);
            h1 = L::max(h1, b);
            h2 = L::max(h2, c);
            h3 = L::max(h3, d);
        }
        const uint32_t l = L::lowest(L::min(L::min(l0, l1), L::min(l2, l3)));
        const uint32_t h = L::highest(L::max(L::max(h0, h1), L::max(h2, h3)));
        lo = l < lo ? l : lo;
        hi = h > hi ? h : hi;
    }
    if constexpr (Sample == 1)
        spans::u8(p + i, n - i, lo, hi);
    else
        spans::u16(p + 2 * i, n - i, lo, hi);
}

// min(x, acc) answers acc when x is NaN: NaN samples never enter the
// running extremes, which start from the caller's (never NaN).
template<class V> CORIMG_SPANVEC_INLINE void f32(const uint8_t* p, size_t n, float& lo, float& hi, bool& nan)
{
    using Float = typename V::Float;
    constexpr size_t L = sizeof(Float) / 4;
    size_t i = 0;
    if (n >= 4 * L) {
        Float l0 = V::splat(lo), l1 = l0, h0 = V::splat(hi), h1 = h0;
        Float u = V::splat(0.0f);
        for (; i + 4 * L <= n; i += 4 * L) {
            const float* q = reinterpret_cast<const float*>(p + 4 * i);
            const Float a = V::loadFloats(q), b = V::loadFloats(q + L), c = V::loadFloats(q + 2 * L),
                        d = V::loadFloats(q + 3 * L);
            l0 = V::minFloat(a, l0);
            l1 = V::minFloat(b, l1);
            h0 = V::maxFloat(a, h0);
            h1 = V::maxFloat(b, h1);
            l0 = V::minFloat(c, l0);
            l1 = V::minFloat(d, l1);
            h0 = V::maxFloat(c, h0);
            h1 = V::maxFloat(d, h1);
            u = V::orFloat(u, V::orFloat(V::unordered(a, b), V::unordered(c, d)));
        }
        lo = V::lowestFloat(V::minFloat(l0, l1));
        hi = V::highestFloat(V::maxFloat(h0, h1));
        nan = nan || V::anyFloat(u);
    }
    spans::f32(p + 4 * i, n - i, lo, hi, nan);
}

// The kernels compiled for V, and their table.
template<class V> struct Kernels {
    static void u8(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
    {
        integers<typename V::Bytes, 1>(p, n, lo, hi);
    }
    static void u16(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
    {
        integers<typename V::Words, 2>(p, n, lo, hi);
    }
    static void f32(const uint8_t* p, size_t n, float& lo, float& hi, bool& nan) { spanvec::f32<V>(p, n, lo, hi, nan); }
};

template<class V> constexpr SpanKernels tableOf(const char* name)
{
    return {Kernels<V>::u8, Kernels<V>::u16, Kernels<V>::f32, name};
}

#undef CORIMG_SPANVEC_INLINE

} // namespace corimg::spanvec
