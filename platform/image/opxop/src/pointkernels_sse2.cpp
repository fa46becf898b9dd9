// The pointwise row kernels for the x86-64 baseline (SSE2): the plain loops
// of pointkernels.h as the compiler vectorises them for that set.
#include "pointkernels.h"

namespace opxop {

namespace {

template<typename T> void addBase(T* d, const T* s, int n, T top)
{
    rows::addSat(d, s, n, top);
}
template<typename T> void subBase(T* d, const T* s, int n, T top)
{
    rows::subSat(d, s, n, top);
}
template<typename T> void diffBase(T* d, const T* s, int n, T top)
{
    rows::diffAbs(d, s, n, top);
}
template<typename T> void avgBase(T* d, const T* s, int n, T top)
{
    rows::avgUp(d, s, n, top);
}
template<typename T> void minBase(T* d, const T* s, int n, T top)
{
    rows::minOf(d, s, n, top);
}
template<typename T> void maxBase(T* d, const T* s, int n, T top)
{
    rows::maxOf(d, s, n, top);
}
template<typename T> void scaleBase(T* d, int n, uint32_t mul, uint32_t add, int shift)
{
    rows::scaleFixed(d, n, mul, add, shift);
}
void andBase(uint8_t* d, const uint8_t* s, int n, uint8_t top)
{
    rows::andOf(d, s, n, top);
}
void orBase(uint8_t* d, const uint8_t* s, int n, uint8_t top)
{
    rows::orOf(d, s, n, top);
}
void xorBase(uint8_t* d, const uint8_t* s, int n, uint8_t top)
{
    rows::xorOf(d, s, n, top);
}
void addFloatBase(float* d, const float* s, int n)
{
    rows::addFloat(d, s, n);
}
void subFloatBase(float* d, const float* s, int n)
{
    rows::subFloat(d, s, n);
}

const PointKernels kBase
    = {addBase<uint8_t>, subBase<uint8_t>, diffBase<uint8_t>, addBase<uint16_t>, subBase<uint16_t>, diffBase<uint16_t>,
        avgBase<uint8_t>, minBase<uint8_t>, maxBase<uint8_t>, avgBase<uint16_t>, minBase<uint16_t>, maxBase<uint16_t>,
        scaleBase<uint8_t>, scaleBase<uint16_t>, andBase, orBase, xorBase, addFloatBase, subFloatBase, "sse2"};

} // namespace

const PointKernels* sse2PointKernels()
{
    return &kBase;
}

} // namespace opxop
