// Watershed separation and thinning against scikit-image: the expected
// numbers come from the scripts under oracle/ (run them to see where each
// number comes from).
#include "fltfixture.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace flttest;

namespace {

// Connected parts of the non-zero pixels (8 or 4 neighbours) and, for each
// pixel, its part (from 1).
int parts(const std::vector<double>& v, int w, int h, bool eight, std::vector<int>* labels = nullptr)
{
    std::vector<int> lab(v.size(), 0);
    int n = 0;
    std::vector<size_t> stack;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == 0 || lab[i])
            continue;
        lab[i] = ++n;
        stack.assign(1, i);
        while (!stack.empty()) {
            const size_t c = stack.back();
            stack.pop_back();
            const int cx = int(c % size_t(w)), cy = int(c / size_t(w));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!eight && dx != 0 && dy != 0)
                        continue;
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const size_t q = size_t(ny) * size_t(w) + size_t(nx);
                    if (v[q] != 0 && !lab[q]) {
                        lab[q] = n;
                        stack.push_back(q);
                    }
                }
        }
    }
    if (labels)
        *labels = std::move(lab);
    return n;
}

// Holes: parts of the background (4 neighbours) that do not reach the edge.
int holes(const std::vector<double>& v, int w, int h)
{
    std::vector<double> bg(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        bg[i] = v[i] == 0 ? 1 : 0;
    std::vector<int> lab;
    const int n = parts(bg, w, h, false, &lab);
    std::vector<char> edge(size_t(n) + 1, 0);
    for (int x = 0; x < w; ++x)
        edge[size_t(lab[size_t(x)])] = edge[size_t(lab[size_t(h - 1) * size_t(w) + size_t(x)])] = 1;
    for (int y = 0; y < h; ++y)
        edge[size_t(lab[size_t(y) * size_t(w)])] = edge[size_t(lab[size_t(y) * size_t(w) + size_t(w - 1)])] = 1;
    int inner = 0;
    for (int l = 1; l <= n; ++l)
        inner += edge[size_t(l)] ? 0 : 1;
    return inner;
}

struct Disc {
    int cx, cy, r;
};

CORIMG separate(CORIMG img, int code)
{
    Area a(img, COR_ACCESS_READ);
    return OpxFltWatershed(a, 50, code, nullptr);
}

} // namespace

TEST(OpxFltObjects, WatershedCountsMatchTheReference)
{
    // Discs on a 200 x 140 image, the stop count, and the number of parts
    // that scikit-image's watershed of the distance map from its regional
    // maxima finds (oracle/watershed_discs.py).  Where the discs are apart
    // or alone the count is plain geometry; touching discs give one part a
    // disc, except where three discs meet around a point deeper than the
    // parts around it (the four-part row).  The stop-count rows: r 20
    // discs 30 apart have a neck about 13 pixels deep, so 5 erosions leave
    // them one seed and 16 two.  The last column is the count with
    // peak_local_max markers, which also seeds the flat shoulders of a
    // ridge: where it is higher it shows the island a neighbourhood rule
    // cuts out of a neck.
    struct Case {
        std::vector<Disc> discs;
        int stop, expected, peakLocalMax;
    } cases[] = {
        {{{100, 70, 20}}, 0, 1, 1},
        {{{60, 70, 20}, {140, 70, 20}}, 0, 2, 2},
        {{{85, 70, 20}, {115, 70, 20}}, 0, 2, 2},
        {{{80, 70, 20}, {112, 70, 20}}, 0, 2, 2},
        {{{80, 70, 20}, {104, 70, 20}}, 0, 2, 3},
        {{{80, 70, 12}, {100, 70, 12}}, 0, 2, 2},
        {{{80, 70, 8}, {92, 70, 8}}, 0, 2, 2},
        {{{70, 70, 30}, {120, 70, 30}}, 0, 2, 2},
        {{{70, 70, 30}, {112, 70, 30}}, 0, 2, 2},
        {{{80, 70, 25}, {120, 70, 20}}, 0, 2, 2},
        {{{80, 70, 25}, {115, 70, 20}}, 0, 2, 2},
        {{{80, 70, 25}, {111, 70, 20}}, 0, 2, 2},
        {{{80, 70, 25}, {106, 70, 20}}, 0, 2, 3},
        {{{80, 70, 25}, {104, 70, 20}}, 0, 2, 2},
        {{{80, 60, 20}, {104, 84, 20}}, 0, 2, 2},
        {{{80, 60, 15}, {100, 78, 15}}, 0, 2, 3},
        {{{50, 70, 18}, {80, 70, 18}, {110, 70, 18}}, 0, 3, 3},
        {{{40, 70, 15}, {64, 70, 15}, {88, 70, 15}}, 0, 3, 3},
        {{{60, 70, 15}, {86, 70, 15}, {112, 70, 15}, {138, 70, 15}}, 0, 4, 4},
        {{{80, 50, 20}, {118, 50, 20}, {99, 83, 20}}, 0, 3, 3},
        {{{60, 60, 12}, {80, 75, 12}, {100, 60, 12}}, 0, 3, 3},
        {{{80, 50, 25}, {118, 55, 20}, {95, 90, 15}}, 0, 4, 4},
        {{{80, 50, 25}, {120, 58, 20}, {96, 92, 16}}, 0, 3, 3},
        {{{80, 60, 30}, {120, 60, 15}}, 0, 2, 2},
        {{{85, 70, 20}, {115, 70, 20}}, 5, 1, 1},
        {{{85, 70, 20}, {115, 70, 20}}, 16, 2, 2},
        {{{80, 70, 12}, {100, 70, 12}, {140, 70, 5}}, 8, 3, 3},
    };
    const int w = 200, h = 140;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "discs " << c.discs.size() << " from (" << c.discs[0].cx << ", "
                                          << c.discs[0].cy << ") r " << c.discs[0].r << ", stop " << c.stop);
        std::vector<double> v(size_t(w * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (const Disc& d : c.discs)
                    if ((x - d.cx) * (x - d.cx) + (y - d.cy) * (y - d.cy) <= d.r * d.r)
                        v[size_t(y * w + x)] = 255;
        const CORIMG img = make(IMC_GRAY, w, h, v);
        const CORIMG sep = separate(img, (c.stop << 8) | 4);
        ASSERT_GE(sep, 0);
        const std::vector<double> s = read(sep);
        EXPECT_EQ(parts(s, w, h, true), c.expected);
        // The lines take few pixels and add none.
        size_t lost = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            ASSERT_FALSE(s[i] != 0 && v[i] == 0) << i;
            lost += s[i] == 0 && v[i] != 0 ? 1 : 0;
        }
        EXPECT_LT(lost, size_t(4 * h)) << "pixels cut";
        CorImgFree(sep);
        CorImgFree(img);
    }
}

TEST(OpxFltObjects, WatershedOfAnAreaWithoutBackgroundIsOneObject)
{
    // Every pixel an object: no distance is finite, the whole area is one
    // plateau and one object (sizes include the degenerate ones; a stop
    // count changes nothing).
    for (auto [w, h] : {std::pair {1, 1}, {2, 2}, {3, 1}, {1, 3}, {37, 23}}) {
        for (int code : {4, (3 << 8) | 4}) {
            SCOPED_TRACE(::testing::Message() << w << " x " << h << " code " << code);
            const CORIMG img = make(IMC_GRAY, w, h, std::vector<double>(size_t(w * h), 200));
            const CORIMG sep = separate(img, code);
            ASSERT_GE(sep, 0);
            EXPECT_EQ(read(sep), std::vector<double>(size_t(w * h), 255));
            CorImgFree(sep);
            CorImgFree(img);
        }
    }
}

namespace {

// The blob of cell k of the thinning field, cell pixel (x, y); the same
// shapes as oracle/thin_blobs.py.
bool blobInCell(int k, int x, int y)
{
    const int t = k % 7, s = k / 7, c = 12;
    switch (t) {
    case 0: {
        const int n = 1 + s % 6;
        return x >= 9 && x < 9 + n && y >= 9 && y < 9 + n;
    }
    case 1: {
        const int r2 = 2 + s % 15, a = 2 * x - 2 * c + 1, b = 2 * y - 2 * c + 1;
        return a * a + b * b <= r2 * r2;
    }
    case 2: {
        const int r = 1 + s % 8;
        return (x - c) * (x - c) + (y - c) * (y - c) <= r * r;
    }
    case 3: {
        const int ro = 5 + s % 5, ri = ro - 2, q = (x - c) * (x - c) + (y - c) * (y - c);
        return q <= ro * ro && q > ri * ri;
    }
    case 4: {
        const int n = 3 + s % 10;
        if (s % 2 == 0)
            return x >= 6 && x < 6 + n && y >= 11 && y < 13;
        return y >= 6 && y < 6 + n && x >= 11 && x < 13;
    }
    case 5: {
        const int n = 3 + s % 10;
        return x - y >= 0 && x - y <= 1 && y >= 5 && y < 5 + n;
    }
    default: {
        const int n = 3 + s % 6, th = 2 + s % 2;
        const bool across = std::abs(x - c) <= n && y >= c && y < c + th;
        const bool down = std::abs(y - c) <= n && x >= c && x < c + th;
        return across || down;
    }
    }
}

} // namespace

TEST(OpxFltObjects, ThinningKeepsEveryObjectAsSkeletonizeDoes)
{
    // 264 blobs (squares from 1 x 1, discs centred on pixels and on pixel
    // corners, rings, bars two pixels thick, diagonal bars, plus signs).
    // scikit-image's skeletonize keeps every blob as one 8-connected part
    // and every ring's hole (oracle/thin_blobs.py: 264 parts, 38 holes,
    // 2681 pixels);
    // so must the thinning, blob by blob.
    const int cols = 12, rows = 22, cell = 24, w = cols * cell, h = rows * cell;
    std::vector<double> v(size_t(w * h), 0);
    for (int k = 0; k < cols * rows; ++k)
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                if (blobInCell(k, x, y))
                    v[size_t(((k / cols) * cell + y) * w + (k % cols) * cell + x)] = 255;
    ASSERT_EQ(parts(v, w, h, true), 264);
    ASSERT_EQ(holes(v, w, h), 38);
    const auto out = filtered(w, h, IMC_GRAY, v, [](CORAREA a) { return OpxFltThin(a, 50.0, 0, 65535, nullptr); });
    EXPECT_EQ(parts(out, w, h, true), 264);
    EXPECT_EQ(holes(out, w, h), 38);
    // skeletonize leaves 2681 pixels; another order of removal moves a few
    // pixels, but a line left behind where none belongs adds many.
    const auto on = std::count(out.begin(), out.end(), 255.0);
    EXPECT_NEAR(double(on), 2681, 2681 * 0.05);
    for (int k = 0; k < cols * rows; ++k) {
        std::vector<double> one(size_t(cell * cell));
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                one[size_t(y * cell + x)] = out[size_t(((k / cols) * cell + y) * w + (k % cols) * cell + x)];
        EXPECT_EQ(parts(one, cell, cell, true), 1)
            << "blob " << k << "\n"
            << [&] {
                   std::string s;
                   for (size_t i = 0; i < one.size(); ++i)
                       s += std::string(one[i] != 0 ? "#" : (blobInCell(k, int(i % cell), int(i / cell)) ? "+" : "."))
                           + ((i + 1) % cell ? "" : "\n");
                   return s;
               }();
    }
}

TEST(OpxFltObjects, ThinningLeavesSmallObjectsAPixel)
{
    // A 2 x 2 square and a disc of radius 1.5 centred on a pixel corner (a
    // 4 x 4 square without its corners): each thins to a line inside
    // itself, never to nothing.  Also at the image's corner, where the
    // edge rule repeats the border pixels.
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> on;
    } cases[] = {
        {6, 6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {4, 4, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {8, 8, {{3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {3, 5}, {4, 5}}},
    };
    for (const Case& c : cases) {
        std::vector<double> v(size_t(c.w * c.h), 0);
        for (auto [x, y] : c.on)
            v[size_t(y * c.w + x)] = 255;
        const auto out
            = filtered(c.w, c.h, IMC_GRAY, v, [](CORAREA a) { return OpxFltThin(a, 50.0, 0, 65535, nullptr); });
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " with " << c.on.size());
        EXPECT_EQ(parts(out, c.w, c.h, true), 1);
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_FALSE(out[i] != 0 && v[i] == 0) << i;
    }
}

TEST(OpxFltObjects, ThinningRandomBlobsKeepsTheirTopology)
{
    // Overlapping discs, some cut by the image's edges: every object
    // thins to exactly one part inside it and keeps its holes.
    std::mt19937 rng(12);
    const int w = 40, h = 30;
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<double> img(size_t(w * h), 0);
        for (int k = 0; k < 6; ++k) {
            const int cx = int(rng() % w), cy = int(rng() % h), r = 2 + int(rng() % 6);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        img[size_t(y * w + x)] = 255;
        }
        const auto got
            = filtered(w, h, IMC_GRAY, img, [](CORAREA a) { return OpxFltThin(a, 50.0, 0, 65535, nullptr); });
        std::vector<int> before, after;
        const int objects = parts(img, w, h, true, &before);
        EXPECT_EQ(parts(got, w, h, true, &after), objects);
        EXPECT_EQ(holes(got, w, h), holes(img, w, h));
        std::vector<int> partOf(size_t(objects) + 1, 0);
        for (size_t i = 0; i < got.size(); ++i) {
            if (!after[i])
                continue;
            ASSERT_NE(before[i], 0) << i;
            EXPECT_TRUE(partOf[size_t(before[i])] == 0 || partOf[size_t(before[i])] == after[i]) << i;
            partOf[size_t(before[i])] = after[i];
        }
    }
}
