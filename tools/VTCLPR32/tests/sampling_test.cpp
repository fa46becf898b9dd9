// Sampling paths on an image: the sample points of lines, polylines and
// circles, the readings along them (by pixel type, across a thickness,
// outside the image, calibrated), the smoothing kernel and the image point
// and marker tick at a position.  Readings are checked against numpy
// (oracle/profile.py).
#include "profile_oracle.h"
#include "caliper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace clpr;

// The test image of the oracle: (7x + 13y) mod 251.
std::vector<double> TestImage(int w, int h)
{
    // The width is widened before the multiplication so that the product is formed in size_t.
    // Values are stored row by row; (10, 20) holds (70 + 260) mod 251 = 79.
    std::vector<double> v(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[static_cast<size_t>(y) * w + x] = (7 * x + 13 * y) % 251;
    return v;
}

// The view only points at the values, so the caller's array must outlive it.
ImageView PlainView(int w, int h, const double* values)
{
    ImageView view;
    view.width = w;
    view.height = h;
    view.values = values;
    return view;
}

// `sampler` refers to a record inside `state`, so `state` must stay declared before it. A copied
// Fixture would still refer to the sampler of the one it was copied from.
struct Fixture {
    CaliperImageState state;
    Sampler& sampler;
    CaliperTaskData task;
    explicit Fixture(int shape = kToolLine)
        : sampler(state.addSampler(nullptr, nullptr, shape, "L1"))
    {
        // One tap gives an empty kernel, so the profile holds the readings themselves unless a
        // test sets another smoothing.
        task.smoothing = 1;
    }
};

TEST(CaliperSampler, LinePathsHaveOneSampleAPixelAndTheirCalibratedStep)
{
    struct Case {
        const char* what;
        std::vector<PointF> vertices;
        float scale;
        int count;
        double step;
        PointF first, last;
    };
    // The count is the path's length in pixels plus one, whatever the calibration; only the points
    // and the step are divided by the scale. The bent path is 4 + 5 = 9 pixels long and has 10
    // samples, and its corner falls exactly on sample 4, so the neighbour distance checked below
    // holds across the bend as well.
    const Case cases[] = {
        {"horizontal 100 px", {{10, 20}, {110, 20}}, 1, 101, 1.0, {10, 20}, {110, 20}},
        {"the same at 2 px a unit", {{10, 20}, {110, 20}}, 2, 101, 0.5, {5, 10}, {55, 10}},
        {"vertical 3-4-5 steps", {{0, 0}, {0, 4}, {3, 0}}, 1, 10, 1.0, {0, 0}, {3, 0}},
        {"sampler of 0 pixels", {{5, 5}, {5, 5}}, 1, 1, 1.0, {5, 5}, {5, 5}},
        {"sampler of 1 pixel", {{5, 5}, {6, 5}}, 1, 2, 1.0, {5, 5}, {6, 5}},
        {"polyline of 1 point", {{7, 3}}, 1, 1, 1.0, {7, 3}, {7, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two vertices make a line; one or three are given to a polyline.
        Fixture f(c.vertices.size() > 2 || c.vertices.size() == 1 ? kToolPolyline : kToolLine);
        f.state.calScale = {c.scale, c.scale};
        ASSERT_TRUE(BuildPath(f.sampler, c.vertices, c.scale != 1));
        ASSERT_EQ(f.sampler.count, c.count);
        ASSERT_EQ(f.sampler.path.size(), static_cast<size_t>(c.count));
        EXPECT_DOUBLE_EQ(f.sampler.step, c.step);
        EXPECT_EQ(f.sampler.path.front(), c.first);
        EXPECT_NEAR(f.sampler.path.back().x, c.last.x, 1e-4);
        EXPECT_NEAR(f.sampler.path.back().y, c.last.y, 1e-4);
        // Neighbours lie one sample apart.
        for (int i = 1; i < c.count; ++i) {
            const double d = std::hypot(
                f.sampler.path[i].x - f.sampler.path[i - 1].x, f.sampler.path[i].y - f.sampler.path[i - 1].y);
            ASSERT_NEAR(d, c.step, 1e-4) << "sample " << i;
        }
    }
    // A tool that draws no path is refused, and the sampler is left without samples.
    Fixture none(kToolSelect);
    EXPECT_FALSE(BuildPath(none.sampler, {{0, 0}, {9, 0}}, false));
    EXPECT_EQ(none.sampler.count, 0);
}

TEST(CaliperSampler, CirclesStartAtTheirStartAngleAndRunBothWays)
{
    struct Case {
        const char* what;
        PointF corner1, corner2;
        double startAngle;
        double cx, cy, r;
    };
    // The radius is half the corners' span plus half a pixel: 40 / 2 + 0.5 = 20.5. Two equal
    // corners therefore still give a circle, of radius 0.5.
    const Case cases[] = {
        {"radius 20.5 from the top", {10, 10}, {50, 50}, 90, 30, 30, 20.5},
        {"radius 20.5 from the right", {10, 10}, {50, 50}, 0, 30, 30, 20.5},
        {"radius 0.5 (a point drawn)", {7, 7}, {7, 7}, 90, 7, 7, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The angle whose chord is one pixel, from chord = 2 r sin(delta / 2). For r = 20.5 it is
        // about 0.04879, and 6.283185308 / 0.04879 = 128.8 truncates to 128 samples. For r = 0.5
        // it is pi; the constant lies just above two pi, so the quotient is just over 2 and gives
        // 2 samples.
        const double delta = 2 * std::asin(0.5 / c.r);
        const int count = static_cast<int>(6.283185308 / delta);
        Fixture cw(kToolCwCircle), ccw(kToolCcwCircle);
        cw.sampler.startAngle = ccw.sampler.startAngle = c.startAngle;
        ASSERT_TRUE(BuildPath(cw.sampler, {c.corner1, c.corner2}, false));
        ASSERT_TRUE(BuildPath(ccw.sampler, {c.corner1, c.corner2}, false));
        ASSERT_EQ(cw.sampler.count, count);
        ASSERT_EQ(ccw.sampler.count, count);
        const double a = c.startAngle * M_PI / 180; // y points down: 90 is the top
        EXPECT_NEAR(cw.sampler.path[0].x, c.cx + c.r * std::cos(a), 1e-4);
        EXPECT_NEAR(cw.sampler.path[0].y, c.cy - c.r * std::sin(a), 1e-4);
        EXPECT_EQ(cw.sampler.path[0], ccw.sampler.path[0]);
        // Clockwise on the screen: from the top to the right; the other way
        // to the left.  Point i of one is the mirror of point i of the other.
        for (int i = 1; i < count; ++i) {
            // With y pointing down, a growing angle turns clockwise on the screen. The start angle
            // is counted the other way, so it enters negated: 90 degrees becomes -pi/2, the top.
            const double b1 = -a + i * delta, b2 = -a - i * delta;
            ASSERT_NEAR(cw.sampler.path[i].x, c.cx + c.r * std::cos(b1), 1e-4) << i;
            ASSERT_NEAR(cw.sampler.path[i].y, c.cy + c.r * std::sin(b1), 1e-4) << i;
            ASSERT_NEAR(ccw.sampler.path[i].x, c.cx + c.r * std::cos(b2), 1e-4) << i;
            ASSERT_NEAR(ccw.sampler.path[i].y, c.cy + c.r * std::sin(b2), 1e-4) << i;
        }
        // The circle of radius 0.5 has two points, the second straight below the first at the
        // centre's x, so it lies neither right nor left and is left out.
        if (c.startAngle == 90 && count > 2) {
            EXPECT_GT(cw.sampler.path[1].x, c.cx);
            EXPECT_LT(ccw.sampler.path[1].x, c.cx);
        }
    }
    // A calibrated circle: the same points in units, its step the mean chord.
    Fixture cal(kToolCwCircle);
    cal.state.calScale = {2, 2};
    cal.state.calOrigin = {10, 0};
    ASSERT_TRUE(BuildPath(cal.sampler, {{10, 10}, {50, 50}}, true));
    // Units are (pixel - origin) / scale: the start at pixel (30, 9.5) becomes (10, 4.75).
    EXPECT_NEAR(cal.sampler.path[0].x, (30 - 10) / 2.0, 1e-4);
    EXPECT_NEAR(cal.sampler.path[0].y, (30 - 20.5) / 2.0, 1e-4);
    EXPECT_NEAR(cal.sampler.step, 0.5, 1e-3);
}

TEST(CaliperSampler, ReadingsEqualNumpyAtTheTruncatedPoints)
{
    struct Case {
        const char* what;
        int w, h;
        PointF a, b;
        int thickness;
        double low;
    };
    // `low` is the lower end of the view's range and is also part of the oracle's question. The
    // rows whose path or thickness reaches outside the image give it a value other than zero. A
    // thickness of 7 around y = 1, for example, covers rows -2 to 4.
    const Case cases[] = {
        {"horizontal", 200, 100, {10, 20}, {110, 20}, 1, 0},
        {"diagonal, fractional points", 120, 90, {3, 5}, {90, 61}, 1, 0},
        {"steep, backwards", 120, 90, {80, 85}, {70, 2}, 1, 0},
        {"leaving the image", 120, 90, {60, 40}, {200, 40}, 1, 12},
        {"thickness 3", 120, 90, {3, 5}, {90, 61}, 3, 0},
        {"thickness 2 reads as 3", 120, 90, {3, 5}, {90, 61}, 2, 0},
        {"thickness 7 over the edge", 120, 90, {2, 1}, {100, 1}, 7, 5},
        {"thickness larger than the image", 20, 20, {2, 10}, {17, 10}, 101, 9},
        {"sampler of 0 pixels", 20, 20, {4, 6}, {4, 6}, 1, 0},
        {"sampler of 0 pixels, thick", 20, 20, {4, 6}, {4, 6}, 5, 1},
    };
    std::vector<std::string> questions;
    for (const Case& c : cases) {
        std::ostringstream q;
        // The oracle is asked for thickness 3 where the sampler is given 2, which is what checks
        // that 2 reads as 3.
        q << "read " << c.w << ' ' << c.h << ' ' << c.a.x << ' ' << c.a.y << ' ' << c.b.x << ' ' << c.b.y << ' '
          << (c.thickness == 2 ? 3 : c.thickness) << ' ' << c.low;
        questions.push_back(q.str());
    }
    std::string why;
    // All questions go out in one call, and the answers are matched to the cases by index, so both
    // lists must keep the same order.
    const auto answers = clprtest::AskProfileOracle(questions, why);
    ASSERT_TRUE(why.empty()) << why;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::vector<double> image = TestImage(c.w, c.h);
        Fixture f;
        f.task.thickness = c.thickness;
        ASSERT_TRUE(BuildPath(f.sampler, {c.a, c.b}, false));
        ImageView view = PlainView(c.w, c.h, image.data());
        view.range = {c.low, 255};
        ASSERT_TRUE(ReadProfile(f.sampler, view, f.task));
        ASSERT_EQ(f.sampler.profile.size(), answers[i].size());
        for (size_t v = 0; v < answers[i].size(); ++v)
            ASSERT_NEAR(f.sampler.profile[v], answers[i][v], 1e-9) << "sample " << v;
        // Without intensity calibration the view's range is taken over as it is.
        EXPECT_EQ(f.sampler.intensityRange, (std::array<double, 2> {c.low, 255}));
    }
}

TEST(CaliperSampler, CalibratedPathsReadTheSamePixels)
{
    const std::vector<double> image = TestImage(200, 100);
    const ImageView view = PlainView(200, 100, image.data());
    struct Case {
        PointF a, b;
        int thickness;
    };
    const Case cases[] = {
        {{10, 20}, {110, 20}, 1},
        {{10, 20}, {110, 20}, 3},
        {{150, 90}, {150, 5}, 1},
        {{150, 90}, {150, 5}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " thickness " << c.thickness);
        Fixture plain, cal;
        // Dividing these coordinates by 2 is exact in binary floating point, so points and
        // profiles can be compared for equality rather than within a tolerance.
        cal.state.calScale = {2, 2};
        plain.task.thickness = cal.task.thickness = c.thickness;
        ASSERT_TRUE(BuildPath(plain.sampler, {c.a, c.b}, false));
        ASSERT_TRUE(BuildPath(cal.sampler, {c.a, c.b}, true));
        EXPECT_EQ(cal.sampler.path.front(), (PointF {c.a.x / 2, c.a.y / 2}));
        ASSERT_TRUE(ReadProfile(plain.sampler, view, plain.task));
        ASSERT_TRUE(ReadProfile(cal.sampler, view, cal.task));
        EXPECT_EQ(cal.sampler.count, plain.sampler.count);
        EXPECT_DOUBLE_EQ(cal.sampler.step, 0.5);
        EXPECT_EQ(cal.sampler.profile, plain.sampler.profile);
    }
}

TEST(CaliperSampler, PixelsReadByImageType)
{
    struct Case {
        const char* what;
        int type;
        std::vector<unsigned char> pixel; // one pixel's bytes
        double reading;
    };
    auto bytesOf = [](auto... values) {
        std::vector<unsigned char> b;
        // The braced list needs all its values to have one type, hence the explicit uint16_t on
        // each argument. The bytes are taken in the machine's own order.
        for (auto v : {values...}) {
            const auto* p = reinterpret_cast<const unsigned char*>(&v);
            b.insert(b.end(), p, p + sizeof v);
        }
        return b;
    };
    // Colour pixels read as the mean of their three channels without its fraction: 61 / 3 = 20.33
    // gives 20, 12004 / 3 = 4001.33 gives 4001 and 4 / 3 gives 1. The bilevel row expects 0
    // although its byte is 1.
    const Case cases[] = {
        {"grey 8-bit", 1, {200}, 200},
        {"palette", 2, {17}, 17},
        {"RGB 10, 20, 31", 3, {10, 20, 31}, 20},
        {"grey 12-bit", 4, bytesOf(uint16_t {4095}), 4095},
        {"float", 5, bytesOf(0.375f), 0.375},
        {"grey 16-bit", 6, bytesOf(uint16_t {65535}), 65535},
        {"36-bit colour", 8, bytesOf(uint16_t {4000}, uint16_t {4001}, uint16_t {4003}), 4001},
        {"48-bit colour 1, 1, 2", 9, bytesOf(uint16_t {1}, uint16_t {1}, uint16_t {2}), 1},
        {"bilevel", 0, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 3 x 2 image with rows padded to 32 bytes; the pixel at (1, 1).
        const size_t size = c.pixel.size();
        std::vector<unsigned char> bytes(64, 0);
        // Row 1 starts at byte 32, and column 1 lies one pixel further: a 6-byte pixel goes to
        // bytes 38 to 43. All other bytes are zero, so a reading from a wrong place shows up.
        std::copy(c.pixel.begin(), c.pixel.end(), bytes.begin() + 32 + static_cast<std::ptrdiff_t>(size));
        ImageView view;
        view.width = 3;
        view.height = 2;
        view.pixels = bytes.data();
        view.type = c.type;
        view.rowBytes = 32;
        Fixture f;
        // Both ends are equal, which gives a single sample. Its coordinates truncate to pixel (1,
        // 1); rounding would give (2, 2), below the last row.
        ASSERT_TRUE(BuildPath(f.sampler, {{1.5f, 1.75f}, {1.5f, 1.75f}}, false));
        ASSERT_TRUE(ReadProfile(f.sampler, view, f.task));
        ASSERT_EQ(f.sampler.count, 1);
        EXPECT_DOUBLE_EQ(f.sampler.profile[0], c.reading);
    }
}

TEST(CaliperSampler, IntensityCalibrationConvertsTheProfileAndRangeNotTheDerivatives)
{
    const std::vector<double> image = TestImage(50, 10);
    ImageView view = PlainView(50, 10, image.data());
    view.intensityCal = [](float v) { return 2 * v + 1; };
    Fixture raw, cal;
    cal.task.applyICal = 1;
    for (Fixture* f : {&raw, &cal}) {
        ASSERT_TRUE(BuildPath(f->sampler, {{0, 3}, {40, 3}}, false));
        ASSERT_TRUE(ReadProfile(f->sampler, view, f->task));
    }
    EXPECT_EQ(cal.sampler.intensityRange, (std::array<double, 2> {0, 255}));
    // Both ends of the range pass through the conversion: 2 * 0 + 1 = 1 and 2 * 255 + 1 = 511. The
    // unconverted range stays in intensityRange.
    EXPECT_EQ(cal.sampler.profileRange, (std::array<double, 2> {1, 511}));
    for (size_t i = 0; i < raw.sampler.profile.size(); ++i)
        EXPECT_DOUBLE_EQ(cal.sampler.profile[i], 2 * raw.sampler.profile[i] + 1);
    // The derivatives come from the readings before conversion. Taken from the converted profile,
    // they would be twice as large.
    EXPECT_EQ(cal.sampler.derivative1, raw.sampler.derivative1);
    EXPECT_EQ(cal.sampler.derivative2, raw.sampler.derivative2);
}

TEST(CaliperSampler, UniformImagesGiveFlatProfilesAndZeroDerivatives)
{
    const std::vector<double> image(64 * 64, 77.0);
    const ImageView view = PlainView(64, 64, image.data());
    Fixture f;
    // The taps sum to one, so smoothing leaves a constant profile as it is except for rounding,
    // which the tolerances below allow for.
    f.task.smoothing = 39;
    ASSERT_TRUE(BuildPath(f.sampler, {{0, 10}, {63, 50}}, false));
    ASSERT_TRUE(ReadProfile(f.sampler, view, f.task));
    EXPECT_EQ(f.state.kernel.size(), 39u);
    for (int i = 0; i < f.sampler.count; ++i) {
        ASSERT_NEAR(f.sampler.profile[i], 77.0, 1e-12);
        ASSERT_NEAR(f.sampler.derivative1[i], 0.0, 1e-12);
        ASSERT_NEAR(f.sampler.derivative2[i], 0.0, 1e-12);
    }
    EXPECT_EQ(f.sampler.work.size(), static_cast<size_t>(f.sampler.count));
    // A default view has no pixels or values to read, and the call reports failure.
    EXPECT_FALSE(ReadProfile(f.sampler, ImageView {}, f.task));
}

TEST(CaliperSampler, GaussianKernelHasItsTapsNormalised)
{
    struct Case {
        int taps;
        std::vector<double> shape; // before normalising
    };
    auto g = [](double z) { return std::exp(-z * z); };
    // A tap k places from the centre has z = 2k / (taps / 2 + 1), with taps / 2 in whole numbers:
    // 2/3 and 4/3 for both 4 and 5 taps. The centre is at index taps / 2, so an even count has its
    // extra tap on the left. Divided by their sum, 3 taps are about 0.212, 0.576 and 0.212.
    const Case cases[] = {
        {0, {}},
        {1, {}},
        {2, {g(2.0 / 2), 1}},
        {3, {g(2.0 / 2), 1, g(2.0 / 2)}},
        {4, {g(4.0 / 3), g(2.0 / 3), 1, g(2.0 / 3)}},
        {5, {g(4.0 / 3), g(2.0 / 3), 1, g(2.0 / 3), g(4.0 / 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        const std::vector<double> k = GaussianKernel(c.taps);
        ASSERT_EQ(k.size(), c.shape.size());
        double sum = 0;
        for (double v : c.shape)
            sum += v;
        for (size_t i = 0; i < k.size(); ++i)
            EXPECT_NEAR(k[i], c.shape[i] / sum, 1e-15);
    }
    // The default 39 taps: exp(-(k/10)^2) for k = 0 ... 19.
    const std::vector<double> k = GaussianKernel(39);
    ASSERT_EQ(k.size(), 39u);
    for (int i = 1; i <= 19; ++i) {
        // Dividing by the centre tap cancels the normalising factor, so the bare Gaussian can be
        // compared.
        EXPECT_NEAR(k[19 + i] / k[19], g(i / 10.0), 1e-14);
        EXPECT_DOUBLE_EQ(k[19 - i], k[19 + i]);
    }
}

TEST(CaliperSampler, PointsAndMarkerTicksAlongThePath)
{
    Fixture f;
    ASSERT_TRUE(BuildPath(f.sampler, {{10, 20}, {110, 20}}, false));
    // Starts at a value other than the expected 0, so a call that left the angle unwritten would
    // be noticed.
    double angle = 1;
    const PointF p = PointAt(f.sampler, 2.5, &angle);
    EXPECT_FLOAT_EQ(p.x, 12.5f);
    EXPECT_FLOAT_EQ(p.y, 20.0f);
    EXPECT_DOUBLE_EQ(angle, 0.0);
    EXPECT_EQ(PointAt(f.sampler, 100), (PointF {110, 20}));
    EXPECT_EQ(PointAt(f.sampler, 500), (PointF {110, 20})) << "limited to the last sample";
    // Ticks 20 px long, square to the path, alternating sides by detector.
    using Ends = std::array<PointI, 2>;
    // The position 12.5 is truncated to pixel 12. Even detector indices go up, 20 - 20 = 0, and
    // odd ones down, 20 + 20 = 40.
    EXPECT_EQ(MarkerLine(f.sampler, 2.5, 0), (Ends {PointI {12, 20}, PointI {12, 0}}));
    EXPECT_EQ(MarkerLine(f.sampler, 2.5, 1), (Ends {PointI {12, 20}, PointI {12, 40}}));
    EXPECT_EQ(MarkerLine(f.sampler, 2.5, 2), (Ends {PointI {12, 20}, PointI {12, 0}}));

    // Downwards in the image (y grows): the angle is -90 degrees, and the
    // calibrated path gives the same pixels.
    Fixture down;
    down.state.calScale = {2, 4};
    down.state.calOrigin = {1, 3};
    ASSERT_TRUE(BuildPath(down.sampler, {{30, 0}, {30, 80}}, true));
    // The path is stored in units, with sample 40 at ((30 - 1) / 2, (40 - 3) / 4) = (14.5, 9.25),
    // but the point comes back in image pixels. The two axes have different scales and origins, so
    // mixing them up would show.
    const PointF q = PointAt(down.sampler, 40, &angle);
    EXPECT_NEAR(q.x, 30, 1e-4);
    EXPECT_NEAR(q.y, 40, 1e-4);
    EXPECT_NEAR(angle, -M_PI / 2, 1e-6);
    // t(-20) = -19: z + 0.5 truncated towards zero.
    EXPECT_EQ(MarkerLine(down.sampler, 40, 0), (Ends {PointI {30, 40}, PointI {49, 40}}));

    Fixture empty;
    // No path was built for this sampler, so there is no last sample to limit the position to, and
    // the default point is returned.
    EXPECT_EQ(PointAt(empty.sampler, 3, &angle), (PointF {}));
}

} // namespace
