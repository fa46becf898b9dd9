// Reading areas for the histogram library: covered spans of a row and the
// value range of an area, in row bands.
#pragma once

#include "opxhst.h"
#include "vtimg/areaview.h"
#include "vtimg/pixeltraits.h"
#include "vtimg/status.h"
#include "vtimg/threadpool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace opxhst {

using vtimg::AreaView;
using vtimg::RowCover;

// f(x0, x1) for the covered half-open spans of row y.
template<typename F> inline void forSpans(const AreaView& a, RowCover& cover, int y, F&& f)
{
    if (!a.shape) {
        f(0, a.width);
        return;
    }
    for (const auto& sp : cover.get(a, y, a.width))
        f(sp.first, sp.end);
}

// Sums of the covered samples of an area, per band merged in band order.
struct Moments {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    double sum = 0;
    double sumSq = 0;
    int64_t pixels = 0;
    int64_t samples = 0;

    void merge(const Moments& o)
    {
        min = std::min(min, o.min);
        max = std::max(max, o.max);
        sum += o.sum;
        sumSq += o.sumSq;
        pixels += o.pixels;
        samples += o.samples;
    }
};

template<typename P> Moments momentsOf(const AreaView& a, bool withSums)
{
    using T = typename P::Sample;
    constexpr int C = P::channels;
    const int h = a.height, w = a.width;
    const int band = vtimg::bandRows(h, int64_t(w) * C * int64_t(sizeof(T)));
    std::vector<Moments> part(size_t(vtimg::bandCount(h, band)));
    vtimg::forEachBand(h, band, [&](int b, int y0, int y1) {
        Moments m;
        RowCover cover;
        for (int y = y0; y < y1; ++y) {
            const T* row = a.row<const T>(y);
            forSpans(a, cover, y, [&](int x0, int x1) {
                // Floating point starts from the infinities, so that an area
                // of +-infinity reports them; integers from their limits.
                T lo = std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity()
                                                            : std::numeric_limits<T>::max();
                T hi = std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity()
                                                            : std::numeric_limits<T>::lowest();
                double s = 0, sq = 0;
                int64_t nan = 0;
                for (int i = x0 * C; i < x1 * C; ++i) {
                    const T v = row[i];
                    if constexpr (P::isFloat)
                        if (std::isnan(v)) {
                            ++nan;
                            continue;
                        }
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    if (withSums) {
                        s += double(v);
                        sq += double(v) * double(v);
                    }
                    ++m.samples;
                }
                if (x1 > x0 && lo <= hi) {
                    m.min = std::min(m.min, double(lo));
                    m.max = std::max(m.max, double(hi));
                }
                m.sum += s;
                m.sumSq += sq;
                // A NaN pixel holds no value: it is no pixel of the count
                // either (floating point has one channel).
                m.pixels += x1 - x0 - nan;
            });
        }
        part[size_t(b)] = m;
    });
    Moments all;
    for (const Moments& m : part)
        all.merge(m);
    return all;
}

// Bilevel areas through the core's row access.
inline Moments bitMoments(const AreaView& a)
{
    Moments m;
    std::vector<uint8_t> row(size_t(CorImgLineBytes(a.width, IMC_BILEVEL)) + 1);
    RowCover cover;
    for (int y = 0; y < a.height; ++y) {
        if (CorImgReadRow(a.area, y, row.data(), 0) != 0)
            break;
        forSpans(a, cover, y, [&](int x0, int x1) {
            for (int x = x0; x < x1; ++x) {
                const double v = (row[size_t(x >> 3)] >> (7 - (x & 7))) & 1;
                m.min = std::min(m.min, v);
                m.max = std::max(m.max, v);
                m.sum += v;
                m.sumSq += v;
                ++m.samples;
                ++m.pixels;
            }
        });
    }
    return m;
}

template<typename P> void valueRange(const AreaView& a, double out[2])
{
    const Moments m = momentsOf<P>(a, false);
    out[0] = m.samples ? m.min : 0;
    out[1] = m.samples ? m.max : 0;
}

vtimg::Status histogramOf(CORAREA area, int bins, std::vector<uint64_t>& counts, int& channels);
vtimg::Status modelHistogramOf(CORAREA area, int model, int bins, std::vector<uint64_t>& counts);

} // namespace opxhst
