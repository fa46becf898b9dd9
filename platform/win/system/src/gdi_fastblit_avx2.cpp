// The grey and 24-bit expansions of the direct DIB blits for AVX2.
#include "gdi_fastblit_kernels.h"

#include <cstddef>

#include "vtbase/simd.h"

namespace vtsys::gdi::fastblit {

#if defined(__AVX2__)
namespace {

void greyRowAvx2(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t* lut)
{
    const uint8_t* p = row + x0;
    const __m256i spread = _mm256_setr_epi8(VT_GREY_SPREAD, VT_GREY_SPREAD);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m256i a = _mm256_shuffle_epi8(_mm256_cvtepu8_epi32(g), spread);
        const __m256i b = _mm256_shuffle_epi8(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(g, g)), spread);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), b);
    }
    for (; i < n; ++i)
        out[i] = lut[p[i]];
}

void bgrRowAvx2(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t*)
{
    const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x0);
    const __m256i shuffle = _mm256_setr_epi8(VT_BGR_SHUFFLE, VT_BGR_SHUFFLE);
    int i = 0;
    // 8 pixels from two 16-byte loads at 0 and 12 bytes; the second one
    // ends 28 bytes in, so 10 pixels must be left.
    for (; i + 10 <= n; i += 8) {
        const uint8_t* q = p + 3 * i;
        const __m256i v
            = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 12)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(v, shuffle));
    }
    for (; i < n; ++i)
        out[i] = bgrAt(p + 3 * i);
}

} // namespace

void addAvx2Kernels(WideKernels& k)
{
    k.grey = greyRowAvx2;
    k.bgr = bgrRowAvx2;
}
#else
void addAvx2Kernels(WideKernels&)
{
}
#endif

} // namespace vtsys::gdi::fastblit
