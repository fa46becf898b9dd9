// The contrast dialog's curve editor arithmetic: picking a point, the drag
// rules (tone points keep their input levels, highlight and shadow keep
// their output levels and never cross), the free form drawn quickly (every
// column between two mouse positions on the straight line between them),
// the X and Y fields, the recorded statements and the value texts.
// Expected values follow from the editor's rules and plain arithmetic
// worked by hand or by an exact rational line, not from the code.
#include "curvegeom.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace vtlut::curve;

// The reset points of each kind.
std::vector<Point> identity(int kind)
{
    switch (kind) {
    case kHiShad:
        return {{0, 0}, {255, 255}};
    case k4Tones:
        return {{0, 0}, {63, 63}, {127, 127}, {191, 191}, {255, 255}};
    default:
        return {{0, 0}, {31, 31}, {63, 63}, {95, 95}, {127, 127}, {159, 159}, {191, 191}, {223, 223}, {255, 255}};
    }
}

TEST(CurveGeometry, PointCounts)
{
    for (int kind : {kHiShad, k4Tones, k8Tones})
        EXPECT_EQ(static_cast<size_t>(pointCount(kind)), identity(kind).size()) << kind;
    EXPECT_EQ(pointCount(kFreeForm), 0);
}

TEST(CurveGeometry, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int64_t a, b, c;
        int expected;
    };
    const Case cases[] = {
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {7, 3, 0, -1},
        {100, 90, 100, 90},
        {101, 90, 100, 91},
        {45, 100, 90, 50},
        {3'000'000'000LL, 1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(CurveGeometry, EditorMapPutsOutputZeroAtTheBottom)
{
    const EditorMap square {256, 256};
    for (int level = 0; level < 256; ++level) {
        EXPECT_EQ(square.toLogicalX(level), level);
        EXPECT_EQ(square.toLogicalY(255 - level), level);
        EXPECT_EQ(square.toDeviceY(level), 255 - level);
    }
    // 129 pixels: pixel 64 is level 127.5, rounded up.
    const EditorMap small {129, 129};
    EXPECT_EQ(small.toLogicalX(64), 128);
    EXPECT_EQ(small.toLogicalY(0), 255);
    EXPECT_EQ(small.toLogicalY(128), 0);
    // Wider than the levels: every level comes back from its pixel.
    const EditorMap wide {400, 300};
    for (int level = 0; level < 256; ++level) {
        EXPECT_EQ(wide.toLogicalX(wide.toDeviceX(level)), level);
        EXPECT_EQ(wide.toLogicalY(wide.toDeviceY(level)), level);
    }
    EXPECT_TRUE(wide.contains(-2, 301));
    EXPECT_FALSE(wide.contains(-3, 10));
    EXPECT_FALSE(wide.contains(10, 302));
}

TEST(CurveGeometry, NearestPointByCityBlockWithinNinetyNine)
{
    struct Case {
        int kind, x, y, expected;
    };
    const Case cases[] = {
        {k4Tones, 66, 61, 1},    // 3 + 2 from (63, 63)
        {k4Tones, 95, 95, 1},    // 64 from (63, 63) and (127, 127): the first
        {k4Tones, 177, 176, 3},  // 29 from (191, 191), 99 from (127, 127)
        {kHiShad, 50, 49, 0},    // exactly 99 from (0, 0)
        {kHiShad, 50, 50, -1},   // 100 from every point
        {kHiShad, 128, 127, -1}, // far from both ends
        {k8Tones, 160, 200, 6},  // (191, 191) 31 + 9 = 40, (159, 159) 1 + 41
    };
    for (const Case& c : cases) {
        const std::vector<Point> p = identity(c.kind);
        EXPECT_EQ(nearestCurvePoint(p, c.x, c.y), c.expected) << c.kind << " " << c.x << "," << c.y;
    }
    EXPECT_EQ(nearestCurvePoint({}, 0, 0), -1);
}

TEST(CurveGeometry, DraggingAToneNeverChangesItsInputLevel)
{
    for (int kind : {k4Tones, k8Tones}) {
        std::vector<Point> p = identity(kind);
        const std::vector<Point> start = p;
        std::mt19937 random(kind);
        std::uniform_int_distribution<int> level(0, 255);
        std::uniform_int_distribution<int> which(0, static_cast<int>(p.size()) - 1);
        for (int move = 0; move < 2000; ++move) {
            const int selected = which(random), x = level(random), y = level(random);
            int cx = -1, cy = -1;
            dragPoint(kind, p, selected, x, y, &cx, &cy);
            ASSERT_EQ(p[static_cast<size_t>(selected)].out, y);
            ASSERT_EQ(cy, y);
            // The cursor stays within 10 of the point's input level.
            ASSERT_LE(std::abs(cx - start[static_cast<size_t>(selected)].in), 10);
            for (size_t i = 0; i < p.size(); ++i)
                ASSERT_EQ(p[i].in, start[i].in) << "kind " << kind << " point " << i;
        }
    }
    std::vector<Point> p = identity(k4Tones);
    int cx = 0, cy = 0;
    EXPECT_TRUE(dragPoint(k4Tones, p, 2, 133, 40, &cx, &cy));
    EXPECT_EQ(cx, 133); // 6 from 127: left where the mouse is
    EXPECT_FALSE(dragPoint(k4Tones, p, 2, 200, 40, &cx, &cy));
    EXPECT_EQ(cx, 127); // 73 away: pulled back
}

TEST(CurveGeometry, HighlightAndShadowMoveAlongTheInputAndNeverCross)
{
    struct Case {
        int shadowIn, highlightIn; // before
        int selected, x, y;
        int shadowAfter, highlightAfter, cursorY;
    };
    const Case cases[] = {
        {0, 255, 0, 100, 200, 100, 255, 0},   // shadow right; cursor y back to 0
        {0, 255, 0, 100, 5, 100, 255, 5},     // within 10 of 0: left
        {0, 150, 0, 180, 0, 180, 180, 0},     // shadow past the highlight: both
        {50, 255, 1, 20, 250, 20, 20, 250},   // highlight below the shadow: both
        {50, 255, 1, 200, 100, 50, 200, 255}, // highlight left, still above
    };
    for (const Case& c : cases) {
        std::vector<Point> p {{c.shadowIn, 0}, {c.highlightIn, 255}};
        int cx = -1, cy = -1;
        dragPoint(kHiShad, p, c.selected, c.x, c.y, &cx, &cy);
        EXPECT_EQ(p[0], (Point {c.shadowAfter, 0})) << c.selected << " to " << c.x;
        EXPECT_EQ(p[1], (Point {c.highlightAfter, 255})) << c.selected << " to " << c.x;
        EXPECT_EQ(cx, c.x);
        EXPECT_EQ(cy, c.cursorY);
    }
}

struct FreeForm {
    std::array<uint8_t, 256> table {};
    std::array<int16_t, 256> offset {};
    // Levels the other controls give: an identity curve unless given.
    explicit FreeForm(int slope = 1)
    {
        for (int i = 0; i < 256; ++i)
            table[static_cast<size_t>(i)] = static_cast<uint8_t>(std::min(255, i * slope));
    }
    int draw(int selected, int x, int y) { return drawFreeForm(table, offset, selected, x, y); }
};

// The exact line through (x1, y1) and (x2, y2) at n.
double line(int x1, int y1, int x2, int y2, int n)
{
    return y1 + static_cast<double>(n - x1) * (y2 - y1) / (x2 - x1);
}

TEST(CurveGeometry, FreeFormDrawnFastLeavesNoGaps)
{
    // Mouse positions far apart, forwards and back, as a fast hand gives
    // them: every column between two positions lies on the straight line
    // between them, within the rounding of the two quotients (1 level),
    // and exactly at the cursor's end.
    struct Move {
        int x, y;
    };
    const Move moves[] = {{0, 0}, {40, 200}, {41, 10}, {250, 255}, {120, 30}, {121, 31}, {0, 255}};
    FreeForm f;
    const std::array<uint8_t, 256> base = f.table;
    int selected = f.draw(0, 0, 0);
    int from = 0, fromLevel = f.table[0];
    for (const Move& m : moves) {
        selected = f.draw(selected, m.x, m.y);
        ASSERT_EQ(selected, m.x);
        if (m.x == from)
            continue;
        const int x1 = std::min(from, m.x), x2 = std::max(from, m.x);
        const int y1 = from < m.x ? fromLevel : m.y, y2 = from < m.x ? m.y : fromLevel;
        for (int n = x1; n <= x2; ++n) {
            const double want = line(x1, y1, x2, y2, n);
            ASSERT_LE(std::fabs(f.table[static_cast<size_t>(n)] - want), 1.0)
                << "column " << n << " between " << x1 << " and " << x2;
        }
        ASSERT_EQ(f.table[static_cast<size_t>(m.x)], m.y);
        from = m.x;
        fromLevel = m.y;
    }
    // What the other controls give is kept apart from the drawn part.
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(f.table[i] - f.offset[i], base[i]) << i;
}

TEST(CurveGeometry, FreeFormLineOfWholeSlopeIsExact)
{
    // From (10, table 10) to (60, 110): slope 2, so level 10 + 2 (n - 10).
    FreeForm f;
    EXPECT_EQ(f.draw(10, 60, 110), 60);
    for (int n = 10; n <= 60; ++n) {
        EXPECT_EQ(f.table[static_cast<size_t>(n)], 10 + 2 * (n - 10)) << n;
        EXPECT_EQ(f.offset[static_cast<size_t>(n)], n - 10) << n;
    }
    EXPECT_EQ(f.table[9], 9);
    EXPECT_EQ(f.table[61], 61);
    // On a curve whose other controls give twice the level, the offsets
    // hold only the drawn difference.
    FreeForm twice(2);
    twice.draw(20, 30, 0);
    EXPECT_EQ(twice.table[30], 0);
    EXPECT_EQ(twice.offset[30], -60);
    EXPECT_EQ(twice.offset[20], 0); // the start keeps its level 40
}

TEST(CurveGeometry, FreeFormClampsAndKeepsStillInItsColumn)
{
    struct Case {
        int selected, x, y;
        int column, level, nowSelected;
    };
    const Case cases[] = {
        {250, 300, 300, 255, 255, 255}, // beyond the top right: level 255 at 255
        {3, -4, -4, 0, 0, 0},           // beyond the bottom left: level 0 at 0
        {80, 80, 200, 80, 80, 80},      // same column: no change
    };
    for (const Case& c : cases) {
        FreeForm f;
        EXPECT_EQ(f.draw(c.selected, c.x, c.y), c.nowSelected);
        EXPECT_EQ(f.table[static_cast<size_t>(c.column)], c.level) << c.x << "," << c.y;
    }
}

TEST(CurveGeometry, LevelFieldsTakeZeroTo255)
{
    struct Case {
        const char* text;
        FieldValue expected;
        int value;
    };
    const Case cases[] = {
        {"0", FieldValue::Level, 0},
        {"255", FieldValue::Level, 255},
        {"007", FieldValue::Level, 7},
        {"256", FieldValue::OutOfRange, -1},
        {"300", FieldValue::OutOfRange, -1},
        {"999", FieldValue::OutOfRange, -1},
        {"", FieldValue::Empty, -1},
        {"   ", FieldValue::Empty, -1},
    };
    for (const Case& c : cases) {
        int value = -1;
        EXPECT_EQ(readLevelField(c.text, &value), c.expected) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_TRUE(digitsOnly("0123"));
    EXPECT_FALSE(digitsOnly("12a"));
    EXPECT_FALSE(digitsOnly("-4"));
}

TEST(CurveGeometry, FieldsByKind)
{
    struct Case {
        int kind;
        bool selected, x, y;
        int shown;
    };
    const Case cases[] = {
        {kHiShad, true, true, false, 1},
        {kHiShad, false, false, false, 1},
        {k4Tones, true, false, true, 2},
        {k4Tones, false, false, false, 2},
        {k8Tones, true, false, true, 4},
        {kFreeForm, false, true, true, 127},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editsX(c.kind, c.selected), c.x) << c.kind;
        EXPECT_EQ(editsY(c.kind, c.selected), c.y) << c.kind;
        EXPECT_EQ(fieldPoint(c.kind), c.shown) << c.kind;
    }
}

TEST(CurveGeometry, CommittedFieldsSetOnlyTheirAxis)
{
    FreeForm f;
    std::vector<Point> hs = identity(kHiShad);
    EXPECT_TRUE(commitX(kHiShad, hs, 1, 200));
    EXPECT_EQ(hs[1], (Point {200, 255}));
    EXPECT_FALSE(commitX(k4Tones, hs, 1, 10)); // tones take no X
    std::vector<Point> tones = identity(k4Tones);
    EXPECT_TRUE(commitY(k4Tones, tones, 2, f.table, f.offset, 0, 30));
    EXPECT_EQ(tones[2], (Point {127, 30}));
    EXPECT_FALSE(commitY(k4Tones, tones, 2, f.table, f.offset, 0, 300)); // over 255: nothing
    EXPECT_EQ(tones[2], (Point {127, 30}));
    EXPECT_TRUE(commitY(kFreeForm, tones, -1, f.table, f.offset, 127, 200));
    EXPECT_EQ(f.table[127], 200);
    EXPECT_EQ(f.offset[127], 73);
    const auto before = f.table;
    EXPECT_FALSE(commitY(kFreeForm, tones, -1, f.table, f.offset, 256, 10)); // no such column
    EXPECT_EQ(f.table, before);
}

TEST(CurveGeometry, RecordedStatements)
{
    const Recording hs = recordPoints(kHiShad, std::vector<Point> {{12, 0}, {200, 255}});
    EXPECT_EQ(hs.lines, (std::vector<std::string> {"Lut(0) = 12", "Lut(1) = 200"}));
    EXPECT_EQ(hs.command, "VtLutSetControl(LUT_HISHAD, Lut(0), 2)");
    std::vector<Point> tones = identity(k4Tones);
    tones[2].out = 30;
    const Recording t = recordPoints(k4Tones, tones);
    EXPECT_EQ(t.lines,
        (std::vector<std::string> {"Lut(0) = 0", "Lut(1) = 63", "Lut(2) = 30", "Lut(3) = 191", "Lut(4) = 255"}));
    EXPECT_EQ(t.command, "VtLutSetControl(LUT_4TONES, Lut(0), 5)");
    EXPECT_EQ(recordPoints(k8Tones, identity(k8Tones)).command, "VtLutSetControl(LUT_8TONES, Lut(0), 9)");
    EXPECT_EQ(recordPoints(k8Tones, identity(k8Tones)).lines.size(), 9u);
    std::array<int16_t, 256> offset {};
    offset[5] = -5;
    offset[255] = -55;
    const Recording ff = recordFreeForm(offset);
    ASSERT_EQ(ff.lines.size(), 256u);
    EXPECT_EQ(ff.lines[4], "Lut(4) = 4");
    EXPECT_EQ(ff.lines[5], "Lut(5) = 0");
    EXPECT_EQ(ff.lines[255], "Lut(255) = 200");
    EXPECT_EQ(ff.command, "VtLutSetControl(LUT_FREEFORM, Lut(0), 256)");
}

TEST(CurveGeometry, ValueTextsAndRecordedValues)
{
    EXPECT_EQ(contrastPercent(45), 50);
    EXPECT_EQ(contrastPercent(90), 100);
    EXPECT_EQ(contrastRecordValue(100), 90);
    EXPECT_EQ(contrastRecordValue(101), 91);
    EXPECT_EQ(brightnessText(50), " 50 ");
    EXPECT_EQ(brightnessText(100), "100 ");
    EXPECT_EQ(contrastText(0), "  0 ");
    EXPECT_EQ(contrastText(45), " 50 ");
    EXPECT_EQ(gammaHundredths(12589), 126);
    EXPECT_EQ(gammaText(10000), "1.0");
    EXPECT_EQ(gammaText(25119), "2.5");
    EXPECT_EQ(gammaText(1000), "0.1");
    EXPECT_EQ(gammaText(100000), "10.0");
}

TEST(CurveGeometry, LayoutFigures)
{
    EXPECT_EQ(tickY(10, 80, 0), 16);
    EXPECT_EQ(tickY(10, 80, 10), 86);
    EXPECT_EQ(tickY(10, 80, 5), 10 + (5 + 5 * 77) / 11 + 6);
    const Rect apply {100, 200, 160, 220};
    EXPECT_EQ(channelButton(apply, 16, 0), (Rect {100, 179, 115, 194}));
    EXPECT_EQ(channelButton(apply, 16, 3), (Rect {145, 179, 160, 194}));
    EXPECT_EQ(compactWidth(Rect {50, 0, 500, 300}, Rect {150, 250, 210, 270}), 260);
    EXPECT_EQ(fitLeft(900, 200, 1024), 824);
    EXPECT_EQ(fitLeft(100, 200, 1024), 100);
}

} // namespace
