// The row kernels of the pointwise operations: plain loops over samples that
// the compiler vectorises, written once here and compiled for each
// instruction set (pointkernels_sse2.cpp for the x86-64 baseline,
// pointkernels_avx2.cpp for AVX2; PointLevels::chosen() chooses).  An operation
// asks PointLevels::chosen() for the table once per call and runs the kernel of
// its pixel type over every row:
//
//     const PointKernels& k = PointLevels::chosen();
//     runSpans<uint8_t, uint8_t, 1>(o, progress, [&k](uint8_t* d, const uint8_t* s, int, int n) {
//         k.addU8(d, s, n, 255);
//     });
//
// Integer results are those of the operation in exact arithmetic, clamped to
// 0..top, where top is the type's top value (255, 4095, 65535; 1 for
// unpacked bilevel rows).  Stored samples above top (a 12-bit image holds
// 16-bit words) give what the clamp gives.  Each loop keeps its samples in
// lanes of their own width (a sum that wraps is detected by comparing it
// with an operand), so sixteen or thirty-two samples go through one vector
// instruction.  The target is the first operand and is changed in place;
// the source may be the target itself (the compiler's overlap check lets
// equal rows through to the vector loop) or overlap it (then the loop runs
// sample by sample, as written).
#pragma once

#include "vtimg/kernellevels.h"

#include <cstdint>
#include <type_traits>

namespace opxop {

template<typename T> using BinaryRow = void (*)(T* d, const T* s, int n, T top);
template<typename T> using ScaleRow = void (*)(T* d, int n, uint32_t mul, uint32_t add, int shift);
using FloatRow = void (*)(float* d, const float* s, int n);
template<typename T> using BackgroundRow = void (*)(T* d, const T* s, int n, double m, double black, double top);

struct PointKernels {
    // d = min(d + s, top), min(max(d - s, 0), top), min(|d - s|, top)
    BinaryRow<uint8_t> addU8, subU8, diffU8;
    BinaryRow<uint16_t> addU16, subU16, diffU16;
    // d = (d + s + 1) / 2, min, max (top unused)
    BinaryRow<uint8_t> avgU8, minU8, maxU8;
    BinaryRow<uint16_t> avgU16, minU16, maxU16;
    // d = min((d x mul + add) >> shift, type's top), in lanes twice the
    // sample's width (the caller makes sure the product fits them)
    ScaleRow<uint8_t> scaleU8;
    ScaleRow<uint16_t> scaleU16;
    // d = d & s, d | s, d ^ s over bytes (any integer samples; top unused)
    BinaryRow<uint8_t> andBytes, orBytes, xorBytes;
    // d = d + s + 0, d - s + 0 (the + 0 turns -0 into +0 as the double
    // path of the other operations does)
    FloatRow addF32, subF32;
    // Background correction of one-channel rows, in double as written
    // (results rounded half up and clamped to 0..top, NaN to 0):
    // d = d - s + m (black unused), and d = (d - black) x m / (s - black),
    // or d - black where s is not above black.
    BackgroundRow<uint8_t> backSubU8, backDivU8;
    BackgroundRow<uint16_t> backSubU16, backDivU16;
    const char* name;
};

// Each level's table (null where the build has none for it).
const PointKernels* sse2PointKernels();
const PointKernels* avx2PointKernels();

// The table for this processor, PointLevels::chosen() (chosen on the first call;
// VISTREL_CPU_MAX caps it), and every table it can run, the plain baseline first,
// PointLevels::all(out, max) (tests).
using PointLevels = vtimg::KernelLevels<PointKernels, sse2PointKernels, avx2PointKernels>;

namespace rows {

#define OPXOP_ROW_INLINE __attribute__((always_inline)) inline

template<typename T> OPXOP_ROW_INLINE void addSat(T* d, const T* s, int n, T top)
{
    for (int i = 0; i < n; ++i) {
        const T a = d[i];
        T v = T(a + s[i]);
        v = v < a ? T(~T(0)) : v;
        d[i] = v < top ? v : top;
    }
}

template<typename T> OPXOP_ROW_INLINE void subSat(T* d, const T* s, int n, T top)
{
    for (int i = 0; i < n; ++i) {
        const T a = d[i], b = s[i];
        const T v = a > b ? T(a - b) : T(0);
        d[i] = v < top ? v : top;
    }
}

template<typename T> OPXOP_ROW_INLINE void diffAbs(T* d, const T* s, int n, T top)
{
    for (int i = 0; i < n; ++i) {
        const T a = d[i], b = s[i];
        const T v = a > b ? T(a - b) : T(b - a);
        d[i] = v < top ? v : top;
    }
}

template<typename T> OPXOP_ROW_INLINE void avgUp(T* d, const T* s, int n, T)
{
    for (int i = 0; i < n; ++i)
        d[i] = T((unsigned(d[i]) + unsigned(s[i]) + 1u) >> 1);
}

template<typename T> OPXOP_ROW_INLINE void minOf(T* d, const T* s, int n, T)
{
    for (int i = 0; i < n; ++i)
        d[i] = s[i] < d[i] ? s[i] : d[i];
}

template<typename T> OPXOP_ROW_INLINE void maxOf(T* d, const T* s, int n, T)
{
    for (int i = 0; i < n; ++i)
        d[i] = s[i] > d[i] ? s[i] : d[i];
}

OPXOP_ROW_INLINE void andOf(uint8_t* d, const uint8_t* s, int n, uint8_t)
{
    for (int i = 0; i < n; ++i)
        d[i] = uint8_t(d[i] & s[i]);
}

OPXOP_ROW_INLINE void orOf(uint8_t* d, const uint8_t* s, int n, uint8_t)
{
    for (int i = 0; i < n; ++i)
        d[i] = uint8_t(d[i] | s[i]);
}

OPXOP_ROW_INLINE void xorOf(uint8_t* d, const uint8_t* s, int n, uint8_t)
{
    for (int i = 0; i < n; ++i)
        d[i] = uint8_t(d[i] ^ s[i]);
}

template<typename T> OPXOP_ROW_INLINE void scaleFixed(T* d, int n, uint32_t mul, uint32_t add, int shift)
{
    using W = std::conditional_t<sizeof(T) == 1, uint16_t, uint32_t>;
    constexpr W top = W(T(~T(0)));
    const W m = W(mul), a = W(add);
    for (int i = 0; i < n; ++i) {
        const W v = W(W(W(d[i]) * m + a) >> shift);
        d[i] = T(v < top ? v : top);
    }
}

OPXOP_ROW_INLINE void addFloat(float* d, const float* s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = (d[i] + s[i]) + 0.0f;
}

OPXOP_ROW_INLINE void subFloat(float* d, const float* s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = (d[i] - s[i]) + 0.0f;
}

// The driver's saturate without branches: half up, clamped to 0..top, NaN
// to 0 (the first comparison fails for it).
template<typename T> OPXOP_ROW_INLINE T roundClamped(double x, double top)
{
    x = x > 0 ? x : 0.0;
    x = x < top ? x : top;
    return T(int32_t(x + 0.5));
}

template<typename T> OPXOP_ROW_INLINE void backgroundSub(T* d, const T* s, int n, double m, double, double top)
{
    for (int i = 0; i < n; ++i)
        d[i] = roundClamped<T>(double(d[i]) - double(s[i]) + m, top);
}

// Where the background is not above black the quotient is a x 1 / 1, so
// every lane divides (no branch) and gives a exactly.
template<typename T> OPXOP_ROW_INLINE void backgroundDiv(T* d, const T* s, int n, double m, double black, double top)
{
    for (int i = 0; i < n; ++i) {
        const double a = double(d[i]) - black;
        const double b = double(s[i]) - black;
        const bool over = b > 0;
        d[i] = roundClamped<T>(a * (over ? m : 1.0) / (over ? b : 1.0), top);
    }
}

} // namespace rows
} // namespace opxop
