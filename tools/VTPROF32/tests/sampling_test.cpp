// The profile's samples against scikit-image and numpy: which pixels a line,
// a band, a circle or a free-form path visits, the values there, and what a
// path that cannot be sampled answers.
#include "oracle/sampling_oracle.h"

#include "opxcal.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <set>
#include <utility>

using namespace vtprof;
using proforacle::Ask;
using proforacle::NoRoom;
using proforacle::Oracle;
using proforacle::Prepare;
using proforacle::SameSample;
using proforacle::TestImage;
using proforacle::Words;

namespace {

// The case tables below are laid out for this size. A band {30, 0, 40, 47} ends on the last row,
// {3, 44, 20, 50} runs three rows past it, and x from 64 on is outside. With another size the
// cases would no longer test what their names say.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Serves both as a pixel value and, in Differences, as the filler for an entry that one of the two
// lists lacks.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The types for bands, circles and free-form paths.
const int kTypes[] = {IMC_GRAY, IMC_GRAY16, IMC_FLOAT, IMC_RGB};
// Lines also on 48-bit colour.
const int kLineTypes[] = {IMC_GRAY, IMC_GRAY16, IMC_FLOAT, IMC_RGB, IMC_RGB48};

// NaN pixels of the float images: on the horizontal line, on the vertical
// line and inside the 5-row band.
void PutNaNs(TestImage& im)
{
    // The other types hold integers, which have no NaN.
    if (im.type() != IMC_FLOAT)
        return;
    im.Set(20, 5, 0, kNaN);
    im.Set(7, 20, 0, kNaN);
    im.Set(20, 12, 0, kNaN);
}

// Copies the positions into a vector, so that they can be compared with an oracle list and don't
// depend on the record's buffer.
std::vector<double> Positions(const CoreArray& a)
{
    return {a.data(), a.data() + a.size()};
}

// Copies the values of all channels. A colour record holds them channel after channel, so the
// vector of an RGB profile is three times sampleCount long.
std::vector<double> Values(const ProfileRecord& rec)
{
    return {rec.values.data(), rec.values.data() + rec.values.size()};
}

// Where two sample lists differ, as "i: ours / theirs" words.
std::string Differences(const std::vector<double>& ours, const std::vector<double>& theirs, double tolerance = 0)
{
    // Stops after eight differences, so that a profile wrong from end to end still gives a
    // readable message.
    std::ostringstream s;
    int shown = 0;
    for (size_t i = 0; i < std::max(ours.size(), theirs.size()) && shown < 8; ++i) {
        // Past the end of the shorter list the missing side reads as NaN: with 3 samples of ours
        // against 5 of theirs, entries 3 and 4 are shown as nan / value.
        const double a = i < ours.size() ? ours[i] : kNaN, b = i < theirs.size() ? theirs[i] : kNaN;
        // SameSample goes first because a NaN fails the tolerance comparison whatever the
        // tolerance is. With tolerance 0 the second test passes equal numbers alone.
        if (SameSample(a, b) || std::fabs(a - b) <= tolerance)
            continue;
        s << ' ' << i << ": " << a << " / " << b;
        ++shown;
    }
    return s.str();
}

// The sizes are compared apart from the entries, since a NaN at the end of the longer list could
// pass as equal to the filler in Differences.
bool Same(const std::vector<double>& ours, const std::vector<double>& theirs, double tolerance = 0)
{
    return ours.size() == theirs.size() && Differences(ours, theirs, tolerance).empty();
}

// True if the oracle did not run because no Python was found. If there is a Python but the script
// failed, the answer is false and the ASSERT_TRUE(o.ran) that follows each call fails with the
// script's text, so a broken oracle is not mistaken for a missing one.
bool Skip(const Oracle& o)
{
    return !o.ran && proforacle::Python().empty();
}

// ---- Lines --------------------------------------------------------------------

struct LineCase {
    const char* name;
    // Two end points rather than an ordered box: left, top is where the line was started and
    // right, bottom where it ended. {55, 10, 5, 30} runs from (55, 10) to (5, 30), and left may
    // exceed right.
    RECT line;
};

// Both directions on each axis, slopes on either side of 45 degrees, and lines with pixels outside
// the image. The line through ties falls one row in two columns, 20 rows over 40, so at every
// second column the exact line passes midway between two pixels.
const LineCase kLines[] = {
    {"horizontal", {3, 5, 50, 5}},
    {"vertical", {7, 2, 7, 40}},
    {"vertical drawn upwards", {9, 40, 9, 2}},
    {"30 degrees", {2, 3, 52, 32}},
    {"45 degrees", {1, 1, 40, 40}},
    {"steep upwards", {10, 40, 30, 2}},
    {"right to left", {55, 10, 5, 30}},
    {"right to left through ties", {44, 6, 4, 26}},
    {"leaving the image", {-10, 5, 70, 20}},
    {"leaving at the bottom", {20, 30, 40, 60}},
    {"two pixels", {5, 5, 6, 5}},
};

TEST(ProfileSampling, LinesVisitTheirBresenhamPixelsAndTakeTheImageSamplesThere)
{
    for (const int type : kLineTypes) {
        TestImage im(type, kWidth, kHeight);
        ASSERT_GE(im.handle(), 0);
        // Done before Ask, so that the oracle and the profile work on the same pixels.
        PutNaNs(im);
        std::vector<std::string> questions;
        // One question per line, asked together for the whole image. Answer q belongs to kLines[q]
        // by position alone, so the questions must stay in the order of the table.
        for (const LineCase& c : kLines)
            questions.push_back("line " + Words(c.line));
        const Oracle o = Ask(im, questions);
        if (Skip(o))
            GTEST_SKIP() << "no Python with numpy and scikit-image";
        ASSERT_TRUE(o.ran) << o.text;
        for (size_t q = 0; q < std::size(kLines); ++q) {
            const LineCase& c = kLines[q];
            SCOPED_TRACE(std::string(proforacle::TypeName(type)) + " " + c.name);
            ProfileRecord rec;
            ASSERT_EQ(Prepare(rec, im.handle(), c.line), ProfileFault::None);
            ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
            const std::vector<double>& lx = o.at(int(q), "lx");
            // An ASSERT, because the comparison of ties further down indexes the record's
            // positions by the length of the oracle's lists.
            ASSERT_EQ(size_t(rec.sampleCount), lx.size());
            // From the left end: the relative path runs from left to right.
            EXPECT_TRUE(Same(Positions(rec.xPositions), lx)) << Differences(Positions(rec.xPositions), lx);
            EXPECT_TRUE(Same(Positions(rec.yPositions), o.at(int(q), "ly")))
                << Differences(Positions(rec.yPositions), o.at(int(q), "ly"));
            // No tolerance: a sample is the stored pixel value, without interpolation. For the
            // colour types this covers all three channels.
            EXPECT_TRUE(Same(Values(rec), o.at(int(q), "v"))) << Differences(Values(rec), o.at(int(q), "v"));

            // The pixels visited don't depend on the image type, so one type is enough for this
            // comparison and its printed count.
            if (c.line.left > c.line.right && type == IMC_GRAY) {
                // Drawn from its stored (right) end, the line may take the
                // other pixel where the exact line passes midway between two:
                // the profile is sampled from the left end.  Every such pixel
                // is one step off on the minor axis only.
                std::vector<double> sx = o.at(int(q), "sx"), sy = o.at(int(q), "sy");
                // The oracle's sx and sy begin at the right end; reversed, entry i is the same
                // step along the line as sample i of the record.
                std::reverse(sx.begin(), sx.end());
                std::reverse(sy.begin(), sy.end());
                ASSERT_EQ(sx.size(), lx.size());
                int ties = 0;
                for (size_t i = 0; i < sx.size(); ++i) {
                    const double ddx = std::fabs(sx[i] - rec.xPositions[i]), ddy = std::fabs(sy[i] - rec.yPositions[i]);
                    if (ddx == 0 && ddy == 0)
                        continue;
                    ++ties;
                    // The leftward cases span 50 by 20 and 40 by 20 pixels, so x is the longer
                    // axis and each column is visited once. From (44, 6) to (4, 26) the exact y at
                    // x = 43 is 6.5, and rows 6 and 7 are equally near: y differs by 1, x not at
                    // all. A leftward line steeper than 45 degrees would need the two roles
                    // exchanged.
                    EXPECT_EQ(ddx, 0) << "sample " << i;
                    EXPECT_EQ(ddy, 1) << "sample " << i;
                }
                std::cout << "[ differences ] " << c.name << " " << Words(c.line) << ": " << ties
                          << " pixels differ from draw.line drawn from the stored end (ties; the profile runs from"
                             " the left end)\n";
            }
        }
    }
}

TEST(ProfileSampling, ColourModelZeroIsStoredRgbAndSamplesAsRgb)
{
    TestImage im(IMC_RGB, kWidth, kHeight);
    ProfileRecord rgb, stored;
    // The other record keeps the model it was constructed with, which is what model 0 is compared
    // to.
    stored.colourModel = 0;
    const RECT line {2, 3, 52, 32};
    ASSERT_EQ(Prepare(rgb, im.handle(), line), ProfileFault::None);
    ASSERT_EQ(Prepare(stored, im.handle(), line), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(rgb), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(stored), ProfileFault::None);
    // Plain vector equality would fail on a NaN; it serves here because the image is an RGB one
    // without NaN pixels.
    EXPECT_EQ(Values(rgb), Values(stored));
    EXPECT_EQ(rgb.channels, 3);
}

TEST(ProfileSampling, ColourModelsCountFromOneAndReachTheSamplerAsItsOwn)
{
    // HSV's value is the largest of red, green and blue: numpy's samples
    // tell which model the sampler was given (YIQ, one model further, has
    // no such channel).
    TestImage im(IMC_RGB, kWidth, kHeight);
    const RECT line {2, 3, 52, 32};
    const Oracle o = Ask(im, {"line " + Words(line)});
    if (Skip(o))
        GTEST_SKIP() << "no Python with numpy and scikit-image";
    ASSERT_TRUE(o.ran) << o.text;
    ProfileRecord rec;
    // Set before Prepare, while the oracle is asked for the plain RGB samples of the same line.
    rec.colourModel = kColourHsv;
    ASSERT_EQ(Prepare(rec, im.handle(), line), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    const std::vector<double>& rgb = o.at(0, "v");
    const size_t n = size_t(rec.sampleCount);
    // The channels lie one after the other: n reds, n greens, n blues. The line from x = 2 to 52
    // has 51 samples, so the oracle gives 153 numbers, and the green of sample i is at 51 + i.
    ASSERT_EQ(rgb.size(), 3 * n);
    // The third channel of the record, starting at 2n, must be the largest of the oracle's three.
    // For a pixel (10, 200, 30) that is 200.
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(rec.values[2 * n + i], std::max({rgb[i], rgb[n + i], rgb[2 * n + i]})) << i;
    // A model number of none of the four samples as RGB.
    rec.colourModel = 9;
    // The record is not prepared again: a changed model takes effect at the next ComputeProfile,
    // on the same path and buffers.
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    EXPECT_TRUE(Same(Values(rec), rgb));
}

// ---- Bands ----------------------------------------------------------------------

struct BandCase {
    const char* name;
    // Horizontal combines the rows of the band into one sample per column, Vertical its columns
    // into one sample per row.
    ThickType thick;
    // Both edges belong to the band: {4, 10, 40, 14} is 5 rows high and gives 37 samples.
    RECT band;
};

// Odd and even thicknesses in both directions, then bands that stick out of the image along their
// length or, in the last case, across it. The 4-row band has no exact middle row, which matters
// for the positions checked below.
const BandCase kBands[] = {
    {"5 rows", ThickType::Horizontal, {4, 10, 40, 14}},
    {"11 rows", ThickType::Horizontal, {2, 20, 60, 30}},
    {"4 rows", ThickType::Horizontal, {6, 33, 30, 36}},
    {"5 columns", ThickType::Vertical, {10, 3, 14, 44}},
    {"11 columns", ThickType::Vertical, {30, 0, 40, 47}},
    {"rows wider than the image", ThickType::Horizontal, {-6, 30, 70, 34}},
    {"columns taller than the image", ThickType::Vertical, {50, -3, 54, 52}},
    {"rows below the image's edge", ThickType::Horizontal, {3, 44, 20, 50}},
};

TEST(ProfileSampling, BandsAreTheMeanOrPopulationDeviationOfTheirRowsOrColumns)
{
    for (const int type : kTypes) {
        TestImage im(type, kWidth, kHeight);
        ASSERT_GE(im.handle(), 0);
        PutNaNs(im);
        std::vector<std::string> questions;
        // The direction has to be in the question, since the rectangle alone doesn't tell whether
        // rows or columns are combined.
        for (const BandCase& c : kBands)
            questions.push_back(std::string(c.thick == ThickType::Horizontal ? "hband " : "vband ") + Words(c.band));
        const Oracle o = Ask(im, questions);
        if (Skip(o))
            GTEST_SKIP() << "no Python with numpy and scikit-image";
        ASSERT_TRUE(o.ran) << o.text;
        for (size_t q = 0; q < std::size(kBands); ++q) {
            const BandCase& c = kBands[q];
            for (const ThickFunction f : {ThickFunction::Average, ThickFunction::StdDev}) {
                SCOPED_TRACE(std::string(proforacle::TypeName(type)) + " " + c.name
                    + (f == ThickFunction::Average ? " mean" : " SD"));
                ProfileRecord rec;
                ASSERT_EQ(Prepare(rec, im.handle(), c.band, ProfileGeometry::Line, c.thick, f), ProfileFault::None);
                const bool rows = c.thick == ThickType::Horizontal;
                // The count follows from the band alone and is not cut to the image: {-6, 30, 70,
                // 34} must give 77 samples although the image has 64 columns.
                const int n = rows ? c.band.right - c.band.left + 1 : c.band.bottom - c.band.top + 1;
                ASSERT_EQ(rec.sampleCount, n);
                ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
                const std::vector<double>& want = o.at(int(q), f == ThickFunction::Average ? "mean" : "std");
                // Means and deviations are rounded sums, which may differ in the last digits with
                // the order of the additions; hence 1e-9 here, while counts and positions are
                // compared exactly.
                EXPECT_TRUE(Same(Values(rec), want, 1e-9)) << Differences(Values(rec), want, 1e-9);
                // The positions are those of the middle line.
                for (int i = 0; i < n; ++i) {
                    // The integer division takes the upper or left one of two middle lines. Rows
                    // 33 to 36 give 33 + 3 / 2 = 34.
                    const double x = rows ? c.band.left + i : c.band.left + (c.band.right - c.band.left) / 2;
                    const double y = rows ? c.band.top + (c.band.bottom - c.band.top) / 2 : c.band.top + i;
                    ASSERT_EQ(rec.xPositions[size_t(i)], x) << i;
                    ASSERT_EQ(rec.yPositions[size_t(i)], y) << i;
                }
            }
        }
    }
}

// The sum-of-squares form a·Q - (a·S)² of k equal values v, as the band's
// deviation was once computed.
double SumOfSquaresResidue(double v, int k)
{
    // In exact arithmetic the result is 0: for v = 3 and k = 5, s is 15 and q is 45, and 0.2 · 45
    // - (0.2 · 15)² = 9 - 9. With doubles, a and the products are rounded, and for some v the
    // difference comes out slightly below or above 0.
    double s = 0, q = 0;
    for (int i = 0; i < k; ++i) {
        s += v;
        q += v * v;
    }
    const double a = 1.0 / k;
    return a * q - (a * s) * (a * s);
}

TEST(ProfileSampling, AUniformBandHasDeviationZeroNotNaN)
{
    // Calibrated values are doubles of any digits: for some of them the
    // sum-of-squares form leaves a negative residue, whose square root is
    // NaN.  Find one among the calibrated levels of an 8-bit image.
    TestImage im(IMC_GRAY, kWidth, kHeight);
    const OPXCAL cal = OpxCalCreateIntensity();
    ASSERT_NE(cal, nullptr);
    // Pairs of grey level and calibrated value: 0 maps to 0 and 255 to about 2419. The many digits
    // of the second value make the levels between them doubles that squares and sums must round.
    const double curve[] = {0, 0, 255, 948.6494471372439 * 2.55};
    // The count is in points, not doubles. The function takes a non-const pointer because the same
    // call also reads attributes back, hence the cast.
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, 2, 0, const_cast<double*>(curve)), 0);
    ASSERT_EQ(OpxCalSetIntensity(im.handle(), cal), 0);
    int level = -1;
    double calibrated = 0;
    // Starts at 1 because level 0 is calibrated to 0, whose residue is exactly 0, and stops at the
    // first level with a negative residue.
    for (int v = 1; v < 256 && level < 0; ++v) {
        double in = v, out = 0;
        ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, &in, 1, &out), 0);
        // The 5 must equal the number of rows of the band below, 10 to 14, because the residue
        // depends on how many values are added.
        if (SumOfSquaresResidue(out, 5) < 0) {
            level = v;
            calibrated = out;
        }
    }
    // Without such a level the band would pass with either formula and the test would prove
    // nothing.
    ASSERT_GE(level, 0) << "no calibrated level shows the residue";
    const RECT band {10, 10, 40, 14};
    // Fills with the grey level, not the calibrated value: the calibration attached to the image
    // turns it into that value when the profile is computed.
    im.Fill(band, level);

    ProfileRecord rec;
    ASSERT_EQ(Prepare(rec, im.handle(), band, ProfileGeometry::Line, ThickType::Horizontal, ThickFunction::StdDev),
        ProfileFault::None);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    // Exactly 0 is demanded, and a NaN fails as well because it equals nothing.
    for (size_t i = 0; i < rec.values.size(); ++i)
        EXPECT_EQ(rec.values[i], 0.0) << i;

    // The mean of the same band shows that the zeros above are a deviation and not an empty
    // profile. The record needs no new Prepare, as the function is read when the profile is
    // computed.
    rec.thickFunction = ThickFunction::Average;
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    // A relative tolerance, because adding five equal doubles and dividing may round. It is
    // positive, as the curve rises from 0 and the level is at least 1.
    for (size_t i = 0; i < rec.values.size(); ++i)
        EXPECT_NEAR(rec.values[i], calibrated, 1e-9 * calibrated) << i;

    // Without calibration a uniform 16-bit band at the top level.
    TestImage deep(IMC_GRAY16, kWidth, kHeight);
    const RECT columns {20, 0, 30, 47};
    // Eleven columns of 65535: the squares add up to about 47 billion, far more than 32 bits hold.
    deep.Fill(columns, 65535);
    ProfileRecord top;
    ASSERT_EQ(Prepare(top, deep.handle(), columns, ProfileGeometry::Line, ThickType::Vertical, ThickFunction::StdDev),
        ProfileFault::None);
    ASSERT_EQ(ComputeProfile(top), ProfileFault::None);
    for (size_t i = 0; i < top.values.size(); ++i)
        EXPECT_EQ(top.values[i], 0.0) << i;

    // Detached first, so that the image is not left pointing to a freed calibration.
    OpxCalSetIntensity(im.handle(), nullptr);
    OpxCalFreeIntensity(cal);
}

TEST(ProfileSampling, IntensityCalibrationGivesCalibratedValuesAndItsRange)
{
    TestImage im(IMC_GRAY, kWidth, kHeight);
    const OPXCAL cal = OpxCalCreateIntensity();
    ASSERT_NE(cal, nullptr);
    // Three points, (0, 10), (128, 40) and (255, 1000), so the curve is far from a straight line,
    // and a mere scaling of the grey levels could not give the expected values.
    const double curve[] = {0, 10, 128, 40, 255, 1000};
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, 3, 0, const_cast<double*>(curve)), 0);
    ASSERT_EQ(OpxCalSetIntensity(im.handle(), cal), 0);
    const RECT line {2, 3, 52, 32};
    const Oracle o = Ask(im, {"line " + Words(line)});
    if (Skip(o))
        GTEST_SKIP() << "no Python with numpy and scikit-image";
    ASSERT_TRUE(o.ran) << o.text;
    std::vector<double> want = o.at(0, "v");
    // Converts the oracle's grey levels in place, input and output being the same array. The
    // oracle knows only the stored pixels; the calibrated expectation comes from the calibration
    // itself.
    ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, want.data(), LONG(want.size()), want.data()), 0);
    double low = 0, high = 0;
    // The range is asked from the calibration and not taken from the curve's end points.
    OpxCalIntensityAttr(cal, OPXCAL_IN_OUT_LOW, 0, 0, &low);
    OpxCalIntensityAttr(cal, OPXCAL_IN_OUT_HIGH, 0, 0, &high);

    ProfileRecord rec;
    ASSERT_EQ(Prepare(rec, im.handle(), line), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    EXPECT_TRUE(Same(Values(rec), want)) << Differences(Values(rec), want);
    EXPECT_EQ(rec.valueLow, low);
    EXPECT_EQ(rec.valueHigh, high);

    // The calibration stays attached to the image; this switch alone must bring back the stored
    // grey levels, and with them the range that the image reports for itself.
    rec.intensityCalibration = false;
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    EXPECT_TRUE(Same(Values(rec), o.at(0, "v")));
    double range[2] = {0, 0};
    ASSERT_EQ(CorImgControl(im.handle(), COR_CTL_INTENSITY_RANGE, 0, 0, range), 0);
    EXPECT_EQ(rec.valueLow, range[0]);
    EXPECT_EQ(rec.valueHigh, range[1]);

    OpxCalSetIntensity(im.handle(), nullptr);
    OpxCalFreeIntensity(cal);
}

// ---- Circles --------------------------------------------------------------------

struct CircleCase {
    const char* name;
    RECT box;
    // The box includes both edges, so a radius r belongs to a box 2r + 1 pixels wide: {10, 10, 30,
    // 30} is 21 pixels wide around (20, 20).
    int radius; // of the matching draw.circle_perimeter, 0 for ellipses
};

// All boxes have an odd number of pixels on both sides, so their centres fall on a pixel. The last
// one is centred at (2, 2), and a good part of its outline lies outside the image.
const CircleCase kCircles[] = {
    {"circle of radius 10", {10, 10, 30, 30}, 10},
    {"circle of radius 3", {40, 20, 46, 26}, 3},
    {"upright ellipse 21 x 41", {5, 2, 25, 42}, 0},
    {"lying ellipse 41 x 21", {2, 10, 42, 30}, 0},
    {"circle over the image's corner", {-8, -8, 12, 12}, 10},
};

TEST(ProfileSampling, CirclesSampleTheOutlineOfTheInscribedEllipse)
{
    for (const int type : kTypes) {
        TestImage im(type, kWidth, kHeight);
        ASSERT_GE(im.handle(), 0);
        // Unlike the lines, the profiles are computed before the oracle is asked, because the
        // question contains the outline's own points. The records are kept until the answers are
        // there.
        std::vector<ProfileRecord> recs(std::size(kCircles));
        std::vector<std::string> questions;
        for (size_t i = 0; i < std::size(kCircles); ++i) {
            const CircleCase& c = kCircles[i];
            SCOPED_TRACE(c.name);
            ASSERT_EQ(Prepare(recs[i], im.handle(), c.box, ProfileGeometry::Circle), ProfileFault::None);
            ASSERT_EQ(ComputeProfile(recs[i]), ProfileFault::None);
            std::ostringstream points;
            // The oracle is asked for the values at exactly these points, in this order, so the
            // first check is of the values alone; the shape of the outline is checked separately
            // below.
            points << "points";
            for (int k = 0; k < recs[i].sampleCount; ++k)
                points << ' ' << recs[i].xPositions[size_t(k)] << ' ' << recs[i].yPositions[size_t(k)];
            questions.push_back(points.str());
            const int cx = (c.box.left + c.box.right) / 2, cy = (c.box.top + c.box.bottom) / 2;
            // Each case asks two questions, so case i finds its values at 2i and its circle at 2i
            // + 1. An ellipse asks for a circle too, of radius 1, to keep that numbering; its
            // answer is not read.
            questions.push_back("circle " + std::to_string(cx) + ' ' + std::to_string(cy) + ' '
                + std::to_string(std::max(c.radius, 1)));
        }
        const Oracle o = Ask(im, questions);
        if (Skip(o))
            GTEST_SKIP() << "no Python with numpy and scikit-image";
        ASSERT_TRUE(o.ran) << o.text;
        for (size_t i = 0; i < std::size(kCircles); ++i) {
            const CircleCase& c = kCircles[i];
            const ProfileRecord& rec = recs[i];
            SCOPED_TRACE(std::string(proforacle::TypeName(type)) + " " + c.name);
            EXPECT_TRUE(Same(Values(rec), o.at(int(2 * i), "v"))) << Differences(Values(rec), o.at(int(2 * i), "v"));
            // One closed chain of distinct 8-neighbours around the box.
            std::set<std::pair<int, int>> ours;
            for (int k = 0; k < rec.sampleCount; ++k) {
                const int x = int(rec.xPositions[size_t(k)]), y = int(rec.yPositions[size_t(k)]);
                // The insertion fails when the pixel is already in the set, so an outline that
                // visits a pixel twice is caught at the second visit.
                EXPECT_TRUE(ours.insert({x, y}).second) << "pixel (" << x << ", " << y << ") twice";
                EXPECT_GE(x, c.box.left);
                EXPECT_LE(x, c.box.right);
                EXPECT_GE(y, c.box.top);
                EXPECT_LE(y, c.box.bottom);
                // The remainder joins the last sample to the first, so the gap between the two
                // ends is checked like the others and the chain must be closed.
                const size_t next = size_t((k + 1) % rec.sampleCount);
                // The larger of the two steps may be at most 1, which makes the next pixel one of
                // the eight around this one. A step of 0 would be a repeated pixel, caught by the
                // set.
                EXPECT_LE(std::max(std::fabs(rec.xPositions[next] - x), std::fabs(rec.yPositions[next] - y)), 1.0) << k;
            }
            if (c.radius == 0 || type != IMC_GRAY)
                continue;
            // Against Bresenham's circle of the same radius: the outline is
            // the boundary of the pixels whose centres lie inside the ellipse
            // of axes w and h (radius r + 1/2), traced 8-connected, so its
            // points lie within one pixel of the circle's and it may take a
            // corner pixel the circle steps over, or leave one out.
            const std::vector<double>& px = o.at(int(2 * i + 1), "px");
            const std::vector<double>& py = o.at(int(2 * i + 1), "py");
            std::set<std::pair<int, int>> theirs;
            for (size_t k = 0; k < px.size(); ++k)
                theirs.insert({int(px[k]), int(py[k])});
            // True if p or one of its eight neighbours is in the set.
            auto near = [](const std::set<std::pair<int, int>>& set, std::pair<int, int> p) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (set.count({p.first + dx, p.second + dy}))
                            return true;
                return false;
            };
            // Compared both ways. An outline that covers just a part of the circle would pass the
            // first loop, each of its pixels being near the circle; the second loop finds the
            // circle's pixels that have none of ours near them.
            int onlyOurs = 0, onlyTheirs = 0;
            for (const auto& p : ours)
                if (!theirs.count(p)) {
                    ++onlyOurs;
                    EXPECT_TRUE(near(theirs, p)) << p.first << ", " << p.second;
                }
            for (const auto& p : theirs)
                if (!ours.count(p)) {
                    ++onlyTheirs;
                    EXPECT_TRUE(near(ours, p)) << p.first << ", " << p.second;
                }
            // The counts are printed but not tested, since the two shapes may differ by single
            // corner pixels.
            std::cout << "[ differences ] " << c.name << ": " << ours.size() << " outline pixels, " << theirs.size()
                      << " of circle_perimeter; " << onlyOurs << " only in the outline, " << onlyTheirs
                      << " only in circle_perimeter (the outline traces the boundary of the inscribed ellipse's"
                         " pixels, radius r + 1/2; circle_perimeter is Bresenham's circle of radius r)\n";
        }
    }
}

TEST(ProfileSampling, EllipseAxesFollowTheLongerSideOfTheBox)
{
    // A 21 x 41 box holds an upright ellipse (major 41 at 1.57 radians), a
    // 41 x 21 box a lying one: the same outline turned a quarter.
    TestImage im(IMC_GRAY, 100, 100);
    // The image is larger than in the other tests because the boxes reach down to row 60 and would
    // leave one of 48 rows.
    ProfileRecord upright, lying;
    ASSERT_EQ(Prepare(upright, im.handle(), {30, 20, 50, 60}, ProfileGeometry::Circle), ProfileFault::None);
    ASSERT_EQ(Prepare(lying, im.handle(), {20, 30, 60, 50}, ProfileGeometry::Circle), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(upright), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(lying), ProfileFault::None);
    // Width and height of the outline in pixels. The 1 is added because both end pixels count: x
    // from 30 to 50 is 21 pixels.
    auto extent = [](const ProfileRecord& r) {
        const auto [x0, x1] = std::minmax_element(r.xPositions.data(), r.xPositions.data() + r.sampleCount);
        const auto [y0, y1] = std::minmax_element(r.yPositions.data(), r.yPositions.data() + r.sampleCount);
        return std::pair<double, double>(*x1 - *x0 + 1, *y1 - *y0 + 1);
    };
    EXPECT_EQ(extent(upright), std::make_pair(21.0, 41.0));
    EXPECT_EQ(extent(lying), std::make_pair(41.0, 21.0));
    // The two outlines may differ by a few pixels at their corners, so the counts need not be
    // equal.
    EXPECT_NEAR(upright.sampleCount, lying.sampleCount, 4);
}

// ---- Free-form paths ------------------------------------------------------------

std::string PathWords(const std::vector<POINT>& v)
{
    // The vertices (0, 0), (10, 0), (10, 10) become "path 0 0 10 0 10 10".
    std::ostringstream s;
    s << "path";
    for (const POINT& p : v)
        s << ' ' << p.x << ' ' << p.y;
    return s.str();
}

TEST(ProfileSampling, FreeFormPathsAreTheirSegmentsJoinedEndToStart)
{
    // 31999 vertices is what the mouse may add; the path's 180000 samples
    // are more than a 16-bit count holds.
    std::vector<POINT> many;
    // x stays within 5 to 54 and y within 5 to 44, so the whole path is inside the image. Among 50
    // vertices, 47 steps go 3 pixels to the right and 3 jump back by 47, about 282 samples, which
    // gives some 180000 for the whole path.
    for (int i = 0; i < 31999; ++i)
        many.push_back({5 + (i * 3) % 50, 5 + (i / 17) % 40});
    // The doubled vertex makes a segment without length between two ordinary ones.
    const std::vector<std::pair<const char*, std::vector<POINT>>> cases = {
        {"three vertices", {{0, 0}, {10, 0}, {10, 10}}},
        {"leaving the image", {{-5, 10}, {30, 20}, {70, 40}, {60, 2}}},
        {"doubled vertex", {{3, 3}, {20, 9}, {20, 9}, {40, 30}}},
        {"31999 vertices", many},
    };
    for (const int type : kTypes) {
        TestImage im(type, kWidth, kHeight);
        PutNaNs(im);
        std::vector<std::string> questions;
        for (const auto& c : cases)
            questions.push_back(PathWords(c.second));
        const Oracle o = Ask(im, questions);
        if (Skip(o))
            GTEST_SKIP() << "no Python with numpy and scikit-image";
        // The text is cut because the answers list hundreds of thousands of numbers.
        ASSERT_TRUE(o.ran) << o.text.substr(0, 2000);
        for (size_t q = 0; q < cases.size(); ++q) {
            SCOPED_TRACE(std::string(proforacle::TypeName(type)) + " " + cases[q].first);
            ProfileRecord rec;
            // Must be set before SetProfilePath, which otherwise would take the rectangle as a
            // line instead of using the vertices.
            rec.geometry = ProfileGeometry::FreeForm;
            ASSERT_EQ(SetProfileImage(rec, im.handle()), ProfileFault::None);
            const std::vector<POINT>& v = cases[q].second;
            ASSERT_EQ(SetFreeFormVertices(rec, v.data(), int(v.size())), ProfileFault::None);
            EXPECT_EQ(rec.freeFormState, FreeFormState::Complete);
            // Starts empty and is filled by SetProfilePath; for this geometry the input is the
            // vertices stored in the record by the call above.
            RECT path {};
            ASSERT_EQ(SetProfilePath(rec, path), ProfileFault::None);
            // The path becomes the vertices' bounding rectangle.
            LONG x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
            for (const POINT& p : v) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            EXPECT_EQ(Words(path), Words({x0, y0, x1, y1}));
            EXPECT_EQ(Words(rec.path), Words(path));
            ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
            ASSERT_EQ(size_t(rec.sampleCount), o.at(int(q), "px").size());
            EXPECT_TRUE(Same(Positions(rec.xPositions), o.at(int(q), "px")));
            EXPECT_TRUE(Same(Positions(rec.yPositions), o.at(int(q), "py")));
            EXPECT_TRUE(Same(Values(rec), o.at(int(q), "v"))) << Differences(Values(rec), o.at(int(q), "v"));
            if (q == 0) {
                // The first segment gives the 10 pixels from (0, 0) to (9, 0), the second the 11
                // from (10, 0) to (10, 10). The shared vertex counts once, or there would be 22.
                EXPECT_EQ(rec.sampleCount, 21);
            }
            // The pixels don't depend on the image type, so this comparison is made for one type.
            if (type == IMC_GRAY) {
                // Against the segments drawn whole by draw.line and cut at
                // their end points: an inner segment is walked with its
                // longer axis one pixel short, so near a vertex it may take
                // the neighbouring pixel on the shorter axis.
                const std::vector<double>& dx = o.at(int(q), "dx");
                const std::vector<double>& dy = o.at(int(q), "dy");
                ASSERT_EQ(dx.size(), size_t(rec.sampleCount));
                int differ = 0;
                for (size_t i = 0; i < dx.size(); ++i) {
                    const double ex = std::fabs(dx[i] - rec.xPositions[i]), ey = std::fabs(dy[i] - rec.yPositions[i]);
                    if (ex == 0 && ey == 0)
                        continue;
                    ++differ;
                    // A step of one pixel on either axis is accepted. More would mean that the two
                    // lists have run out of step, for instance by a vertex counted twice.
                    EXPECT_LE(std::max(ex, ey), 1.0) << i;
                }
                std::cout << "[ differences ] free-form " << cases[q].first << ": " << differ << " of "
                          << rec.sampleCount
                          << " pixels differ from draw.line segments drawn whole (an inner segment is walked to"
                             " the pixel before its end point)\n";
            }
        }
    }
}

// ---- Paths that cannot be sampled ------------------------------------------------

TEST(ProfileSampling, PathsThatGiveNoProfileAreRefusedAndTheOldPathStays)
{
    TestImage im(IMC_GRAY16, kWidth, kHeight);
    struct Refusal {
        const char* name;
        ProfileGeometry geometry;
        ThickType thick;
        RECT path;
        ProfileFault fault;
    };
    // The limits behind the cases: a profile needs two samples, so a single pixel is refused for a
    // line and for a circle; a path may leave the image but not lie wholly outside it; and
    // {-40000, 0, 10, 4} is 40011 columns wide, beyond the 32767 a band may have.
    const Refusal refusals[] = {
        {"line of one pixel", ProfileGeometry::Line, ThickType::Normal, {5, 5, 5, 5}, ProfileFault::TooFewSamples},
        {"line wholly outside", ProfileGeometry::Line, ThickType::Normal, {100, 100, 120, 100},
            ProfileFault::AreaNotOpened},
        {"line left of the image", ProfileGeometry::Line, ThickType::Normal, {-30, 5, -2, 9},
            ProfileFault::AreaNotOpened},
        {"circle of radius 0", ProfileGeometry::Circle, ThickType::Normal, {10, 10, 10, 10},
            ProfileFault::TooFewSamples},
        {"band wider than 32767", ProfileGeometry::Line, ThickType::Horizontal, {-40000, 0, 10, 4},
            ProfileFault::BadBand},
        {"band wholly outside", ProfileGeometry::Line, ThickType::Vertical, {70, 0, 75, 40},
            ProfileFault::AreaNotOpened},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        ProfileRecord rec;
        RECT remembered {1, 2, 3, 4};
        RECT good {2, 3, 52, 32};
        ASSERT_EQ(SetProfileImage(rec, im.handle()), ProfileFault::None);
        // On success the remembered rectangle is overwritten with the new path, here from {1, 2,
        // 3, 4} to the good line. After a refusal it must still hold that line.
        ASSERT_EQ(SetProfilePath(rec, good, &remembered), ProfileFault::None);
        EXPECT_EQ(Words(remembered), Words(good));
        ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
        // A copy, to be compared after the refusal with whatever the record's buffer then holds.
        const std::vector<double> before = Values(rec);
        const int n = rec.sampleCount;
        // Geometry and thickness are fields of the record that SetProfilePath reads, so they are
        // changed before the call. The refusal is then tested on a record that already has a
        // complete profile.
        rec.geometry = r.geometry;
        rec.thickType = r.thick;
        // SetProfilePath takes the rectangle by reference and may write to it, so it gets a copy
        // of the table's entry.
        RECT bad = r.path;
        EXPECT_EQ(SetProfilePath(rec, bad, &remembered), r.fault);
        EXPECT_NE(std::string(ProfileFaultText(r.fault)), "");
        EXPECT_EQ(Words(rec.path), Words(good));
        EXPECT_EQ(Words(remembered), Words(good));
        EXPECT_EQ(rec.sampleCount, n);
        EXPECT_EQ(Values(rec), before);
    }

    // Free-form paths of 0 and 1 vertex, and more vertices than the record
    // holds.
    ProfileRecord rec;
    rec.geometry = ProfileGeometry::FreeForm;
    ASSERT_EQ(SetProfileImage(rec, im.handle()), ProfileFault::None);
    RECT path {};
    // No vertices have been stored yet.
    EXPECT_EQ(SetProfilePath(rec, path), ProfileFault::TooFewVertices);
    const POINT one {4, 4};
    // A single vertex is accepted for storing; that it makes no path is found by SetProfilePath,
    // which asks for at least two.
    ASSERT_EQ(SetFreeFormVertices(rec, &one, 1), ProfileFault::None);
    EXPECT_EQ(SetProfilePath(rec, path), ProfileFault::TooFewVertices);
    std::vector<POINT> tooMany(size_t(kMaxVertices) + 1, POINT {1, 1});
    // One vertex above the limit refuses the whole list instead of storing its beginning, so the
    // single vertex from before is still there.
    EXPECT_EQ(SetFreeFormVertices(rec, tooMany.data(), int(tooMany.size())), ProfileFault::TooManyVertices);
    EXPECT_EQ(rec.freeForm.size(), 1u);
    // Now exactly kMaxVertices, the largest list that is accepted.
    tooMany.pop_back();
    EXPECT_EQ(SetFreeFormVertices(rec, tooMany.data(), int(tooMany.size())), ProfileFault::None);
    EXPECT_EQ(rec.freeForm.size(), size_t(kMaxVertices));

    // 20000 strokes of 30000 pixels: 600 million samples, whose values take
    // more bytes than one block of the core can be asked for (a size cut to
    // 32 bits would give a block the samples overrun).
    std::vector<POINT> strokes;
    // Vertices alternate between x = 0 and x = 30000 on row 0, so 20001 of them make 20000
    // strokes. At 8 bytes a sample the values need about 4.8 billion bytes; cut to 32 bits that
    // would be about 505 million.
    for (int i = 0; i < 20001; ++i)
        strokes.push_back({i % 2 ? 30000 : 0, 0});
    ASSERT_EQ(SetFreeFormVertices(rec, strokes.data(), int(strokes.size())), ProfileFault::None);
    EXPECT_EQ(SetProfilePath(rec, path), ProfileFault::NoMemory);
    // This record never had an accepted path, so what must be kept after the refusal is its empty
    // state.
    EXPECT_EQ(rec.sampleCount, 0);
    EXPECT_TRUE(rec.values.empty());
}

TEST(ProfileSampling, AProfileWithoutImageHasZeroValues)
{
    TestImage im(IMC_GRAY, kWidth, kHeight);
    im.Fill({0, 0, kWidth - 1, kHeight - 1}, 200);
    ProfileRecord rec;
    ASSERT_EQ(Prepare(rec, im.handle(), {2, 3, 52, 32}), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    // The values are known to be 200 first, so the zeros checked later come from clearing and not
    // from a buffer that was never filled.
    ASSERT_EQ(rec.values[0], 200.0);
    // Taking the image away is no fault in itself and leaves the path and the size of the buffers;
    // it is ComputeProfile that reports NoImage and sets the values to 0.
    ASSERT_EQ(SetProfileImage(rec, -1), ProfileFault::None);
    EXPECT_EQ(ComputeProfile(rec), ProfileFault::NoImage);
    for (size_t i = 0; i < rec.values.size(); ++i)
        ASSERT_EQ(rec.values[i], 0.0) << i;
}

// An image whose area can no longer be opened on the path (the window now
// shows a smaller frame): the profile is cleared and the answer says why,
// instead of the old path's samples shown under the new one.
TEST(ProfileSampling, APathOutsideTheNewImageClearsTheValuesAndReports)
{
    TestImage big(IMC_GRAY, kWidth, kHeight), small(IMC_GRAY, 16, 16);
    big.Fill({0, 0, kWidth - 1, kHeight - 1}, 99);
    // The same rectangle once as a slanted line and once as a band of 15 rows, so that clearing is
    // tested for both ways of sampling.
    for (const ThickType thick : {ThickType::Normal, ThickType::Horizontal}) {
        ProfileRecord rec;
        ASSERT_EQ(Prepare(rec, big.handle(), {40, 30, 60, 44}, ProfileGeometry::Line, thick), ProfileFault::None);
        ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
        ASSERT_EQ(rec.values[0], 99.0);
        // Changing the image succeeds although columns 40 to 60 lie outside a 16 x 16 image: the
        // path is not tested against the new image until the profile is computed.
        ASSERT_EQ(SetProfileImage(rec, small.handle()), ProfileFault::None);
        EXPECT_EQ(ComputeProfile(rec), ProfileFault::AreaNotOpened);
        // The wording itself is fixed here, so a change of the text has to be made in both places.
        EXPECT_EQ(
            std::string(ProfileFaultText(ProfileFault::AreaNotOpened)), "the profile path lies outside the image");
        for (size_t i = 0; i < rec.values.size(); ++i)
            ASSERT_EQ(rec.values[i], 0.0) << i;
    }
}

TEST(ProfileSampling, ABandWithoutMemoryForItsSumsReportsInsteadOfShowingZeros)
{
    TestImage im(IMC_GRAY16, kWidth, kHeight);
    ProfileRecord rec;
    const RECT band {4, 10, 40, 14};
    ASSERT_EQ(Prepare(rec, im.handle(), band, ProfileGeometry::Line, ThickType::Horizontal), ProfileFault::None);
    // Computed once with memory available, so that the zeros below replace real samples.
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    {
        // Lets allocations fail for as long as it lives; the inner block ends that before the last
        // computation.
        const NoRoom noRoom;
        EXPECT_EQ(ComputeProfile(rec), ProfileFault::NoMemory);
        for (size_t i = 0; i < rec.values.size(); ++i)
            ASSERT_EQ(rec.values[i], 0.0) << i;
        // A path of another count needs new buffers: refused, the old
        // path and buffers kept.
        RECT wider {4, 10, 50, 14};
        EXPECT_EQ(SetProfilePath(rec, wider), ProfileFault::NoMemory);
        EXPECT_EQ(Words(rec.path), Words(band));
        // The old band from x = 4 to 40 has 37 samples, the refused one up to 50 would have 47.
        // Path, count and buffer must all still be those of the old band.
        EXPECT_EQ(rec.sampleCount, 37);
        EXPECT_EQ(rec.values.size(), 37u);
    }
    // With memory back, the same record computes again without a new Prepare, so the failure left
    // it usable.
    EXPECT_EQ(ComputeProfile(rec), ProfileFault::None);
}

// ---- Counts, cursors, reference ------------------------------------------------

TEST(ProfileSampling, ANewCountResetsTheCursorsAndSwitchesTheCopiesOff)
{
    TestImage im(IMC_GRAY, kWidth, kHeight);
    ProfileRecord rec;
    ASSERT_EQ(Prepare(rec, im.handle(), {0, 0, 24, 0}), ProfileFault::None);
    ASSERT_EQ(rec.sampleCount, 25);
    // With 25 samples, numbered 0 to 24, the cursors start two samples in from either end; with
    // the 7 samples further down they start on the ends, 0 and 6.
    EXPECT_EQ(rec.cursorX1, 2);
    EXPECT_EQ(rec.cursorX2, 22);
    // The profile is computed before the reference and the frozen copy are switched on, so that
    // there are values to copy.
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    SetReference(rec, true);
    SetFreeze(rec, true);
    EXPECT_TRUE(rec.referenceOn);
    EXPECT_TRUE(rec.freezeOn);
    EXPECT_EQ(Words(rec.referencePath), Words({0, 0, 24, 0}));

    // The same count keeps them and the cursors.
    rec.cursorX1 = 5;
    rec.cursorX2 = 7;
    // Another row but again 25 samples: what counts is the number of samples, not the place of the
    // path, because a copy can be compared sample by sample with a profile of equal length.
    RECT same {0, 3, 24, 3};
    ASSERT_EQ(SetProfilePath(rec, same), ProfileFault::None);
    EXPECT_TRUE(rec.referenceOn);
    EXPECT_TRUE(rec.freezeOn);
    EXPECT_EQ(rec.cursorX1, 5);
    EXPECT_EQ(rec.cursorX2, 7);

    // A cursor beyond the new count, and equal cursors, are reset.
    RECT shorter {0, 0, 6, 0};
    // Seven samples end at index 6, so the second cursor at 7 would point past the values, and the
    // copies of 25 samples no longer fit.
    ASSERT_EQ(SetProfilePath(rec, shorter), ProfileFault::None);
    EXPECT_FALSE(rec.referenceOn);
    EXPECT_FALSE(rec.freezeOn);
    EXPECT_EQ(rec.cursorX1, 0);
    EXPECT_EQ(rec.cursorX2, 6);
    // The path that follows has 7 samples again, so the reset can come only from the two cursors
    // being equal, not from a new count.
    rec.cursorX1 = rec.cursorX2 = 3;
    RECT again {0, 1, 6, 1};
    ASSERT_EQ(SetProfilePath(rec, again), ProfileFault::None);
    EXPECT_EQ(rec.cursorX1, 0);
    EXPECT_EQ(rec.cursorX2, 6);
}

TEST(ProfileSampling, WithTheReferenceOnTheValuesAreDifferencesFromIt)
{
    TestImage im(IMC_GRAY, kWidth, kHeight);
    const RECT first {3, 5, 50, 5}, second {3, 9, 50, 9};
    const Oracle o = Ask(im, {"line " + Words(first), "line " + Words(second)});
    if (Skip(o))
        GTEST_SKIP() << "no Python with numpy and scikit-image";
    ASSERT_TRUE(o.ran) << o.text;
    ProfileRecord rec;
    ASSERT_EQ(Prepare(rec, im.handle(), first), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    // Taken before the reference is switched on, as the range of the plain values.
    const double low = rec.valueLow, high = rec.valueHigh;
    // The reference is the profile just computed, so computing the same row again subtracts it
    // from itself.
    SetReference(rec, true);

    // The same profile: all 0, the range unchanged (0 lies inside it).
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    for (size_t i = 0; i < rec.values.size(); ++i)
        ASSERT_EQ(rec.values[i], 0.0);
    EXPECT_EQ(rec.valueLow, low);
    EXPECT_EQ(rec.valueHigh, high);

    // Another row of the same count: the differences, the range widened
    // down to the smallest.
    RECT next = second;
    // Both rows run from x = 3 to 50, 48 samples each. With another count the reference would be
    // switched off and the values would be plain ones again.
    ASSERT_EQ(SetProfilePath(rec, next), ProfileFault::None);
    ASSERT_TRUE(rec.referenceOn);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    const std::vector<double>& a = o.at(0, "v");
    const std::vector<double>& b = o.at(1, "v");
    ASSERT_EQ(a.size(), rec.values.size());
    // Starts at 0 because the range is only ever widened downwards here: positive differences must
    // not raise its lower end.
    double smallest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Exact, as the difference of two whole grey levels has no rounding. Levels 40 now and 100
        // in the reference give -60.
        EXPECT_EQ(rec.values[i], b[i] - a[i]) << i;
        smallest = std::min(smallest, b[i] - a[i]);
    }
    // Makes sure that some sample is darker than its reference, without which the check of the
    // lower end would not show any widening.
    ASSERT_LT(smallest, 0);
    EXPECT_EQ(rec.valueLow, smallest);
    // The upper end stays, since a difference of two grey levels that are not negative cannot
    // exceed the larger of them.
    EXPECT_EQ(rec.valueHigh, high);
}

} // namespace
