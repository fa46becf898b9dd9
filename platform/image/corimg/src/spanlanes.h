// The extreme lane of one 16-byte register, for the value span kernels of
// every instruction set (spankernels_sse2.cpp as they are, the wider sets
// after folding their register's halves into one): the lowest, or with
// `High` the highest, of sixteen unsigned bytes, eight signed words or
// four floats.
#pragma once

#include "vtbase/simd.h"

#include <cstdint>

#if defined(__SSE2__)

namespace corimg::spanlanes {

#define CORIMG_SPANLANES_INLINE __attribute__((always_inline)) inline

template<bool High> CORIMG_SPANLANES_INLINE __m128i pickBytes(__m128i a, __m128i b)
{
    if constexpr (High)
        return _mm_max_epu8(a, b);
    else
        return _mm_min_epu8(a, b);
}

template<bool High> CORIMG_SPANLANES_INLINE __m128i pickWords(__m128i a, __m128i b)
{
    if constexpr (High)
        return _mm_max_epi16(a, b);
    else
        return _mm_min_epi16(a, b);
}

template<bool High> CORIMG_SPANLANES_INLINE __m128 pickFloats(__m128 a, __m128 b)
{
    if constexpr (High)
        return _mm_max_ps(a, b);
    else
        return _mm_min_ps(a, b);
}

template<bool High> CORIMG_SPANLANES_INLINE __m128 pickFirstFloat(__m128 a, __m128 b)
{
    if constexpr (High)
        return _mm_max_ss(a, b);
    else
        return _mm_min_ss(a, b);
}

template<bool High> CORIMG_SPANLANES_INLINE uint32_t bytes(__m128i v)
{
    v = pickBytes<High>(v, _mm_srli_si128(v, 8));
    v = pickBytes<High>(v, _mm_srli_si128(v, 4));
    v = pickBytes<High>(v, _mm_srli_si128(v, 2));
    v = pickBytes<High>(v, _mm_srli_si128(v, 1));
    return uint32_t(_mm_cvtsi128_si32(v) & 0xFF);
}

// Signed words; the caller maps the answer back to its samples.
template<bool High> CORIMG_SPANLANES_INLINE int words(__m128i v)
{
    v = pickWords<High>(v, _mm_srli_si128(v, 8));
    v = pickWords<High>(v, _mm_srli_si128(v, 4));
    v = pickWords<High>(v, _mm_srli_si128(v, 2));
    return _mm_cvtsi128_si32(v);
}

template<bool High> CORIMG_SPANLANES_INLINE float floats(__m128 v)
{
    v = pickFloats<High>(v, _mm_movehl_ps(v, v));
    v = pickFirstFloat<High>(v, _mm_shuffle_ps(v, v, 1));
    return _mm_cvtss_f32(v);
}

#undef CORIMG_SPANLANES_INLINE

} // namespace corimg::spanlanes

#endif
