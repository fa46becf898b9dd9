// The filter library's dispatch table: the baseline kernels, replaced by
// those of each wider instruction set the processor has and
// VISTREL_CPU_MAX allows, chosen on first use.
#include "fltkernelset.h"

#include "vtbase/cpu.h"

namespace opxflt {

namespace {

FltKernels chooseKernels()
{
    FltKernels k {};
    fillKernels(k);
    if (vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2)) {
        addAvx2FltKernels(k);
        if (vtCpuCanUse(VT_CPU_AVX512, VT_CPUF_LEVEL_AVX512))
            addAvx512FltKernels(k);
    }
    return k;
}

} // namespace

const FltKernels& fltKernels()
{
    static const FltKernels table = chooseKernels();
    return table;
}

} // namespace opxflt
