// The pointwise row kernels compiled for AVX2: the plain loops of
// pointkernels.h inlined into functions of that target, so the compiler
// vectorises them 32 bytes at a time.  Called only after the processor
// reported AVX2 (pointkernels.cpp chooses).
#include "pointkernels.h"

namespace opxop {

#if defined(__x86_64__) || defined(__i386__)
namespace {

#define OPXOP_AVX2 __attribute__((target("avx2")))

template<typename T> OPXOP_AVX2 void addAvx2(T* d, const T* s, int n, T top) { rows::addSat(d, s, n, top); }
template<typename T> OPXOP_AVX2 void subAvx2(T* d, const T* s, int n, T top) { rows::subSat(d, s, n, top); }
template<typename T> OPXOP_AVX2 void diffAvx2(T* d, const T* s, int n, T top) { rows::diffAbs(d, s, n, top); }
template<typename T> OPXOP_AVX2 void avgAvx2(T* d, const T* s, int n, T top) { rows::avgUp(d, s, n, top); }
template<typename T> OPXOP_AVX2 void minAvx2(T* d, const T* s, int n, T top) { rows::minOf(d, s, n, top); }
template<typename T> OPXOP_AVX2 void maxAvx2(T* d, const T* s, int n, T top) { rows::maxOf(d, s, n, top); }
template<typename T> OPXOP_AVX2 void scaleAvx2(T* d, int n, uint32_t mul, uint32_t add, int shift)
{
    rows::scaleFixed(d, n, mul, add, shift);
}
OPXOP_AVX2 void addFloatAvx2(float* d, const float* s, int n) { rows::addFloat(d, s, n); }
OPXOP_AVX2 void subFloatAvx2(float* d, const float* s, int n) { rows::subFloat(d, s, n); }

const PointKernels kAvx2 = {addAvx2<uint8_t>, subAvx2<uint8_t>, diffAvx2<uint8_t>, addAvx2<uint16_t>,
    subAvx2<uint16_t>, diffAvx2<uint16_t>, avgAvx2<uint8_t>, minAvx2<uint8_t>, maxAvx2<uint8_t>, avgAvx2<uint16_t>,
    minAvx2<uint16_t>, maxAvx2<uint16_t>, scaleAvx2<uint8_t>, scaleAvx2<uint16_t>, addFloatAvx2, subFloatAvx2, "avx2"};

} // namespace

const PointKernels* avx2PointKernels()
{
    return &kAvx2;
}
#else
const PointKernels* avx2PointKernels()
{
    return nullptr;
}
#endif

} // namespace opxop
