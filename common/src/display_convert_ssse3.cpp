// The drawing's row kernels for SSSE3.
#include "display_kernels.h"

#include "vtbase/simd.h"

namespace vtdisplay {

#if defined(__SSSE3__)
namespace {

// Four pixels per 16-byte load; the last 4 bytes go back unchanged, so the
// next load may start at them.  Stops while 6 pixels are left so that no
// load passes the row's end.
void swapRedBlueSsse3(BYTE* out, const BYTE* in, int n)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    int i = 0;
    for (; i + 6 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(v, order));
    }
    swapRedBlueRow(out + 3 * i, in + 3 * i, n - i);
}

} // namespace

void addSsse3DisplayKernels(DisplayKernels& k)
{
    k.swapRedBlueCopy = swapRedBlueSsse3;
}
#else
void addSsse3DisplayKernels(DisplayKernels&)
{
}
#endif

} // namespace vtdisplay
