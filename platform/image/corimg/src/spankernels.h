// Kernels of the value span of a frame (the display range fitted to the
// values): the lowest and the highest sample of a run of samples, written
// once here as plain loops and compiled for each instruction set
// (spankernels_sse2.cpp for the x86-64 baseline, spankernels_avx2.cpp for
// AVX2; SpanLevels::chosen() chooses).  Each kernel widens the caller's lo and
// hi to the samples it is given; samples need no alignment.  `copy` takes
// the span of 8-bit or 16-bit samples while it copies them, from the
// registers the copy loads, so that a maker filling a frame from a file
// reads the samples once.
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
    // Copies n bytes from src to dst (apart), widening lo and hi to its
    // n / sample samples of `sample` bytes (1 or 2; 0: no span).  The body,
    // aligned on dst, is stored past the processor's cache: a plain store
    // first reads the line it writes, a third of the traffic of a copy far
    // larger than the cache.  Its stores are fenced before it returns.
    void (*copy)(uint8_t* dst, const uint8_t* src, size_t n, int sample, uint32_t& lo, uint32_t& hi);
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

// The copy without a cache bypass, for a build without vector registers.
CORIMG_SPAN_INLINE void copy(uint8_t* dst, const uint8_t* src, size_t n, int sample, uint32_t& lo, uint32_t& hi)
{
    if (n == 0)
        return;
    std::memcpy(dst, src, n);
    if (sample == 1)
        u8(dst, n, lo, hi);
    else if (sample == 2)
        u16(dst, n / 2, lo, hi);
}

} // namespace spans
} // namespace corimg
