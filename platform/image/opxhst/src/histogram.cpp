// Histograms of areas.  Row bands count into tables of bins that they
// borrow, one per band running at once; the tables are added at the end
// (integer counts: the sums do not depend on the threads).  The bin of an
// integer sample is one multiply and one shift: floor(v x bins / 2^bits).
#include "opxhst.h"
#include "scan.h"
#include "opxop.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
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

// Tables of counts that bands borrow: a band takes a free table, counts
// into it and gives it back, so there are only as many tables as bands
// run at once, however small the bands.  Counts are integers, so which
// band added into which table does not change their sums.
class Tables {
public:
    // `ready` tables are made at once, in one block: one per thread that
    // will run bands.  They start on cache lines of their own, with a line
    // between them, so that threads counting into neighbouring tables never
    // write to the same line.  A table is cleared by the first band that
    // takes it, on that band's thread and into that thread's cache, not
    // all on the caller.
    Tables(size_t entries, int ready)
        : m_entries(entries)
        , m_stride((entries + 15) / 16 * 16 + 16)
        , m_block(new uint32_t[m_stride * size_t(std::max(ready, 1)) + 16])
    {
        uint32_t* first = m_block.get() + ((64 - (reinterpret_cast<uintptr_t>(m_block.get()) & 63)) & 63) / 4;
        for (int k = 0; k < std::max(ready, 1); ++k)
            m_free.push_back({first + size_t(k) * m_stride, false});
    }

    uint32_t* take()
    {
        Table t {};
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_free.empty()) {
                m_all.push_back(std::make_unique<uint32_t[]>(m_entries)); // zeroed
                m_used.push_back(m_all.back().get());
                return m_all.back().get();
            }
            t = m_free.back();
            m_free.pop_back();
            if (!t.cleared)
                m_used.push_back(t.counts);
        }
        if (!t.cleared)
            std::fill(t.counts, t.counts + m_entries, 0u);
        return t.counts;
    }

    void give(uint32_t* t)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_free.push_back({t, true});
    }

    // out[i] += the sum of entry i + k x bins of every table that was
    // taken, k < ways; over the pool in runs of bins.
    void addInto(std::vector<uint64_t>& out, int ways) const
    {
        const int n = int(out.size());
        constexpr int kRun = 4096;
        vtimg::forEachBand(n, n >= 4 * kRun ? kRun : n, [&](int, int i0, int i1) {
            uint64_t* o = out.data();
            for (const uint32_t* table : m_used)
                for (int k = 0; k < ways; ++k) {
                    const uint32_t* t = table + size_t(k) * size_t(n);
                    for (int i = i0; i < i1; ++i)
                        o[i] += t[i];
                }
        });
    }

private:
    struct Table {
        uint32_t* counts;
        bool cleared;
    };
    size_t m_entries;
    size_t m_stride;
    std::unique_ptr<uint32_t[]> m_block; // not cleared here
    std::mutex m_lock;
    std::vector<std::unique_ptr<uint32_t[]>> m_all;
    std::vector<Table> m_free;
    std::vector<const uint32_t*> m_used;
};

// The bin of an integer sample among `bins`: floor(v x bins / 2^bits),
// samples above the range (12 bits) in the last bin.
template<typename P> auto binOfValue(int bins)
{
    return [nb = uint64_t(bins)](uint32_t v) {
        constexpr int bits = rangeBits<P>();
        if constexpr (bits == 12)
            v = std::min<uint32_t>(v, uint32_t(P::maxValue));
        return size_t((uint64_t(v) * nb) >> bits);
    };
}

// Rows y, y + q, y + 2q and y + 3q for y0 <= y < y0 + q of a one-channel
// area, every pixel, counted in turn into one table.
template<typename P, typename Bin> void countRows(const AreaView& a, int y0, int q, uint32_t* hp, Bin binOf)
{
    using T = typename P::Sample;
    for (int y = y0; y < y0 + q; ++y) {
        const T* r0 = a.row<const T>(y);
        const T* r1 = a.row<const T>(y + q);
        const T* r2 = a.row<const T>(y + 2 * q);
        const T* r3 = a.row<const T>(y + 3 * q);
        int x = 0;
        if constexpr (sizeof(T) == 2) {
            // Four samples of each row in one 64-bit read: a quarter of the
            // loads, the table's increments in the same order.
            for (; x + 4 <= a.width; x += 4) {
                uint64_t s0, s1, s2, s3;
                std::memcpy(&s0, r0 + x, 8);
                std::memcpy(&s1, r1 + x, 8);
                std::memcpy(&s2, r2 + x, 8);
                std::memcpy(&s3, r3 + x, 8);
                for (int i = 0; i < 4; ++i) {
                    ++hp[binOf(uint32_t(s0 & 0xFFFF))];
                    ++hp[binOf(uint32_t(s1 & 0xFFFF))];
                    ++hp[binOf(uint32_t(s2 & 0xFFFF))];
                    ++hp[binOf(uint32_t(s3 & 0xFFFF))];
                    s0 >>= 16;
                    s1 >>= 16;
                    s2 >>= 16;
                    s3 >>= 16;
                }
            }
        }
        for (; x < a.width; ++x) {
            ++hp[binOf(r0[x])];
            ++hp[binOf(r1[x])];
            ++hp[binOf(r2[x])];
            ++hp[binOf(r3[x])];
        }
    }
}

template<typename P> vtimg::Status countArea(const AreaView& a, int bins, std::vector<uint64_t>& out)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    out.assign(size_t(bins) * C, 0);
    const int h = a.height, w = a.width;
    // A table holds 32-bit counts: past 2^32 - 1 samples, bands count into
    // their own tables (merged one by one).
    const bool shared = int64_t(w) * h * C < (int64_t(1) << 32);
    const int band = shared ? vtimg::bandRows(h, int64_t(w) * C * int64_t(sizeof(T))) : 1;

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

    // Tables of one channel up to 16384 bins count four ways in turn
    // (sub-tables side by side), so that neighbouring equal values do not
    // wait on each other's increments; larger tables would no longer stay
    // in the cache four times over, and count four rows of a band (or
    // under a mask, the quarters of a span) in turn instead.
    const int ways = C == 1 && !P::isFloat && bins <= 16384 ? 4 : 1;
    Tables tables(size_t(bins) * C * size_t(ways), std::min(vtimg::poolThreads(), vtimg::bandCount(h, band)));
    std::mutex merging;
    vtimg::forEachBand(h, band, [&](int, int y0, int y1) {
        uint32_t* hp = tables.take();
        RowCover cover;
        if constexpr (C == 1 && !P::isFloat) {
            // One large table over whole rows: four rows a quarter of the
            // band apart in turn, so that the increments that follow each
            // other are of pixels far apart, rarely equal, and each row is
            // read from start to end.
            if (ways == 1 && !a.shape) {
                const int q = (y1 - y0) / 4;
                if (bins == 1 << rangeBits<P>() && rangeBits<P>() != 12)
                    countRows<P>(a, y0, q, hp, [](uint32_t v) { return size_t(v); });
                else
                    countRows<P>(a, y0, q, hp, binOfValue<P>(bins));
                y0 += 4 * q;
            }
        }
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
                    const auto binOf = binOfValue<P>(bins);
                    if (C == 1 && ways == 4) {
                        uint32_t* h0 = hp;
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
                    } else if (C == 1) {
                        // One large table, under a mask or in the rows
                        // left over: four quarters of the span in turn.
                        const int q = (x1 - x0) / 4;
                        const T* r0 = row + x0;
                        for (int i = 0; i < q; ++i) {
                            ++hp[binOf(r0[i])];
                            ++hp[binOf(r0[q + i])];
                            ++hp[binOf(r0[2 * q + i])];
                            ++hp[binOf(r0[3 * q + i])];
                        }
                        for (int x = x0 + 4 * q; x < x1; ++x)
                            ++hp[binOf(row[x])];
                    } else {
                        for (int x = x0; x < x1; ++x)
                            for (int c = 0; c < C; ++c)
                                ++hp[size_t(c) * size_t(bins) + binOf(row[x * C + c])];
                    }
                }
            });
        }
        if (shared) {
            tables.give(hp);
            return;
        }
        // Counted alone: added now and cleared for the next band.
        std::lock_guard<std::mutex> g(merging);
        for (size_t i = 0; i < out.size(); ++i) {
            for (int k = 0; k < ways; ++k)
                out[i] += hp[size_t(k) * out.size() + i];
        }
        std::fill(hp, hp + out.size() * size_t(ways), 0u);
        tables.give(hp);
    });
    if (shared)
        tables.addInto(out, ways);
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
                const uint64_t v
                    = depth == 0 ? narrow[size_t(i)] : std::min<uint64_t>(wide[size_t(i)], (1u << bits) - 1);
                ++counts[size_t(i % 3) * size_t(bins) + size_t((v * uint64_t(bins)) >> bits)];
            }
        });
    }
    return vtimg::Status::ok();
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
    // The core's level count, except that a bilevel area has two levels.
    if (levels != (type == IMC_BILEVEL ? 2 : CorImgTypeLevels(int(type))))
        return COR_ERR_BAD_PARAMETER;
    return histogramInto(area, counts, levels, false, (flags & 2) ? OPX_MODEL_HSI : 0);
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
