// The PhotoCD module through CORFFL32, on synthetic files built here: the
// base image's layout of luma rows and shared chroma, the colour
// conversion, and files cut short.
#include "pxftest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pxftest;
const char* kPcd = "pxfpcd32.dll";

std::string dir()
{
    return tempDir("pxfpcd32");
}

// A PhotoCD file of the given base planes (768 x 512 luma, 384 x 256 chroma).
std::string photoCd(const std::vector<uint8_t>& luma, const std::vector<uint8_t>& c1, const std::vector<uint8_t>& c2)
{
    std::string file(0x30000, '\0');
    file.replace(0x800, 7, "PCD_IPI");
    for (int pair = 0; pair < 256; ++pair) {
        file.append(reinterpret_cast<const char*>(&luma[size_t(pair) * 2 * 768]), 768 * 2);
        file.append(reinterpret_cast<const char*>(&c1[size_t(pair) * 384]), 384);
        file.append(reinterpret_cast<const char*>(&c2[size_t(pair) * 384]), 384);
    }
    return file;
}

TEST(PcdRead, NeutralChromaGivesGreyOfScaledLuma)
{
    std::vector<uint8_t> luma(768 * 512), c1(384 * 256, 156), c2(384 * 256, 137);
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = uint8_t(i * 7 + i / 768);
    writeAll(dir() + "/grey.pcd", photoCd(luma, c1, c2));
    Image im;
    ASSERT_EQ(readImage(kPcd, dir() + "/grey.pcd", im), 0);
    ASSERT_EQ(im.width, 768);
    ASSERT_EQ(im.height, 512);
    ASSERT_EQ(im.model, CORFFL_MODEL_RGB);
    for (size_t i = 0; i < luma.size(); ++i) {
        const int want = std::min(255, int(std::lround(1.3584 * luma[i])));
        ASSERT_EQ(im.pixels[i * 3], want) << i;
        ASSERT_EQ(im.pixels[i * 3 + 1], want) << i;
        ASSERT_EQ(im.pixels[i * 3 + 2], want) << i;
    }
}

TEST(PcdRead, ChromaIsSharedByTwoByTwoPixels)
{
    // Red chroma (C2 high) only in the chroma sample of column 5, pair 9:
    // pixels 10-11 of rows 18-19 are reddish, their neighbours stay grey.
    std::vector<uint8_t> luma(768 * 512, 100), c1(384 * 256, 156), c2(384 * 256, 137);
    c2[9 * 384 + 5] = 200;
    writeAll(dir() + "/red.pcd", photoCd(luma, c1, c2));
    Image im;
    ASSERT_EQ(readImage(kPcd, dir() + "/red.pcd", im), 0);
    auto px = [&](int x, int y) { return &im.pixels[(size_t(y) * 768 + x) * 3]; };
    for (int y = 17; y <= 20; ++y) {
        for (int x = 9; x <= 12; ++x) {
            const uint8_t* p = px(x, y);
            const bool inside = y >= 18 && y <= 19 && x >= 10 && x <= 11;
            if (inside) {
                EXPECT_EQ(p[0], 251) << x << "," << y; // 135.84 + 114.75
                EXPECT_EQ(p[1], 77) << x << "," << y;  // 135.84 - 58.41
                EXPECT_EQ(p[2], 136) << x << "," << y;
            } else {
                EXPECT_EQ(p[0], p[1]) << x << "," << y;
                EXPECT_EQ(p[1], p[2]) << x << "," << y;
            }
        }
    }
}

// A base image laid out by hand: every 2 x 2 block of pixels shares one
// chroma pair.  Four blocks of the first pair of rows are set, the rest is
// luma 100 with neutral chroma (156, 137).  The colours stated are Kodak's
// PhotoYCC equations worked by hand:
//   L = 1.3584 Y, C1' = 2.2179 (C1 - 156), C2' = 1.8215 (C2 - 137),
//   R = L + C2', G = L - 0.194 C1' - 0.509 C2', B = L + C1', rounded, clipped.
TEST(PcdGolden, HandLaidBlocksGiveThePublishedColours)
{
    std::vector<uint8_t> luma(768 * 512, 100), c1(384 * 256, 156), c2(384 * 256, 137);
    struct Block {
        int column;      // chroma column: pixels 2 column and 2 column + 1
        uint8_t y, u, v; // luma of its 4 pixels, C1, C2
        uint8_t rgb[3];
    } blocks[] = {
        {0, 100, 156, 137, {136, 136, 136}}, // L 135.84
        {1, 100, 200, 137, {136, 117, 233}}, // C1' 97.59: G 135.84 - 18.93, B 233.43
        {2, 150, 156, 200, {255, 145, 204}}, // L 203.76, C2' 114.75: R 318.5 clipped
        {3, 10, 60, 60, {0, 126, 0}},        // L 13.58, C1' -212.92, C2' -140.26
        {383, 0, 255, 255, {215, 0, 220}},   // the last column: C2' 214.94, C1' 219.57
    };
    for (const Block& b : blocks) {
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 2; ++k)
                luma[size_t(row) * 768 + size_t(b.column) * 2 + size_t(k)] = b.y;
        c1[size_t(b.column)] = b.u;
        c2[size_t(b.column)] = b.v;
    }
    writeAll(dir() + "/blocks.pcd", photoCd(luma, c1, c2));
    Image im;
    ASSERT_EQ(readImage(kPcd, dir() + "/blocks.pcd", im), 0);
    for (const Block& b : blocks)
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 2; ++k) {
                const uint8_t* p = &im.pixels[(size_t(row) * 768 + size_t(b.column) * 2 + size_t(k)) * 3];
                EXPECT_EQ(std::vector<uint8_t>(p, p + 3), std::vector<uint8_t>(b.rgb, b.rgb + 3))
                    << "block " << b.column << " row " << row;
            }
    // The third row belongs to the next pair: neutral again.
    const uint8_t* next = &im.pixels[(2 * 768 + 2) * 3];
    EXPECT_EQ(std::vector<uint8_t>(next, next + 3), (std::vector<uint8_t> {136, 136, 136}));
}

TEST(PcdRead, DamagedOrForeignFilesFailAndWritingIsRefused)
{
    std::vector<uint8_t> luma(768 * 512, 1), c(384 * 256, 150);
    const std::string good = photoCd(luma, c, c);
    writeAll(dir() + "/cut.pcd", good.substr(0, good.size() - 1));
    Image im;
    EXPECT_EQ(readImage(kPcd, dir() + "/cut.pcd", im), CORFFL_ERR_CORRUPT);
    std::string foreign = good;
    foreign[0x800] = 'X';
    writeAll(dir() + "/foreign.pcd", foreign);
    EXPECT_EQ(readImage(kPcd, dir() + "/foreign.pcd", im), CORFFL_ERR_UNKNOWN_FORMAT);
    writeAll(dir() + "/good.pcd", good);
    EXPECT_STREQ(CorFflModuleFor((dir() + "/good.pcd").c_str(), 1), kPcd);
    EXPECT_EQ(writeImage(kPcd, dir() + "/out.pcd", pattern(CORFFL_MODEL_RGB, 4, 4), CORFFL_COMP_NONE),
        CORFFL_ERR_UNSUPPORTED);
}

} // namespace
