// The dispatch table of the flips' and turns' wider kernels, filled from
// each instruction set the processor has (rotateflip_<level>.cpp, compiled
// with that level's flags; each add...TurnKernels() sets the entries its
// level has).  A null entry leaves the work to the plain loops.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corxfm {

// Index of a pixel size of 1, 2 or 4 bytes in the table's rows.
constexpr int pixelIndex(int bytes)
{
    return bytes == 1 ? 0 : bytes == 2 ? 1 : 2;
}

struct TurnKernels {
    // Row `in` of w pixels mirrored into `o` from pixel X on, a vector at
    // a time; returns the pixel where it stopped (pixels of 1, 2, 4 bytes).
    int (*mirror[3])(const uint8_t* in, uint8_t* o, int w, int X);
    // A block of r buffer rows of c pixels (rows `inRow` bytes apart) into
    // c rows of r pixels (`toRow` bytes apart), [reverse]: turning left
    // (pixels of 1, 2 bytes).
    void (*transposeBlock[2][2])(const uint8_t* in, ptrdiff_t inRow, uint8_t* to, ptrdiff_t toRow, int r, int c);
};

// The table for this processor (filled on first use; VISTREL_CPU_MAX caps it).
const TurnKernels& turnKernels();

void addAvx2TurnKernels(TurnKernels& k);

} // namespace corxfm
