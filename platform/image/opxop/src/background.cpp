// OpxOpImageSpecial and OpxOpConstant: background correction.  The mean of
// the background over the covered pixels is taken first (one pass in
// bands), then every covered target pixel is corrected with it: grey rows
// through the row kernels of the processor's table (pointkernels.h), colour
// and float rows sample by sample, with the same arithmetic in double.
#include "driver.h"
#include "pointkernels.h"
#include "vtimg/exportguard.h"

namespace opxop {
namespace {

// Sums of the covered samples per channel.  Integer samples are summed in
// integers, 65536 at a time in 32 bits (65536 x 65535 fits): the sums the
// double sums of areaMeans reach exactly while they stay below 2^53, so the
// mean is the same; float samples are summed in double as there.
template<typename T, int C> void spanSums(const T* row, int first, int end, uint64_t isum[3], double fsum[3])
{
    if constexpr (isFloatSample<T>) {
        double rs[3] = {0, 0, 0};
        for (int x = first; x < end; ++x)
            for (int c = 0; c < C; ++c)
                rs[c] += double(row[ptrdiff_t(x) * C + c]);
        for (int c = 0; c < C; ++c)
            fsum[c] += rs[c];
    } else if constexpr (C == 1) {
        for (int x0 = first; x0 < end; x0 += 65536) {
            const int x1 = std::min(end, x0 + 65536);
            uint32_t part = 0;
            for (int x = x0; x < x1; ++x)
                part += row[x];
            isum[0] += part;
        }
    } else {
        for (int x0 = first; x0 < end; x0 += 65536) {
            const int x1 = std::min(end, x0 + 65536);
            uint32_t part[3] = {0, 0, 0};
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < C; ++c)
                    part[c] += row[ptrdiff_t(x) * C + c];
            for (int c = 0; c < C; ++c)
                isum[c] += part[c];
        }
    }
}

// The means of areaMeans (driver.h), by the sums above.
template<typename T, int C> void backgroundMeans(const AreaView& a, int w, int h, const AreaView* other, double mean[3])
{
    const int band = vtimg::bandRows(h, int64_t(w) * C * int64_t(sizeof(T)));
    const int bands = vtimg::bandCount(h, band);
    std::vector<uint64_t> isums(size_t(bands) * 3, 0);
    std::vector<double> fsums(size_t(bands) * 3, 0.0);
    std::vector<int64_t> counts(size_t(bands), 0);
    vtimg::forEachBand(h, band, [&](int b, int y0, int y1) {
        RowCover cover;
        uint64_t is[3] = {0, 0, 0};
        double fs[3] = {0, 0, 0};
        int64_t n = 0;
        for (int y = y0; y < y1; ++y) {
            const T* row = a.row<const T>(y);
            for (const auto& sp : cover.get(a, y, w, other)) {
                spanSums<T, C>(row, sp.first, sp.end, is, fs);
                n += sp.end - sp.first;
            }
        }
        for (int c = 0; c < 3; ++c) {
            isums[size_t(b) * 3 + size_t(c)] = is[c];
            fsums[size_t(b) * 3 + size_t(c)] = fs[c];
        }
        counts[size_t(b)] = n;
    });
    uint64_t is[3] = {0, 0, 0};
    double fs[3] = {0, 0, 0};
    int64_t n = 0;
    for (int b = 0; b < bands; ++b) {
        for (int c = 0; c < 3; ++c) {
            is[c] += isums[size_t(b) * 3 + size_t(c)];
            fs[c] += fsums[size_t(b) * 3 + size_t(c)];
        }
        n += counts[size_t(b)];
    }
    for (int c = 0; c < 3; ++c) {
        const int k = c < C ? c : 0;
        const double sum = isFloatSample<T> ? fs[k] : double(is[k]);
        mean[c] = n ? sum / double(n) : 0.0;
    }
}

// The one-channel integer rows go through the kernel table (one call a
// span); colour and float rows run the same arithmetic sample by sample.
template<typename T> constexpr bool tableSample = std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>;

template<typename T> BackgroundRow<T> subRow(const PointKernels& k)
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return k.backSubU8;
    else
        return k.backSubU16;
}

template<typename T> BackgroundRow<T> divRow(const PointKernels& k)
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return k.backDivU8;
    else
        return k.backDivU16;
}

template<typename P> int subtractBackground(const Operands& o, void* progress)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    constexpr double top = P::maxValue;
    double mean[3];
    backgroundMeans<T, C>(o.src, o.width, o.height, o.dst.shape ? &o.dst : nullptr, mean);
    const double m0 = mean[0], m1 = mean[1], m2 = mean[2];
    if constexpr (C == 1 && tableSample<T>) {
        const BackgroundRow<T> row = subRow<T>(PointLevels::chosen());
        return runSpans<T, T, C>(o, progress, [row, m0](T* d, const T* s, int, int n) { row(d, s, n, m0, 0.0, top); });
    } else {
        return runSpans<T, T, C>(o, progress, [m0, m1, m2](T* d, const T* s, int, int n) {
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < C; ++c) {
                    const double m = c == 0 ? m0 : c == 1 ? m1 : m2;
                    d[i * C + c] = saturate<T>(double(d[i * C + c]) - double(s[i * C + c]) + m, top);
                }
        });
    }
}

template<typename P> int divideBackground(const Operands& o, double black, void* progress)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    constexpr double top = P::maxValue;
    double mean[3];
    backgroundMeans<T, C>(o.src, o.width, o.height, o.dst.shape ? &o.dst : nullptr, mean);
    const double m0 = mean[0] - black, m1 = mean[1] - black, m2 = mean[2] - black;
    if constexpr (C == 1 && tableSample<T>) {
        const BackgroundRow<T> row = divRow<T>(PointLevels::chosen());
        return runSpans<T, T, C>(
            o, progress, [row, m0, black](T* d, const T* s, int, int n) { row(d, s, n, m0, black, top); });
    } else {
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
