// The colour-to-grey row kernel in SSSE3 (the method is described in
// fastkernels.h), for the kernel files of SSSE3 and of the wider sets (the
// AVX2 kernel finishes its rows with it): each compiles its own copy, of
// internal linkage, for its own set.
#pragma once

#include "fastkernels.h"

#if defined(__SSSE3__)
namespace corcnv::fast {
namespace {

// Four pixels' pair sums: words 0-3 hold 77 r + 51 g, words 4-7 29 b + 99 g.
inline __m128i greyPairs4(const u8* p, __m128i pairs, __m128i weights)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_maddubs_epi16(_mm_shuffle_epi8(x, pairs), weights);
}

// Eight pixels from the pair sums of two groups of four, as words.
inline __m128i greyOf8(__m128i a, __m128i b, __m128i half)
{
    const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
}

inline void rgbToGraySsse3(u8* __restrict dst, const u8* __restrict src, int n)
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

} // namespace
} // namespace corcnv::fast
#endif
