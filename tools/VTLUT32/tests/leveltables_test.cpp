// The stretch and binarize level tables: the documented cases, and the
// stretch against scikit-image's exposure.rescale_intensity with the same
// input and output ranges.
#include "leveltables.h"
#include "levels_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using vtlut::LevelTable;

LevelTable identity()
{
    LevelTable t {};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(i);
    return t;
}

TEST(BinarizeTable, RangeInEitherOrderAndEitherPolarity)
{
    struct Row {
        int a, b;
        bool whiteOnBlack;
        int firstInside, lastInside; // -1: no level inside
    };
    const Row rows[] = {
        {100, 200, true, 100, 200},
        {200, 100, true, 100, 200},
        {100, 200, false, 100, 200},
        {0, 255, true, 0, 255},
        {77, 77, true, 77, 77},
        {255, 255, false, 255, 255},
        {-20, 10, true, 0, 10},
        {250, 400, true, 250, 255},
        {300, 400, true, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.a) + ".." + std::to_string(r.b) + (r.whiteOnBlack ? " white" : " black"));
        const LevelTable t = vtlut::BinarizeTable(r.a, r.b, r.whiteOnBlack);
        for (int i = 0; i < 256; ++i) {
            const bool inside = r.firstInside >= 0 && i >= r.firstInside && i <= r.lastInside;
            EXPECT_EQ(t[size_t(i)], inside == r.whiteOnBlack ? 255 : 0) << "level " << i;
        }
    }
    EXPECT_EQ(vtlut::BinarizeTable(200, 100, true), vtlut::BinarizeTable(100, 200, true));
}

// The documented cases: the levels named change as given, every other
// level keeps its value.
TEST(StretchTable, DocumentedCases)
{
    struct Row {
        const char* name;
        int mode, s1, e1, s2, e2;
        std::map<int, int> changed; // level -> value; empty with `all`
        bool inverts = false;
    };
    std::map<int, int> clipAbove125, wrapAbove125, below100;
    for (int i = 100; i <= 150; ++i) {
        // 0 + (i - 100) * 510 / 50, exactly.
        const int v = (i - 100) * 51 / 5;
        clipAbove125[i] = v > 255 ? 255 : v;
        wrapAbove125[i] = v & 0xFF;
    }
    for (int i = 0; i <= 255; ++i)
        below100[i] = i < 100 ? 0 : (i - 100) * 255 / 100 > 255 ? 255 : (i - 100) * 255 / 100;
    const Row rows[] = {
        {"one level, widened upwards", 0, 50, 50, 0, 255, {{50, 0}}},
        {"level 255 alone, widened downwards", 0, 255, 255, 0, 100, {{255, 100}}},
        {"inverted over the whole scale", 4, 0, 255, 255, 0, {}, true},
        {"clipped above 125", 0, 100, 150, 0, 510, clipAbove125},
        {"wrapped above 125", 1, 100, 150, 0, 510, wrapAbove125},
        {"the output range mapped by the input line", 2, 100, 200, 0, 255, below100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const LevelTable t = vtlut::StretchTable(
            vtlut::StretchAppliedRange(r.mode), r.s1, r.e1, r.s2, r.e2, vtlut::StretchWrap(r.mode));
        for (int i = 0; i < 256; ++i) {
            const auto c = r.changed.find(i);
            const int expected = r.inverts ? 255 - i : c != r.changed.end() ? c->second : i;
            EXPECT_EQ(t[size_t(i)], expected) << "level " << i;
        }
    }
    EXPECT_EQ(vtlut::StretchTable(0, 100, 150, 0, 510, true)[150], 254);
    EXPECT_EQ(vtlut::StretchTable(0, 100, 150, 0, 510, false)[125], 255);
    EXPECT_EQ(vtlut::StretchTable(0, 100, 150, 0, 510, false)[124], 244);
}

TEST(StretchTable, ModeBitsAndAnUnknownRangeCoverTheWholeScale)
{
    EXPECT_TRUE(vtlut::StretchWrap(5));
    EXPECT_EQ(vtlut::StretchAppliedRange(5), 4);
    EXPECT_EQ(vtlut::StretchAppliedRange(3), 2);
    // Range 6 is none of the three: the whole scale, like 4.
    EXPECT_EQ(vtlut::StretchTable(6, 10, 20, 30, 40, false), vtlut::StretchTable(4, 10, 20, 30, 40, false));
    EXPECT_NE(vtlut::StretchTable(4, 10, 20, 30, 40, false), identity());
}

// Stretch over input ranges either way round, output ranges inside and
// beyond 0-255 and reversed, clipped and wrapped, each covered range.
// rescale_intensity maps [in low, in high] onto [out first, out last] and
// clips to it, so it is asked for the same ranges over the levels of the
// input range (the input ends sorted and the output ends swapped with
// them: the same line).  For the output range and the whole scale the
// line runs beyond the input range, where rescale_intensity would clip:
// it is asked for the line over the whole scale, through its values at 0
// and 255.
TEST(StretchTable, MatchesScikitImageRescaleIntensity)
{
    if (!levels_oracle::present())
        GTEST_SKIP() << "numpy and scikit-image are needed for the oracle";
    struct Row {
        int mode, s1, e1, s2, e2;
    };
    const Row rows[] = {
        {0, 0, 255, 0, 255},
        {0, 100, 150, 0, 255},
        {0, 100, 150, 0, 510},
        {1, 100, 150, 0, 510},
        {0, 20, 220, 255, 0},
        {0, 220, 20, 255, 0},
        {0, 3, 250, 7, 199},
        {0, 13, 100, 17, 250},
        {1, 10, 90, -300, 900},
        {0, 10, 90, -300, 900},
        {0, 64, 191, 0, 255},
        {1, 30, 33, 1000, -1000},
        {0, 1, 254, 0, 255},
        {0, 0, 255, 255, 0},
        {4, 0, 255, 255, 0},
        {4, 50, 100, 20, 200},
        {5, 50, 100, 20, 200},
        {4, 17, 29, 3, 251},
        {2, 100, 200, 0, 255},
        {2, 40, 90, 200, 10},
        {3, 40, 90, 200, 10},
        {2, 100, 101, 0, 600},
    };
    std::vector<std::string> requests;
    std::vector<int> first; // the first level each answer is for
    for (const Row& r : rows) {
        std::vector<int> levels;
        if (vtlut::StretchAppliedRange(r.mode) == vtlut::kStretchInputRange) {
            const bool up = r.s1 < r.e1;
            for (int i = std::min(r.s1, r.e1); i <= std::max(r.s1, r.e1); ++i)
                levels.push_back(i);
            requests.push_back(
                levels_oracle::rescale(levels, up ? r.s1 : r.e1, up ? r.e1 : r.s1, up ? r.s2 : r.e2, up ? r.e2 : r.s2));
        } else {
            for (int i = 0; i < 256; ++i)
                levels.push_back(i);
            const double slope = double(r.e2 - r.s2) / double(r.e1 - r.s1);
            requests.push_back(
                levels_oracle::rescale(levels, 0, 255, r.s2 - r.s1 * slope, r.s2 + (255 - r.s1) * slope));
        }
        first.push_back(levels.front());
    }
    const auto answers = levels_oracle::ask(requests);
    ASSERT_EQ(answers.size(), std::size(rows)) << "the oracle did not answer";
    for (size_t k = 0; k < std::size(rows); ++k) {
        const Row& r = rows[k];
        SCOPED_TRACE("mode " + std::to_string(r.mode) + ": " + std::to_string(r.s1) + ".." + std::to_string(r.e1)
            + " onto " + std::to_string(r.s2) + ".." + std::to_string(r.e2));
        const int range = vtlut::StretchAppliedRange(r.mode);
        const bool wrap = vtlut::StretchWrap(r.mode);
        const LevelTable t = vtlut::StretchTable(range, r.s1, r.e1, r.s2, r.e2, wrap);
        // The levels the mode covers; the others keep their value.
        int lo = 0, hi = 255;
        if (range == vtlut::kStretchInputRange) {
            lo = std::min(r.s1, r.e1);
            hi = std::max(r.s1, r.e1);
        } else if (range == vtlut::kStretchOutputRange) {
            lo = std::min(r.s2, r.e2);
            hi = std::max(r.s2, r.e2);
        }
        for (int i = 0; i < 256; ++i) {
            const size_t at = size_t(i - first[k]);
            const int expected = i < lo || i > hi ? i : levels_oracle::partRounding(answers[k].at(at), wrap);
            EXPECT_EQ(t[size_t(i)], expected) << "level " << i;
        }
    }
}

} // namespace
