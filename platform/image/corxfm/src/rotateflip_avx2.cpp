// The flips' and turns' kernels for AVX2: the bodies of turnvectors.h over
// 32-byte registers, two squares of a turn side by side in one pass, and
// rows mirrored 32 bytes at a time.
#include "turnkernels.h"
#include "turnvectors.h"

#include "vtbase/simd.h"

namespace corxfm {

#if defined(__AVX2__)
namespace {

// The registers of AVX2: two 16-byte lanes, so two squares side by side
// in one pass and rows mirrored 32 bytes at a time.
struct Avx2 {
    using Reg = __m256i;
    static Reg load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint8_t* p, Reg r) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), r); }
    template<int bits> static Reg unpackLo(Reg a, Reg b)
    {
        if constexpr (bits == 8)
            return _mm256_unpacklo_epi8(a, b);
        else if constexpr (bits == 16)
            return _mm256_unpacklo_epi16(a, b);
        else if constexpr (bits == 32)
            return _mm256_unpacklo_epi32(a, b);
        else
            return _mm256_unpacklo_epi64(a, b);
    }
    template<int bits> static Reg unpackHi(Reg a, Reg b)
    {
        if constexpr (bits == 8)
            return _mm256_unpackhi_epi8(a, b);
        else if constexpr (bits == 16)
            return _mm256_unpackhi_epi16(a, b);
        else if constexpr (bits == 32)
            return _mm256_unpackhi_epi32(a, b);
        else
            return _mm256_unpackhi_epi64(a, b);
    }
    template<int N> static Reg reverseLanes(Reg v)
    {
        // The byte shuffle picks only within its own 16-byte lane, so the same 16 indices stand
        // twice. For N of 2 or 4 the pixels change places but the bytes inside each keep their
        // order: N = 2 starts with 14, 15, not 15, 14.
        const __m256i rev = N == 1 ? _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                                12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
            : N == 2 ? _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10, 11, 8,
                  9, 6, 7, 4, 5, 2, 3, 0, 1)
                     : _mm256_setr_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10,
                         11, 4, 5, 6, 7, 0, 1, 2, 3);
        return _mm256_shuffle_epi8(v, rev);
    }
    // The halves swapped and each reversed.
    template<int N> static Reg reverseAll(Reg v) { return reverseLanes<N>(_mm256_permute4x64_epi64(v, 0x4E)); }
    // Each r[k] holds row k of two squares, so 2 * B rows of 16 bytes are written. When turning
    // left, transposeBlockOf reads columns from the right end: with c = 64 one-byte pixels and j0
    // = 0 the low lane holds pixels 32 to 47 and the high lane 48 to 63. Output row 0 needs pixel
    // 63, so the high lane goes to the first B rows.
    template<bool reverse> static void storeSquares(const Reg* r, int B, uint8_t* o, ptrdiff_t outStride)
    {
        uint8_t* low = reverse ? o + B * outStride : o;
        uint8_t* high = reverse ? o : o + B * outStride;
#pragma GCC unroll 16
        for (int k = 0; k < B; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(low + k * outStride), _mm256_castsi256_si128(r[k]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(high + k * outStride), _mm256_extracti128_si256(r[k], 1));
        }
    }
};

// Stops once fewer than 32 / N pixels remain and leaves those to the caller: w = 100, N = 1 and X
// = 0 give 96, the first load starting at source byte 68.
template<int N> int mirrorAvx2(const uint8_t* in, uint8_t* o, int w, int X)
{
    return mirrorRow<Avx2, N>(in, o, w, X);
}

// Works in steps of 16 / N buffer rows and 32 / N columns without handling a remainder, so r and c
// must be multiples of these, 8 and 16 for two-byte pixels.
template<int N, bool reverse>
void transposeBlockAvx2(const uint8_t* in, ptrdiff_t inRow, uint8_t* to, ptrdiff_t toRow, int r, int c)
{
    transposeBlockOf<Avx2, N, reverse>(in, inRow, to, toRow, r, c);
}

} // namespace

// Overwrites just the entries set here and leaves the rest of the table as it was. Four-byte
// pixels get a mirror only: transposeBlock has two rows, and pixelIndex(4) is 2.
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
// Without AVX2 at compile time the function still exists and leaves the table unchanged, so
// callers need no condition of their own.
void addAvx2TurnKernels(TurnKernels&)
{
}
#endif

} // namespace corxfm
