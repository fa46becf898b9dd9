// The dispatch table of the direct DIB blits' wider row kernels: the plain
// kernels of gdi_fastblit.cpp, replaced by those of each instruction set
// the processor has (gdi_fastblit_<level>.cpp, compiled with that level's
// flags; each add...Kernels() sets the entries its level has).
#pragma once

#include "gdi_fastblit.h"

#include <cstdint>

namespace vtsys::gdi::fastblit {

struct WideKernels {
    RowKernel grey; // grey index g -> 0x00gggggg
    RowKernel bgr;  // 3-byte B, G, R -> 0x00RRGGBB
};

// The table for this processor (filled on first use; VISTREL_CPU_MAX caps it).
const WideKernels& wideKernels();

void addSsse3Kernels(WideKernels& k);
void addAvx2Kernels(WideKernels& k);
void addAvx512Kernels(WideKernels& k);

// Each grey byte widened to a 32-bit lane, then spread over the lane's low
// three bytes by one byte shuffle: 0x00gggggg.
#define VT_GREY_SPREAD 0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1
// Four 3-byte pixels of a 16-byte load -> four 0x00RRGGBB words.
#define VT_BGR_SHUFFLE 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1

__attribute__((always_inline)) inline uint32_t bgrAt(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

} // namespace vtsys::gdi::fastblit
