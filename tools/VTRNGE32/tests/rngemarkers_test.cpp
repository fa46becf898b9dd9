// The display range dialog's marker arithmetic.  Every expected value is
// worked out by hand from the rules: pixel = truncate((bin - zl) x width /
// (zh - zl) + 0.5), even, plus 1 for the low marker; a hit within 5 pixels;
// bin = truncate(pixel / scale + 0.5) + zl clipped to the zoom window;
// levels and markers by truncating division.
#include "rngemarkers.h"

#include <gtest/gtest.h>

namespace {

using rnge::Hit;

struct ScreenCase {
    const char* name;
    int bin, zl, zh, left, right;
    bool low;
    bool drawn;
    int x;
};

const ScreenCase kScreen[] = {
    // offset 0, (0 + 10) even, + 1.
    {"low marker on the first bin", 0, 0, 255, 10, 310, true, true, 11},
    // 255 x 300 / 255 + 0.5 = 300.5 -> 300; 310 is even.
    {"high marker on the last bin", 255, 0, 255, 10, 310, false, true, 310},
    // 100 x 300 / 255 = 117.65, + 0.5 -> 118; 118 + 10 = 128.
    {"high marker inside", 100, 0, 255, 10, 310, false, true, 128},
    // 101 x 300 / 255 = 118.82, + 0.5 -> 119; 119 + 11 = 130 (even), + 1.
    {"low marker on an odd left edge", 101, 0, 255, 11, 311, true, true, 131},
    // Zoomed to 100 .. 199: (150 - 100) x 300 / 99 = 151.52, + 0.5 -> 152.
    {"zoomed", 150, 100, 199, 0, 300, false, true, 152},
    {"empty zoom window", 5, 5, 5, 0, 300, true, false, 0},
    {"reversed zoom window", 5, 9, 5, 0, 300, false, false, 0},
};

TEST(RangeMarkers, ScreenPositionFollowsTheZoomWindowAndIsEvenPlusOneForTheLow)
{
    for (const ScreenCase& c : kScreen) {
        SCOPED_TRACE(c.name);
        int x = 0;
        const rnge::PlotRect plot {c.left, 5, c.right, 205};
        EXPECT_EQ(rnge::MarkerScreenX(c.bin, c.zl, c.zh, plot, c.low, x), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(x, c.x);
        }
    }
}

struct HitCase {
    const char* name;
    int x;
    bool above;
    int low, high, zl, zh, width;
    Hit hit;
};

// Width 256 over bins 0 .. 255: scale 256 / 255; low 50 -> 50.7 -> p0 50,
// high 150 -> 151.1 -> p1 151.
const HitCase kHits[] = {
    {"five pixels right of the low marker", 55, false, 50, 150, 0, 255, 256, Hit::Low},
    {"five pixels left of the low marker", 45, false, 50, 150, 0, 255, 256, Hit::Low},
    {"six pixels left of the low marker", 44, false, 50, 150, 0, 255, 256, Hit::None},
    {"six pixels right of the low marker", 56, false, 50, 150, 0, 255, 256, Hit::Between},
    {"five pixels left of the high marker", 146, false, 50, 150, 0, 255, 256, Hit::High},
    {"beyond the high marker", 200, false, 50, 150, 0, 255, 256, Hit::None},
    {"above the plot", 50, true, 50, 150, 0, 255, 256, Hit::None},
    {"between reversed markers", 100, false, 150, 50, 0, 255, 256, Hit::Between},
    {"both markers on one bin: the low one first", 103, false, 100, 100, 0, 255, 256, Hit::Low},
    {"empty zoom window", 50, false, 50, 150, 7, 7, 256, Hit::None},
};

TEST(RangeMarkers, HitTestTakesTheLowMarkerFirstThenTheHighThenTheSpanBetween)
{
    for (const HitCase& c : kHits) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rnge::HitTest(c.x, c.above, c.low, c.high, c.zl, c.zh, c.width).hit, c.hit);
    }
    const rnge::HitResult r = rnge::HitTest(100, false, 50, 150, 0, 255, 256);
    EXPECT_EQ(r.p0, 50);
    EXPECT_EQ(r.p1, 151);
}

TEST(RangeMarkers, DragBetweenTheMarkersNarrowsThePointerSoNeitherLeavesThePlot)
{
    const rnge::HitResult hit = rnge::HitTest(100, false, 50, 150, 0, 255, 256);
    ASSERT_EQ(hit.hit, Hit::Between);
    // The plot's rectangle, right edge + 1.
    const rnge::DragStart d = rnge::BeginDrag(hit, 100, {0, 0, 257, 100});
    EXPECT_EQ(d.offset, -50);
    // p0 = 50 lies 50 left of the pointer: left + 50; p1 = 151 lies 51
    // right of it: right - 51.
    EXPECT_EQ(d.clip.left, 50);
    EXPECT_EQ(d.clip.right, 206);
    EXPECT_EQ(d.clip.top, 0);
    EXPECT_EQ(d.clip.bottom, 100);

    // One marker: no offset, the whole plot.
    const rnge::HitResult one = rnge::HitTest(52, false, 50, 150, 0, 255, 256);
    ASSERT_EQ(one.hit, Hit::Low);
    const rnge::DragStart d1 = rnge::BeginDrag(one, 52, {0, 0, 257, 100});
    EXPECT_EQ(d1.offset, 0);
    EXPECT_EQ(d1.clip.left, 0);
    EXPECT_EQ(d1.clip.right, 257);
}

struct DragCase {
    const char* name;
    int startX, low, high, zl, zh, width;
    int toX;
    int wantLow, wantHigh;
};

const DragCase kDrags[] = {
    // offset -50; (120 - 50) / (256 / 255) = 69.73, + 0.5 -> 70; the high
    // marker keeps its distance 100.
    {"both move and keep their distance", 100, 50, 150, 0, 255, 256, 120, 70, 170},
    // (10 - 50) / scale = -39.8, + 0.5 -> -39, clipped to 0; distance kept.
    {"the low end of the zoom window stops both", 100, 50, 150, 0, 255, 256, 10, 0, 100},
    // Reversed markers: the low marker (the right one) moves by the
    // pointer and the high one follows at -100.
    {"reversed markers keep their distance", 100, 150, 50, 0, 255, 256, 80, 130, 30},
    // The low marker alone: 30 / scale = 29.88, + 0.5 -> 30.
    {"the low marker alone", 50, 50, 150, 0, 255, 256, 30, 30, 150},
    // The high marker alone, past the plot: 398.9 -> 398, clipped to 255.
    {"the high marker stops at the zoom window's end", 151, 50, 150, 0, 255, 256, 400, 50, 255},
    // Zoomed to 100 .. 199 over 300 pixels: p1 = 50 x 300 / 99 + 0.5 ->
    // 152; to 190: 190 x 99 / 300 = 62.7, + 0.5 -> 63, + 100.
    {"zoomed high marker", 152, 120, 150, 100, 199, 300, 190, 120, 163},
};

TEST(RangeMarkers, DraggingMovesTheMarkerUnderThePointerWithinTheZoomWindow)
{
    for (const DragCase& c : kDrags) {
        SCOPED_TRACE(c.name);
        const rnge::HitResult hit = rnge::HitTest(c.startX, false, c.low, c.high, c.zl, c.zh, c.width);
        ASSERT_NE(hit.hit, Hit::None);
        const rnge::DragStart d = rnge::BeginDrag(hit, c.startX, {0, 0, c.width + 1, 100});
        int low = c.low, high = c.high;
        rnge::DragMarkers(hit, c.toX, d.offset, c.zl, c.zh, low, high);
        EXPECT_EQ(low, c.wantLow);
        EXPECT_EQ(high, c.wantHigh);
    }
}

TEST(RangeMarkers, TypedValuesAreOrderedBeforeUse)
{
    struct Case {
        double a, b, wantA, wantB;
        bool swapped;
    };
    const Case cases[] = {{300.0, 100.0, 100.0, 300.0, true}, {100.0, 300.0, 100.0, 300.0, false},
        {5.0, 5.0, 5.0, 5.0, false}, {-0.5, -2.25, -2.25, -0.5, true}};
    for (const Case& c : cases) {
        double a = c.a, b = c.b;
        EXPECT_EQ(rnge::OrderPair(a, b), c.swapped);
        EXPECT_EQ(a, c.wantA);
        EXPECT_EQ(b, c.wantB);
    }
}

TEST(RangeMarkers, IntensitiesLevelsAndBinsConvertByTruncatingDivision)
{
    struct Case {
        const char* name;
        double value, rangeLow, rangeHigh, top;
        int levels, bins;
        int level, marker, backLevel;
    };
    const Case cases[] = {
        // 1000 x 4095 / 65535 = 62.49 -> 62; back 65535 x 62 div 4095 = 992.
        {"16-bit inside", 1000.0, 0.0, 65535.0, 65535.0, 65536, 4096, 1000, 62, 992},
        {"16-bit top", 65535.0, 0.0, 65535.0, 65535.0, 65536, 4096, 65535, 4095, 65535},
        {"12-bit", 255.0, 0.0, 4095.0, 4095.0, 4096, 4096, 255, 255, 255},
        {"8-bit", 200.0, 0.0, 255.0, 255.0, 256, 256, 200, 200, 200},
        // (0 + 1) x 65535 / 2 = 32767.5 -> 32767; x 4095 / 65535 = 2047.47.
        {"float centre", 0.0, -1.0, 1.0, 65535.0, 65536, 4096, 32767, 2047, 32759},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int level = rnge::IntensityToLevel(c.value, c.rangeLow, c.rangeHigh, c.top);
        EXPECT_EQ(level, c.level);
        const int marker = rnge::LevelToMarker(level, c.bins, c.top);
        EXPECT_EQ(marker, c.marker);
        EXPECT_EQ(rnge::MarkerToLevel(marker, c.levels, c.bins), c.backLevel);
    }
    EXPECT_EQ(rnge::IntensityToLevel(3.0, 2.0, 2.0, 65535.0), 0) << "a single-valued range";
}

TEST(RangeMarkers, ZoomInNeedsTwoBinsAndTheWindowWidensToTheMarkers)
{
    int zl = 0, zh = 255;
    EXPECT_TRUE(rnge::ZoomToMarkers(150, 50, zl, zh));
    EXPECT_EQ(zl, 50);
    EXPECT_EQ(zh, 150);
    EXPECT_FALSE(rnge::ZoomToMarkers(70, 70, zl, zh));
    EXPECT_EQ(zl, 50);
    EXPECT_EQ(zh, 150);

    struct Case {
        int low, high, zl, zh, wantZl, wantZh;
        bool widened;
    };
    const Case cases[] = {{40, 100, 50, 150, 40, 150, true}, {60, 140, 50, 150, 50, 150, false},
        {200, 10, 50, 150, 10, 200, true}, {50, 150, 50, 150, 50, 150, false}};
    for (const Case& c : cases) {
        int l = c.zl, h = c.zh;
        EXPECT_EQ(rnge::WidenZoom(c.low, c.high, l, h), c.widened);
        EXPECT_EQ(l, c.wantZl);
        EXPECT_EQ(h, c.wantZh);
    }
}

} // namespace
