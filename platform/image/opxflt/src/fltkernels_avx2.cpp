// The filter library's kernels for AVX2 and FMA: every body of
// fltkernelset.h compiled for that set, and the one-dimensional integer
// convolution, which only this set and wider ones have.
#include "fltkernelset.h"

namespace opxflt {

#if defined(__AVX2__)
void addAvx2FltKernels(FltKernels& k)
{
    fillKernels(k);
}
#else
void addAvx2FltKernels(FltKernels&)
{
}
#endif

} // namespace opxflt
