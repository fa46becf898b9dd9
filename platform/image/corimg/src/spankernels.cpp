// The dispatch table of the value span kernels: the widest level the
// processor has and VISTREL_CPU_MAX allows, chosen once.
#include "spankernels.h"

#include "vtbase/cpu.h"

namespace corimg {

namespace {

const SpanKernels* chooseTable()
{
    if (const SpanKernels* k = avx2SpanKernels(); k && vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2))
        return k;
    return sse2SpanKernels();
}

} // namespace

const SpanKernels& spanKernels()
{
    static const SpanKernels* const chosen = chooseTable();
    return *chosen;
}

int spanKernelTables(const SpanKernels** out, int max)
{
    int n = 0;
    if (n < max)
        out[n++] = sse2SpanKernels();
    if (const SpanKernels* k = avx2SpanKernels(); k && vtCpuHas(VT_CPUF_LEVEL_AVX2) && n < max)
        out[n++] = k;
    return n;
}

} // namespace corimg
