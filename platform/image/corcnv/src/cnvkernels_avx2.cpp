// The conversion library's row kernels for AVX2 and FMA.
#include "cnvkernels.h"
#include "fastkernels.h"

namespace corcnv {

#if defined(__AVX2__)
void addAvx2Kernels(CnvKernels& k)
{
    k.rgbToGray = fast::rgbToGrayAvx2;
    k.floatToGray = fast::floatToGrayAvx2;
    k.deepToByteLevels = fast::deepToByteLevelsAvx2;
    k.rampGray = ramp::rampGrayAvx2;
    k.rampRgbToBgr = ramp::rampRgbToBgrAvx2;
    k.rampGrayInt = ramp::rampGrayIntAvx2;
    k.rampRgbToBgrInt = ramp::rampRgbToBgrIntAvx2;
}
#else
void addAvx2Kernels(CnvKernels&)
{
}
#endif

} // namespace corcnv
