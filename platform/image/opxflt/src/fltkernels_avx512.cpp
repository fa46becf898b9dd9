// The filter library's kernels for AVX-512 (F, BW and VL): the 5 x 5 median
// networks, whose 256-bit operations here have 32 registers, which hold a
// window's 25 vectors without spilling them to the stack, the
// row-then-column convolution of 16-bit samples 64 pixels a step, and the
// two passes of the large 16-bit medians over noise, whose low bytes come
// from registers of sorted keys (rankwords.h).
#include "fltkernelset.h"

namespace opxflt {

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
void addAvx512FltKernels(FltKernels& k)
{
    k.u8.median5 = &median5Kernel<uint8_t>;
    k.u16.median5 = &median5Kernel<uint16_t>;
    k.u16.rowColumnPaired = &rowColumnBand16Avx512;
    k.u16.rankKeysBand = &rankKeysKernel;
}
#else
void addAvx512FltKernels(FltKernels&)
{
}
#endif

} // namespace opxflt
