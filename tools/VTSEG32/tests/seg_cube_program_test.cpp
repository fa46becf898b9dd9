// The colour cube in the program: VtSegSelect picks the colours of the
// area of interest of 24-, 36- and 48-bit images into the current class's
// cells, equal to the cells numpy finds from the division rule
// (oracle/cube_cells.py); thresholds, grow steps, subtraction, and cubes
// of two images at two division counts.
#include "seg_test_support.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtmcall32_commands.h"
#include "vtproto/segprop.h"
#include "vtproto/toolproto.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace segcubetest {
namespace {

constexpr LONG kSelAdd = 1, kSelSubtract = 2;
constexpr LONG kAttrDegree = 133, kAttrThreshold = 134, kAttrCurrentClass = 124;

using segsupport::capture;

class SegCube : public segsupport::SegToolTest {
protected:
    // A box area of interest on the active window; the pixels it covers
    // as the program's area of interest gives them (inclusive).
    RECT box(CORIMG image, LONG left, LONG top, LONG right, LONG bottom)
    {
        const LONG b[4] = {left, top, right, bottom};
        EXPECT_EQ(VtAoiCreateBox(b), 0);
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
        RECT covered {};
        CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READ, nullptr);
        EXPECT_NE(area, nullptr);
        if (area) {
            CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &covered);
            OpxAoiCloseArea(area);
        }
        return covered;
    }
};

using segsupport::cellsOf;

// A line of numpy's answer (oracle/cube_cells.py) for `colours` (red,
// green, blue each) at `bits` bits: "picked" the cells counted at least
// `threshold` times and grown `steps` times, "mask3" the label of each
// colour by `cube` with the classes of `invert` inverted.
std::vector<long> numpy(const std::string& key, const std::vector<uint16_t>& colours, int bits, int d, int threshold,
    int steps, const std::vector<uint16_t>& cube = {}, int32_t invert = 0)
{
    const int n = int(colours.size() / 3);
    const std::string file = ::testing::TempDir() + "seg_cube_" + std::to_string(getpid()) + "_"
        + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
    {
        std::ofstream f(file, std::ios::binary);
        const int32_t head[7] = {bits, d, n, invert, 0, threshold, steps};
        f.write(reinterpret_cast<const char*>(head), sizeof head);
        f.write(reinterpret_cast<const char*>(colours.data()), std::streamsize(colours.size() * 2));
        std::vector<uint16_t> words = cube;
        words.resize(size_t(d) * d * d, 0);
        f.write(reinterpret_cast<const char*>(words.data()), std::streamsize(words.size() * 2));
    }
    int status = -1;
    const std::string answer
        = capture(std::string("/usr/bin/python3 ") + VTSEG32_ORACLE_DIR + "/cube_cells.py " + file, status);
    std::remove(file.c_str());
    EXPECT_EQ(status, 0) << answer;
    if (const auto v = segsupport::oracleLine(answer, key))
        return *v;
    ADD_FAILURE() << answer;
    return {};
}

std::vector<long> numpyPicked(const std::vector<uint16_t>& colours, int bits, int d, int threshold, int steps)
{
    return numpy("picked", colours, bits, d, threshold, steps);
}

// Random colours of 24-, 36- and 48-bit images; VtSegSelect takes those of
// the box into the current class: the cells equal numpy's, at the
// division count of the sensitivity, with and without threshold and grow.
TEST_F(SegCube, SelectPicksTheCellsNumpyFindsForTheAreaOfInterest)
{
    struct Case {
        int type, bits, sensitivity, divisions, threshold, degree;
    };
    const Case cases[] = {
        {IMC_RGB, 8, 4, 24, 1, 0},
        {IMC_RGB, 8, 1, 6, 3, 1},
        {IMC_RGB36, 12, 5, 32, 1, 0},
        {IMC_RGB36, 12, 4, 24, 2, 1},
        {IMC_RGB48, 16, 4, 24, 1, 0},
        {IMC_RGB48, 16, 2, 8, 1, 2},
    };
    std::mt19937 rng(2026);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " sensitivity " + std::to_string(c.sensitivity));
        constexpr int kWidth = 40, kHeight = 30;
        const unsigned top = (1u << c.bits) - 1;
        std::vector<uint16_t> pixels(size_t(kWidth) * kHeight * 3);
        for (uint16_t& v : pixels) {
            // Clusters around four levels, so that thresholds keep cells.
            const long centre = long(rng() % 4) * long(top) / 3, spread = long(top) / 12 + 1;
            v = uint16_t(std::clamp<long>(centre + long(rng() % (2 * spread)) - spread, 0, long(top)));
        }
        const CORIMG image = openImage(c.type, kWidth, kHeight,
            [&](int x, int y, int ch) { return pixels[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(ch)]; });
        const RECT inside = box(image, 5, 4, 30, 22);
        ASSERT_GT(inside.right, inside.left);
        std::vector<uint16_t> colours;
        for (LONG y = inside.top; y <= inside.bottom; ++y)
            for (LONG x = inside.left; x <= inside.right; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    colours.push_back(pixels[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(ch)]);
        ASSERT_EQ(VtSegSetAttr(kAttrThreshold, c.threshold), 0);
        ASSERT_EQ(VtSegSetAttr(kAttrDegree, c.degree), 0);
        ASSERT_EQ(VtSegSelect(kSelAdd, c.sensitivity), 0);
        const CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->cube, nullptr);
        EXPECT_EQ(p->sensitivity, c.sensitivity);
        const std::vector<long> expected = numpyPicked(colours, c.bits, c.divisions, c.threshold, c.degree);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(cellsOf(p, c.divisions, 0), expected);
        EXPECT_EQ(p->cubeHistoryDepth, 0) << "a selection pushes no undo step";
    }
}

// An elliptical area of interest: only the colours of the pixels it
// covers (its runs as the area-of-interest library gives them) are picked.
TEST_F(SegCube, SelectTakesOnlyThePixelsOfAnEllipse)
{
    constexpr int kWidth = 32, kHeight = 24;
    std::mt19937 rng(2010);
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight * 3);
    for (uint16_t& v : pixels)
        v = uint16_t(rng() % 65536);
    const CORIMG image = openImage(IMC_RGB48, kWidth, kHeight,
        [&](int x, int y, int ch) { return pixels[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(ch)]; });
    const LONG b[4] = {3, 2, 26, 20};
    ASSERT_EQ(VtAoiCreateEllipse(b), 0);
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
    AOISHAPE shape = OpxAoiGetImageAoi(image);
    ASSERT_NE(shape, nullptr);
    std::vector<uint16_t> colours;
    std::vector<OPXAOI_RUN> runs(AOI_MAX_ROW_RUNS);
    for (int y = 0; y < kHeight; ++y) {
        const LONG n = OpxAoiGetRowRuns(shape, runs.data(), y) & 0xFFFF;
        for (LONG i = 0; i < n; ++i)
            for (int x = runs[size_t(i)].first; x <= runs[size_t(i)].last; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    colours.push_back(pixels[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(ch)]);
    }
    ASSERT_GT(colours.size(), size_t(3 * 200));
    ASSERT_LT(colours.size(), size_t(3 * 24 * 19)) << "an ellipse, not its box";
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    ASSERT_EQ(VtSegSelect(kSelAdd, 5), 0);
    EXPECT_EQ(cellsOf(prop(image), 32, 0), numpyPicked(colours, 16, 32, 1, 0));
}

// The edge cases of the cube: one grow step around one colour selects 27
// cells (8 in a corner); a threshold of 5 ignores a colour of four pixels;
// subtracting clears only the current class's cells.
TEST_F(SegCube, GrowThresholdAndSubtract)
{
    // Left half (20 pixels): (130, 130, 130), cell (12, 12, 12) of 24
    // ((128 + 130 x 23) / 255 = 12); right half black, the corner cell.
    const CORIMG image = openImage(IMC_RGB, 8, 5, [](int x, int, int) -> unsigned { return x < 4 ? 130 : 0; });
    struct Case {
        const char* what;
        LONG left, top, right, bottom;
        int threshold, degree;
        size_t cells;
    };
    const Case cases[] = {
        {"one colour grown once", 0, 0, 3, 4, 1, 1, 27},
        {"black grown once: a corner", 4, 0, 7, 4, 1, 1, 8},
        {"one colour, no growing", 0, 0, 3, 4, 1, 0, 1},
        {"twenty pixels at threshold 20", 0, 0, 3, 4, 20, 0, 1},
        {"twenty pixels at threshold 21", 0, 0, 3, 4, 21, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(VtSegReset(), 0);
        box(image, c.left, c.top, c.right, c.bottom);
        ASSERT_EQ(VtSegSetAttr(kAttrThreshold, c.threshold), 0);
        ASSERT_EQ(VtSegSetAttr(kAttrDegree, c.degree), 0);
        ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0);
        EXPECT_EQ(cellsOf(prop(image), 24, 0).size(), c.cells);
    }
}

TEST_F(SegCube, AThresholdOfFiveIgnoresRarerColours)
{
    // Four pixels of (250, 5, 5), five of (5, 250, 5), the rest black; the
    // box leaves black out.
    const CORIMG image = openImage(IMC_RGB, 9, 2, [](int x, int y, int ch) -> unsigned {
        if (y == 1)
            return 0;
        if (x < 4)
            return ch == 0 ? 250 : 5;
        return ch == 1 ? 250 : 5;
    });
    const RECT covered = box(image, 0, 0, 8, 0);
    ASSERT_EQ(covered.right, 8) << "the box covers its right column";
    ASSERT_EQ(covered.bottom, 0);
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    ASSERT_EQ(VtSegSetAttr(kAttrThreshold, 5), 0);
    ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0);
    // (128 + 250 x 23) / 255 = 23, (128 + 5 x 23) / 255 = 0.
    EXPECT_EQ(cellsOf(prop(image), 24, 0), (std::vector<long> {(0 * 24 + 23) * 24 + 0}));
    ASSERT_EQ(VtSegSetAttr(kAttrThreshold, 4), 0);
    ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0);
    EXPECT_EQ(cellsOf(prop(image), 24, 0), (std::vector<long> {23 * 24, 23 * 576}));
}

TEST_F(SegCube, SubtractClearsOnlyTheCurrentClassesCells)
{
    // Red left, green right.
    const CORIMG image = openImage(IMC_RGB, 8, 4,
        [](int x, int, int ch) -> unsigned { return (x < 4 && ch == 0) || (x >= 4 && ch == 1) ? 255 : 0; });
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    box(image, 0, 0, 7, 3);
    ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0); // class 0: red and green
    ASSERT_EQ(VtSegNew("Second"), 0);
    ASSERT_EQ(VtSegSetAttr(kAttrCurrentClass, 1), 0);
    ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0); // class 1: red and green
    const long red = 23 * 576, green = 23 * 24;
    EXPECT_EQ(cellsOf(prop(image), 24, 1), (std::vector<long> {green, red}));
    box(image, 0, 0, 3, 3);
    ASSERT_EQ(VtSegSelect(kSelSubtract, 4), 0); // red out of class 1
    EXPECT_EQ(cellsOf(prop(image), 24, 1), (std::vector<long> {green}));
    EXPECT_EQ(cellsOf(prop(image), 24, 0), (std::vector<long> {green, red})) << "class 0 keeps its cells";
}

// Deleting a class: the classes after it keep their colours in the cube
// under their new numbers.
TEST_F(SegCube, DeletingAClassKeepsTheCellsOfTheClassesAfterIt)
{
    const CORIMG image = openImage(IMC_RGB, 12, 4, [](int x, int, int ch) -> unsigned {
        return (x < 4 && ch == 0) || (x >= 4 && x < 8 && ch == 1) || (x >= 8 && ch == 2) ? 255 : 0;
    });
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    const long green = 23 * 24, blue = 23;
    const LONG boxes[3][4] = {{0, 0, 3, 3}, {4, 0, 7, 3}, {8, 0, 11, 3}};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            ASSERT_EQ(VtSegNew(""), 0);
            ASSERT_EQ(VtSegSetAttr(kAttrCurrentClass, k), 0);
        }
        box(image, boxes[k][0], boxes[k][1], boxes[k][2], boxes[k][3]);
        ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0);
    }
    ASSERT_EQ(VtSegDelete("Class 1", 0), 0);
    const CSegProp* p = prop(image);
    ASSERT_EQ(p->classCount, 2);
    EXPECT_STREQ(p->classes[0].name, "Class 2");
    EXPECT_EQ(cellsOf(p, 24, 0), (std::vector<long> {green})) << "Class 2, now first";
    EXPECT_EQ(cellsOf(p, 24, 1), (std::vector<long> {blue})) << "Class 3, now second";
    EXPECT_TRUE(cellsOf(p, 24, 2).empty());
}

// Two classes picked from the two halves of 24-, 36- and 48-bit images:
// the label image VtSegShow(0) leaves (class k as (k + 1) x 2, the later
// class where both hold) equals numpy's labels of every pixel by the
// record's cube and the cell rule.
TEST_F(SegCube, TheLabelImageOfPickedClassesEqualsNumpy)
{
    struct Case {
        int type, bits;
    };
    const Case cases[] = {{IMC_RGB, 8}, {IMC_RGB36, 12}, {IMC_RGB48, 16}};
    std::mt19937 rng(22555);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        constexpr int kWidth = 48, kHeight = 32;
        const unsigned top = (1u << c.bits) - 1;
        std::vector<uint16_t> pixels(size_t(kWidth) * kHeight * 3);
        for (uint16_t& v : pixels) {
            const long centre = long(rng() % 3) * long(top) / 2, spread = long(top) / 8 + 1;
            v = uint16_t(std::clamp<long>(centre + long(rng() % (2 * spread)) - spread, 0, long(top)));
        }
        const CORIMG image = openImage(c.type, kWidth, kHeight,
            [&](int x, int y, int ch) { return pixels[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(ch)]; });
        ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
        box(image, 0, 0, 15, 31);
        ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0);
        ASSERT_EQ(VtSegNew("Second"), 0);
        ASSERT_EQ(VtSegSetAttr(kAttrCurrentClass, 1), 0);
        box(image, 30, 0, 47, 31);
        ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0);
        const CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->cube, nullptr);
        const std::vector<uint16_t> cube(p->cube, p->cube + 24 * 24 * 24);
        ASSERT_EQ(VtSegShow(0), 0);
        const CORIMG labels = tool<CORIMG(WINAPI*)(CORIMG)>("CSegGetActiveMask")(image);
        ASSERT_GT(labels, 0);
        std::vector<long> got;
        CORAREA area = CorImgOpenArea(labels, COR_ACCESS_READ, nullptr);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
            got.insert(got.end(), row, row + kWidth);
        }
        CorImgCloseArea(area);
        const std::vector<long> expected = numpy("mask3", pixels, c.bits, 24, 1, 0, cube);
        EXPECT_EQ(got, expected);
        EXPECT_NE(std::count(expected.begin(), expected.end(), 2), 0) << "pixels of both classes";
        EXPECT_NE(std::count(expected.begin(), expected.end(), 4), 0);
    }
}

// Changing the sensitivity between two selections discards the cells
// picked so far: the cube is made again at the new division count.
TEST_F(SegCube, AnotherSensitivityDiscardsTheCellsPickedBefore)
{
    const CORIMG image = openImage(IMC_RGB, 8, 4,
        [](int x, int, int ch) -> unsigned { return (x < 4 && ch == 0) || (x >= 4 && ch == 1) ? 255 : 0; });
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    box(image, 0, 0, 3, 3);
    ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0);
    EXPECT_EQ(cellsOf(prop(image), 24, 0), (std::vector<long> {23 * 576}));
    box(image, 4, 0, 7, 3);
    ASSERT_EQ(VtSegSelect(kSelAdd, 4), 0);
    EXPECT_EQ(cellsOf(prop(image), 24, 0), (std::vector<long> {23 * 24, 23 * 576})) << "the same sensitivity adds";
    ASSERT_EQ(VtSegSelect(kSelAdd, 2), 0);
    EXPECT_EQ(prop(image)->sensitivity, 2);
    EXPECT_EQ(cellsOf(prop(image), 8, 0), (std::vector<long> {7 * 8})) << "only green, at 8 divisions";
}

// A selection at another sensitivity discards the current class's cells
// and remakes the cube at the new division count; a second image's cube at
// another division count frees the first image's (every cube is read at
// one count: the first cube, of 6^3 cells, would be read as 32^3).
TEST_F(SegCube, ACubeAtAnotherDivisionCountFreesTheCubesMadeBefore)
{
    const auto grey = [](int, int, int) -> unsigned { return 128; };
    const CORIMG first = openImage(IMC_RGB, 4, 4, grey);
    box(first, 0, 0, 3, 3);
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    ASSERT_EQ(VtSegSelect(kSelAdd, 1), 0);
    ASSERT_NE(prop(first)->cube, nullptr);
    EXPECT_EQ(cellsOf(prop(first), 6, 0), (std::vector<long> {(3 * 6 + 3) * 6 + 3}));

    const CORIMG second = openImage(IMC_RGB, 4, 4, grey);
    box(second, 0, 0, 3, 3);
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    ASSERT_EQ(VtSegSelect(kSelAdd, 5), 0);
    EXPECT_EQ(cellsOf(prop(second), 32, 0), (std::vector<long> {(16 * 32 + 16) * 32 + 16}));
    EXPECT_EQ(prop(first)->cube, nullptr) << "made at 6 divisions, it cannot be read at 32";
}

// A range file's cube made at another division count frees the cubes of
// the other images too, as a selection does.
TEST_F(SegCube, ARangeFileOfAnotherDivisionCountFreesTheOtherImagesCubes)
{
    const auto grey = [](int, int, int) -> unsigned { return 128; };
    const std::string file
        = (std::filesystem::temp_directory_path() / ("cube6-" + std::to_string(getpid()) + ".rge")).string();
    const CORIMG first = openImage(IMC_RGB, 4, 4, grey);
    box(first, 0, 0, 3, 3);
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    ASSERT_EQ(VtSegSelect(kSelAdd, 1), 0);
    ASSERT_EQ(VtSegSave(file.c_str(), 0), 0);

    const CORIMG second = openImage(IMC_RGB, 4, 4, grey);
    box(second, 0, 0, 3, 3);
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    ASSERT_EQ(VtSegSelect(kSelAdd, 5), 0);
    const CORIMG third = openImage(IMC_RGB, 4, 4, grey);
    box(third, 0, 0, 3, 3);
    ASSERT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
    ASSERT_EQ(VtSegSelect(kSelAdd, 5), 0);
    ASSERT_NE(prop(second)->cube, nullptr);

    ASSERT_EQ(VtSegLoad(file.c_str()), 0);
    std::filesystem::remove(file);
    EXPECT_EQ(cellsOf(prop(third), 6, 0), (std::vector<long> {(3 * 6 + 3) * 6 + 3}));
    EXPECT_EQ(prop(second)->cube, nullptr) << "made at 32 divisions, it cannot be read at 6";
}

} // namespace
} // namespace segcubetest
