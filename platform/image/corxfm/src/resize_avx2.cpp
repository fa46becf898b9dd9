// The smooth halving's kernel for AVX2: 32 output samples a step, each pair
// of a row summed by a multiply-add with ones, the two rows added, rounded
// and packed.
#include "halvekernels.h"

#include "vtbase/simd.h"

namespace corxfm {

#if defined(__AVX2__)
namespace {

int halveGray8Avx2(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int n)
{
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i two = _mm256_set1_epi16(2);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const uint8_t* a = top + 2 * i;
        const uint8_t* b = bottom + 2 * i;
        // Sums of pairs: at most 510, inside the multiply-add's signed range.
        const __m256i a0 = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), ones);
        const __m256i a1 = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32)), ones);
        const __m256i b0 = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), ones);
        const __m256i b1 = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32)), ones);
        const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(a0, b0), two), 2);
        const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(a1, b1), two), 2);
        // The pack works in 128-bit halves: put its quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    return i;
}

} // namespace

void addAvx2HalveKernels(HalveKernels& k)
{
    k.gray8 = halveGray8Avx2;
}
#else
void addAvx2HalveKernels(HalveKernels&)
{
}
#endif

} // namespace corxfm
