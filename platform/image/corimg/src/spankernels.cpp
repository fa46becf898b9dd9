// The dispatch table of the value span kernels: the widest level the
// processor has and VISTREL_CPU_MAX allows, chosen once.
#include "spankernels.h"

#include "vtimg/kernellevels.h"

namespace corimg {

namespace {

using SpanLevels = vtimg::KernelLevels<SpanKernels, sse2SpanKernels, avx2SpanKernels>;

} // namespace

const SpanKernels& spanKernels()
{
    return SpanLevels::chosen();
}

int spanKernelTables(const SpanKernels** out, int max)
{
    return SpanLevels::all(out, max);
}

} // namespace corimg
