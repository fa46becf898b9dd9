// The vector bodies of the value span kernels, written once over the
// registers of an instruction set and compiled in the file of each set
// (spankernels_sse2.cpp, spankernels_avx2.cpp): four registers a step, the
// plain loops of spankernels.h for the tail.  `V`, a type of that file's
// own, gives
//   V::Reg, V::Float                 the integer and the float register
//   V::load(p), V::loadFloats(q)     unaligned
//   V::minU8, V::maxU8               the lanes' unsigned byte extremes
//   V::lowestByte(r), V::highestByte(r)
//                                    the extreme byte of the register
//   V::word(r)                       the 16-bit samples as the word
//                                    extremes compare them
//   V::wordLow, V::wordHigh          the registers the word extremes start
//                                    from
//   V::minWord, V::maxWord, V::lowestWord(r), V::highestWord(r)
//                                    the word extremes, the samples'
//                                    unsigned extreme of the register
//   V::splat(f), V::minFloat, V::maxFloat, V::unordered(a, b), V::anyFloat(u)
//   V::lowestFloat(r), V::highestFloat(r)
#pragma once

#include "spankernels.h"

#include <cstddef>
#include <cstdint>

namespace corimg::spanvec {

#define CORIMG_SPANVEC_INLINE __attribute__((always_inline)) inline

template<class V> CORIMG_SPANVEC_INLINE void u8(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    using Reg = typename V::Reg;
    constexpr size_t W = sizeof(Reg);
    size_t i = 0;
    if (n >= 4 * W) {
        Reg l0 = V::ones(), l1 = l0, l2 = l0, l3 = l0;
        Reg h0 = V::zero(), h1 = h0, h2 = h0, h3 = h0;
        for (; i + 4 * W <= n; i += 4 * W) {
            const Reg a = V::load(p + i), b = V::load(p + i + W), c = V::load(p + i + 2 * W),
                      d = V::load(p + i + 3 * W);
            l0 = V::minU8(l0, a);
            l1 = V::minU8(l1, b);
            l2 = V::minU8(l2, c);
            l3 = V::minU8(l3, d);
            h0 = V::maxU8(h0, a);
            h1 = V::maxU8(h1, b);
            h2 = V::maxU8(h2, c);
            h3 = V::maxU8(h3, d);
        }
        const uint32_t l = V::lowestByte(V::minU8(V::minU8(l0, l1), V::minU8(l2, l3)));
        const uint32_t h = V::highestByte(V::maxU8(V::maxU8(h0, h1), V::maxU8(h2, h3)));
        lo = l < lo ? l : lo;
        hi = h > hi ? h : hi;
    }
    spans::u8(p + i, n - i, lo, hi);
}

template<class V> CORIMG_SPANVEC_INLINE void u16(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    using Reg = typename V::Reg;
    constexpr size_t W = sizeof(Reg);
    size_t i = 0;
    if (n >= 2 * W) {
        Reg l0 = V::wordLow(), l1 = l0, l2 = l0, l3 = l0;
        Reg h0 = V::wordHigh(), h1 = h0, h2 = h0, h3 = h0;
        for (; i + 2 * W <= n; i += 2 * W) {
            const uint8_t* q = p + 2 * i;
            const Reg a = V::word(V::load(q)), b = V::word(V::load(q + W)), c = V::word(V::load(q + 2 * W)),
                      d = V::word(V::load(q + 3 * W));
            l0 = V::minWord(l0, a);
            l1 = V::minWord(l1, b);
            l2 = V::minWord(l2, c);
            l3 = V::minWord(l3, d);
            h0 = V::maxWord(h0, a);
            h1 = V::maxWord(h1, b);
            h2 = V::maxWord(h2, c);
            h3 = V::maxWord(h3, d);
        }
        const uint32_t l = V::lowestWord(V::minWord(V::minWord(l0, l1), V::minWord(l2, l3)));
        const uint32_t h = V::highestWord(V::maxWord(V::maxWord(h0, h1), V::maxWord(h2, h3)));
        lo = l < lo ? l : lo;
        hi = h > hi ? h : hi;
    }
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

#undef CORIMG_SPANVEC_INLINE

} // namespace corimg::spanvec
