// Deep rows through a clamped linear ramp computed per value instead of
// looked up in a display table.  Every variant gives exactly the bytes of
// the plain kernel (CorCnvFindRamp runs the variant in use over every table
// entry before a ramp is accepted).
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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
        : low(uint32_t(r.low)), span(uint32_t(r.span)), bias(uint32_t(r.bias)), flip(r.invert ? 0xFFu : 0u) {}
    Plane() = default;

    inline u8 level(uint32_t v) const {
        uint32_t d = v > low ? v - low : 0;
        d = d < span ? d : span;
        const uint32_t q = (255u * d + bias) / span;
        return u8((q > 255u ? 255u : q) ^ flip);
    }
};

inline void rampGray(u8* __restrict dst, const u16* __restrict src, int n, const Plane& p) {
    for (int i = 0; i < n; ++i) dst[i] = p.level(src[i]);
}

// Colour rows (red, green, blue samples) to 24-bit rows in blue, green, red
// order, as device-independent bitmaps hold them.
inline void rampRgbToBgr(u8* __restrict dst, const u16* __restrict src, int n, const Plane* planes) {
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

CORCNV_RAMP_AVX2 inline LanesAvx2 lanesAvx2(const uint32_t* low, const uint32_t* span, const uint32_t* bias) {
    LanesAvx2 l;
    l.low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low));
    l.span = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(span));
    l.spanf = _mm256_cvtepi32_ps(l.span);
    l.bias = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias)));
    l.rcp = _mm256_div_ps(_mm256_set1_ps(1.0f), l.spanf);
    return l;
}

CORCNV_RAMP_AVX2 __attribute__((always_inline)) inline __m256i levelsAvx2(const u16* src, const LanesAvx2& l) {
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
CORCNV_RAMP_AVX2 __attribute__((always_inline)) inline __m128i packAvx2(__m256i a, __m256i b) {
    const __m256i w = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
}

CORCNV_RAMP_AVX2 inline void rampGrayAvx2(u8* __restrict dst, const u16* __restrict src, int n, const Plane& p) {
    uint32_t low[8], span[8], bias[8];
    for (int j = 0; j < 8; ++j) low[j] = p.low, span[j] = p.span, bias[j] = p.bias;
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
    alignas(16) u8 mask[3][3][16];  // [output register][input register][byte]
    BgrShuffle() {
        for (int k = 0; k < 48; ++k) {
            const int s = 3 * (k / 3) + 2 - k % 3;
            for (int i = 0; i < 3; ++i) mask[k / 16][i][k % 16] = s / 16 == i ? u8(s % 16) : u8(0x80);
        }
    }
};

CORCNV_RAMP_AVX2 inline void rampRgbToBgrAvx2(u8* __restrict dst, const u16* __restrict src, int n,
                                              const Plane* planes) {
    static const BgrShuffle shuffle;
    LanesAvx2 lanes[3];
    for (int g = 0; g < 3; ++g) {
        uint32_t low[8], span[8], bias[8];
        for (int j = 0; j < 8; ++j) {
            const Plane& p = planes[(8 * g + j) % 3];
            low[j] = p.low, span[j] = p.span, bias[j] = p.bias;
        }
        lanes[g] = lanesAvx2(low, span, bias);
    }
    alignas(16) u8 flipBytes[48];
    for (int k = 0; k < 48; ++k) flipBytes[k] = u8(planes[k % 3].flip);
    __m128i flip[3], mask[3][3];
    for (int r = 0; r < 3; ++r) {
        flip[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(flipBytes + 16 * r));
        for (int i = 0; i < 3; ++i) mask[r][i] = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle.mask[r][i]));
    }
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const u16* s = src + 3 * size_t(i);
        __m128i rgb[3];
        rgb[0] = _mm_xor_si128(packAvx2(levelsAvx2(s, lanes[0]), levelsAvx2(s + 8, lanes[1])), flip[0]);
        rgb[1] = _mm_xor_si128(packAvx2(levelsAvx2(s + 16, lanes[2]), levelsAvx2(s + 24, lanes[0])), flip[1]);
        rgb[2] = _mm_xor_si128(packAvx2(levelsAvx2(s + 32, lanes[1]), levelsAvx2(s + 40, lanes[2])), flip[2]);
        u8* d = dst + 3 * size_t(i);
        for (int r = 0; r < 3; ++r) {
            const __m128i out = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(rgb[0], mask[r][0]),
                                                          _mm_shuffle_epi8(rgb[1], mask[r][1])),
                                             _mm_shuffle_epi8(rgb[2], mask[r][2]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * r), out);
        }
    }
    rampRgbToBgr(dst + 3 * size_t(i), src + 3 * size_t(i), n - i, planes);
}
#endif

}  // namespace corcnv::ramp
