// Rendering images to packed DIBs, palettes and report metafile extents.
#include "dib_reader.h"
#include "model/render.h"

#include <corimg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each rendering test creates a CORIMG, writes pixels or attaches a table where its values matter,
// and passes it to render, which turns it into a packed DIB and parses that into a Dib for
// checking. The image stays owned by the test and is freed there, while the area opened for
// reading lives only inside render. The helper tests call the palette, swap and extent functions
// directly, without an image.
Dib render(CORIMG image)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    HGLOBAL dib = CreateDibFromImage(area);
    CorImgCloseArea(area);
    EXPECT_NE(dib, nullptr);
    // EXPECT_NE does not end a function, so a null handle still gets here and must not reach
    // readDib. The empty Dib then fails the caller's size checks.
    return dib ? readDib(dib) : Dib {};
}

TEST(RenderDib, GreyRowsBottomUpWithARamp)
{
    const CORIMG image = CorImgCreate(5, 3, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // The value encodes its position: row 2 holds 20 to 24 and pixel 3 of row 0 is 3, so flipped
    // or shifted rows show up.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            static_cast<BYTE*>(CorImgGetRowPtr(area, y))[x] = static_cast<BYTE>(10 * y + x);
    CorImgCloseArea(area);
    const Dib d = render(image);
    EXPECT_EQ(d.header.biSize, 40u);
    EXPECT_EQ(d.header.biWidth, 5);
    EXPECT_EQ(d.header.biHeight, 3);
    EXPECT_EQ(d.header.biBitCount, 8);
    EXPECT_EQ(d.header.biSizeImage, 24u); // rows of 8 bytes
    ASSERT_EQ(d.table.size(), 256u);
    EXPECT_EQ(d.table[77].rgbRed, 77);
    ASSERT_EQ(d.bits.size(), 24u);
    EXPECT_EQ(d.bits[0], 20); // first DIB row is the image's last
    EXPECT_EQ(d.bits[4], 24);
    EXPECT_EQ(d.bits[5], 0); // padding stays zero
    EXPECT_EQ(d.bits[16 + 3], 3);
    CorImgFree(image);
}

TEST(RenderDib, RowLengths)
{
    struct Case {
        int width, type, rowBytes;
    } const cases[] = {{7, IMC_RGB, 24}, {7, IMC_BILEVEL, 4}, {1, IMC_GRAY, 4}, {40000, IMC_RGB, 120000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const CORIMG image = CorImgCreate(c.width, 2, c.type, 0);
        const Dib d = render(image);
        EXPECT_EQ(d.header.biSizeImage, static_cast<DWORD>(c.rowBytes * 2));
        CorImgFree(image);
    }
}

TEST(RenderDib, ColourIsWrittenBlueGreenRed)
{
    const CORIMG image = CorImgCreate(2, 1, IMC_RGB, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    const BYTE rgb[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(CorImgGetRowPtr(area, 0), rgb, 6);
    CorImgCloseArea(area);
    const Dib d = render(image);
    const BYTE expected[6] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(0, std::memcmp(d.bits.data(), expected, 6));
    CorImgFree(image);
}

TEST(RenderDib, SixteenBitGreyFollowsTheDisplayTable)
{
    const CORIMG image = CorImgCreate(2, 1, IMC_GRAY16, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    const WORD values[2] = {0x1234, 0xFF00};
    std::memcpy(CorImgGetRowPtr(area, 0), values, 4);
    CorImgCloseArea(area);
    std::vector<BYTE> table(65536, 0);
    // The table is indexed by the whole 16-bit pixel value. Taking just the high byte of 0x1234
    // would give 0x12 instead of 99.
    table[0x1234] = 99;
    table[0xFF00] = 7;
    CorImgControl(image, COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data());
    const Dib d = render(image);
    EXPECT_EQ(d.header.biBitCount, 8);
    EXPECT_EQ(d.bits[0], 99);
    EXPECT_EQ(d.bits[1], 7);
    CorImgFree(image);
}

TEST(RenderDib, PaletteImagesCarryTheirColours)
{
    const CORIMG image = CorImgCreate(2, 1, IMC_PALETTE, 0);
    BYTE rgb[768] = {};
    rgb[3 * 5] = 10;
    // Entry 5 starts at byte 15, in red, green, blue order, whereas an RGBQUAD stores blue first.
    rgb[3 * 5 + 1] = 20;
    rgb[3 * 5 + 2] = 30;
    CorImgControl(image, COR_CTL_SET_PALETTE, 1, 0, rgb);
    const Dib d = render(image);
    ASSERT_EQ(d.table.size(), 256u);
    EXPECT_EQ(d.table[5].rgbBlue, 30);
    EXPECT_EQ(d.table[5].rgbGreen, 20);
    EXPECT_EQ(d.table[5].rgbRed, 10);
    CorImgFree(image);
}

TEST(RenderHelpers, PaletteSizesSwapsAndExtents)
{
    EXPECT_EQ(PaletteSizeForDepth(8, 0), 1024);
    EXPECT_EQ(PaletteSizeForDepth(1, 0), 8);
    EXPECT_EQ(PaletteSizeForDepth(24, 0), 0);
    const BYTE in[3] = {1, 2, 3};
    BYTE out[3];
    SwapRgbTriplets(out, in, 1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 1);
    LONG x = 0, y = 0;
    ReportMetafileExtents(30000, 20000, 10000, &x, &y);
    EXPECT_EQ(x, -15000);
    EXPECT_EQ(y, -10000);
    // The same 300 by 200 gives positive extents, ten times as large, with 10000 as third
    // argument, but negative halves with 0.
    ReportMetafileExtents(300, 200, 10000, &x, &y);
    EXPECT_EQ(x, 3000);
    EXPECT_EQ(y, 2000);
    ReportMetafileExtents(300, 200, 0, &x, &y);
    EXPECT_EQ(x, -150);
}

TEST(RenderHelpers, GreyRampPalette)
{
    HPALETTE p = CreateGreyRampPalette(2);
    ASSERT_NE(p, nullptr);
    PALETTEENTRY e[2] {};
    EXPECT_EQ(GetPaletteEntries(p, 0, 2, e), 2u);
    EXPECT_EQ(e[1].peRed, 255);
    DeleteObject(p);
    // A ramp needs two ends, so a single entry gives no palette.
    EXPECT_EQ(CreateGreyRampPalette(1), nullptr);
}

} // namespace
