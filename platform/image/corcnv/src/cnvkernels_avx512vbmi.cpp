// The conversion library's row kernels for AVX-512 with byte permutes (VBMI).
#include "cnvkernels.h"
#include "fastkernels.h"

namespace corcnv {

#if defined(__AVX512VBMI__)
void addAvx512VbmiKernels(CnvKernels& k)
{
    k.map8 = fast::map8Vbmi;
    k.paletteToRgb = fast::paletteToRgbVbmi;
}
#else
void addAvx512VbmiKernels(CnvKernels&)
{
}
#endif

} // namespace corcnv
