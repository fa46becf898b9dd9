// The PICT module through CORFFL32: golden files of other writers, round
// trips of every class it writes, pictures with and without the 512-byte
// header, and damaged files.
#include "pxftest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

using namespace pxftest;
const char* kPict = "pxfpct32.dll";

std::string dir()
{
    return tempDir("pxfpct32");
}

TEST(PictGolden, FilesOfOtherWritersReadAsMade)
{
    checkGoldenFiles(kPict, PXF_TEST_DATA);
}

TEST(PictRoundTrip, EveryWritableClassIsExact)
{
    const CompressedShape cases[] = {
        {CORFFL_MODEL_BILEVEL, CORFFL_COMP_RLE, 1, 1},
        {CORFFL_MODEL_BILEVEL, CORFFL_COMP_RLE, 100, 3},
        {CORFFL_MODEL_GREY, CORFFL_COMP_RLE, 3, 1},
        {CORFFL_MODEL_GREY, CORFFL_COMP_RLE, 300, 4},
        {CORFFL_MODEL_PALETTE, CORFFL_COMP_RLE, 1, 3},
        {CORFFL_MODEL_PALETTE, CORFFL_COMP_RLE, 9, 9},
        {CORFFL_MODEL_RGB, CORFFL_COMP_RLE, 1, 1},
        {CORFFL_MODEL_RGB, CORFFL_COMP_RLE, 2, 2},
        {CORFFL_MODEL_RGB, CORFFL_COMP_RLE, 101, 3},
        {CORFFL_MODEL_RGB, CORFFL_COMP_NONE, 5, 2},
    };
    expectRoundTrips(kPict, dir() + "/rt.pct", cases);
}

// The pixel map of a colour file as written: the opcode after the header
// (26 bytes), hilite (2) and clip (12); then base address (4), row bytes (2),
// bounds (8), version (2) and the pack type.
uint16_t colourPackType(const std::string& file)
{
    const size_t op = 512 + 10 + 4 + 26 + 2 + 12;
    if (file.size() < op + 2 + 4 + 2 + 8 + 2 + 2 || uint8_t(file[op + 1]) != 0x9A)
        return 0xFFFF;
    const size_t at = op + 2 + 4 + 2 + 8 + 2;
    return uint16_t(uint8_t(file[at]) << 8 | uint8_t(file[at + 1]));
}

// Readers of other programs take every colour row of 8 bytes or more as
// packed, whatever the pack type says (ImageMagick does): colour is always
// written packed, with or without compression asked for, and those readers
// show the pixels written.
TEST(PictWrite, regression_uncompressed_colour_reads_in_other_readers)
{
    const char* magick = nullptr;
    for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/magick", "/usr/bin/convert"})
        if (!magick && access(candidate, X_OK) == 0)
            magick = candidate;
    for (LONG compression : {CORFFL_COMP_NONE, CORFFL_COMP_RLE}) {
        for (auto [w, h] : {std::pair<LONG, LONG> {1, 1}, {2, 2}, {13, 7}, {101, 3}}) {
            SCOPED_TRACE(std::to_string(compression) + ": " + std::to_string(w) + " x " + std::to_string(h));
            const std::string path = dir() + "/other.pct";
            const Image im = pattern(CORFFL_MODEL_RGB, w, h, unsigned(w));
            ASSERT_EQ(writeImage(kPict, path, im, compression), 0);
            EXPECT_EQ(colourPackType(readAll(path)), 4);
            Image back;
            ASSERT_EQ(readImage(kPict, path, back), 0);
            EXPECT_EQ(back.pixels, im.pixels);
            // ImageMagick 6 cannot read colour pictures 2 pixels wide, not
            // even those it writes itself.
            if (!magick || w == 2)
                continue;
            const std::string raw = dir() + "/other.rgb";
            std::remove(raw.c_str());
            const std::string command = std::string(magick) + " '" + path + "' -depth 8 'rgb:" + raw + "' 2>/dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            const std::string shown = readAll(raw);
            EXPECT_EQ(std::vector<uint8_t>(shown.begin(), shown.end()), im.pixels);
        }
    }
    if (!magick)
        GTEST_SKIP() << "no ImageMagick to read the files back";
}

TEST(PictRead, PictureWithoutTheApplicationHeaderReads)
{
    const std::string path = dir() + "/bare.pct";
    const Image im = pattern(CORFFL_MODEL_RGB, 7, 3);
    ASSERT_EQ(writeImage(kPict, path, im, CORFFL_COMP_RLE), 0);
    writeAll(path, readAll(path).substr(512));
    Image back;
    ASSERT_EQ(readImage(kPict, path, back), 0);
    EXPECT_EQ(back.pixels, im.pixels);
    EXPECT_STREQ(CorFflModuleFor(path.c_str(), 1), kPict);
}

TEST(PictDamaged, FilesThatLieFailCleanly)
{
    const std::string path = dir() + "/good.pct";
    ASSERT_EQ(writeImage(kPict, path, pattern(CORFFL_MODEL_PALETTE, 40, 6), CORFFL_COMP_RLE), 0);
    const std::string good = readAll(path);
    // Offsets inside our own layout: picture at 512, pixel map opcode after
    // the header (26 bytes), hilite (2) and clip (12).
    const size_t op = 512 + 10 + 4 + 26 + 2 + 12;
    ASSERT_EQ(uint8_t(good[op + 1]), 0x98);
    std::string huge = good;
    huge[op + 2] = char(0xBF), huge[op + 3] = 0;                              // row bytes 0x3F00
    huge[op + 8] = char(0x7F), huge[op + 10] = char(0x3F), huge[op + 11] = 0; // bounds bottom and right
    std::string zero = good;
    zero[op + 8] = 0, zero[op + 9] = 0;
    std::string unknownOp = good;
    unknownOp[op] = char(0x00), unknownOp[op + 1] = char(0x13);
    std::string bigTable = good;
    bigTable[op + 2 + 2 + 8 + 36 + 6] = char(0x10); // colour table of 4352 entries
    const Bad bad[] = {
        {"cut in the rows", good.substr(0, good.size() - 40), CORFFL_ERR_CORRUPT},
        {"cut in the header", good.substr(0, op + 20), CORFFL_ERR_BAD_HEADER},
        {"bounds far larger than the data", huge, CORFFL_ERR_CORRUPT},
        {"empty bounds", zero, CORFFL_ERR_BAD_SIZE},
        {"pixel pattern before the pixels", unknownOp, CORFFL_ERR_UNSUPPORTED},
        {"colour table too large", bigTable, CORFFL_ERR_BAD_HEADER},
        {"no picture", std::string(600, '\0'), CORFFL_ERR_UNKNOWN_FORMAT},
    };
    expectReadErrors(kPict, dir() + "/bad.pct", bad);
}

} // namespace
