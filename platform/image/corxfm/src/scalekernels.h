// Row scaling kernels: one template per pixel size, chosen once per call by
// the exported entries (scalerow.cpp).
#pragma once

#include <cstdint>
#include <cstring>

namespace corxfm {

// A pixel of `N` bytes moved as a whole; the compiler turns the copies into
// plain loads and stores.
template<int N> struct Pixel {
    uint8_t b[N];
};

// Nearest pixel: destination i takes source floor(i * src / dst).  The
// position advances in 32.32 fixed point with a step rounded up, which gives
// exactly the floor for rows below 65,536 pixels; longer rows fall back to
// an exact integer walk.
template<typename P> inline void scaleNearest(P* __restrict dst, const P* __restrict src, int dstCount, int srcCount)
{
    if (dstCount == srcCount) {
        std::memcpy(dst, src, size_t(dstCount) * sizeof(P));
        return;
    }
    if (dstCount < 65536 && srcCount < 65536) {
        const uint64_t step = ((uint64_t(srcCount) << 32) + uint64_t(dstCount) - 1) / uint64_t(dstCount);
        uint64_t pos = 0;
        for (int i = 0; i < dstCount; ++i, pos += step)
            dst[i] = src[pos >> 32];
        return;
    }
    // Bresenham walk: idx = floor(i * src / dst) kept with its remainder.
    const int whole = srcCount / dstCount;
    const int rest = srcCount % dstCount;
    int idx = 0, rem = 0;
    for (int i = 0; i < dstCount; ++i) {
        dst[i] = src[idx];
        idx += whole;
        rem += rest;
        if (rem >= dstCount) {
            rem -= dstCount;
            ++idx;
        }
    }
}

// Zoom by an integer factor: n >= 2 repeats every pixel n times, -n takes
// every n-th pixel.  Factor 1 copies.
template<typename P> inline void zoomRow(P* __restrict dst, const P* __restrict src, int dstCount, int factor)
{
    if (factor == 1) {
        std::memcpy(dst, src, size_t(dstCount) * sizeof(P));
    } else if (factor > 1) {
        const int n = factor;
        const int whole = dstCount / n;
        for (int s = 0; s < whole; ++s) {
            const P v = src[s];
            P* d = dst + size_t(s) * size_t(n);
            for (int k = 0; k < n; ++k)
                d[k] = v;
        }
        for (int i = whole * n; i < dstCount; ++i)
            dst[i] = src[whole];
    } else {
        const size_t n = size_t(-factor);
        for (int i = 0; i < dstCount; ++i)
            dst[i] = src[size_t(i) * n];
    }
}

// Bilevel rows: the same mappings on bits, most significant bit first.
inline unsigned getBit(const uint8_t* row, size_t i)
{
    return (row[i >> 3] >> (7 - (i & 7))) & 1u;
}

template<typename IndexOf>
inline void gatherBits(uint8_t* __restrict dst, const uint8_t* __restrict src, int dstCount, IndexOf indexOf)
{
    const int full = dstCount / 8;
    for (int k = 0; k < full; ++k) {
        unsigned b = 0;
        for (int j = 0; j < 8; ++j)
            b |= getBit(src, indexOf(size_t(8 * k + j))) << (7 - j);
        dst[k] = uint8_t(b);
    }
    if (dstCount & 7) {
        unsigned b = 0;
        for (int i = full * 8; i < dstCount; ++i)
            b |= getBit(src, indexOf(size_t(i))) << (7 - (i & 7));
        dst[full] = uint8_t(b);
    }
}

} // namespace corxfm
