// The dispatch table of the warp's span kernels: the plain loops of
// warpkernels.h, or the widest level the processor has and VISTREL_CPU_MAX
// allows, chosen once.
#include "warpkernels.h"

#include "vtimg/kernellevels.h"

namespace opxop {

namespace {

template<typename T> void warpSpanPlain(const WarpSpan& s, int lo, int hi, T* out, double top)
{
    rows::bilinearSpan<T, 1>(s, lo, hi, out, top);
}

const WarpKernels kWarpPlain = {warpSpanPlain<uint8_t>, warpSpanPlain<uint16_t>, warpSpanPlain<float>, "plain"};

const WarpKernels* plainWarpKernels()
{
    return &kWarpPlain;
}

using WarpLevels = vtimg::KernelLevels<WarpKernels, plainWarpKernels, avx2WarpKernels>;

} // namespace

const WarpKernels& warpKernels()
{
    return WarpLevels::chosen();
}

int warpKernelTables(const WarpKernels** out, int max)
{
    return WarpLevels::all(out, max);
}

} // namespace opxop
