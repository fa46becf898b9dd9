// The vector bodies of the value span kernels, written once over the
// registers of an instruction set and compiled in the file of each set
// (spankernels_sse2.cpp, spankernels_avx2.cpp): four registers a step, the
// plain loops of spankernels.h for the tail.  `V`, a type of that file's
// own, gives
//   V::Raw, V::loadRaw(p), V::stream(p, r), V::fence()
//                                    the register a copy moves, loaded
//                                    unaligned and stored past the cache to
//                                    an aligned p, and the fence that
//                                    orders such stores
//   V::Bytes, V::Words               the lanes of 8-bit and of 16-bit
//                                    samples: Reg, load(p) (unaligned; the
//                                    samples as the lanes compare them),
//                                    of(raw) (a raw register's samples so),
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
#include <cstring>
#include <type_traits>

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

// Copies n bytes (a multiple of four registers) from src to the aligned
// dst past the cache, widening lo and hi to the samples of `Sample` bytes
// (0: none) that start at src - Shift.  Unshifted, the span is taken from
// the registers the copy loads; shifted (16-bit samples split by dst's
// alignment), from loads of the same lines one byte earlier, still in the
// processor's nearest cache.
template<class V, size_t Sample, size_t Shift>
CORIMG_SPANVEC_INLINE void streamCopy(uint8_t* dst, const uint8_t* src, size_t n, uint32_t& lo, uint32_t& hi)
{
    using Raw = typename V::Raw;
    constexpr size_t W = sizeof(Raw);
    // Without a span (Sample 0) the registers below go unused.
    using L = std::conditional_t<Sample == 2, typename V::Words, typename V::Bytes>;
    using Reg = typename L::Reg;
    [[maybe_unused]] Reg l = L::lowStart(), h = L::highStart();
    for (size_t i = 0; i < n; i += 4 * W) {
        const uint8_t* q = src + i;
        const Raw a = V::loadRaw(q), b = V::loadRaw(q + W), c = V::loadRaw(q + 2 * W), d = V::loadRaw(q + 3 * W);
        V::stream(dst + i, a);
        V::stream(dst + i + W, b);
        V::stream(dst + i + 2 * W, c);
        V::stream(dst + i + 3 * W, d);
        if constexpr (Sample != 0) {
            Reg sa, sb, sc, sd;
            if constexpr (Shift == 0) {
                sa = L::of(a);
                sb = L::of(b);
                sc = L::of(c);
                sd = L::of(d);
            } else {
                sa = L::load(q - Shift);
                sb = L::load(q - Shift + W);
                sc = L::load(q - Shift + 2 * W);
                sd = L::load(q - Shift + 3 * W);
            }
            l = L::min(l, L::min(L::min(sa, sb), L::min(sc, sd)));
            h = L::max(h, L::max(L::max(sa, sb), L::max(sc, sd)));
        }
    }
    if constexpr (Sample != 0) {
        if (n == 0)
            return;
        const uint32_t low = L::lowest(l), high = L::highest(h);
        lo = low < lo ? low : lo;
        hi = high > hi ? high : hi;
    }
}

// The copy of n bytes: the head up to dst's alignment and the tail past the
// last four registers plainly, the body streamed, their spans apart.
template<class V>
CORIMG_SPANVEC_INLINE void copy(uint8_t* dst, const uint8_t* src, size_t n, int sample, uint32_t& lo, uint32_t& hi)
{
    if (n == 0)
        return;
    constexpr size_t W = sizeof(typename V::Raw), step = 4 * W;
    const size_t misaligned = reinterpret_cast<uintptr_t>(dst) & (W - 1);
    const size_t head = misaligned ? (W - misaligned < n ? W - misaligned : n) : 0;
    const size_t body = (n - head) / step * step;
    // The byte of a 16-bit sample that the head ends inside goes with the
    // body's span.
    const size_t shift = sample == 2 ? head & 1 : 0;
    std::memcpy(dst, src, head);
    if (sample == 1)
        streamCopy<V, 1, 0>(dst + head, src + head, body, lo, hi);
    else if (sample == 2 && shift)
        streamCopy<V, 2, 1>(dst + head, src + head, body, lo, hi);
    else if (sample == 2)
        streamCopy<V, 2, 0>(dst + head, src + head, body, lo, hi);
    else
        streamCopy<V, 0, 0>(dst + head, src + head, body, lo, hi);
    const size_t rest = head + body;
    std::memcpy(dst + rest, src + rest, n - rest);
    V::fence();
    if (sample == 1) {
        spans::u8(dst, head, lo, hi);
        spans::u8(dst + rest, n - rest, lo, hi);
    } else if (sample == 2) {
        const size_t spanned = rest - shift;
        spans::u16(dst, (head - shift) / 2, lo, hi);
        spans::u16(dst + spanned, (n - spanned) / 2, lo, hi);
    }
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
    static void copy(uint8_t* dst, const uint8_t* src, size_t n, int sample, uint32_t& lo, uint32_t& hi)
    {
        spanvec::copy<V>(dst, src, n, sample, lo, hi);
    }
};

template<class V> constexpr SpanKernels tableOf(const char* name)
{
    return {Kernels<V>::u8, Kernels<V>::u16, Kernels<V>::f32, Kernels<V>::copy, name};
}

#undef CORIMG_SPANVEC_INLINE

} // namespace corimg::spanvec
