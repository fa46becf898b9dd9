// The warp's span kernels compiled for AVX2: four output pixels a step, the
// plain loop's double operations on four lanes (coordinates, truncation,
// weights, the sum in the same order, the rounding), and the two taps of
// each source row fetched by one gather per row.  The plain loop finishes
// each span's tail.  Called only after the processor reported AVX2 and FMA
// (warpkernels.cpp chooses).
#include "warpkernels.h"

#include "vtbase/simd.h"

#include <cstring>

namespace opxop {

#if defined(__AVX2__)
namespace {

// The two neighbouring samples (x0, x0 + 1) of four lanes as doubles, from
// one gather at the byte offsets `at` (64 bits each) from `row`.
template<typename T> inline void tapPair(const uint8_t* row, __m256i at, __m256d& left, __m256d& right)
{
    if constexpr (std::is_same_v<T, float>) {
        const __m256i v = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(row), at, 1);
        const __m256 lanes
            = _mm256_permutevar8x32_ps(_mm256_castsi256_ps(v), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
        left = _mm256_cvtps_pd(_mm256_castps256_ps128(lanes));
        right = _mm256_cvtps_pd(_mm256_extractf128_ps(lanes, 1));
    } else {
        // 32 bits from x0: both 16-bit samples, or the two bytes and two
        // more that the caller keeps inside the row.
        const __m128i v = _mm256_i64gather_epi32(reinterpret_cast<const int*>(row), at, 1);
        constexpr int bits = 8 * int(sizeof(T));
        const __m128i mask = _mm_set1_epi32(bits == 8 ? 0xFF : 0xFFFF);
        left = _mm256_cvtepi32_pd(_mm_and_si128(v, mask));
        right = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(v, bits), mask));
    }
}

template<typename T> void spanAvx2(const WarpSpan& s, int lo, int hi, T* out, double top)
{
    const __m256d a = _mm256_set1_pd(s.a), bx = _mm256_set1_pd(s.bx), c = _mm256_set1_pd(s.c);
    const __m256d d = _mm256_set1_pd(s.d), ey = _mm256_set1_pd(s.ey), f = _mm256_set1_pd(s.f);
    const __m256d offX = _mm256_set1_pd(s.offX), one = _mm256_set1_pd(1), zero = _mm256_setzero_pd();
    const __m256d half = _mm256_set1_pd(0.5), topV = _mm256_set1_pd(top);
    const __m256i stride = _mm256_set1_epi64x(s.stride);
    // An 8-bit gather reads 4 bytes from x0: lanes with x0 beyond
    // width - 4 would read past the row, their step runs plain.
    const __m128i lastX0 = _mm_set1_epi32(sizeof(T) == 1 ? s.width - 4 : s.width);
    const __m256d step = _mm256_setr_pd(0, 1, 2, 3);
    int X = lo;
    for (; X + 3 <= hi; X += 4) {
        const __m256d xo = _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(double(X)), step), offX);
        const __m256d x = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, xo), bx), c);
        const __m256d y = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d, xo), ey), f);
        const __m128i x0 = _mm256_cvttpd_epi32(x), y0 = _mm256_cvttpd_epi32(y);
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(x0, lastX0))) {
            rows::bilinearSpan<T, 1>(s, X, X + 3, out, top);
            continue;
        }
        const __m256d fx = _mm256_sub_pd(x, _mm256_cvtepi32_pd(x0)), fy = _mm256_sub_pd(y, _mm256_cvtepi32_pd(y0));
        const __m256d gx = _mm256_sub_pd(one, fx), gy = _mm256_sub_pd(one, fy);
        const __m256i at = _mm256_add_epi64(_mm256_mul_epi32(_mm256_cvtepi32_epi64(y0), stride),
            _mm256_slli_epi64(_mm256_cvtepi32_epi64(x0), sizeof(T) == 1 ? 0 : 1 + (sizeof(T) == 4)));
        __m256d p0, p1, q0, q1;
        tapPair<T>(s.base, at, p0, p1);
        tapPair<T>(s.base + s.stride, at, q0, q1);
        __m256d acc = _mm256_add_pd(zero, _mm256_mul_pd(_mm256_mul_pd(gx, gy), p0));
        acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_mul_pd(fx, gy), p1));
        acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_mul_pd(gx, fy), q0));
        acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_mul_pd(fx, fy), q1));
        if constexpr (std::is_same_v<T, float>) {
            _mm_storeu_ps(out + X, _mm256_cvtpd_ps(acc));
        } else {
            // Half up and clamped: min(acc + 0.5, top) truncated, and 0
            // where acc is not above 0 (NaN included), as roundSample.
            const __m256d r
                = _mm256_and_pd(_mm256_min_pd(_mm256_add_pd(acc, half), topV), _mm256_cmp_pd(acc, zero, _CMP_GT_OQ));
            const __m128i n = _mm_packus_epi32(_mm256_cvttpd_epi32(r), _mm_setzero_si128());
            if constexpr (sizeof(T) == 1) {
                const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(n, n));
                std::memcpy(out + X, &bytes, 4);
            } else
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + X), n);
        }
    }
    rows::bilinearSpan<T, 1>(s, X, hi, out, top);
}

const WarpKernels kAvx2 = {spanAvx2<uint8_t>, spanAvx2<uint16_t>, spanAvx2<float>, "avx2"};

} // namespace

const WarpKernels* avx2WarpKernels()
{
    return &kAvx2;
}
#else
const WarpKernels* avx2WarpKernels()
{
    return nullptr;
}
#endif

} // namespace opxop
