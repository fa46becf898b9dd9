// The pointwise row kernels for the x86-64 baseline (SSE2): the plain loops
// of pointkernels.h as the compiler vectorises them for that set, and the
// background division, which it leaves scalar, written out in SSE2.
#include "pointkernels.h"
#include "pointtable.h"

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace opxop {

namespace {

// The plain loops of this file.
struct Sse2 { };

#if defined(__SSE2__)
// rows::backgroundDiv of two samples (as doubles), the same operations in
// the same order: (a x m') / b' with m' = m and b' = b where b > 0, else 1
// and 1; then half up, clamped (a NaN fails x > 0 and gives 0); the two
// results in the low 32-bit lanes.
inline __m128i divide2(__m128d t, __m128d bg, __m128d m, __m128d black, __m128d top)
{
    const __m128d one = _mm_set1_pd(1.0), zero = _mm_setzero_pd();
    const __m128d a = _mm_sub_pd(t, black);
    const __m128d b = _mm_sub_pd(bg, black);
    const __m128d over = _mm_cmpgt_pd(b, zero);
    const __m128d factor = _mm_or_pd(_mm_and_pd(over, m), _mm_andnot_pd(over, one));
    const __m128d divisor = _mm_or_pd(_mm_and_pd(over, b), _mm_andnot_pd(over, one));
    __m128d x = _mm_div_pd(_mm_mul_pd(a, factor), divisor);
    x = _mm_and_pd(x, _mm_cmpgt_pd(x, zero));
    x = _mm_min_pd(x, top);
    return _mm_cvttpd_epi32(_mm_add_pd(x, _mm_set1_pd(0.5)));
}

// Four samples in 32-bit lanes divided.
inline __m128i divide4(__m128i t, __m128i bg, __m128d m, __m128d black, __m128d top)
{
    constexpr int high = _MM_SHUFFLE(3, 2, 3, 2);
    const __m128i lo = divide2(_mm_cvtepi32_pd(t), _mm_cvtepi32_pd(bg), m, black, top);
    const __m128i hi = divide2(
        _mm_cvtepi32_pd(_mm_shuffle_epi32(t, high)), _mm_cvtepi32_pd(_mm_shuffle_epi32(bg, high)), m, black, top);
    return _mm_unpacklo_epi64(lo, hi);
}

// Eight samples a loop; a source less than one loop's bytes before the
// target runs sample by sample, as written.  Results (0..65535) are packed
// to 16 bits through the signed pack, moved down by 32768 and back.
template<typename T> void backDivBase(T* d, const T* s, int n, double m, double black, double top)
{
    constexpr int step = 8;
    const __m128d vm = _mm_set1_pd(m), vk = _mm_set1_pd(black), vt = _mm_set1_pd(top);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    const std::ptrdiff_t gap = reinterpret_cast<const char*>(s) - reinterpret_cast<const char*>(d);
    if (gap >= 0 || gap <= -std::ptrdiff_t(step * sizeof(T))) {
        for (; i + step <= n; i += step) {
            __m128i t16, b16;
            if constexpr (sizeof(T) == 1) {
                t16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + i)), zero);
                b16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i)), zero);
            } else {
                t16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
                b16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            }
            const __m128i lo = divide4(_mm_unpacklo_epi16(t16, zero), _mm_unpacklo_epi16(b16, zero), vm, vk, vt);
            const __m128i hi = divide4(_mm_unpackhi_epi16(t16, zero), _mm_unpackhi_epi16(b16, zero), vm, vk, vt);
            if constexpr (sizeof(T) == 1) {
                const __m128i words = _mm_packs_epi32(lo, hi);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(words, words));
            } else {
                const __m128i bias = _mm_set1_epi32(32768);
                const __m128i words = _mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias));
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(d + i), _mm_xor_si128(words, _mm_set1_epi16(short(0x8000))));
            }
        }
    }
    rows::backgroundDiv(d + i, s + i, n - i, m, black, top);
}
#endif

constexpr PointKernels table()
{
    PointKernels k = pointtable::plain<Sse2>("sse2");
#if defined(__SSE2__)
    k.backDivU8 = backDivBase<uint8_t>;
    k.backDivU16 = backDivBase<uint16_t>;
#endif
    return k;
}

constexpr PointKernels kBase = table();

} // namespace

const PointKernels* sse2PointKernels()
{
    return &kBase;
}

} // namespace opxop
