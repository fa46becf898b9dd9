// The value span kernels for the x86-64 baseline (SSE2): 64 bytes a step in
// four registers, the plain loops of spankernels.h for the tail.  SSE2 has
// no unsigned 16-bit minimum: the samples are compared as signed after
// their top bit is flipped.
#include "spankernels.h"

#include "vtbase/simd.h"

namespace corimg {

namespace {

#if defined(__SSE2__)

uint32_t lowestByte(__m128i v)
{
    v = _mm_min_epu8(v, _mm_srli_si128(v, 8));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 4));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 2));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 1));
    return uint32_t(_mm_cvtsi128_si32(v) & 0xFF);
}

uint32_t highestByte(__m128i v)
{
    v = _mm_max_epu8(v, _mm_srli_si128(v, 8));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 4));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 2));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 1));
    return uint32_t(_mm_cvtsi128_si32(v) & 0xFF);
}

void u8Sse2(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    size_t i = 0;
    if (n >= 64) {
        __m128i l0 = _mm_set1_epi8(char(-1)), l1 = l0, l2 = l0, l3 = l0;
        __m128i h0 = _mm_setzero_si128(), h1 = h0, h2 = h0, h3 = h0;
        for (; i + 64 <= n; i += 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48));
            l0 = _mm_min_epu8(l0, a);
            l1 = _mm_min_epu8(l1, b);
            l2 = _mm_min_epu8(l2, c);
            l3 = _mm_min_epu8(l3, d);
            h0 = _mm_max_epu8(h0, a);
            h1 = _mm_max_epu8(h1, b);
            h2 = _mm_max_epu8(h2, c);
            h3 = _mm_max_epu8(h3, d);
        }
        const uint32_t l = lowestByte(_mm_min_epu8(_mm_min_epu8(l0, l1), _mm_min_epu8(l2, l3)));
        const uint32_t h = highestByte(_mm_max_epu8(_mm_max_epu8(h0, h1), _mm_max_epu8(h2, h3)));
        lo = l < lo ? l : lo;
        hi = h > hi ? h : hi;
    }
    spans::u8(p + i, n - i, lo, hi);
}

// Signed lanes of flipped samples back to the unsigned extreme.
uint32_t lowestWord(__m128i v)
{
    v = _mm_min_epi16(v, _mm_srli_si128(v, 8));
    v = _mm_min_epi16(v, _mm_srli_si128(v, 4));
    v = _mm_min_epi16(v, _mm_srli_si128(v, 2));
    return uint32_t((_mm_cvtsi128_si32(v) ^ 0x8000) & 0xFFFF);
}

uint32_t highestWord(__m128i v)
{
    v = _mm_max_epi16(v, _mm_srli_si128(v, 8));
    v = _mm_max_epi16(v, _mm_srli_si128(v, 4));
    v = _mm_max_epi16(v, _mm_srli_si128(v, 2));
    return uint32_t((_mm_cvtsi128_si32(v) ^ 0x8000) & 0xFFFF);
}

void u16Sse2(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    size_t i = 0;
    if (n >= 32) {
        const __m128i flip = _mm_set1_epi16(short(-32768));
        __m128i l0 = _mm_set1_epi16(32767), l1 = l0, l2 = l0, l3 = l0;
        __m128i h0 = _mm_set1_epi16(short(-32768)), h1 = h0, h2 = h0, h3 = h0;
        for (; i + 32 <= n; i += 32) {
            const uint8_t* q = p + 2 * i;
            const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), flip);
            const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16)), flip);
            const __m128i c = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 32)), flip);
            const __m128i d = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 48)), flip);
            l0 = _mm_min_epi16(l0, a);
            l1 = _mm_min_epi16(l1, b);
            l2 = _mm_min_epi16(l2, c);
            l3 = _mm_min_epi16(l3, d);
            h0 = _mm_max_epi16(h0, a);
            h1 = _mm_max_epi16(h1, b);
            h2 = _mm_max_epi16(h2, c);
            h3 = _mm_max_epi16(h3, d);
        }
        const uint32_t l = lowestWord(_mm_min_epi16(_mm_min_epi16(l0, l1), _mm_min_epi16(l2, l3)));
        const uint32_t h = highestWord(_mm_max_epi16(_mm_max_epi16(h0, h1), _mm_max_epi16(h2, h3)));
        lo = l < lo ? l : lo;
        hi = h > hi ? h : hi;
    }
    spans::u16(p + 2 * i, n - i, lo, hi);
}

float lowestFloat(__m128 v)
{
    v = _mm_min_ps(v, _mm_movehl_ps(v, v));
    v = _mm_min_ss(v, _mm_shuffle_ps(v, v, 1));
    return _mm_cvtss_f32(v);
}

float highestFloat(__m128 v)
{
    v = _mm_max_ps(v, _mm_movehl_ps(v, v));
    v = _mm_max_ss(v, _mm_shuffle_ps(v, v, 1));
    return _mm_cvtss_f32(v);
}

// minps(x, acc) answers acc when x is NaN: NaN samples never enter the
// running extremes, which start from the caller's (never NaN).
void f32Sse2(const uint8_t* p, size_t n, float& lo, float& hi, bool& nan)
{
    size_t i = 0;
    if (n >= 16) {
        __m128 l0 = _mm_set1_ps(lo), l1 = l0, h0 = _mm_set1_ps(hi), h1 = h0;
        __m128 u = _mm_setzero_ps();
        for (; i + 16 <= n; i += 16) {
            const float* q = reinterpret_cast<const float*>(p + 4 * i);
            const __m128 a = _mm_loadu_ps(q), b = _mm_loadu_ps(q + 4), c = _mm_loadu_ps(q + 8),
                         d = _mm_loadu_ps(q + 12);
            l0 = _mm_min_ps(a, l0);
            l1 = _mm_min_ps(b, l1);
            h0 = _mm_max_ps(a, h0);
            h1 = _mm_max_ps(b, h1);
            l0 = _mm_min_ps(c, l0);
            l1 = _mm_min_ps(d, l1);
            h0 = _mm_max_ps(c, h0);
            h1 = _mm_max_ps(d, h1);
            u = _mm_or_ps(u, _mm_or_ps(_mm_cmpunord_ps(a, b), _mm_cmpunord_ps(c, d)));
        }
        lo = lowestFloat(_mm_min_ps(l0, l1));
        hi = highestFloat(_mm_max_ps(h0, h1));
        nan = nan || _mm_movemask_ps(u) != 0;
    }
    spans::f32(p + 4 * i, n - i, lo, hi, nan);
}

const SpanKernels kSse2 = {u8Sse2, u16Sse2, f32Sse2, "sse2"};

#else

void u8Plain(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    spans::u8(p, n, lo, hi);
}
void u16Plain(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    spans::u16(p, n, lo, hi);
}
void f32Plain(const uint8_t* p, size_t n, float& lo, float& hi, bool& nan)
{
    spans::f32(p, n, lo, hi, nan);
}

const SpanKernels kSse2 = {u8Plain, u16Plain, f32Plain, "plain"};

#endif

} // namespace

const SpanKernels* sse2SpanKernels()
{
    return &kSse2;
}

} // namespace corimg
