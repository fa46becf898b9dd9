// The exact distance map and the seeds of the watershed helpers, against
// brute force.
#include "vtimg/watershed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

TEST(VtimgWatershed, SquaredDistanceIsExact)
{
    // Every object pixel's squared distance to the nearest background pixel
    // of the grid, found by trying them all; degenerate and odd sizes, thin
    // and dense masks.
    std::mt19937 rng(5);
    for (auto [w, h] : {std::pair {1, 1}, {2, 2}, {3, 1}, {1, 3}, {7, 5}, {31, 17}, {64, 3}, {40, 40}})
        for (int density : {10, 50, 90, 99}) {
            SCOPED_TRACE(::testing::Message() << w << " x " << h << ", " << density << "%");
            std::vector<uint8_t> m(size_t(w * h));
            bool background = false;
            for (auto& v : m) {
                v = int(rng() % 100) < density ? 1 : 0;
                background = background || !v;
            }
            const std::vector<uint32_t> d = vtimg::squaredDistance(m.data(), w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t best = m[size_t(y * w + x)] ? vtimg::kNoBackground : 0;
                    for (int v = 0; v < h && best; ++v)
                        for (int u = 0; u < w; ++u)
                            if (!m[size_t(v * w + u)])
                                best = std::min(best, uint32_t((u - x) * (u - x) + (v - y) * (v - y)));
                    ASSERT_EQ(d[size_t(y * w + x)], best) << x << ", " << y << (background ? "" : " (no background)");
                }
        }
}

TEST(VtimgWatershed, SeedsAreRegionalMaxima)
{
    // A 9 x 5 bar (one ridge of equal distances: one seed), and two 5 x 5
    // squares joined by a one-pixel neck (two seeds; with a stop count of 1
    // the deeper parts are two seeds still, the neck being 1 deep).
    auto seeds = [](const std::vector<const char*>& rows, bool eight, int stop) {
        const int w = int(std::strlen(rows[0])), h = int(rows.size());
        std::vector<uint8_t> m(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m[size_t(y * w + x)] = rows[size_t(y)][x] == '#';
        const auto d = vtimg::squaredDistance(m.data(), w, h);
        std::vector<int32_t> label;
        const int n = vtimg::seedLabels(d, m.data(), w, h, eight, stop, label);
        vtimg::floodFromSeeds(d, m.data(), w, h, eight, label);
        for (size_t i = 0; i < m.size(); ++i)
            EXPECT_EQ(label[i] != 0, m[i] != 0) << i;
        return n;
    };
    const std::vector<const char*> bar
        = {"...........", ".#########.", ".#########.", ".#########.", ".#########.", ".#########.", "..........."};
    const std::vector<const char*> dumbbell = {".............", ".#####.#####.", ".#####.#####.", ".###########.",
        ".#####.#####.", ".#####.#####.", "............."};
    EXPECT_EQ(seeds(bar, true, 0), 1);
    EXPECT_EQ(seeds(bar, false, 0), 1);
    EXPECT_EQ(seeds(dumbbell, true, 0), 2);
    EXPECT_EQ(seeds(dumbbell, true, 1), 2);
    EXPECT_EQ(seeds(dumbbell, true, 3), 2);
    // Everything an object: one plateau.
    EXPECT_EQ(seeds({"###", "###"}, true, 0), 1);
}
