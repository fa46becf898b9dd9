// Locating step tablets on generated images and detecting their steps.
#include "stepdetect.h"
#include "tabletgen.h"
#include "tabletpoints.h"

#include "opxcal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace caltest {
namespace {

using tabletgen::Tablet;

struct Located {
    int result = 0;
    vtcal::TabletLocation location;
    std::vector<uint8_t> pixels;
};

Located locate(const Tablet& t, int x0, int y0, int x1, int y1)
{
    Located l;
    l.pixels = tabletgen::Render(t);
    l.result = vtcal::LocateTablet(
        vtcal::TabletImageOf(l.pixels.data(), t.imageWidth, t.imageHeight, t.imageWidth), x0, y0, x1, y1, l.location);
    return l;
}

// A user's line from the middle of the first step to the middle of the last.
Located locateAlong(const Tablet& t)
{
    int x0, y0, x1, y1;
    tabletgen::LineAlong(t, t.stepLength / 2.0, x0, y0, x1, y1);
    return locate(t, x0, y0, x1, y1);
}

// The mean of the pixels of step `i`'s sampled rectangle, and whether every
// pixel of it lies on generated step `expectedStep`.
double stepMean(const Tablet& t, const Located& l, int i, int expectedStep, bool& inside)
{
    const vtcal::TabletLocation& loc = l.location;
    double sum = 0;
    long n = 0;
    inside = true;
    for (int a = loc.bandStart; a < loc.bandStart + loc.bandThickness; ++a)
        for (int b = loc.positions[static_cast<size_t>(i)]; b < loc.positions[static_cast<size_t>(i)] + loc.stepWidth;
             ++b) {
            const int x = loc.horizontal ? b : a, y = loc.horizontal ? a : b;
            inside = inside && tabletgen::StepAt(t, x, y) == expectedStep;
            sum += l.pixels[static_cast<size_t>(y) * static_cast<size_t>(t.imageWidth) + static_cast<size_t>(x)];
            ++n;
        }
    return n ? sum / static_cast<double>(n) : -1;
}

Tablet tablet(int steps, double degrees)
{
    Tablet t;
    t.imageWidth = 1200;
    t.imageHeight = 1200;
    t.steps = steps;
    t.stepLength = steps >= 21 ? 40 : steps >= 11 ? 60 : 100;
    t.thickness = steps >= 21 ? 100 : 200;
    t.degrees = degrees;
    return t;
}

// Tablets of 5, 11 and 21 steps along x and along y with noise of sigma 2:
// every step found, each sampled rectangle on its own step, its mean within
// 0.5 of the generated level.
TEST(StepTabletLocation, generatedTabletsGiveTheirStepsAndLevels)
{
    for (int steps : {5, 11, 21})
        for (double degrees : {0.0, 90.0}) {
            SCOPED_TRACE(std::to_string(steps) + " steps at " + std::to_string(degrees) + " degrees");
            const Tablet t = tablet(steps, degrees);
            const Located l = locateAlong(t);
            ASSERT_EQ(l.result, vtcal::kTabletFound);
            EXPECT_EQ(l.location.horizontal, degrees == 0.0);
            ASSERT_EQ(l.location.count, steps);
            EXPECT_GE(l.location.bandThickness, 3);
            for (int i = 0; i < steps; ++i) {
                bool inside = false;
                const double mean = stepMean(t, l, i, i, inside);
                EXPECT_TRUE(inside) << "step " << i + 1;
                EXPECT_NEAR(mean, tabletgen::StepLevel(t, i), 0.5) << "step " << i + 1;
            }
        }
}

// Lines the location refuses before it reads the image.
TEST(StepTabletLocation, badLinesAreRefused)
{
    const Tablet t21 = tablet(21, 0);
    int ax0, ay0, ax1, ay1;
    tabletgen::LineAlong(tablet(21, 20), 20, ax0, ay0, ax1, ay1);
    struct Case {
        const char* title;
        Tablet t;
        int x0, y0, x1, y1;
        int result;
    };
    const Case cases[] = {
        {"a line of two pixels", t21, 600, 600, 601, 600, vtcal::kTabletLineTooShort},
        {"a line of 40 x 30", t21, 500, 600, 540, 630, vtcal::kTabletLineTooShort},
        {"a line at 45 degrees", t21, 400, 400, 700, 700, vtcal::kTabletTooOblique},
        {"a line along a tablet turned by 20 degrees", tablet(21, 20), ax0, ay0, ax1, ay1, vtcal::kTabletTooOblique},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Located l = locate(c.t, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(l.result, c.result);
        EXPECT_EQ(l.location.count, 0);
        EXPECT_FALSE(l.location.tooMany);
    }
}

// An image without a tablet: a texture whose lines differ from each other.
// A plain image is one plateau, which is a tablet of one step.
TEST(StepTabletLocation, imagesWithoutATabletAreNotFound)
{
    constexpr int w = 1024, h = 512;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> any(0, 255);
    std::vector<uint8_t> texture(w * h), plain(w * h, 128);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texture[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(any(random));
    struct Case {
        const char* title;
        const std::vector<uint8_t>& pixels;
        int result, count;
    };
    const Case cases[] = {
        {"texture", texture, vtcal::kTabletNotFound, 0},
        {"plain", plain, vtcal::kTabletFound, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        vtcal::TabletLocation location;
        EXPECT_EQ(vtcal::LocateTablet(vtcal::TabletImageOf(c.pixels.data(), w, h, w), 100, 250, 900, 260, location),
            c.result);
        EXPECT_EQ(location.count, c.count);
        EXPECT_FALSE(location.tooMany);
    }
}

// A vertical line inside one step of a tablet along x sees one plateau: a
// tablet of one step along y, sampled inside that step.
TEST(StepTabletLocation, verticalLineInsideOneStepGivesOneStep)
{
    const Tablet t = tablet(5, 0);
    double x, y;
    tabletgen::TabletToImage(t, 2.5 * t.stepLength, 0, x, y);
    const Located l
        = locate(t, static_cast<int>(x), static_cast<int>(y) - 60, static_cast<int>(x), static_cast<int>(y) + 60);
    ASSERT_EQ(l.result, vtcal::kTabletFound);
    EXPECT_FALSE(l.location.horizontal);
    ASSERT_EQ(l.location.count, 1);
    bool inside = false;
    EXPECT_NEAR(stepMean(t, l, 0, 2, inside), tabletgen::StepLevel(t, 2), 0.5);
    EXPECT_TRUE(inside);
}

// 27 distinct plateaus are more levels than a tablet has: no tablet, and
// the caller is told why.
TEST(StepTabletLocation, twentySevenLevelsAreTooMany)
{
    Tablet t = tablet(27, 0);
    t.stepLength = 30;
    t.firstLevel = 5;
    t.lastLevel = 239;
    t.background = 252;
    int x0, y0, x1, y1;
    tabletgen::LineAlong(t, 1, x0, y0, x1, y1);
    const Located l = locate(t, x0, y0, x1, y1);
    EXPECT_EQ(l.result, vtcal::kTabletNotFound);
    EXPECT_EQ(l.location.count, 0);
    EXPECT_TRUE(l.location.tooMany);
}

std::vector<uint8_t> plateaus(const std::vector<int>& levels, int length)
{
    std::vector<uint8_t> profile;
    for (int level : levels)
        profile.insert(profile.end(), static_cast<size_t>(length), static_cast<uint8_t>(level));
    return profile;
}

// Known answers worked out by hand from the detection's rules on clean
// profiles (plateaus of equal values).
TEST(StepDetection, cleanProfilesGiveTheWorkedAnswers)
{
    struct Case {
        const char* title;
        std::vector<uint8_t> profile;
        int count, width;
        std::vector<int> positions;
        bool tooMany;
    };
    std::vector<int> levels27;
    for (int i = 0; i < 27; ++i)
        levels27.push_back(5 + 9 * i);
    const Case cases[] = {
        // One plateau of 61: the run of five equal smoothed bins keeps its
        // first, the width is 61 - 2 and no spacing is fitted.
        {"one plateau", plateaus({100}, 61), 1, 59, {0}, false},
        // Four plateaus of 30: width 28, windows at the level two below
        // each plateau start one value early, spacing 29, fitted line
        // 29.7 i - 0.3, and one step more where the profile has room.
        {"four plateaus", plateaus({20, 60, 100, 140}, 30), 5, 28, {0, 29, 59, 88, 118}, false},
        {"27 plateaus", plateaus(levels27, 20), 0, 0, {}, true},
        {"fewer than 12 values", plateaus({100}, 11), 0, 0, {}, false},
        {"empty", {}, 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const vtcal::StepDetection d = vtcal::DetectSteps(c.profile.data(), static_cast<int>(c.profile.size()));
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ(d.tooMany, c.tooMany);
        if (c.count > 0) {
            EXPECT_EQ(d.width, c.width);
            EXPECT_EQ(std::vector<int>(d.positions.begin(), d.positions.begin() + d.count), c.positions);
        }
    }
}

TEST(StepTabletLocation, stepsAtTheImageEdgesAreMovedInOrDropped)
{
    struct Case {
        const char* title;
        std::vector<int> positions, fitted;
    };
    // Width 20 on an extent of 1000: half a width is 10.
    const Case cases[] = {
        {"5 before the left edge", {-5, 100}, {0, 100}},
        {"10 before the left edge", {-10, 100}, {0, 100}},
        {"15 before the left edge", {-15, 100}, {100}},
        {"5 beyond the right end", {100, 985}, {100, 979}},
        {"10 beyond the right end", {100, 990}, {100}},
        {"15 beyond the right end", {100, 995}, {100}},
        {"inside", {0, 979}, {0, 979}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<int> positions = c.positions;
        vtcal::FitStepsToExtent(positions, 20, 1000);
        EXPECT_EQ(positions, c.fitted);
    }
}

TEST(StepTabletPoints, knownValueTexts)
{
    struct Case {
        const char* text;
        bool valid;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},
        {" 2 ", true, 2.0},
        {"-0.25", true, -0.25},
        {"1e-2", true, 0.01},
        {"+3E1", true, 30.0},
        {"1,5", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"0x10", false, 0},
        {"+-", false, 0},
        {"1.2.3", false, 0},
        {"1234567890123456789012345678901", true, 1234567890123456789012345678901.0},
        {"12345678901234567890123456789012", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -99;
        EXPECT_EQ(vtcal::ParseKnownValue(c.text, value), c.valid);
        EXPECT_DOUBLE_EQ(value, c.valid ? c.value : -99);
    }
    EXPECT_EQ(vtcal::LeadingKnownValues({"0.1", "0.2", "1,5", "0.4"}, 4), (std::vector<double> {0.1, 0.2}));
    EXPECT_EQ(vtcal::LeadingKnownValues({"0.1", "0.2", "0.3"}, 2), (std::vector<double> {0.1, 0.2}));
}

// Known values typed against the tablet's direction put the steps in the
// order of the transmissive setting.
TEST(StepTabletPoints, stepsFollowTheTransmissiveSetting)
{
    struct Case {
        const char* title;
        std::vector<double> known;
        bool transmissive, reversed;
    };
    const Case cases[] = {
        {"reflective, values rising with the levels", {0, 1, 2}, false, false},
        {"transmissive, values rising with the levels", {0, 1, 2}, true, true},
        {"transmissive, values typed falling", {2, 1, 0}, true, false},
        {"reflective, values typed falling", {2, 1, 0}, false, true},
        {"no values", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<int> positions {10, 50, 90};
        std::vector<double> measured {20, 120, 220};
        EXPECT_EQ(vtcal::OrderTabletSteps(positions, measured, c.known, c.transmissive), c.reversed);
        EXPECT_EQ(positions, c.reversed ? (std::vector<int> {90, 50, 10}) : (std::vector<int> {10, 50, 90}));
        EXPECT_EQ(measured, c.reversed ? (std::vector<double> {220, 120, 20}) : (std::vector<double> {20, 120, 220}));
    }
}

TEST(StepTabletPoints, curvePointsFromMeasuredAndKnownValues)
{
    using Points = std::vector<std::pair<double, double>>;
    struct Case {
        const char* title;
        std::vector<double> measured, known;
        bool transmissive;
        int result;
        Points points;
    };
    const Case cases[] = {
        {"reflective", {20, 120, 220}, {0, 1, 2}, false, vtcal::kTabletPointsOk, {{20, 0}, {120, 1}, {220, 2}}},
        {"transmissive", {220, 120, 20}, {0.1, 0.4, 0.7}, true, vtcal::kTabletPointsOk,
            {{20, 0.7}, {120, 0.4}, {220, 0.1}}},
        {"saturated bright steps keep one", {20, 70, 120, 250, 250, 250}, {0, 1, 2, 3, 4, 5}, false,
            vtcal::kTabletPointsOk, {{20, 0}, {70, 1}, {120, 2}, {250, 3}}},
        {"flat dark steps keep the last", {10, 10, 10, 70, 120}, {0, 1, 2, 3, 4}, false, vtcal::kTabletPointsOk,
            {{10, 2}, {70, 3}, {120, 4}}},
        {"upper half held rising", {20, 70, 120, 110, 200}, {0, 1, 2, 3, 4}, false, vtcal::kTabletPointsOk,
            {{20, 0}, {70, 1}, {120, 2}, {120, 3}, {200, 4}}},
        {"the pair below the middle is held", {20, 130, 120, 170, 220}, {0, 1, 2, 3, 4}, false, vtcal::kTabletPointsOk,
            {{20, 0}, {120, 1}, {120, 2}, {170, 3}, {220, 4}}},
        {"levels falling against the setting", {220, 120, 20}, {0, 1, 2}, false, vtcal::kTabletPointsNotValid, {}},
        {"all levels equal", {90, 90, 90}, {0, 1, 2}, false, vtcal::kTabletPointsNotValid, {}},
        {"one step", {90}, {1}, false, vtcal::kTabletPointsTooFew, {}},
        {"no steps", {}, {}, false, vtcal::kTabletPointsTooFew, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Points points;
        EXPECT_EQ(vtcal::TabletCurvePoints(c.measured, c.known, c.transmissive, points), c.result);
        EXPECT_EQ(points, c.points);
    }
}

// The chain on a generated 21-step tablet: located, measured, its points
// set into a free-form calibration (piecewise linear) that gives the known
// densities back at the generated step levels.
TEST(StepTabletPoints, calibrationFromALocatedTabletGivesTheKnownDensities)
{
    const Tablet t = tablet(21, 0);
    const Located l = locateAlong(t);
    ASSERT_EQ(l.result, vtcal::kTabletFound);
    ASSERT_EQ(l.location.count, 21);
    std::vector<double> measured, known;
    for (int i = 0; i < 21; ++i) {
        bool inside = false;
        measured.push_back(stepMean(t, l, i, i, inside));
        // A transmissive tablet: density 0.05 per step, the darkest step densest.
        known.push_back(0.05 * (20 - i));
    }
    std::vector<std::pair<double, double>> points;
    ASSERT_EQ(vtcal::TabletCurvePoints(measured, known, true, points), vtcal::kTabletPointsOk);
    ASSERT_EQ(points.size(), 21u);
    const OPXCAL cal = OpxCalCreateIntensity();
    ASSERT_NE(cal, OPXCAL {0});
    std::vector<double> flat;
    for (const auto& p : points) {
        flat.push_back(p.first);
        flat.push_back(p.second);
    }
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, 0, 0, nullptr), 0);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_FIT, 4, 1, nullptr), 0);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, 21, 0, flat.data()), 0);
    std::vector<double> levels, densities(21);
    for (int i = 0; i < 21; ++i)
        levels.push_back(tabletgen::StepLevel(t, i));
    ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, levels.data(), 21, densities.data()), 0);
    // 0.05 per 10 levels: half a level off is 0.0025 in density.
    for (int i = 0; i < 21; ++i)
        EXPECT_NEAR(densities[static_cast<size_t>(i)], 0.05 * (20 - i), 0.0025) << "step " << i + 1;
    OpxCalFreeIntensity(cal);
}

} // namespace
} // namespace caltest
