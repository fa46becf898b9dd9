// The colour pick tool's arithmetic: the grid's cells under points and the
// nearest cube cell (values worked out by hand from the grid's rules), and
// the colour editor's RGB and HSV conversions against Python's colorsys
// (oracle/make_hsv_oracle.py).
#include "colourmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace vtpick {
namespace {

// A control 240 pixels wide: cells of (240 - 2) div 32 - 1 = 6 pixels,
// 7 apart; the grid is resized to 32 x 6 + 35 = 227 by 8 x 6 + 11 = 59.
TEST(PickGrid, CellUnderAPoint)
{
    const Grid g = Grid::Fit(10, 20, 240);
    ASSERT_EQ(g.cell, 6);
    EXPECT_EQ(g.frame.right - g.frame.left, 227);
    EXPECT_EQ(g.frame.bottom - g.frame.top, 59);
    struct Case {
        int x, y, cell;
    } const cases[] = {
        {10, 20, 0},                    // the top-left corner
        {10 + 226, 20 + 58, 255},       // the bottom-right pixel: row 7, column 31
        {10 + 7 * 31, 20 + 7 * 7, 255}, // the first pixel of row 7, column 31
        {10 + 7 * 13 + 3, 20 + 7 * 5 + 3, 173},
        {10 + 6, 20, 0},        // the last pixel of column 0
        {10 + 7, 20, 1},        // the first of column 1
        {-500, -500, 0},        // left of and above the grid: column and row 0
        {-500, 20 + 7 * 3, 96}, // left of row 3
        {5000, 5000, 255},      // beyond the right and bottom edges
        {5000, 20, 31},
        {10 + 7 * 4, 5000, 7 * 32 + 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.cellAt(c.x, c.y), c.cell) << c.x << ", " << c.y;
    // Cell (13, 5) is drawn 6 pixels square inside the grid's frame.
    const RECT r = g.cellRect(173);
    EXPECT_EQ(r.left, 10 + 1 + 7 * 13 + 1);
    EXPECT_EQ(r.top, 20 + 1 + 7 * 5 + 1);
    EXPECT_EQ(r.right - r.left, 6);
    EXPECT_EQ(g.cellAt(int(r.left), int(r.top)), 173);
}

TEST(PickGrid, CubeColoursAndTheNearestCell)
{
    struct Colour {
        int cell, red, green, blue;
    } const colours[] = {
        {0, 0, 0, 0},
        {255, 255, 255, 255},
        {173, 182, 109, 85},
        {37, 36, 36, 85},
        {150, 146, 182, 170},
    };
    for (const Colour& c : colours)
        EXPECT_EQ(CubeColour(c.cell), (Rgb {c.red, c.green, c.blue})) << c.cell;

    const auto cube = CubeColours();
    struct Near {
        Rgb colour;
        int cell;
    } const nearest[] = {
        {{200, 100, 50}, 173}, // red 182 (18 off) before 219, green 109, blue 85
        {{73, 146, 170}, 82},  // an exact match: 2 << 5 | 4 << 2 | 2
        {{0, 0, 42}, 0},       // blue 42 is nearer 0 than 85
        {{0, 0, 43}, 1},
        {{255, 255, 255}, 255},
    };
    for (const Near& n : nearest)
        EXPECT_EQ(NearestCell(cube, n.colour), n.cell) << n.colour.red << " " << n.colour.green << " " << n.colour.blue;

    // Of equal distances the lower index wins.
    std::array<Rgb, kCells> table {};
    table.fill(Rgb {255, 255, 255});
    table[20] = Rgb {90, 0, 0};
    table[10] = Rgb {110, 0, 0};
    EXPECT_EQ(NearestCell(table, Rgb {100, 0, 0}), 10);
}

TEST(PickEditorColour, FixedCases)
{
    EXPECT_EQ(HsvToRgb(Hsv {0, 100, 100}), (Rgb {255, 0, 0}));
    EXPECT_EQ(HsvToRgb(Hsv {120, 100, 100}), (Rgb {0, 255, 0}));
    EXPECT_EQ(HsvToRgb(Hsv {240, 100, 100}), (Rgb {0, 0, 255}));
    // A grey: hue undefined (360), saturation 0; back a grey again, of the
    // value in whole percent (255 / 100 levels a step).
    for (int level : {0, 1, 128, 200, 255}) {
        const Hsv h = RgbToHsv(Rgb {level, level, level});
        EXPECT_EQ(h.hue, 360) << level;
        EXPECT_EQ(h.saturation, 0) << level;
        EXPECT_EQ(h.value, int(std::lround(level * 100.0 / 255))) << level;
        const Rgb back = HsvToRgb(h);
        EXPECT_EQ(back.green, back.red) << level;
        EXPECT_EQ(back.blue, back.red) << level;
        EXPECT_LE(std::abs(back.red - level), 2) << level;
    }
    // Hue 360 counts as 0; a hue above 360 is a grey of the value.
    EXPECT_EQ(HsvToRgb(Hsv {360, 100, 100}), (Rgb {255, 0, 0}));
    EXPECT_EQ(HsvToRgb(Hsv {361, 100, 50}), (Rgb {128, 128, 128}));
    EXPECT_EQ(RgbToHsv(Rgb {255, 0, 0}), (Hsv {0, 100, 100}));
    EXPECT_EQ(RgbToHsv(Rgb {255, 255, 0}), (Hsv {60, 100, 100}));
}

double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

TEST(PickEditorColour, AgreesWithColorsys)
{
    std::ifstream in(std::string(VTPICK32_ORACLE_DIR) + "/hsv_colorsys.txt");
    ASSERT_TRUE(in) << "the colorsys table is missing";
    std::string line;
    int rgbLines = 0, hsvLines = 0;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string kind;
        int a = 0, b = 0, c = 0;
        double x = 0, y = 0, z = 0;
        row >> kind >> a >> b >> c >> x >> y >> z;
        SCOPED_TRACE(line);
        if (kind == "rgb") {
            ++rgbLines;
            const Hsv h = RgbToHsv(Rgb {a, b, c});
            if (y == 0)
                EXPECT_EQ(h.hue, 360);
            else
                EXPECT_LE(hueDistance(h.hue, x), 1.0);
            EXPECT_LE(std::fabs(h.saturation - y), 1.0);
            EXPECT_LE(std::fabs(h.value - z), 1.0);
        } else if (kind == "hsv") {
            ++hsvLines;
            const Rgb r = HsvToRgb(Hsv {a, b, c});
            EXPECT_LE(std::fabs(r.red - x), 1.0);
            EXPECT_LE(std::fabs(r.green - y), 1.0);
            EXPECT_LE(std::fabs(r.blue - z), 1.0);
        }
    }
    EXPECT_EQ(rgbLines, 1000);
    EXPECT_EQ(hsvLines, 1000);
}

} // namespace
} // namespace vtpick
