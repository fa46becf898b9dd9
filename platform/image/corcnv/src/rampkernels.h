// Deep rows through a clamped linear ramp computed per value instead of
// looked up in a display table.  Every variant gives exactly the bytes of
// the plain kernel: CorCnvFindRamp runs the float variant over every table
// entry before a ramp is accepted, and the integer variant is used only for
// a span and bias whose formula fastPlane() checked over every 16-bit value.
// The plain kernels are here; the AVX2 and AVX-512 ones are in the kernel
// files of those sets (cnvkernels_avx2.cpp, cnvkernels_avx512.cpp).
#pragma once

#include <cstdint>

#include "vtbase/simd.h"

#include "corcnv.h"

namespace corcnv::ramp {

using u8 = uint8_t;
using u16 = uint16_t;

// The level of one value: min(255, (255 d + bias) / span) with d the value's
// distance above low, at most span; inverted ramps flip all bits.
struct Plane {
    uint32_t low = 0;
    uint32_t span = 1;
    uint32_t bias = 0;
    uint32_t flip = 0;

    explicit Plane(const CORCNVRAMP& r)
        : low(uint32_t(r.low))
        , span(uint32_t(r.span))
        , bias(uint32_t(r.bias))
        , flip(r.invert ? 0xFFu : 0u)
    {
    }
    Plane() = default;

    inline u8 level(uint32_t v) const
    {
        uint32_t d = v > low ? v - low : 0;
        d = d < span ? d : span;
        const uint32_t q = (255u * d + bias) / span;
        return u8((q > 255u ? 255u : q) ^ flip);
    }
};

static inline void rampGray(u8* __restrict dst, const u16* __restrict src, int n, const Plane& p)
{
    for (int i = 0; i < n; ++i)
        dst[i] = p.level(src[i]);
}

// Colour rows (red, green, blue samples) to 24-bit rows in blue, green, red
// order, as device-independent bitmaps hold them.
static inline void rampRgbToBgr(u8* __restrict dst, const u16* __restrict src, int n, const Plane* planes)
{
    for (int i = 0; i < n; ++i) {
        dst[3 * i] = planes[2].level(src[3 * i + 2]);
        dst[3 * i + 1] = planes[1].level(src[3 * i + 1]);
        dst[3 * i + 2] = planes[0].level(src[3 * i]);
    }
}

// Integer levels: ((d << shift) * mul + add) >> 32 with d = max(v - low, 0),
// saturated at 255.  mul and add are the reciprocal of span rounded up (the
// shift keeps mul within 32 bits for spans below 256); the plan is used only
// when that formula equals Plane::level for every 16-bit value, which
// fastPlane() checks over all 65,536 of them.
struct FastPlane {
    uint32_t low = 0, shift = 0, mul = 0, add = 0;
    inline u8 level(uint32_t v) const
    {
        const uint32_t d = v > low ? v - low : 0;
        const uint64_t q = (uint64_t(d << shift) * mul + add) >> 32;
        return u8(q > 255u ? 255u : q);
    }
};

inline bool fastPlane(const Plane& p, FastPlane& f)
{
    f.low = p.low;
    f.shift = p.span >= 256 ? 0 : 8;
    const uint64_t one = uint64_t(1) << (32 - f.shift);
    const uint64_t mul = (255u * one + p.span - 1) / p.span;
    const uint64_t add = ((uint64_t(p.bias) << 32) + p.span - 1) / p.span;
    if (mul > 0xFFFFFFFFu || add > 0xFFFFFFFFu)
        return false;
    f.mul = uint32_t(mul), f.add = uint32_t(add);
    const Plane zero {CORCNVRAMP {0, int(p.span), int(p.bias), 0}};
    FastPlane fz = f;
    fz.low = 0;
    for (uint32_t d = 0; d <= 0xFFFFu; ++d)
        if (fz.level(d) != zero.level(d))
            return false;
    return true;
}

inline void rampRgbToBgrFast(u8* __restrict dst, const u16* __restrict src, int n, const FastPlane* planes,
    uint32_t flip0, uint32_t flip1, uint32_t flip2)
{
    for (int i = 0; i < n; ++i) {
        dst[3 * i] = u8(planes[2].level(src[3 * i + 2]) ^ flip2);
        dst[3 * i + 1] = u8(planes[1].level(src[3 * i + 1]) ^ flip1);
        dst[3 * i + 2] = u8(planes[0].level(src[3 * i]) ^ flip0);
    }
}

} // namespace corcnv::ramp
