// What the screen shows of an image follows its display range and its
// colours: images drawn through the area drawing into a window, checked
// pixel by pixel.
#include "display_canvas.h"

#include "corcnv.h"
#include "corimg_guards.h"

#include <vector>

using vttest::DisplayCanvas;

namespace {

// A one-row image of `type` holding `values`.
CORIMG deepRow(int type, const std::vector<WORD>& values)
{
    const CORIMG image = CorImgCreate(static_cast<int>(values.size()), 1, type, 0);
    corimg::AreaOwner area;
    area.reset(CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr));
    auto* row = static_cast<WORD*>(CorImgGetRowPtr(area.get(), 0));
    for (size_t i = 0; i < values.size(); ++i)
        row[i] = values[i];
    return image;
}

void setRange(CORIMG image, WORD low, WORD high, WORD inverted = 0)
{
    COR_DISPLAY_RANGE range {low, high, inverted, 0, 0, 255};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range), 0);
}

class DisplayedRange : public DisplayCanvas {
protected:
    // Draws the whole image at zoom 1 into row `y` of the canvas.
    void draw(CORIMG image, int y)
    {
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        corimg::AreaOwner area;
        area.reset(CorImgOpenArea(image, COR_ACCESS_READ, nullptr));
        ASSERT_NE(area.get(), nullptr);
        DisplayInst(m_dc, 0, y, size[0], y + size[1], area.get());
    }
    std::vector<int> greys(int y, int n) const
    {
        std::vector<int> out;
        for (int x = 0; x < n; ++x) {
            const COLORREF c = pixel(x, y);
            EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << "pixel " << x;
            out.push_back(GetRValue(c));
        }
        return out;
    }
};

} // namespace

// A 16-bit image holding 12-bit data with the range 0..4095 shows 4095 as
// white and the middle of the range as mid-grey; values above the range
// stay white, and an inverted range shows the mirror.
TEST_F(DisplayedRange, ASixteenBitRangeOfTwelveBitsShowsItsTopAsWhite)
{
    corimg::ImageOwner image;
    image.reset(deepRow(IMC_GRAY16, {0, 2048, 4095, 40000}));
    draw(image.get(), 0);
    EXPECT_EQ(greys(0, 4), (std::vector<int> {0, 7, 15, 155})) << "before a range: value / 257";
    setRange(image.get(), 0, 4095);
    draw(image.get(), 1);
    EXPECT_EQ(greys(1, 4), (std::vector<int> {0, 127, 255, 255}));
    setRange(image.get(), 0, 4095, 1);
    draw(image.get(), 2);
    EXPECT_EQ(greys(2, 4), (std::vector<int> {255, 128, 0, 0}));
    // The table fetched for tools is the one drawn.
    std::vector<BYTE> table(65536);
    setRange(image.get(), 1000, 2000);
    ASSERT_EQ(GetDispRangeLut(image.get(), table.data()), 1);
    EXPECT_EQ(table[999], 0);
    EXPECT_EQ(table[1500], 127);
    EXPECT_EQ(table[2000], 255);
    // Range tables are plain ramps, which the drawing computes instead of
    // looking every value up.
    CORCNVRAMP ramp {};
    ASSERT_EQ(CorCnvFindRamp(table.data(), 65536, &ramp), 1);
    EXPECT_EQ(ramp.low, 1000);
    EXPECT_EQ(ramp.span, 1000);
}

TEST_F(DisplayedRange, TwelveBitAndDeepColourFollowTheirRange)
{
    corimg::ImageOwner grey12;
    grey12.reset(deepRow(IMC_GRAY12, {100, 200, 4095}));
    setRange(grey12.get(), 100, 200);
    draw(grey12.get(), 0);
    EXPECT_EQ(greys(0, 3), (std::vector<int> {0, 255, 255}));

    corimg::ImageOwner colour;
    colour.reset(CorImgCreate(1, 1, IMC_RGB48, 0));
    {
        corimg::AreaOwner area;
        area.reset(CorImgOpenArea(colour.get(), COR_ACCESS_READWRITE, nullptr));
        auto* px = static_cast<WORD*>(CorImgGetRowPtr(area.get(), 0));
        px[0] = 4095;
        px[1] = 2048;
        px[2] = 0;
    }
    setRange(colour.get(), 0, 4095);
    draw(colour.get(), 1);
    EXPECT_EQ(pixel(0, 1), RGB(255, 127, 0));
}

// 8-bit grey made from the deep image looks as the deep image does.
TEST_F(DisplayedRange, EightBitGreyFromADeepImageLooksTheSame)
{
    corimg::ImageOwner image, grey;
    image.reset(deepRow(IMC_GRAY16, {0, 2048, 4095}));
    setRange(image.get(), 0, 4095);
    corimg::AreaOwner area;
    area.reset(CorImgOpenArea(image.get(), COR_ACCESS_READ, nullptr));
    grey.reset(CorCnvToType(area.get(), IMC_GRAY, nullptr));
    ASSERT_GE(grey.get(), 0);
    draw(image.get(), 0);
    draw(grey.get(), 1);
    EXPECT_EQ(greys(1, 3), (std::vector<int> {0, 127, 255}));
    EXPECT_EQ(greys(1, 3), greys(0, 3));
}

// Best fit spreads the image's own values over the display levels.
TEST_F(DisplayedRange, BestFitShowsTheImagesOwnSpan)
{
    corimg::ImageOwner image;
    image.reset(deepRow(IMC_GRAY16, {1000, 2000, 3000}));
    ASSERT_EQ(ApplyBestFitDispRange(image.get()), 0);
    draw(image.get(), 0);
    EXPECT_EQ(greys(0, 3), (std::vector<int> {0, 127, 255}));
}

// A copy given the source's properties looks as the source does.
TEST_F(DisplayedRange, CopiedPropertiesBringTheRangeOnScreen)
{
    corimg::ImageOwner source, copy;
    source.reset(deepRow(IMC_GRAY16, {0, 4095}));
    copy.reset(deepRow(IMC_GRAY16, {0, 4095}));
    setRange(source.get(), 0, 4095);
    KsCopyImageProperties(copy.get(), source.get(), TRUE);
    draw(copy.get(), 0);
    EXPECT_EQ(greys(0, 2), (std::vector<int> {0, 255}));
}

// An 8-bit image keeps its own display table when a range is recorded.
TEST_F(DisplayedRange, EightBitTablesAreNotReplacedByARange)
{
    corimg::ImageOwner image;
    image.reset(CorImgCreate(1, 1, IMC_GRAY, 0));
    {
        corimg::AreaOwner area;
        area.reset(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
        *static_cast<BYTE*>(CorImgGetRowPtr(area.get(), 0)) = 10;
    }
    std::vector<BYTE> invert(256);
    for (int i = 0; i < 256; ++i)
        invert[i] = static_cast<BYTE>(255 - i);
    ASSERT_EQ(CorImgControl(image.get(), COR_CTL_SET_DISPLAY_TABLE, 0, 0, invert.data()), 0);
    setRange(image.get(), 0, 20);
    draw(image.get(), 0);
    EXPECT_EQ(greys(0, 1), std::vector<int> {245});
}

// Palette images show the colours of their palette, every channel.
TEST_F(DisplayedRange, PaletteImagesShowTheirColours)
{
    corimg::ImageOwner image;
    image.reset(CorImgCreate(4, 1, IMC_PALETTE, 0));
    std::vector<BYTE> palette(768, 0);
    const BYTE colours[4][3] = {{0, 200, 50}, {10, 20, 250}, {255, 255, 0}, {90, 0, 160}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            palette[static_cast<size_t>(3 * (i + 1) + c)] = colours[i][c];
    ASSERT_EQ(CorImgControl(image.get(), COR_CTL_SET_PALETTE, 0, 0, palette.data()), 0);
    {
        corimg::AreaOwner area;
        area.reset(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area.get(), 0));
        for (int i = 0; i < 4; ++i)
            row[i] = static_cast<BYTE>(i + 1);
    }
    draw(image.get(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixel(i, 0), RGB(colours[i][0], colours[i][1], colours[i][2])) << "pixel " << i;
}

// The curves of the display records are drawn: with the shared channel's
// free form turned upside down (levels 255 - i), an 8-bit row shows
// 255 - v, and a 16-bit row through the range 0..4095 the mirror of what
// the range alone shows.
TEST_F(DisplayedRange, TheDisplayRecordsCurvesAreDrawn)
{
    const auto invert = [](CORIMG image) {
        COR_DISPLAY_RECORD* record = nullptr;
        ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &record), 0);
        for (int i = 0; i < 256; ++i)
            record->freeForm[i] = static_cast<SHORT>(255 - 2 * i);
        ASSERT_EQ(CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr), 0);
    };
    corimg::ImageOwner grey;
    grey.reset(CorImgCreate(4, 1, IMC_GRAY, 0));
    {
        corimg::AreaOwner area;
        area.reset(CorImgOpenArea(grey.get(), COR_ACCESS_READWRITE, nullptr));
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area.get(), 0));
        const BYTE values[4] = {0, 100, 200, 255};
        std::copy(values, values + 4, row);
    }
    draw(grey.get(), 0);
    EXPECT_EQ(greys(0, 4), (std::vector<int> {0, 100, 200, 255}));
    ASSERT_NO_FATAL_FAILURE(invert(grey.get()));
    draw(grey.get(), 1);
    EXPECT_EQ(greys(1, 4), (std::vector<int> {255, 155, 55, 0}));

    corimg::ImageOwner deep;
    deep.reset(deepRow(IMC_GRAY16, {0, 2048, 4095, 40000}));
    setRange(deep.get(), 0, 4095);
    ASSERT_NO_FATAL_FAILURE(invert(deep.get()));
    draw(deep.get(), 2);
    EXPECT_EQ(greys(2, 4), (std::vector<int> {255, 128, 0, 0}));
}
