// Row kernels of the conversion library: plain loops over one row, chosen
// once per call by the exported entries (rowconvert.cpp).  Written so that
// GCC vectorises the pointwise ones at -O2; table look-ups stay scalar but
// tight.  `__restrict` is left off where an entry promises to work in place.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cfloat>

namespace corcnv {

using u8 = uint8_t;
using u16 = uint16_t;

// Mapping of a floating point intensity range onto 0..maxOut, set up once
// per row:
// out = (v - low) * scale, clamped; NaN gives 0.
struct FloatRange {
    float low = 0.f;
    float scale = 0.f;
    float maxOut = 0.f;

    FloatRange(const double* range, double maxOutput)
        : maxOut(float(maxOutput))
    {
        double lo = range ? range[0] : 0.0;
        double hi = range ? range[1] : 1.0;
        low = float(lo);
        double span = hi - lo;
        // A degenerate range puts everything above low on the top: an
        // enormous scale sends any positive distance past maxOut.
        scale = (std::isfinite(span) && span > 0) ? float(maxOutput / span) : 3.0e38f;
        if (!std::isfinite(scale) || scale <= 0.f)
            scale = 3.0e38f;
    }

    // The index for one value; NaN compares false everywhere and ends at 0.
    // Branch-free so that rows vectorise: the comparison is false for NaN,
    // which therefore ends at 0 like values below the range.
    __attribute__((always_inline)) inline uint32_t index(float v) const
    {
        float t = (v - low) * scale;
        t = t > 0.f ? t : 0.f;
        t = t < maxOut ? t : maxOut;
        return uint32_t(int32_t(t + 0.5f));
    }
};

inline void grayToRgb(u8* __restrict dst, const u8* __restrict src, int n)
{
    for (int i = 0; i < n; ++i) {
        u8 v = src[i];
        dst[3 * i] = v;
        dst[3 * i + 1] = v;
        dst[3 * i + 2] = v;
    }
}

template<int Shift, uint32_t MaxIn> inline void deepToGray(u8* __restrict dst, const u16* __restrict src, int n)
{
    for (int i = 0; i < n; ++i) {
        uint32_t v = src[i];
        if constexpr (MaxIn < 0xFFFF)
            v = v > MaxIn ? MaxIn : v;
        dst[i] = u8(v >> Shift);
    }
}

template<int Shift, uint32_t MaxIn> inline void deepToRgb(u8* __restrict dst, const u16* __restrict src, int n)
{
    for (int i = 0; i < n; ++i) {
        uint32_t v = src[i];
        if constexpr (MaxIn < 0xFFFF)
            v = v > MaxIn ? MaxIn : v;
        u8 g = u8(v >> Shift);
        dst[3 * i] = g;
        dst[3 * i + 1] = g;
        dst[3 * i + 2] = g;
    }
}

// In place allowed: pixel i is written to bytes 3i..3i+2, below the bytes
// 6i.. that it was read from, and after they were read.
template<int Shift, uint32_t MaxIn> inline void deepRgbTo24(u8* dst, const u16* src, int n)
{
    for (int i = 0; i < 3 * n; ++i) {
        uint32_t v = src[i];
        if constexpr (MaxIn < 0xFFFF)
            v = v > MaxIn ? MaxIn : v;
        dst[i] = u8(v >> Shift);
    }
}

// Luminance weights 77/150/29 (sum 256) on 8-bit samples.
template<typename T, int Shift, uint32_t MaxIn>
static inline void rgbToGray(u8* __restrict dst, const T* __restrict src, int n)
{
    for (int i = 0; i < n; ++i) {
        uint32_t r = src[3 * i], g = src[3 * i + 1], b = src[3 * i + 2];
        if constexpr (MaxIn < 0xFFFF && sizeof(T) > 1) {
            r = r > MaxIn ? MaxIn : r;
            g = g > MaxIn ? MaxIn : g;
            b = b > MaxIn ? MaxIn : b;
        }
        r >>= Shift;
        g >>= Shift;
        b >>= Shift;
        dst[i] = u8((77 * r + 150 * g + 29 * b + 128) >> 8);
    }
}

// Levels for a block in 32 bits first, then bytes: the level itself, or
// with `kTable` its entry in `table`.  (GCC 12 does not vectorise the float
// to byte narrowing in one loop.)  Static, as the wider kernels' tail: each
// file compiles its own copy for its instruction set.
template<bool kTable>
static inline void floatLevels(
    u8* __restrict dst, const float* __restrict src, const u8* __restrict table, int n, FloatRange fr)
{
    uint32_t idx[256];
    for (int base = 0; base < n; base += 256) {
        const int m = n - base < 256 ? n - base : 256;
        for (int i = 0; i < m; ++i)
            idx[i] = fr.index(src[base + i]);
        for (int i = 0; i < m; ++i) {
            if constexpr (kTable)
                dst[base + i] = table[idx[i]];
            else
                dst[base + i] = u8(idx[i]);
        }
    }
}

static inline void floatToGray(u8* __restrict dst, const float* __restrict src, int n, FloatRange fr)
{
    floatLevels<false>(dst, src, nullptr, n, fr);
}

inline void floatToRgb(u8* __restrict dst, const float* __restrict src, int n, FloatRange fr)
{
    for (int i = 0; i < n; ++i) {
        u8 g = u8(fr.index(src[i]));
        dst[3 * i] = g;
        dst[3 * i + 1] = g;
        dst[3 * i + 2] = g;
    }
}

// ---- tables ------------------------------------------------------------------
// Look-ups stay scalar: without gather instructions the vectoriser's
// emulated gathers are slower than plain loads.
#ifdef __clang__
#define CORCNV_SCALAR
#else
#define CORCNV_SCALAR __attribute__((optimize("no-tree-vectorize")))
#endif

CORCNV_SCALAR inline void map8(u8* dst, const u8* src, const u8* __restrict table, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = table[src[i]];
}

CORCNV_SCALAR inline void mapRgb(u8* dst, const u8* src, const u8* __restrict t, int n)
{
    const u8* tr = t;
    const u8* tg = t + 256;
    const u8* tb = t + 512;
    for (int i = 0; i < n; ++i) {
        u8 r = tr[src[3 * i]], g = tg[src[3 * i + 1]], b = tb[src[3 * i + 2]];
        dst[3 * i] = r;
        dst[3 * i + 1] = g;
        dst[3 * i + 2] = b;
    }
}

// Static, as the wider kernels' tail: each file compiles its own copy for
// its instruction set.
CORCNV_SCALAR static inline void paletteToRgb(
    u8* __restrict dst, const u8* __restrict src, const u8* __restrict pal, int n)
{
    for (int i = 0; i < n; ++i) {
        const u8* e = pal + 3 * src[i];
        dst[3 * i] = e[0];
        dst[3 * i + 1] = e[1];
        dst[3 * i + 2] = e[2];
    }
}

template<uint32_t MaxIn>
CORCNV_SCALAR inline void lutGray(u8* __restrict dst, const u16* __restrict src, const u8* __restrict table, int n)
{
    for (int i = 0; i < n; ++i) {
        uint32_t v = src[i];
        if constexpr (MaxIn < 0xFFFF)
            v = v > MaxIn ? MaxIn : v;
        dst[i] = table[v];
    }
}

// Indices for a block are computed with vector arithmetic, then looked up.
static inline void lutFloat(
    u8* __restrict dst, const float* __restrict src, const u8* __restrict table, int n, FloatRange fr)
{
    floatLevels<true>(dst, src, table, n, fr);
}

template<uint32_t MaxIn>
CORCNV_SCALAR inline void lutRgb(u8* __restrict dst, const u16* __restrict src, const u8* __restrict t, int n)
{
    constexpr uint32_t plane = MaxIn + 1;
    const u8* tr = t;
    const u8* tg = t + plane;
    const u8* tb = t + 2 * plane;
    for (int i = 0; i < n; ++i) {
        uint32_t r = src[3 * i], g = src[3 * i + 1], b = src[3 * i + 2];
        if constexpr (MaxIn < 0xFFFF) {
            r = r > MaxIn ? MaxIn : r;
            g = g > MaxIn ? MaxIn : g;
            b = b > MaxIn ? MaxIn : b;
        }
        dst[3 * i] = tr[r];
        dst[3 * i + 1] = tg[g];
        dst[3 * i + 2] = tb[b];
    }
}

// ---- bits --------------------------------------------------------------------

inline void bitsToGray(u8* __restrict dst, const u8* __restrict src, int n)
{
    int full = n / 8;
    for (int k = 0; k < full; ++k) {
        unsigned b = src[k];
        for (int j = 0; j < 8; ++j)
            dst[8 * k + j] = u8(0u - ((b >> (7 - j)) & 1u));
    }
    for (int i = full * 8; i < n; ++i)
        dst[i] = u8(0u - ((src[i >> 3] >> (7 - (i & 7))) & 1u));
}

inline void grayToBits(u8* __restrict dst, const u8* __restrict src, int n, unsigned threshold)
{
    int full = n / 8;
    for (int k = 0; k < full; ++k) {
        unsigned b = 0;
        for (int j = 0; j < 8; ++j)
            b |= unsigned(src[8 * k + j] >= threshold) << (7 - j);
        dst[k] = u8(b);
    }
    if (n & 7) {
        unsigned b = 0;
        for (int i = full * 8; i < n; ++i)
            b |= unsigned(src[i] >= threshold) << (7 - (i & 7));
        dst[full] = u8(b);
    }
}

} // namespace corcnv

namespace corcnv {

// Display range low..high onto 0..255 with one multiply and shift per pixel.
// The difference is clamped to the span first, so d * mul stays below
// 255 * 65536 + mul and fits 32 bits.
inline void deepToGrayRange(u8* __restrict dst, const u16* __restrict src, int n, uint32_t low, uint32_t high)
{
    const uint32_t span = high - low;
    const uint32_t mul = uint32_t((255ull * 65536ull + span / 2) / span);
    for (int i = 0; i < n; ++i) {
        uint32_t v = src[i];
        v = v < low ? low : v;
        v = v > high ? high : v;
        uint32_t o = ((v - low) * mul + 32768u) >> 16;
        dst[i] = u8(o > 255u ? 255u : o);
    }
}

// Deep grey onto 8 bits as the conversions' float path computes each level:
// x = v * a + b in single precision, the product and the sum each rounded
// on their own (no fused multiply-add: the kernels are built without it),
// clamped to 0..top (NaN to 0) and truncated.  So every v gets exactly
// level(float(v), {a, b, top}).  Inlined into each instruction set's
// kernel, which the compiler vectorises.
__attribute__((always_inline)) inline void deepToByteLevels(
    u8* __restrict dst, const u16* __restrict src, int n, float a, float b, float top)
{
    for (int i = 0; i < n; ++i) {
        float x = float(int32_t(src[i])) * a + b;
        x = x > 0.f ? x : 0.f;
        x = x < top ? x : top;
        dst[i] = u8(int32_t(x));
    }
}

} // namespace corcnv
