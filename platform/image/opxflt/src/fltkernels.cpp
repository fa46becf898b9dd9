// The filter library's dispatch table: the baseline kernels, replaced by
// those of each wider instruction set the processor has and
// VISTREL_CPU_MAX allows, chosen on first use.
#include "fltkernelset.h"

#include "vtimg/kernellevels.h"

namespace opxflt {

namespace {

void baseKernels(FltKernels& k)
{
    fillKernels(k);
}

} // namespace

// The AVX-512 level's features and cap include AVX2's: it is added only
// where AVX2's kernels were.
const FltKernels& fltKernels()
{
    static const FltKernels table = vtimg::levelTable<FltKernels>(baseKernels,
        {{VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2, addAvx2FltKernels},
            {VT_CPU_AVX512, VT_CPUF_LEVEL_AVX512, addAvx512FltKernels}});
    return table;
}

} // namespace opxflt
