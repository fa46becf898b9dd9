// The pointwise row kernels compiled for AVX2: the plain loops of
// pointkernels.h inlined into functions of that target, so the compiler
// vectorises them 32 bytes at a time.  Saturating sums and differences use
// the processor's saturating instructions, which the compiler does not
// find in the plain loops (it compares and blends instead); the plain loop
// finishes each row's tail.  The background division, which the compiler
// leaves scalar, is written out on four doubles a step.  Called only after
// the processor reported AVX2 and FMA (PointLevels::chosen() chooses).
#include "pointkernels.h"
#include "pointtable.h"

#include "vtbase/simd.h"

#include <cstddef>
#include <cstring>

namespace opxop {

#if defined(__AVX2__)
namespace {

// min(d + s, top) (Add) or min(d - s, top) with saturation, 32 bytes a
// step, two steps a loop.
template<bool Add, typename T> inline __m256i saturate32(__m256i a, __m256i b, __m256i top)
{
    if constexpr (sizeof(T) == 1)
        return _mm256_min_epu8(Add ? _mm256_adds_epu8(a, b) : _mm256_subs_epu8(a, b), top);
    else
        return _mm256_min_epu16(Add ? _mm256_adds_epu16(a, b) : _mm256_subs_epu16(a, b), top);
}

template<bool Add, typename T> void saturatingAvx2(T* d, const T* s, int n, T top)
{
    constexpr int step = 32 / int(sizeof(T));
    const __m256i t = sizeof(T) == 1 ? _mm256_set1_epi8(char(top)) : _mm256_set1_epi16(short(top));
    int i = 0;
    // A source that starts less than the loop's 64 bytes before the target
    // (shifted within the target's image) would be read before the loop
    // wrote it; such rows run as written, sample by sample.
    const std::ptrdiff_t gap = reinterpret_cast<const char*>(s) - reinterpret_cast<const char*>(d);
    if (gap >= 0 || gap <= -64) {
        for (; i + 2 * step <= n; i += 2 * step) {
            const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + step));
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + step));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), saturate32<Add, T>(a0, b0, t));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + step), saturate32<Add, T>(a1, b1, t));
        }
    }
    if constexpr (Add)
        rows::addSat(d + i, s + i, n - i, top);
    else
        rows::subSat(d + i, s + i, n - i, top);
}

template<typename T> void addAvx2(T* d, const T* s, int n, T top)
{
    saturatingAvx2<true>(d, s, n, top);
}
template<typename T> void subAvx2(T* d, const T* s, int n, T top)
{
    saturatingAvx2<false>(d, s, n, top);
}
// The plain loops of this file.
struct Avx2 { };

// Four samples widened to 32-bit lanes.
template<typename T> inline __m128i widen4(const T* p)
{
    if constexpr (sizeof(T) == 1) {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(v));
    } else {
        return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
}

// rows::backgroundDiv of four samples, the same operations in the same
// order on four doubles: (a x m') / b' with m' = m and b' = b where b > 0,
// else 1 and 1; then half up, clamped (a NaN fails x > 0 and gives 0).
inline __m128i divide4(__m128i t, __m128i bg, __m256d m, __m256d black, __m256d top)
{
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
    const __m256d a = _mm256_sub_pd(_mm256_cvtepi32_pd(t), black);
    const __m256d b = _mm256_sub_pd(_mm256_cvtepi32_pd(bg), black);
    const __m256d over = _mm256_cmp_pd(b, zero, _CMP_GT_OQ);
    __m256d x = _mm256_div_pd(_mm256_mul_pd(a, _mm256_blendv_pd(one, m, over)), _mm256_blendv_pd(one, b, over));
    x = _mm256_and_pd(x, _mm256_cmp_pd(x, zero, _CMP_GT_OQ));
    x = _mm256_min_pd(x, top);
    return _mm256_cvttpd_epi32(_mm256_add_pd(x, _mm256_set1_pd(0.5)));
}

// Sixteen samples a loop; a source less than one loop's bytes before the
// target runs sample by sample, as written (see saturatingAvx2).
template<typename T> void backDivAvx2(T* d, const T* s, int n, double m, double black, double top)
{
    constexpr int step = 16;
    const __m256d vm = _mm256_set1_pd(m), vk = _mm256_set1_pd(black), vt = _mm256_set1_pd(top);
    int i = 0;
    const std::ptrdiff_t gap = reinterpret_cast<const char*>(s) - reinterpret_cast<const char*>(d);
    if (gap >= 0 || gap <= -std::ptrdiff_t(step * sizeof(T))) {
        for (; i + step <= n; i += step) {
            __m128i q[4];
            for (int j = 0; j < 4; ++j)
                q[j] = divide4(widen4(d + i + 4 * j), widen4(s + i + 4 * j), vm, vk, vt);
            const __m128i lo = _mm_packus_epi32(q[0], q[1]), hi = _mm_packus_epi32(q[2], q[3]);
            if constexpr (sizeof(T) == 1) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), hi);
            }
        }
    }
    rows::backgroundDiv(d + i, s + i, n - i, m, black, top);
}

constexpr PointKernels table()
{
    PointKernels k = pointtable::plain<Avx2>("avx2");
    k.addU8 = addAvx2<uint8_t>;
    k.subU8 = subAvx2<uint8_t>;
    k.addU16 = addAvx2<uint16_t>;
    k.subU16 = subAvx2<uint16_t>;
    k.backDivU8 = backDivAvx2<uint8_t>;
    k.backDivU16 = backDivAvx2<uint16_t>;
    return k;
}

constexpr PointKernels kAvx2 = table();

} // namespace

const PointKernels* avx2PointKernels()
{
    return &kAvx2;
}
#else
const PointKernels* avx2PointKernels()
{
    return nullptr;
}
#endif

} // namespace opxop
