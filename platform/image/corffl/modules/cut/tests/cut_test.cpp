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
        {CORFFL_MODEL_GREY, 1, 1}, {CORFFL_MODEL_GREY, 300, 3}, {CORFFL_MODEL_GREY, 1, 3},
        {CORFFL_MODEL_PALETTE, 3, 1}, {CORFFL_MODEL_PALETTE, 131, 5},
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
