// Histograms, statistics, profiles and colour cubes of small images whose
// counts are known by construction.
#include "../../opxop/tests/fixtures.h"
#include "opxhst.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <thread>

using fixture::Area;
using fixture::Image;

namespace {

// Non-zero bins as (bin, count) pairs.
std::vector<std::pair<int, double>> nonZero(const std::vector<double>& h)
{
    std::vector<std::pair<int, double>> out;
    // The bins come out in ascending order, so a result can be compared directly with a literal
    // list.
    for (size_t i = 0; i < h.size(); ++i)
        if (h[i] != 0)
            out.emplace_back(int(i), h[i]);
    return out;
}

// Puts the same image through four entry points that differ in the element type of the output or
// in their arguments, and expects the same bins from them.
TEST(OpxHstCompute, BinsOfEveryType)
{
    using Bins = std::vector<std::pair<int, double>>;
    struct Case {
        const char* name;
        int type;
        std::vector<double> pixels;
        int bins;
        Bins expected;
    };
    // An integer value v falls into bin v x bins / 2^bits, rounded down: with 8 bits and 4 bins,
    // 63 gives 252 / 256 = 0 and 64 gives 1. Colour bins lie in one block per channel, so with 256
    // bins the second channel starts at 256 and the third at 512. A set bilevel pixel lands in the
    // last bin.
    const std::vector<Case> cases = {
        {"8-bit, 256 bins", IMC_GRAY, {0, 255, 7, 7}, 256, {{0, 1}, {7, 2}, {255, 1}}},
        {"8-bit, 4 bins", IMC_GRAY, {0, 63, 64, 255}, 4, {{0, 2}, {1, 1}, {3, 1}}},
        {"12-bit, 4096 bins, above range", IMC_GRAY12, {0, 4095, 5000, 1}, 4096, {{0, 1}, {1, 1}, {4095, 2}}},
        {"16-bit, 256 bins", IMC_GRAY16, {0, 255, 256, 65535}, 256, {{0, 2}, {1, 1}, {255, 1}}},
        {"16-bit, 65536 bins", IMC_GRAY16, {0, 65535, 300, 300}, 65536, {{0, 1}, {300, 2}, {65535, 1}}},
        {"bilevel", IMC_BILEVEL, {0, 1, 1, 1}, 256, {{0, 1}, {255, 3}}},
        {"colour blocks", IMC_RGB, {1, 2, 3, 1, 5, 6, 9, 9, 9, 0, 0, 0}, 256,
            {{0, 1}, {1, 2}, {9, 1}, {256 + 0, 1}, {256 + 2, 1}, {256 + 5, 1}, {256 + 9, 1}, {512 + 0, 1}, {512 + 3, 1},
                {512 + 6, 1}, {512 + 9, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(c.type, 2, 2, c.pixels);
        Area a(img, COR_ACCESS_READ);
        const int channels = fixture::channelsOf(c.type);
        // The 99 in each bin must be gone after the call: without the accumulate flag the counts
        // are replaced, not added to.
        std::vector<DWORD> counts(size_t(c.bins * channels), 99);
        ASSERT_EQ(OpxHstCompute(a, counts.data(), c.bins, 0), 0);
        EXPECT_EQ(nonZero(std::vector<double>(counts.begin(), counts.end())), c.expected);
        std::vector<double> d(size_t(c.bins * channels));
        ASSERT_EQ(OpxHstAreaHistogram(a, d.data(), c.bins, 0), 0);
        EXPECT_EQ(nonZero(d), c.expected);
        std::vector<DWORD> byChannels(size_t(c.bins * channels));
        ASSERT_EQ(OpxHstComputeChannels(a, byChannels.data(), c.bins, 2), 0);
        EXPECT_EQ(byChannels, counts);
        std::vector<int> ints(size_t(c.bins * channels));
        ASSERT_EQ(OpxHstComputeInt(a, ints.data(), c.bins, 0), 0);
        EXPECT_EQ(nonZero(std::vector<double>(ints.begin(), ints.end())), c.expected);
    }
}

TEST(OpxHstCompute, FloatSpreadsTheIntensityRangeOrItsOwnRange)
{
    Image img(IMC_FLOAT, 4, 1, {-1, 0, 0.5, 2});
    Area a(img, COR_ACCESS_READ);
    std::vector<double> h(4);
    double empty[2] = {5, 5};
    // Equal bounds span nothing. Where the control call accepts them, the histogram falls back on
    // the image's own range: bins 0.75 wide from -1, with 0 at 1.33, 0.5 at 2 and the top value 2
    // kept in the last bin. Where it refuses them, this part is left out.
    if (CorImgControl(img, COR_CTL_SET_INTENSITY_RANGE, 0, 0, empty) == 0) {
        ASSERT_EQ(OpxHstComputeDouble(a, h.data(), 4, 0), 0); // no range: -1..2 over 4 bins
        EXPECT_EQ(h, (std::vector<double> {1, 1, 1, 1}));
    }
    double range[2] = {0, 1};
    ASSERT_EQ(CorImgControl(img, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
    ASSERT_EQ(OpxHstComputeDouble(a, h.data(), 4, 0), 0); // outside values in the end bins
    // With bins 0.25 wide over 0..1, -1 is pulled into bin 0 beside the 0, 0.5 falls into bin 2,
    // and 2 is pulled into bin 3. The flag is 0, so nothing from an earlier call remains in h.
    EXPECT_EQ(h, (std::vector<double> {2, 0, 1, 1}));
}

TEST(OpxHstCompute, AccumulateCumulativeAndLevels)
{
    Image img(IMC_GRAY, 4, 1, {0, 1, 1, 3});
    Area a(img, COR_ACCESS_READ);
    std::vector<DWORD> counts(256, 0);
    // The first accumulating call adds to zeros and the second to its result, so the two pixels of
    // value 1 count 4. The starting zeros matter here, since the flag keeps what the caller's
    // buffer holds.
    ASSERT_EQ(OpxHstCompute(a, counts.data(), 256, OPXHST_ACCUMULATE), 0);
    ASSERT_EQ(OpxHstCompute(a, counts.data(), 256, OPXHST_ACCUMULATE), 0);
    EXPECT_EQ(counts[1], 4u);
    std::vector<double> cum(256);
    ASSERT_EQ(OpxHstCumulative(a, cum.data(), 256, 0), 0);
    // Each entry is the number of pixels up to and including that value: one 0, then two 1s make
    // 3, no 2 leaves it at 3, and the pixel of value 3 makes 4, which holds up to the last bin.
    EXPECT_EQ((std::vector<double>(cum.begin(), cum.begin() + 5)), (std::vector<double> {1, 3, 3, 4, 4}));
    EXPECT_EQ(cum[255], 4);
    std::vector<double> levels(256);
    ASSERT_EQ(OpxHstLevels(a, levels.data(), 256, 0), 0);
    EXPECT_EQ(levels[1], 2);
    // An 8-bit area has 256 levels, so a request for 4096 is refused even though the histogram
    // functions accept such bin counts.
    EXPECT_EQ(OpxHstLevels(a, levels.data(), 4096, 0), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxHstLevels(a, levels.data(), 256, 2), COR_ERR_BAD_TYPE); // HSI needs colour
}

TEST(OpxHstCompute, LevelsTakeOnlyTheCountOfTheType)
{
    struct Case {
        int type;
        int levels;
    };
    for (const Case& c : {Case {IMC_BILEVEL, 2}, Case {IMC_GRAY, 256}, Case {IMC_GRAY12, 4096},
             Case {IMC_GRAY16, 65536}, Case {IMC_FLOAT, 65536}}) {
        SCOPED_TRACE(c.type);
        Image img(c.type, 2, 1, {0, 1});
        Area a(img, COR_ACCESS_READ);
        // Sized for the largest level count in the table, so that one buffer serves the right call
        // and the wrong ones.
        std::vector<double> counts(65536);
        ASSERT_EQ(OpxHstLevels(a, counts.data(), c.levels, 0), 0);
        // Summing over just the type's own levels shows that both pixels were counted inside that
        // range.
        EXPECT_EQ(std::accumulate(counts.begin(), counts.begin() + c.levels, 0.0), 2);
        // These are the level counts of the other types, so each type is offered three counts that
        // would be right elsewhere, and has to refuse them.
        for (int wrong : {2, 256, 4096, 65536}) {
            if (wrong == c.levels)
                continue;
            EXPECT_EQ(OpxHstLevels(a, counts.data(), wrong, 0), COR_ERR_BAD_PARAMETER) << wrong;
        }
    }
}

TEST(OpxHstCompute, ColourAreasInAnotherModel)
{
    // Pure red and pure blue: HSI hue 0 and 2/3 of the turn (170), full
    // saturation, intensity a third (85).
    Image img(IMC_RGB, 2, 1, {255, 0, 0, 0, 0, 255});
    Area a(img, COR_ACCESS_READ);
    std::vector<double> levels(768);
    ASSERT_EQ(OpxHstLevels(a, levels.data(), 256, 2), 0);
    // The three blocks are hue, saturation and intensity, 256 entries apart. Both pixels share one
    // saturation and one intensity, hence the counts of 2 at 256 + 255 and 512 + 85.
    EXPECT_EQ(nonZero(levels), (std::vector<std::pair<int, double>> {{0, 1}, {170, 1}, {256 + 255, 2}, {512 + 85, 2}}));
    std::vector<int> hsv(3 * 4);
    // The same number 2 selects HSI in OpxHstLevels and HSV here, so the third channel is 255 for
    // both pixels instead of 85. With 4 bins hue 170 falls into 170 x 4 / 256 = 2, and 255 into
    // bin 3.
    ASSERT_EQ(OpxHstComputeInt(a, hsv.data(), 4, 2), 0); // HSV, 4 bins: hue 0 and 2/3; S and V full
    EXPECT_EQ(hsv, (std::vector<int> {1, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 2}));
    EXPECT_EQ(OpxHstComputeInt(a, hsv.data(), 4, 9), COR_ERR_BAD_PARAMETER);
}

TEST(OpxHstCompute, CountsOnlyCoveredPixels)
{
    Image img(IMC_GRAY, 3, 3, {1, 1, 1, 1, 2, 1, 1, 1, 1});
    // The right and bottom edges belong to the rectangle, so this covers exactly the centre pixel,
    // the one that holds 2.
    const RECT centre {1, 1, 1, 1};
    const AOISHAPE shape = OpxAoiCreate(&centre, 1, AOI_KIND_RECT);
    ASSERT_EQ(OpxAoiSetImageAoi(img, shape), 0);
    const CORAREA a = OpxAoiOpenArea(img, COR_ACCESS_READ, nullptr);
    std::vector<DWORD> counts(256);
    ASSERT_EQ(OpxHstCompute(a, counts.data(), 256, 0), 0);
    EXPECT_EQ(counts[2], 1u);
    EXPECT_EQ(counts[1], 0u);
    // The area is closed and the shape taken off the image before the shape is freed, so that the
    // image is not left with a freed shape.
    OpxAoiCloseArea(a);
    OpxAoiSetImageAoi(img, nullptr);
    OpxAoiFree(shape);
}

TEST(OpxHstCompute, SixteenBitCountsAreTheSameOnOneThreadAndOnMany)
{
    const int w = 997, h = 1201;
    std::vector<double> v(size_t(w * h));
    // A multiplicative spread of the index: the values look random over the 16-bit range, yet are
    // the same on every run.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double((i * 2654435761u) >> 16 & 0xFFFF);
    Image img(IMC_GRAY16, w, h, v);
    Area a(img, COR_ACCESS_READ);
    std::vector<DWORD> one(65536), many(65536);
    vtimg::setPoolThreads(1);
    ASSERT_EQ(OpxHstCompute(a, one.data(), 65536, 0), 0);
    vtimg::setPoolThreads(8);
    ASSERT_EQ(OpxHstCompute(a, many.data(), 65536, 0), 0);
    vtimg::setPoolThreads(0);
    EXPECT_TRUE(one == many);
    // Two equal tables could both have lost the same pixels; the total shows that none is missing
    // and none is counted twice.
    EXPECT_EQ(std::accumulate(one.begin(), one.end(), uint64_t(0)), uint64_t(w) * h);
}

// Many bands on many threads share a few tables: every sample is counted
// once, in its channel's bins, with runs of equal values among them.
TEST(OpxHstCompute, CountsOfManyBandsMatchAPlainCount)
{
    const int w = 1003, h = 613;
    for (int type : {IMC_GRAY16, IMC_RGB}) {
        const int channels = type == IMC_RGB ? 3 : 1;
        const int bits = type == IMC_RGB ? 8 : 16;
        std::vector<double> v(size_t(w) * h * size_t(channels));
        // Three samples in every seven hold 5, which makes runs of equal values in the grey image;
        // the others are spread over the type's range.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = i % 7 < 3 ? 5.0 : double((i * 2654435761u >> 9) & ((1u << bits) - 1));
        Image img(type, w, h, v);
        Area a(img, COR_ACCESS_READ);
        // One bin per level, then two counts that are no power of two. For 16 bits both merge
        // levels; for 8 bits both exceed the number of levels, so some bins must stay empty.
        for (int bins : {1 << bits, 1000, 30000}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " bins " << bins);
            std::vector<DWORD> expected(size_t(bins) * size_t(channels), 0), got(expected.size());
            // Samples are interleaved, so i % channels is the channel and picks the block of bins.
            // An 8-bit 5 with 1000 bins goes to 5000 / 256 = 19 within its block; a 16-bit 5 goes
            // to bin 0.
            for (size_t i = 0; i < v.size(); ++i)
                ++expected[(i % size_t(channels)) * size_t(bins) + size_t((uint64_t(v[i]) * uint64_t(bins)) >> bits)];
            vtimg::setPoolThreads(8);
            ASSERT_EQ(OpxHstCompute(a, got.data(), bins, 0), 0);
            vtimg::setPoolThreads(0);
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(OpxHstCompute, CountsMatchAPlainCountAtOddSizesAndBinCounts)
{
    const int w = 333, h = 77;
    std::vector<double> v(size_t(w * h));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double((i * 2654435761u >> 7) % 5000); // some above 4095
    Image img(IMC_GRAY12, w, h, v);
    Area a(img, COR_ACCESS_READ);
    // From more bins than levels down to a single one. With 20000 bins the value 1 falls into bin
    // 4 and bins 1 to 3 stay empty; with 7 bins the top value 4095 gives 28665 / 4096 = 6, the
    // last bin.
    for (int bins : {20000, 4096, 100, 7, 1}) {
        SCOPED_TRACE(bins);
        std::vector<DWORD> expected(static_cast<size_t>(bins), 0), got(static_cast<size_t>(bins));
        for (double x : v)
            ++expected[size_t((uint64_t(std::min(x, 4095.0)) * uint64_t(bins)) >> 12)];
        ASSERT_EQ(OpxHstCompute(a, got.data(), bins, 0), 0);
        EXPECT_EQ(got, expected);
    }
}

// Random images counted pixel by pixel with the documented bin rule: v
// falls into bin floor(v x bins / 2^bits), 12-bit values above 4095 into
// the last bin.  Levels over the whole range with runs of one value among
// them (equal bins follow each other now and then), or `levels` levels
// from 1000 up (100 for 8 bits) in random order (equal bins follow each
// other all the time).
struct RandomImage {
    // The size and depth are kept beside the values because count needs them to find a pixel and
    // its bin. Samples are stored row after row, one per pixel.
    int type, w, h, bits;
    std::vector<double> values;
    RandomImage(int type_, int w_, int h_, uint32_t seed, int levels = 0)
        : type(type_)
        , w(w_)
        , h(h_)
        , bits(type_ == IMC_GRAY        ? 8
                  : type_ == IMC_GRAY12 ? 12
                                        : 16)
        , values(size_t(w_) * size_t(h_))
    {
        // The fixed seed makes a run repeatable. The distribution may give other numbers with
        // another standard library, which does no harm because the expected counts are taken from
        // the same stored values.
        std::mt19937 rng(seed);
        // For 12 bits the range goes past 4095 on purpose, so that the clamp into the last bin is
        // exercised.
        const uint32_t top = type == IMC_GRAY12 ? 5000 : (1u << bits) - 1;
        std::uniform_int_distribution<uint32_t> level(0, top);
        for (size_t i = 0; i < values.size(); ++i) {
            // With levels = 3 a 16-bit image holds 1000, 1001 and 1002 in random order, so
            // neighbouring pixels often hit the same bin.
            if (levels > 0)
                values[i] = double((type == IMC_GRAY ? 100 : 1000) + rng() % uint32_t(levels));
            else
                values[i] = rng() % 8 == 0 && i > 0 ? values[i - 1] : double(level(rng));
        }
    }
    // Counts of the pixels for which covered(x, y) holds.
    template<typename F> std::vector<uint64_t> count(int bins, F&& covered) const
    {
        std::vector<uint64_t> c(size_t(bins), 0);
        // Clamping comes before scaling: a 12-bit 5000 with 100 bins counts as 4095 and goes to
        // 409500 / 4096 = 99, where the unclamped value would index past the table.
        const uint64_t top = (uint64_t(1) << bits) - 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (covered(x, y))
                    ++c[size_t(
                        (std::min(uint64_t(values[size_t(y) * size_t(w) + size_t(x)]), top) * uint64_t(bins)) >> bits)];
        return c;
    }
};

bool inside(const RECT& r, int x, int y)
{
    // Both far edges are inclusive, as in the rectangles given to the library: {3, 5, 1498, 690}
    // covers 1496 columns and 686 rows.
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Areas of every size (a row of one pixel up to images of many bands whose
// bands are no multiple of four rows), whole, as a rectangle at odd
// offsets, or under a mask of two overlapping rectangles (rows of one and
// of two spans), on one thread and on many.
TEST(OpxHstCompute, RandomAreasMatchAPlainCount)
{
    // A negative left edge marks a missing rectangle; the checks below look at left alone, so a
    // real rectangle must start at 0 or more.
    const RECT none {-1, -1, -1, -1};
    struct Case {
        const char* name;
        int type, w, h;
        RECT rect;         // the area's rectangle (none: the whole image)
        RECT maskA, maskB; // the mask's pieces (none: no mask)
        std::vector<int> bins;
        int levels = 0; // a few levels (0: the whole range)
    };
    const std::vector<Case> cases = {
        {"16-bit 1 x 1", IMC_GRAY16, 1, 1, none, none, none, {65536, 3}},
        {"16-bit 3 x 1", IMC_GRAY16, 3, 1, none, none, none, {65536, 256}},
        {"16-bit 1 x 3", IMC_GRAY16, 1, 3, none, none, none, {65536, 256}},
        {"16-bit 2 x 2", IMC_GRAY16, 2, 2, none, none, none, {65536, 1}},
        {"16-bit many bands, odd width", IMC_GRAY16, 1501, 701, none, none, none, {65536, 40000, 16384, 256, 7}},
        {"16-bit rectangle at odd offsets", IMC_GRAY16, 1501, 701, {3, 5, 1498, 690}, none, none, {65536, 1000}},
        // 17 bands of 130 rows: the last 383 rows in bands of 32, the last
        // of them 31 rows.
        {"16-bit of many bands, the last ones short", IMC_GRAY16, 1001, 2203, none, none, none, {65536, 1000}},
        {"16-bit of three levels, the last bands short", IMC_GRAY16, 1001, 2203, none, none, none, {65536}, 3},
        {"16-bit under a mask, the last bands short", IMC_GRAY16, 1001, 2203, none, {10, 20, 900, 2100},
            {700, 1900, 1000, 2202}, {65536}},
        {"16-bit under a mask", IMC_GRAY16, 1501, 701, none, {10, 20, 900, 650}, {700, 300, 1400, 680},
            {65536, 4096, 300}},
        {"16-bit mask within a rectangle", IMC_GRAY16, 1501, 701, {0, 100, 1200, 700}, {10, 20, 900, 650},
            {700, 300, 1400, 680}, {65536, 17}},
        {"16-bit of two levels", IMC_GRAY16, 1501, 701, none, none, none, {65536, 30000, 256}, 2},
        {"16-bit of three levels, odd width", IMC_GRAY16, 1023, 1001, none, none, none, {65536, 40000}, 3},
        {"16-bit of three levels under a mask", IMC_GRAY16, 1501, 701, none, {10, 20, 900, 650}, {700, 300, 1400, 680},
            {65536, 20000}, 3},
        {"12-bit many bands", IMC_GRAY12, 1501, 701, none, none, none, {4096, 65536, 100}},
        {"12-bit of two levels", IMC_GRAY12, 1501, 701, none, none, none, {65536, 4096}, 2},
        {"8-bit many bands, odd width", IMC_GRAY, 3001, 701, none, none, none, {256, 65536, 5}},
        {"8-bit rectangle at odd offsets", IMC_GRAY, 3001, 701, {1, 2, 2998, 698}, none, none, {256, 13}},
        {"8-bit under a mask", IMC_GRAY, 3001, 701, none, {0, 0, 2000, 400}, {1500, 200, 3000, 700}, {256, 64}},
        {"8-bit of two levels", IMC_GRAY, 3001, 701, none, none, none, {65536, 256}, 2},
    };
    // Raised for each case, so the images differ between cases but the same case gets the same
    // seed on each run while the order of the table stands.
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RandomImage r(c.type, c.w, c.h, seed++, c.levels);
        Image img(c.type, c.w, c.h, r.values);
        // Only maskA is looked at, so a case with a mask has to fill in both pieces.
        const bool masked = c.maskA.left >= 0;
        AOISHAPE shape = nullptr;
        if (masked) {
            // The shape starts as null and is replaced by the result of each call, so the second
            // rectangle is added to the first. Rows crossed by both pieces give one span where
            // they overlap and two where a gap lies between them.
            for (const RECT& m : {c.maskA, c.maskB}) {
                const POINT corners[] = {{m.left, m.top}, {m.right, m.top}, {m.right, m.bottom}, {m.left, m.bottom}};
                shape = OpxAoiCombine(shape, corners, 4, AOI_KIND_POLYGON);
            }
            ASSERT_NE(shape, nullptr);
            ASSERT_EQ(OpxAoiSetImageAoi(img, shape), 0);
        }
        const bool clipped = c.rect.left >= 0;
        const CORAREA a = OpxAoiOpenArea(img, COR_ACCESS_READ, clipped ? &c.rect : nullptr);
        ASSERT_NE(a, nullptr);
        for (int bins : c.bins) {
            // The plain count takes a pixel that lies in the rectangle, if there is one, and in
            // the union of the two mask pieces, if there are any. A pixel in the overlap of the
            // pieces is counted once.
            const std::vector<uint64_t> expected = r.count(bins, [&](int x, int y) {
                return (!clipped || inside(c.rect, x, y))
                    && (!masked || inside(c.maskA, x, y) || inside(c.maskB, x, y));
            });
            for (int threads : {1, 8}) {
                SCOPED_TRACE(testing::Message() << bins << " bins, " << threads << " threads");
                vtimg::setPoolThreads(threads);
                // Filled with 7 so that a bin left unwritten, or added to instead of replaced,
                // shows up in the comparison.
                std::vector<DWORD> counts(size_t(bins), 7);
                std::vector<double> doubles(size_t(bins), 7);
                ASSERT_EQ(OpxHstCompute(a, counts.data(), bins, 0), 0);
                ASSERT_EQ(OpxHstComputeDouble(a, doubles.data(), bins, 0), 0);
                vtimg::setPoolThreads(0);
                EXPECT_EQ(std::vector<uint64_t>(counts.begin(), counts.end()), expected);
                EXPECT_EQ(std::vector<uint64_t>(doubles.begin(), doubles.end()), expected);
            }
        }
        // The area goes first, then the shape comes off the image, and after that it is freed. The
        // shape has to stay alive through the loop above, as the open area is counted under it.
        OpxAoiCloseArea(a);
        if (masked) {
            OpxAoiSetImageAoi(img, nullptr);
            OpxAoiFree(shape);
        }
    }
}

// Counting tables outlive a call for the next one: a call after one of
// more bins, of another image (of random levels or of a few), or of many
// threads starts from empty tables, and accumulating adds to the caller's
// counts only.
TEST(OpxHstCompute, EveryCallStartsFromEmptyTables)
{
    // The images differ in size and content, and the last has just three levels, so counts left
    // over from one of them would not match the next one's expected table.
    const RandomImage big(IMC_GRAY16, 1201, 901, 21), small(IMC_GRAY16, 301, 1101, 22),
        few(IMC_GRAY16, 1001, 1201, 23, 3);
    Image bigImg(IMC_GRAY16, big.w, big.h, big.values), smallImg(IMC_GRAY16, small.w, small.h, small.values),
        fewImg(IMC_GRAY16, few.w, few.h, few.values);
    // Declared after the images they open, so these areas are destroyed first. The steps below
    // hold plain pointers and handles to these locals, which therefore have to outlive the loop.
    Area bigArea(bigImg, COR_ACCESS_READ), smallArea(smallImg, COR_ACCESS_READ), fewArea(fewImg, COR_ACCESS_READ);
    auto all = [](int, int) { return true; };
    struct Step {
        const RandomImage* image;
        CORAREA area;
        int bins, threads;
    };
    // The order is the point of this table: a smaller image after a larger one, 1000 bins after
    // 65536, one thread after eight and back, and the image of few levels between those of many.
    // Sorting the steps would remove these changes.
    const std::vector<Step> steps
        = {{&big, bigArea, 65536, 8}, {&small, smallArea, 65536, 8}, {&small, smallArea, 1000, 8},
            {&big, bigArea, 65536, 1}, {&small, smallArea, 65536, 3}, {&big, bigArea, 4096, 8},
            {&few, fewArea, 65536, 8}, {&big, bigArea, 65536, 8}, {&few, fewArea, 65536, 1}, {&few, fewArea, 30000, 8}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.image->w << " x " << s.image->h << ", " << s.bins << " bins, " << s.threads
                                        << " threads");
        vtimg::setPoolThreads(s.threads);
        std::vector<DWORD> counts(size_t(s.bins), 0);
        ASSERT_EQ(OpxHstCompute(s.area, counts.data(), s.bins, 0), 0);
        std::vector<uint64_t> expected = s.image->count(s.bins, all);
        EXPECT_EQ(std::vector<uint64_t>(counts.begin(), counts.end()), expected);
        // Runs on top of the counts just checked, so each bin must double exactly; anything left
        // in an internal table from the first call would make it more.
        ASSERT_EQ(OpxHstCompute(s.area, counts.data(), s.bins, OPXHST_ACCUMULATE), 0);
        for (uint64_t& e : expected)
            e *= 2;
        vtimg::setPoolThreads(0);
        EXPECT_EQ(std::vector<uint64_t>(counts.begin(), counts.end()), expected);
    }
}

// Several threads of a program counting at once, each its own image, on
// the shared pool: no call counts into another's tables.  Once as the pool
// chooses, once with every call's bands shared from the first (the pool's
// threads then run bands of several calls in turn, and the runs that add
// the tables wait for the bands still counting).
TEST(OpxHstCompute, CallersOnSeveralThreadsAtOnce)
{
    constexpr int kCallers = 4;
    std::vector<RandomImage> images;
    std::vector<std::unique_ptr<Image>> owned;
    // The widths 801, 803, 805 and 807 and the separate seeds give each caller its own expected
    // table, so counts that stray between calls cannot go unnoticed. The last caller's image has
    // three levels.
    for (int i = 0; i < kCallers; ++i) {
        images.emplace_back(IMC_GRAY16, 801 + 2 * i, 901, uint32_t(31 + i), i == kCallers - 1 ? 3 : 0);
        // Held by pointer, so an Image stays where it is while the vector grows. The RandomImage
        // vector may move its elements, which is why just its newest element is used here and no
        // reference to it is kept.
        owned.push_back(std::make_unique<Image>(IMC_GRAY16, images.back().w, images.back().h, images.back().values));
    }
    std::vector<std::vector<uint64_t>> expected;
    // Counted before any caller thread starts, so the threads read finished tables that nobody
    // changes.
    for (const RandomImage& r : images)
        expected.push_back(r.count(65536, [](int, int) { return true; }));
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "every call shared" : "as the pool chooses");
        vtimg::setPoolThreads(8);
        vtimg::setPoolAlwaysShares(shared);
        // One int per caller: the threads write to different elements and need no lock. This would
        // not hold for a vector<bool>, whose elements share storage.
        std::vector<int> wrong(kCallers, 0), failed(kCallers, 0);
        std::vector<std::thread> callers;
        // The index is captured by value because the loop changes it while earlier threads run;
        // the rest is shared by reference and lives until the joins below.
        for (int i = 0; i < kCallers; ++i)
            callers.emplace_back([&, i] {
                Area a(*owned[size_t(i)], COR_ACCESS_READ);
                std::vector<double> counts(65536);
                // Several rounds make the calls of the four threads overlap and reuse what earlier
                // rounds left behind. Results are tallied here and checked on the main thread,
                // since an assertion that fails inside the lambda would merely leave the lambda.
                for (int round = 0; round < 6; ++round) {
                    if (OpxHstComputeDouble(a, counts.data(), 65536, 0) != 0)
                        ++failed[size_t(i)];
                    else if (std::vector<uint64_t>(counts.begin(), counts.end()) != expected[size_t(i)])
                        ++wrong[size_t(i)];
                }
            });
        // The joins come before the tallies are read and before the pool settings change, so no
        // caller is still counting at that point.
        for (std::thread& t : callers)
            t.join();
        vtimg::setPoolAlwaysShares(false);
        vtimg::setPoolThreads(0);
        EXPECT_EQ(failed, std::vector<int>(kCallers, 0));
        EXPECT_EQ(wrong, std::vector<int>(kCallers, 0));
    }
}

TEST(OpxHstStats, RecordOfAHistogram)
{
    // Values 2, 2, 3, 7: count 4, bounds 2 and 7, mean 3.5, median 2, mode 2.
    std::vector<DWORD> counts(8, 0);
    counts[2] = 2, counts[3] = 1, counts[7] = 1;
    double rec[OPXHST_STAT_RECORD];
    ASSERT_EQ(OpxHstStats(counts.data(), 8, rec), 0);
    EXPECT_EQ(rec[OPXHST_STAT_COUNT], 4);
    EXPECT_EQ(rec[OPXHST_STAT_LOW], 2);
    EXPECT_EQ(rec[OPXHST_STAT_HIGH], 7);
    EXPECT_DOUBLE_EQ(rec[OPXHST_STAT_MEAN], 3.5);
    EXPECT_DOUBLE_EQ(rec[OPXHST_STAT_STDDEV], std::sqrt((2.25 * 2 + 0.25 + 12.25) / 4));
    // With an even count the lower of the two middle values is reported, not their average 2.5:
    // half of the 4 values is already reached at bin 2.
    EXPECT_EQ(rec[OPXHST_STAT_MEDIAN], 2);
    EXPECT_EQ(rec[OPXHST_STAT_MODE], 2);
    EXPECT_EQ(rec[OPXHST_STAT_SUM], 14);

    // Bin values scale the plane's statistics.
    const double plane[3] = {1, 0, 1};
    const double values[3] = {10, 20, 30};
    // The middle bin is empty and has no part in the bounds, so LOW and HIGH are the values of
    // bins 0 and 2, and the mean is (10 + 30) / 2.
    ASSERT_EQ(OpxHstPlaneStats(plane, values, 3, rec), 0);
    EXPECT_EQ(rec[OPXHST_STAT_MEAN], 20);
    EXPECT_EQ(rec[OPXHST_STAT_LOW], 10);
    EXPECT_EQ(rec[OPXHST_STAT_HIGH], 30);

    // Read as a histogram this is the value 1 three times and the value 3 once: sum 6, count 4,
    // mean 1.5. The int and the double version get the same numbers.
    const int ints[4] = {0, 3, 0, 1};
    double five[5];
    const double doubles[4] = {0, 3, 0, 1};
    ASSERT_EQ(OpxHstStatsDouble(doubles, 4, five), 0);
    EXPECT_EQ(five[OPXHST_FIVE_SUM], 6);
    EXPECT_DOUBLE_EQ(five[OPXHST_FIVE_MEAN], 1.5);
    ASSERT_EQ(OpxHstStatsInt(ints, 4, five), 0);
    EXPECT_EQ(five[OPXHST_FIVE_SUM], 6);
    EXPECT_EQ(five[OPXHST_FIVE_MIN], 1);
    EXPECT_EQ(five[OPXHST_FIVE_MAX], 3);
    EXPECT_DOUBLE_EQ(five[OPXHST_FIVE_MEAN], 1.5);

    // An empty histogram: all zero.
    std::vector<DWORD> none(4, 0);
    // Having nothing to count is no error: the call succeeds and overwrites the record left by the
    // previous one.
    ASSERT_EQ(OpxHstStats(none.data(), 4, rec), 0);
    EXPECT_EQ(rec[OPXHST_STAT_COUNT], 0);
    EXPECT_EQ(rec[OPXHST_STAT_MEAN], 0);
}

TEST(OpxHstStats, ArraysAndAreas)
{
    const double v[4] = {1, -3, 5, 1};
    double five[5];
    ASSERT_EQ(OpxHstArrayStats(v, 4, five), 0);
    EXPECT_EQ(five[OPXHST_FIVE_SUM], 4);
    EXPECT_EQ(five[OPXHST_FIVE_MIN], -3);
    EXPECT_EQ(five[OPXHST_FIVE_MAX], 5);
    // The deviations from the mean 1 are 0, -4, 4 and 0; their squares add up to 32, and 32 / 4 =
    // 8. The divisor is the count, not the count less one.
    EXPECT_DOUBLE_EQ(five[OPXHST_FIVE_STDDEV], std::sqrt(8.0));
    EXPECT_EQ(five[OPXHST_FIVE_MEAN], 1);
    EXPECT_EQ(OpxHstArrayStats(v, 0, five), -1);

    Image img(IMC_GRAY12, 2, 2, {100, 300, 200, 400});
    Area a(img, COR_ACCESS_READ);
    double six[6];
    ASSERT_EQ(OpxHstAreaStats(a, six), 0);
    EXPECT_EQ(six[0], 100);
    EXPECT_EQ(six[1], 400);
    EXPECT_EQ(six[2], 250);
    EXPECT_EQ(six[4], 1000);
    EXPECT_EQ(six[5], 4);

    // The NaN stands between the two values, so the range has to be carried across it in both
    // bounds.
    Image f(IMC_FLOAT, 3, 1, {-2.5, NAN, 7});
    Area fa(f, COR_ACCESS_READ);
    double range[2];
    ASSERT_EQ(OpxHstFloatRange(fa, range), 0);
    EXPECT_EQ(range[0], -2.5);
    EXPECT_EQ(range[1], 7);
}

// Areas wider or higher than 65535 pixels (the 16-bit size fields of the
// image core cannot hold them) are measured whole.  Pixel i holds i % 200,
// so 70000 pixels are 350 runs of 0..199: sum 350 * 19900, mean 99.5.
TEST(OpxHstStats, AreasPast65535PixelsAWay)
{
    struct Case {
        const char* name;
        int width, height;
    };
    // The same 70000 pixels are laid out once along a row and once down a column, so the width and
    // the height are each put past the limit by themselves.
    for (const Case& c : {Case {"wide", 70000, 1}, Case {"tall", 1, 70000}}) {
        SCOPED_TRACE(c.name);
        std::vector<double> v(70000);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = double(i % 200);
        Image img(IMC_GRAY, c.width, c.height, v);
        Area a(img, COR_ACCESS_READ);
        double six[6];
        ASSERT_EQ(OpxHstAreaStats(a, six), 0);
        EXPECT_EQ(six[0], 0);
        EXPECT_EQ(six[1], 199);
        EXPECT_DOUBLE_EQ(six[2], 99.5);
        EXPECT_EQ(six[4], 350.0 * 19900);
        EXPECT_EQ(six[5], 70000);
    }
}

// NaN pixels hold no value: every statistic skips them wherever they sit.
// Expected values are numpy's nanmin, nanmax, nanmean, nanstd (ddof 0) and
// nansum of the six values, and the count of the values that are not NaN.
TEST(OpxHstStats, NaNIsSkippedWhereverItSits)
{
    struct Case {
        const char* name;
        std::vector<double> v; // 3 x 2, row after row
        double min, max, mean, stddev, sum, count;
    };
    const double n = NAN;
    // The cases move a single NaN from the start to the inside to the end. In the last one it
    // replaces 7.5, the largest value, so the maximum falls back to 4.
    const std::vector<Case> cases = {
        {"no NaN", {2, -1, 4, 0.5, 3, 7.5}, -1, 7.5, 8.0 / 3, 2.702879123371143, 16, 6},
        {"first pixel", {n, -1, 4, 0.5, 3, 7.5}, -1, 7.5, 2.8, 2.9427877939124323, 14, 5},
        {"middle", {2, -1, 4, n, 3, 7.5}, -1, 7.5, 3.1, 2.764054992217051, 15.5, 5},
        {"last pixel", {2, -1, 4, 0.5, 3, n}, -1, 4, 1.7, 1.7776388834631176, 8.5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(IMC_FLOAT, 3, 2, c.v);
        Area a(img, COR_ACCESS_READ);
        double six[6];
        ASSERT_EQ(OpxHstAreaStats(a, six), 0);
        EXPECT_EQ(six[0], c.min);
        EXPECT_EQ(six[1], c.max);
        EXPECT_NEAR(six[2], c.mean, 1e-12);
        // Looser than the bound for the array function below: the area version subtracts the
        // squared mean from the mean of squares, which loses digits, while the array version sums
        // squared deviations in a second pass.
        EXPECT_NEAR(six[3], c.stddev, 1e-9);
        EXPECT_EQ(six[4], c.sum);
        EXPECT_EQ(six[5], c.count) << "the count is of the pixels in the sum";
        double range[2];
        ASSERT_EQ(OpxHstFloatRange(a, range), 0);
        EXPECT_EQ(range[0], c.min);
        EXPECT_EQ(range[1], c.max);
        double five[5];
        ASSERT_EQ(OpxHstArrayStats(c.v.data(), int(c.v.size()), five), 0);
        EXPECT_EQ(five[OPXHST_FIVE_MIN], c.min);
        EXPECT_EQ(five[OPXHST_FIVE_MAX], c.max);
        EXPECT_NEAR(five[OPXHST_FIVE_MEAN], c.mean, 1e-12);
        EXPECT_NEAR(five[OPXHST_FIVE_STDDEV], c.stddev, 1e-12);
        EXPECT_EQ(five[OPXHST_FIVE_SUM], c.sum);
        // The histogram over the area's own span counts the same pixels.
        std::vector<double> h(16);
        ASSERT_EQ(OpxHstAreaHistogram(a, h.data(), 16, 0), 0);
        EXPECT_EQ(std::accumulate(h.begin(), h.end(), 0.0), c.count);
    }

    // Nothing but NaN: no values at all.
    Image none(IMC_FLOAT, 3, 2, {n, n, n, n, n, n});
    Area a(none, COR_ACCESS_READ);
    // Starts at 9 so that the zeros checked below must have been written by the call. The call
    // itself succeeds, although there is no value to report.
    double six[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(OpxHstAreaStats(a, six), 0);
    for (double v : six)
        EXPECT_EQ(v, 0);
    double range[2] = {9, 9};
    ASSERT_EQ(OpxHstFloatRange(a, range), 0);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 0);
    const double values[3] = {n, n, n};
    double five[5] = {9, 9, 9, 9, 9};
    // Unlike the area functions, the array function answers -1 when there are no values, but it
    // still clears its output.
    EXPECT_EQ(OpxHstArrayStats(values, 3, five), -1);
    for (double v : five)
        EXPECT_EQ(v, 0);
}

TEST(OpxHstProfile, LinesAndPathsVisitEachPixelOnce)
{
    // Pixel value = 10 y + x on a 5 x 4 image.
    std::vector<double> v;
    // The tens digit of a value is its row and the units digit its column, so the expected lists
    // read as the coordinates visited, in order.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            v.push_back(10 * y + x);
    Image img(IMC_GRAY, 5, 4, v);
    Area a(img, COR_ACCESS_READ);
    struct Case {
        const char* name;
        std::vector<POINT> path;
        std::vector<double> expected;
    };
    // In the corner case the first segment yields 0 and 1 and leaves the joint to the second,
    // which yields 2, 12 and 22: 2 + 3 = 5 pixels. In the last case columns 5 and 6 lie beyond the
    // 5 pixel width and still take a place in the output.
    const std::vector<Case> cases = {
        {"horizontal", {{0, 1}, {4, 1}}, {10, 11, 12, 13, 14}},
        {"backwards", {{3, 2}, {0, 2}}, {23, 22, 21, 20}},
        {"diagonal", {{0, 0}, {3, 3}}, {0, 11, 22, 33}},
        {"one pixel", {{2, 2}, {2, 2}}, {22}},
        {"corner keeps the joint once", {{0, 0}, {2, 0}, {2, 2}}, {0, 1, 2, 12, 22}},
        {"outside is 0", {{3, 3}, {6, 3}}, {33, 34, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The length call sizes the buffer that the profile call fills. The image is grey, so one
        // double per pixel is enough; colour would need three.
        const int n = OpxHstPathProfileLength(a, c.path.data(), int(c.path.size()));
        ASSERT_EQ(n, int(c.expected.size()));
        std::vector<double> out(static_cast<size_t>(n));
        ASSERT_EQ(OpxHstPathProfile(a, c.path.data(), int(c.path.size()), out.data(), 0), 0);
        EXPECT_EQ(out, c.expected);
        if (c.path.size() == 2) {
            // A line is a path of two points, with the start in left and top and the end in right
            // and bottom. In the backwards case left is 3 and right is 0, and the order of the
            // samples must still follow the line.
            const RECT line {c.path[0].x, c.path[0].y, c.path[1].x, c.path[1].y};
            ASSERT_EQ(OpxHstLineProfileLength(a, &line), n);
            std::vector<double> byLine(static_cast<size_t>(n));
            ASSERT_EQ(OpxHstLineProfile(a, &line, byLine.data(), 0), 0);
            EXPECT_EQ(byLine, c.expected);
        }
    }
}

TEST(OpxHstProfile, ColourWritesChannelAfterChannel)
{
    Image img(IMC_RGB48, 2, 1, {1, 2, 3, 4, 5, 6});
    Area a(img, COR_ACCESS_READ);
    const RECT line {0, 0, 1, 0};
    std::vector<double> out(6);
    ASSERT_EQ(OpxHstLineProfile(a, &line, out.data(), 0), 0);
    // Two pixels and three channels: channel c of pixel i stands at c x 2 + i, so the first
    // samples 1 and 4 come first, then 2 and 5, then 3 and 6.
    EXPECT_EQ(out, (std::vector<double> {1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(OpxHstLineProfile(a, &line, out.data(), 9), COR_ERR_BAD_PARAMETER);

    // In HSV: the value channel is the largest sample.
    Image rgb(IMC_RGB, 2, 1, {200, 10, 10, 0, 90, 30});
    Area ra(rgb, COR_ACCESS_READ);
    ASSERT_EQ(OpxHstLineProfile(ra, &line, out.data(), 2), 0);
    // The value channel is the third block, which starts at 2 x 2 = 4: 200 for the first pixel and
    // 90 for the second.
    EXPECT_EQ(out[4], 200);
    EXPECT_EQ(out[5], 90);
    Image grey(IMC_GRAY, 2, 1, {1, 2});
    Area ga(grey, COR_ACCESS_READ);
    // The model number itself is valid; the call fails because a grey area has one channel and
    // there is nothing to convert.
    EXPECT_EQ(OpxHstLineProfile(ga, &line, out.data(), 1), COR_ERR_BAD_TYPE);
}

TEST(OpxHstColorCube, CellsCountTheirColoursUpTo255)
{
    std::vector<double> pixels;
    for (int i = 0; i < 300; ++i)
        pixels.insert(pixels.end(), {255, 0, 0});
    // With two divisions, 0 stays at step 0, 128 gives (128 + 128) / 255 = 1 and 255 gives 1, so
    // this colour belongs to cell (0 x 2 + 1) x 2 + 1 = 3.
    pixels.insert(pixels.end(), {0, 128, 255});
    Image img(IMC_RGB, 301, 1, pixels);
    Area a(img, COR_ACCESS_READ);
    std::vector<BYTE> cube(8, 0);
    ASSERT_EQ(OpxHstColorCube(a, cube.data(), 2, 1), 0);
    // The 300 red pixels share cell 4, whose count is clipped to 255 when it is stored as a byte.
    EXPECT_EQ(cube, (std::vector<BYTE> {0, 0, 0, 1, 255, 0, 0, 0})); // (1,0,0) saturates; (0,1,1) once
    Image grey(IMC_GRAY, 2, 2, {0, 0, 0, 0});
    Area ga(grey, COR_ACCESS_READ);
    EXPECT_EQ(OpxHstColorCube(ga, cube.data(), 2, 1), COR_ERR_BAD_TYPE);
}

// A colour falls into the cell whose step along each axis is its value
// rounded to the nearest of d steps: (H + v x (d - 1)) / M with M the
// channel's top value and H = (M + 1) / 2, cell (q(r) x d + q(g)) x d + q(b).
// The expected cells are worked out from that rule by hand.
TEST(OpxHstColorCube, ColoursFallIntoTheNearestOfTheirSteps)
{
    struct Case {
        int type, divisions;
        double r, g, b;
        size_t cell;
    };
    // Several cases sit at an edge between two steps: 5 and 6 at 8 bits with 24 divisions, 25 and
    // 26 with 6, and 1056 at 16 bits with 32, where 1057 would be the first value to reach step 1.
    // Truncating instead of rounding would move them.
    const Case cases[] = {
        {IMC_RGB, 24, 0, 0, 0, 0}, {IMC_RGB, 24, 5, 5, 5, 0}, // (128 + 5 x 23) / 255 = 0
        {IMC_RGB, 24, 6, 6, 6, 601},                          // (128 + 6 x 23) / 255 = 1: 576 + 24 + 1
        {IMC_RGB, 24, 255, 255, 255, 13823},                  // the last cell
        {IMC_RGB, 24, 249, 0, 0, 12672},                      // (128 + 249 x 23) / 255 = 22: 22 x 576
        {IMC_RGB, 6, 26, 25, 128, 6 * 6 + 3},                 // (128 + 26 x 5) / 255 = 1, 25 -> 0, 128 -> 3
        {IMC_RGB36, 24, 90, 0, 4095, 599},                    // (2048 + 90 x 23) / 4095 = 1: 576 + 23
        {IMC_RGB48, 32, 1058, 1056, 65535, 1055},             // (32768 + 1058 x 31) / 65535 = 1, 1056 -> 0
    };
    for (const Case& c : cases) {
        Image img(c.type, 1, 1, {c.r, c.g, c.b});
        Area a(img, COR_ACCESS_READ);
        std::vector<BYTE> cube(size_t(c.divisions) * c.divisions * c.divisions, 0);
        ASSERT_EQ(OpxHstColorCube(a, cube.data(), c.divisions, 1), 0);
        std::vector<BYTE> expected(cube.size(), 0);
        // The whole cube is compared, so a count in a wrong cell fails the test as well as a
        // missing one.
        expected[c.cell] = 1;
        EXPECT_EQ(cube, expected) << c.type << " " << c.r << "," << c.g << "," << c.b << " in " << c.divisions;
    }
}

TEST(OpxHstErrors, BadArgumentsGiveCodesAndWriteNothing)
{
    Image img(IMC_GRAY, 2, 2, {1, 2, 3, 4});
    Area a(img, COR_ACCESS_READ);
    // Filled with 77 so that the check after the failing calls can tell an untouched buffer from a
    // cleared one.
    std::vector<DWORD> counts(4, 77);
    EXPECT_EQ(OpxHstCompute(a, counts.data(), 0, 0), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxHstCompute(a, nullptr, 4, 0), COR_ERR_BAD_PARAMETER);
    EXPECT_EQ(OpxHstCompute(nullptr, counts.data(), 4, 0), COR_ERR_BAD_PARAMETER);
    // Four bins are fine here; it is the model that a one-channel area cannot provide, hence the
    // type error rather than the parameter error.
    EXPECT_EQ(OpxHstComputeInt(a, reinterpret_cast<int*>(counts.data()), 4, 3), COR_ERR_BAD_TYPE); // YIQ of grey
    EXPECT_EQ(counts, std::vector<DWORD>(4, 77));
    double rec[OPXHST_STAT_RECORD];
    EXPECT_EQ(OpxHstStats(nullptr, 4, rec), COR_ERR_BAD_PARAMETER);
    const POINT one[1] = {{0, 0}};
    double out[4];
    // A profile needs two points to form a segment. This check and the next ask for a negative
    // result without naming the code.
    EXPECT_LT(OpxHstPathProfile(a, one, 1, out, 0), 0);
    EXPECT_LT(OpxHstAreaStats(nullptr, rec), 0);
}

} // namespace
