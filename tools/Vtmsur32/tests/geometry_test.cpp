// The features' values from their points on pixels of unequal sides
// (x 0.5, y 1.0 µm): lengths, angles, areas, perimeters and the distances
// between two features, against exact answers and scipy
// (oracle/features.py).
#include "measfeatures.h"

#include "measoracle.h"

#include "opxcal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using vtmsur::MeasurementDocument;
using vtmsur::MeasurementFeature;
using vtmsur::Point;

namespace geometry_test {

// Sets only scales, angle and unit, so the origin and handle keep the defaults of Calibration. The
// tests rely on that origin being 0: a pixel x of 71 at scale 0.5 has to read exactly 35.5.
vtmsur::Calibration Microns(double sx, double sy, double angle = 0)
{
    vtmsur::Calibration c;
    c.scaleX = sx;
    c.scaleY = sy;
    c.angle = angle;
    c.unit = "µm";
    return c;
}

std::string Words(std::initializer_list<double> values)
{
    std::ostringstream s;
    s.precision(17);
    for (double v : values)
        s << ' ' << v;
    return s.str();
}

// The code is used directly as an index, and neither missing nor flags is looked at, so a number
// read here does not prove that the value applies; tests that care check those arrays as well. The
// pointer is dereferenced unchecked, so the null assertion on an added feature has to come first.
double Value(const MeasurementFeature* f, int code)
{
    return f->values[static_cast<size_t>(code)];
}

// ---- Lines ------------------------------------------------------------------

TEST(MeasGeometry, LinesOnUnequalPixelsAgainstExactLengthsAndDirections)
{
    struct Case {
        Point a, b;
    };
    // Image y grows downward, so a negative y difference points up. The cases cover slanted lines
    // in several directions, both axes, a reversed line and two coinciding points.
    const Case cases[] = {
        {{0, 0}, {100, -100}}, // 45 degrees up to the right
        {{0, 0}, {71, -71}}, {{0, 0}, {100, 100}}, {{10, 20}, {-30, 5}}, {{-7, 3}, {-20, 40}}, {{0, 0}, {0, -50}},
        {{0, 0}, {50, 0}}, {{50, 0}, {0, 0}}, {{3, 4}, {3, 4}}, // no direction: 0
    };
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    measoracle::Oracle oracle("features.py");
    // Questions are queued in one pass and answered in one run of the oracle. The indices that Ask
    // returns are kept in case order, so asked[i] belongs to cases[i] in the second loop.
    std::vector<size_t> asked;
    for (const Case& c : cases)
        asked.push_back(
            oracle.Ask("line" + Words({double(c.a.x), double(c.a.y), double(c.b.x), double(c.b.y), 0.5, 1.0})));
    RUN_MEAS_ORACLE(oracle);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "(" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ")");
        // The values are read right after Add with no recalculation between, so adding a feature
        // also computes it with the calibration the document has at that moment.
        MeasurementFeature* line = doc.Add(vtmsur::kKindLine, {c.a, c.b});
        ASSERT_NE(line, nullptr);
        const std::vector<double> answer = oracle.Answer(asked[i]);
        EXPECT_NEAR(Value(line, vtmsur::MDATA_LEN), answer[0], 1e-9);
        // Two equal points have no direction, so whatever the oracle answers for them is ignored
        // and the feature has to report 0.
        const double expectedAngle = c.a == c.b ? 0 : answer[1];
        EXPECT_NEAR(Value(line, vtmsur::MDATA_ANGLE), expectedAngle, 1e-9);
        // Exact equality holds here because multiplying small integers by 0.5 or 1.0 loses nothing
        // in binary; the length and angle go through roots and arc functions and need a tolerance.
        EXPECT_EQ(Value(line, vtmsur::MDATA_START), c.a.x * 0.5);
        EXPECT_EQ(Value(line, vtmsur::MDATA_ENDY), c.b.y * 1.0);
    }
    // The 45 degree line on the image runs at 63.43 degrees from the x axis
    // in calibrated space: 26.57 degrees clockwise from straight up.
    const MeasurementFeature* first = doc.FeatureAt(0);
    // (100, -100) px is (50, 100) µm, and atan(100 / 50) = 63.43 degrees. The stored angle counts
    // from straight up, hence the subtraction from 90.
    EXPECT_NEAR(90 - Value(first, vtmsur::MDATA_ANGLE), 63.43, 0.005);
    // sqrt(50² + 100²) = 111.80. Dividing by the root of 2 gives 79.06, the length that one pixel
    // step along this diagonal stands for, times 100, over the root of 2.
    EXPECT_NEAR(Value(first, vtmsur::MDATA_LEN), 111.80, 0.005);
    EXPECT_NEAR(Value(first, vtmsur::MDATA_LEN) / std::sqrt(2.0), 79.06, 0.005);

    // A new calibration takes effect at the next recalculation.
    doc.SetCalibration(Microns(1, 1));
    // The features are updated in place, so the pointer taken before the recalculation now reads
    // the new values: 100 px each way at scale 1 gives 141.42 and 45 degrees.
    doc.RecalculateAll();
    EXPECT_NEAR(Value(first, vtmsur::MDATA_LEN), 100 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(Value(first, vtmsur::MDATA_ANGLE), 45, 1e-9);
}

// Follows a calibration from the library's handle through CalibrationOf and the document into a
// feature, then back from calibrated values to a pixel.
TEST(MeasGeometry, TheImageCalibrationGivesScaleOriginAngleAndUnit)
{
    const OPXCAL spatial = OpxCalCreateSpatial();
    ASSERT_NE(spatial, nullptr);
    double size = 0.5;
    // The index after the attribute picks the axis, 0 for x and 1 for y. Different sizes and
    // origins per axis make a swap of the two show up in the results below.
    ASSERT_EQ(OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size), 0);
    size = 1.0;
    ASSERT_EQ(OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &size), 0);
    double origin = 10;
    ASSERT_EQ(OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_ORIGIN, 0, 0, &origin), 0);
    origin = 20;
    ASSERT_EQ(OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_ORIGIN, 1, 0, &origin), 0);
    double angle = 30;
    ASSERT_EQ(OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_ANGLE, 0, 0, &angle), 0);
    char unit[] = "µm";
    ASSERT_EQ(OpxCalSpatialAttr(spatial, OPXCAL_SP_SET_UNIT, 0, 0, unit), 0);

    MeasurementDocument doc;
    doc.SetCalibration(vtmsur::CalibrationOf(spatial));
    // The line starts on the origin (10, 20), so its calibrated start must be (0, 0), and its 20
    // px along x become 20 * 0.5 = 10 µm.
    const MeasurementFeature* line = doc.Add(vtmsur::kKindLine, {{10, 20}, {30, 20}});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->calibration.handle, spatial);
    EXPECT_EQ(line->UnitText(), "µm");
    EXPECT_DOUBLE_EQ(Value(line, vtmsur::MDATA_START), 0.0);
    EXPECT_DOUBLE_EQ(Value(line, vtmsur::MDATA_STARTY), 0.0);
    // The calibration angle turns only the direction, not the coordinates: rotating the end point
    // by 30 degrees would give an x of 8.66 rather than 10.
    EXPECT_DOUBLE_EQ(Value(line, vtmsur::MDATA_END), 10.0);
    EXPECT_DOUBLE_EQ(Value(line, vtmsur::MDATA_LEN), 10.0);
    EXPECT_DOUBLE_EQ(Value(line, vtmsur::MDATA_ANGLE), 60.0); // 90 less the calibration's 30
    // The inverse has to undo scale and origin in the opposite order: 10 / 0.5 + 10 = 30 and 0 / 1
    // + 20 = 20.
    const Point pixel = line->ToPixel(Value(line, vtmsur::MDATA_END), Value(line, vtmsur::MDATA_ENDY));
    EXPECT_EQ(pixel, (Point {30, 20}));
    // The line's calibration carries this same handle, so the checks that go through the
    // calibration come before it is freed.
    OpxCalFreeSpatial(spatial);

    // A null handle is valid input and means plain pixels: scale 1 on both axes and a unit text
    // that is the half-width katakana word for pixel.
    const vtmsur::Calibration none = vtmsur::CalibrationOf(nullptr);
    EXPECT_EQ(none.scaleX, 1.0);
    EXPECT_EQ(none.scaleY, 1.0);
    EXPECT_EQ(none.handle, nullptr);
    EXPECT_EQ(none.unit, "ﾋﾟｸｾﾙ");
}

// Angles run clockwise from straight up, from 0 to below 360. The calibration's angle is
// subtracted and the result wrapped, and the document's angle180 flag takes 180 off angles above
// 180.
TEST(MeasGeometry, AngleConventionOfLines)
{
    struct Case {
        Point a, b;
        bool angle180;
        double calibrationAngle;
        double expected;
    };
    // With the flag set, 270 becomes 90 but 180 stays 180, so the reduction starts only above 180.
    // A calibration angle of 30 turns 90 into 60, and an upward line at 0 into -30, which wraps to
    // 330.
    const Case cases[] = {
        {{0, 0}, {10, 0}, false, 0, 90},  // left to right
        {{10, 0}, {0, 0}, false, 0, 270}, // right to left
        {{10, 0}, {0, 0}, true, 0, 90},
        {{0, 10}, {0, 0}, false, 0, 0},   // upward
        {{0, 0}, {0, 10}, false, 0, 180}, // downward
        {{0, 0}, {0, 10}, true, 0, 180},
        {{0, 0}, {10, 0}, false, 30, 60},
        {{0, 10}, {0, 0}, false, 30, 330},
    };
    for (const Case& c : cases) {
        MeasurementDocument doc;
        // The flag belongs to the document and is read when a feature is computed, so it has to be
        // set before Add.
        doc.angle180 = c.angle180;
        // Every case lies along an axis, where unequal scales cannot change the direction, so the
        // expected angles depend on the flag and the calibration angle alone.
        doc.SetCalibration(Microns(0.5, 1.0, c.calibrationAngle));
        for (int kind : {vtmsur::kKindLine, vtmsur::kKindReferenceLine, vtmsur::kKindDistanceLine}) {
            const MeasurementFeature* f = doc.Add(kind, {c.a, c.b});
            ASSERT_NE(f, nullptr);
            EXPECT_NEAR(Value(f, vtmsur::MDATA_ANGLE), c.expected, 1e-12)
                << "kind " << kind << " (" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ") flag "
                << c.angle180 << " calibration angle " << c.calibrationAngle;
        }
    }
}

// ---- Areas and perimeters ------------------------------------------------

TEST(MeasGeometry, RectangleOfTenPixels)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    // The sides are the corner differences, 10 px each way and so 5 by 10 µm. The pixels are not
    // counted inclusively, unlike the area of a polygon with such corners, which counts 11 by 11.
    const MeasurementFeature* r = doc.Add(vtmsur::kKindRect, {{20, 30}, {30, 40}});
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(Value(r, vtmsur::MDATA_AREA), 50.0);
    EXPECT_DOUBLE_EQ(Value(r, vtmsur::MDATA_LEN), 2 * (5.0 + 10.0));
    // The position is the centre of the box: (20 + 30) / 2 * 0.5 = 12.5 and (30 + 40) / 2 * 1.0 =
    // 35.
    EXPECT_DOUBLE_EQ(Value(r, vtmsur::MDATA_POS), 12.5);
    EXPECT_DOUBLE_EQ(Value(r, vtmsur::MDATA_POSY), 35.0);
}

// A circle is stored as its bounding box in pixels, so a box of 40 by 40 px at 0.5 by 1.0 measures
// 20 by 40 µm and must get the area and perimeter of an ellipse. Swapped, equal and larger scales
// follow.
TEST(MeasGeometry, CirclesAreEllipsesOnUnequalPixels)
{
    struct Case {
        int w, h;
        double sx, sy;
    };
    const Case cases[] = {{40, 40, 0.5, 1.0}, {40, 40, 1.0, 0.5}, {40, 40, 0.5, 0.5}, {30, 30, 2.0, 3.0}};
    measoracle::Oracle oracle("features.py");
    std::vector<size_t> asked;
    for (const Case& c : cases)
        asked.push_back(oracle.Ask("ellipse" + Words({double(c.w), double(c.h), c.sx, c.sy})));
    RUN_MEAS_ORACLE(oracle);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " px at " << c.sx << " x " << c.sy);
        for (int kind : {vtmsur::kKindCircle, vtmsur::kKindBestFitCircle}) {
            MeasurementDocument doc;
            doc.SetCalibration(Microns(c.sx, c.sy));
            std::vector<MeasurementFeature*> points;
            // A best-fit circle is given source points as well. They lie around (20, 20), away
            // from the box at (100, 100), while the expected values use the box size alone, so
            // area, length and radius must come from the circle's own points.
            if (kind == vtmsur::kKindBestFitCircle) {
                for (Point p : {Point {0, 20}, Point {20, 0}, Point {40, 20}})
                    points.push_back(doc.Add(vtmsur::kKindBestFitPoint, {p}));
            }
            const MeasurementFeature* circle = doc.Add(kind, {{100, 100}, {100 + c.w, 100 + c.h}}, points);
            ASSERT_NE(circle, nullptr);
            const std::vector<double> answer = oracle.Answer(asked[i]);
            // The tolerance is relative, because areas and perimeters of the different cases
            // differ much in size.
            EXPECT_NEAR(Value(circle, vtmsur::MDATA_AREA), answer[0], 1e-9 * answer[0]) << "kind " << kind;
            EXPECT_NEAR(Value(circle, vtmsur::MDATA_LEN), answer[1], 1e-9 * answer[1]) << "kind " << kind;
            // The radius is the mean of the two half axes: a box of 20 by 40 µm has half axes 10
            // and 20, and (20 + 40) / 4 = 15.
            EXPECT_DOUBLE_EQ(Value(circle, vtmsur::MDATA_RADIUS), (c.w * c.sx + c.h * c.sy) / 4) << "kind " << kind;
        }
    }
}

TEST(MeasGeometry, TracesAndPolygonsSumTheirSides)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    // Sides of 3-4-5 triangles in calibrated units: (6, 4) px is (3, 4) µm.
    const MeasurementFeature* trace = doc.Add(vtmsur::kKindTrace, {{0, 0}, {6, 4}, {12, 0}});
    // The same three points serve both kinds. The trace stays open, 5 + 5 = 10 µm, while the
    // polygon adds the closing side from (12, 0) to (0, 0), 12 px * 0.5 = 6 µm, for 16.
    const MeasurementFeature* polygon = doc.Add(vtmsur::kKindPolygon, {{0, 0}, {6, 4}, {12, 0}});
    ASSERT_NE(trace, nullptr);
    ASSERT_NE(polygon, nullptr);
    EXPECT_DOUBLE_EQ(Value(trace, vtmsur::MDATA_LEN), 10.0);
    EXPECT_DOUBLE_EQ(Value(polygon, vtmsur::MDATA_LEN), 16.0);
    // The end of a trace is its last point, here x = 12 px * 0.5.
    EXPECT_DOUBLE_EQ(Value(trace, vtmsur::MDATA_END), 6.0);
    EXPECT_FALSE(polygon->missing[vtmsur::MDATA_AREA]);
    // The area comes from counted pixels and not from the corner formula, so only its presence and
    // sign are checked for this slanted outline; the next test pins an exact count.
    EXPECT_GT(Value(polygon, vtmsur::MDATA_AREA), 0.0);
}

TEST(MeasGeometry, PolygonAreaCountsThePixelsTheAreaLibraryCovers)
{
    // The area library covers a polygon on a rectangle's corners as the
    // inclusive rectangle: 11 x 11 pixels of 0.5 x 1.0 µm.
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    const MeasurementFeature* square = doc.Add(vtmsur::kKindPolygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    ASSERT_NE(square, nullptr);
    // The count gives 121 * 0.5 = 60.5 µm², where the corners alone would enclose 5 * 10 = 50.
    EXPECT_DOUBLE_EQ(Value(square, vtmsur::MDATA_AREA), 11 * 11 * 0.5);
    // The perimeter does not follow the pixel count: it sums the sides between the corners, 10 px
    // each, so area and length of one polygon rest on different sizes.
    EXPECT_DOUBLE_EQ(Value(square, vtmsur::MDATA_LEN), 2 * (5.0 + 10.0));
}

// ---- Distances between features ------------------------------------------

TEST(MeasGeometry, PointToLineAgainstExactDistances)
{
    struct Case {
        Point p, s, e;
    };
    // Where the foot falls decides the nearest point of the segment. In the first case the point
    // is (0, 10) µm and the segment runs from (10, 0) to (15, 0): the extended line is 10 µm away,
    // but the nearest point of the segment is its start, at hypot(10, 10) = 14.14.
    const Case cases[] = {
        {{0, 10}, {20, 0}, {30, 0}}, // the foot falls before the segment
        {{50, 7}, {20, 0}, {30, 0}}, // after it
        {{25, 9}, {20, 0}, {30, 0}}, // on it
        {{3, 17}, {-4, 2}, {40, 31}},
        {{10, -5}, {0, 0}, {0, 40}},
        {{-9, 60}, {0, 0}, {0, 40}},
    };
    measoracle::Oracle oracle("features.py");
    std::vector<size_t> asked;
    // Pixel coordinates and scales are sent separately, so the oracle does its own scaling and an
    // error in the calibration step cannot cancel out.
    for (const Case& c : cases)
        asked.push_back(oracle.Ask("pointline"
            + Words(
                {double(c.p.x), double(c.p.y), double(c.s.x), double(c.s.y), double(c.e.x), double(c.e.y), 0.5, 1.0})));
    RUN_MEAS_ORACLE(oracle);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "(" << c.p.x << "," << c.p.y << ") to (" << c.s.x << "," << c.s.y << ")-("
                                        << c.e.x << "," << c.e.y << ")");
        const std::vector<double> answer = oracle.Answer(asked[i]);
        MeasurementDocument doc;
        doc.SetCalibration(Microns(0.5, 1.0));
        MeasurementFeature* point = doc.Add(vtmsur::kKindPoint, {c.p});
        MeasurementFeature* line = doc.Add(vtmsur::kKindLine, {c.s, c.e});
        // Either order of the sources.
        for (const auto& sources : {std::vector {point, line}, std::vector {line, point}}) {
            // A distance has no points of its own when it is added: the list is empty and the two
            // sources supply the geometry.
            const MeasurementFeature* d = doc.Add(vtmsur::kKindDistance, {}, sources);
            ASSERT_NE(d, nullptr);
            EXPECT_NEAR(Value(d, vtmsur::MDATA_PERPDIST), answer[0], 1e-9);
            EXPECT_NEAR(Value(d, vtmsur::MDATA_MINDIST), answer[1], 1e-9);
            EXPECT_NEAR(Value(d, vtmsur::MDATA_MAXDIST), answer[2], 1e-9);
            // A flag of 1 marks a distance that applies to this pair of kinds, and -1 one that
            // does not. A point and a line are a pair for which all four distances apply.
            for (int code :
                {vtmsur::MDATA_MINDIST, vtmsur::MDATA_MAXDIST, vtmsur::MDATA_CTRDIST, vtmsur::MDATA_PERPDIST})
                EXPECT_EQ(d->flags[static_cast<size_t>(code)], 1) << code;
        }
        // The perpendicular distance feature from a reference line and a point.
        MeasurementFeature* reference = doc.Add(vtmsur::kKindReferenceLine, {c.s, c.e});
        MeasurementFeature* foot = doc.Add(vtmsur::kKindPerpPoint, {c.p});
        const MeasurementFeature* perp = doc.Add(vtmsur::kKindPerpDistance, {}, {reference, foot});
        ASSERT_NE(perp, nullptr);
        EXPECT_NEAR(Value(perp, vtmsur::MDATA_PERPDIST), answer[0], 1e-9);
        EXPECT_EQ(perp->name, "PT1");
    }
}

TEST(MeasGeometry, DistancesBetweenCircles)
{
    struct Case {
        int cx1, cy1, r1, cx2, cy2, r2;
    };
    // With centre distance c in pixels, circles lying apart have the minimum c - r1 - r2 and the
    // maximum c + r1 + r2. The second case has c = 40, so 10 and 70 px, or 5 and 35 µm.
    const Case cases[] = {
        {20, 20, 10, 50, 20, 20}, // touching: minimum 0, maximum 2 (r1 + r2)
        {20, 20, 10, 60, 20, 20}, // apart
        {20, 20, 10, 35, 20, 20}, // overlapping
        {20, 20, 10, 44, 52, 6},  // apart on a slant
        {30, 30, 10, 30, 30, 4},  // concentric
    };
    // One scale serves both axes, since with unequal pixels these features would be ellipses and
    // distances based on a radius would no longer hold.
    const double s = 0.5;
    measoracle::Oracle oracle("features.py");
    std::vector<size_t> asked;
    for (const Case& c : cases)
        asked.push_back(oracle.Ask("circles"
            + Words({double(c.cx1), double(c.cy1), double(c.r1), double(c.cx2), double(c.cy2), double(c.r2), s})));
    RUN_MEAS_ORACLE(oracle);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        MeasurementDocument doc;
        doc.SetCalibration(Microns(s, s));
        // A circle is given by the corners of its bounding box, so centre and radius are turned
        // into centre minus and plus radius.
        MeasurementFeature* a
            = doc.Add(vtmsur::kKindCircle, {{c.cx1 - c.r1, c.cy1 - c.r1}, {c.cx1 + c.r1, c.cy1 + c.r1}});
        MeasurementFeature* b
            = doc.Add(vtmsur::kKindCircle, {{c.cx2 - c.r2, c.cy2 - c.r2}, {c.cx2 + c.r2, c.cy2 + c.r2}});
        const MeasurementFeature* d = doc.Add(vtmsur::kKindDistance, {}, {a, b});
        ASSERT_NE(d, nullptr);
        const std::vector<double> answer = oracle.Answer(asked[i]);
        EXPECT_NEAR(Value(d, vtmsur::MDATA_MINDIST), answer[0], 1e-9);
        EXPECT_NEAR(Value(d, vtmsur::MDATA_MAXDIST), answer[1], 1e-9);
        EXPECT_NEAR(Value(d, vtmsur::MDATA_CTRDIST), answer[2], 1e-9);
        // Two circles offer no line to drop a perpendicular on, so this code must be marked as not
        // applying rather than left as a plausible 0.
        EXPECT_EQ(d->flags[vtmsur::MDATA_PERPDIST], -1);
        // The touching case is checked against numbers worked out here too: the centres are 30 px
        // apart and the radii add up to 30, so the minimum must be exactly 0, and the maximum is
        // 60 px * 0.5 = 30 µm.
        if (i == 0) {
            EXPECT_EQ(Value(d, vtmsur::MDATA_MINDIST), 0.0);
            EXPECT_DOUBLE_EQ(Value(d, vtmsur::MDATA_MAXDIST), 2 * (c.r1 + c.r2) * s);
        }
    }
}

TEST(MeasGeometry, CrossingLinesHaveNoDistance)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    MeasurementFeature* a = doc.Add(vtmsur::kKindLine, {{0, 0}, {20, 20}});
    MeasurementFeature* b = doc.Add(vtmsur::kKindLine, {{0, 20}, {20, 0}});
    MeasurementFeature* d = doc.Add(vtmsur::kKindDistance, {}, {a, b});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Value(d, vtmsur::MDATA_MINDIST), 0.0);
    // Segments are kept in pixels. At a crossing both ends fall on the same point, so the minimum
    // has a segment of no length but still a place.
    const vtmsur::Segment crossing {{10, 10}, {10, 10}};
    EXPECT_EQ(d->segments[vtmsur::kSegMin], crossing);
    // The largest of the end-to-end distances: (0,0)-(20,0) and the like
    // are 10 µm, (0,0)-(0,20) 20 µm.
    EXPECT_DOUBLE_EQ(Value(d, vtmsur::MDATA_MAXDIST), 20.0);
    // Two line-like features have no perpendicular distance.
    EXPECT_EQ(d->flags[vtmsur::MDATA_PERPDIST], -1);
    // Shown as its minimum: the distance's own line is the crossing point.
    EXPECT_EQ(d->points, (std::vector<Point> {{10, 10}, {10, 10}}));
    // SetDataCode chooses which distance the feature shows. Its points then become the two ends of
    // that distance's segment, so there are still two of them.
    ASSERT_EQ(d->SetDataCode(vtmsur::MDATA_MAXDIST), vtmsur::kMeasOk);
    EXPECT_EQ(d->dataCode, vtmsur::MDATA_MAXDIST);
    EXPECT_EQ(d->points.size(), 2u);
    EXPECT_EQ(d->SetDataCode(16), vtmsur::kMeasBadArgument);
    // Two lines have no perpendicular distance to show.
    const std::vector<Point> shown = d->points;
    // A refused code must leave both the code and the points as they were; otherwise the shown
    // line would no longer match dataCode.
    EXPECT_EQ(d->SetDataCode(vtmsur::MDATA_PERPDIST), vtmsur::kMeasBadArgument);
    EXPECT_EQ(d->dataCode, vtmsur::MDATA_MAXDIST);
    EXPECT_EQ(d->points, shown);
}

TEST(MeasGeometry, ParallelLinesAtTheirPerpendicularGap)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    MeasurementFeature* a = doc.Add(vtmsur::kKindLine, {{0, 0}, {40, 0}});
    MeasurementFeature* b = doc.Add(vtmsur::kKindLine, {{10, 6}, {30, 6}});
    MeasurementFeature* c = doc.Add(vtmsur::kKindLine, {{60, 6}, {80, 6}});
    // In µm, a runs from (0, 0) to (20, 0) and b from (5, 6) to (15, 6). They overlap along x, so
    // a perpendicular between them lands inside both and the minimum is the gap of 6.
    const MeasurementFeature* ab = doc.Add(vtmsur::kKindDistance, {}, {a, b});
    const MeasurementFeature* ac = doc.Add(vtmsur::kKindDistance, {}, {a, c});
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(ac, nullptr);
    EXPECT_DOUBLE_EQ(Value(ab, vtmsur::MDATA_MINDIST), 6.0);
    // No foot within the other segment: the nearest ends, (40,0)-(60,6).
    EXPECT_DOUBLE_EQ(Value(ac, vtmsur::MDATA_MINDIST), std::hypot(10.0, 6.0));
    // The farthest ends are (0, 0) and (80, 6) px, which is (40, 6) µm apart.
    EXPECT_DOUBLE_EQ(Value(ac, vtmsur::MDATA_MAXDIST), std::hypot(40.0, 6.0));
}

TEST(MeasGeometry, RectangleToPolygonHasOnlyTheCentreDistance)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    MeasurementFeature* r = doc.Add(vtmsur::kKindRect, {{0, 0}, {10, 10}});
    MeasurementFeature* p = doc.Add(vtmsur::kKindPolygon, {{20, 0}, {40, 0}, {40, 20}});
    const MeasurementFeature* d = doc.Add(vtmsur::kKindDistance, {}, {r, p});
    ASSERT_NE(d, nullptr);
    measoracle::Oracle oracle("features.py");
    // A question about a line between the two centres stands in for the centre distance. The
    // rectangle's centre is (5, 5); for the polygon it is the middle of its bounding box, (30,
    // 10), not its centroid, which would be near (33.3, 6.7).
    const size_t centres = oracle.Ask("line 5 5 30 10 0.5 1");
    RUN_MEAS_ORACLE(oracle);
    // For two closed outlines of these kinds the other distances do not apply, and their flags say
    // so even though the feature itself is created without error.
    for (int code : {vtmsur::MDATA_MINDIST, vtmsur::MDATA_MAXDIST, vtmsur::MDATA_PERPDIST})
        EXPECT_EQ(d->flags[static_cast<size_t>(code)], -1) << code;
    EXPECT_EQ(d->flags[vtmsur::MDATA_CTRDIST], 1);
    EXPECT_NEAR(Value(d, vtmsur::MDATA_CTRDIST), oracle.Answer(centres)[0], 1e-12);
    // The list names only the values that apply: centre, start and end coordinates and the centre
    // distance, so the three distances flagged -1 must not show up in it.
    EXPECT_EQ(vtmsur::MeasurementDocument::ValueNameList(*d),
        "中心X座標|中心Y座標|始点X座標|始点Y座標|終点X座標|終点Y座標|中心間距離");
}

TEST(MeasGeometry, PairRuleOfTheDistanceCodes)
{
    using namespace vtmsur;
    // One field serves both the minimum and the maximum, which apply to the same pairs.
    struct Case {
        int a, b;
        bool min, perp;
    };
    // Two points have only the centre distance, and so does a circle with a rectangle. A distance
    // used as a source counts as a line: paired with a line it has a minimum but no perpendicular,
    // just as two lines do.
    const Case cases[] = {
        {kKindPoint, kKindPerpPoint, false, false},
        {kKindPoint, kKindLine, true, true},
        {kKindLine, kKindRect, true, true},
        {kKindLine, kKindBestFitArc, false, true},
        {kKindLine, kKindDistance, true, false},
        {kKindPoint, kKindBestFitArc, true, false},
        {kKindCircle, kKindBestFitCircle, true, false},
        {kKindCircle, kKindRect, false, false},
        {kKindRect, kKindPolygon, false, false},
        {kKindBestFitPoint, kKindTrace, true, false},
    };
    for (const Case& c : cases) {
        // Each pair is tried in both orders, because the rule must not depend on which source was
        // picked first.
        for (bool swap : {false, true}) {
            const int a = swap ? c.b : c.a, b = swap ? c.a : c.b;
            EXPECT_EQ(PairApplies(MDATA_MINDIST, a, b), c.min) << a << " " << b;
            EXPECT_EQ(PairApplies(MDATA_MAXDIST, a, b), c.min) << a << " " << b;
            EXPECT_EQ(PairApplies(MDATA_PERPDIST, a, b), c.perp) << a << " " << b;
            EXPECT_TRUE(PairApplies(MDATA_CTRDIST, a, b));
        }
    }
}

TEST(MeasGeometry, PointToOutlineAndCircle)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 1.0));
    // In µm the point is (10, -6) and the rectangle spans (0, 0) to (20, 30), so the point lies
    // above the middle of the top edge and both lower corners are equally far.
    MeasurementFeature* p = doc.Add(vtmsur::kKindPoint, {{20, -6}});
    MeasurementFeature* r = doc.Add(vtmsur::kKindRect, {{0, 0}, {40, 30}});
    const MeasurementFeature* pr = doc.Add(vtmsur::kKindDistance, {}, {p, r});
    ASSERT_NE(pr, nullptr);
    // The foot on the top edge: 6 µm; the farthest corner (0,30) or (40,30): (10, 36) µm.
    EXPECT_DOUBLE_EQ(Value(pr, vtmsur::MDATA_MINDIST), 6.0);
    EXPECT_DOUBLE_EQ(Value(pr, vtmsur::MDATA_MAXDIST), std::hypot(10.0, 36.0));
    // The rectangle's edges do not count as a line here: a point and a rectangle have no
    // perpendicular distance, while a line and a rectangle do.
    EXPECT_EQ(pr->flags[vtmsur::MDATA_PERPDIST], -1);

    // Square pixels: the circle is a circle.
    MeasurementDocument square;
    square.SetCalibration(Microns(0.5, 0.5));
    MeasurementFeature* q = square.Add(vtmsur::kKindPoint, {{40, -10}});
    // The box gives centre (70, -10) and radius 10 px. The point is 30 px from the centre, so the
    // near and far sides of the circle are 20 and 40 px away, or 10 and 20 µm.
    MeasurementFeature* k = square.Add(vtmsur::kKindCircle, {{60, -20}, {80, 0}});
    const MeasurementFeature* qk = square.Add(vtmsur::kKindDistance, {}, {q, k});
    ASSERT_NE(qk, nullptr);
    EXPECT_DOUBLE_EQ(Value(qk, vtmsur::MDATA_MINDIST), (30 - 10) * 0.5);
    EXPECT_DOUBLE_EQ(Value(qk, vtmsur::MDATA_MAXDIST), (30 + 10) * 0.5);
}

// ---- Angles between lines ----------------------------------------------

TEST(MeasGeometry, AngleBetweenTwoLinesAgainstExactAngles)
{
    struct Case {
        Point a0, a1, b0, b1;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {0, 0}, {0, -10}},   // right, then up
        {{0, 0}, {10, 0}, {0, 0}, {0, 10}},    // right, then down
        {{10, 0}, {0, 0}, {0, -10}, {0, 0}},   // the same arms drawn the other way
        {{0, 0}, {30, 30}, {0, 20}, {25, -5}}, // crossing inside both
        {{5, 5}, {40, 12}, {0, 30}, {-3, 70}}, // meeting outside both
        {{0, 0}, {10, 1}, {0, 0}, {-10, 2}},
    };
    // The questions carry no scales, unlike those for lengths, because the angle between two arms
    // is taken from the pixel coordinates.
    measoracle::Oracle oracle("features.py");
    std::vector<size_t> asked;
    for (const Case& c : cases)
        asked.push_back(oracle.Ask("armangle"
            + Words({double(c.a0.x), double(c.a0.y), double(c.a1.x), double(c.a1.y), double(c.b0.x), double(c.b0.y),
                double(c.b1.x), double(c.b1.y)})));
    RUN_MEAS_ORACLE(oracle);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        MeasurementDocument doc;
        doc.SetCalibration(Microns(0.5, 1.0)); // angles are taken in pixels whatever the calibration
        MeasurementFeature* a = doc.Add(vtmsur::kKindLine, {c.a0, c.a1});
        MeasurementFeature* b = doc.Add(vtmsur::kKindLine, {c.b0, c.b1});
        // Both angle kinds must give the same value for the same pair of lines.
        for (int kind : {vtmsur::kKindAngle, vtmsur::kKindLineAngle}) {
            const MeasurementFeature* angle = doc.Add(kind, {}, {a, b});
            ASSERT_NE(angle, nullptr);
            EXPECT_NEAR(Value(angle, vtmsur::MDATA_ANGLE), oracle.Answer(asked[i])[0], 1e-9) << "kind " << kind;
        }
    }
}

TEST(MeasGeometry, AngleFlagAndParallelArms)
{
    struct Case {
        Point a0, a1, b0, b1;
        bool angle180;
        double expected;
    };
    // The first arm counts from its point 1 back to its point 0, so a line drawn to the right
    // points left, at 270 clockwise from up. Against an arm pointing up, at 0, that is 270, which
    // the flag reduces to 90; against one pointing down, at 180, it is 90 already. Parallel arms
    // give 0 with or without the flag, not the 180 that this rule would yield.
    const Case cases[] = {
        {{0, 0}, {10, 0}, {0, 0}, {0, -10}, true, 90}, // 270 reduced by 180
        {{0, 0}, {10, 0}, {0, 0}, {0, 10}, true, 90},  // the first arm runs from its point 1 to its point 0
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false, 0},  // parallel
        {{0, 0}, {10, 10}, {0, 5}, {20, 25}, true, 0},
    };
    for (const Case& c : cases) {
        // No calibration is set, since the angle between arms does not depend on it.
        MeasurementDocument doc;
        doc.angle180 = c.angle180;
        MeasurementFeature* a = doc.Add(vtmsur::kKindLine, {c.a0, c.a1});
        MeasurementFeature* b = doc.Add(vtmsur::kKindLine, {c.b0, c.b1});
        const MeasurementFeature* angle = doc.Add(vtmsur::kKindAngle, {}, {a, b});
        ASSERT_NE(angle, nullptr);
        EXPECT_NEAR(Value(angle, vtmsur::MDATA_ANGLE), c.expected, 1e-9)
            << "(" << c.b0.x << "," << c.b0.y << ")-(" << c.b1.x << "," << c.b1.y << ") flag " << c.angle180;
    }
}

// ---- Best-fit features ----------------------------------------------------

TEST(MeasGeometry, BestFitFeaturesTakeTheirValuesFromTheFit)
{
    MeasurementDocument doc;
    doc.SetCalibration(Microns(0.5, 0.5));
    std::vector<MeasurementFeature*> points;
    for (Point p : {Point {0, 20}, Point {20, 0}, Point {40, 20}, Point {20, 45}})
        points.push_back(doc.Add(vtmsur::kKindBestFitPoint, {p}));

    // The circle the fit found: centre (20, 20), radius 20 px; the point
    // (20, 45) is 5 px outside it, (0, 20) on it.
    std::unique_ptr<MeasurementFeature> circle = doc.CreateFeature(vtmsur::kKindBestFitCircle);
    // The feature is built with CreateFeature and not Add, so that the result of a fit can be
    // filled in by hand before the first calculation. It stays owned by the unique_ptr and outside
    // the document's list.
    circle->document = &doc;
    circle->sources = points;
    circle->points = {{0, 0}, {40, 40}};
    // The fit's results are in pixels and are scaled during the calculation. nearest and farthest
    // are indices into sources, so 0 means (0, 20) and 3 means (20, 45).
    circle->fit.centreX = 20;
    circle->fit.centreY = 20;
    circle->fit.nearest = 0;
    circle->fit.farthest = 3;
    ASSERT_EQ(circle->Recalculate(true), vtmsur::kMeasOk);
    EXPECT_DOUBLE_EQ(Value(circle.get(), vtmsur::MDATA_RADIUS), 10.0);
    EXPECT_DOUBLE_EQ(Value(circle.get(), vtmsur::MDATA_MINDIST), 0.0);
    // A residual is the distance from the centre less the radius: (20, 45) is 25 px from (20, 20),
    // and (25 - 20) * 0.5 = 2.5 µm.
    EXPECT_DOUBLE_EQ(Value(circle.get(), vtmsur::MDATA_MAXDIST), 2.5);

    // The arc: a half circle of radius 10 px from (0, 20) to (40, 20)
    // around the same centre.
    std::unique_ptr<MeasurementFeature> arc = doc.CreateFeature(vtmsur::kKindBestFitArc);
    arc->sources = {points[0], points[1], points[2]};
    arc->fit.centreX = 20;
    arc->fit.centreY = 20;
    // Radius and length are scaled separately, to 10 and 10π µm, and the opening angle is length
    // over radius: π, or 180 degrees.
    arc->fit.arcRadius = 20;
    arc->fit.arcLength = 20 * std::numbers::pi;
    ASSERT_EQ(arc->Recalculate(true), vtmsur::kMeasOk);
    EXPECT_DOUBLE_EQ(Value(arc.get(), vtmsur::MDATA_POS), 10.0);
    EXPECT_DOUBLE_EQ(Value(arc.get(), vtmsur::MDATA_POSY), 10.0);
    EXPECT_DOUBLE_EQ(Value(arc.get(), vtmsur::MDATA_RADIUS), 10.0);
    EXPECT_DOUBLE_EQ(Value(arc.get(), vtmsur::MDATA_LEN), 10 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(Value(arc.get(), vtmsur::MDATA_ANGLE), 180.0);
    // Start and end come from the first and last source, x = 0 and x = 40 px, so the order of the
    // sources matters for an arc.
    EXPECT_DOUBLE_EQ(Value(arc.get(), vtmsur::MDATA_START), 0.0);
    EXPECT_DOUBLE_EQ(Value(arc.get(), vtmsur::MDATA_END), 20.0);
    // A fit that marked no point leaves the residuals at 0.
    EXPECT_EQ(Value(arc.get(), vtmsur::MDATA_MINDIST), 0.0);

    // A point above the arc's middle is nearest to the arc itself.
    MeasurementFeature* p = doc.Add(vtmsur::kKindPoint, {{20, 6}});
    std::unique_ptr<MeasurementFeature> d = doc.CreateFeature(vtmsur::kKindDistance);
    // sources holds plain pointers and does not own them. The arc is declared before this distance
    // and is therefore destroyed after it.
    d->sources = {p, arc.get()};
    ASSERT_EQ(d->Recalculate(true), vtmsur::kMeasOk);
    EXPECT_EQ(d->flags[vtmsur::MDATA_MINDIST], 1);
    EXPECT_DOUBLE_EQ(Value(d.get(), vtmsur::MDATA_MINDIST), 3.0); // |(10, 3) - (10, 10)| - 10 µm
    // The arc is only the upper half, through (20, 0) px, so the far side of the full circle does
    // not count. The farthest points are the arc's ends, (0, 10) and (20, 10) µm, both (10, 7)
    // away from (10, 3).
    EXPECT_DOUBLE_EQ(Value(d.get(), vtmsur::MDATA_MAXDIST), std::hypot(10.0, 7.0));
}

// ---- Thickness -------------------------------------------------------------

TEST(MeasGeometry, ThicknessBetweenTwoLines)
{
    struct Case {
        int kind;
        Point a0, a1, b0, b1;
        double expected; // µm at 0.5 x 1.0
    };
    const Case cases[] = {
        {vtmsur::kKindHThickness, {0, 0}, {20, 0}, {0, 10}, {20, 10}, 10.0},
        {vtmsur::kKindVThickness, {0, 0}, {0, 20}, {8, 0}, {8, 20}, 4.0},
        {vtmsur::kKindCThickness, {0, 0}, {20, 0}, {0, 10}, {20, 10}, 10.0},
    };
    for (const Case& c : cases) {
        MeasurementDocument doc;
        doc.SetCalibration(Microns(0.5, 1.0));
        MeasurementFeature* a = doc.Add(vtmsur::kKindLine, {c.a0, c.a1});
        MeasurementFeature* b = doc.Add(vtmsur::kKindLine, {c.b0, c.b1});
        const MeasurementFeature* t = doc.Add(c.kind, {}, {a, b});
        ASSERT_NE(t, nullptr);
        // The lines are parallel and equally long, so the average, minimum and maximum must all be
        // the same number.
        for (int code : {vtmsur::MDATA_AVGDIST, vtmsur::MDATA_MINDIST, vtmsur::MDATA_MAXDIST}) {
            EXPECT_FALSE(t->missing[static_cast<size_t>(code)]) << "kind " << c.kind << " code " << code;
            EXPECT_NEAR(Value(t, code), c.expected, 1e-9) << "kind " << c.kind << " code " << code;
        }
    }
}

TEST(MeasGeometry, ThicknessWithoutPointsIsMissingNotZero)
{
    MeasurementDocument doc;
    // A trace without points is accepted as a feature, but there is nothing on it to measure a
    // thickness from.
    MeasurementFeature* a = doc.Add(vtmsur::kKindTrace, {});
    MeasurementFeature* b = doc.Add(vtmsur::kKindLine, {{0, 10}, {20, 10}});
    // The thickness is still created, so callers cannot take a non-null result as proof that it
    // has values; they have to look at missing.
    MeasurementFeature* t = doc.Add(vtmsur::kKindHThickness, {}, {a, b});
    ASSERT_NE(t, nullptr);
    for (int code : {vtmsur::MDATA_AVGDIST, vtmsur::MDATA_MINDIST, vtmsur::MDATA_MAXDIST})
        EXPECT_TRUE(t->missing[static_cast<size_t>(code)]) << code;
    doc.ComputeStatistics();
    // A missing value must not be counted in the statistics, or it would enter them as a thickness
    // of 0.
    EXPECT_EQ(doc.Statistics().present[vtmsur::MDATA_AVGDIST], 0);
    EXPECT_EQ(doc.Statistics().present[vtmsur::MDATA_MINDIST], 0);
}

// A thickness between two lines of 20 million pixels each, recomputed in
// an address space capped just above what the process holds: the pixel
// paths cannot be made.
[[noreturn]] void ThicknessWithoutMemory()
{
    MeasurementDocument doc;
    MeasurementFeature* a = doc.Add(vtmsur::kKindLine, {{0, 0}, {20000000, 0}});
    MeasurementFeature* b = doc.Add(vtmsur::kKindLine, {{0, 10}, {20000000, 10}});
    // CreateFeature leaves the thickness uncomputed. With Add the calculation would already have
    // run here, before the limit is in place.
    std::unique_ptr<MeasurementFeature> t = doc.CreateFeature(vtmsur::kKindHThickness);
    t->sources = {a, b};
    long pages = 0;
    // The first field of statm is the size of the process's whole address space in pages, the same
    // quantity that RLIMIT_AS limits.
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    const rlimit before = limit;
    // The limit is in bytes, so the pages are multiplied by the page size. The extra 8 MiB leave
    // room for small allocations, but not for a path of 20 million pixels, which would need some
    // 20 MB even at one byte per pixel. Only the soft limit is lowered, so an ordinary process may
    // raise it again.
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (8u << 20);
    setrlimit(RLIMIT_AS, &limit);
    const int result = t->Recalculate(true);
    // The old limit is put back before anything is printed, so that the report itself cannot fail
    // for want of memory.
    setrlimit(RLIMIT_AS, &before);
    const bool missing
        = t->missing[vtmsur::MDATA_AVGDIST] && t->missing[vtmsur::MDATA_MINDIST] && t->missing[vtmsur::MDATA_MAXDIST];
    std::fprintf(stderr, "result %d, values %s\n", result, missing ? "missing" : "present");
    // Ends the process at once without running destructors or exit handlers, so the exit code
    // reflects this check alone. Running out of memory must be reported as success with all three
    // values missing; any other outcome exits with 1.
    std::_Exit(result == vtmsur::kMeasOk && missing ? 0 : 1);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro when AddressSanitizer is on, while Clang is asked through __has_feature.
// That query is nested in its own #if because a preprocessor that lacks it could not parse it as
// part of one combined condition.
#define MEAS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEAS_ADDRESS_SANITIZER 1
#endif
#endif

TEST(MeasGeometry, ThicknessWithoutMemoryIsMissingNotZero)
{
#ifdef MEAS_ADDRESS_SANITIZER
    // The sanitizer's shadow memory does not fit a capped address space.
    GTEST_SKIP() << "not under AddressSanitizer";
#endif
    // The threadsafe style starts the test program afresh for the child instead of only forking
    // it, so the memory limit is set in a new process and never touches the one running the other
    // tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both conditions must hold: exit code 0, and the report on standard error matching the
    // pattern, in which the 0 is the value of kMeasOk.
    EXPECT_EXIT(ThicknessWithoutMemory(), ::testing::ExitedWithCode(0), "result 0, values missing");
}

} // namespace geometry_test
