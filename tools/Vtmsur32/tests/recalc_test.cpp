// Recalculation after a change: a polygon's area follows a change of the
// calibration by the pixel area and a change of its points by its new
// outline, as a polygon made afresh of those points has it.
#include "measfeatures.h"

#include <gtest/gtest.h>

namespace {

using namespace vtmsur;

TEST(Recalculation, APolygonsAreaFollowsItsCalibrationAndItsPoints)
{
    MeasurementDocument doc;
    MeasurementFeature* p = doc.Add(kKindPolygon, {{0, 0}, {30, 0}, {30, 20}, {0, 20}}, {}, 0, true);
    ASSERT_NE(p, nullptr);
    const double pixels = p->values[MDATA_AREA];
    ASSERT_GT(pixels, 0);

    Calibration c;
    c.scaleX = 0.5;
    c.scaleY = 3;
    doc.SetCalibration(c);
    doc.RecalculateAll(true);
    EXPECT_DOUBLE_EQ(p->values[MDATA_AREA], pixels * 1.5);

    // Moved points: the area of the new outline, not the one counted before.
    p->points = {{0, 0}, {60, 0}, {60, 40}, {0, 40}};
    p->Recalculate(true);
    const MeasurementFeature* fresh = doc.Add(kKindPolygon, {{0, 0}, {60, 0}, {60, 40}, {0, 40}}, {}, 0, true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_DOUBLE_EQ(p->values[MDATA_AREA], fresh->values[MDATA_AREA]);
    EXPECT_GT(p->values[MDATA_AREA], pixels * 1.5 * 3.5);

    // The statistics over both, as numpy gives them for two values a, b:
    // mean (a + b) / 2, population deviation |a - b| / 2.
    doc.ComputeStatistics();
    const double a = p->values[MDATA_AREA], b = fresh->values[MDATA_AREA];
    EXPECT_DOUBLE_EQ(doc.Statistics().mean[MDATA_AREA], (a + b) / 2);
    EXPECT_DOUBLE_EQ(doc.Statistics().sd[MDATA_AREA], std::abs(a - b) / 2);
    EXPECT_EQ(doc.Statistics().samples[MDATA_AREA], 2);
}

} // namespace
