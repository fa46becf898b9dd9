// Counting an area into objects: each row becomes runs of in-range pixels
// (a row kernel chosen once by pixel type), runs are joined by union-find
// with the runs of the row above, rows in bands over the pool; the bands'
// trees are then joined across band edges and flattened.
//
// Every link points a tree at the smaller run index, and runs are numbered
// in scan order, so a tree's root is its first run: objects are numbered in
// the scan order of their first pixel whatever the number of threads.
#include "blbset.h"

#include <vtimg/areaview.h>
#include <vtimg/pixeltraits.h>
#include <vtimg/threadpool.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace opxblb {

namespace {

// The in-range test of one pixel type over one row: out[x] = 1 or 0.
using MaskRowFn
    = void (*)(const void* row, int bitOffset, int width, const double* ranges, int rangeCount, uint8_t* out);

template<typename T> struct IntBounds {
    T lo, range; // in range when T(v - lo) <= range
    bool empty;
};

template<typename T> IntBounds<T> intBounds(double lo, double hi, double top)
{
    const double l = std::max(0.0, std::ceil(lo));
    const double h = std::min(top, std::floor(hi));
    if (!(l <= h))
        return {0, 0, true};
    return {T(l), T(h - l), false};
}

template<typename P>
void maskRow(const void* rowPtr, int bitOffset, int width, const double* r, int rangeCount, uint8_t* out)
{
    using S = typename P::Sample;
    if constexpr (P::packedBits) {
        const auto* row = static_cast<const uint8_t*>(rowPtr);
        const bool zeroIn = r[0] <= 0 && 0 <= r[1];
        const bool oneIn = r[0] <= 1 && 1 <= r[1];
        for (int x = 0; x < width; ++x) {
            const int bit = bitOffset + x;
            const bool v = (row[bit >> 3] >> (7 - (bit & 7))) & 1;
            out[x] = uint8_t(v ? oneIn : zeroIn);
        }
    } else if constexpr (P::isFloat) {
        const auto* row = static_cast<const S*>(rowPtr);
        const float lo = float(r[0]), hi = float(r[1]);
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t((row[x] >= lo) & (row[x] <= hi));
    } else if constexpr (P::channels == 1) {
        const auto* row = static_cast<const S*>(rowPtr);
        const IntBounds<S> b = intBounds<S>(r[0], r[1], P::maxValue);
        if (b.empty) {
            std::memset(out, 0, size_t(width));
            return;
        }
        const S lo = b.lo, range = b.range;
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t(S(row[x] - lo) <= range);
    } else {
        const auto* row = static_cast<const S*>(rowPtr);
        if (rangeCount >= 3) {
            IntBounds<S> b[3];
            for (int c = 0; c < 3; ++c)
                b[c] = intBounds<S>(r[2 * c], r[2 * c + 1], P::maxValue);
            if (b[0].empty || b[1].empty || b[2].empty) {
                std::memset(out, 0, size_t(width));
                return;
            }
            for (int x = 0; x < width; ++x)
                out[x] = uint8_t((S(row[3 * x] - b[0].lo) <= b[0].range) & (S(row[3 * x + 1] - b[1].lo) <= b[1].range)
                    & (S(row[3 * x + 2] - b[2].lo) <= b[2].range));
        } else {
            // One range on a colour image: the mean of the three channels.
            const double lo = r[0] * 3, hi = r[1] * 3;
            for (int x = 0; x < width; ++x) {
                const double sum = double(row[3 * x]) + row[3 * x + 1] + row[3 * x + 2];
                out[x] = uint8_t((sum >= lo) & (sum <= hi));
            }
        }
    }
}

// Runs of a 0/1 byte row, whole words of eight equal bytes skipped at once.
void runsOfMask(const uint8_t* m, int width, int y, int xOffset, std::vector<Run>& out)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    int x = 0;
    while (x < width) {
        uint64_t w;
        while (x + 8 <= width && (std::memcpy(&w, m + x, 8), w == 0))
            x += 8;
        while (x < width && !m[x])
            ++x;
        if (x >= width)
            break;
        const int s = x;
        while (x + 8 <= width && (std::memcpy(&w, m + x, 8), w == kOnes))
            x += 8;
        while (x < width && m[x])
            ++x;
        out.push_back(Run {y, s + xOffset, x - 1 + xOffset});
    }
}

struct Forest {
    std::vector<uint32_t> parent;
    uint32_t find(uint32_t i)
    {
        uint32_t r = i;
        while (parent[r] != r)
            r = parent[r];
        while (parent[i] != r) {
            const uint32_t n = parent[i];
            parent[i] = r;
            i = n;
        }
        return r;
    }
    void join(uint32_t a, uint32_t b)
    {
        a = find(a);
        b = find(b);
        if (a < b)
            parent[b] = a;
        else if (b < a)
            parent[a] = b;
    }
};

// Joins the runs [a0, a1) of one row (in `ra`, tree nodes from `oa` on)
// with the touching runs [b0, b1) of the next (in `rb`, nodes from `ob`
// on); both are sorted by column.  `reach` is 1 for 8-connectivity.
void joinRows(const Run* ra, uint32_t a0, uint32_t a1, uint32_t oa, const Run* rb, uint32_t b0, uint32_t b1,
    uint32_t ob, int reach, Forest& f)
{
    uint32_t i = a0, j = b0;
    while (i < a1 && j < b1) {
        const Run& a = ra[i];
        const Run& b = rb[j];
        if (a.x1 + reach < b.x0) {
            ++i;
            continue;
        }
        if (b.x1 + reach < a.x0) {
            ++j;
            continue;
        }
        f.join(oa + i, ob + j);
        if (a.x1 < b.x1)
            ++i;
        else
            ++j;
    }
}

struct Band {
    std::vector<Run> runs;
    std::vector<uint32_t> rowStart; // rows + 1 entries
    std::vector<uint32_t> parent;
};

} // namespace

int countArea(Set& s, CORAREA area)
{
    vtimg::AreaView v;
    if (!vtimg::describeArea(area, v))
        return OPXBLB_ERR_BAD_AREA;
    const int width = v.width;
    const int height = v.height;
    const AOISHAPE shape = v.shape;
    const RECT rect {v.left, v.top, v.left + width - 1, v.top + height - 1};

    const MaskRowFn kernel = vtimg::visitPixelType(v.type, [](auto px) -> MaskRowFn { return maskRow<decltype(px)>; });
    const int reach = s.connect8 ? 1 : 0;
    const double* ranges = s.ranges;
    const int rangeCount = s.rangeCount;

    // Bands of about 64 rows of 4096 pixels; the result does not depend on it.
    const int bandHeight = std::max(16, int(262144 / std::max(width, 1)));
    const int bands = vtimg::bandCount(height, bandHeight);
    std::vector<Band> out(static_cast<size_t>(bands));
    std::vector<int64_t> covered(static_cast<size_t>(bands), 0);

    vtimg::forEachBand(height, bandHeight, [&](int b, int y0, int y1) {
        Band& band = out[size_t(b)];
        std::vector<uint8_t> mask(size_t(width) + 8);
        std::vector<uint8_t> aoi;
        vtimg::RowCover cover;
        if (shape)
            aoi.resize(size_t(width));
        band.rowStart.reserve(size_t(y1 - y0) + 1);
        for (int y = y0; y < y1; ++y) {
            band.rowStart.push_back(uint32_t(band.runs.size()));
            kernel(v.row<const uint8_t>(y), v.bitOffset, width, ranges, rangeCount, mask.data());
            if (shape) {
                std::memset(aoi.data(), 0, aoi.size());
                for (const vtimg::RowCover::Span& sp : cover.get(v, y, width)) {
                    std::memset(aoi.data() + sp.first, 1, size_t(sp.end - sp.first));
                    covered[size_t(b)] += sp.end - sp.first;
                }
                for (int x = 0; x < width; ++x)
                    mask[size_t(x)] &= aoi[size_t(x)];
            } else {
                covered[size_t(b)] += width;
            }
            runsOfMask(mask.data(), width, v.top + y, v.left, band.runs);
        }
        band.rowStart.push_back(uint32_t(band.runs.size()));
        Forest f;
        f.parent.resize(band.runs.size());
        for (uint32_t i = 0; i < f.parent.size(); ++i)
            f.parent[i] = i;
        for (int r = 1; r < y1 - y0; ++r)
            joinRows(band.runs.data(), band.rowStart[size_t(r - 1)], band.rowStart[size_t(r)], 0, band.runs.data(),
                band.rowStart[size_t(r)], band.rowStart[size_t(r + 1)], 0, reach, f);
        band.parent = std::move(f.parent);
    });

    // Join the bands: one forest over the runs of all bands in order (no
    // copy of the runs themselves), linked across the band edges.
    size_t total = 0;
    std::vector<uint32_t> offset(size_t(bands) + 1, 0);
    for (int b = 0; b < bands; ++b) {
        offset[size_t(b)] = uint32_t(total);
        total += out[size_t(b)].runs.size();
    }
    offset[size_t(bands)] = uint32_t(total);
    Forest f;
    f.parent.reserve(total);
    for (int b = 0; b < bands; ++b) {
        Band& band = out[size_t(b)];
        const uint32_t o = offset[size_t(b)];
        for (uint32_t p : band.parent)
            f.parent.push_back(p + o);
        std::vector<uint32_t>().swap(band.parent);
    }
    for (int b = 1; b < bands; ++b) {
        const Band& prev = out[size_t(b - 1)];
        const Band& cur = out[size_t(b)];
        const size_t lastRow = prev.rowStart.size() - 2;
        joinRows(prev.runs.data(), prev.rowStart[lastRow], prev.rowStart[lastRow + 1], offset[size_t(b - 1)],
            cur.runs.data(), cur.rowStart[0], cur.rowStart[1], offset[size_t(b)], reach, f);
    }
    int64_t areaPixels = 0;
    for (int64_t c : covered)
        areaPixels += c;

    // Flatten in place: labels in the order of the roots (first runs in scan
    // order).  Every link points at a smaller index, so the node a run points
    // at already holds its tree's label.
    std::vector<uint32_t>& label = f.parent;
    uint32_t labels = 0;
    for (uint32_t i = 0; i < total; ++i) {
        const uint32_t p = label[i];
        label[i] = p == i ? labels++ : label[p];
    }
    std::vector<int64_t> areas(labels, 0);
    std::vector<uint8_t> drop(labels, 0);
    std::vector<uint32_t> runCount(labels, 0);
    for (int b = 0; b < bands; ++b) {
        const Band& band = out[size_t(b)];
        const uint32_t* l = label.data() + offset[size_t(b)];
        for (size_t i = 0; i < band.runs.size(); ++i) {
            const Run& r = band.runs[i];
            areas[l[i]] += r.x1 - r.x0 + 1;
            ++runCount[l[i]];
            if (s.border == 1 && (r.y == rect.top || r.y == rect.bottom || r.x0 == rect.left || r.x1 == rect.right))
                drop[l[i]] = 1;
        }
    }
    std::vector<uint32_t> newIndex(labels, UINT32_MAX);
    uint32_t kept = 0;
    for (uint32_t l = 0; l < labels; ++l)
        if (!drop[l] && areas[l] >= s.minSize)
            newIndex[l] = kept++;

    // Group the runs per object, keeping scan order inside each.
    std::vector<Object> objs(kept);
    uint32_t pos = 0;
    for (uint32_t l = 0; l < labels; ++l)
        if (newIndex[l] != UINT32_MAX) {
            Object& o = objs[newIndex[l]];
            o.first = pos;
            o.area = areas[l];
            pos += runCount[l];
        }
    std::vector<Run, UnsetAllocator<Run>> grouped(pos); // every run written below
    std::vector<uint32_t> fill(kept, 0);
    for (int b = 0; b < bands; ++b) {
        const Band& band = out[size_t(b)];
        const uint32_t* l = label.data() + offset[size_t(b)];
        for (size_t i = 0; i < band.runs.size(); ++i) {
            const uint32_t k = newIndex[l[i]];
            if (k == UINT32_MAX)
                continue;
            grouped[objs[k].first + fill[k]++] = band.runs[i];
        }
    }
    for (uint32_t k = 0; k < kept; ++k) {
        Object& o = objs[k];
        o.count = fill[k];
        describe(o, grouped.data() + o.first, o.count);
    }
    s.runs = std::move(grouped);
    s.objs = std::move(objs);
    s.areaBox = Box {rect.left, rect.top, rect.right, rect.bottom};
    s.areaPixels = areaPixels;
    s.typicalSize = 0; // a cluster estimate belongs to the objects it was made on
    s.clearMeasurements();
    return 0;
}

} // namespace opxblb
