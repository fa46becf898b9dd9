// Separation of touching objects on a binary mask: the exact Euclidean
// distance map, seeds at its regional maxima and the flooding from them.
// The filter library's watershed and the object library's automatic split
// share it, so both cut the same objects in the same places:
//
//     const std::vector<uint32_t> d = vtimg::squaredDistance(mask.data(), w, h);
//     std::vector<int32_t> label;
//     vtimg::seedLabels(d, mask.data(), w, h, true, 0, label);
//     vtimg::floodFromSeeds(d, mask.data(), w, h, true, label);
//
// Why regional maxima and no neighbourhood rule: a pixel that is the largest
// of its 3 x 3 or 5 x 5 block is often a flat shoulder on the ridge between
// two discs, and seeding it cuts an island out of the neck.  A regional
// maximum is a plateau (of any size, pixels of equal distance connected)
// with no higher neighbour: one a disc, one a ridge of equal distances.
// The squared distances are whole numbers, so plateaus are exact; the
// rounding of a chamfer map would make false ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace vtimg {

// The distance of every pixel of a mask without background pixels: nothing
// is nearer than anything else, so the whole mask is one plateau.
constexpr uint32_t kNoBackground = std::numeric_limits<uint32_t>::max();

namespace watershed_detail {

// Calls f(j) for the neighbours of pixel i (4 or 8) inside the w x h grid.
template<typename F> inline void forNeighbours(size_t i, int w, int h, bool eight, F&& f)
{
    const int x = int(i % size_t(w)), y = int(i / size_t(w));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0))
                continue;
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < w && ny < h)
                f(size_t(ny) * size_t(w) + size_t(nx));
        }
}

} // namespace watershed_detail

// Squared Euclidean distance of every set pixel of `mask` (w x h, row after
// row, non-zero = object) to the nearest unset pixel; 0 on unset pixels.
// Outside the grid is not background.  Without any unset pixel every value
// is kNoBackground.  Values too large for 32 bits (distances beyond 65535)
// stay just below kNoBackground.  Two passes of the lower envelope of
// parabolas (Felzenszwalb and Huttenlocher): columns, then rows.
inline std::vector<uint32_t> squaredDistance(const uint8_t* mask, int w, int h)
{
    const size_t n = size_t(w) * size_t(h);
    std::vector<uint32_t> out(n, kNoBackground);
    if (n == 0)
        return out;
    constexpr int32_t kFar = -1; // a column without background
    // Vertical distance to the nearest background pixel of the column.
    std::vector<int32_t> g(n, kFar);
    for (int x = 0; x < w; ++x) {
        int32_t last = kFar;
        for (int y = 0; y < h; ++y) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!mask[i])
                last = y;
            g[i] = last == kFar ? kFar : y - last;
        }
        last = kFar;
        for (int y = h - 1; y >= 0; --y) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!mask[i])
                last = y;
            if (last != kFar && (g[i] == kFar || last - y < g[i]))
                g[i] = last - y;
        }
    }
    std::vector<int> v(size_t(w) + 1);
    std::vector<double> z(size_t(w) + 2);
    for (int y = 0; y < h; ++y) {
        const int32_t* row = g.data() + size_t(y) * size_t(w);
        auto f = [&](int q) { return int64_t(row[q]) * row[q]; };
        int k = -1;
        for (int q = 0; q < w; ++q) {
            if (row[q] == kFar)
                continue;
            if (k < 0) {
                k = 0;
                v[0] = q;
                z[0] = -std::numeric_limits<double>::infinity();
                z[1] = std::numeric_limits<double>::infinity();
                continue;
            }
            // z[0] is minus infinity, so the search stops at the first parabola.
            double s = 0;
            for (;; --k) {
                const int p = v[size_t(k)];
                s = double((f(q) + int64_t(q) * q) - (f(p) + int64_t(p) * p)) / double(2 * (q - p));
                if (s > z[size_t(k)])
                    break;
            }
            ++k;
            v[size_t(k)] = q;
            z[size_t(k)] = s;
            z[size_t(k) + 1] = std::numeric_limits<double>::infinity();
        }
        if (k < 0)
            continue; // no background in any column: the mask has none
        uint32_t* o = out.data() + size_t(y) * size_t(w);
        int j = 0;
        for (int q = 0; q < w; ++q) {
            while (z[size_t(j) + 1] < q)
                ++j;
            const int64_t dx = q - v[size_t(j)];
            const int64_t d = dx * dx + f(v[size_t(j)]);
            o[q] = d >= int64_t(kNoBackground) ? kNoBackground - 1 : uint32_t(d);
        }
    }
    return out;
}

// Labels (1, 2, ...) the seeds of the set pixels, 0 elsewhere; returns the
// number of seeds.  The seeds are the regional maxima of `d` (plateaus
// connected by 8 or 4 neighbours as `eight` says, with no higher
// neighbour), each plateau one seed.  A stop count e above 0 limits the
// erosion to e pixels: the pixels deeper than e (d above e squared) are
// seeds too and every connected part of them is one seed, so only a neck
// deeper than e keeps two seeds apart; maxima no deeper than e stay seeds
// of their own.
inline int seedLabels(const std::vector<uint32_t>& d, const uint8_t* mask, int w, int h, bool eight, int stop,
    std::vector<int32_t>& label)
{
    using watershed_detail::forNeighbours;
    const size_t n = d.size();
    const uint64_t deep = uint64_t(stop) * uint64_t(stop);
    // Most pixels lie on a slope: a higher neighbour rules them out at once,
    // and only the plateaus around the other pixels are followed.
    constexpr uint8_t kHigher = 1, kSeen = 2;
    std::vector<uint8_t> flag(n, 0), seed(n, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!mask[i])
                continue;
            const uint32_t v = d[i];
            bool higher = false;
            for (int dy = -1; dy <= 1 && !higher; ++dy) {
                const int ny = y + dy;
                if (ny < 0 || ny >= h)
                    continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    if (nx < 0 || nx >= w || (!eight && dx != 0 && dy != 0))
                        continue;
                    const size_t q = size_t(ny) * size_t(w) + size_t(nx);
                    if (mask[q] && d[q] > v) {
                        higher = true;
                        break;
                    }
                }
            }
            flag[i] = higher ? kHigher : 0;
        }
    std::vector<size_t> stack, plateau;
    for (size_t i = 0; i < n; ++i) {
        if (!mask[i] || flag[i])
            continue;
        bool top = true;
        plateau.assign(1, i);
        stack.assign(1, i);
        flag[i] |= kSeen;
        while (!stack.empty()) {
            const size_t c = stack.back();
            stack.pop_back();
            forNeighbours(c, w, h, eight, [&](size_t q) {
                if (mask[q] && d[q] == d[c] && !(flag[q] & kSeen)) {
                    top = top && !(flag[q] & kHigher);
                    flag[q] |= kSeen;
                    stack.push_back(q);
                    plateau.push_back(q);
                }
            });
        }
        if (top)
            for (size_t p : plateau)
                seed[p] = 1;
    }
    if (stop > 0)
        for (size_t i = 0; i < n; ++i)
            if (mask[i] && d[i] > deep)
                seed[i] = 1;
    label.assign(n, 0);
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!seed[i] || label[i])
            continue;
        label[i] = ++count;
        stack.assign(1, i);
        while (!stack.empty()) {
            const size_t c = stack.back();
            stack.pop_back();
            forNeighbours(c, w, h, eight, [&](size_t q) {
                if (seed[q] && !label[q]) {
                    label[q] = count;
                    stack.push_back(q);
                }
            });
        }
    }
    return count;
}

// Floods the set pixels from the seeds in `label`, deepest first and, among
// equal depths, in the order they were reached; every pixel reached takes
// the label of the pixel it was reached from.  Pixels of the mask that no
// seed reaches (parts without a seed) keep 0.  Depths up to about four
// million (distances up to 2048) go into one bucket per depth that occurs;
// deeper maps use a heap, which takes the pixels in the same order.
inline void floodFromSeeds(
    const std::vector<uint32_t>& d, const uint8_t* mask, int w, int h, bool eight, std::vector<int32_t>& label)
{
    using watershed_detail::forNeighbours;
    uint32_t top = 0;
    for (size_t i = 0; i < d.size(); ++i)
        if (mask[i])
            top = std::max(top, d[i]);
    if (top < (1u << 22)) {
        // The bucket of each depth that occurs, in rising order.
        std::vector<uint32_t> rank(size_t(top) + 1, 0);
        for (size_t i = 0; i < d.size(); ++i)
            if (mask[i])
                rank[d[i]] = 1;
        uint32_t levels = 0;
        for (uint32_t& r : rank)
            r = r ? levels++ : 0;
        std::vector<std::vector<size_t>> bucket(levels);
        std::vector<size_t> head(levels, 0);
        int64_t cursor = -1; // the deepest bucket that may hold pixels
        auto push = [&](size_t i) {
            const uint32_t l = rank[d[i]];
            bucket[l].push_back(i);
            cursor = std::max<int64_t>(cursor, l);
        };
        for (size_t i = 0; i < d.size(); ++i)
            if (label[i])
                push(i);
        while (cursor >= 0) {
            std::vector<size_t>& b = bucket[size_t(cursor)];
            size_t& at = head[size_t(cursor)];
            if (at == b.size()) {
                b.clear();
                at = 0;
                --cursor;
                continue;
            }
            const size_t c = b[at++];
            forNeighbours(c, w, h, eight, [&](size_t q) {
                if (mask[q] && !label[q]) {
                    label[q] = label[c];
                    push(q);
                }
            });
        }
        return;
    }
    using Item = std::pair<uint32_t, int64_t>; // depth, minus the order reached
    std::priority_queue<Item> queue;
    std::vector<size_t> at; // the pixel of each order number
    at.reserve(d.size());
    for (size_t i = 0; i < d.size(); ++i)
        if (label[i]) {
            queue.push({d[i], -int64_t(at.size())});
            at.push_back(i);
        }
    while (!queue.empty()) {
        const size_t c = at[size_t(-queue.top().second)];
        queue.pop();
        forNeighbours(c, w, h, eight, [&](size_t q) {
            if (mask[q] && !label[q]) {
                label[q] = label[c];
                queue.push({d[q], -int64_t(at.size())});
                at.push_back(q);
            }
        });
    }
}

// The labelled pixels of a w x h grid with the dams between basins left
// out: a pixel is a dam where one of its neighbours (4 or 8) holds a lower
// label that is not 0, so no two basins stay in contact.  Kept pixels are
// `on`, every other 0.
inline std::vector<uint8_t> withoutDams(const std::vector<int32_t>& label, int w, int h, bool eight, uint8_t on)
{
    std::vector<uint8_t> out(label.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!label[i])
                continue;
            bool dam = false;
            for (int dy = -1; dy <= 1 && !dam; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!eight && dx != 0 && dy != 0)
                        continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const int32_t l = label[size_t(ny) * size_t(w) + size_t(nx)];
                    if (l && l < label[i]) {
                        dam = true;
                        break;
                    }
                }
            out[i] = dam ? 0 : on;
        }
    return out;
}

} // namespace vtimg
