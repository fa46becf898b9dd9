// SSE2 kernels for zooming out by 2 or 4 (every n-th pixel), the step every
// zoomed-out repaint of 8- and 16-bit grey images takes.  A strided scalar
// loop moves one pixel per load; these load whole vectors and keep the
// wanted lanes with shuffles and packs, so no gather is needed.  SSE2 is
// part of every x86-64, so no run-time dispatch either.
//
// Each function returns how many destination pixels it wrote (a multiple of
// its block); the caller finishes the row with the scalar loop.  A block is
// only taken while a later destination pixel exists, so the vector loads
// (which read a few pixels past the block's last wanted one) never reach
// beyond the last source pixel the row is documented to read.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace corxfm::sse2 {

inline __m128i load(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Packs the low 16 bits of each 32-bit lane of a and b, unsigned values
// intact: sign-extending first keeps packs_epi32's saturation from biting.
inline __m128i packLowWords(__m128i a, __m128i b)
{
    a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
    b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    return _mm_packs_epi32(a, b);
}

// 16-bit pixels, every 4th: lanes 0 and 2 of each 32-bit view hold words
// 0 and 4 in their low halves.
inline int takeEvery4th(uint16_t* __restrict dst, const uint16_t* __restrict src, int n)
{
    int i = 0;
    for (; i + 8 < n; i += 8, src += 32) {
        const __m128i a = _mm_shuffle_epi32(load(src), 0x08);
        const __m128i b = _mm_shuffle_epi32(load(src + 8), 0x08);
        const __m128i c = _mm_shuffle_epi32(load(src + 16), 0x08);
        const __m128i d = _mm_shuffle_epi32(load(src + 24), 0x08);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(dst + i), packLowWords(_mm_unpacklo_epi64(a, b), _mm_unpacklo_epi64(c, d)));
    }
    return i;
}

// 16-bit pixels, every 2nd: the low word of each 32-bit lane.
inline int takeEvery2nd(uint16_t* __restrict dst, const uint16_t* __restrict src, int n)
{
    int i = 0;
    for (; i + 8 < n; i += 8, src += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), packLowWords(load(src), load(src + 8)));
    return i;
}

// 8-bit pixels, every 4th: the low byte of each 32-bit lane.  Masked lanes
// are at most 255, so both packs are exact.
inline int takeEvery4th(uint8_t* __restrict dst, const uint8_t* __restrict src, int n)
{
    const __m128i low = _mm_set1_epi32(0xFF);
    int i = 0;
    for (; i + 16 < n; i += 16, src += 64) {
        const __m128i a = _mm_and_si128(load(src), low), b = _mm_and_si128(load(src + 16), low);
        const __m128i c = _mm_and_si128(load(src + 32), low), d = _mm_and_si128(load(src + 48), low);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
    }
    return i;
}

// 8-bit pixels, every 2nd: the low byte of each 16-bit lane.
inline int takeEvery2nd(uint8_t* __restrict dst, const uint8_t* __restrict src, int n)
{
    const __m128i low = _mm_set1_epi16(0xFF);
    int i = 0;
    for (; i + 16 < n; i += 16, src += 32)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
            _mm_packus_epi16(_mm_and_si128(load(src), low), _mm_and_si128(load(src + 16), low)));
    return i;
}

} // namespace corxfm::sse2

#endif
