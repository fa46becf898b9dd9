// The TGA module through CORFFL32: golden files of other writers, round
// trips of every class it writes, orientation and damaged files.
#include "pxftest.h"

#include <gtest/gtest.h>

namespace {

using namespace pxftest;
const char* kTga = "pxftga32.dll";

std::string dir()
{
    return tempDir("pxftga32");
}

TEST(TgaGolden, FilesOfOtherWritersReadAsMade)
{
    checkGoldenFiles(kTga, PXF_TEST_DATA);
}

TEST(TgaRoundTrip, EveryWritableClassIsExact)
{
    // A packet holds at most 128 pixels and the encoder starts afresh on each row, so the widths
    // 129, 131 and 257 force a row to be split; 257 pixels need at least three packets.
    const CompressedShape cases[] = {
        {CORFFL_MODEL_GREY, CORFFL_COMP_NONE, 1, 1},
        {CORFFL_MODEL_GREY, CORFFL_COMP_RLE, 131, 3},
        {CORFFL_MODEL_GREY, CORFFL_COMP_RLE, 1, 3},
        {CORFFL_MODEL_PALETTE, CORFFL_COMP_NONE, 3, 1},
        {CORFFL_MODEL_PALETTE, CORFFL_COMP_RLE, 257, 2},
        {CORFFL_MODEL_RGB, CORFFL_COMP_NONE, 2, 2},
        {CORFFL_MODEL_RGB, CORFFL_COMP_RLE, 129, 5},
    };
    expectRoundTrips(kTga, dir() + "/rt.tga", cases);
    // Long runs of equal pixels cross the 128-pixel packet limit.
    Image flat = pattern(CORFFL_MODEL_RGB, 300, 2);
    // 900 bytes are the first row, 300 pixels of 3 samples, which all become 0, 1, 2; the second
    // row keeps its pattern. The encoder cuts the flat row into runs of 128, 128 and 44.
    for (size_t i = 0; i < 900; ++i)
        flat.pixels[i] = uint8_t(i % 3);
    expectRoundTrip(kTga, dir() + "/flat.tga", flat, CORFFL_COMP_RLE);
}

TEST(TgaWrite, BilevelAndOtherCompressionsAreRefused)
{
    CorFflFile f {};
    f.module = kTga;
    // canWrite takes only 8 bits per sample, so a 1-bit image is turned down.
    f.width = 4, f.height = 4, f.colorModel = CORFFL_MODEL_BILEVEL, f.bitsPerSample = 1;
    EXPECT_EQ(CorFflOpen(&f, (dir() + "/no.tga").c_str(), CORFFL_WRITE), CORFFL_ERR_UNSUPPORTED);
    // Model and depth are now ones the module writes, which leaves the compression as the only
    // ground for refusal.
    f.colorModel = CORFFL_MODEL_RGB, f.bitsPerSample = 8, f.compression = CORFFL_COMP_LZW;
    EXPECT_EQ(CorFflOpen(&f, (dir() + "/no.tga").c_str(), CORFFL_WRITE), CORFFL_ERR_UNSUPPORTED);
}

// A non-zero mapLength also sets the map type to 1 and the entry size to 24 bits. The map bytes
// themselves are left to the caller.
std::string header(
    uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor, uint16_t mapLength = 0)
{
    // Id length, first map entry and origin stay zero, so the map or the pixels start right at
    // byte 18.
    std::string h(18, '\0');
    h[1] = char(mapLength ? 1 : 0);
    h[2] = char(type);
    h[5] = char(mapLength & 0xFF), h[6] = char(mapLength >> 8);
    h[7] = char(mapLength ? 24 : 0);
    h[12] = char(width & 0xFF), h[13] = char(width >> 8);
    h[14] = char(height & 0xFF), h[15] = char(height >> 8);
    h[16] = char(bits), h[17] = char(descriptor);
    return h;
}

TEST(TgaRead, OrientationBitsAndSixteenBitColour)
{
    // 2x2 grey: bottom-up by default, top-down with bit 5, mirrored with bit 4.
    const std::string px("\x01\x02\x03\x04", 4);
    // The pixels are distinct so that each flip shows: with descriptor 0 the first pair in the
    // file, 1 2, lands in the bottom row, giving 3 4 1 2.
    struct Case {
        uint8_t descriptor;
        std::vector<uint8_t> want;
    } const cases[] = {
        {0x00, {3, 4, 1, 2}},
        {0x20, {1, 2, 3, 4}},
        {0x30, {2, 1, 4, 3}},
        {0x10, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        writeAll(dir() + "/o.tga", header(3, 2, 2, 8, c.descriptor) + px);
        Image im;
        ASSERT_EQ(readImage(kTga, dir() + "/o.tga", im), 0);
        EXPECT_EQ(im.pixels, c.want) << int(c.descriptor);
    }
    // A1R5G5B5: full red, and one step of each channel.
    writeAll(dir() + "/c16.tga", header(2, 2, 1, 16, 0x20) + std::string("\x00\x7C\x21\x04", 4));
    Image im;
    ASSERT_EQ(readImage(kTga, dir() + "/c16.tga", im), 0);
    EXPECT_EQ(im.model, CORFFL_MODEL_RGB);
    // 0x7C00 has red 31, widened to 248 | 7 = 255; 0x0421 has 1 in each channel, widened to 8 | 0
    // = 8.
    EXPECT_EQ(im.pixels, (std::vector<uint8_t> {255, 0, 0, 8, 8, 8}));
}

TEST(TgaRead, RunsMayCrossRowsButNotTheImage)
{
    // One run of four grey pixels over both rows of a 2x2 image.
    writeAll(dir() + "/cross.tga", header(11, 2, 2, 8, 0x20) + std::string("\x83\x09", 2));
    Image im;
    ASSERT_EQ(readImage(kTga, dir() + "/cross.tga", im), 0);
    EXPECT_EQ(im.pixels, (std::vector<uint8_t> {9, 9, 9, 9}));
    // Five pixels into an image of four.
    writeAll(dir() + "/over.tga", header(11, 2, 2, 8, 0x20) + std::string("\x84\x09", 2));
    // 0x84 means 5 pixels; the decoder compares that with the 4 still to fill before it stores
    // any.
    EXPECT_EQ(readImage(kTga, dir() + "/over.tga", im), CORFFL_ERR_CORRUPT);
}

TEST(TgaDamaged, FilesThatLieFailCleanly)
{
    // Size is told apart from other header faults: zero height gives BAD_SIZE, type 4 BAD_HEADER.
    // The missing map would take 256 * 3 = 768 bytes where 4 follow, and the 4x4 colour image
    // needs 48 where 20 follow.
    const Bad bad[] = {
        {"short pixels", header(2, 4, 4, 24, 0) + std::string(20, '\x10'), CORFFL_ERR_CORRUPT},
        {"rle cut short", header(10, 4, 4, 24, 0) + std::string("\x83\x01\x02", 3), CORFFL_ERR_CORRUPT},
        {"huge from a few bytes", header(10, 20000, 20000, 24, 0) + std::string(8, '\xFF'), CORFFL_ERR_CORRUPT},
        {"map missing", header(1, 2, 2, 8, 0, 256) + std::string(4, '\0'), CORFFL_ERR_BAD_HEADER},
        {"unknown type", header(4, 2, 2, 8, 0) + std::string(4, '\0'), CORFFL_ERR_BAD_HEADER},
        {"zero height", header(3, 2, 0, 8, 0) + std::string(4, '\0'), CORFFL_ERR_BAD_SIZE},
        {"too short", std::string("\0\0\x02", 3), CORFFL_ERR_UNKNOWN_FORMAT},
    };
    expectReadErrors(kTga, dir() + "/bad.tga", bad);
}

} // namespace
