// The dispatch table of the conversion library's row kernels: the plain and
// SSE2 kernels (the x86-64 baseline), replaced by those of each instruction
// set the processor has (cnvkernels_<level>.cpp, compiled with that level's
// flags; each add...() sets the entries its level has).  Converters call
// through cnvKernels() and never ask the processor themselves.
#pragma once

#include "rampkernels.h"
#include "rowkernels.h"

namespace corcnv {

struct CnvKernels {
    // dst[i] = table[src[i]]
    void (*map8)(u8* dst, const u8* src, const u8* table, int n);
    // 3-byte palette entries of 8-bit indices
    void (*paletteToRgb)(u8* dst, const u8* src, const u8* pal, int n);
    // B, G, R -> grey with the fixed weights
    void (*rgbToGray)(u8* dst, const u8* src, int n);
    // floats over a range onto 0..255
    void (*floatToGray)(u8* dst, const float* src, int n, FloatRange fr);
    // floats over a range onto a 65536-entry table
    void (*lutFloat)(u8* dst, const float* src, const u8* table, int n, FloatRange fr);
    // deep grey onto 8 bits by the float transform, eight samples a step
    // (null: the converter makes a table instead)
    void (*deepToByteLevels)(u8* dst, const u16* src, int n, float a, float b, float top);
    // display ramps: the float kernels, and the integer plans' kernels
    // (null where none is faster than the float kernel)
    void (*rampGray)(u8* dst, const u16* src, int n, const ramp::Plane& p);
    void (*rampRgbToBgr)(u8* dst, const u16* src, int n, const ramp::Plane* planes);
    void (*rampGrayInt)(u8* dst, const u16* src, int n, const ramp::FastPlane& p, u8 flip);
    void (*rampRgbToBgrInt)(u8* dst, const u16* src, int n, const ramp::FastPlane* planes, const u8* flips);
};

// The table for this processor (filled on first use; VISTREL_CPU_MAX caps it).
const CnvKernels& cnvKernels();

void addSsse3Kernels(CnvKernels& k);
void addAvx2Kernels(CnvKernels& k);
void addAvx512Kernels(CnvKernels& k);
void addAvx512VbmiKernels(CnvKernels& k);

} // namespace corcnv
