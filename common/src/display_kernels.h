// The dispatch table of the drawing's row kernels: the plain loops below,
// replaced by those of each instruction set the processor has
// (display_convert_<level>.cpp, compiled with that level's flags; each
// add...DisplayKernels() sets the entries its level has).
#pragma once

#include "display_internal.h"

namespace vtdisplay {

struct DisplayKernels {
    // out = in with the first and third byte of each 3-byte pixel swapped
    // (out and in do not overlap)
    void (*swapRedBlueCopy)(BYTE* out, const BYTE* in, int n);
};

// The table for this processor (filled on first use; VISTREL_CPU_MAX caps it).
const DisplayKernels& displayKernels();

void addSsse3DisplayKernels(DisplayKernels& k);

namespace {

// The plain loop, also the wider kernels' tail; out may be in.
inline void swapRedBlueRow(BYTE* out, const BYTE* in, int n)
{
    for (int i = 0; i < n; ++i) {
        const BYTE r = in[3 * i], g = in[3 * i + 1], b = in[3 * i + 2];
        out[3 * i] = b;
        out[3 * i + 1] = g;
        out[3 * i + 2] = r;
    }
}

} // namespace

} // namespace vtdisplay
