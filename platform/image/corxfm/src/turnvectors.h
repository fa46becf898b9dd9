// The vector bodies of the quarter turns and the left-right flip, written
// once over the vector registers of an instruction set and compiled in the
// file of each set (rotateflip.cpp for SSE2, rotateflip_avx2.cpp for AVX2).
// `V`, a type of that file's own, gives
//   V::Reg                       the register, one or two 16-byte lanes
//   V::load(p), V::store(p, r)   unaligned
//   V::unpackLo<bits>(a, b), V::unpackHi<bits>(a, b)
//                                units of 8, 16, 32 or 64 bits interleaved
//                                within each lane
//   V::reverseLanes<N>(r)        the pixels of N bytes reversed in each lane
//   V::reverseAll<N>(r)          the pixels reversed in the whole register
//   V::storeSquares<reverse>(r, B, o, outStride)
//                                the B rows of the squares (one per lane)
//                                out: the first lane's B rows from o, then
//                                the next lane's; turning left (reverse) the
//                                lanes in the other order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corxfm {

// One stage of the transpose: in each group of G registers, the pairs
// (2k, 2k + 1) interleaved at `Bits` bits, the low halves into k and the
// high halves into k + G / 2 of the same group of `out`.
template<class V, int Bits, int G, int B>
__attribute__((always_inline)) inline void interleavePairs(const typename V::Reg* in, typename V::Reg* out)
{
#pragma GCC unroll 16
    for (int g = 0; g < B; g += G)
#pragma GCC unroll 16
        for (int k = 0; k < G / 2; ++k) {
            out[g + k] = V::template unpackLo<Bits>(in[g + 2 * k], in[g + 2 * k + 1]);
            out[g + k + G / 2] = V::template unpackHi<Bits>(in[g + 2 * k], in[g + 2 * k + 1]);
        }
}

// Transposes squares of 16 x 16 bytes or 8 x 8 words held in r, one square
// per lane: row i, pixel c becomes row c, pixel i.  Each stage interleaves
// pairs of rows at twice the width of the stage before.
template<class V, int N> __attribute__((always_inline)) inline void transposeLanes(typename V::Reg* r)
{
    using Reg = typename V::Reg;
    if constexpr (N == 1) {
        Reg a[16], b[16], c[16];
        interleavePairs<V, 8, 16, 16>(r, a); // a[i], a[i + 8]: columns 0-7, 8-15 of rows 2i, 2i+1
        interleavePairs<V, 16, 8, 16>(a, b); // b[q * 4 + k]: columns 4q..4q+3 of rows 4k..4k+3
        interleavePairs<V, 32, 4, 16>(b, c); // c[e * 2 + m]: columns 2e, 2e+1 of rows 8m..8m+7
        interleavePairs<V, 64, 2, 16>(c, r);
    } else {
        Reg a[8], b[8];
        interleavePairs<V, 16, 8, 8>(r, a); // a[i], a[i + 4]: columns 0-3, 4-7 of rows 2i, 2i+1
        interleavePairs<V, 32, 4, 8>(a, b); // b[e * 2 + m]: columns 2e, 2e+1 of rows 4m..4m+3
        interleavePairs<V, 64, 2, 8>(b, r);
    }
}

// One square of B x B pixels per lane (B = 16 / N): B source rows from p
// (stepping by `step`), read at their column, become the squares' output
// rows from o (see storeSquares).
template<class V, int N, bool reverse>
__attribute__((always_inline)) inline void moveSquares(
    const uint8_t* p, ptrdiff_t step, uint8_t* o, ptrdiff_t outStride)
{
    constexpr int B = 16 / N;
    typename V::Reg r[B];
#pragma GCC unroll 16
    for (int i = 0; i < B; ++i) {
        const typename V::Reg v = V::load(p + i * step);
        if constexpr (reverse)
            r[i] = V::template reverseLanes<N>(v);
        else
            r[i] = v;
    }
    transposeLanes<V, N>(r);
    V::template storeSquares<reverse>(r, B, o, outStride);
}

// A block of r buffer rows of c pixels (rows `inRow` bytes apart) into c
// rows of r pixels (`toRow` bytes apart): buffer row i, pixel j becomes
// row j, pixel i; turning left (reverse), pixel c - 1 - j.  r and c are
// whole cache lines of pixels.  The squares go down the block's columns,
// as many side by side as the register has lanes.
template<class V, int N, bool reverse>
__attribute__((always_inline)) inline void transposeBlockOf(
    const uint8_t* in, ptrdiff_t inRow, uint8_t* to, ptrdiff_t toRow, int r, int c)
{
    constexpr int B = 16 / N;
    constexpr int across = int(sizeof(typename V::Reg)) / 16 * B;
    for (int j0 = 0; j0 < c; j0 += across) {
        const uint8_t* column = in + (reverse ? c - across - j0 : j0) * N;
        for (int i0 = 0; i0 < r; i0 += B)
            moveSquares<V, N, reverse>(column + i0 * inRow, inRow, to + j0 * toRow + i0 * N, toRow);
    }
}

// Row `in` of w pixels mirrored into `o` from pixel X on, a register at a
// time: the register ending at the mirrored pixel, its pixels reversed.
// Returns where it stopped.
template<class V, int N>
__attribute__((always_inline)) inline int mirrorRow(const uint8_t* in, uint8_t* o, int w, int X)
{
    constexpr int per = int(sizeof(typename V::Reg)) / N;
    for (; X + per <= w; X += per)
        V::store(o + ptrdiff_t(X) * N, V::template reverseAll<N>(V::load(in + ptrdiff_t(w - X - per) * N)));
    return X;
}

} // namespace corxfm
