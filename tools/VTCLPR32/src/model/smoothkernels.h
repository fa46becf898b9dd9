// The dispatch table of the caliper's smoothing and derivative row kernels:
// the baseline's loops (smoothkernels.cpp), replaced by those of each
// instruction set the processor has (smoothkernels_<level>.cpp, compiled
// with that level's flags; each add...SmoothKernels() sets the entries its
// level has).  Every level gives the same values to the last bit: each
// smoothed value adds its taps in order from the first, starting at zero,
// with a multiply and an add apiece (no fused multiply-add), and each slope
// is one subtraction and one division.
#pragma once

#include <cstddef>

namespace clpr {

struct SmoothKernels {
    // out[i] = sum over j < t of ext[i + j] * kernel[j], for from <= i < to,
    // the sum taken from 0 and tap 0 onwards (out does not overlap ext).
    void (*convolve)(
        const double* ext, std::ptrdiff_t from, std::ptrdiff_t to, const double* kernel, std::ptrdiff_t t, double* out);
    // out[i] = (v[i + 1] - v[i - 1]) / 3 for 1 <= from <= i < to (out is
    // not v).
    void (*derive)(const double* v, size_t from, size_t to, double* out);
    // The number of values convolve takes in one pass: a caller smoothing a
    // profile while it is read hands it ranges of whole blocks.
    std::ptrdiff_t block;
};

// The table for this processor (filled on first use; VISTREL_CPU_MAX caps it).
const SmoothKernels& smoothKernels();

void addAvx2SmoothKernels(SmoothKernels& k);

} // namespace clpr
