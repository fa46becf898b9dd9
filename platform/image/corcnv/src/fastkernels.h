// Faster variants of the row kernels in rowkernels.h.  Every variant gives
// exactly the bytes of its plain kernel (the tests compare them on all short
// widths and odd offsets); the plain kernels finish each row's tail.
//
// Variants for instruction sets beyond the x86-64 baseline carry a target
// attribute and are only called after the processor reported the set
// (rowconvert.cpp chooses once, when the library loads).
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

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the packed stores below assume little-endian words");

namespace corcnv::fast {

inline uint64_t load64(const void* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void store64(void* p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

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

#if defined(CORCNV_X86)
// Byte-permute indices that spread 192 bytes (64 interleaved triples) over
// three registers: for each output byte, where it comes from.  Used both to
// split the palette into planes and to interleave looked-up planes.
struct PaletteVbmiIndices {
    alignas(64) u8 split[3][64]; // plane c, entry k: byte 3k + c of a 192-byte block (mod 128)
    uint64_t splitHigh[3] = {};  // entries whose byte lies in the block's last 64 bytes
    alignas(64) u8 join[3][64];  // output register r, byte j: plane (64r + j) % 3, pixel (64r + j) / 3
    uint64_t joinBlue[3] = {};   // output bytes that come from the blue plane
    PaletteVbmiIndices()
    {
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 64; ++k) {
                const int at = 3 * k + c;
                split[c][k] = u8(at & 127);
                if (at >= 128)
                    splitHigh[c] |= 1ull << k;
            }
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 64; ++j) {
                const int t = 64 * r + j, px = t / 3, c = t % 3;
                join[r][j] = u8(c == 1 ? 64 + px : px);
                if (c == 2)
                    joinBlue[r] |= 1ull << j;
            }
    }
};

#define CORCNV_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 64 pixels per step: each plane is looked up with two permutes over its
// halves and a blend by the index's top bit, then three two-source permutes
// and three masked permutes interleave the planes.
CORCNV_VBMI inline void paletteToRgbVbmi(u8* __restrict dst, const u8* __restrict src, const u8* __restrict pal, int n)
{
    if (n < 64) {
        paletteToRgb(dst, src, pal, n);
        return;
    }
    static const PaletteVbmiIndices ix;
    __m512i plane[3][4];
    for (int b = 0; b < 4; ++b) {
        const u8* block = pal + 192 * b;
        const __m512i a0 = _mm512_loadu_si512(block), a1 = _mm512_loadu_si512(block + 64),
                      a2 = _mm512_loadu_si512(block + 128);
        for (int c = 0; c < 3; ++c) {
            const __m512i idx = _mm512_load_si512(ix.split[c]);
            const __m512i low = _mm512_permutex2var_epi8(a0, idx, a1);
            plane[c][b] = _mm512_mask_permutexvar_epi8(low, __mmask64(ix.splitHigh[c]), idx, a2);
        }
    }
    __m512i join[3];
    for (int r = 0; r < 3; ++r)
        join[r] = _mm512_load_si512(ix.join[r]);
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i x = _mm512_loadu_si512(src + i);
        const __mmask64 top = _mm512_movepi8_mask(x);
        __m512i v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(plane[c][0], x, plane[c][1]),
                _mm512_permutex2var_epi8(plane[c][2], x, plane[c][3]));
        u8* d = dst + 3 * size_t(i);
        for (int r = 0; r < 3; ++r) {
            const __m512i rg = _mm512_permutex2var_epi8(v[0], join[r], v[1]);
            _mm512_storeu_si512(d + 64 * r, _mm512_mask_permutexvar_epi8(rg, __mmask64(ix.joinBlue[r]), join[r], v[2]));
        }
    }
    paletteToRgb(dst + 3 * size_t(i), src + i, pal, n - i);
}
#endif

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

#if defined(CORCNV_X86)
// 64 look-ups per step: two byte permutes over the table's halves of 128
// and a blend by each index's top bit.  A masked first step brings the
// destination to a 64-byte boundary so that no store splits a cache line.
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline void map8Vbmi64(
    u8* dst, const u8* src, __mmask64 m, __m512i t0, __m512i t1, __m512i t2, __m512i t3)
{
    const __m512i x = _mm512_maskz_loadu_epi8(m, src);
    const __m512i lo = _mm512_permutex2var_epi8(t0, x, t1);
    const __m512i hi = _mm512_permutex2var_epi8(t2, x, t3);
    _mm512_mask_storeu_epi8(dst, m, _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), lo, hi));
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void map8Vbmi(
    u8* dst, const u8* src, const u8* table, int n)
{
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    auto ones = [](int k) { return __mmask64(k >= 64 ? ~0ull : (1ull << k) - 1ull); };
    int i = int((64u - (reinterpret_cast<uintptr_t>(dst) & 63u)) & 63u);
    if (i > n)
        i = n;
    if (i > 0)
        map8Vbmi64(dst, src, ones(i), t0, t1, t2, t3);
    for (; i + 64 <= n; i += 64)
        map8Vbmi64(dst + i, src + i, ones(64), t0, t1, t2, t3);
    if (i < n)
        map8Vbmi64(dst + i, src + i, ones(n - i), t0, t1, t2, t3);
}
#endif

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

#if defined(CORCNV_X86)
#define CORCNV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl"), always_inline))

// Sixteen look-ups per gather.  A gather reads four bytes, so each lane
// reads from three bytes below its entry (from the table's start for the
// first three entries) and shifts the wanted byte down: nothing past the
// table's last entry is touched.
CORCNV_AVX512 inline __m128i gatherBytes(const u8* table, __m512i v)
{
    const __m512i three = _mm512_set1_epi32(3);
    const __m512i at = _mm512_sub_epi32(_mm512_max_epu32(v, three), three);
    const __m512i shift = _mm512_slli_epi32(_mm512_sub_epi32(v, at), 3);
    const __m512i w = _mm512_i32gather_epi32(at, reinterpret_cast<const int*>(table), 1);
    return _mm512_cvtepi32_epi8(_mm512_srlv_epi32(w, shift)); // truncation keeps the low byte
}

// Float indices as FloatRange::index computes them (max with 0 first,
// which also sends NaN to 0, then min with the top, round by adding one
// half and truncating) through a 65,536-entry table.
CORCNV_AVX512 inline __m128i floatLookup(const u8* table, __m512 f, __m512 low, __m512 scale, __m512 maxOut)
{
    __m512 t = _mm512_mul_ps(_mm512_sub_ps(f, low), scale);
    t = _mm512_min_ps(_mm512_max_ps(t, _mm512_setzero_ps()), maxOut);
    return gatherBytes(table, _mm512_cvttps_epi32(_mm512_add_ps(t, _mm512_set1_ps(0.5f))));
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) inline void lutFloatGather(
    u8* __restrict dst, const float* __restrict src, const u8* __restrict table, int n, FloatRange fr)
{
    const __m512 low = _mm512_set1_ps(fr.low), scale = _mm512_set1_ps(fr.scale), maxOut = _mm512_set1_ps(fr.maxOut);
    int i = 0;
    for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(dst + i), floatLookup(table, _mm512_loadu_ps(src + i), low, scale, maxOut));
    if (i < n) {
        const __mmask16 m = __mmask16((1u << (n - i)) - 1u);
        _mm_mask_storeu_epi8(dst + i, m, floatLookup(table, _mm512_maskz_loadu_ps(m, src + i), low, scale, maxOut));
    }
}
#endif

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
// the plain kernel finishes the row.
#if defined(CORCNV_X86)
#define CORCNV_SSSE3 __attribute__((target("ssse3")))
#define CORCNV_AVX2 __attribute__((target("avx2")))

struct GreyWeights {
    // Pixel k of a load (bytes 3k..3k+2): r, g into bytes 2k, 2k+1; b, g
    // into bytes 8+2k, 8+2k+1.
    static constexpr char kPairs[16] = {0, 1, 3, 4, 6, 7, 9, 10, 2, 1, 5, 4, 8, 7, 11, 10};
    static constexpr char kWeights[16] = {77, 51, 77, 51, 77, 51, 77, 51, 29, 99, 29, 99, 29, 99, 29, 99};
};

// Four pixels' pair sums: words 0-3 hold 77 r + 51 g, words 4-7 29 b + 99 g.
CORCNV_SSSE3 inline __m128i greyPairs4(const u8* p, __m128i pairs, __m128i weights)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_maddubs_epi16(_mm_shuffle_epi8(x, pairs), weights);
}

// Eight pixels from the pair sums of two groups of four, as words.
CORCNV_SSSE3 inline __m128i greyOf8(__m128i a, __m128i b, __m128i half)
{
    const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
}

CORCNV_SSSE3 inline void rgbToGraySsse3(u8* __restrict dst, const u8* __restrict src, int n)
{
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(GreyWeights::kPairs));
    const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(GreyWeights::kWeights));
    const __m128i half = _mm_set1_epi16(128);
    int i = 0;
    for (; 3 * i + 52 <= 3 * n; i += 16) {
        const u8* s = src + 3 * size_t(i);
        const __m128i lo = greyOf8(greyPairs4(s, pairs, weights), greyPairs4(s + 12, pairs, weights), half);
        const __m128i hi = greyOf8(greyPairs4(s + 24, pairs, weights), greyPairs4(s + 36, pairs, weights), half);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    rgbToGray<u8, 0, 255>(dst + i, src + 3 * size_t(i), n - i);
}

// The same per 128-bit lane: the low lane takes pixels 0-15 of a block of
// 32, the high lane pixels 16-31, so that the in-lane unpacks and the pack
// leave the 32 results in order.
CORCNV_AVX2 inline __m256i greyPairs8(const u8* p, __m256i pairs, __m256i weights)
{
    const __m256i x
        = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), 1);
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(x, pairs), weights);
}

CORCNV_AVX2 inline __m256i greyOf16(__m256i a, __m256i b, __m256i half)
{
    const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
}

CORCNV_AVX2 inline void rgbToGrayAvx2(u8* __restrict dst, const u8* __restrict src, int n)
{
    const __m256i pairs
        = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(GreyWeights::kPairs)));
    const __m256i weights
        = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(GreyWeights::kWeights)));
    const __m256i half = _mm256_set1_epi16(128);
    int i = 0;
    for (; 3 * i + 100 <= 3 * n; i += 32) {
        const u8* s = src + 3 * size_t(i);
        const __m256i lo = greyOf16(greyPairs8(s, pairs, weights), greyPairs8(s + 12, pairs, weights), half);
        const __m256i hi = greyOf16(greyPairs8(s + 24, pairs, weights), greyPairs8(s + 36, pairs, weights), half);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    rgbToGraySsse3(dst + i, src + 3 * size_t(i), n - i);
}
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
inline __m128i floatLevels4(const float* p, __m128 low, __m128 scale, __m128 top)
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

#if defined(CORCNV_X86) && defined(__SSE2__)
CORCNV_AVX2 inline __m256i floatLevels8(const float* p, __m256 low, __m256 scale, __m256 top)
{
    __m256 t = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(p), low), scale);
    t = _mm256_min_ps(top, t);
    return _mm256_cvttps_epi32(_mm256_add_ps(t, _mm256_set1_ps(0.5f)));
}

// The packs work per 128-bit lane and leave the four groups of eight
// interleaved by dwords; one permute puts them back in order.
CORCNV_AVX2 inline void floatToGrayAvx2(u8* __restrict dst, const float* __restrict src, int n, FloatRange fr)
{
    const __m256 low = _mm256_set1_ps(fr.low), scale = _mm256_set1_ps(fr.scale), top = _mm256_set1_ps(fr.maxOut);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const float* s = src + i;
        const __m256i a = _mm256_packs_epi32(floatLevels8(s, low, scale, top), floatLevels8(s + 8, low, scale, top));
        const __m256i b
            = _mm256_packs_epi32(floatLevels8(s + 16, low, scale, top), floatLevels8(s + 24, low, scale, top));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(dst + i), _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order));
    }
    floatToGraySse2(dst + i, src + i, n - i, fr);
}

// ---- deep grey onto 8 bits by the float transform ---------------------------
// The plain loop's arithmetic on eight floats a vector: the product and the
// sum rounded apart (no FMA), max with 0 (which gives 0 for NaN, as the
// plain select does), min with the top, truncation.  The levels are then
// within 0..255, so the saturating packs only narrow them; they work per
// 128-bit lane, and one permute puts the four groups of eight in order.
CORCNV_AVX2 inline __m256i deepLevels8(const u16* s, __m256 a, __m256 b, __m256 top)
{
    const __m256 v = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
    const __m256 x = _mm256_add_ps(_mm256_mul_ps(v, a), b);
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(x, _mm256_setzero_ps()), top));
}

CORCNV_AVX2 inline void deepToByteLevelsAvx2(
    u8* __restrict dst, const u16* __restrict src, int n, float a, float b, float top)
{
    const __m256 va = _mm256_set1_ps(a), vb = _mm256_set1_ps(b), vtop = _mm256_set1_ps(top);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const u16* s = src + i;
        const __m256i lo = _mm256_packs_epi32(deepLevels8(s, va, vb, vtop), deepLevels8(s + 8, va, vb, vtop));
        const __m256i hi = _mm256_packs_epi32(deepLevels8(s + 16, va, vb, vtop), deepLevels8(s + 24, va, vb, vtop));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(dst + i), _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order));
    }
    deepToByteLevels(dst + i, src + i, n - i, a, b, top);
}
#endif

} // namespace corcnv::fast
