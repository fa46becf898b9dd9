// Row kernels of the shape drawing: one row of a surface combined with a
// coverage mask, or a span of it with one stored value, through one raster
// operation.
//
//     const MaskRowKernel k = maskRowKernel(s.bpp, dc.rop2); // once per call
//     for (each clipped row y)
//         k(s.row(y), x0, maskRow + (x0 - mask.box.left()), n, colours);
//
// The kernel is chosen once per call by pixel size and raster operation, so
// the loops inside hold no switch, no bounds test and no call per pixel.
// Each pixel gets exactly what the pixel-by-pixel path gives it
// (applyRop2 of the same stored values): a kernel is only a faster way of
// doing the same.  Surfaces of 1 and 4 bits have no kernels; callers keep
// the plain path for them.
//
// The direct paths are on by default.  setShapeFastPaths(false) sends every
// drawing down the plain path again: the tests draw the same figures both
// ways and compare the pixels.
#pragma once

#include "gdi_internal.h"

#include <cstdint>
#include <cstring>

namespace vtsys::gdi {

// Stored values the kinds of a mask take; hasFill false: the brush's
// pixels stay as they are (a null brush).
struct MaskColours {
    uint32_t pen = 0;
    uint32_t gap = 0;
    uint32_t fill = 0;
    bool hasFill = false;
};

// Combines mask values m[0..n) with pixels x0..x0+n of a surface row.
using MaskRowKernel = void (*)(uint8_t* row, int x0, const QRgb* m, int n, const MaskColours& c);
// Combines one stored value with pixels [x0, x1) of a surface row.
using SpanKernel = void (*)(uint8_t* row, int x0, int x1, uint32_t raw);

// The kernels for surfaces of `bpp` bits and a raster operation; null when
// the size has none.
MaskRowKernel maskRowKernel(int bpp, int rop2);
SpanKernel spanKernel(int bpp, int rop2);

// Stored pixels of 8, 16, 24 and 32 bits as Surface::get and Surface::set
// read and write them, for kernels templated on the pixel size.
namespace rowpx {
struct Px8 {
    static uint32_t load(const uint8_t* r, int x) { return r[x]; }
    static void store(uint8_t* r, int x, uint32_t v) { r[x] = static_cast<uint8_t>(v); }
};
struct Px16 {
    static uint32_t load(const uint8_t* r, int x) { return r[2 * x] | (uint32_t(r[2 * x + 1]) << 8); }
    static void store(uint8_t* r, int x, uint32_t v)
    {
        r[2 * x] = static_cast<uint8_t>(v);
        r[2 * x + 1] = static_cast<uint8_t>(v >> 8);
    }
};
struct Px24 {
    static uint32_t load(const uint8_t* r, int x)
    {
        return r[3 * x] | (uint32_t(r[3 * x + 1]) << 8) | (uint32_t(r[3 * x + 2]) << 16);
    }
    static void store(uint8_t* r, int x, uint32_t v)
    {
        r[3 * x] = static_cast<uint8_t>(v);
        r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
    }
};
struct Px32 {
    static uint32_t load(const uint8_t* r, int x)
    {
        uint32_t v;
        std::memcpy(&v, r + 4 * x, 4);
        return v;
    }
    static void store(uint8_t* r, int x, uint32_t v) { std::memcpy(r + 4 * x, &v, 4); }
};
} // namespace rowpx

// Whether drawing takes the direct paths (process-wide).
VTSYS_API bool shapeFastPaths();
VTSYS_API void setShapeFastPaths(bool on);

} // namespace vtsys::gdi
