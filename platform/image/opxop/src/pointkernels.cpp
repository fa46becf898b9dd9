// The dispatch table of the pointwise row kernels: the widest level the
// processor has and VISTREL_CPU_MAX allows, chosen once.
#include "pointkernels.h"

#include "vtbase/cpu.h"

namespace opxop {

namespace {

const PointKernels* chooseTable()
{
    if (const PointKernels* k = avx2PointKernels(); k && vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2))
        return k;
    return sse2PointKernels();
}

} // namespace

const PointKernels& pointKernels()
{
    static const PointKernels* const chosen = chooseTable();
    return *chosen;
}

int pointKernelTables(const PointKernels** out, int max)
{
    int n = 0;
    if (n < max)
        out[n++] = sse2PointKernels();
    if (const PointKernels* k = avx2PointKernels(); k && vtCpuHas(VT_CPUF_LEVEL_AVX2) && n < max)
        out[n++] = k;
    return n;
}

} // namespace opxop
