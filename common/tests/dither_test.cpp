// Error diffusion to palette screens and the nearest standard colour.
#include "../src/dither_internal.h"
#include "vtutil32.h"

#include <gtest/gtest.h>

#include <vector>

using vtdisplay::Dither;

// The error is the input minus the intensity of the chosen level, so it is the amount still owed
// to neighbouring pixels. With eight levels, input 19 goes to level 1 (intensity 36) and leaves 19
// - 36 = -17, while 18 stays at level 0 and leaves +18.
TEST(DitherQuantisation, LevelsAndErrorsFollowTheLevelIntensities)
{
    const auto& q3 = vtdisplay::quant3Bit();
    const auto& q2 = vtdisplay::quant2Bit();
    const auto& g16 = vtdisplay::quantGrey16();
    const auto& q1 = vtdisplay::quant1Bit();
    struct Case {
        const vtdisplay::QuantTable& table;
        int input, level, error;
    } cases[] = {
        {q3, 18, 0, 18},
        {q3, 19, 1, -17},
        {q3, 127, 3, 18},
        {q3, 128, 4, -18},
        {q3, 238, 7, -17},
        {q3, 255, 7, 0},
        {q2, 42, 0, 42},
        {q2, 43, 1, -42},
        {q2, 212, 2, 42},
        {q2, 213, 3, -42},
        {g16, 63, 0, 63},
        {g16, 64, 1, -64},
        {g16, 224, 2, 32},
        {g16, 225, 3, -30},
        {q1, 128, 0, 128},
        {q1, 129, 1, -126},
    };
    // The pairs of neighbouring inputs pin each switch point from both sides. The four greys are
    // not evenly spaced: 224 - 32 = 192 and 225 + 30 = 255 give the top two intensities, and 64 +
    // 64 = 128 the one below them.
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.level[c.input], c.level) << c.input;
        EXPECT_EQ(c.table.error[c.input], c.error) << c.input;
    }
}

TEST(Dither332, MidGreyStartsAtIndex146AndCarriesItsErrors)
{
    Dither d;
    ASSERT_TRUE(d.prepare(2, nullptr));
    const BYTE rgb[6] = {128, 128, 128, 128, 128, 128};
    BYTE out[2] = {};
    // Both pixels have the same input, so a difference between them can come only from the carried
    // error. A quarter of -18 is taken as -5 and a quarter of -42 as -11, that is, rounded down
    // and not towards zero.
    d.rgbTo332(rgb, out, 2, false);
    EXPECT_EQ(out[0], 146); // red 4, green 4, blue 2
    // The second pixel gets a quarter of the carried errors -18, -18, -42:
    // red 128 - 5 = 123 -> level 3, blue 128 - 11 = 117 -> level 1.
    EXPECT_EQ(out[1], (3 << 5) | (3 << 2) | 1);
}

TEST(Dither332, ConstantBlackAndWhiteStayExact)
{
    Dither d;
    const int n = 37;
    ASSERT_TRUE(d.prepare(n, nullptr));
    std::vector<BYTE> black(3 * n, 0), white(3 * n, 255), out(n);
    // One prepare serves all ten rows. Black and white are exact levels with error 0, so the black
    // rows must leave nothing behind that could tint the white ones.
    for (int row = 0; row < 5; ++row) {
        d.rgbTo332(black.data(), out.data(), n, false);
        for (BYTE v : out)
            ASSERT_EQ(v, 0);
    }
    for (int row = 0; row < 5; ++row) {
        d.rgbTo332(white.data(), out.data(), n, false);
        for (BYTE v : out)
            ASSERT_EQ(v, 255);
    }
}

TEST(Dither332, ChannelTablesApplyUnlessTheRowIsAlreadyMapped)
{
    // Three tables of 256 entries, one per channel, make up the 768 bytes.
    std::vector<BYTE> planes(768, 0); // every channel maps to black
    BYTE out[1] = {};
    const BYTE white[3] = {255, 255, 255};
    Dither d;
    ASSERT_TRUE(d.prepare(1, planes.data()));
    d.rgbTo332(white, out, 1, false);
    EXPECT_EQ(out[0], 0);
    // Preparing again with the same tables leaves the last argument as the difference between the
    // two calls: true means the row has already been through the tables, so they are skipped.
    ASSERT_TRUE(d.prepare(1, planes.data()));
    d.rgbTo332(white, out, 1, true);
    EXPECT_EQ(out[0], 255);
}

TEST(Dither332, AverageOfARowMatchesTheInput)
{
    // A continuous dither keeps the mean: 100 rows of grey 100 average to
    // about 100 in the shown red intensities.
    const int n = 64;
    Dither d;
    ASSERT_TRUE(d.prepare(n, nullptr));
    std::vector<BYTE> rgb(3 * n, 100), out(n);
    // Intensity of each red level, indexed by the top three bits of an output byte.
    const int redLevels[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    long sum = 0;
    for (int row = 0; row < 100; ++row) {
        d.rgbTo332(rgb.data(), out.data(), n, false);
        for (BYTE v : out)
            sum += redLevels[v >> 5];
    }
    // Rounding 100 to its nearest level would give 109 everywhere and miss by 9. Carrying the
    // error mixes in darker pixels: three parts of 109 to one part of 73 average exactly 100.
    EXPECT_NEAR(static_cast<double>(sum) / (100.0 * n), 100.0, 2.0);
}

TEST(Dither16, PureRedSetsBitZeroAndGreysUseFourLevels)
{
    Dither d;
    ASSERT_TRUE(d.prepare(1, nullptr));
    const BYTE red[3] = {255, 0, 0};
    // The upper bits are preset so that the test shows the call changing just the low ones.
    BYTE out[1] = {0xF0};
    d.rgbTo8(red, out, 1, false);
    EXPECT_EQ(out[0], 0xF1); // bits above 2 are left alone

    ASSERT_TRUE(d.prepare(4, nullptr));
    const BYTE greys[4] = {0, 255, 255, 255};
    BYTE levels[4] = {};
    d.greyTo4(greys, levels, 4);
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[1], 3);
}

// The result is a colour index that reaches 19, not a position from 0 to 15. Dark and bright
// variants are told apart: red 130 gives 1, red 255 gives 13.
TEST(NearestStandardColour, FindsTheClosestOfTheSixteen)
{
    EXPECT_EQ(NearestStandardColour(200, 200, 200), 11);
    EXPECT_EQ(NearestStandardColour(130, 0, 0), 1);
    EXPECT_EQ(NearestStandardColour(255, 0, 0), 13);
    EXPECT_EQ(NearestStandardColour(0, 0, 0), 0);
    EXPECT_EQ(NearestStandardColour(255, 255, 255), 19);
    EXPECT_EQ(NearestStandardColour(0, 250, 250), 18);
    EXPECT_EQ(NearestStandardColour(10, 10, 120), 6);
}
