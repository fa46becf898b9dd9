// The value span kernels compiled for AVX2: 128 bytes a step in four
// registers, the plain loops of spankernels.h for the tail.  Called only
// after the processor reported AVX2 (spankernels.cpp chooses).
#include "spankernels.h"

#include "vtbase/simd.h"

namespace corimg {

#if defined(__AVX2__)
namespace {

__m128i halves8(__m256i v, bool low)
{
    const __m128i a = _mm256_castsi256_si128(v), b = _mm256_extracti128_si256(v, 1);
    return low ? _mm_min_epu8(a, b) : _mm_max_epu8(a, b);
}

uint32_t lowestByte(__m256i v256)
{
    __m128i v = halves8(v256, true);
    v = _mm_min_epu8(v, _mm_srli_si128(v, 8));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 4));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 2));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 1));
    return uint32_t(_mm_cvtsi128_si32(v) & 0xFF);
}

uint32_t highestByte(__m256i v256)
{
    __m128i v = halves8(v256, false);
    v = _mm_max_epu8(v, _mm_srli_si128(v, 8));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 4));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 2));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 1));
    return uint32_t(_mm_cvtsi128_si32(v) & 0xFF);
}

void u8Avx2(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    size_t i = 0;
    if (n >= 128) {
        __m256i l0 = _mm256_set1_epi8(char(-1)), l1 = l0, l2 = l0, l3 = l0;
        __m256i h0 = _mm256_setzero_si256(), h1 = h0, h2 = h0, h3 = h0;
        for (; i + 128 <= n; i += 128) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96));
            l0 = _mm256_min_epu8(l0, a);
            l1 = _mm256_min_epu8(l1, b);
            l2 = _mm256_min_epu8(l2, c);
            l3 = _mm256_min_epu8(l3, d);
            h0 = _mm256_max_epu8(h0, a);
            h1 = _mm256_max_epu8(h1, b);
            h2 = _mm256_max_epu8(h2, c);
            h3 = _mm256_max_epu8(h3, d);
        }
        const uint32_t l = lowestByte(_mm256_min_epu8(_mm256_min_epu8(l0, l1), _mm256_min_epu8(l2, l3)));
        const uint32_t h = highestByte(_mm256_max_epu8(_mm256_max_epu8(h0, h1), _mm256_max_epu8(h2, h3)));
        lo = l < lo ? l : lo;
        hi = h > hi ? h : hi;
    }
    spans::u8(p + i, n - i, lo, hi);
}

uint32_t lowestWord(__m256i v256)
{
    __m128i v = _mm_min_epu16(_mm256_castsi256_si128(v256), _mm256_extracti128_si256(v256, 1));
    // minpos finds the lowest of eight unsigned words.
    return uint32_t(_mm_cvtsi128_si32(_mm_minpos_epu16(v)) & 0xFFFF);
}

uint32_t highestWord(__m256i v256)
{
    __m128i v = _mm_max_epu16(_mm256_castsi256_si128(v256), _mm256_extracti128_si256(v256, 1));
    const __m128i all = _mm_set1_epi16(short(-1));
    // The highest is the complement of the lowest complement.
    return uint32_t(~_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(v, all))) & 0xFFFF);
}

void u16Avx2(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    size_t i = 0;
    if (n >= 64) {
        __m256i l0 = _mm256_set1_epi16(short(-1)), l1 = l0, l2 = l0, l3 = l0;
        __m256i h0 = _mm256_setzero_si256(), h1 = h0, h2 = h0, h3 = h0;
        for (; i + 64 <= n; i += 64) {
            const uint8_t* q = p + 2 * i;
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 64));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 96));
            l0 = _mm256_min_epu16(l0, a);
            l1 = _mm256_min_epu16(l1, b);
            l2 = _mm256_min_epu16(l2, c);
            l3 = _mm256_min_epu16(l3, d);
            h0 = _mm256_max_epu16(h0, a);
            h1 = _mm256_max_epu16(h1, b);
            h2 = _mm256_max_epu16(h2, c);
            h3 = _mm256_max_epu16(h3, d);
        }
        const uint32_t l = lowestWord(_mm256_min_epu16(_mm256_min_epu16(l0, l1), _mm256_min_epu16(l2, l3)));
        const uint32_t h = highestWord(_mm256_max_epu16(_mm256_max_epu16(h0, h1), _mm256_max_epu16(h2, h3)));
        lo = l < lo ? l : lo;
        hi = h > hi ? h : hi;
    }
    spans::u16(p + 2 * i, n - i, lo, hi);
}

// minps(x, acc) answers acc when x is NaN: NaN samples never enter the
// running extremes, which start from the caller's (never NaN).
void f32Avx2(const uint8_t* p, size_t n, float& lo, float& hi, bool& nan)
{
    size_t i = 0;
    if (n >= 32) {
        __m256 l0 = _mm256_set1_ps(lo), l1 = l0, h0 = _mm256_set1_ps(hi), h1 = h0;
        __m256 u = _mm256_setzero_ps();
        for (; i + 32 <= n; i += 32) {
            const float* q = reinterpret_cast<const float*>(p + 4 * i);
            const __m256 a = _mm256_loadu_ps(q), b = _mm256_loadu_ps(q + 8), c = _mm256_loadu_ps(q + 16),
                         d = _mm256_loadu_ps(q + 24);
            l0 = _mm256_min_ps(a, l0);
            l1 = _mm256_min_ps(b, l1);
            h0 = _mm256_max_ps(a, h0);
            h1 = _mm256_max_ps(b, h1);
            l0 = _mm256_min_ps(c, l0);
            l1 = _mm256_min_ps(d, l1);
            h0 = _mm256_max_ps(c, h0);
            h1 = _mm256_max_ps(d, h1);
            u = _mm256_or_ps(u, _mm256_or_ps(_mm256_cmp_ps(a, b, _CMP_UNORD_Q), _mm256_cmp_ps(c, d, _CMP_UNORD_Q)));
        }
        const __m256 l = _mm256_min_ps(l0, l1), h = _mm256_max_ps(h0, h1);
        __m128 l4 = _mm_min_ps(_mm256_castps256_ps128(l), _mm256_extractf128_ps(l, 1));
        __m128 h4 = _mm_max_ps(_mm256_castps256_ps128(h), _mm256_extractf128_ps(h, 1));
        l4 = _mm_min_ps(l4, _mm_movehl_ps(l4, l4));
        h4 = _mm_max_ps(h4, _mm_movehl_ps(h4, h4));
        lo = _mm_cvtss_f32(_mm_min_ss(l4, _mm_shuffle_ps(l4, l4, 1)));
        hi = _mm_cvtss_f32(_mm_max_ss(h4, _mm_shuffle_ps(h4, h4, 1)));
        nan = nan || _mm256_movemask_ps(u) != 0;
    }
    spans::f32(p + 4 * i, n - i, lo, hi, nan);
}

const SpanKernels kAvx2 = {u8Avx2, u16Avx2, f32Avx2, "avx2"};

} // namespace

const SpanKernels* avx2SpanKernels()
{
    return &kAvx2;
}
#else
const SpanKernels* avx2SpanKernels()
{
    return nullptr;
}
#endif

} // namespace corimg
