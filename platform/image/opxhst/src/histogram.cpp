// Histograms of areas.  Each row band counts into its own table of bins;
// the tables are added in band order at the end, so the counts do not
// depend on the threads.  The bin of an integer sample is one multiply and
// one shift: floor(v x bins / 2^bits).
#include "opxhst.h"
#include "scan.h"
#include "opxop.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace opxhst {
namespace {

// Bits of the stored range of a sample: values below 2^bits.
template<typename P> constexpr int rangeBits()
{
    if constexpr (P::bitsPerSample == 12)
        return 12;
    else
        return int(sizeof(typename P::Sample)) * 8;
}

template<typename P> vtimg::Status countArea(const AreaView& a, int bins, std::vector<uint64_t>& out)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    out.assign(size_t(bins) * C, 0);
    const int h = a.height, w = a.width;
    const int band = std::max(vtimg::bandRows(h, int64_t(w) * C * int64_t(sizeof(T))), (h + 15) / 16);
    const int bands = vtimg::bandCount(h, band);
    std::vector<std::vector<uint32_t>> partial(static_cast<size_t>(bands));

    double low = 0, high = 0;
    if constexpr (P::isFloat) {
        double range[2] = {0, 0};
        CorImgControl(a.image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        low = range[0];
        high = range[1];
        if (!(high > low)) {
            double mm[2];
            valueRange<P>(a, mm);
            low = mm[0];
            high = mm[1];
        }
    }
    const double scale = high > low ? bins / (high - low) : 0.0;

    // Small tables of one channel are counted four ways (merged per band).
    const bool split = C == 1 && !P::isFloat && bins <= 4096;
    vtimg::forEachBand(h, band, [&](int b, int y0, int y1) {
        std::vector<uint32_t>& hist = partial[size_t(b)];
        hist.assign(size_t(bins) * C, 0);
        uint32_t* hp = hist.data();
        std::vector<uint32_t> quad(split ? size_t(bins) * 4 : 0, 0);
        RowCover cover;
        for (int y = y0; y < y1; ++y) {
            const T* row = a.row<const T>(y);
            forSpans(a, cover, y, [&](int x0, int x1) {
                if constexpr (P::isFloat) {
                    for (int x = x0; x < x1; ++x) {
                        const double v = row[x];
                        if (std::isnan(v))
                            continue;
                        const double f = (v - low) * scale;
                        const int bin = f <= 0 ? 0 : f >= bins ? bins - 1 : int(f);
                        ++hp[bin];
                    }
                } else {
                    constexpr int bits = rangeBits<P>();
                    const uint64_t nb = uint64_t(bins);
                    auto binOf = [nb](uint32_t v) {
                        if constexpr (bits == 12)
                            v = std::min<uint32_t>(v, uint32_t(P::maxValue));
                        return size_t((uint64_t(v) * nb) >> bits);
                    };
                    if (C == 1 && split) {
                        // Four tables in turn: neighbouring equal values do
                        // not wait on each other's increments.
                        uint32_t* h0 = quad.data();
                        uint32_t* h1 = h0 + bins;
                        uint32_t* h2 = h1 + bins;
                        uint32_t* h3 = h2 + bins;
                        int x = x0;
                        for (; x + 4 <= x1; x += 4) {
                            ++h0[binOf(row[x])];
                            ++h1[binOf(row[x + 1])];
                            ++h2[binOf(row[x + 2])];
                            ++h3[binOf(row[x + 3])];
                        }
                        for (; x < x1; ++x)
                            ++h0[binOf(row[x])];
                        return;
                    }
                    for (int x = x0; x < x1; ++x)
                        for (int c = 0; c < C; ++c)
                            ++hp[size_t(c) * size_t(bins) + binOf(row[x * C + c])];
                }
            });
        }
        if (split)
            for (size_t i = 0; i < size_t(bins); ++i)
                hp[i] += quad[i] + quad[size_t(bins) + i] + quad[2 * size_t(bins) + i] + quad[3 * size_t(bins) + i];
    });
    for (const auto& hist : partial)
        for (size_t i = 0; i < hist.size(); ++i)
            out[i] += hist[i];
    return vtimg::Status::ok();
}

// Bilevel: counts of 0 and 1 through the core's row access.
vtimg::Status countBits(const AreaView& a, int bins, std::vector<uint64_t>& out)
{
    out.assign(size_t(bins), 0);
    std::vector<uint8_t> row(size_t(CorImgLineBytes(a.width, IMC_BILEVEL)) + 1);
    RowCover cover;
    for (int y = 0; y < a.height; ++y) {
        if (CorImgReadRow(a.area, y, row.data(), 0) != 0)
            return COR_ERR_BAD_LINE;
        forSpans(a, cover, y, [&](int x0, int x1) {
            for (int x = x0; x < x1; ++x)
                ++out[(row[size_t(x >> 3)] >> (7 - (x & 7))) & 1 ? size_t(bins - 1) : 0];
        });
    }
    return vtimg::Status::ok();
}

} // namespace

vtimg::Status histogramOf(CORAREA area, int bins, std::vector<uint64_t>& counts, int& channels)
{
    AreaView a;
    if (bins < 1)
        return COR_ERR_BAD_PARAMETER;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s;
    if (a.type == IMC_BILEVEL) {
        channels = 1;
        return countBits(a, bins, counts);
    }
    channels = vtimg::visitPixelType(a.type, [](auto px) { return decltype(px)::channels; });
    return vtimg::visitPixelType(a.type, [&](auto px) { return countArea<decltype(px)>(a, bins, counts); });
}

// Histograms of a colour area read in another colour model (HSI, HSV,
// YIQ): each row is converted (OPXOP32's row converter) and its covered
// pixels counted per channel.
vtimg::Status modelHistogramOf(CORAREA area, int model, int bins, std::vector<uint64_t>& counts)
{
    AreaView a;
    if (bins < 1 || model < 0 || model > OPX_MODEL_YIQ)
        return COR_ERR_BAD_PARAMETER;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s;
    const int depth = a.type == IMC_RGB ? 0 : a.type == IMC_RGB36 ? 100 : a.type == IMC_RGB48 ? 200 : -1;
    if (depth < 0)
        return COR_ERR_BAD_TYPE;
    const int bits = depth == 0 ? 8 : depth == 100 ? 12 : 16;
    counts.assign(size_t(bins) * 3, 0);
    std::vector<uint16_t> wide(size_t(a.width) * 3);
    std::vector<uint8_t> narrow(size_t(a.width) * 3);
    RowCover cover;
    for (int y = 0; y < a.height; ++y) {
        if (depth == 0)
            OpxOpConvertRow(narrow.data(), model, a.row<const uint8_t>(y), 0, a.width);
        else
            OpxOpConvertRow(wide.data(), depth + model, a.row<const uint16_t>(y), depth, a.width);
        forSpans(a, cover, y, [&](int x0, int x1) {
            for (int i = x0 * 3; i < x1 * 3; ++i) {
                const uint64_t v = depth == 0 ? narrow[size_t(i)] : std::min<uint64_t>(wide[size_t(i)], (1u << bits) - 1);
                ++counts[size_t(i % 3) * size_t(bins) + size_t((v * uint64_t(bins)) >> bits)];
            }
        });
    }
    return vtimg::Status::ok();
}

int levelsOf(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        return 2;
    case IMC_GRAY12:
    case IMC_RGB36:
        return 4096;
    case IMC_GRAY16:
    case IMC_RGB48:
    case IMC_FLOAT:
        return 65536;
    default:
        return 256;
    }
}

} // namespace opxhst

using namespace opxhst;

namespace {

template<typename Out> int histogramInto(CORAREA area, Out* counts, int bins, bool accumulate, int model = 0)
{
    if (!counts)
        return COR_ERR_BAD_PARAMETER;
    std::vector<uint64_t> h;
    int channels = 1;
    if (model != 0) {
        if (vtimg::Status s = modelHistogramOf(area, model, bins, h); !s)
            return s.code();
    } else if (vtimg::Status s = histogramOf(area, bins, h, channels); !s)
        return s.code();
    for (size_t i = 0; i < h.size(); ++i)
        counts[i] = accumulate ? Out(counts[i] + Out(h[i])) : Out(h[i]);
    return 0;
}

} // namespace

VT_EXPORT int OpxHstCompute(CORAREA area, DWORD* counts, int bins, int flags)
try {
    return histogramInto(area, counts, bins, flags & OPXHST_ACCUMULATE);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstComputeChannels(CORAREA area, DWORD* counts, int bins, int flags)
try {
    return histogramInto(area, counts, bins, flags & OPXHST_ACCUMULATE);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstComputeInt(CORAREA area, int* counts, int bins, int model)
try {
    return histogramInto(area, counts, bins, false, model);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstComputeDouble(CORAREA area, double* counts, int bins, int model)
try {
    return histogramInto(area, counts, bins, false, model);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstAreaHistogram(CORAREA area, double* counts, int bins, int flags)
try {
    return histogramInto(area, counts, bins, flags & OPXHST_ACCUMULATE);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstCumulative(CORAREA area, double* counts, int bins, int /*flags*/)
try {
    if (!counts)
        return COR_ERR_BAD_PARAMETER;
    std::vector<uint64_t> h;
    int channels = 1;
    if (vtimg::Status s = histogramOf(area, bins, h, channels); !s)
        return s.code();
    for (int c = 0; c < channels; ++c) {
        uint64_t run = 0;
        for (int i = 0; i < bins; ++i) {
            run += h[size_t(c) * size_t(bins) + size_t(i)];
            counts[size_t(c) * size_t(bins) + size_t(i)] = double(run);
        }
    }
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstLevels(CORAREA area, double* counts, int levels, int flags)
try {
    LONG type = -1;
    if (!area || CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0)
        return COR_ERR_BAD_PARAMETER;
    if (levels != levelsOf(int(type)))
        return COR_ERR_BAD_PARAMETER;
    return histogramInto(area, counts, levels, false, (flags & 2) ? OPX_MODEL_HSI : 0);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
