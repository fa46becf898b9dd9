// The conversion library's row kernels for AVX-512 (with byte and word
// operations and their 256-bit forms).
#include "cnvkernels.h"
#include "fastkernels.h"

namespace corcnv {

#if defined(__AVX512BW__) && defined(__AVX512VL__)
void addAvx512Kernels(CnvKernels& k)
{
    k.lutFloat = fast::lutFloatGather;
    k.rampGrayInt = ramp::rampGrayIntAvx512;
}
#else
void addAvx512Kernels(CnvKernels&)
{
}
#endif

} // namespace corcnv
