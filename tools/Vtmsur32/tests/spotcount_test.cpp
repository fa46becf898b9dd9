// The spot count against scipy.ndimage.label on the same range and area of
// interest; no spot in range counts 0; a count that cannot be made answers
// a negative code and says why.
#include "measoracle.h"
#include "opxaoi.h"
#include "spotcount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vtmsur;

// Small enough that a whole image, 64 * 48 = 3072 levels, is sent to the oracle as text for each
// case.
constexpr int kW = 64, kH = 48;

// A grey image of pseudo-random levels 0..250, many small groups above
// any middle level.
std::vector<uint8_t> levels()
{
    std::vector<uint8_t> v(kW * kH);
    // The fixed seed gives the same pixels in each run; the unsigned 32-bit product wraps by
    // definition, so the sequence is also the same on each platform.
    uint32_t s = 12345;
    for (auto& p : v) {
        s = s * 1103515245u + 12345u;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after short periods. The remainder by 251 keeps 250 as the top level, on which the empty
        // ranges of the cases rely.
        p = static_cast<uint8_t>((s >> 16) % 251);
    }
    return v;
}

// Expects kW * kH levels, row after row. The caller frees the image. The check on the handle is
// EXPECT, as gtest's ASSERT macros cannot be used in a function that returns a value.
CORIMG greyImage(const std::vector<uint8_t>& v)
{
    const CORIMG image = CorImgCreate(kW, kH, IMC_GRAY, 0);
    EXPECT_GE(image, 0);
    const CORAREA area = CorImgOpenArea(image, 2, nullptr);
    for (int y = 0; y < kH; ++y)
        CorImgWriteRow(area, y, v.data() + y * kW, 0);
    CorImgCloseArea(area);
    return image;
}

// A failed ASSERT here leaves only this helper; the calling test goes on.
void setBox(CORIMG image, RECT box)
{
    const AOISHAPE shape = OpxAoiCreate(&box, 1, AOI_KIND_RECT);
    ASSERT_NE(shape, nullptr);
    OpxAoiSetImageAoi(image, shape);
    OpxAoiFree(shape);
}

TEST(SpotCount, CountsEqualScipyLabelOnTheSameRangeAndArea)
{
    struct Case {
        // Inclusive edges: {10, 5, 40, 30} covers 31 * 26 pixels.
        RECT box; // inclusive; the whole image when right < 0
        // Bounds halfway between levels keep equality out of the comparison: 199.5 to 250.5 takes
        // exactly the levels 200 to 250.
        double low, high;
        int minimum;
    };
    const Case cases[] = {
        {{0, 0, -1, -1}, 199.5, 250.5, 1},
        {{0, 0, -1, -1}, 149.5, 250.5, 1},
        {{10, 5, 40, 30}, 199.5, 250.5, 1},
        {{10, 5, 40, 30}, 149.5, 250.5, 3},
        {{3, 7, 20, 40}, 99.5, 180.5, 2},
        // Nothing lies above 250: no spot.
        {{0, 0, -1, -1}, 250.5, 255.5, 1},
        {{10, 5, 40, 30}, 250.5, 255.5, 1},
    };
    const std::vector<uint8_t> v = levels();
    measoracle::Oracle oracle("spots.py");
    std::vector<size_t> asked;
    // All questions are asked before the oracle runs, and asked[i] keeps the key to the answer for
    // cases[i].
    for (const Case& c : cases) {
        // The oracle is always given a box, so the mark for the whole image becomes 0, 0, 63, 47.
        const RECT box = c.box.right < 0 ? RECT {0, 0, kW - 1, kH - 1} : c.box;
        std::ostringstream q;
        // The stream writes six significant digits by default; a bound with more would reach the
        // oracle rounded but CountSpots in full.
        q << kW << ' ' << kH << ' ' << c.low << ' ' << c.high << ' ' << box.left << ' ' << box.top << ' ' << box.right
          << ' ' << box.bottom << ' ' << c.minimum;
        for (uint8_t p : v)
            q << ' ' << int(p);
        asked.push_back(oracle.Ask(q.str()));
    }
    RUN_MEAS_ORACLE(oracle);
    // Guards against a comparison that would pass merely because both sides found nothing.
    ASSERT_GT(oracle.Answer(asked[0]).at(0), 1) << "the first range holds spots";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const CORIMG image = greyImage(v);
        // Without a box the image gets no area of interest, and the count must then equal the
        // oracle's over the full extent.
        if (c.box.right >= 0)
            setBox(image, c.box);
        SpotRange range;
        range.lower[0] = c.low;
        range.upper[0] = c.high;
        SpotCountResult result;
        std::string why;
        ASSERT_EQ(CountSpots(image, range, c.minimum, result, &why), 0) << why;
        EXPECT_EQ(result.count, static_cast<int>(oracle.Answer(asked[i]).at(0)));
        EXPECT_EQ(result.outlines.size(), static_cast<size_t>(result.count));
        // The extent is compared only where spots were found and a box limits them.
        if (result.count > 0 && c.box.right >= 0) {
            EXPECT_GE(result.left, c.box.left);
            EXPECT_LE(result.right, c.box.right);
            EXPECT_GE(result.top, c.box.top);
            EXPECT_LE(result.bottom, c.box.bottom);
        }
        CorImgFree(image);
    }
}

TEST(SpotCount, ColourSpotsAreCountedThroughTheMaskOfTheirChannelBounds)
{
    // Pseudo-random red, green and blue; the spots are the pixels whose
    // three channels each lie in their bounds.
    std::vector<uint8_t> rgb(kW * kH * 3);
    uint32_t s = 777;
    for (auto& p : rgb) {
        s = s * 1103515245u + 12345u;
        p = static_cast<uint8_t>((s >> 16) % 256);
    }
    struct Case {
        // Lower and upper bound in turn for each channel: k = 1 reads bounds[2] and bounds[3],
        // which are 0 and 200 in the first case.
        double bounds[6];
        int minimum;
    };
    // The second case has fractional bounds: 30.7 to 220.2 holds the levels 31 to 220. The third
    // admits 6 of 256 levels per channel, so hardly any pixel can pass.
    const Case cases[] = {
        {{64, 255, 0, 200, 100, 255}, 1},
        {{30.7, 220.2, 50, 255, 0, 180}, 2},
        {{250, 255, 250, 255, 250, 255}, 1},
    };
    measoracle::Oracle oracle("spots.py");
    std::vector<size_t> asked;
    for (const Case& c : cases) {
        std::ostringstream q;
        // The leading word sets this question apart from the grey one, which begins with the
        // width; no box follows, as the whole image is counted.
        q << "rgb " << kW << ' ' << kH;
        for (double b : c.bounds)
            q << ' ' << b;
        q << ' ' << c.minimum;
        for (uint8_t p : rgb)
            q << ' ' << int(p);
        asked.push_back(oracle.Ask(q.str()));
    }
    RUN_MEAS_ORACLE(oracle);
    ASSERT_GT(oracle.Answer(asked[0]).at(0), 1) << "the first range holds spots";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const CORIMG image = CorImgCreate(kW, kH, IMC_RGB, 0);
        ASSERT_GE(image, 0);
        const CORAREA area = CorImgOpenArea(image, 2, nullptr);
        for (int y = 0; y < kH; ++y)
            CorImgWriteRow(area, y, rgb.data() + y * kW * 3, 0);
        CorImgCloseArea(area);
        SpotRange range;
        range.colour = true;
        for (size_t k = 0; k < 3; ++k) {
            range.lower[k] = cases[i].bounds[2 * k];
            range.upper[k] = cases[i].bounds[2 * k + 1];
        }
        SpotCountResult result;
        std::string why;
        ASSERT_EQ(CountSpots(image, range, cases[i].minimum, result, &why), 0) << why;
        EXPECT_EQ(result.count, static_cast<int>(oracle.Answer(asked[i]).at(0)));
        CorImgFree(image);
    }
}

TEST(SpotCount, ThePickedSpotGivesTheBoundsOfItsLevels)
{
    std::vector<uint8_t> v(kW * kH, 10);
    // A 4 by 4 block on a ground of 10, rising by 1 per column and 10 per row: 100 at (30, 20),
    // 100 + 3 + 30 = 133 at (33, 23).
    for (int y = 20; y < 24; ++y)
        for (int x = 30; x < 34; ++x)
            v[y * kW + x] = static_cast<uint8_t>(100 + x - 30 + 10 * (y - 20));
    const CORIMG image = greyImage(v);
    // The box fits the block exactly; one pixel more on a side would take in the ground and lower
    // the minimum to 10.
    setBox(image, {30, 20, 33, 23});
    SpotRange range;
    ASSERT_EQ(PickSpotRange(image, range), 0);
    EXPECT_FALSE(range.colour);
    EXPECT_EQ(range.lower[0], 100);
    EXPECT_EQ(range.upper[0], 133);
    CorImgFree(image);
}

TEST(SpotCount, ACountThatCannotBeMadeSaysSoWithANegativeCode)
{
    SpotRange range;
    range.lower[0] = 0;
    range.upper[0] = 255;
    SpotCountResult result;
    // A stale count, to show that a failed call resets it to 0 instead of leaving the earlier
    // result.
    result.count = 5;
    std::string why;
    EXPECT_EQ(CountSpots(-1, range, 1, result, &why), kSpotNoImage);
    EXPECT_EQ(result.count, 0);
    EXPECT_NE(why.find("no image"), std::string::npos);
}

} // namespace
