// The warp's span kernels as the plain loops of warpkernels.h: the table
// the wider levels stand beside (WarpLevels::chosen() chooses).
#include "warpkernels.h"

namespace opxop {

namespace {

template<typename T> void warpSpanPlain(const WarpSpan& s, int lo, int hi, T* out, double top)
{
    rows::bilinearSpan<T, 1>(s, lo, hi, out, top);
}

const WarpKernels kWarpPlain = {warpSpanPlain<uint8_t>, warpSpanPlain<uint16_t>, warpSpanPlain<float>, "plain"};

} // namespace

const WarpKernels* plainWarpKernels()
{
    return &kWarpPlain;
}

} // namespace opxop
