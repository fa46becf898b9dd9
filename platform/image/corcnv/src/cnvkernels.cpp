// The conversion library's dispatch table: the widest kernels the processor
// has and VISTREL_CPU_MAX allows, chosen on first use.
#include "cnvkernels.h"
#include "fastkernels.h"
#include "typekernels.h"
#include "vtimg/kernellevels.h"

namespace corcnv {

namespace {

void baseKernels(CnvKernels& k)
{
    k.map8 = fast::map8Unrolled;
    k.paletteToRgb = fast::paletteToRgbPacked;
    k.rgbToGray = rgbToGray<u8, 0, 255>;
#if defined(__SSE2__)
    k.floatToGray = fast::floatToGraySse2;
#else
    k.floatToGray = floatToGray;
#endif
    k.lutFloat = lutFloat;
    k.rampGray = ramp::rampGray;
    k.rampRgbToBgr = ramp::rampRgbToBgr;
}

} // namespace

const CnvKernels& cnvKernels()
{
    static const CnvKernels table = vtimg::levelTable<CnvKernels>(baseKernels,
        {{VT_CPU_SSSE3, VT_CPUF_LEVEL_SSSE3, addSsse3Kernels}, {VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2, addAvx2Kernels},
            {VT_CPU_AVX512, VT_CPUF_LEVEL_AVX512, addAvx512Kernels},
            {VT_CPU_AVX512, VT_CPUF_LEVEL_AVX512VBMI, addAvx512VbmiKernels}});
    return table;
}

} // namespace corcnv
