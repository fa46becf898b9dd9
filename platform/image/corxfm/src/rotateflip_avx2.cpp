// The flips' and turns' kernels for AVX2: two squares of a turn side by
// side in one pass, and rows mirrored 32 bytes at a time.
#include "turnkernels.h"

#include "vtbase/simd.h"

namespace corxfm {

#if defined(__AVX2__)
namespace {

// Two squares side by side in one pass (AVX2): B source rows of 32 bytes;
// the unpacking works in each 16-byte half on its own, so the first half
// of every register becomes a row of the square of the rows' first 16
// bytes and the second half a row of the next square.  Output rows from o:
// the first square's B rows, then the second's; turning left (bytes
// reversed in each half) the second's come first.
template<int N, bool reverse>
__attribute__((always_inline)) inline void movePairAvx2(
    const uint8_t* p, ptrdiff_t step, uint8_t* o, ptrdiff_t outStride)
{
    constexpr int B = 16 / N;
    const __m256i rev = N == 1 ? _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                            11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
                               : _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13,
                                   10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    __m256i r[B];
#pragma GCC unroll 16
    for (int i = 0; i < B; ++i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i * step));
        if constexpr (reverse)
            r[i] = _mm256_shuffle_epi8(v, rev);
        else
            r[i] = v;
    }
    if constexpr (N == 1) {
        __m256i a[16], b[16], c[16];
#pragma GCC unroll 16
        for (int i = 0; i < 8; ++i) {
            a[i] = _mm256_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
            a[i + 8] = _mm256_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
        }
#pragma GCC unroll 16
        for (int h = 0; h < 2; ++h)
#pragma GCC unroll 16
            for (int k = 0; k < 4; ++k) {
                b[h * 8 + k] = _mm256_unpacklo_epi16(a[h * 8 + 2 * k], a[h * 8 + 2 * k + 1]);
                b[h * 8 + k + 4] = _mm256_unpackhi_epi16(a[h * 8 + 2 * k], a[h * 8 + 2 * k + 1]);
            }
#pragma GCC unroll 16
        for (int q = 0; q < 4; ++q)
#pragma GCC unroll 16
            for (int m = 0; m < 2; ++m) {
                c[q * 4 + m] = _mm256_unpacklo_epi32(b[q * 4 + 2 * m], b[q * 4 + 2 * m + 1]);
                c[q * 4 + m + 2] = _mm256_unpackhi_epi32(b[q * 4 + 2 * m], b[q * 4 + 2 * m + 1]);
            }
#pragma GCC unroll 16
        for (int e = 0; e < 8; ++e) {
            r[2 * e] = _mm256_unpacklo_epi64(c[2 * e], c[2 * e + 1]);
            r[2 * e + 1] = _mm256_unpackhi_epi64(c[2 * e], c[2 * e + 1]);
        }
    } else {
        __m256i a[8], b[8];
#pragma GCC unroll 16
        for (int i = 0; i < 4; ++i) {
            a[i] = _mm256_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
            a[i + 4] = _mm256_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
        }
#pragma GCC unroll 16
        for (int h = 0; h < 2; ++h)
#pragma GCC unroll 16
            for (int k = 0; k < 2; ++k) {
                b[h * 4 + k] = _mm256_unpacklo_epi32(a[h * 4 + 2 * k], a[h * 4 + 2 * k + 1]);
                b[h * 4 + k + 2] = _mm256_unpackhi_epi32(a[h * 4 + 2 * k], a[h * 4 + 2 * k + 1]);
            }
#pragma GCC unroll 16
        for (int e = 0; e < 4; ++e) {
            r[2 * e] = _mm256_unpacklo_epi64(b[2 * e], b[2 * e + 1]);
            r[2 * e + 1] = _mm256_unpackhi_epi64(b[2 * e], b[2 * e + 1]);
        }
    }
    uint8_t* low = reverse ? o + B * outStride : o;
    uint8_t* high = reverse ? o : o + B * outStride;
#pragma GCC unroll 16
    for (int k = 0; k < B; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(low + k * outStride), _mm256_castsi256_si128(r[k]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(high + k * outStride), _mm256_extracti128_si256(r[k], 1));
    }
}

// Row `in` of w pixels mirrored into `o` from pixel X on, 32 bytes at a
// time: the vector ending at the mirrored pixel, its pixels reversed (the
// halves swapped and each reversed).  Returns where it stopped.
template<int N> int mirrorAvx2(const uint8_t* in, uint8_t* o, int w, int X)
{
    constexpr int per = 32 / N;
    const __m256i rev = N == 1 ? _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                            11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
        : N == 2 ? _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10, 11, 8, 9,
              6, 7, 4, 5, 2, 3, 0, 1)
                 : _mm256_setr_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11,
                     4, 5, 6, 7, 0, 1, 2, 3);
    for (; X + per <= w; X += per) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + ptrdiff_t(w - X - per) * N));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + ptrdiff_t(X) * N),
            _mm256_shuffle_epi8(_mm256_permute4x64_epi64(v, 0x4E), rev));
    }
    return X;
}

template<int N, bool reverse>
void transposeBlockAvx2(const uint8_t* in, ptrdiff_t inRow, uint8_t* to, ptrdiff_t toRow, int r, int c)
{
    constexpr int B = 16 / N;
    for (int j0 = 0; j0 < c; j0 += 2 * B) {
        const uint8_t* column = in + (reverse ? c - 2 * B - j0 : j0) * N;
        for (int i0 = 0; i0 < r; i0 += B)
            movePairAvx2<N, reverse>(column + i0 * inRow, inRow, to + j0 * toRow + i0 * N, toRow);
    }
}

} // namespace

void addAvx2TurnKernels(TurnKernels& k)
{
    k.mirror[pixelIndex(1)] = mirrorAvx2<1>;
    k.mirror[pixelIndex(2)] = mirrorAvx2<2>;
    k.mirror[pixelIndex(4)] = mirrorAvx2<4>;
    k.transposeBlock[pixelIndex(1)][0] = transposeBlockAvx2<1, false>;
    k.transposeBlock[pixelIndex(1)][1] = transposeBlockAvx2<1, true>;
    k.transposeBlock[pixelIndex(2)][0] = transposeBlockAvx2<2, false>;
    k.transposeBlock[pixelIndex(2)][1] = transposeBlockAvx2<2, true>;
}
#else
void addAvx2TurnKernels(TurnKernels&)
{
}
#endif

} // namespace corxfm
