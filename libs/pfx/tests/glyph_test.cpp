// The bar's character pictures: a blank face, lines with both ends, boxes
// closed at the corners, drawings running over the edge clipped, and circle
// arcs on their radius, counter-clockwise from three o'clock; the list of a
// bar's pictures in the order they were added.
#include "kspfx/glyph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

int count(const pfx::Glyph& g, char c)
{
    int n = 0;
    for (const std::string& row : g.rows())
        for (const char ch : row)
            n += ch == c;
    return n;
}

// The row index comes first, so y picks the string and x the character in it. Neither is
// range-checked: callers must keep x within 0 to 15 and y within 0 to 14.
char at(const pfx::Glyph& g, int x, int y)
{
    return g.rows()[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

TEST(Glyph, StartsAsBlankFaceOfSixteenByFifteen)
{
    const pfx::Glyph g;
    ASSERT_EQ(g.rows().size(), 15u);
    for (const std::string& row : g.rows())
        EXPECT_EQ(row, std::string(16, '.'));
}

TEST(Glyph, LinesHoldBothEndsAndEveryStepBetween)
{
    const struct {
        const char* label;
        int x0, y0, x1, y1;
        // One dot per step along the longer axis, plus the start: steep goes 2 across and 10 down,
        // so 10 + 1 = 11.
        int dots;
    } rows[] = {
        {"across", 2, 3, 9, 3, 8},
        {"down", 5, 0, 5, 14, 15},
        {"backwards", 12, 10, 1, 10, 12},
        {"diagonal", 0, 0, 14, 14, 15},
        {"steep", 3, 1, 5, 11, 11},
        {"one dot", 7, 7, 7, 7, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        pfx::Glyph g;
        g.line(r.x0, r.y0, r.x1, r.y1, 'r');
        EXPECT_EQ(count(g, 'r'), r.dots);
        EXPECT_EQ(at(g, r.x0, r.y0), 'r');
        EXPECT_EQ(at(g, r.x1, r.y1), 'r');
        // Every other cell must still be blank, so a stray dot in any character fails here: across
        // leaves 240 - 8 = 232.
        EXPECT_EQ(count(g, '.'), 16 * 15 - r.dots);
    }
}

TEST(Glyph, DrawingOverTheEdgeKeepsWhatIsOnThePicture)
{
    pfx::Glyph g;
    g.line(-5, 4, 20, 4);
    // Column 16 and row 15 are the first ones past the edge, so an off-by-one in the clipping
    // would show here.
    g.dot(16, 0);
    g.dot(0, 15);
    g.dot(-1, -1);
    EXPECT_EQ(g.rows()[4], std::string(16, '#'));
    // The clipped line alone accounts for all 16, so none of the three outside dots landed
    // elsewhere on the picture.
    EXPECT_EQ(count(g, '#'), 16);
    for (const std::string& row : g.rows())
        EXPECT_EQ(row.size(), 16u);
}

TEST(Glyph, BoxIsTheClosedOutline)
{
    pfx::Glyph g;
    g.box(2, 3, 10, 8, 'b');
    // Two rows of 9 and two columns of 4 between them.
    EXPECT_EQ(count(g, 'b'), 2 * 9 + 2 * 4);
    for (int x = 2; x <= 10; ++x) {
        EXPECT_EQ(at(g, x, 3), 'b');
        EXPECT_EQ(at(g, x, 8), 'b');
    }
    for (int y = 3; y <= 8; ++y) {
        EXPECT_EQ(at(g, 2, y), 'b');
        EXPECT_EQ(at(g, 10, y), 'b');
    }
    EXPECT_EQ(at(g, 6, 5), '.');
}

TEST(Glyph, CircleDotsLieOnTheRadiusAndArcsTurnCounterClockwise)
{
    pfx::Glyph whole;
    whole.circle(7.5, 7.5, 6, 'g');
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            if (at(whole, x, y) == 'g') {
                // Rounding a point to a whole cell moves it by at most half a cell each way, about
                // 0.71 diagonally, which 0.75 just admits.
                EXPECT_NEAR(std::hypot(x - 7.5, y - 7.5), 6.0, 0.75) << x << "," << y;
            }
    EXPECT_EQ(at(whole, 7, 7), '.');

    // From 0 to 90 degrees: three o'clock up to twelve, the top right
    // quarter on a picture whose rows go down.
    pfx::Glyph quarter;
    quarter.circle(7.5, 7.5, 6, 'g', 0, 90);
    // Without this an empty picture would pass, since the loop below checks only cells that are
    // drawn.
    EXPECT_GT(count(quarter, 'g'), 0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            if (at(quarter, x, y) == 'g') {
                // The centre lies between cells 7 and 8, so the bounds allow for rounding to
                // either side of it.
                EXPECT_GE(x, 7) << x << "," << y;
                EXPECT_LE(y, 8) << x << "," << y;
            }
}

COLORREF anyColour(char, bool)
{
    return 0;
}

TEST(GlyphList, HandsTheBarEveryPicturesRowsInOrderAndStartsAgainWhenCleared)
{
    pfx::Glyph first;
    first.dot(0, 0, 'r');
    pfx::Glyph second;
    second.dot(15, 14, 'b');
    pfx::GlyphList list;
    EXPECT_EQ(list.add(first), 0);
    EXPECT_EQ(list.add(second), 1);
    const pfx::BarGlyphs g = list.glyphs(anyColour);
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(g.width, 16);
    EXPECT_EQ(g.height, 15);
    EXPECT_EQ(g.colour, &anyColour);
    // Stops the test here on null, before the rows are read.
    ASSERT_NE(g.rows, nullptr);
    EXPECT_EQ(std::string(g.rows[0]), "r...............");
    EXPECT_EQ(std::string(g.rows[14]), std::string(16, '.'));
    // The pictures' rows follow one another in a single array: row y of picture i is at i * 15 +
    // y, so the second starts at 15 and its last row is 14 + 15 = 29.
    EXPECT_EQ(std::string(g.rows[15]), std::string(16, '.'));
    EXPECT_EQ(std::string(g.rows[29]), "...............b");

    list.clear();
    EXPECT_EQ(list.add(second), 0);
    const pfx::BarGlyphs again = list.glyphs(anyColour);
    EXPECT_EQ(again.count, 1);
    // The same mark was at row 29 before; as picture 0 it is at row 14.
    EXPECT_EQ(std::string(again.rows[14]), "...............b");
}

} // namespace
