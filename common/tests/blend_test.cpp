// Row blending with percentage weights.
#include "vtutil32.h"

#include <gtest/gtest.h>

// Feeds very short rows to the blending calls and compares the values written, for the grey and
// colour pairings, for a kind that must leave the output untouched, and for 16-bit samples.
TEST(BlendBuffers, WeightsEachPairOfKinds)
{
    const BYTE greyA[2] = {200, 0}, greyB[2] = {100, 255};
    BYTE out[6] = {};
    BlendBuffers(greyA, greyB, out, 2, 30, 70, IMC_GRAY, IMC_GRAY);
    EXPECT_EQ(out[0], 130);
    EXPECT_EQ(out[1], 178); // 70 x 255 / 100 truncated

    // The grey sample is mixed into all three channels of its pixel: (10 + 100) / 2 = 55, then 60
    // and 65.
    const BYTE colour[6] = {10, 20, 30, 255, 255, 255};
    BlendBuffers(colour, greyB, out, 2, 50, 50, IMC_RGB, IMC_GRAY);
    EXPECT_EQ(out[0], 55);
    EXPECT_EQ(out[1], 60);
    EXPECT_EQ(out[2], 65);
    EXPECT_EQ(out[3], 255);

    BlendBuffers(greyA, colour, out, 2, 100, 0, IMC_GRAY, IMC_RGB);
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[2], 200);
    EXPECT_EQ(out[3], 0);

    const BYTE colourB[6] = {0, 0, 0, 0, 0, 0};
    BlendBuffers(colour, colourB, out, 2, 50, 50, IMC_RGB, IMC_RGB);
    EXPECT_EQ(out[2], 15);
    EXPECT_EQ(out[5], 127);
}

TEST(BlendBuffers, OtherKindsLeaveTheOutputAlone)
{
    const BYTE a[1] = {1}, b[1] = {2};
    BYTE out[3] = {7, 7, 7};
    BlendBuffers(a, b, out, 1, 50, 50, IMC_PALETTE, IMC_GRAY);
    EXPECT_EQ(out[0], 7);
}

TEST(BlendBuffers, DeepValuesBlendWithoutOverflow)
{
    // The weighted sum outgrows 16 bits: 60 x 65535 = 3932100, which divided by 100 is 39321.
    const WORD a[2] = {65535, 4095}, b[2] = {0, 1000};
    WORD out[2] = {};
    BlendBuffersGray16(a, b, out, 2, 60, 40);
    EXPECT_EQ(out[0], 39321);
    EXPECT_EQ(out[1], (60 * 4095 + 40 * 1000) / 100);
}
