// Deep rows through a clamped linear ramp computed per value instead of
// looked up in a display table.  Every variant gives exactly the bytes of
// the plain kernel: CorCnvFindRamp runs the float variant over every table
// entry before a ramp is accepted, and the integer variant is used only for
// a span and bias whose formula fastPlane() checked over every 16-bit value.
#pragma once

#include <cstdint>

#include "vtbase/simd.h"
#ifdef VT_SIMD_X86
#define CORCNV_RAMP_X86 1
#endif

#include "corcnv.h"

namespace corcnv::ramp {

using u8 = uint8_t;
using u16 = uint16_t;

// The level of one value: min(255, (255 d + bias) / span) with d the value's
// distance above low, at most span; inverted ramps flip all bits.
struct Plane {
    uint32_t low = 0;
    uint32_t span = 1;
    uint32_t bias = 0;
    uint32_t flip = 0;

    explicit Plane(const CORCNVRAMP& r)
        : low(uint32_t(r.low))
        , span(uint32_t(r.span))
        , bias(uint32_t(r.bias))
        , flip(r.invert ? 0xFFu : 0u)
    {
    }
    Plane() = default;

    inline u8 level(uint32_t v) const
    {
        uint32_t d = v > low ? v - low : 0;
        d = d < span ? d : span;
        const uint32_t q = (255u * d + bias) / span;
        return u8((q > 255u ? 255u : q) ^ flip);
    }
};

static inline void rampGray(u8* __restrict dst, const u16* __restrict src, int n, const Plane& p)
{
    for (int i = 0; i < n; ++i)
        dst[i] = p.level(src[i]);
}

// Colour rows (red, green, blue samples) to 24-bit rows in blue, green, red
// order, as device-independent bitmaps hold them.
static inline void rampRgbToBgr(u8* __restrict dst, const u16* __restrict src, int n, const Plane* planes)
{
    for (int i = 0; i < n; ++i) {
        dst[3 * i] = planes[2].level(src[3 * i + 2]);
        dst[3 * i + 1] = planes[1].level(src[3 * i + 1]);
        dst[3 * i + 2] = planes[0].level(src[3 * i]);
    }
}

#if defined(CORCNV_RAMP_X86)
#define CORCNV_RAMP_AVX2 __attribute__((target("avx2,fma")))

// Eight lanes of the level in single precision: 255 d + bias stays below
// 2^24, so it and the remainder n - q span are exact; the product with the
// rounded reciprocal is off by at most one, which the remainder corrects.
struct LanesAvx2 {
    __m256i low, span;
    __m256 spanf, bias, rcp;
};

CORCNV_RAMP_AVX2 inline LanesAvx2 lanesAvx2(const uint32_t* low, const uint32_t* span, const uint32_t* bias)
{
    LanesAvx2 l;
    l.low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low));
    l.span = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(span));
    l.spanf = _mm256_cvtepi32_ps(l.span);
    l.bias = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias)));
    l.rcp = _mm256_div_ps(_mm256_set1_ps(1.0f), l.spanf);
    return l;
}

CORCNV_RAMP_AVX2 __attribute__((always_inline)) inline __m256i levelsAvx2(const u16* src, const LanesAvx2& l)
{
    const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
    const __m256i d = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(v, l.low), _mm256_setzero_si256()), l.span);
    const __m256 n = _mm256_fmadd_ps(_mm256_cvtepi32_ps(d), _mm256_set1_ps(255.0f), l.bias);
    __m256 q = _mm256_floor_ps(_mm256_mul_ps(n, l.rcp));
    const __m256 r = _mm256_fnmadd_ps(q, l.spanf, n);
    const __m256 one = _mm256_set1_ps(1.0f);
    q = _mm256_add_ps(q, _mm256_and_ps(_mm256_cmp_ps(r, l.spanf, _CMP_GE_OQ), one));
    q = _mm256_sub_ps(q, _mm256_and_ps(_mm256_cmp_ps(r, _mm256_setzero_ps(), _CMP_LT_OQ), one));
    return _mm256_cvttps_epi32(q);
}

// Sixteen 32-bit levels (in order) to sixteen bytes, saturated at 255.
CORCNV_RAMP_AVX2 __attribute__((always_inline)) inline __m128i packAvx2(__m256i a, __m256i b)
{
    const __m256i w = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
}

CORCNV_RAMP_AVX2 inline void rampGrayAvx2(u8* __restrict dst, const u16* __restrict src, int n, const Plane& p)
{
    uint32_t low[8], span[8], bias[8];
    for (int j = 0; j < 8; ++j)
        low[j] = p.low, span[j] = p.span, bias[j] = p.bias;
    const LanesAvx2 l = lanesAvx2(low, span, bias);
    const __m128i flip = _mm_set1_epi8(char(p.flip));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i out = packAvx2(levelsAvx2(src + i, l), levelsAvx2(src + i + 8, l));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(out, flip));
    }
    rampGray(dst + i, src + i, n - i, p);
}

// Sixteen pixels (48 samples) per step.  Groups of eight samples repeat
// their channels every three groups; the 48 levels come out in red, green,
// blue order and nine byte shuffles put them in blue, green, red order.
struct BgrShuffle {
    alignas(16) u8 mask[3][3][16]; // [output register][input register][byte]
    BgrShuffle()
    {
        for (int k = 0; k < 48; ++k) {
            const int s = 3 * (k / 3) + 2 - k % 3;
            for (int i = 0; i < 3; ++i)
                mask[k / 16][i][k % 16] = s / 16 == i ? u8(s % 16) : u8(0x80);
        }
    }
};

// The flip bytes and shuffles of one row, loaded once: flips holds the red,
// green and blue flip bytes, which repeat every three samples.
struct BgrOutAvx2 {
    __m128i flip[3], mask[3][3];
};

CORCNV_RAMP_AVX2 inline BgrOutAvx2 bgrOutAvx2(const u8* flips)
{
    static const BgrShuffle shuffle;
    alignas(16) u8 flipBytes[48];
    for (int k = 0; k < 48; ++k)
        flipBytes[k] = flips[k % 3];
    BgrOutAvx2 o;
    for (int r = 0; r < 3; ++r) {
        o.flip[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(flipBytes + 16 * r));
        for (int i = 0; i < 3; ++i)
            o.mask[r][i] = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle.mask[r][i]));
    }
    return o;
}

// Flips 48 levels in red, green, blue order and stores them as sixteen
// pixels in blue, green, red order.
CORCNV_RAMP_AVX2 __attribute__((always_inline)) inline void storeBgrAvx2(
    u8* d, const __m128i* levels, const BgrOutAvx2& o)
{
    __m128i rgb[3];
    for (int r = 0; r < 3; ++r)
        rgb[r] = _mm_xor_si128(levels[r], o.flip[r]);
    for (int r = 0; r < 3; ++r) {
        const __m128i out
            = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(rgb[0], o.mask[r][0]), _mm_shuffle_epi8(rgb[1], o.mask[r][1])),
                _mm_shuffle_epi8(rgb[2], o.mask[r][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * r), out);
    }
}

CORCNV_RAMP_AVX2 inline void rampRgbToBgrAvx2(u8* __restrict dst, const u16* __restrict src, int n, const Plane* planes)
{
    LanesAvx2 lanes[3];
    for (int g = 0; g < 3; ++g) {
        uint32_t low[8], span[8], bias[8];
        for (int j = 0; j < 8; ++j) {
            const Plane& p = planes[(8 * g + j) % 3];
            low[j] = p.low, span[j] = p.span, bias[j] = p.bias;
        }
        lanes[g] = lanesAvx2(low, span, bias);
    }
    const u8 flips[3] = {u8(planes[0].flip), u8(planes[1].flip), u8(planes[2].flip)};
    const BgrOutAvx2 out = bgrOutAvx2(flips);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const u16* s = src + 3 * size_t(i);
        const __m128i rgb[3] = {packAvx2(levelsAvx2(s, lanes[0]), levelsAvx2(s + 8, lanes[1])),
            packAvx2(levelsAvx2(s + 16, lanes[2]), levelsAvx2(s + 24, lanes[0])),
            packAvx2(levelsAvx2(s + 32, lanes[1]), levelsAvx2(s + 40, lanes[2]))};
        storeBgrAvx2(dst + 3 * size_t(i), rgb, out);
    }
    rampRgbToBgr(dst + 3 * size_t(i), src + 3 * size_t(i), n - i, planes);
}
#endif

// Integer levels: ((d << shift) * mul + add) >> 32 with d = max(v - low, 0),
// saturated at 255.  mul and add are the reciprocal of span rounded up (the
// shift keeps mul within 32 bits for spans below 256); the plan is used only
// when that formula equals Plane::level for every 16-bit value, which
// fastPlane() checks over all 65,536 of them.
struct FastPlane {
    uint32_t low = 0, shift = 0, mul = 0, add = 0;
    inline u8 level(uint32_t v) const
    {
        const uint32_t d = v > low ? v - low : 0;
        const uint64_t q = (uint64_t(d << shift) * mul + add) >> 32;
        return u8(q > 255u ? 255u : q);
    }
};

inline bool fastPlane(const Plane& p, FastPlane& f)
{
    f.low = p.low;
    f.shift = p.span >= 256 ? 0 : 8;
    const uint64_t one = uint64_t(1) << (32 - f.shift);
    const uint64_t mul = (255u * one + p.span - 1) / p.span;
    const uint64_t add = ((uint64_t(p.bias) << 32) + p.span - 1) / p.span;
    if (mul > 0xFFFFFFFFu || add > 0xFFFFFFFFu)
        return false;
    f.mul = uint32_t(mul), f.add = uint32_t(add);
    const Plane zero {CORCNVRAMP {0, int(p.span), int(p.bias), 0}};
    FastPlane fz = f;
    fz.low = 0;
    for (uint32_t d = 0; d <= 0xFFFFu; ++d)
        if (fz.level(d) != zero.level(d))
            return false;
    return true;
}

inline void rampRgbToBgrFast(u8* __restrict dst, const u16* __restrict src, int n, const FastPlane* planes,
    uint32_t flip0, uint32_t flip1, uint32_t flip2)
{
    for (int i = 0; i < n; ++i) {
        dst[3 * i] = u8(planes[2].level(src[3 * i + 2]) ^ flip2);
        dst[3 * i + 1] = u8(planes[1].level(src[3 * i + 1]) ^ flip1);
        dst[3 * i + 2] = u8(planes[0].level(src[3 * i]) ^ flip0);
    }
}

#if defined(CORCNV_RAMP_X86)
// Eight lanes: even and odd lanes take their 64-bit products separately and
// keep the high halves.
struct IntLanesAvx2 {
    __m128i low;
    __m256i shift, mulEven, mulOdd, addEven, addOdd;
};

CORCNV_RAMP_AVX2 __attribute__((always_inline)) inline __m256i intLevelsAvx2(const u16* src, const IntLanesAvx2& l)
{
    const __m128i v = _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), l.low);
    const __m256i d = _mm256_sllv_epi32(_mm256_cvtepu16_epi32(v), l.shift);
    const __m256i pe = _mm256_add_epi64(_mm256_mul_epu32(d, l.mulEven), l.addEven);
    const __m256i po = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(d, 32), l.mulOdd), l.addOdd);
    return _mm256_blend_epi32(_mm256_srli_epi64(pe, 32), po, 0xAA);
}

// Sixteen levels below 2^24 to sixteen bytes saturated at 255 (the 16-bit
// step is clamped first: the last pack reads signed words).
CORCNV_RAMP_AVX2 __attribute__((always_inline)) inline __m128i packIntAvx2(__m256i a, __m256i b)
{
    const __m256i w
        = _mm256_min_epu16(_mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8), _mm256_set1_epi16(255));
    return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
}

CORCNV_RAMP_AVX2 inline IntLanesAvx2 intLanesAvx2(const FastPlane* const* lanePlanes)
{
    alignas(32) uint16_t low[8];
    alignas(32) uint32_t shift[8];
    alignas(32) uint64_t me[4], mo[4], ae[4], ao[4];
    for (int j = 0; j < 8; ++j) {
        const FastPlane& p = *lanePlanes[j];
        low[j] = uint16_t(p.low), shift[j] = p.shift;
        uint64_t* mul = j % 2 ? mo : me;
        uint64_t* add = j % 2 ? ao : ae;
        mul[j / 2] = p.mul, add[j / 2] = p.add;
    }
    IntLanesAvx2 l;
    l.low = _mm_load_si128(reinterpret_cast<const __m128i*>(low));
    l.shift = _mm256_load_si256(reinterpret_cast<const __m256i*>(shift));
    l.mulEven = _mm256_load_si256(reinterpret_cast<const __m256i*>(me));
    l.mulOdd = _mm256_load_si256(reinterpret_cast<const __m256i*>(mo));
    l.addEven = _mm256_load_si256(reinterpret_cast<const __m256i*>(ae));
    l.addOdd = _mm256_load_si256(reinterpret_cast<const __m256i*>(ao));
    return l;
}

CORCNV_RAMP_AVX2 inline void rampGrayIntAvx2(
    u8* __restrict dst, const u16* __restrict src, int n, const FastPlane& p, u8 flipByte)
{
    const FastPlane* same[8] = {&p, &p, &p, &p, &p, &p, &p, &p};
    const IntLanesAvx2 l = intLanesAvx2(same);
    const __m128i flip = _mm_set1_epi8(char(flipByte));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i out = packIntAvx2(intLevelsAvx2(src + i, l), intLevelsAvx2(src + i + 8, l));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(out, flip));
    }
    for (; i < n; ++i)
        dst[i] = u8(p.level(src[i]) ^ flipByte);
}

// The same integer levels sixteen lanes at a time: one 32-byte load of
// sixteen values, even and odd lanes multiplied apart as above, and a
// saturating narrowing straight to bytes (q stays below 2^32, so taking the
// product's high half and saturating at 255 is FastPlane::level).
#define CORCNV_RAMP_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

CORCNV_RAMP_AVX512 __attribute__((always_inline)) inline __m512i intLevelsAvx512(
    const u16* src, __m256i low, __m128i shift, __m512i mul, __m512i add)
{
    const __m256i v = _mm256_subs_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), low);
    const __m512i d = _mm512_sll_epi32(_mm512_cvtepu16_epi32(v), shift);
    const __m512i pe = _mm512_add_epi64(_mm512_mul_epu32(d, mul), add);
    const __m512i po = _mm512_add_epi64(_mm512_mul_epu32(_mm512_srli_epi64(d, 32), mul), add);
    return _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(pe, 32), po);
}

CORCNV_RAMP_AVX512 inline void rampGrayIntAvx512(
    u8* __restrict dst, const u16* __restrict src, int n, const FastPlane& p, u8 flipByte)
{
    const __m256i low = _mm256_set1_epi16(short(p.low));
    const __m128i shift = _mm_cvtsi32_si128(int(p.shift));
    const __m512i mul = _mm512_set1_epi64((long long)(p.mul));
    const __m512i add = _mm512_set1_epi64((long long)(p.add));
    const __m128i flip = _mm_set1_epi8(char(flipByte));
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m128i a = _mm512_cvtusepi32_epi8(intLevelsAvx512(src + i, low, shift, mul, add));
        const __m128i b = _mm512_cvtusepi32_epi8(intLevelsAvx512(src + i + 16, low, shift, mul, add));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(a, flip));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), _mm_xor_si128(b, flip));
    }
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm512_cvtusepi32_epi8(intLevelsAvx512(src + i, low, shift, mul, add));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(a, flip));
    }
    for (; i < n; ++i)
        dst[i] = u8(p.level(src[i]) ^ flipByte);
}

CORCNV_RAMP_AVX2 inline void rampRgbToBgrIntAvx2(
    u8* __restrict dst, const u16* __restrict src, int n, const FastPlane* planes, const u8* flips)
{
    IntLanesAvx2 lanes[3];
    for (int g = 0; g < 3; ++g) {
        const FastPlane* lanePlanes[8];
        for (int j = 0; j < 8; ++j)
            lanePlanes[j] = &planes[(8 * g + j) % 3];
        lanes[g] = intLanesAvx2(lanePlanes);
    }
    const BgrOutAvx2 out = bgrOutAvx2(flips);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const u16* s = src + 3 * size_t(i);
        const __m128i rgb[3] = {packIntAvx2(intLevelsAvx2(s, lanes[0]), intLevelsAvx2(s + 8, lanes[1])),
            packIntAvx2(intLevelsAvx2(s + 16, lanes[2]), intLevelsAvx2(s + 24, lanes[0])),
            packIntAvx2(intLevelsAvx2(s + 32, lanes[1]), intLevelsAvx2(s + 40, lanes[2]))};
        storeBgrAvx2(dst + 3 * size_t(i), rgb, out);
    }
    rampRgbToBgrFast(dst + 3 * size_t(i), src + 3 * size_t(i), n - i, planes, flips[0], flips[1], flips[2]);
}
#endif

} // namespace corcnv::ramp
