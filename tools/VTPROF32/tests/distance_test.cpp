// The distance axis: the step between samples of every geometry, in pixels
// and in the image's calibrated unit, whichever way the line was drawn.
#include "oracle/sampling_oracle.h"

#include "opxcal.h"

#include <cmath>

using namespace vtprof;
using proforacle::Prepare;
using proforacle::TestImage;

namespace {

// An image of 128 x 128 pixels with a spatial calibration of sx by sy units
// per pixel (none when both are 0), freed at the end.
class CalibratedImage {
public:
    CalibratedImage(double sx, double sy)
        : m_image(IMC_GRAY, 128, 128)
    {
        if (sx <= 0 && sy <= 0)
            return;
        m_cal = OpxCalCreateSpatial();
        OpxCalSpatialAttr(m_cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &sx);
        OpxCalSpatialAttr(m_cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &sy);
        OpxCalSetSpatial(m_image.handle(), m_cal);
    }
    ~CalibratedImage()
    {
        if (m_cal) {
            OpxCalSetSpatial(m_image.handle(), nullptr);
            OpxCalFreeSpatial(m_cal);
        }
    }
    CalibratedImage(const CalibratedImage&) = delete;
    CalibratedImage& operator=(const CalibratedImage&) = delete;
    CORIMG handle() const { return m_image.handle(); }

private:
    TestImage m_image;
    OPXCAL m_cal = nullptr;
};

struct DistanceCase {
    const char* name;
    RECT line;
    double sx, sy; // calibrated pixel size, 0 0 for none
    int n;         // samples: the longer extent + 1
    double length; // the length over which the n samples spread
};

// Lengths from the longer extent one pixel longer (n pixels), away from
// zero whichever way the line runs: sqrt((dx sx)^2 + (dy sy)^2).
const DistanceCase kDistances[] = {
    {"100 pixels at 0.5 per pixel", {0, 0, 99, 0}, 0.5, 1.0, 100, 50.0},
    {"the same right to left", {99, 0, 0, 0}, 0.5, 1.0, 100, 50.0},
    {"uncalibrated left to right", {0, 0, 99, 0}, 0, 0, 100, 100.0},
    {"uncalibrated right to left", {99, 0, 0, 0}, 0, 0, 100, 100.0},
    {"dx = -100, dy = 0", {100, 5, 0, 5}, 0, 0, 101, 101.0},
    {"45 degrees", {0, 0, 99, 99}, 0.5, 1.0, 100, std::sqrt(50.0 * 50.0 + 99.0 * 99.0)},
    {"45 degrees backwards", {99, 99, 0, 0}, 0.5, 1.0, 100, std::sqrt(50.0 * 50.0 + 99.0 * 99.0)},
    {"45 degrees bottom to top", {0, 99, 99, 0}, 0.5, 1.0, 100, std::sqrt(50.0 * 50.0 + 99.0 * 99.0)},
    {"vertical at 2 per pixel", {5, 0, 5, 99}, 1.0, 2.0, 100, 200.0},
    {"vertical bottom to top", {5, 99, 5, 0}, 1.0, 2.0, 100, 200.0},
    {"steep", {0, 0, 30, 99}, 0, 0, 100, std::sqrt(30.0 * 30.0 + 100.0 * 100.0)},
    {"steep bottom to top", {30, 99, 0, 0}, 0, 0, 100, std::sqrt(30.0 * 30.0 + 100.0 * 100.0)},
};

TEST(ProfileDistance, LinesSpreadTheirSamplesOverTheLengthOfTheirPixels)
{
    for (const DistanceCase& c : kDistances) {
        SCOPED_TRACE(c.name);
        const CalibratedImage im(c.sx, c.sy);
        ProfileRecord rec;
        ASSERT_EQ(Prepare(rec, im.handle(), c.line), ProfileFault::None);
        ASSERT_EQ(rec.sampleCount, c.n);
        const double step = c.length / c.n;
        for (int i = 0; i < c.n; ++i)
            ASSERT_DOUBLE_EQ(rec.distances[size_t(i)], step * i) << i;
    }
}

TEST(ProfileDistance, TheIssuesFigures)
{
    // 100 pixels at 0.5 per pixel: steps of 0.5, the last 49.5 (the axis
    // stops one step short of the length).
    {
        const CalibratedImage im(0.5, 1.0);
        ProfileRecord rec;
        ASSERT_EQ(Prepare(rec, im.handle(), {0, 0, 99, 0}), ProfileFault::None);
        EXPECT_EQ(rec.distances[1], 0.5);
        EXPECT_EQ(rec.distances[99], 49.5);
    }
    // (0, 0)-(99, 99) at 0.5 by 1.0: 110.91 long.
    const CalibratedImage im(0.5, 1.0);
    ProfileRecord forward, backward;
    ASSERT_EQ(Prepare(forward, im.handle(), {0, 0, 99, 99}), ProfileFault::None);
    ASSERT_EQ(Prepare(backward, im.handle(), {99, 99, 0, 0}), ProfileFault::None);
    EXPECT_NEAR(forward.distances[1] * forward.sampleCount, 110.91, 0.005);
    // Right to left is as long as left to right.
    ASSERT_EQ(forward.sampleCount, backward.sampleCount);
    for (int i = 0; i < forward.sampleCount; ++i)
        ASSERT_EQ(forward.distances[size_t(i)], backward.distances[size_t(i)]) << i;
}

TEST(ProfileDistance, BandsCircleAndFreeFormPaths)
{
    const CalibratedImage calibrated(0.5, 2.0), plain(0, 0);
    // A band of rows steps by the pixel width, one of columns by its height.
    {
        ProfileRecord rows, columns;
        ASSERT_EQ(Prepare(rows, calibrated.handle(), {10, 10, 59, 14}, ProfileGeometry::Line, ThickType::Horizontal),
            ProfileFault::None);
        ASSERT_EQ(Prepare(columns, calibrated.handle(), {10, 10, 14, 59}, ProfileGeometry::Line, ThickType::Vertical),
            ProfileFault::None);
        ASSERT_EQ(rows.sampleCount, 50);
        ASSERT_EQ(columns.sampleCount, 50);
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(rows.distances[size_t(i)], 0.5 * i);
            EXPECT_EQ(columns.distances[size_t(i)], 2.0 * i);
        }
    }
    // A circle in (0, 0)-(20, 20): a = b = 20, P = 1.57079635 x (120 - 80).
    {
        ProfileRecord rec;
        ASSERT_EQ(Prepare(rec, plain.handle(), {0, 0, 20, 20}, ProfileGeometry::Circle), ProfileFault::None);
        const double step = 1.57079635 * 40 / rec.sampleCount;
        for (int i = 0; i < rec.sampleCount; ++i)
            ASSERT_DOUBLE_EQ(rec.distances[size_t(i)], step * i) << i;
        EXPECT_NEAR(step * rec.sampleCount, 62.831854, 1e-6);
    }
    // An ellipse at 0.5 by 2: a = 40 x 0.5 = 20, b = 20 x 2 = 40.
    {
        ProfileRecord rec;
        ASSERT_EQ(Prepare(rec, calibrated.handle(), {0, 0, 40, 20}, ProfileGeometry::Circle), ProfileFault::None);
        const double a = 20, b = 40;
        const double p = 1.57079635 * (3 * (a + b) - std::sqrt((a + 3 * b) * (3 * a + b)));
        ASSERT_DOUBLE_EQ(rec.distances[1], p / rec.sampleCount);
    }
    // A free-form path (0,0)-(3,4)-(3,10): 5 + 6 = 11 long over 4 + 7
    // samples; at 0.5 by 2: sqrt(1.5^2 + 8^2) + 12.
    const POINT vertices[] = {{0, 0}, {3, 4}, {3, 10}};
    for (const bool calibratedImage : {false, true}) {
        ProfileRecord rec;
        rec.geometry = ProfileGeometry::FreeForm;
        ASSERT_EQ(SetProfileImage(rec, calibratedImage ? calibrated.handle() : plain.handle()), ProfileFault::None);
        ASSERT_EQ(SetFreeFormVertices(rec, vertices, 3), ProfileFault::None);
        RECT path {};
        ASSERT_EQ(SetProfilePath(rec, path), ProfileFault::None);
        ASSERT_EQ(rec.sampleCount, 11);
        const double length = calibratedImage ? std::sqrt(1.5 * 1.5 + 8.0 * 8.0) + 12 : 11;
        for (int i = 0; i < 11; ++i)
            ASSERT_DOUBLE_EQ(rec.distances[size_t(i)], length / 11 * i) << i;
    }
}

TEST(ProfileDistance, WithTheSpatialCalibrationOffOrAbsentTheAxisIsInPixels)
{
    const CalibratedImage calibrated(0.5, 2.0), plain(0, 0);
    for (const bool on : {false, true}) {
        ProfileRecord rec;
        rec.spatialCalibration = on;
        ASSERT_EQ(Prepare(rec, calibrated.handle(), {0, 0, 0, 49}), ProfileFault::None);
        EXPECT_EQ(rec.distances[49], on ? 98.0 : 49.0);
        // Switched afterwards, the axis follows when it is computed again.
        rec.spatialCalibration = !on;
        ComputeDistanceAxis(rec);
        EXPECT_EQ(rec.distances[49], on ? 49.0 : 98.0);
    }
    ProfileRecord rec;
    ASSERT_EQ(Prepare(rec, plain.handle(), {0, 0, 0, 49}), ProfileFault::None);
    EXPECT_TRUE(rec.spatialCalibration);
    EXPECT_EQ(rec.distances[49], 49.0);
}

} // namespace
