// The pseudo-colour dialogs' arithmetic: which division a level and a row
// of the division bar belong to, the bands, the level bar's rows, the
// marker, the join lines, the division editor's range control and the
// limit edits.  Expected values are worked by hand from the rules of the
// division model (division i runs from boundary i-2 + 1 to boundary i-1,
// L..U stretched over the bar) or come from numpy.digitize.
#include "pcbar.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vtlut::pcbar;

// Boundaries spread as the model spreads them: L + (k + 1) x (U - L) / N.
std::vector<int16_t> spread(int n, int lower, int upper)
{
    std::vector<int16_t> b;
    for (int k = 0; k < n; ++k)
        b.push_back(static_cast<int16_t>(lower + ((k + 1) * (upper - lower)) / n));
    return b;
}

TEST(PseudoColourBar, DivisionLevelsAndTheDivisionOfALevel)
{
    // Three divisions over 0..255: boundaries 85, 170, 255.
    const std::vector<int16_t> three = spread(3, 0, 255);
    ASSERT_EQ(three, (std::vector<int16_t> {85, 170, 255}));
    const Divisions d3 {0, 255, three};
    // Ten divisions over 0..4: 0 0 1 1 2 2 2 3 3 4, empty divisions 2, 4,
    // 6, 7 and 9.
    const std::vector<int16_t> ten = spread(10, 0, 4);
    ASSERT_EQ(ten, (std::vector<int16_t> {0, 0, 1, 1, 2, 2, 2, 3, 3, 4}));
    const Divisions d10 {0, 4, ten};
    struct Case {
        const Divisions* d;
        int division, first, last;
    };
    const Case spans[] = {
        {&d3, 1, 0, 85},
        {&d3, 2, 86, 170},
        {&d3, 3, 171, 255},
        {&d10, 1, 0, 0},
        {&d10, 2, 1, 0},
        {&d10, 3, 1, 1},
        {&d10, 7, 3, 2},
        {&d10, 10, 4, 4},
        {&d10, 0, 0, -1},
        {&d10, 11, 0, -1},
    };
    for (const Case& c : spans) {
        const LevelSpan s = DivisionLevels(*c.d, c.division);
        EXPECT_EQ(s.first, c.first) << c.division;
        EXPECT_EQ(s.last, c.last) << c.division;
    }
    EXPECT_TRUE(DivisionLevels(d10, 2).empty());
    EXPECT_FALSE(DivisionLevels(d10, 3).empty());

    // numpy.digitize(levels, boundaries, right=True) + 1 over L..U.
    struct LevelCase {
        const Divisions* d;
        int level, division;
    };
    const LevelCase levels[] = {
        {&d3, 0, 1},
        {&d3, 85, 1},
        {&d3, 86, 2},
        {&d3, 170, 2},
        {&d3, 171, 3},
        {&d3, 255, 3},
        {&d10, 0, 1},
        {&d10, 1, 3},
        {&d10, 2, 5},
        {&d10, 3, 8},
        {&d10, 4, 10},
        {&d10, 5, 0}, // above U: grey
        {&d10, -1, 0},
    };
    for (const LevelCase& c : levels)
        EXPECT_EQ(DivisionOfLevel(*c.d, c.level), c.division) << c.level;
    EXPECT_EQ(DivisionOfLevel(Divisions {0, 255, {}}, 10), 0) << "no divisions";
}

TEST(PseudoColourBar, LevelBarShowsLevelZeroAtTheBottom)
{
    struct Case {
        Strip bar;
        int level, top, bottom;
    };
    const Case cases[] = {
        {{0, 256}, 0, 255, 256},
        {{0, 256}, 255, 0, 1},
        {{10, 256}, 100, 10 + 155, 10 + 156},
        {{0, 512}, 0, 510, 512},
        {{0, 512}, 255, 0, 2},
        {{0, 128}, 0, 128, 128}, // half as many rows as levels: even levels get none
        {{0, 128}, 1, 127, 128},
        {{0, 128}, 255, 0, 1},
    };
    for (const Case& c : cases) {
        const Band b = LevelBarRows(c.bar, c.level);
        EXPECT_EQ(b.top, c.top) << c.bar.height << " " << c.level;
        EXPECT_EQ(b.bottom, c.bottom) << c.bar.height << " " << c.level;
    }
    // Every row of a bar gives back the level whose rows hold it.
    for (const int height : {100, 256, 300, 511}) {
        const Strip bar {7, height};
        for (int y = bar.top; y < bar.bottom(); ++y) {
            const Band b = LevelBarRows(bar, LevelAtBarRow(bar, y));
            EXPECT_TRUE(b.top <= y && y < b.bottom) << height << " row " << y;
        }
        EXPECT_EQ(LevelAtBarRow(bar, bar.top - 5), 255);
        EXPECT_EQ(LevelAtBarRow(bar, bar.bottom() + 5), 0);
    }
}

TEST(PseudoColourBar, GreyStepsOfFiveLevels)
{
    const int cases[][2] = {{0, 0}, {4, 0}, {5, 5}, {9, 5}, {128, 125}, {254, 250}, {255, 255}, {-3, 0}, {300, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(GreyStep(c[0]), c[1]) << c[0];
}

TEST(PseudoColourBar, BandsAreAsHighAsTheirLevelsAndEmptyOnesHaveNone)
{
    // Ten divisions over 0..4 on a bar of 50 rows: each level 10 rows,
    // level 0 at the bottom.
    const std::vector<int16_t> ten = spread(10, 0, 4);
    const Divisions d {0, 4, ten};
    const Strip bar {0, 50};
    struct Case {
        int division, top, bottom;
    };
    const Case cases[] = {
        {1, 40, 50},
        {2, 40, 40},
        {3, 30, 40},
        {5, 20, 30},
        {6, 20, 20},
        {7, 20, 20},
        {8, 10, 20},
        {9, 10, 10},
        {10, 0, 10},
    };
    for (const Case& c : cases) {
        const Band b = DivisionBand(d, bar, c.division);
        EXPECT_EQ(b.top, c.top) << c.division;
        EXPECT_EQ(b.bottom, c.bottom) << c.division;
    }
    // Three divisions over 50..200 on 151 rows: one row a level.
    const std::vector<int16_t> three = spread(3, 50, 200);
    ASSERT_EQ(three, (std::vector<int16_t> {100, 150, 200}));
    const Divisions d3 {50, 200, three};
    const Strip tall {20, 151};
    EXPECT_EQ(DivisionBand(d3, tall, 1).top, 20 + 151 - 51);
    EXPECT_EQ(DivisionBand(d3, tall, 1).bottom, 20 + 151);
    EXPECT_EQ(DivisionBand(d3, tall, 3).top, 20);
    EXPECT_EQ(DivisionBand(d3, tall, 3).bottom, 20 + 50);
    EXPECT_TRUE(DivisionBand(Divisions {0, 255, {}}, tall, 1).empty());
}

TEST(PseudoColourBar, ARowSelectsTheDivisionWhoseBandHoldsIt)
{
    const std::vector<int16_t> ten = spread(10, 0, 4);
    const Divisions d {0, 4, ten};
    const Strip bar {100, 50};
    struct Case {
        int y, division;
    };
    const Case cases[] = {
        {145, 1}, {140, 1}, {139, 3}, {135, 3}, {125, 5}, {115, 8}, {105, 10}, {100, 10},
        {20, 10}, // above the bar: the top division
        {400, 1}, // below it: the bottom one
    };
    for (const Case& c : cases)
        EXPECT_EQ(DivisionAtRow(d, bar, c.y), c.division) << c.y;
    // On bars of every height and many divisions, the division a row
    // selects is never empty and its band holds the row.
    for (const auto& [n, lower, upper] :
        std::vector<std::array<int, 3>> {{8, 0, 255}, {10, 0, 4}, {256, 0, 255}, {32, 17, 40}, {3, 100, 100}}) {
        const std::vector<int16_t> b = spread(n, lower, upper);
        const Divisions dd {lower, upper, b};
        for (const int height : {37, 128, 256, 300}) {
            const Strip s {3, height};
            for (int y = s.top; y < s.bottom(); ++y) {
                const int division = DivisionAtRow(dd, s, y);
                ASSERT_GE(division, 1);
                const Band band = DivisionBand(dd, s, division);
                EXPECT_FALSE(DivisionLevels(dd, division).empty()) << n << " row " << y;
                EXPECT_TRUE(band.top <= y && y < band.bottom)
                    << n << " " << height << " row " << y << " division " << division;
            }
        }
    }
    EXPECT_EQ(DivisionAtRow(Divisions {0, 255, {}}, bar, 120), 0);
}

TEST(PseudoColourBar, TheMarkerIsCentredOnItsBand)
{
    const std::vector<int16_t> ten = spread(10, 0, 4);
    const Divisions d {0, 4, ten};
    const Strip bar {0, 50};
    // Band of division 1: rows 40..50, centre 45; a marker of 9 rows.
    EXPECT_EQ(MarkerTop(d, bar, 1, 9), 45 - 4);
    EXPECT_EQ(MarkerTop(d, bar, 10, 9), 5 - 4);
    // An empty division's marker points at its place between bands.
    EXPECT_EQ(MarkerTop(d, bar, 2, 9), 40 - 4);
    // Without divisions the marker stays on the bar.
    EXPECT_EQ(MarkerTop(Divisions {0, 255, {}}, bar, 1, 9), 0 - 4);
}

TEST(PseudoColourBar, JoinLinesGoFromTheLimitsToTheBarsEnds)
{
    const std::vector<int16_t> b = spread(8, 50, 200);
    const Divisions d {50, 200, b};
    const JoinLines j = Joins(d, Strip {10, 256}, Strip {20, 100});
    EXPECT_EQ(j.lowerFrom, 10 + 256 - 50);  // the bottom of level 50's row
    EXPECT_EQ(j.upperFrom, 10 + 256 - 201); // the top of level 200's row
    EXPECT_EQ(j.lowerTo, 120);
    EXPECT_EQ(j.upperTo, 20);
}

TEST(PseudoColourBar, RangeControlShowsFirstAndLastLevelsAndStoresTheBoundaryBelow)
{
    const std::vector<int16_t> ten = spread(10, 0, 4);
    const Divisions d {0, 4, ten};
    struct Case {
        int division, first, last;
    };
    for (const Case& c : {Case {1, 0, 0}, Case {2, 1, 1}, Case {3, 1, 1}, Case {10, 4, 4}}) {
        const LevelSpan s = RangeShown(d, c.division);
        EXPECT_EQ(s.first, c.first) << c.division;
        EXPECT_EQ(s.last, c.last) << c.division;
    }
    const std::vector<int16_t> eight = spread(8, 0, 255);
    const Divisions d8 {0, 255, eight};
    EXPECT_EQ(RangeShown(d8, 3).first, 64);
    EXPECT_EQ(RangeShown(d8, 3).last, 95);
    EXPECT_EQ(RangeShown(d8, 8).last, 255);
    // The lower thumb of division 1 is L itself; of a later division the
    // boundary before it, one level below, so that the division begins at
    // the thumb.
    const int stored[][3] = {{1, 0, 0}, {1, 37, 37}, {3, 100, 99}, {2, 1, 0}, {2, 0, 0}, {8, 255, 254}};
    for (const auto& s : stored)
        EXPECT_EQ(StoredLowerSide(s[0], s[1]), s[2]) << s[0] << " " << s[1];
}

TEST(PseudoColourBar, LimitEditsOfASixteenBitImageWithADisplayRange)
{
    // Display range 1000-3000: offset 1000, scale 2000 / 255.
    const Scaling s {2000.0 / 255.0, 1000.0, 3000.0, false};
    EXPECT_EQ(LevelOfIntensity(2000, s), 128); // trunc(1000 / (2000 / 255) + 0.5)
    EXPECT_EQ(LevelOfIntensity(1000, s), 0);
    EXPECT_EQ(LevelOfIntensity(3000, s), 255);
    EXPECT_EQ(LevelOfIntensity(500, s), 0);
    EXPECT_EQ(LevelOfIntensity(9000, s), 255);
    EXPECT_EQ(LimitStep(s), 7.0);
    const EditRange lower = LowerLimitEdit(0, 255, s);
    EXPECT_DOUBLE_EQ(lower.minimum, 1000.0);
    EXPECT_DOUBLE_EQ(lower.maximum, 1000.0 + 254 * 2000.0 / 255.0);
    EXPECT_DOUBLE_EQ(lower.value, 1000.0);
    const EditRange upper = UpperLimitEdit(0, 255, s);
    EXPECT_DOUBLE_EQ(upper.minimum, 1000.0 + 2000.0 / 255.0);
    EXPECT_DOUBLE_EQ(upper.maximum, 3000.0);
    EXPECT_DOUBLE_EQ(upper.value, 3000.0);
    EXPECT_EQ(IntensityText(IntensityOfLevel(128, s), s, false), " 2003"); // 1000 + 128 x 7.843 = 2003.9
    EXPECT_EQ(IntensityText(IntensityOfLevel(0, s), s, false), " 1000");

    // An 8-bit image: intensities are the levels.
    const Scaling byte {1.0, 0.0, 255.0, false};
    const EditRange l8 = LowerLimitEdit(50, 200, byte), u8 = UpperLimitEdit(50, 200, byte);
    EXPECT_DOUBLE_EQ(l8.minimum, 0);
    EXPECT_DOUBLE_EQ(l8.maximum, 199);
    EXPECT_DOUBLE_EQ(l8.value, 50);
    EXPECT_DOUBLE_EQ(u8.minimum, 51);
    EXPECT_DOUBLE_EQ(u8.maximum, 255);
    EXPECT_DOUBLE_EQ(u8.value, 200);
    EXPECT_EQ(LimitStep(byte), 1.0);
    EXPECT_EQ(IntensityText(7, byte, false), "    7");
}

TEST(PseudoColourBar, LimitEditsOfAFloatingPointImageAreMovedOutward)
{
    // Intensities -1 .. 3 over the 256 levels.
    const Scaling s {4.0 / 255.0, -1.0, 3.0, true};
    const EditRange lower = LowerLimitEdit(0, 255, s);
    EXPECT_DOUBLE_EQ(lower.minimum, -1.0001);
    EXPECT_DOUBLE_EQ(lower.value, -1.0);
    const EditRange upper = UpperLimitEdit(0, 255, s);
    EXPECT_DOUBLE_EQ(upper.maximum, 3.0003);
    EXPECT_DOUBLE_EQ(upper.value, 3.0);
    EXPECT_DOUBLE_EQ(LimitStep(s), 4.0 / 255.0);
    const Scaling positive {1.0 / 255.0, 0.5, 1.5, true};
    EXPECT_DOUBLE_EQ(LowerLimitEdit(0, 255, positive).minimum, 0.4995);
    EXPECT_EQ(LevelOfIntensity(1.0, positive), 128); // trunc(0.5 x 255 + 0.5)
    const std::string text = IntensityText(2.5, s, true);
    EXPECT_NE(text.find(','), std::string::npos) << text;
    EXPECT_EQ(text.find('.'), std::string::npos) << text;
}

} // namespace
