// The scale marker's arithmetic: where the bars and the text of the
// non-destructive styles go on the image, the bar length in pixels, the
// text and the layout of the burned-in bitmap.  Expected values are
// worked out by hand from the rules (margins of 10 or 50 pixels, MulDiv
// rounding, halves truncated toward zero).
#include "marker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vtcal::MarkerPlace;
using vtcal::MarkerPlaceLabel;

struct PlaceCase {
    const char* name;
    int style, width, height, L, Lv;
    int mx, my, x0, y0;
    POINT hFrom, hTo, vFrom, vTo; // zeros where the style has no such bar
};

// 1 mm at 0.01 mm a pixel is L = 100.
const PlaceCase kPlaces[] = {
    // W - L = 412 > 50: mx 50, x0 = 512 - 100 - 50; H - L = 412: my 50.
    {"horizontal on 512 x 512", 4, 512, 512, 100, 0, 50, 50, 362, 362, {362, 462}, {462, 462}, {}, {}},
    // W - L = 20 <= 50: mx 10, x0 = 10.
    {"horizontal on a narrow image", 4, 120, 512, 100, 0, 10, 50, 10, 362, {10, 462}, {110, 462}, {}, {}},
    // H - L = 30 <= 50: my 10; the bar 10 pixels above the bottom.
    {"horizontal on a low image", 4, 512, 130, 100, 0, 50, 10, 362, 20, {362, 120}, {462, 120}, {}, {}},
    // Both bars; o = H - Lv = 512 - 80 = 432: my 50, y0 = 382.
    {"both bars", 5, 512, 512, 100, 80, 50, 50, 362, 382, {362, 462}, {462, 462}, {462, 382}, {462, 462}},
    // Vertical only, its length Lv: x = W - mx, from y0 to y0 + Lv.
    {"vertical", 6, 300, 200, 100, 150, 50, 10, 150, 40, {}, {}, {250, 40}, {250, 190}},
};

TEST(MarkerPlacement, BarsOfEachStyleKeepTheirMarginsToTheEdges)
{
    for (const PlaceCase& c : kPlaces) {
        SCOPED_TRACE(c.name);
        const vtcal::MarkerPlacement p = MarkerPlace(c.style, c.width, c.height, c.L, c.Lv);
        EXPECT_EQ(p.mx, c.mx);
        EXPECT_EQ(p.my, c.my);
        EXPECT_EQ(p.x0, c.x0);
        EXPECT_EQ(p.y0, c.y0);
        const bool horizontal = c.style != 6, vertical = c.style != 4;
        EXPECT_EQ(p.horizontal, horizontal);
        EXPECT_EQ(p.vertical, vertical);
        if (horizontal) {
            EXPECT_EQ(p.hFrom.x, c.hFrom.x);
            EXPECT_EQ(p.hFrom.y, c.hFrom.y);
            EXPECT_EQ(p.hTo.x, c.hTo.x);
            EXPECT_EQ(p.hTo.y, c.hTo.y);
        }
        if (vertical) {
            EXPECT_EQ(p.vFrom.x, c.vFrom.x);
            EXPECT_EQ(p.vFrom.y, c.vFrom.y);
            EXPECT_EQ(p.vTo.x, c.vTo.x);
            EXPECT_EQ(p.vTo.y, c.vTo.y);
        }
    }
}

struct LabelCase {
    const char* name;
    int style, width, height, L, Lv, tw, th;
    POINT at;
};

const LabelCase kLabels[] = {
    // Centred over the bar, 10 pixels above it: 362 + 50 - 20, 512 - 24 - 50 - 10.
    {"above the bar", 4, 512, 512, 100, 0, 40, 24, {392, 428}},
    // Odd sizes: halves truncated (41 / 2 = 20, 25 / 2 = 12).
    {"odd text size", 4, 512, 512, 100, 0, 41, 25, {392, 427}},
    // Style 5 with a text narrower than the bar: centred on x, beside the
    // vertical bar on y: y0 + L/2 - th/2 = 382 + 50 - 12.
    {"corner, narrow text", 5, 512, 512, 100, 80, 40, 24, {392, 420}},
    // Wider than the bar: against the right margin, W - tw - mx - 10.
    {"corner, wide text", 5, 512, 512, 100, 80, 140, 24, {312, 420}},
    // Left of the vertical bar; its y uses the horizontal length L.
    {"left of the vertical bar", 6, 300, 200, 100, 150, 40, 20, {200, 80}},
};

TEST(MarkerPlacement, TextGoesAboveOrBesideTheBars)
{
    for (const LabelCase& c : kLabels) {
        SCOPED_TRACE(c.name);
        const vtcal::MarkerPlacement p = MarkerPlace(c.style, c.width, c.height, c.L, c.Lv);
        const POINT at = MarkerPlaceLabel(c.style, p, c.width, c.height, c.tw, c.th);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

TEST(MarkerPlacement, BarLengthIsTheCalibratedLengthOverThePixelSizeTruncated)
{
    struct Case {
        double length, unitsPerPixel;
        int pixels;
    };
    const Case cases[] = {
        {1.0, 0.01, 100},  // the 1 mm bar at 0.01 mm a pixel
        {1.0, 0.003, 333}, // 333.33 truncated
        {6.0, 0.01, 600},  // too long for a 512-pixel image: the caller refuses it
        {0.5, 2.0, 0},     // shorter than a pixel
        {1.0, 0.0, 0},     // no pixel size: no bar
        {1e300, 1e-300, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(vtcal::MarkerBarPixels(c.length, c.unitsPerPixel), c.pixels);
    }
}

// The utility library's number formatter: trailing zeros dropped, no
// leading zero before the separator, integer digits past the six kept as
// zeros.
TEST(MarkerPlacement, TextIsTheLengthWithSixDigitsAndTheUnit)
{
    struct Case {
        double length;
        const char* unit;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "mm", "1 mm"},
        {2.5, "um", "2.5 um"},
        {1.0 / 3.0, "in", ".333333 in"},
        {1234567.0, "nm", "1234570 nm"},
        {0.125, "", ".125 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vtcal::MarkerLabelText(c.length, c.unit), c.text);
    }
}

TEST(MarkerBurn, MarginsTicksAndFontFollowTheBarLength)
{
    struct Case {
        int L, top, gap, side, tick, font;
    };
    const Case cases[] = {
        {100, 4, 10, 10, 14, 12}, // MulDiv(2, 100, 50) = 4, 5 * 2 = 10, 7 * 2 = 14, 6 * 2 = 12
        {20, 1, 3, 3, 3, 3},      // 0.8 -> 1, the others at their minimum of 3
        {37, 1, 4, 4, 5, 4},      // 1.48 -> 1, 3.7 -> 4, 5.18 -> 5, 4.44 -> 4
        {75, 3, 8, 8, 11, 9},     // 3, 7.5 -> 8, 10.5 -> 11, 9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.L);
        const vtcal::MarkerBurnLayout m = vtcal::MarkerBurnMetrics(c.L);
        EXPECT_EQ(m.top, c.top);
        EXPECT_EQ(m.below, 3);
        EXPECT_EQ(m.gap, c.gap);
        EXPECT_EQ(m.side, c.side);
        EXPECT_EQ(m.tick, c.tick);
        EXPECT_EQ(m.fontHeight, c.font);
    }
}

TEST(MarkerBurn, BitmapIsAsWideAsTheBarOrTheTextWithMargins)
{
    // L 100, text 30 x 14: width 100 + 20, height 14 + 10 + 3 + 4 + 14 = 45;
    // text at ((120 - 30) / 2, 4); bar from x (120 - 102) / 2 = 9 at
    // y 45 - 7 - 10 = 28.
    const vtcal::MarkerBurnPlan narrow = vtcal::MarkerBurnPlanFor(100, 30, 14);
    EXPECT_EQ(narrow.width, 120);
    EXPECT_EQ(narrow.height, 45);
    EXPECT_EQ(narrow.textX, 45);
    EXPECT_EQ(narrow.textY, 4);
    EXPECT_EQ(narrow.barX, 9);
    EXPECT_EQ(narrow.barY, 28);
    EXPECT_EQ(narrow.halfTick, 7);
    // A text wider than the bar sets the width: 150 + 20; the bar centred:
    // (170 - 102) / 2 = 34.
    const vtcal::MarkerBurnPlan wide = vtcal::MarkerBurnPlanFor(100, 150, 14);
    EXPECT_EQ(wide.width, 170);
    EXPECT_EQ(wide.textX, 10);
    EXPECT_EQ(wide.barX, 34);
}

} // namespace
