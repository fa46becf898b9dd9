// The colour cube's geometry and the cleaning, undo and classification of
// its cells.  Expected values come from the cell rule, (half + v x (d - 1))
// / top along each axis and cell (q(r) x d + q(g)) x d + q(b), worked out by
// hand or by numpy (oracle/cube_cells.py).
#include "cubecells.h"

#include "seg_test_support.h"

#include "corimg.h"
#include "opxhst.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace segcubecells {
namespace {

using namespace seg;

int countSet(const std::vector<uint8_t>& counts)
{
    int n = 0;
    for (uint8_t c : counts)
        n += c != 0;
    return n;
}

TEST(CubeCells, CellsOfColoursByTheDivisionRule)
{
    struct Case {
        unsigned r, g, b;
        int bits, divisions, cell;
    };
    const Case cases[] = {
        {0, 0, 0, 8, 24, 0}, {5, 5, 5, 8, 24, 0}, // (128 + 5 x 23) / 255 = 0: the cell of black
        {6, 6, 6, 8, 24, 601}, {255, 255, 255, 8, 24, 13823}, {255, 0, 0, 8, 6, 5 * 36}, {0, 0, 255, 8, 32, 31},
        {2047, 2048, 4095, 12, 24, (11 * 24 + 12) * 24 + 23}, // (2048 + 2047 x 23) / 4095 = 11.99
        {65535, 0, 32768, 16, 8, (7 * 8 + 0) * 8 + 4},        // (32768 + 32768 x 7) / 65535 = 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(CubeCell(c.r, c.g, c.b, c.bits, c.divisions), c.cell)
            << c.r << "," << c.g << "," << c.b << " of " << c.bits << " bits in " << c.divisions;
    static_assert(CubeCell(0, 0, 0, 8, 24) == CubeCell(5, 5, 5, 8, 24));
}

// One grow step around one cell selects its 3 x 3 x 3 neighbourhood: 27
// cells inside the cube, 18 on a face, 12 on an edge, 8 in a corner; two
// steps 125.
TEST(CubeCells, GrowSelectsTheNeighbourhoodClippedAtTheFaces)
{
    constexpr int d = 24;
    struct Case {
        int r, g, b, steps, selected;
    };
    const Case cases[] = {
        {10, 10, 10, 1, 27},
        {0, 10, 10, 1, 18},
        {0, 0, 10, 1, 12},
        {0, 0, 0, 1, 8},
        {23, 23, 23, 1, 8},
        {10, 10, 10, 2, 125},
        {10, 10, 10, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> counts(CubeCells(d), 0);
        counts[size_t((c.r * d + c.g) * d + c.b)] = 7;
        for (int i = 0; i < c.steps; ++i)
            ASSERT_TRUE(GrowCells(counts.data(), d));
        EXPECT_EQ(countSet(counts), c.selected) << c.r << "," << c.g << "," << c.b << " x" << c.steps;
    }
}

// One shrink step around one empty cell empties its neighbourhood; a cube
// with every cell set stays whole.
TEST(CubeCells, ShrinkEmptiesTheNeighbourhoodOfEmptyCells)
{
    constexpr int d = 8;
    std::vector<uint8_t> counts(CubeCells(d), 3);
    ASSERT_TRUE(ShrinkCells(counts.data(), d));
    EXPECT_EQ(countSet(counts), 512);
    counts[size_t((4 * d + 4) * d + 4)] = 0;
    ASSERT_TRUE(ShrinkCells(counts.data(), d));
    EXPECT_EQ(countSet(counts), 512 - 27);
    EXPECT_EQ(counts[size_t((3 * d + 3) * d + 3)], 0);
    EXPECT_EQ(counts[size_t((2 * d + 4) * d + 4)], 3) << "two steps away: kept with its count";
}

TEST(CubeCells, ThresholdIgnoresRarerColours)
{
    struct Case {
        int threshold;
        std::vector<uint8_t> kept;
    };
    const std::vector<uint8_t> counts = {0, 1, 4, 5, 6, 255, 2, 0};
    const Case cases[] = {
        {0, counts},
        {1, counts},
        {5, {0, 0, 0, 5, 6, 255, 0, 0}},
        {100, {0, 0, 0, 0, 0, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> v = counts;
        ThresholdCells(v.data(), 2, c.threshold);
        EXPECT_EQ(v, c.kept) << "threshold " << c.threshold;
    }
}

// Subtracting clears only the current class's bit of the picked cells.
TEST(CubeCells, SubtractClearsOnlyTheCurrentClassOfPickedCells)
{
    std::vector<uint16_t> cube = {0x0005, 0x0005, 0x0004, 0x8001};
    const std::vector<uint8_t> picked = {1, 0, 3, 1};
    MarkCells(cube.data(), picked.data(), cube.size(), 2, true);
    EXPECT_EQ(cube, (std::vector<uint16_t> {0x0001, 0x0005, 0x0000, 0x8001}));
    MarkCells(cube.data(), picked.data(), cube.size(), 15, false);
    EXPECT_EQ(cube, (std::vector<uint16_t> {0x8001, 0x0005, 0x8000, 0x8001}));
}

// Removing a class clears its bit and moves the bits of the classes after
// it down one; those before it stay.
TEST(CubeCells, RemovingAClassMovesTheLaterClassesDown)
{
    struct Case {
        int index;
        std::vector<uint16_t> after;
    };
    const std::vector<uint16_t> before = {0x0001, 0x0002, 0x0004, 0x0007, 0x8000, 0xFFFF};
    const Case cases[] = {
        {0, {0x0000, 0x0001, 0x0002, 0x0003, 0x4000, 0x7FFF}}, {1, {0x0001, 0x0000, 0x0002, 0x0003, 0x4000, 0x7FFF}},
        {15, {0x0001, 0x0002, 0x0004, 0x0007, 0x0000, 0x7FFF}}, {16, before}, // no such class
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> cube = before;
        RemoveCellClass(cube.data(), cube.size(), c.index);
        EXPECT_EQ(cube, c.after) << "class " << c.index;
    }
}

// Three picks undone one by one give back each state before them; a
// fourth undo (nothing pushed is left) changes nothing, also not the
// cells the class had before the first of the three.
TEST(CubeCells, ThreeUndoStepsAndNoFourth)
{
    const int bit = 3;
    std::vector<uint16_t> cube = {0x0008, 0x0000, 0x0001};
    std::vector<uint8_t> history(3, 0);
    int32_t depth = 0;
    std::vector<std::vector<uint16_t>> states;
    const std::vector<std::vector<uint8_t>> picks = {{0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const bool subtract[] = {false, false, true};
    for (size_t p = 0; p < picks.size(); ++p) {
        states.push_back(cube);
        PushCellHistory(cube.data(), history.data(), cube.size(), bit, depth);
        MarkCells(cube.data(), picks[p].data(), cube.size(), bit, subtract[p]);
    }
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(cube, (std::vector<uint16_t> {0x0000, 0x0000, 0x0001}));
    for (int p = 2; p >= 0; --p) {
        PopCellHistory(cube.data(), history.data(), cube.size(), bit, depth);
        EXPECT_EQ(cube, states[size_t(p)]) << "undo to before pick " << p;
        EXPECT_EQ(depth, p);
    }
    PopCellHistory(cube.data(), history.data(), cube.size(), bit, depth);
    EXPECT_EQ(cube, states[0]) << "the fourth undo changes nothing";
    EXPECT_EQ(depth, 0);
}

// The mask and label forms for cell words, invert flags, ranges and the
// classes in use: a slot past them (freed by a deletion, with the copy of
// an inverted class) labels nothing.
TEST(CubeCells, MaskFormsByRangeInvertAndTheClassesInUse)
{
    const uint16_t words[] = {0x0000, 0x0001, 0x0004, 0x0005, 0x8000};
    struct Case {
        int range, current, classCount;
        uint16_t invert;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {0, 0, 16, 0, {0, 255, 0, 255, 0}},
        {0, 2, 16, 0, {0, 0, 255, 255, 0}},
        {0, 1, 16, 0x0002, {255, 255, 255, 255, 255}}, // inverted and without cells: every pixel
        {1, 0, 16, 0, {0, 255, 255, 255, 255}},
        {1, 0, 16, 0x0001, {255, 0, 255, 255, 255}},
        {3, 0, 16, 0, {0, 2, 6, 6, 32}},
        {3, 0, 16, 0x0004, {6, 6, 0, 2, 32}},
        {1, 0, 1, 0x0002, {0, 255, 0, 255, 0}}, // slot 1 not in use: its invert flag and cells count for nothing
        {3, 0, 1, 0x0002, {0, 2, 0, 2, 0}},
        {3, 0, 3, 0x0000, {0, 2, 6, 6, 0}},
    };
    for (const Case& c : cases) {
        CubeRule rule;
        rule.range = c.range;
        rule.current = c.current;
        rule.classCount = c.classCount;
        rule.invert = c.invert;
        std::vector<uint8_t> out(5, 99);
        ASSERT_TRUE(MaskFromWords(rule, words, 5, out.data()));
        EXPECT_EQ(out, c.out) << "range " << c.range << " current " << c.current << " classes " << c.classCount
                              << " invert " << c.invert;
    }
    CubeRule none;
    none.range = 2;
    std::vector<uint8_t> out(5, 99);
    EXPECT_FALSE(MaskFromWords(none, words, 5, out.data()));
    EXPECT_EQ(out, std::vector<uint8_t>(5, 99)) << "no classes: nothing written";
}

// The preview form: a pixel of class 0 and 1 (class 1, the later, decides),
// one of no class; every mode, over all classes.
TEST(CubeCells, PreviewPaintsByMode)
{
    const uint16_t words[] = {0x0003, 0x0000};
    uint8_t colours[48] = {};
    colours[3] = 10, colours[4] = 20, colours[5] = 30; // class 1
    const std::vector<uint8_t> pixels = {50, 60, 70, 80, 90, 100};
    const std::vector<uint8_t> expected[8] = {
        {255, 255, 255, 0, 0, 0},
        {0, 0, 0, 255, 255, 255},
        {10, 20, 30, 0, 0, 0},
        {10, 20, 30, 255, 255, 255},
        {10, 20, 30, 80, 90, 100},
        {0, 0, 0, 80, 90, 100},
        {50, 60, 70, 0, 0, 0},
        {50, 60, 70, 255, 255, 255},
    };
    for (int mode = 0; mode < 8; ++mode) {
        CubeRule rule;
        rule.range = 1;
        rule.classCount = 2;
        rule.mode = mode;
        rule.colours = colours;
        std::vector<uint8_t> rgb = pixels;
        PaintFromWords(rule, words, 2, rgb.data());
        EXPECT_EQ(rgb, expected[mode]) << "mode " << mode;
    }
    // Classes beyond those in use take no part in the preview.
    CubeRule one;
    one.range = 1;
    one.classCount = 1;
    one.mode = 0;
    const uint16_t second[] = {0x0002};
    std::vector<uint8_t> rgb = {1, 2, 3};
    PaintFromWords(one, second, 1, rgb.data());
    EXPECT_EQ(rgb, (std::vector<uint8_t> {0, 0, 0}));
}

// The colours of 24-, 36- and 48-bit images, most of them a step away
// from a cell edge, counted by the histogram library's colour cube and
// marked for a class: classified by the cube, every pixel is of that
// class (in the cells of its own values: cut to 8 bits first, a value
// such as 1058 of 16 bits, cell 1 of 32, would fall into cell 0).
TEST(CubeCells, PickedColoursAreClassifiedAsPicked)
{
    struct Case {
        int type, bits, divisions;
    };
    const Case cases[] = {
        {IMC_RGB, 8, 24},
        {IMC_RGB36, 12, 24},
        {IMC_RGB36, 12, 32},
        {IMC_RGB48, 16, 24},
        {IMC_RGB48, 16, 32},
        {IMC_RGB48, 16, 6},
    };
    std::mt19937 rng(13134);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.divisions) + " divisions");
        constexpr int kWidth = 64, kHeight = 32;
        const CORIMG image = CorImgCreate(kWidth, kHeight, c.type, 0);
        ASSERT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        const uint64_t top = (uint64_t(1) << c.bits) - 1;
        for (int y = 0; y < kHeight; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int i = 0; i < kWidth * 3; ++i) {
                // The first value of a random step: (e x top - half) / (d - 1)
                // rounded up, give or take one.
                const uint64_t e = 1 + rng() % uint64_t(c.divisions - 1);
                const uint64_t edge = (e * top - (top + 1) / 2 + uint64_t(c.divisions - 2)) / uint64_t(c.divisions - 1);
                const uint64_t v = std::min<uint64_t>(top, edge + rng() % 3 - 1);
                if (c.bits == 8) {
                    row[i] = uint8_t(v);
                } else {
                    const auto w = uint16_t(v);
                    std::memcpy(row + 2 * i, &w, 2);
                }
            }
        }
        std::vector<uint8_t> counts(CubeCells(c.divisions), 0);
        ASSERT_EQ(OpxHstColorCube(area, counts.data(), c.divisions, 1), 0);
        std::vector<uint16_t> cube(CubeCells(c.divisions), 0);
        MarkCells(cube.data(), counts.data(), cube.size(), 5, false);
        CubeRule rule;
        rule.cube = cube.data();
        rule.divisions = c.divisions;
        rule.current = 5;
        int selected = 0;
        for (int y = 0; y < kHeight; ++y) {
            uint8_t out[kWidth];
            ASSERT_TRUE(ClassifyBlock(
                rule, static_cast<const uint8_t*>(CorImgGetRowPtr(area, y)), 0, c.bits, out, 0, true, kWidth, 1));
            for (uint8_t v : out)
                selected += v == 255;
        }
        EXPECT_EQ(selected, kWidth * kHeight);
        CorImgCloseArea(area);
        CorImgFree(image);
    }
}

// ---- Against numpy ----

using segsupport::capture;

// The numbers after `key` on its line of the oracle's answer.
std::vector<long> field(const std::string& answer, const std::string& key)
{
    return segsupport::oracleLine(answer, key).value_or(std::vector<long> {});
}

// Random colours of 8-, 12- and 16-bit channels, a random cube: the cells,
// the picked cells after threshold and grow or shrink, and the mask and
// label forms equal numpy's from the division rule.
TEST(CubeCells, CellsPicksAndClassificationEqualNumpy)
{
    struct Case {
        int bits, divisions, threshold, steps;
    };
    const Case cases[] = {
        {8, 24, 1, 0},
        {8, 6, 3, 1},
        {12, 24, 1, -1},
        {12, 32, 2, 1},
        {16, 24, 1, 0},
        {16, 16, 2, -1},
        {16, 8, 1, 2},
    };
    std::mt19937 rng(73134);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.divisions) + " divisions");
        const int d = c.divisions, n = 3000;
        const unsigned top = (1u << c.bits) - 1;
        std::vector<uint16_t> colours(size_t(n) * 3);
        // Clustered colours (so that thresholds and shrinking keep cells)
        // and values just around the cell edges.
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) {
                const unsigned centre = (rng() % 4) * top / 3;
                const unsigned spread = top / 10 + 1;
                const long v = long(centre) + long(rng() % (2 * spread)) - long(spread);
                colours[size_t(i) * 3 + size_t(k)] = uint16_t(std::clamp<long>(v, 0, long(top)));
            }
        std::vector<uint16_t> cube(CubeCells(d));
        for (uint16_t& w : cube)
            w = uint16_t(rng() & rng() & 0xFFFF);
        const int32_t invert = 0x0412, current = 4;
        const std::string file
            = ::testing::TempDir() + "cube_cells_" + std::to_string(getpid()) + "_" + std::to_string(c.bits) + ".bin";
        {
            std::ofstream f(file, std::ios::binary);
            const int32_t head[7] = {c.bits, d, n, invert, current, c.threshold, c.steps};
            f.write(reinterpret_cast<const char*>(head), sizeof head);
            f.write(reinterpret_cast<const char*>(colours.data()), std::streamsize(colours.size() * 2));
            f.write(reinterpret_cast<const char*>(cube.data()), std::streamsize(cube.size() * 2));
        }
        int status = -1;
        const std::string answer
            = capture(std::string("/usr/bin/python3 ") + VTSEG32_ORACLE_DIR + "/cube_cells.py " + file, status);
        std::remove(file.c_str());
        ASSERT_EQ(status, 0) << answer;

        // Cells.
        const std::vector<long> cells = field(answer, "cells");
        ASSERT_EQ(cells.size(), size_t(n));
        std::vector<uint8_t> counts(CubeCells(d), 0);
        for (int i = 0; i < n; ++i) {
            const uint16_t* p = &colours[size_t(i) * 3];
            const int cell = CubeCell(p[0], p[1], p[2], c.bits, d);
            ASSERT_EQ(cell, cells[size_t(i)]) << p[0] << "," << p[1] << "," << p[2];
            if (counts[size_t(cell)] < 255)
                ++counts[size_t(cell)];
        }

        // The picked cells.
        ThresholdCells(counts.data(), d, c.threshold);
        for (int s = 0; s < std::abs(c.steps); ++s)
            ASSERT_TRUE(c.steps > 0 ? GrowCells(counts.data(), d) : ShrinkCells(counts.data(), d));
        std::vector<long> picked;
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i])
                picked.push_back(long(i));
        EXPECT_EQ(picked, field(answer, "picked"));
        EXPECT_FALSE(picked.empty());

        // The colours as an image of 60 x 50 pixels (rows padded), classified
        // into the mask and label forms.
        constexpr int kWidth = 60, kHeight = 50;
        static_assert(kWidth * kHeight == n);
        const size_t pixelBytes = c.bits == 8 ? 3 : 6, stride = kWidth * pixelBytes + 10;
        std::vector<uint8_t> image(stride * kHeight, 0xEE);
        for (int i = 0; i < n; ++i) {
            uint8_t* p = image.data() + size_t(i / kWidth) * stride + size_t(i % kWidth) * pixelBytes;
            for (int k = 0; k < 3; ++k) {
                const uint16_t v = colours[size_t(i) * 3 + size_t(k)];
                if (c.bits == 8)
                    p[k] = uint8_t(v);
                else
                    std::memcpy(p + 2 * k, &v, 2);
            }
        }
        CubeRule rule;
        rule.cube = cube.data();
        rule.divisions = d;
        rule.invert = uint16_t(invert);
        rule.current = current;
        rule.classCount = 16;
        for (int range : {0, 1, 3}) {
            rule.range = range;
            std::vector<uint8_t> out(size_t(kWidth + 3) * kHeight, 0x77);
            ASSERT_TRUE(
                ClassifyBlock(rule, image.data(), stride, c.bits, out.data(), kWidth + 3, true, kWidth, kHeight));
            std::vector<long> got;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    got.push_back(out[size_t(y) * (kWidth + 3) + size_t(x)]);
            EXPECT_EQ(got, field(answer, "mask" + std::to_string(range))) << "range " << range;
            EXPECT_EQ(out[kWidth], 0x77) << "nothing written past the row";
        }
    }
}

} // namespace
} // namespace segcubecells
