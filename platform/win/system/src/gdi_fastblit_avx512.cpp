// The grey expansion of the direct DIB blits for AVX-512 (byte and word
// operations).
#include "gdi_fastblit_kernels.h"

#include <cstddef>

#include "vtbase/simd.h"

namespace vtsys::gdi::fastblit {

#if defined(__AVX512BW__)
namespace {

void greyRowAvx512(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t* lut)
{
    const uint8_t* p = row + x0;
    const __m512i spread = _mm512_broadcast_i32x4(_mm_setr_epi8(VT_GREY_SPREAD));
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i a = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        const __m512i b = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16)));
        _mm512_storeu_si512(out + i, _mm512_shuffle_epi8(a, spread));
        _mm512_storeu_si512(out + i + 16, _mm512_shuffle_epi8(b, spread));
    }
    for (; i + 16 <= n; i += 16) {
        const __m512i a = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        _mm512_storeu_si512(out + i, _mm512_shuffle_epi8(a, spread));
    }
    for (; i < n; ++i)
        out[i] = lut[p[i]];
}

} // namespace

void addAvx512Kernels(WideKernels& k)
{
    k.grey = greyRowAvx512;
}
#else
void addAvx512Kernels(WideKernels&)
{
}
#endif

} // namespace vtsys::gdi::fastblit
