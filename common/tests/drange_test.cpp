// Display-range tables.
#include "vtutil32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lists the levels whose entry differs from the identity table in at least one of the three
// 256-byte planes, in rising order. A level painted with its own grey value looks unpainted: level
// 1 painted (1, 1, 1) is not reported. Callers therefore choose colours that differ from the grey
// at the ends they check.
std::vector<int> paintedLevels(const std::vector<BYTE>& ranges)
{
    std::vector<int> levels;
    for (int i = 0; i < 256; ++i)
        if (ranges[i] != i || ranges[256 + i] != i || ranges[512 + i] != i)
            levels.push_back(i);
    return levels;
}

// The setting stays with the image until the next call. The assertion needs a void function, and
// its failure leaves this helper but not the calling test.
void setDisplayRange(CORIMG image, WORD low, WORD high, WORD inverted)
{
    COR_DISPLAY_RANGE range {low, high, inverted, 0, 0, 255};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range), 0);
}

} // namespace

TEST(RangesLut, PaintsTheLevelsOfAValueRange)
{
    std::vector<BYTE> ranges(768);
    const CORIMG deep = CorImgCreate(4, 4, IMC_GRAY12, 0);
    setDisplayRange(deep, 0, 4095, 0);
    // The table is reset before each painting, otherwise levels from the previous case would still
    // be counted.
    InitRangesLut(ranges.data());
    AddRangeToRangesLut(ranges.data(), deep, 2048, 4095, 255, 0, 0);
    std::vector<int> levels = paintedLevels(ranges);
    // front() and back() are undefined on an empty vector, so this check has to stop the test
    // first.
    ASSERT_FALSE(levels.empty());
    // 2048 * 255 / 4095 is 127.5, cut to 127. Inverting mirrors each level as 255 - level, so 127
    // to 255 becomes 128 down to 0 in the next case.
    EXPECT_EQ(levels.front(), 127);
    EXPECT_EQ(levels.back(), 255);
    EXPECT_EQ(ranges[200], 255);
    EXPECT_EQ(ranges[256 + 200], 0);

    // Inverted: the mirrored levels.
    setDisplayRange(deep, 0, 4095, 1);
    InitRangesLut(ranges.data());
    AddRangeToRangesLut(ranges.data(), deep, 2048, 4095, 1, 1, 1);
    levels = paintedLevels(ranges);
    EXPECT_EQ(levels.front(), 0);
    EXPECT_EQ(levels.back(), 128);

    // Above the display range: the top level only.
    setDisplayRange(deep, 100, 200, 0);
    InitRangesLut(ranges.data());
    AddRangeToRangesLut(ranges.data(), deep, 300, 400, 0, 0, 0);
    EXPECT_EQ(paintedLevels(ranges), std::vector<int> {255});
    CorImgFree(deep);

    const CORIMG grey = CorImgCreate(4, 4, IMC_GRAY, 0);
    InitRangesLut(ranges.data());
    AddRangeToRangesLut(ranges.data(), grey, 10, 20, 0, 0, 0);
    levels = paintedLevels(ranges);
    EXPECT_EQ(levels.front(), 10);
    EXPECT_EQ(levels.back(), 20);
    // Both ends of the range are painted: 10 to 20 makes 11 levels.
    EXPECT_EQ(levels.size(), 11u);
    CorImgFree(grey);
}

TEST(DispRangeLut, OnlyDeepImagesHaveOne)
{
    const CORIMG grey = CorImgCreate(2, 2, IMC_GRAY, 0);
    // One entry for each possible 16-bit value. The fill value 7 shows whether a refused call
    // wrote into the table.
    std::vector<BYTE> table(65536, 7);
    EXPECT_EQ(GetDispRangeLut(grey, table.data()), 0);
    EXPECT_EQ(table[0], 7);
    EXPECT_EQ(GetDispRangeLut(-1, table.data()), 0);
    CorImgFree(grey);

    const CORIMG deep = CorImgCreate(2, 2, IMC_GRAY16, 0);
    EXPECT_EQ(GetDispRangeLut(deep, table.data()), 1);
    // The lowest, a middle and the highest value check that pixels index the table as unsigned
    // words: read as signed, 0x8000 and 0xFFFF would be negative.
    const WORD values[3] = {0, 0x8000, 0xFFFF};
    BYTE out[3] = {};
    ApplyDispRangeLut(out, values, 3, table.data());
    EXPECT_EQ(out[0], table[0]);
    EXPECT_EQ(out[1], table[0x8000]);
    EXPECT_EQ(out[2], table[0xFFFF]);
    EXPECT_EQ(ApplyBestFitDispRange(deep), 0);
    CorImgFree(deep);
}
