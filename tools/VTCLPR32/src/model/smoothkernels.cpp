// The caliper's smoothing and derivative row kernels on the x86-64
// baseline (SSE2), and the table that chooses each level's once.
#include "smoothkernels.h"

#include "vtbase/cpu.h"

#include <cstring>

namespace clpr {

namespace {

// Two doubles to a vector: SSE2 on the x86-64 baseline, lane by lane the
// same arithmetic as the plain loops, so every value rounds alike.
typedef double Pair __attribute__((vector_size(16)));

inline Pair LoadPair(const double* at)
{
    Pair v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

inline void StorePair(double* at, Pair v)
{
    std::memcpy(at, &v, sizeof v);
}

// Twelve sums at a time are kept in registers over all the taps (six
// vectors: enough independent additions to hide their latency), the rest
// four and then one at a time.  Every value still adds its taps in the
// plain loop's order, so the sums are the same to the last bit however the
// range is cut.
constexpr std::ptrdiff_t kConvolveBlock = 12;

void Convolve(const double* __restrict ext, std::ptrdiff_t from, std::ptrdiff_t to, const double* __restrict kernel,
    std::ptrdiff_t t, double* __restrict out)
{
    std::ptrdiff_t i = from;
    for (; i + kConvolveBlock <= to; i += kConvolveBlock) {
        Pair s0 = {0, 0}, s1 = {0, 0}, s2 = {0, 0}, s3 = {0, 0}, s4 = {0, 0}, s5 = {0, 0};
        const double* row = ext + i;
        for (std::ptrdiff_t j = 0; j < t; ++j, ++row) {
            // Opaque to the optimiser: it would otherwise keep the loads
            // that neighbouring taps share in registers from tap to tap,
            // run out of registers and spill the sums.
            asm("" : "+r"(row));
            const Pair kj = {kernel[j], kernel[j]};
            s0 += LoadPair(row) * kj;
            s1 += LoadPair(row + 2) * kj;
            s2 += LoadPair(row + 4) * kj;
            s3 += LoadPair(row + 6) * kj;
            s4 += LoadPair(row + 8) * kj;
            s5 += LoadPair(row + 10) * kj;
        }
        StorePair(out + i, s0);
        StorePair(out + i + 2, s1);
        StorePair(out + i + 4, s2);
        StorePair(out + i + 6, s3);
        StorePair(out + i + 8, s4);
        StorePair(out + i + 10, s5);
    }
    for (; i + 4 <= to; i += 4) {
        Pair s0 = {0, 0}, s1 = {0, 0};
        const double* row = ext + i;
        for (std::ptrdiff_t j = 0; j < t; ++j, ++row) {
            const Pair kj = {kernel[j], kernel[j]};
            s0 += LoadPair(row) * kj;
            s1 += LoadPair(row + 2) * kj;
        }
        StorePair(out + i, s0);
        StorePair(out + i + 2, s1);
    }
    for (; i < to; ++i) {
        double sum = 0;
        for (std::ptrdiff_t j = 0; j < t; ++j)
            sum += ext[i + j] * kernel[j];
        out[i] = sum;
    }
}

// Two quotients to a division instruction: the divisions are what this
// costs.
void DerivativeRange(const double* __restrict v, size_t from, size_t to, double* __restrict out)
{
    const Pair three = {3.0, 3.0};
    size_t i = from;
    for (; i + 2 <= to; i += 2)
        StorePair(out + i, (LoadPair(v + i + 1) - LoadPair(v + i - 1)) / three);
    for (; i < to; ++i)
        out[i] = (v[i + 1] - v[i - 1]) / 3.0;
}

} // namespace

const SmoothKernels& smoothKernels()
{
    static const SmoothKernels table = [] {
        SmoothKernels k {Convolve, DerivativeRange, kConvolveBlock};
        if (vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2))
            addAvx2SmoothKernels(k);
        return k;
    }();
    return table;
}

} // namespace clpr
