// The 24-bit expansion of the direct DIB blits for SSSE3: four pixels a
// byte shuffle.
#include "gdi_fastblit_kernels.h"

#include <cstddef>

#include "vtbase/simd.h"

namespace vtsys::gdi::fastblit {

#if defined(__SSSE3__)
namespace {

void bgrRowSsse3(uint32_t* out, const uint8_t* row, int x0, int n, const uint32_t*)
{
    const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x0);
    const __m128i shuffle = _mm_setr_epi8(VT_BGR_SHUFFLE);
    int i = 0;
    // Each 16-byte load reads 4 bytes past its 4 pixels: stop while 6
    // pixels (18 bytes) are left so that no load passes the row's end.
    for (; i + 6 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(v, shuffle));
    }
    for (; i < n; ++i)
        out[i] = bgrAt(p + 3 * i);
}

} // namespace

void addSsse3Kernels(WideKernels& k)
{
    k.bgr = bgrRowSsse3;
}
#else
void addSsse3Kernels(WideKernels&)
{
}
#endif

} // namespace vtsys::gdi::fastblit
