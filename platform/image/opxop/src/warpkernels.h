// The span kernels of the affine warp (warpmap.h): the bilinear samples of
// one output row over the span whose four taps all lie inside the source,
// written once here as a plain loop and compiled for each instruction set
// (warpkernels.cpp holds the plain table and chooses, warpkernels_avx2.cpp
// takes four pixels a step).  The warp asks WarpLevels::chosen() for the table
// once per call:
//
//     const WarpKernels& k = WarpLevels::chosen();
//     k.grayU8(span, lo, hi, row, 255);
//
// Every table gives the plain loop's samples bit for bit: the coordinates,
// weights and sums are the same double operations in the same order (the
// kernel files are built without contraction into fused multiply-adds),
// only four pixels at a time.
#pragma once

#include "vtimg/kernellevels.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace opxop {

// Output pixel X of the span samples the source at
//   x = (a (X + offX) + bx) + c,  y = (d (X + offX) + ey) + f
// (bx, ey: the row's b y and e y), where 0 <= x < width - 1 and
// 0 <= y < height - 1: floor is truncation and no tap is clamped.
struct WarpSpan {
    const uint8_t* base; // the source's first row
    ptrdiff_t stride;    // bytes from one source row to the next
    int width;           // source pixels in a row
    double a, bx, c, d, ey, f, offX;
};

// Samples X in [lo, hi] into out[X * channels ...]; integer results are
// rounded half up and clamped to 0..top as the warp's sampler does.
template<typename T> using WarpSpanRow = void (*)(const WarpSpan& s, int lo, int hi, T* out, double top);

struct WarpKernels {
    // One-channel rows: 8-bit, 12- and 16-bit, float (top unused).
    WarpSpanRow<uint8_t> grayU8;
    WarpSpanRow<uint16_t> grayU16;
    WarpSpanRow<float> grayF32;
    const char* name;
};

// The plain loops' table, and the AVX2 table (null where the build has
// none).
const WarpKernels* plainWarpKernels();
const WarpKernels* avx2WarpKernels();

// The table for this processor, WarpLevels::chosen() (chosen on the first call;
// VISTREL_CPU_MAX caps it), and every table it can run, the plain one first,
// WarpLevels::all(out, max) (tests).
using WarpLevels = vtimg::KernelLevels<WarpKernels, plainWarpKernels, avx2WarpKernels>;

namespace rows {

#define OPXOP_WARP_INLINE __attribute__((always_inline)) inline

// The warp's rounding: half up, clamped to 0..top, NaN to 0; floats as the
// nearest float.
template<typename T> OPXOP_WARP_INLINE T roundSample(double x, double top)
{
    if constexpr (std::is_floating_point_v<T>)
        return T(x);
    else {
        if (!(x > 0))
            return 0;
        if (x >= top)
            return T(top);
        return T(x + 0.5);
    }
}

// The plain span loop for C channels a pixel.  The sum runs over the taps
// in the order (x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1),
// starting from 0, as the warp's general sampler sums them.
template<typename T, int C> OPXOP_WARP_INLINE void bilinearSpan(const WarpSpan& s, int lo, int hi, T* out, double top)
{
    for (int X = lo; X <= hi; ++X) {
        const double xo = X + s.offX;
        const double x = s.a * xo + s.bx + s.c, y = s.d * xo + s.ey + s.f;
        const int x0 = int(x), y0 = int(y);
        const double fx = x - x0, fy = y - y0;
        const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
        const T* p = reinterpret_cast<const T*>(s.base + y0 * s.stride) + ptrdiff_t(x0) * C;
        const T* q = reinterpret_cast<const T*>(s.base + (y0 + 1) * s.stride) + ptrdiff_t(x0) * C;
        T* o = out + ptrdiff_t(X) * C;
        for (int c = 0; c < C; ++c) {
            double acc = 0;
            acc += w00 * double(p[c]);
            acc += w10 * double(p[C + c]);
            acc += w01 * double(q[c]);
            acc += w11 * double(q[C + c]);
            o[c] = roundSample<T>(acc, top);
        }
    }
}

} // namespace rows

} // namespace opxop
