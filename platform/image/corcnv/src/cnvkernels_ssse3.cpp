// The conversion library's row kernels for SSSE3.
#include "cnvkernels.h"
#include "fastkernels.h"
#include "greyrows_ssse3.h"

namespace corcnv {

#if defined(__SSSE3__)
void addSsse3Kernels(CnvKernels& k)
{
    k.rgbToGray = fast::rgbToGraySsse3;
}
#else
void addSsse3Kernels(CnvKernels&)
{
}
#endif

} // namespace corcnv
