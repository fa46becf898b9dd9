// Kernels of the value span of a frame (the display range fitted to the
// values): the lowest and the highest sample of a run of samples, written
// once here as plain loops and compiled for each instruction set
// (spankernels_sse2.cpp for the x86-64 baseline, spankernels_avx2.cpp for
// AVX2; SpanLevels::chosen() chooses).  Each kernel widens the caller's lo and
// hi to the samples it is given; samples need no alignment.
#pragma once

#include "vtimg/kernellevels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corimg {

struct SpanKernels {
    // 8-bit and 16-bit samples (native byte order).
    void (*u8)(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi);
    void (*u16)(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi);
    // Single-precision samples: lo and hi widened to the values that are
    // not NaN (infinities included); `nan` set when a sample is NaN.
    void (*f32)(const uint8_t* p, size_t n, float& lo, float& hi, bool& nan);
    const char* name;
};

// Each level's table (null where the build has none for it).
const SpanKernels* sse2SpanKernels();
const SpanKernels* avx2SpanKernels();

// The table for this processor, SpanLevels::chosen() (chosen on the first call;
// VISTREL_CPU_MAX caps it), and every table it can run, the plain baseline first,
// SpanLevels::all(out, max) (tests).
using SpanLevels = vtimg::KernelLevels<SpanKernels, sse2SpanKernels, avx2SpanKernels>;

namespace spans {

#define CORIMG_SPAN_INLINE __attribute__((always_inline)) inline

CORIMG_SPAN_INLINE void u8(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    uint32_t l = lo, h = hi;
    for (size_t i = 0; i < n; ++i) {
        l = p[i] < l ? p[i] : l;
        h = p[i] > h ? p[i] : h;
    }
    lo = l;
    hi = h;
}

CORIMG_SPAN_INLINE void u16(const uint8_t* p, size_t n, uint32_t& lo, uint32_t& hi)
{
    uint32_t l = lo, h = hi;
    for (size_t i = 0; i < n; ++i) {
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        l = v < l ? v : l;
        h = v > h ? v : h;
    }
    lo = l;
    hi = h;
}

CORIMG_SPAN_INLINE void f32(const uint8_t* p, size_t n, float& lo, float& hi, bool& nan)
{
    float l = lo, h = hi;
    bool any = nan;
    for (size_t i = 0; i < n; ++i) {
        float v;
        std::memcpy(&v, p + 4 * i, 4);
        if (v != v) {
            any = true;
            continue;
        }
        l = v < l ? v : l;
        h = v > h ? v : h;
    }
    lo = l;
    hi = h;
    nan = any;
}

} // namespace spans
} // namespace corimg
