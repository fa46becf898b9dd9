// Automatic classification of the objects in range.
//
// Each measurement is scaled so that its range covers 15 units; the objects
// are counted in a grid of 16 cells per measurement.  Dense regions of the
// grid (peaks of the smoothed counts that touch one another) become the
// seeds, widening the smoothing until no more regions than classes remain.
// The seeds are ordered by their first measurement and then, with
// iteration, refined by nearest-class assignment with a distance scaled by
// each class's spread.  All arithmetic of the classes is single precision,
// as the stored class numbers have always been computed.
#include "blob.h"
#include "classes.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace blob {

namespace {

constexpr int kCells = 16;
constexpr int kMaxPasses = 10;
constexpr int kMaxRadius = 3;
constexpr UINT kOutOfMemory = 20184;

struct Grid {
    int m = 1;
    int size = 16; // 16^m cells

    int coordinate(int cell, int k) const
    {
        for (int i = 0; i < k; ++i)
            cell /= kCells;
        return cell % kCells;
    }
    int index(const int* c) const
    {
        int cell = 0;
        for (int k = m - 1; k >= 0; --k)
            cell = cell * kCells + c[k];
        return cell;
    }
    // Calls f(cell) for every cell of the box of radius r around `centre`,
    // clipped at the grid's edges.
    template<typename F> void box(int centre, int r, F f) const
    {
        int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, c[3] = {0, 0, 0};
        for (int k = 0; k < m; ++k) {
            const int x = coordinate(centre, k);
            lo[k] = std::max(0, x - r);
            hi[k] = std::min(kCells - 1, x + r);
            c[k] = lo[k];
        }
        for (;;) {
            f(index(c));
            int k = 0;
            for (; k < m; ++k) {
                if (++c[k] <= hi[k])
                    break;
                c[k] = lo[k];
            }
            if (k == m)
                return;
        }
    }
};

// The smoothed counts are kept exactly, as integers scaled by L = 420^m
// (420 is divisible by every box width 1-7 of radii 0-3): equal densities
// must compare equal, for the peak test and for the order of the regions
// alike, whatever the order in which their cells were summed.
struct Region {
    int64_t smoothed = 0; // sum of the scaled smoothed values of its cells
    double mean[3] {};
    double square[3] {};
    int cells = 0;
};

// Whether region a is denser than region b (mean smoothed value).
bool denser(const Region& a, const Region& b)
{
    return static_cast<__int128>(a.smoothed) * b.cells > static_cast<__int128>(b.smoothed) * a.cells;
}

// The regions of the peak cells at radius r, numbered by their first cell
// in scan order.
std::vector<Region> regionsAt(const Grid& g, const std::vector<int64_t>& counts, int r)
{
    const size_t size = static_cast<size_t>(g.size);
    int64_t scale = 1;
    for (int k = 0; k < g.m; ++k)
        scale *= 420;
    std::vector<int64_t> smoothed(size, 0);
    for (int cell = 0; cell < g.size; ++cell) {
        int64_t sum = 0;
        int64_t inside = 0;
        g.box(cell, r, [&](int other) {
            sum += counts[static_cast<size_t>(other)];
            ++inside;
        });
        smoothed[static_cast<size_t>(cell)] = sum * (scale / inside);
    }
    std::vector<char> peak(size, 0);
    for (int cell = 0; cell < g.size; ++cell) {
        int64_t sum = 0;
        int64_t inside = 0;
        g.box(cell, r + 1, [&](int other) {
            sum += smoothed[static_cast<size_t>(other)];
            ++inside;
        });
        peak[static_cast<size_t>(cell)] = smoothed[static_cast<size_t>(cell)] * inside > sum ? 1 : 0;
    }
    std::vector<int> label(size, 0);
    std::vector<Region> regions;
    std::vector<int> stack;
    for (int first = 0; first < g.size; ++first) {
        if (!peak[static_cast<size_t>(first)] || label[static_cast<size_t>(first)])
            continue;
        regions.emplace_back();
        const int number = static_cast<int>(regions.size());
        Region& region = regions.back();
        label[static_cast<size_t>(first)] = number;
        stack.assign(1, first);
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            region.smoothed += smoothed[static_cast<size_t>(cell)];
            for (int k = 0; k < g.m; ++k) {
                const double x = g.coordinate(cell, k);
                region.mean[k] += x;
                region.square[k] += x * x;
            }
            ++region.cells;
            g.box(cell, 1, [&](int other) {
                if (peak[static_cast<size_t>(other)] && !label[static_cast<size_t>(other)]) {
                    label[static_cast<size_t>(other)] = number;
                    stack.push_back(other);
                }
            });
        }
        for (int k = 0; k < g.m; ++k) {
            region.mean[k] /= region.cells;
            region.square[k] /= region.cells;
        }
    }
    return regions;
}

// Largest mean smoothed value first; equal values keep their order.
void orderRegions(std::vector<Region>& regions)
{
    std::stable_sort(regions.begin(), regions.end(), denser);
}

void makeSeeds(Classification& c, std::vector<Region> regions, int k)
{
    orderRegions(regions);
    c.classes = std::min(static_cast<int>(regions.size()), k);
    for (int j = 0; j < c.classes; ++j) {
        const Region& region = regions[static_cast<size_t>(j)];
        for (int i = 0; i < c.measurements; ++i) {
            const float s = c.scale[i];
            const double variance = region.square[i] - region.mean[i] * region.mean[i];
            c.seedMean[j][i] = static_cast<float>(region.mean[i]) / s + c.minimum[i];
            c.seedDeviation[j][i] = variance > 0 ? static_cast<float>(std::sqrt(variance)) / s : 0.0f;
        }
    }
}

// The classes sorted by the mean of measurement 0, ascending; equal means
// keep their order.
void sortClasses(Classification& c)
{
    int order[kMaxClasses] {};
    for (int j = 0; j < c.classes; ++j)
        order[j] = j;
    std::stable_sort(order, order + c.classes, [&](int a, int b) { return c.seedMean[a][0] < c.seedMean[b][0]; });
    float means[kMaxClasses][3] {}, deviations[kMaxClasses][3] {};
    for (int j = 0; j < c.classes; ++j)
        for (int k = 0; k < 3; ++k) {
            means[j][k] = c.seedMean[order[j]][k];
            deviations[j][k] = c.seedDeviation[order[j]][k];
        }
    std::copy(&means[0][0], &means[0][0] + kMaxClasses * 3, &c.seedMean[0][0]);
    std::copy(&deviations[0][0], &deviations[0][0] + kMaxClasses * 3, &c.seedDeviation[0][0]);
}

// One pass of nearest-class assignment: whether a class number changed.
bool assignPass(
    const float* const* values, int n, WORD* out, Classification& c, float sums[][3], float squares[][3], int* members)
{
    bool changed = false;
    for (int j = 0; j < c.classes; ++j) {
        members[j] = 0;
        for (int k = 0; k < c.measurements; ++k)
            sums[j][k] = squares[j][k] = 0.0f;
    }
    for (int i = 0; i < n; ++i) {
        int best = 0;
        float bestDistance = 0.0f;
        for (int j = 0; j < c.classes; ++j) {
            float distance = 0.0f;
            for (int k = 0; k < c.measurements; ++k) {
                const float s = c.scale[k];
                const float d = s * (c.seedMean[j][k] - values[k][i]);
                float term = d * d;
                if (c.seedDeviation[j][k] > 0.0f)
                    term /= 3.0f * s * c.seedDeviation[j][k];
                distance += term;
            }
            if (j == 0 || distance < bestDistance) {
                best = j;
                bestDistance = distance;
            }
        }
        const WORD number = static_cast<WORD>(best + 1);
        if (out[i] != number)
            changed = true;
        out[i] = number;
        for (int k = 0; k < c.measurements; ++k) {
            sums[best][k] += values[k][i];
            squares[best][k] += values[k][i] * values[k][i];
        }
        ++members[best];
    }
    return changed;
}

void recomputeClasses(const float* const* values, int n, const WORD* out, Classification& c, float sums[][3],
    float squares[][3], const int* members)
{
    for (int j = 0; j < c.classes; ++j)
        for (int k = 0; k < c.measurements; ++k) {
            if (members[j] >= 2) {
                const float mean = sums[j][k] / static_cast<float>(members[j]);
                const float variance = squares[j][k] / static_cast<float>(members[j]) - mean * mean;
                c.seedMean[j][k] = mean;
                c.seedDeviation[j][k] = variance > 0.0f ? std::sqrt(variance) : 0.0f;
            } else if (members[j] == 1) {
                float value = 0.0f;
                for (int i = 0; i < n; ++i)
                    if (out[i] == j + 1)
                        value = values[k][i];
                c.seedMean[j][k] = value;
                c.seedDeviation[j][k] = 0.0f;
            } else {
                c.seedMean[j][k] = 0.0f;
                c.seedDeviation[j][k] = 0.0f;
            }
        }
}

void refine(const float* const* values, int n, WORD* out, Classification& c, bool iterate)
{
    std::fill(out, out + n, WORD {0});
    float sums[kMaxClasses][3] {}, squares[kMaxClasses][3] {};
    int members[kMaxClasses] {};
    for (;;) {
        const bool changed = assignPass(values, n, out, c, sums, squares, members);
        ++c.passes;
        if (!iterate)
            return;
        recomputeClasses(values, n, out, c, sums, squares, members);
        if (!changed || c.passes >= kMaxPasses)
            return;
    }
}

} // namespace

Classification classifyDetailed(const float* const* values, int m, WORD* out, int n, int k, bool iterate)
{
    Classification c;
    if (m < 1 || m > 3 || k < 1 || n < k || !values)
        return c;
    for (int i = 0; i < m; ++i)
        if (!values[i])
            return c;
    k = std::min(k, kMaxClasses);
    c.measurements = m;
    try {
        for (int i = 0; i < m; ++i) {
            // NaN takes no part in the range (and lands in cell 0).
            float lo = 0.0f, hi = 0.0f;
            bool any = false;
            for (int j = 0; j < n; ++j) {
                const float v = values[i][j];
                if (std::isnan(v))
                    continue;
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
            c.minimum[i] = lo;
            c.scale[i] = hi > lo ? 15.0f / (hi - lo) : 1.0f;
        }
        Grid g;
        g.m = m;
        g.size = m == 1 ? 16 : m == 2 ? 256 : 4096;
        std::vector<int64_t> counts(static_cast<size_t>(g.size), 0);
        c.cells.resize(static_cast<size_t>(n) * static_cast<size_t>(m));
        for (int j = 0; j < n; ++j) {
            int cell[3] = {0, 0, 0};
            for (int i = 0; i < m; ++i) {
                const float x = c.scale[i] * (values[i][j] - c.minimum[i]);
                // NaN and anything outside the range land on the edges.
                cell[i] = x >= static_cast<float>(kCells - 1) ? kCells - 1 : x >= 0.0f ? static_cast<int>(x) : 0;
                c.cells[static_cast<size_t>(j) * static_cast<size_t>(m) + static_cast<size_t>(i)] = cell[i];
            }
            ++counts[static_cast<size_t>(g.index(cell))];
        }
        for (int r = 0; r <= kMaxRadius; ++r) {
            std::vector<Region> regions = regionsAt(g, counts, r);
            const int p = static_cast<int>(regions.size());
            if (p >= k || r == 0)
                makeSeeds(c, std::move(regions), k);
            if (k >= p)
                break;
        }
        sortClasses(c);
        if (out && c.classes > 0)
            refine(values, n, out, c, iterate);
    } catch (const std::bad_alloc&) {
        c.classes = 0;
        c.noMemory = true;
    }
    return c;
}

int ClassifyValues(const float* const* values, int m, WORD* classes, int n, int k, int iterate)
{
    const Classification c = classifyDetailed(values, m, classes, n, k, iterate != 0);
    if (c.noMemory)
        messageBox(tool().mainWindow, kOutOfMemory, MB_OK | MB_ICONEXCLAMATION);
    return c.classes;
}

namespace {

// The in-range objects of the record's sets, range by range, in object
// order: (set, object) pairs.
struct ObjectRef {
    LONG set;
    LONG object;
};

std::vector<ObjectRef> inRangeObjects(const CountState& record)
{
    std::vector<ObjectRef> list;
    const int ranges = std::clamp<int>(record.rangeCount, 0, kRanges);
    for (int r = 0; r < ranges; ++r) {
        const LONG set = record.sets[r];
        if (!validSet(set))
            continue;
        const LONG n = OpxBlbObjectCount(set);
        for (LONG object = 0; object < n; ++object) {
            LONG flags = 0;
            if (OpxBlbObjectAttr(set, 7, object, 0, &flags) >= 0 && (flags & OPXBLB_FLAG_OUT) == 0)
                list.push_back({set, object});
        }
    }
    return list;
}

} // namespace

int ClassifyObjects(CountState* record, const int* ids, int m, int k, int iterate)
{
    if (!record)
        return 0;
    std::vector<ObjectRef> objects;
    std::vector<WORD> classes;
    std::vector<std::vector<float>> values;
    int made = 0;
    try {
        objects = inRangeObjects(*record);
        const int n = static_cast<int>(std::min<size_t>(objects.size(), 0x7FFFFFFF));
        classes.assign(objects.size(), 0);
        bool valid = ids && m >= 1 && m <= 3 && k >= 1 && n >= k;
        for (int i = 0; valid && i < m; ++i)
            valid = ids[i] >= 0 && ids[i] < kMeas;
        if (valid) {
            values.assign(static_cast<size_t>(m), std::vector<float>(objects.size(), 0.0f));
            for (int i = 0; i < m; ++i) {
                // A value that cannot be taken is given the smallest value
                // taken, so that it neither stretches the scale nor forms a
                // class of its own far from the others.
                std::vector<char> failed(objects.size(), 0);
                float smallest = 0.0f;
                bool any = false;
                for (size_t j = 0; j < objects.size(); ++j) {
                    double v = 0.0;
                    if (OpxBlbMeasure(objects[j].set, ids[i], objects[j].object, &v) == 0 && std::isfinite(v)) {
                        const float f = static_cast<float>(v);
                        values[static_cast<size_t>(i)][j] = f;
                        smallest = any ? std::min(smallest, f) : f;
                        any = true;
                    } else {
                        failed[j] = 1;
                    }
                }
                for (size_t j = 0; j < objects.size(); ++j)
                    if (failed[j])
                        values[static_cast<size_t>(i)][j] = smallest;
            }
            const float* arrays[3] = {nullptr, nullptr, nullptr};
            for (int i = 0; i < m; ++i)
                arrays[i] = values[static_cast<size_t>(i)].data();
            WaitCursor wait;
            made = ClassifyValues(arrays, m, classes.data(), n, k, iterate);
        }
    } catch (const std::bad_alloc&) {
        messageBox(tool().mainWindow, kOutOfMemory, MB_OK | MB_ICONEXCLAMATION);
        made = 0;
    }
    for (size_t j = 0; j < objects.size(); ++j) {
        const LONG number = made > 0 && j < classes.size() ? classes[j] : 0;
        OpxBlbObjectAttr(objects[j].set, 16, objects[j].object, number, nullptr);
    }
    return made;
}

} // namespace blob
