// The GIF module through CORFFL32: golden files of other writers, round
// trips of every class it writes, and damaged files.
#include "pxftest.h"

#include <gtest/gtest.h>

namespace {

using namespace pxftest;
const char* kGif = "pxfgif32.dll";

std::string dir()
{
    return tempDir("pxfgif32");
}

// The golden files come from PXF_TEST_DATA, so this covers reading independently of the module's
// own writer, which the round trips below cannot do.
TEST(GifGolden, FilesOfOtherWritersReadAsMade)
{
    checkGoldenFiles(kGif, PXF_TEST_DATA);
}

TEST(GifRoundTrip, EveryWritableClassIsExact)
{
    // The sizes aim at edges: a single pixel, a width of 33 that is no multiple of 8, single rows
    // and columns, and 517 x 9 = 4653 pixels, more than the 4096 codes GIF's LZW can number.
    const Shape cases[] = {
        {CORFFL_MODEL_BILEVEL, 1, 1},
        {CORFFL_MODEL_BILEVEL, 33, 7},
        {CORFFL_MODEL_GREY, 3, 1},
        {CORFFL_MODEL_GREY, 1, 3},
        {CORFFL_MODEL_GREY, 517, 9},
        {CORFFL_MODEL_PALETTE, 2, 2},
        {CORFFL_MODEL_PALETTE, 67, 13},
    };
    expectRoundTrips(kGif, dir() + "/rt.gif", cases, CORFFL_COMP_LZW);
    // A save without a compression gets the format's own.
    expectRoundTrip(kGif, dir() + "/default.gif", pattern(CORFFL_MODEL_GREY, 5, 5), CORFFL_COMP_NONE);
}

TEST(GifWrite, ColourAndOversizeAreRefused)
{
    CorFflFile f {};
    f.module = kGif;
    f.width = 4, f.height = 4, f.colorModel = CORFFL_MODEL_RGB, f.bitsPerSample = 8;
    f.compression = CORFFL_COMP_LZW;
    // The 4 x 4 size is fine, so the colour model alone causes this refusal.
    EXPECT_EQ(CorFflOpen(&f, (dir() + "/no.gif").c_str(), CORFFL_WRITE), CORFFL_ERR_UNSUPPORTED);
    // GIF stores sizes in 16 bits, so 70000 is past the largest, 65535.
    f.colorModel = CORFFL_MODEL_GREY, f.width = 70000;
    EXPECT_EQ(CorFflOpen(&f, (dir() + "/no.gif").c_str(), CORFFL_WRITE), CORFFL_ERR_BAD_SIZE);
}

// Each bad file is derived from one good file, so a single change accounts for each error.
TEST(GifDamaged, FilesThatLieFailCleanly)
{
    const std::string path = dir() + "/good.gif";
    ASSERT_EQ(writeImage(kGif, path, pattern(CORFFL_MODEL_PALETTE, 40, 20), CORFFL_COMP_LZW), 0);
    const std::string good = readAll(path);
    // Screen descriptor at 6, global map of 768 bytes, image descriptor at 781.
    ASSERT_EQ(good[781], ',');
    std::string huge = good;
    // Width and height follow the separator at offsets 5 and 7, low byte first: FF 7F is 32767,
    // over a billion pixels declared for the data of 40 x 20.
    huge[781 + 5] = char(0xFF), huge[781 + 6] = char(0x7F), huge[781 + 7] = char(0xFF), huge[781 + 8] = char(0x7F);
    std::string empty = good;
    empty[781 + 5] = 0, empty[781 + 6] = 0;
    const Bad bad[] = {
        {"cut in the pixels", good.substr(0, good.size() - 60), CORFFL_ERR_CORRUPT},
        {"cut before the image", good.substr(0, 781), CORFFL_ERR_CORRUPT},
        {"huge image in a small file", huge, CORFFL_ERR_CORRUPT},
        {"empty image", empty, CORFFL_ERR_BAD_SIZE},
        {"no image at all", good.substr(0, 781) + ";", CORFFL_ERR_CORRUPT},
        {"not a gif", "GIF00a" + std::string(20, '\0'), CORFFL_ERR_UNKNOWN_FORMAT},
    };
    expectReadErrors(kGif, dir() + "/bad.gif", bad);
}

} // namespace
