// Faster variants of the row kernels in rowkernels.h.  Every variant gives
// exactly the bytes of its plain kernel (the tests compare them on all short
// widths and odd offsets); the plain kernels finish each row's tail.
//
// Variants for instruction sets beyond the x86-64 baseline live in the
// kernel files of their sets (cnvkernels_<level>.cpp, greyrows_ssse3.h),
// compiled for them; the library's table (cnvkernels.cpp) calls them only
// on a processor that has the set.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "vtbase/simd.h"
#ifdef VT_SIMD_X86
#define CORCNV_X86 1
#endif

#include "rowkernels.h"
#include "vtimg/words.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the packed stores below assume little-endian words");

namespace corcnv::fast {

using vtimg::load64;
using vtimg::store64;

// ---- display range, 16 bits to 8 ------------------------------------------
// The plain kernel's ((v - low) * mul + 32768) >> 16 in 16-bit lanes: mul is
// split into mh * 65536 + ml, so the result is d * mh + high half of d * ml
// plus the rounding bit (bit 15 of the low half).  d * mh stays below 257 as
// the whole result does; the saturating pack clamps to 255.
#if defined(__SSE2__)
inline void deepToGrayRangeSse2(u8* __restrict dst, const u16* __restrict src, int n, uint32_t low, uint32_t high)
{
    const uint32_t span = high - low;
    const uint32_t mul = uint32_t((255ull * 65536ull + span / 2) / span);
    const __m128i vlow = _mm_set1_epi16(short(low));
    const __m128i vspan = _mm_set1_epi16(short(span));
    const __m128i vmh = _mm_set1_epi16(short(mul >> 16));
    const __m128i vml = _mm_set1_epi16(short(mul & 0xFFFFu));
    auto level = [&](__m128i v) {
        __m128i d = _mm_subs_epu16(v, vlow);            // max(v - low, 0)
        d = _mm_sub_epi16(d, _mm_subs_epu16(d, vspan)); // min(d, span)
        __m128i r = _mm_add_epi16(_mm_mullo_epi16(d, vmh), _mm_mulhi_epu16(d, vml));
        return _mm_add_epi16(r, _mm_srli_epi16(_mm_mullo_epi16(d, vml), 15));
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i a = level(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
        __m128i b = level(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
    }
    deepToGrayRange(dst + i, src + i, n - i, low, high);
}
#endif

// ---- palette indices to colour --------------------------------------------
// Entries widened to 64-bit words with zero upper bytes; eight pixels make
// three packed 64-bit stores.
inline void paletteToRgbPacked(u8* __restrict dst, const u8* __restrict src, const u8* __restrict pal, int n)
{
    if (n < 64) {
        paletteToRgb(dst, src, pal, n);
        return;
    }
    uint64_t t[256];
    for (int k = 0; k < 256; ++k)
        t[k] = uint64_t(pal[3 * k]) | uint64_t(pal[3 * k + 1]) << 8 | uint64_t(pal[3 * k + 2]) << 16;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t s = load64(src + i);
        const uint64_t p0 = t[s & 0xFF], p1 = t[(s >> 8) & 0xFF], p2 = t[(s >> 16) & 0xFF], p3 = t[(s >> 24) & 0xFF],
                       p4 = t[(s >> 32) & 0xFF], p5 = t[(s >> 40) & 0xFF], p6 = t[(s >> 48) & 0xFF], p7 = t[s >> 56];
        u8* d = dst + 3 * size_t(i);
        store64(d, p0 | p1 << 24 | p2 << 48);
        store64(d + 8, p2 >> 16 | p3 << 8 | p4 << 32 | p5 << 56);
        store64(d + 16, p5 >> 8 | p6 << 16 | p7 << 40);
    }
    paletteToRgb(dst + 3 * size_t(i), src + i, pal, n - i);
}

// ---- 8-bit through 256 entries --------------------------------------------
// Eight independent look-ups per step, read and written as whole words (in
// place stays safe: the word is read before it is written).
inline void map8Unrolled(u8* dst, const u8* src, const u8* __restrict table, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t s = load64(src + i);
        uint64_t o = 0;
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k)
            o |= uint64_t(table[(s >> (8 * k)) & 0xFF]) << (8 * k);
        store64(dst + i, o);
    }
    map8(dst + i, src + i, table, n - i);
}

// ---- deep values through tables -------------------------------------------

// 12-bit values are clamped a block at a time (vector arithmetic) into a
// buffer that stays in the first-level cache; the look-ups then read plain
// 16-bit indices, eight at a time into one 64-bit store.
template<uint32_t MaxIn>
inline void lutGrayUnrolled(u8* __restrict dst, const u16* __restrict src, const u8* __restrict table, int n)
{
    u16 clamped[256];
    for (int base = 0; base < n; base += 256) {
        const int m = n - base < 256 ? n - base : 256;
        const u16* s = src + base;
        if constexpr (MaxIn < 0xFFFF) {
            for (int i = 0; i < m; ++i)
                clamped[i] = s[i] > MaxIn ? u16(MaxIn) : s[i];
            s = clamped;
        }
        int i = 0;
        for (; i + 8 <= m; i += 8) {
            uint64_t o = 0;
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k)
                o |= uint64_t(table[s[i + k]]) << (8 * k);
            store64(dst + base + i, o);
        }
        for (; i < m; ++i)
            dst[base + i] = table[s[i]];
    }
}

// ---- colour to grey --------------------------------------------------------
// (77 r + 150 g + 29 b + 128) >> 8 in 16-bit lanes.  A 16-byte load at a
// multiple of 12 bytes holds four whole pixels; one byte shuffle puts them
// as pairs (r, g) in the low half and (b, g) in the high half, and one
// multiply-add of unsigned bytes by signed weights gives 77 r + 51 g and
// 29 b + 99 g: each at most 128 x 255 = 32,640, so the signed 16-bit sums
// never saturate.  Their sum plus 128 stays below 65,536 and is shifted as
// an unsigned word: exactly the plain kernel's integer result.
//
// The last load of a block reads four bytes past its 16 pixels (SSSE3) or
// 32 pixels (AVX2); blocks stop where that would pass the row's end, and
// the plain kernel finishes the row.  (greyrows_ssse3.h and
// cnvkernels_avx2.cpp hold the kernels; the weights are shared.)
#if defined(CORCNV_X86)
struct GreyWeights {
    // Pixel k of a load (bytes 3k..3k+2): r, g into bytes 2k, 2k+1; b, g
    // into bytes 8+2k, 8+2k+1.
    static constexpr char kPairs[16] = {0, 1, 3, 4, 6, 7, 9, 10, 2, 1, 5, 4, 8, 7, 11, 10};
    static constexpr char kWeights[16] = {77, 51, 77, 51, 77, 51, 77, 51, 29, 99, 29, 99, 29, 99, 29, 99};
};
#endif

// ---- float to 8 bits through a range --------------------------------------
// FloatRange::index in vector form, in the plain kernel's order: subtract,
// multiply (never fused), min with the top, add one half and truncate.  The
// plain kernel's max with 0 is left to the saturating packs: a negative
// level plus one half truncates to 0 or to a negative integer (the most
// negative one when it is out of range), which the packs take to 0.  NaN,
// kept by the min (its second operand wins on an unordered compare),
// truncates to that most negative integer too and ends at 0 as in the plain
// kernel.  For a top of at most 255 the packs keep every other level.
#if defined(__SSE2__)
__attribute__((always_inline)) inline __m128i floatLevels4(const float* p, __m128 low, __m128 scale, __m128 top)
{
    __m128 t = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(p), low), scale);
    t = _mm_min_ps(top, t);
    return _mm_cvttps_epi32(_mm_add_ps(t, _mm_set1_ps(0.5f)));
}

static inline void floatToGraySse2(u8* __restrict dst, const float* __restrict src, int n, FloatRange fr)
{
    const __m128 low = _mm_set1_ps(fr.low), scale = _mm_set1_ps(fr.scale), top = _mm_set1_ps(fr.maxOut);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const float* s = src + i;
        const __m128i a = _mm_packs_epi32(floatLevels4(s, low, scale, top), floatLevels4(s + 4, low, scale, top));
        const __m128i b = _mm_packs_epi32(floatLevels4(s + 8, low, scale, top), floatLevels4(s + 12, low, scale, top));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
    }
    floatToGray(dst + i, src + i, n - i, fr);
}
#endif

} // namespace corcnv::fast
