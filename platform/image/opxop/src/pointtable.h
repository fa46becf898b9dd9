// The table of the pointwise row kernels as the plain loops of
// pointkernels.h give it, for the kernel file of each instruction set
// (pointkernels_sse2.cpp, pointkernels_avx2.cpp), which puts the kernels it
// writes out itself in place of some.  `Tag` is a type of that file's own:
// each file keeps its own copy of every loop, compiled for its set.
#pragma once

#include "pointkernels.h"

#include <cstdint>

namespace opxop::pointtable {

template<class Tag, typename T> void add(T* d, const T* s, int n, T top)
{
    rows::addSat(d, s, n, top);
}
template<class Tag, typename T> void sub(T* d, const T* s, int n, T top)
{
    rows::subSat(d, s, n, top);
}
template<class Tag, typename T> void diff(T* d, const T* s, int n, T top)
{
    rows::diffAbs(d, s, n, top);
}
template<class Tag, typename T> void avg(T* d, const T* s, int n, T top)
{
    rows::avgUp(d, s, n, top);
}
template<class Tag, typename T> void min(T* d, const T* s, int n, T top)
{
    rows::minOf(d, s, n, top);
}
template<class Tag, typename T> void max(T* d, const T* s, int n, T top)
{
    rows::maxOf(d, s, n, top);
}
template<class Tag, typename T> void scale(T* d, int n, uint32_t mul, uint32_t add, int shift)
{
    rows::scaleFixed(d, n, mul, add, shift);
}
template<class Tag> void andBytes(uint8_t* d, const uint8_t* s, int n, uint8_t top)
{
    rows::andOf(d, s, n, top);
}
template<class Tag> void orBytes(uint8_t* d, const uint8_t* s, int n, uint8_t top)
{
    rows::orOf(d, s, n, top);
}
template<class Tag> void xorBytes(uint8_t* d, const uint8_t* s, int n, uint8_t top)
{
    rows::xorOf(d, s, n, top);
}
template<class Tag> void addFloat(float* d, const float* s, int n)
{
    rows::addFloat(d, s, n);
}
template<class Tag> void subFloat(float* d, const float* s, int n)
{
    rows::subFloat(d, s, n);
}
template<class Tag, typename T> void backSub(T* d, const T* s, int n, double m, double black, double top)
{
    rows::backgroundSub(d, s, n, m, black, top);
}
template<class Tag, typename T> void backDiv(T* d, const T* s, int n, double m, double black, double top)
{
    rows::backgroundDiv(d, s, n, m, black, top);
}

// Every kernel the plain loop.
template<class Tag> constexpr PointKernels plain(const char* name)
{
    return {add<Tag, uint8_t>, sub<Tag, uint8_t>, diff<Tag, uint8_t>, add<Tag, uint16_t>, sub<Tag, uint16_t>,
        diff<Tag, uint16_t>, avg<Tag, uint8_t>, min<Tag, uint8_t>, max<Tag, uint8_t>, avg<Tag, uint16_t>,
        min<Tag, uint16_t>, max<Tag, uint16_t>, scale<Tag, uint8_t>, scale<Tag, uint16_t>, andBytes<Tag>, orBytes<Tag>,
        xorBytes<Tag>, addFloat<Tag>, subFloat<Tag>, backSub<Tag, uint8_t>, backDiv<Tag, uint8_t>,
        backSub<Tag, uint16_t>, backDiv<Tag, uint16_t>, name};
}

} // namespace opxop::pointtable
