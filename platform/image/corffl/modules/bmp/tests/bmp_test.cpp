// The BMP module through CORFFL32: golden files of other writers, round
// trips of every class it writes, and damaged files.
#include "pxftest.h"

#include <gtest/gtest.h>

namespace {

using namespace pxftest;
const char* kBmp = "pxfbmp32.dll";

std::string dir()
{
    return tempDir("pxfbmp32");
}

TEST(BmpGolden, FilesOfOtherWritersReadAsMade)
{
    checkGoldenFiles(kBmp, PXF_TEST_DATA);
}

TEST(BmpRoundTrip, EveryWritableClassIsExact)
{
    const CompressedShape cases[] = {
        {CORFFL_MODEL_BILEVEL, CORFFL_COMP_NONE, 1, 1},
        {CORFFL_MODEL_BILEVEL, CORFFL_COMP_NONE, 13, 5},
        {CORFFL_MODEL_BILEVEL, CORFFL_COMP_NONE, 33, 2},
        {CORFFL_MODEL_BILEVEL, CORFFL_COMP_NONE, 1000, 3},
        {CORFFL_MODEL_GREY, CORFFL_COMP_NONE, 3, 1},
        {CORFFL_MODEL_GREY, CORFFL_COMP_NONE, 1, 3},
        {CORFFL_MODEL_GREY, CORFFL_COMP_RLE, 67, 9},
        {CORFFL_MODEL_GREY, CORFFL_COMP_RLE, 1, 1},
        {CORFFL_MODEL_PALETTE, CORFFL_COMP_NONE, 2, 2},
        {CORFFL_MODEL_PALETTE, CORFFL_COMP_RLE, 300, 4},
        {CORFFL_MODEL_RGB, CORFFL_COMP_NONE, 5, 3},
        {CORFFL_MODEL_RGB, CORFFL_COMP_NONE, 1, 1},
    };
    expectRoundTrips(kBmp, dir() + "/rt.bmp", cases);
}

TEST(BmpRoundTrip, RleRowsOfLongRunsAndLiteralsAreExact)
{
    Image im = pattern(CORFFL_MODEL_GREY, 600, 3);
    // Runs longer than one RLE pair, literal stretches of odd length.
    for (LONG x = 0; x < 600; ++x) {
        im.pixels[x] = 7;
        im.pixels[600 + x] = uint8_t(x % 3 ? x : x + 1);
    }
    expectRoundTrip(kBmp, dir() + "/runs.bmp", im, CORFFL_COMP_RLE);
}

TEST(BmpWrite, ResolutionIsKept)
{
    const std::string path = dir() + "/dpi.bmp";
    ASSERT_EQ(writeImage(kBmp, path, pattern(CORFFL_MODEL_GREY, 4, 4), CORFFL_COMP_NONE, 300), 0);
    CorFflFile f {};
    f.module = kBmp;
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
    LONG x = 0, y = 0;
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_RESOLUTION, 1, 0, &x), 0);
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_RESOLUTION, 2, 0, &y), 0);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    CorFflClose(&f);
}

TEST(BmpWrite, ClassesAndCompressionsItCannotStoreAreRefused)
{
    const CompressedShape refused[] = {
        {CORFFL_MODEL_BILEVEL, CORFFL_COMP_RLE, 4, 4},
        {CORFFL_MODEL_RGB, CORFFL_COMP_RLE, 4, 4},
        {CORFFL_MODEL_GREY, CORFFL_COMP_LZW, 4, 4},
        {CORFFL_MODEL_RGBX, CORFFL_COMP_NONE, 4, 4},
    };
    for (const CompressedShape& c : refused) {
        CorFflFile f {};
        f.module = kBmp;
        f.width = c.width, f.height = c.height, f.colorModel = c.model, f.bitsPerSample = 8;
        f.compression = c.compression;
        EXPECT_EQ(CorFflOpen(&f, (dir() + "/no.bmp").c_str(), CORFFL_WRITE), CORFFL_ERR_UNSUPPORTED);
    }
}

TEST(BmpWrite, MissingRowsLeaveNoFile)
{
    const std::string path = dir() + "/short.bmp";
    std::remove(path.c_str());
    CorFflFile f {};
    f.module = kBmp;
    f.width = 4, f.height = 4, f.colorModel = CORFFL_MODEL_GREY, f.bitsPerSample = 8;
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_WRITE), 0);
    const uint8_t row[4] = {};
    ASSERT_EQ(CorFflWriteRows(&f, row, 1), 0);
    EXPECT_NE(CorFflClose(&f), 0);
    EXPECT_TRUE(readAll(path).empty());
}

// A minimal 8-bit bitmap header for damaged-file cases.
std::string header(int32_t width, int32_t height, uint16_t bpp, uint32_t compression, uint32_t offset, uint32_t colours)
{
    std::string h = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h += char((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](uint16_t v) { h += char(v & 0xFF), h += char(v >> 8); };
    put32(0), put32(0), put32(offset), put32(40), put32(uint32_t(width)), put32(uint32_t(height));
    put16(1), put16(bpp), put32(compression), put32(0), put32(0), put32(0), put32(colours), put32(0);
    return h;
}

TEST(BmpDamaged, FilesThatLieFailCleanly)
{
    const std::string grey(256 * 4, '\0');
    const Bad bad[] = {
        {"size past the limit", header(60000, 60000, 24, 0, 54, 0) + std::string(64, '\x10'), CORFFL_ERR_BAD_SIZE},
        {"large size in a small file", header(8000, 8000, 24, 0, 54, 0) + std::string(64, '\x10'), CORFFL_ERR_CORRUPT},
        {"zero width", header(0, 4, 24, 0, 54, 0) + std::string(64, '\x10'), CORFFL_ERR_BAD_SIZE},
        {"pixels past the end", header(16, 16, 24, 0, 54, 0) + std::string(100, '\x10'), CORFFL_ERR_CORRUPT},
        {"offset past the end", header(2, 2, 24, 0, 5000, 0) + std::string(16, '\x10'), CORFFL_ERR_CORRUPT},
        {"rle8 on 24 bits", header(2, 2, 24, 1, 54, 0) + std::string(16, '\x10'), CORFFL_ERR_BAD_HEADER},
        {"rle8 cut short", header(4, 4, 8, 1, 54 + 1024, 256) + grey + std::string("\x04\x01\x00", 3),
            CORFFL_ERR_CORRUPT},
        {"huge rle8 from a few bytes", header(40000, 40000, 8, 1, 54 + 1024, 256) + grey + std::string(8, '\0'),
            CORFFL_ERR_CORRUPT},
        {"unknown compression", header(2, 2, 8, 9, 54, 0) + std::string(16, '\0'), CORFFL_ERR_UNSUPPORTED},
        {"truncated header", std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0", 16), CORFFL_ERR_BAD_HEADER},
    };
    expectReadErrors(kBmp, dir() + "/bad.bmp", bad);
}

// 16-bit bit fields: the three masks follow the 40-byte header and lie
// before the pixels; masks that are the pixels themselves are refused.
TEST(BmpRead, regression_bit_field_masks_lie_before_the_pixels)
{
    auto le32 = [](uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += char((v >> (8 * i)) & 0xFF);
        return s;
    };
    // 2 x 1 pixels of 5-6-5: pure red (0xF800) and pure blue (0x001F),
    // padded to 4 bytes.
    const std::string masks = le32(0xF800) + le32(0x07E0) + le32(0x001F);
    const std::string pixels("\x00\xF8\x1F\x00", 4);
    writeAll(dir() + "/fields.bmp", header(2, 1, 16, 3, 54 + 12, 0) + masks + pixels);
    Image im;
    ASSERT_EQ(readImage(kBmp, dir() + "/fields.bmp", im), 0);
    EXPECT_EQ(im.model, CORFFL_MODEL_RGB);
    EXPECT_EQ(im.pixels, (std::vector<uint8_t> {255, 0, 0, 0, 0, 255}));

    const Bad bad[] = {
        // The pixel offset says the pixels start right after the header:
        // the "masks" would be the pixels.
        {"masks inside the pixels", header(2, 1, 16, 3, 54, 0) + pixels + pixels + pixels, CORFFL_ERR_BAD_HEADER},
        {"masks straddling the pixels", header(2, 1, 16, 3, 54 + 8, 0) + masks.substr(0, 8) + pixels + pixels,
            CORFFL_ERR_BAD_HEADER},
        {"no masks at all", header(2, 1, 16, 3, 54 + 12, 0) + std::string(12, '\0') + pixels, CORFFL_ERR_BAD_HEADER},
    };
    expectReadErrors(kBmp, dir() + "/badfields.bmp", bad);
}

// An 8-bit bitmap that counts 256 colours (colours used 0) but stores two
// before its pixels: indices beyond the stored entries are not coloured
// from the pixel bytes.
TEST(BmpRead, regression_colour_table_ends_where_the_pixels_start)
{
    const std::string table("\x00\x00\xFF\x00"
                            "\xFF\x00\x00\x00",
        8); // red, blue (B,G,R,0)
    // 1028 x 1 pixels: 0, 1, 2, 3, then 7s, enough bytes after the two
    // entries for the 254 missing ones; index 2 and 3 have no stored colour.
    writeAll(dir() + "/short.bmp",
        header(1028, 1, 8, 0, 54 + 8, 0) + table + std::string("\x00\x01\x02\x03", 4) + std::string(1024, '\x07'));
    Image im;
    ASSERT_EQ(readImage(kBmp, dir() + "/short.bmp", im), 0);
    ASSERT_EQ(im.model, CORFFL_MODEL_PALETTE);
    EXPECT_EQ(std::vector<uint8_t>(im.pixels.begin(), im.pixels.begin() + 5), (std::vector<uint8_t> {0, 1, 2, 3, 7}));
    EXPECT_EQ(std::vector<uint8_t>(im.palette.begin(), im.palette.begin() + 12),
        (std::vector<uint8_t> {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0}));
    // Pixels right after the header leave no room for a table at all.
    const Bad bad[]
        = {{"no room for the table", header(4, 1, 8, 0, 54, 0) + std::string(1028, '\x01'), CORFFL_ERR_BAD_HEADER}};
    expectReadErrors(kBmp, dir() + "/notable.bmp", bad);
}

TEST(BmpRead, RleRunsPastTheRowAndDeltasStayInside)
{
    // 4x3 RLE8: a run of 200 on the bottom row (cut at the width), a delta
    // far past the image, and no end-of-bitmap marker.
    std::string pal;
    for (int i = 0; i < 256; ++i)
        pal += std::string({char(i), char(i), char(i), '\0'});
    const std::string data("\xC8\x05\x00\x00\x00\x02\x05\xFF", 8);
    writeAll(dir() + "/runs.bmp", header(4, 3, 8, 1, 54 + 1024, 256) + pal + data);
    Image im;
    ASSERT_EQ(readImage(kBmp, dir() + "/runs.bmp", im), 0);
    EXPECT_EQ(im.model, CORFFL_MODEL_GREY);
    const std::vector<uint8_t> want = {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5};
    EXPECT_EQ(im.pixels, want);
}

} // namespace
