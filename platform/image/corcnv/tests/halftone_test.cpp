// Halftone screens and error diffusion render the mean level of a flat
// grey; deep rows through display tables and 8-bit grey into deep types.
#include "corcnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

// Fraction of on pixels over `rows` rows of a flat grey `level`.
double onFraction(int type, int screen, int channels, int level, int width = 96, int rows = 96)
{
    // EXPECT stands in for ASSERT here because the fatal form returns void and would not compile
    // in a function that returns a double.
    CORCNVTABLE t = CorCnvHalftoneCreate(type, screen, channels, width);
    EXPECT_NE(t, nullptr);
    std::vector<BYTE> src(size_t(width * channels), BYTE(level)), dst(src.size());
    long on = 0;
    // The call takes no row number, so all rows go in order through one table. Creating a table
    // per row would test a different thing: the same first row, many times over.
    for (int y = 0; y < rows; ++y) {
        EXPECT_EQ(CorCnvHalftoneRow(t, dst.data(), src.data(), width), 0);
        for (BYTE b : dst) {
            EXPECT_TRUE(b == 0 || b == 255);
            // Adds 1 for an on sample and 0 otherwise. A byte that is neither 0 nor 255 has
            // already failed the check above and counts as off.
            on += b == 255;
        }
    }
    CorCnvFreeTable(t);
    // The divisor counts samples, not pixels: 96 x 96 with one channel gives 9216.
    return double(on) / double(src.size() * size_t(rows));
}

TEST(CorCnvHalftone, EveryTypeAndScreenRendersTheLevelsMean)
{
    // Walks the types by number, so a new type is covered only if its constant lies between these
    // two.
    for (int type = CORCNV_HT_ANGLE_DOT; type <= CORCNV_HT_DIFFUSION; ++type)
        for (int screen = 0; screen < 4; ++screen)
            for (int level : {0, 64, 128, 200, 255}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " screen " << screen << " level " << level);
                // Cells of 11 pixels do not divide 96: a margin for the
                // partial cells.
                EXPECT_NEAR(onFraction(type, screen, 1, level), level / 255.0, 0.04);
            }
}

TEST(CorCnvHalftone, ColourChannelsAreScreenedOnTheirOwn)
{
    const int w = 8;
    CORCNVTABLE t = CorCnvHalftoneCreate(CORCNV_HT_FLAT_DOT, 0, 3, w);
    std::vector<BYTE> src, dst(size_t(w * 3));
    // The first and third channels are full and the middle one is empty. These levels have exact
    // results, so the bytes can be compared without a margin, and any leak between channels turns
    // a middle sample on.
    for (int x = 0; x < w; ++x)
        src.insert(src.end(), {255, 0, 255});
    ASSERT_EQ(CorCnvHalftoneRow(t, dst.data(), src.data(), w), 0);
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(dst[size_t(x * 3)], 255);
        EXPECT_EQ(dst[size_t(x * 3 + 1)], 0);
        EXPECT_EQ(dst[size_t(x * 3 + 2)], 255);
    }
    // The buffers hold 8 pixels, so the call has to refuse the ninth before touching them.
    EXPECT_EQ(CorCnvHalftoneRow(t, dst.data(), src.data(), w + 1), -1); // wider than created
    CorCnvFreeTable(t);
    // Each of the three calls breaks one argument and keeps the others valid: type 6, screen 4,
    // then 2 channels.
    EXPECT_EQ(CorCnvHalftoneCreate(6, 0, 1, 8), nullptr);
    EXPECT_EQ(CorCnvHalftoneCreate(0, 4, 1, 8), nullptr);
    EXPECT_EQ(CorCnvHalftoneCreate(0, 0, 2, 8), nullptr);
    EXPECT_EQ(CorCnvHalftoneRow(nullptr, dst.data(), src.data(), 1), -1);
}

TEST(CorCnvDeepRows, DisplayBytesExpandToTheType)
{
    // Three planes of 65536 entries: the grey calls use the first one, the RGB48 call further down
    // needs all three.
    std::vector<BYTE> table(65536 * 3);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = BYTE(255 - (i % 65536) % 256); // inverts the low byte
    const WORD g16[3] = {0, 1, 65535};
    WORD out[9];
    ASSERT_EQ(CorCnvRowApplyLut(IMC_GRAY16, out, g16, table.data(), 3, nullptr), 0);
    EXPECT_EQ(out[0], 65535);
    // Entry 1 holds 254, and a table byte b widens to b * 257, so 255 reaches exactly 65535 and
    // 254 gives 65278.
    EXPECT_EQ(out[1], 254 * 257);
    EXPECT_EQ(out[2], 0);

    std::vector<BYTE> t12(4096);
    std::iota(t12.begin(), t12.end(), 0); // wraps every 256
    const WORD g12[3] = {255, 5000, 16};
    ASSERT_EQ(CorCnvRowApplyLut(IMC_GRAY12, out, g12, t12.data(), 3, nullptr), 0);
    EXPECT_EQ(out[0], 4095);
    EXPECT_EQ(out[1], 4095); // above the range: the entry of 4095 (255)
    // Twelve-bit widening rounds b * 4095 / 255: for 16 that is 65647 / 255 = 257.
    EXPECT_EQ(out[2], (16 * 4095 + 127) / 255);

    // In place, colour planes.
    WORD rgb[3] = {0, 0, 0};
    std::vector<BYTE> planes(3 * 4096, 0);
    // Entry 0 of each plane differs, so a sample read from the wrong plane shows. 51 is a fifth of
    // 255 and gives 819, a fifth of 4095.
    planes[0] = 255, planes[4096] = 0, planes[8192] = 51;
    ASSERT_EQ(CorCnvRowMapDeep(IMC_RGB36, rgb, planes.data(), 1, nullptr), 0);
    EXPECT_EQ(rgb[0], 4095);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 819);

    std::vector<BYTE> tf(65536);
    for (size_t i = 0; i < tf.size(); ++i)
        tf[i] = BYTE(i >> 8);
    const float f[3] = {-10.f, 0.f, 10.f};
    float fo[3];
    const double range[2] = {-10, 10};
    ASSERT_EQ(CorCnvRowApplyLut(IMC_FLOAT, fo, f, tf.data(), 3, range), 0);
    EXPECT_FLOAT_EQ(fo[0], -10.f);
    // Zero falls midway between table entries 32767 and 32768, whose bytes are 127 and 128.
    // Neither maps back to exactly 0, hence a tolerance of one level, 20 / 255.
    EXPECT_NEAR(fo[1], 0.f, 20.0 / 255);
    EXPECT_FLOAT_EQ(fo[2], 10.f);
    EXPECT_EQ(CorCnvRowApplyLut(IMC_GRAY, out, g16, table.data(), 1, nullptr), -1);

    // The entries of one type name the same mapping.
    WORD typed[3];
    CorCnvRowApplyLutGray16(typed, g16, table.data(), 3);
    EXPECT_EQ(typed[1], 254 * 257);
    CorCnvRowApplyLutGray12(typed, g12, t12.data(), 3);
    EXPECT_EQ(typed[0], 4095);
    // All three planes of this table are alike, so each sample of 1 becomes 254 * 257, here with
    // source and destination the same row.
    WORD rgb48[3] = {1, 1, 1};
    CorCnvRowApplyLutRgb48(rgb48, rgb48, table.data(), 1);
    EXPECT_EQ(rgb48[0], 254 * 257);
    WORD rgb36[3] = {0, 0, 0};
    CorCnvRowApplyLutRgb36(rgb36, rgb36, planes.data(), 1);
    EXPECT_EQ(rgb36[0], 4095);
    float typedF[3];
    CorCnvRowApplyLutFloat(typedF, f, tf.data(), 3, range);
    EXPECT_FLOAT_EQ(typedF[2], 10.f);
}

TEST(CorCnvDeepRows, GreyIntoDeepTypesAndPalettesFromTables)
{
    const BYTE grey[2] = {255, 1};
    WORD out[6];
    ASSERT_EQ(CorCnvRowGrayToDeep(IMC_RGB48, out, grey, 2, nullptr), 0);
    EXPECT_EQ((std::vector<WORD>(out, out + 6)), (std::vector<WORD> {65535, 65535, 65535, 257, 257, 257}));
    ASSERT_EQ(CorCnvRowGrayToDeep(IMC_GRAY12, out, grey, 2, nullptr), 0);
    EXPECT_EQ(out[0], 4095);
    // 4095 / 255 is about 16.06, so level 1 becomes 16.
    EXPECT_EQ(out[1], 16);
    float f[2];
    const double range[2] = {1, 3};
    ASSERT_EQ(CorCnvRowGrayToDeep(IMC_FLOAT, f, grey, 2, range), 0);
    EXPECT_FLOAT_EQ(f[0], 3.f);
    EXPECT_EQ(CorCnvRowGrayToDeep(IMC_RGB, out, grey, 2, nullptr), -1);

    std::vector<BYTE> table(768);
    // The table is planar, the palette interleaved: entry 10 gathers table bytes 10, 266 and 522
    // into palette bytes 30 to 32, giving 10, 245 and 7.
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = BYTE(i), table[size_t(256 + i)] = BYTE(255 - i), table[size_t(512 + i)] = 7;
    std::vector<BYTE> palette(768);
    ASSERT_EQ(CorCnvPaletteFromTable(palette.data(), table.data(), 256), 0);
    EXPECT_EQ(palette[3 * 10], 10);
    EXPECT_EQ(palette[3 * 10 + 1], 245);
    EXPECT_EQ(palette[3 * 10 + 2], 7);
}

} // namespace
