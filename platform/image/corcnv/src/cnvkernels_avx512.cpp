// The conversion library's row kernels for AVX-512 (with byte and word
// operations and their 256-bit forms).
#include "cnvkernels.h"
#include "fastkernels.h"

namespace corcnv {

#if defined(__AVX512BW__) && defined(__AVX512VL__)
namespace fast {
namespace {

// Sixteen look-ups per gather.  A gather reads four bytes, so each lane
// reads from three bytes below its entry (from the table's start for the
// first three entries) and shifts the wanted byte down: nothing past the
// table's last entry is touched.
__attribute__((always_inline)) inline __m128i gatherBytes(const u8* table, __m512i v)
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
__attribute__((always_inline)) inline __m128i floatLookup(
    const u8* table, __m512 f, __m512 low, __m512 scale, __m512 maxOut)
{
    __m512 t = _mm512_mul_ps(_mm512_sub_ps(f, low), scale);
    t = _mm512_min_ps(_mm512_max_ps(t, _mm512_setzero_ps()), maxOut);
    return gatherBytes(table, _mm512_cvttps_epi32(_mm512_add_ps(t, _mm512_set1_ps(0.5f))));
}

inline void lutFloatGather(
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

} // namespace
} // namespace fast

namespace ramp {
namespace {

// The same integer levels sixteen lanes at a time: one 32-byte load of
// sixteen values, even and odd lanes multiplied apart as above, and a
// saturating narrowing straight to bytes (q stays below 2^32, so taking the
// product's high half and saturating at 255 is FastPlane::level).
__attribute__((always_inline)) inline __m512i intLevelsAvx512(
    const u16* src, __m256i low, __m128i shift, __m512i mul, __m512i add)
{
    const __m256i v = _mm256_subs_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), low);
    const __m512i d = _mm512_sll_epi32(_mm512_cvtepu16_epi32(v), shift);
    const __m512i pe = _mm512_add_epi64(_mm512_mul_epu32(d, mul), add);
    const __m512i po = _mm512_add_epi64(_mm512_mul_epu32(_mm512_srli_epi64(d, 32), mul), add);
    return _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(pe, 32), po);
}

inline void rampGrayIntAvx512(u8* __restrict dst, const u16* __restrict src, int n, const FastPlane& p, u8 flipByte)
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

} // namespace
} // namespace ramp

void addAvx512Kernels(CnvKernels& k)
{
    k.lutFloat = fast::lutFloatGather;
    k.rampGrayInt = ramp::rampGrayIntAvx512;
}
#else
void addAvx512Kernels(CnvKernels&)
{
}
#endif

} // namespace corcnv
