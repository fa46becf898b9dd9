// Automatic splitting of touching objects against scikit-image's watershed
// (the counts come from platform/image/opxflt/tests/oracle/watershed_discs.py,
// which the filter library's watershed test shares).
#include "opxblb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Disc {
    int cx, cy, r;
};

struct SplitSet {
    OpxBlbSet h = OpxBlbCreateSet();
    ~SplitSet() { OpxBlbFreeSet(h); }
    operator OpxBlbSet() const { return h; }
};

// Counts the non-zero pixels of an 8-bit image into the set.
int countInto(OpxBlbSet set, const std::vector<uint8_t>& v, int w, int h, bool eight)
{
    const CORIMG img = CorImgCreate(w, h, IMC_GRAY, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < h; ++y)
        std::copy(v.begin() + long(y) * w, v.begin() + long(y + 1) * w, static_cast<uint8_t*>(CorImgGetRowPtr(a, y)));
    CorImgCloseArea(a);
    double r[2] = {128, 255};
    OpxBlbParam(set, 13, 0, 0, r);
    OpxBlbParam(set, 21, eight ? 1 : 0, 0, nullptr);
    a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const int rc = OpxBlbCount(a, set, 0);
    CorImgCloseArea(a);
    CorImgFree(img);
    return rc;
}

// The object of every pixel (-1 none).
std::vector<int> objectMap(OpxBlbSet set, int w, int h)
{
    std::vector<int> m(size_t(w * h), -1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const LONG o = OpxBlbHitTest(set, x, y);
            m[size_t(y * w + x)] = o >= 0 ? int(o) : -1;
        }
    return m;
}

} // namespace

TEST(OpxBlbSplit, AutoSplitCountsMatchTheReference)
{
    // Touching discs (the stop-count-free rows of the watershed table):
    // the reference's count, which is the same with basins grown
    // 4-connected.  Split pieces never touch with the set's connectivity,
    // lie inside the object, and the dams take few pixels.
    struct Case {
        std::vector<Disc> discs;
        int expected;
    } cases[] = {
        {{{100, 70, 20}}, 1},
        {{{60, 70, 20}, {140, 70, 20}}, 2},
        {{{85, 70, 20}, {115, 70, 20}}, 2},
        {{{80, 70, 20}, {112, 70, 20}}, 2},
        {{{80, 70, 20}, {104, 70, 20}}, 2},
        {{{80, 70, 12}, {100, 70, 12}}, 2},
        {{{80, 70, 8}, {92, 70, 8}}, 2},
        {{{70, 70, 30}, {120, 70, 30}}, 2},
        {{{70, 70, 30}, {112, 70, 30}}, 2},
        {{{80, 70, 25}, {120, 70, 20}}, 2},
        {{{80, 70, 25}, {115, 70, 20}}, 2},
        {{{80, 70, 25}, {111, 70, 20}}, 2},
        {{{80, 70, 25}, {106, 70, 20}}, 2},
        {{{80, 70, 25}, {104, 70, 20}}, 2},
        {{{80, 60, 20}, {104, 84, 20}}, 2},
        {{{80, 60, 15}, {100, 78, 15}}, 2},
        {{{50, 70, 18}, {80, 70, 18}, {110, 70, 18}}, 3},
        {{{40, 70, 15}, {64, 70, 15}, {88, 70, 15}}, 3},
        {{{60, 70, 15}, {86, 70, 15}, {112, 70, 15}, {138, 70, 15}}, 4},
        {{{80, 50, 20}, {118, 50, 20}, {99, 83, 20}}, 3},
        {{{60, 60, 12}, {80, 75, 12}, {100, 60, 12}}, 3},
        {{{80, 50, 25}, {118, 55, 20}, {95, 90, 15}}, 4},
        {{{80, 50, 25}, {120, 58, 20}, {96, 92, 16}}, 3},
        {{{80, 60, 30}, {120, 60, 15}}, 2},
    };
    const int w = 200, h = 140;
    for (const Case& c : cases)
        for (bool eight : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                << "discs " << c.discs.size() << " from (" << c.discs[0].cx << ", " << c.discs[0].cy << ") r "
                << c.discs[0].r << (eight ? ", 8" : ", 4") << "-connected");
            std::vector<uint8_t> v(size_t(w * h), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (const Disc& d : c.discs)
                        if ((x - d.cx) * (x - d.cx) + (y - d.cy) * (y - d.cy) <= d.r * d.r)
                            v[size_t(y * w + x)] = 255;
            SplitSet set;
            ASSERT_EQ(countInto(set, v, w, h, eight), 0);
            ASSERT_LE(OpxBlbObjectCount(set), c.expected);
            ASSERT_EQ(OpxBlbAutoSplit(set, nullptr), 0);
            EXPECT_EQ(OpxBlbObjectCount(set), c.expected);
            const std::vector<int> m = objectMap(set, w, h);
            size_t dams = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int o = m[size_t(y * w + x)];
                    ASSERT_FALSE(o >= 0 && !v[size_t(y * w + x)]) << x << ", " << y;
                    dams += o < 0 && v[size_t(y * w + x)] ? 1 : 0;
                    if (o < 0)
                        continue;
                    for (auto [dx, dy] : {std::pair {1, 0}, {0, 1}, {1, 1}, {-1, 1}}) {
                        if (!eight && dx != 0 && dy != 0)
                            continue;
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || nx >= w || ny >= h)
                            continue;
                        const int p = m[size_t(ny * w + nx)];
                        ASSERT_TRUE(p < 0 || p == o)
                            << "objects " << o << " and " << p << " touch at " << x << ", " << y;
                    }
                }
            EXPECT_LT(dams, size_t(4 * h));
        }
}

TEST(OpxBlbSplit, AutoSplitKeepsThinObjectsWhole)
{
    // Lines one pixel wide are one plateau of distance 1: an 8-connected
    // diagonal of 15 pixels stays one object of 15 pixels, and so do a
    // row, a column and an L in either connectivity (the diagonal is 15
    // objects of a 4-connected set before any split).
    const int w = 30, h = 30;
    struct Case {
        const char* name;
        bool eight;
        std::vector<std::pair<int, int>> px;
    } cases[] = {
        {"diagonal", true, {}},
        {"row", false, {}},
        {"column", true, {}},
        {"L", false, {}},
    };
    for (int i = 0; i < 15; ++i) {
        cases[0].px.push_back({5 + i, 5 + i});
        cases[1].px.push_back({5 + i, 10});
        cases[2].px.push_back({10, 5 + i});
        cases[3].px.push_back({5 + i, 20});
        cases[3].px.push_back({5, 5 + i});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> v(size_t(w * h), 0);
        for (auto [x, y] : c.px)
            v[size_t(y * w + x)] = 255;
        SplitSet set;
        ASSERT_EQ(countInto(set, v, w, h, c.eight), 0);
        ASSERT_EQ(OpxBlbObjectCount(set), 1);
        double before = 0, after = 0;
        ASSERT_EQ(OpxBlbMeasure(set, OPXBLB_M_AREA, 0, &before), 0);
        ASSERT_EQ(OpxBlbAutoSplit(set, nullptr), 0);
        EXPECT_EQ(OpxBlbObjectCount(set), 1);
        ASSERT_EQ(OpxBlbMeasure(set, OPXBLB_M_AREA, 0, &after), 0);
        EXPECT_EQ(after, before);
    }
}
