// The caliper's smoothing and derivative row kernels compiled for AVX2:
// four values to a register.  Each smoothed value is still its own sum,
// taken from zero and tap 0 onwards with a separate multiply and add per
// tap, so the values are those of the baseline to the last bit; only the
// number of values summed side by side grows.  Called only after the
// processor reported AVX2 (smoothKernels() chooses).
#include "smoothkernels.h"

#include "vtbase/simd.h"

namespace clpr {

#if defined(__AVX2__)
namespace {

// Thirty-two sums at a time in eight registers over all the taps: enough
// independent additions to keep both adders busy through their latency.
constexpr std::ptrdiff_t kBlock = 32;

// `N` registers of four sums each for the values from `i` (the loops over
// them unrolled, so that the sums stay in registers).
template<int N>
__attribute__((always_inline)) inline void SumTaps(
    const double* __restrict ext, std::ptrdiff_t i, const double* __restrict kernel, std::ptrdiff_t t, double* out)
{
    __m256d s[N];
#pragma GCC unroll 8
    for (int r = 0; r < N; ++r)
        s[r] = _mm256_setzero_pd();
    const double* row = ext + i;
    for (std::ptrdiff_t j = 0; j < t; ++j, ++row) {
        // Opaque to the optimiser: it would otherwise keep the loads that
        // neighbouring taps share in registers from tap to tap, run out of
        // registers and spill the sums.
        asm("" : "+r"(row));
        const __m256d kj = _mm256_broadcast_sd(kernel + j);
#pragma GCC unroll 8
        for (int r = 0; r < N; ++r)
            s[r] = _mm256_add_pd(s[r], _mm256_mul_pd(_mm256_loadu_pd(row + 4 * r), kj));
    }
#pragma GCC unroll 8
    for (int r = 0; r < N; ++r)
        _mm256_storeu_pd(out + i + 4 * r, s[r]);
}

void ConvolveAvx2(const double* __restrict ext, std::ptrdiff_t from, std::ptrdiff_t to, const double* __restrict kernel,
    std::ptrdiff_t t, double* __restrict out)
{
    std::ptrdiff_t i = from;
    for (; i + kBlock <= to; i += kBlock)
        SumTaps<kBlock / 4>(ext, i, kernel, t, out);
    for (; i + 8 <= to; i += 8)
        SumTaps<2>(ext, i, kernel, t, out);
    for (; i + 4 <= to; i += 4)
        SumTaps<1>(ext, i, kernel, t, out);
    for (; i < to; ++i) {
        double sum = 0;
        for (std::ptrdiff_t j = 0; j < t; ++j)
            sum += ext[i + j] * kernel[j];
        out[i] = sum;
    }
}

// Four quotients to a division instruction.
void DerivativeAvx2(const double* __restrict v, size_t from, size_t to, double* __restrict out)
{
    const __m256d three = _mm256_set1_pd(3.0);
    size_t i = from;
    for (; i + 4 <= to; i += 4)
        _mm256_storeu_pd(
            out + i, _mm256_div_pd(_mm256_sub_pd(_mm256_loadu_pd(v + i + 1), _mm256_loadu_pd(v + i - 1)), three));
    for (; i < to; ++i)
        out[i] = (v[i + 1] - v[i - 1]) / 3.0;
}

} // namespace

void addAvx2SmoothKernels(SmoothKernels& k)
{
    k.convolve = ConvolveAvx2;
    k.derive = DerivativeAvx2;
    k.block = kBlock;
}
#else
void addAvx2SmoothKernels(SmoothKernels&)
{
}
#endif

} // namespace clpr
