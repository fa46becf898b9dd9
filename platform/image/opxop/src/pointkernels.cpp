// The dispatch table of the pointwise row kernels: the widest level the
// processor has and VISTREL_CPU_MAX allows, chosen once.
#include "pointkernels.h"

#include "vtimg/kernellevels.h"

namespace opxop {

namespace {

using PointLevels = vtimg::KernelLevels<PointKernels, sse2PointKernels, avx2PointKernels>;

} // namespace

const PointKernels& pointKernels()
{
    return PointLevels::chosen();
}

int pointKernelTables(const PointKernels** out, int max)
{
    return PointLevels::all(out, max);
}

} // namespace opxop
