// The CUT module through CORFFL32: golden files with and without their
// palette file, round trips of grey and palette images (the palette file
// written beside the target), and damaged files.
#include "pxftest.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace pxftest;
const char* kCut = "pxfcut32.dll";

std::string dir()
{
    return tempDir("pxfcut32");
}

TEST(CutGolden, FilesOfOtherWritersReadAsMade)
{
    checkGoldenFiles(kCut, PXF_TEST_DATA);
}

TEST(CutRoundTrip, GreyAndPaletteAreExact)
{
    const Shape cases[] = {
        {CORFFL_MODEL_GREY, 1, 1},
        {CORFFL_MODEL_GREY, 300, 3},
        {CORFFL_MODEL_GREY, 1, 3},
        {CORFFL_MODEL_PALETTE, 3, 1},
        {CORFFL_MODEL_PALETTE, 131, 5},
    };
    expectRoundTrips(kCut, dir() + "/rt.cut", cases, CORFFL_COMP_RLE);
}

TEST(CutWrite, PaletteFileGoesBesideTheTargetAndGreyRemovesAStaleOne)
{
    const std::string cut = dir() + "/pair.cut", pal = dir() + "/pair.pal";
    ::unlink(pal.c_str());
    ASSERT_EQ(writeImage(kCut, cut, pattern(CORFFL_MODEL_PALETTE, 8, 2), CORFFL_COMP_RLE), 0);
    const std::string written = readAll(pal);
    ASSERT_GE(written.size(), 40u + 6 * 256);
    EXPECT_EQ(written.substr(0, 2), "AH");
    EXPECT_EQ(written.size() % 512, 0u);
    // Saving a grey image over it must not leave the old colours to it.
    const Image grey = pattern(CORFFL_MODEL_GREY, 8, 2);
    expectRoundTrip(kCut, cut, grey, CORFFL_COMP_RLE);
    EXPECT_TRUE(readAll(pal).empty());
}

TEST(CutRead, PaletteOfSixBitValuesIsWidened)
{
    // A 2x1 CUT and a palette whose highest values are 63 (VGA).
    writeAll(dir() + "/vga.cut", std::string("\x02\x00\x01\x00\x00\x00\x04\x00\x02\x00\x01\x00", 12));
    std::string pal("AH\0\0\0\0\x0A\0\0\0\0\0\x01\0\x3F\0\x3F\0\x3F\0", 20);
    pal += std::string(20, '\0');
    pal += std::string("\x3F\0\0\0\0\0\0\0\x1F\0\x3F\0", 12);
    writeAll(dir() + "/vga.pal", pal);
    Image im;
    ASSERT_EQ(readImage(kCut, dir() + "/vga.cut", im), 0);
    EXPECT_EQ(im.model, CORFFL_MODEL_PALETTE);
    EXPECT_EQ(im.pixels, (std::vector<uint8_t> {0, 1}));
    EXPECT_EQ(std::vector<uint8_t>(im.palette.begin(), im.palette.begin() + 6),
        (std::vector<uint8_t> {255, 0, 0, 0, 125, 255}));
}

// A file laid out by hand from the format: u16 width 5, u16 height 3, u16 0;
// then each row's u16 byte count and packets: 0x83 0x09 (run of three 9s),
// 0x02 0x10 0x20 (two literal bytes), 0x00 (end of row).
TEST(CutGolden, HandLaidRowsGiveTheStatedPixels)
{
    const std::string cut("\x05\x00\x03\x00\x00\x00"
                          "\x06\x00\x83\x09\x02\x10\x20\x00"
                          "\x07\x00\x05\x01\x02\x03\x04\x05\x00"
                          "\x03\x00\x85\xFF\x00",
        29);
    ::unlink((dir() + "/hand.pal").c_str());
    writeAll(dir() + "/hand.cut", cut);
    Image im;
    ASSERT_EQ(readImage(kCut, dir() + "/hand.cut", im), 0);
    EXPECT_EQ(im.width, 5);
    EXPECT_EQ(im.height, 3);
    EXPECT_EQ(im.model, CORFFL_MODEL_GREY); // no palette file: grey levels
    EXPECT_EQ(im.pixels, (std::vector<uint8_t> {9, 9, 9, 16, 32, 1, 2, 3, 4, 5, 255, 255, 255, 255, 255}));
}

// A palette file of 80 entries: the 40-byte header ("AH", version, size,
// type 10, sub-type 0, board, mode, highest index 79, highest R, G, B 255,
// 20-byte name), then 6-byte entries; 78 fit before byte 512 (the last ends
// at 508), so entry 78 starts the next 512-byte block.  Entry i is
// (i, 2 i, 255 - i).
TEST(CutGolden, PaletteEntriesNeverStraddleA512ByteBlock)
{
    std::string pal("AH\x00\x00\x00\x00\x0A\x00\x00\x00\x00\x00\x4F\x00\xFF\x00\xFF\x00\xFF\x00", 20);
    pal += std::string(20, '\0');
    auto entry = [&](int i) {
        for (int v : {i, 2 * i, 255 - i})
            pal += std::string({char(v), '\0'});
    };
    for (int i = 0; i < 78; ++i)
        entry(i);
    ASSERT_EQ(pal.size(), 508u);
    pal += std::string(4, '\0');
    entry(78);
    entry(79);
    writeAll(dir() + "/blocks.pal", pal);
    // 3 x 1: indices 77, 78, 79 as literals.
    writeAll(dir() + "/blocks.cut", std::string("\x03\x00\x01\x00\x00\x00\x06\x00\x03\x4D\x4E\x4F\x00\x00", 14));
    Image im;
    ASSERT_EQ(readImage(kCut, dir() + "/blocks.cut", im), 0);
    ASSERT_EQ(im.model, CORFFL_MODEL_PALETTE);
    EXPECT_EQ(im.pixels, (std::vector<uint8_t> {77, 78, 79}));
    EXPECT_EQ(std::vector<uint8_t>(im.palette.begin() + 77 * 3, im.palette.begin() + 80 * 3),
        (std::vector<uint8_t> {77, 154, 178, 78, 156, 177, 79, 158, 176}));
}

TEST(CutDamaged, FilesThatLieFailCleanly)
{
    const Bad bad[] = {
        {"row count past the end", std::string("\x02\x00\x01\x00\x00\x00\x40\x00\x02\x05", 10), CORFFL_ERR_CORRUPT},
        {"literal past the row", std::string("\x02\x00\x01\x00\x00\x00\x02\x00\x05\x01", 10), CORFFL_ERR_CORRUPT},
        {"rows missing", std::string("\x02\x00\x03\x00\x00\x00\x02\x00\x82\x01", 10), CORFFL_ERR_CORRUPT},
        {"huge from a few bytes", std::string("\xFF\x7F\xFF\x7F\x00\x00\x02\x00\x82\x01", 10), CORFFL_ERR_CORRUPT},
        {"zero width", std::string("\x00\x00\x01\x00\x00\x00", 6), CORFFL_ERR_BAD_SIZE},
        {"too short", std::string("\x02\x00", 2), CORFFL_ERR_BAD_HEADER},
    };
    expectReadErrors(kCut, dir() + "/bad.cut", bad);
}

} // namespace
