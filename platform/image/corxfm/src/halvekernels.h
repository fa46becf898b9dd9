// The dispatch table of the smooth halving's wider kernels: an output row
// of 8-bit samples, each the rounded mean of a 2 x 2 block of two source
// rows, (a + b + c + d + 2) >> 2.  Filled from each instruction set the
// processor has (resize_<level>.cpp); null entries leave the plain loops.
#pragma once

#include <cstdint>

namespace corxfm {

// out[i] = mean of top[2i], top[2i + 1], bottom[2i], bottom[2i + 1] for i
// in [0, n); answers how many it did (a multiple of its step), the rest
// being the caller's.
using HalveRow8 = int (*)(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int n);

struct HalveKernels {
    HalveRow8 gray8 = nullptr;
};

// The table for this processor (filled on first use; VISTREL_CPU_MAX caps it).
const HalveKernels& halveKernels();

void addAvx2HalveKernels(HalveKernels& k);

} // namespace corxfm
