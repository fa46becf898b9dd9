// The PCX module through CORFFL32: golden files of other writers, round
// trips of every class it writes, runs across rows and damaged files.
#include "pxftest.h"

#include <gtest/gtest.h>

namespace {

using namespace pxftest;
const char* kPcx = "pxfpcx32.dll";

std::string dir()
{
    return tempDir("pxfpcx32");
}

TEST(PcxGolden, FilesOfOtherWritersReadAsMade)
{
    checkGoldenFiles(kPcx, PXF_TEST_DATA);
}

TEST(PcxRoundTrip, EveryWritableClassIsExact)
{
    // Odd widths make the encoder pad each line to an even length: 17 bilevel pixels need 3 bytes
    // and are stored in 4, 67 grey ones in 68, and each plane of 127 colour pixels in 128.
    const Shape cases[] = {
        {CORFFL_MODEL_BILEVEL, 1, 1},
        {CORFFL_MODEL_BILEVEL, 17, 3},
        {CORFFL_MODEL_GREY, 1, 3},
        {CORFFL_MODEL_GREY, 67, 5},
        {CORFFL_MODEL_PALETTE, 2, 2},
        {CORFFL_MODEL_PALETTE, 3, 1},
        {CORFFL_MODEL_RGB, 1, 1},
        {CORFFL_MODEL_RGB, 127, 4},
    };
    expectRoundTrips(kPcx, dir() + "/rt.pcx", cases, CORFFL_COMP_RLE);
    // Runs longer than 63 and bytes of the run form (0xC0 and above).
    Image im = pattern(CORFFL_MODEL_GREY, 200, 2);
    // Row 0 is one value, split into runs of 63, 63, 63 and 11. Row 1 alternates 0xC0 and 0xC1, so
    // each byte must go out as a run of one, or the decoder would take it for a count.
    for (size_t i = 0; i < 200; ++i)
        im.pixels[i] = 0xC1, im.pixels[200 + i] = uint8_t(0xC0 + i % 2);
    expectRoundTrip(kPcx, dir() + "/runs.pcx", im, CORFFL_COMP_RLE);
}

TEST(PcxWrite, OnlyRunLengthIsWritten)
{
    // No compression asked (a save's default) is the format's own.
    const Image im = pattern(CORFFL_MODEL_GREY, 5, 5);
    expectRoundTrip(kPcx, dir() + "/default.pcx", im, CORFFL_COMP_NONE);
    Image back;
    ASSERT_EQ(readImage(kPcx, dir() + "/default.pcx", back), 0);
    EXPECT_EQ(back.compression, CORFFL_COMP_RLE);
    CorFflFile f {};
    f.module = kPcx;
    // Size, model and depth are ones the module accepts, so that only the compression can cause
    // the refusal.
    f.width = 4, f.height = 4, f.colorModel = CORFFL_MODEL_GREY, f.bitsPerSample = 8;
    f.compression = CORFFL_COMP_LZW;
    EXPECT_EQ(CorFflOpen(&f, (dir() + "/no.pcx").c_str(), CORFFL_WRITE), CORFFL_ERR_UNSUPPORTED);
}

TEST(PcxWrite, ResolutionIsKept)
{
    const std::string path = dir() + "/dpi.pcx";
    // 150 differs from 72, which the encoder writes when no usable resolution is set, so a lost
    // value would show.
    ASSERT_EQ(writeImage(kPcx, path, pattern(CORFFL_MODEL_RGB, 3, 3), CORFFL_COMP_RLE, 150), 0);
    CorFflFile f {};
    f.module = kPcx;
    ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_READ), 0);
    LONG x = 0;
    EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_RESOLUTION, 1, 0, &x), 0);
    EXPECT_EQ(x, 150);
    CorFflClose(&f);
}

// The minimum corner stays 0, so the maxima hold size less one: width 60000 is stored as 59999,
// bytes 0x5F 0xEA. Width and height must be at least 1, as 0 would wrap to 65535.
std::string header(uint8_t bits, uint16_t width, uint16_t height, uint8_t planes, uint16_t bpl)
{
    std::string h(128, '\0');
    h[0] = 0x0A, h[1] = 5, h[2] = 1, h[3] = char(bits);
    h[8] = char((width - 1) & 0xFF), h[9] = char((width - 1) >> 8);
    h[10] = char((height - 1) & 0xFF), h[11] = char((height - 1) >> 8);
    h[65] = char(planes);
    h[66] = char(bpl & 0xFF), h[67] = char(bpl >> 8);
    return h;
}

TEST(PcxRead, RunsMayCrossRows)
{
    // 2x2 grey without a palette: one run of four bytes covers both rows.
    writeAll(dir() + "/cross.pcx", header(8, 2, 2, 1, 2) + std::string("\xC4\x07", 2));
    Image im;
    ASSERT_EQ(readImage(kPcx, dir() + "/cross.pcx", im), 0);
    EXPECT_EQ(im.model, CORFFL_MODEL_GREY);
    // Row 0 uses two of the four repeats; the other two stay pending and fill row 1 with no
    // further input.
    EXPECT_EQ(im.pixels, (std::vector<uint8_t> {7, 7, 7, 7}));
}

TEST(PcxDamaged, FilesThatLieFailCleanly)
{
    // The expected codes follow the order of the decoder's checks. Width 9 at 8 bits needs 72
    // bits, but 4 bytes per line give 32. The 2-bit case has long enough lines, so it gets as far
    // as the plane check. Sixteen 0xFF bytes are eight runs of 63, 504 pixels against the 400
    // million declared.
    const Bad bad[] = {
        {"rows cut short", header(8, 4, 4, 1, 4) + std::string("\xC4\x01\x02", 3), CORFFL_ERR_CORRUPT},
        {"run without its byte", header(8, 4, 1, 1, 4) + std::string("\xC4", 1), CORFFL_ERR_CORRUPT},
        {"line shorter than the width", header(8, 9, 1, 1, 4) + std::string(16, '\0'), CORFFL_ERR_BAD_HEADER},
        {"huge from a few bytes", header(8, 60000, 60000, 3, 60000) + std::string(16, '\xFF'), CORFFL_ERR_BAD_SIZE},
        {"large from a few bytes", header(8, 20000, 20000, 1, 20000) + std::string(16, '\xFF'), CORFFL_ERR_CORRUPT},
        {"2 bits in 3 planes", header(2, 4, 4, 3, 2) + std::string(16, '\0'), CORFFL_ERR_UNSUPPORTED},
        {"too short", std::string("\x0A\x05\x01", 3), CORFFL_ERR_UNKNOWN_FORMAT},
    };
    expectReadErrors(kPcx, dir() + "/bad.pcx", bad);
}

} // namespace
