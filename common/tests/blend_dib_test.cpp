// Packed DIBs of areas, images of packed DIBs, and area fill.
#include "vtutil32.h"

#include "opxaoi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A packed DIB in a global block: header, colour table, pixels.
HGLOBAL makeDib(int width, int height, int bits, const std::vector<RGBQUAD>& colours, const std::vector<BYTE>& pixels,
    size_t extra = 0)
{
    // The block holds 40 header bytes, 4 bytes per colour and the pixels.
    const size_t size = sizeof(BITMAPINFOHEADER) + colours.size() * 4 + pixels.size() + extra;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* base = static_cast<BYTE*>(GlobalLock(block));
    BITMAPINFOHEADER h {};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biClrUsed = static_cast<DWORD>(colours.size());
    std::memcpy(base, &h, sizeof h);
    if (!colours.empty())
        std::memcpy(base + sizeof h, colours.data(), colours.size() * 4);
    // The pixels are copied as they are, so the caller supplies rows padded to 4 bytes: a single
    // 8-bit pixel is given as {5, 0, 0, 0}.
    std::memcpy(base + sizeof h + colours.size() * 4, pixels.data(), pixels.size());
    return block;
}

std::vector<BYTE> readRow(CORIMG image, int y, size_t bytes)
{
    // CorImgReadRow is not told the size of the buffer, so bytes must cover a full row of the
    // image, even if the test looks at one pixel.
    std::vector<BYTE> row(bytes);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    CorImgReadRow(area, y, row.data(), 0);
    CorImgCloseArea(area);
    return row;
}

LONG imageType(CORIMG image)
{
    // Preset to -1, so that a query that fails does not leave an undefined value to compare.
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    return type;
}

} // namespace

TEST(PresDib, RgbAreaBecomesBottomUpBgrRows)
{
    const CORIMG image = CorImgCreate(3, 2, IMC_RGB, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    const BYTE top[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const BYTE bottom[9] = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    CorImgWriteRow(area, 0, top, 0);
    CorImgWriteRow(area, 1, bottom, 0);
    HGLOBAL dib = PresDibFromInst(area);
    ASSERT_NE(dib, nullptr);
    const auto* base = static_cast<const BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER h;
    std::memcpy(&h, base, sizeof h);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biHeight, 2);
    // A row of 3 pixels takes 9 bytes and is padded to 12; two rows make 24.
    EXPECT_EQ(h.biSizeImage, 24u); // stride 12
    // With 24 bits there is no colour table, so the pixels follow the header directly.
    const BYTE* bits = base + 40;
    // The bottom image row is stored first, and each pixel as blue, green, red: (11, 12, 13)
    // becomes 13, 12, 11.
    const BYTE firstStored[9] = {13, 12, 11, 16, 15, 14, 19, 18, 17};
    EXPECT_EQ(std::memcmp(bits, firstStored, 9), 0);
    // Byte 12 starts the second stored row, the image's top one, whose first pixel (1, 2, 3) is
    // stored as 3, 2, 1.
    EXPECT_EQ(bits[12], 3);
    EXPECT_EQ(bits[14], 1);

    // And back: the same pixels in an image of the same type.
    const CORIMG copy = VriFromPresDib(base);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(imageType(copy), IMC_RGB);
    // Row 1 is the bottom row again, so both the row order and the channel order were turned back.
    EXPECT_EQ(readRow(copy, 1, 9), std::vector<BYTE>(bottom, bottom + 9));
    GlobalUnlock(dib);
    GlobalFree(dib);
    CorImgFree(copy);
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST(PresDib, GreyAreaGoesThroughItsDisplayTable)
{
    const CORIMG image = CorImgCreate(2, 1, IMC_GRAY16, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    const WORD row[2] = {0x1200, 0xFFFF};
    CorImgWriteRow(area, 0, row, 0);
    HGLOBAL dib = PresDibFromInst(area);
    ASSERT_NE(dib, nullptr);
    const auto* base = static_cast<const BYTE*>(GlobalLock(dib));
    EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(base)->biClrUsed, 256u);
    // Colour entries take 4 bytes, so entry 200 starts 800 bytes into the table.
    EXPECT_EQ(base[40 + 4 * 200], 200); // grey ramp
    // One display level for each of the 65536 values a 16-bit pixel can have.
    std::vector<BYTE> table(65536);
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()), 0);
    // The pixels start behind 256 entries of 4 bytes. The expected level is asked of the image, so
    // the test does not assume how the table maps 0x1200.
    EXPECT_EQ(base[40 + 1024], table[0x1200]);
    EXPECT_EQ(base[40 + 1024 + 1], 255);
    // A grey-ramp table makes a grey image.
    const CORIMG copy = VriFromPresDib(base);
    EXPECT_EQ(imageType(copy), IMC_GRAY);
    CorImgFree(copy);
    GlobalUnlock(dib);
    GlobalFree(dib);
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST(VriFromPresDib, DepthsAndColourTables)
{
    // 16 bits: 0x7FFF white, 0x0421 (8, 8, 8).
    HGLOBAL dib = makeDib(2, 1, 16, {}, {0xFF, 0x7F, 0x21, 0x04});
    CORIMG image = VriFromPresDib(GlobalLock(dib));
    ASSERT_GE(image, 0);
    EXPECT_EQ(readRow(image, 0, 6), (std::vector<BYTE> {255, 255, 255, 8, 8, 8}));
    CorImgFree(image);
    GlobalFree(dib);

    // 8 bits with a table that is not the grey ramp: a palette image.
    std::vector<RGBQUAD> colours(256);
    // RGBQUAD starts with blue, so this entry is red 10, green 20, blue 30.
    colours[5] = RGBQUAD {30, 20, 10, 0};
    dib = makeDib(1, 1, 8, colours, {5, 0, 0, 0});
    image = VriFromPresDib(GlobalLock(dib));
    ASSERT_GE(image, 0);
    EXPECT_EQ(imageType(image), IMC_PALETTE);
    BYTE palette[768] {};
    CorImgControl(image, COR_CTL_PALETTE, 0, 0, palette);
    // The image's palette holds red, green, blue triplets: entry 5 starts at 15, with its blue at
    // 17.
    EXPECT_EQ(palette[15], 10);
    EXPECT_EQ(palette[17], 30);
    CorImgFree(image);
    GlobalFree(dib);

    // 4 bits: indices most significant first.
    dib = makeDib(3, 1, 4, std::vector<RGBQUAD>(16), {0x12, 0x30, 0, 0});
    image = VriFromPresDib(GlobalLock(dib));
    EXPECT_EQ(readRow(image, 0, 3), (std::vector<BYTE> {1, 2, 3}));
    CorImgFree(image);
    GlobalFree(dib);

    dib = makeDib(1, 1, 7, {}, {0, 0, 0, 0});
    // A bit depth that cannot be converted has its own code, distinct from the -998 for a null
    // pointer or a header that does not fit.
    EXPECT_EQ(VriFromPresDib(GlobalLock(dib)), -984);
    GlobalFree(dib);
    EXPECT_EQ(VriFromPresDib(nullptr), -998);
}

TEST(VriFromPresDib, RefusesHeadersThatDoNotFitTheirBlock)
{
    // Claims 1000 x 1000 pixels in a block of a few bytes.
    HGLOBAL dib = makeDib(1000, 1000, 24, {}, {1, 2, 3, 0});
    EXPECT_EQ(VriFromPresDib(GlobalLock(dib)), -998);
    GlobalFree(dib);
    // A colour count far beyond the block.
    dib = makeDib(1, 1, 8, {}, {0, 0, 0, 0});
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    // Only the count is changed, after the block was made: about 16 million entries of 4 bytes are
    // claimed and none are there.
    header->biClrUsed = 0x00FFFFFF;
    EXPECT_EQ(VriFromPresDib(header), -998);
    GlobalFree(dib);
    // A header size larger than the block.
    dib = makeDib(1, 1, 24, {}, {0, 0, 0, 0});
    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    header->biSize = 100000;
    EXPECT_EQ(VriFromPresDib(header), -998);
    GlobalFree(dib);
    // Memory that is not a global block is not trusted.
    std::vector<BYTE> plain(64, 0);
    EXPECT_EQ(VriFromPresDib(plain.data()), -998);
}

TEST(FillInst, EachTypeTakesTheColour)
{
    const COLORREF red = RGB(255, 0, 0);
    struct Case {
        // The length of expected is also the number of bytes per pixel, from which the loop works
        // out the size of a row.
        int type;
        std::vector<BYTE> expected; // first pixel, native layout
    } cases[] = {
        {IMC_GRAY, {85}}, {IMC_RGB, {255, 0, 0}}, {IMC_GRAY16, {0x55, 0x55}}, // 85 x 257
        {IMC_GRAY12, {0x55, 0x05}},                                           // 85 x 4095 / 255 = 1365
        {IMC_RGB48, {0xFF, 0xFF, 0, 0, 0, 0}}, {IMC_PALETTE, {0xE0}},         // 3-3-2 red
    };
    for (const Case& c : cases) {
        const CORIMG image = CorImgCreate(4, 2, c.type, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        FillInst(area, red);
        CorImgCloseArea(area);
        // Row 1 is read, so the fill must have gone past the first row. The whole row of 4 pixels
        // is fetched and then cut to the first.
        std::vector<BYTE> row = readRow(image, 1, 4 * c.expected.size());
        row.resize(c.expected.size());
        EXPECT_EQ(row, c.expected) << c.type;
        CorImgFree(image);
    }
}

TEST(FillInst, FloatFillSitsWithinTheIntensityRange)
{
    const CORIMG image = CorImgCreate(2, 1, IMC_FLOAT, 0);
    const double range[2] = {100.0, 200.0};
    // Set before the fill, because black and white are mapped onto the two ends of this range.
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range)), 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    FillInst(area, RGB(255, 255, 255));
    float value[2] = {}; // the whole row
    CorImgReadRow(area, 0, value, 0);
    EXPECT_FLOAT_EQ(value[0], 200.0f);
    FillInst(area, RGB(0, 0, 0));
    CorImgReadRow(area, 0, value, 0);
    EXPECT_FLOAT_EQ(value[0], 100.0f);
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST(FillInst, HonoursTheAreaOfInterest)
{
    const CORIMG image = CorImgCreate(6, 3, IMC_GRAY, 0);
    // The edges are inclusive: row 1, columns 1 and 2, so two pixels change.
    const RECT inner {1, 1, 2, 1};
    AOISHAPE shape = OpxAoiCreate(&inner, 0, AOI_KIND_RECT);
    ASSERT_NE(shape, nullptr);
    OpxAoiSetImageAoi(image, shape);
    // An area opened here is closed with OpxAoiCloseArea, not with the plain call used by the
    // other tests.
    CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    FillInst(area, RGB(255, 255, 255));
    OpxAoiCloseArea(area);
    // The shape is detached from the image before it is freed, so the image is not left pointing
    // at released memory.
    OpxAoiSetImageAoi(image, nullptr);
    OpxAoiFree(shape);
    EXPECT_EQ(readRow(image, 0, 6), std::vector<BYTE>(6, 0));
    EXPECT_EQ(readRow(image, 1, 6), (std::vector<BYTE> {0, 255, 255, 0, 0, 0}));
    // A polygon mask: only covered pixels change.
    const POINT triangle[3] = {{0, 0}, {4, 0}, {0, 2}};
    shape = OpxAoiCreate(triangle, 3, AOI_KIND_POLYGON);
    OpxAoiSetImageAoi(image, shape);
    area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    FillInst(area, RGB(0, 0, 255)); // grey 42
    OpxAoiCloseArea(area);
    OpxAoiSetImageAoi(image, nullptr);
    OpxAoiFree(shape);
    const std::vector<BYTE> last = readRow(image, 2, 6);
    EXPECT_EQ(last[5], 0);
    // The first fill left this pixel at 0, so the value comes from the polygon. Blue counts half
    // as much as red in the grey level: 255 / 6 = 42 against 255 / 3 = 85.
    EXPECT_EQ(readRow(image, 0, 6)[0], 42);
    CorImgFree(image);
}
