// The instruction sets the filter library's kernels may use, chosen once
// for the library (the widest the processor has and VISTREL_CPU_MAX
// allows).  The library's wider kernels are still functions compiled for
// their set inside the filter sources (target attributes); they ask this
// table, never the processor.
#pragma once

namespace opxflt {

struct FltLevels {
    bool avx2;   // AVX2 and FMA
    bool avx512; // and AVX-512 F, BW, VL
};

// Filled on first use.
const FltLevels& fltLevels();

} // namespace opxflt
