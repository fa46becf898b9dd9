// Ruler tick parameters, the first label and the unit fallback.
#include "geom_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(RulerTicks, Parameters)
{
    struct Case {
        int zoom, units, dpi;
        int scale, step, spacingPx, divisions, fraction;
    } const cases[] = {
        {1, 2, 0, 10000, 40, 40, 10, 0},   // pixels at 1: labels every 40, divisions of 4
        {16, 2, 0, 625, 5, 80, 10, 0},     // pixels at 16: every 5 pixels, 80 apart
        {3, 2, 0, 3333, 400, 1200, 10, 0}, // not in the list: the last label step
        {1, 1, 300, 33, 1, 303, 8, 0},     // inch at 300 dpi: eighths 38 px apart
        {16, 0, 2000, 1, 1, 10000, 10, 0}, // cm: the scale stays at least 1
        {16, 1, 100, 6, 1, 1666, 8, 2},    // large inches get quarter labels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.units << " " << c.dpi);
        const RulerTicks t = ComputeRulerTicks(c.zoom, c.units, c.dpi);
        EXPECT_EQ(t.scale, c.scale);
        EXPECT_EQ(t.labelStep, c.step);
        EXPECT_EQ(t.labelSpacing / 10000, c.spacingPx);
        EXPECT_EQ(t.divisions, c.divisions);
        EXPECT_EQ(t.fractionMode, c.fraction);
    }
}

TEST(RulerTicks, CentimetresAndInchesWithoutResolutionFallBackToPixels)
{
    for (int units : {0, 1}) {
        const RulerTicks t = ComputeRulerTicks(1, units, 0);
        EXPECT_EQ(t.units, 2);
        EXPECT_EQ(t.scale, 10000);
        EXPECT_EQ(t.labelStep, 40);
    }
}

TEST(RulerTicks, FirstLabelBeforeTheOrigin)
{
    const RulerTicks t = ComputeRulerTicks(1, 2, 0);
    int position = 0;
    EXPECT_EQ(RulerFirstLabel(t, 123, 0, 32, &position), 120);
    EXPECT_EQ(position, 290000); // 3 pixels left of the band start at 32
    EXPECT_EQ(RulerFirstLabel(t, 0, 0, 32, &position), 0);
    EXPECT_EQ(position, 320000);
}

TEST_F(GeomWindow, RulersDrawInEveryUnitWithAndWithoutResolution)
{
    ASSERT_NO_FATAL_FAILURE(showImage(300, 200));
    SetRulersVisible(view, 1);
    EXPECT_EQ(ImageDpi(record), 0);
    for (int units : {0, 1, 2}) {
        record->rulerUnits = units;
        HDC dc = GetDC(view);
        DrawHorizontalRuler(record, dc, &record->horzRulerRect);
        DrawVerticalRuler(record, dc, &record->vertRulerRect);
        DrawRulerCorner(record, dc, &record->rulerCornerRect);
        ReleaseDC(view, dc);
    }
    // The band's inner edge line and the 16-pixel label tick at 32 (origin 0).
    EXPECT_EQ(vtsys::harness::readPixel(view, 100, 31), RGB(0, 0, 0));
    EXPECT_EQ(vtsys::harness::readPixel(view, 32, 20), RGB(0, 0, 0));
    EXPECT_EQ(vtsys::harness::readPixel(view, 33, 20), RGB(192, 192, 192));

    CorImgControl(record->image, COR_CTL_SET_RESOLUTION, 0, 11811, nullptr); // 300 dpi
    EXPECT_EQ(ImageDpi(record), 300);
}

} // namespace
