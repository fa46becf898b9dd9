// OpxOpImageSpecial and OpxOpConstant: background correction.  The mean of
// the background over the covered pixels is taken first (one pass in
// bands), then every covered target pixel is corrected with it.
#include "driver.h"
#include "vtimg/exportguard.h"

namespace opxop {
namespace {

template<typename P> int subtractBackground(const Operands& o, void* progress)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    constexpr double top = P::maxValue;
    double mean[3];
    areaMeans<T, C>(o.src, o.width, o.height, o.dst.shape ? &o.dst : nullptr, mean);
    const double m0 = mean[0], m1 = mean[1], m2 = mean[2];
    return runSpans<T, T, C>(o, progress, [m0, m1, m2](T* d, const T* s, int, int n) {
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < C; ++c) {
                const double m = c == 0 ? m0 : c == 1 ? m1 : m2;
                d[i * C + c] = saturate<T>(double(d[i * C + c]) - double(s[i * C + c]) + m, top);
            }
    });
}

template<typename P> int divideBackground(const Operands& o, double black, void* progress)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    constexpr double top = P::maxValue;
    double mean[3];
    areaMeans<T, C>(o.src, o.width, o.height, o.dst.shape ? &o.dst : nullptr, mean);
    const double m0 = mean[0] - black, m1 = mean[1] - black, m2 = mean[2] - black;
    return runSpans<T, T, C>(o, progress, [m0, m1, m2, black](T* d, const T* s, int, int n) {
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < C; ++c) {
                const double m = c == 0 ? m0 : c == 1 ? m1 : m2;
                const double a = double(d[i * C + c]) - black;
                const double b = double(s[i * C + c]) - black;
                d[i * C + c] = saturate<T>(b > 0 ? a * m / b : a, top);
            }
    });
}

vtimg::Status openPair(CORAREA target, CORAREA background, Operands& o)
{
    if (!background)
        return COR_ERR_BAD_PARAMETER;
    if (vtimg::Status s = openOperands(target, background, o); !s)
        return s;
    if (baseType(o.dst.type) != baseType(o.src.type))
        return COR_ERR_BAD_TYPE;
    // Bilevel images have no background to speak of.
    if (o.dst.type == IMC_BILEVEL)
        return COR_ERR_BAD_TYPE;
    return vtimg::Status::ok();
}

} // namespace
} // namespace opxop

using namespace opxop;

VT_EXPORT int OpxOpImageSpecial(CORAREA target, CORAREA background, void* progress)
try {
    Operands o;
    if (vtimg::Status s = openPair(target, background, o); !s)
        return s.code();
    return vtimg::visitPixelType(o.dst.type, [&](auto px) { return subtractBackground<decltype(px)>(o, progress); });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxOpConstant(CORAREA target, CORAREA background, const double* blackLevel, void* progress)
try {
    Operands o;
    if (vtimg::Status s = openPair(target, background, o); !s)
        return s.code();
    const double black = blackLevel ? *blackLevel : 0.0;
    return vtimg::visitPixelType(
        o.dst.type, [&](auto px) { return divideBackground<decltype(px)>(o, black, progress); });
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
