// The dispatch table of the warp's span kernels: the plain loops of
// warpkernels.h, or the widest level the processor has and VISTREL_CPU_MAX
// allows, chosen once.
#include "warpkernels.h"

#include "vtbase/cpu.h"

namespace opxop {

namespace {

template<typename T> void warpSpanPlain(const WarpSpan& s, int lo, int hi, T* out, double top)
{
    rows::bilinearSpan<T, 1>(s, lo, hi, out, top);
}

const WarpKernels kWarpPlain = {warpSpanPlain<uint8_t>, warpSpanPlain<uint16_t>, warpSpanPlain<float>, "plain"};

const WarpKernels* chooseWarpTable()
{
    if (const WarpKernels* k = avx2WarpKernels(); k && vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2))
        return k;
    return &kWarpPlain;
}

} // namespace

const WarpKernels& warpKernels()
{
    static const WarpKernels* const chosen = chooseWarpTable();
    return *chosen;
}

int warpKernelTables(const WarpKernels** out, int max)
{
    int n = 0;
    if (n < max)
        out[n++] = &kWarpPlain;
    if (const WarpKernels* k = avx2WarpKernels(); k && vtCpuHas(VT_CPUF_LEVEL_AVX2) && n < max)
        out[n++] = k;
    return n;
}

} // namespace opxop
