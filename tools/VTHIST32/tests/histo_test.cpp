// The histogram's bins, counts and statistics against numpy: the bins of
// every pixel type, the counts of every image class with and without an
// area of interest and in every colour model, the cumulative view, the
// statistics and those between the range cursors, the calibrated axis,
// bin counts at and past the limits, and an area that cannot be opened.
#include "histo.h"
#include "oracle/histo_oracle.h"

#include "opxcal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vthist;
using histooracle::Answer;
using histooracle::AskNumpy;
using histooracle::HistoImage;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

#define NEED_NUMPY()                                                                                                   \
    do {                                                                                                               \
        if (!histooracle::HaveNumpy())                                                                                 \
            GTEST_SKIP() << "/usr/bin/python3 with numpy is needed for the oracle";                                    \
    } while (0)

void ExpectNear(double ours, double theirs, const std::string& what)
{
    EXPECT_NEAR(ours, theirs, 1e-9 * std::max(1.0, std::fabs(theirs))) << what;
}

// The record of `im` with `bins` bins (0: the default) and its histogram.
HistoFault Counted(
    HistogramRecord& rec, const HistoImage& im, uint32_t bins = 0, LabelPosition position = LabelPosition::Centre)
{
    if (InitHistogramRecord(rec, im.handle()) != HistoFault::None)
        return HistoFault::NoImage;
    if (bins != 0 && bins != rec.binCount) {
        HistoFault f = HistoFault::None;
        SetBinCount(rec, bins, position, &f);
        return f;
    }
    rec.labelPosition = position;
    const HistoFault f = ComputeHistogram(rec);
    ComputeHistogramStats(rec);
    return f;
}

std::vector<double> AllCounts(const HistogramRecord& rec)
{
    return {rec.counts.data(), rec.counts.data() + size_t(rec.binCount) * size_t(rec.channels)};
}

// ---- Bins -------------------------------------------------------------------

struct DefaultBinsCase {
    const char* name;
    int type;
    double low, high; // float images: the intensity range
    uint32_t bins;
};

class DefaultBins : public testing::TestWithParam<DefaultBinsCase> { };

TEST_P(DefaultBins, FollowThePixelType)
{
    const DefaultBinsCase& c = GetParam();
    HistoImage im(c.type, 4, 3);
    if (c.type == IMC_FLOAT) {
        double range[2] = {c.low, c.high};
        ASSERT_EQ(CorImgControl(im.handle(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
    }
    EXPECT_EQ(DefaultBinCount(c.type, im.handle()), c.bins);
    HistogramRecord rec;
    ASSERT_EQ(InitHistogramRecord(rec, im.handle()), HistoFault::None);
    EXPECT_EQ(rec.binCount, c.bins);
    EXPECT_EQ(rec.channels, histooracle::ChannelsOf(c.type));
    EXPECT_EQ(rec.counts.size(), size_t(c.bins) * size_t(rec.channels));
    EXPECT_EQ(rec.binValues.size(), c.bins);
}

INSTANTIATE_TEST_SUITE_P(Types, DefaultBins,
    testing::Values(DefaultBinsCase {"bilevel", IMC_BILEVEL, 0, 0, 2}, DefaultBinsCase {"gray8", IMC_GRAY, 0, 0, 256},
        DefaultBinsCase {"palette", IMC_PALETTE, 0, 0, 256}, DefaultBinsCase {"rgb", IMC_RGB, 0, 0, 256},
        DefaultBinsCase {"gray12", IMC_GRAY12, 0, 0, 4096}, DefaultBinsCase {"rgb36", IMC_RGB36, 0, 0, 4096},
        DefaultBinsCase {"gray16", IMC_GRAY16, 0, 0, 65536}, DefaultBinsCase {"rgb48", IMC_RGB48, 0, 0, 65536},
        DefaultBinsCase {"float_0_1", IMC_FLOAT, 0, 1, 256}, DefaultBinsCase {"float_0_255", IMC_FLOAT, 0, 255, 256},
        DefaultBinsCase {"float_0_256", IMC_FLOAT, 0, 256, 4096},
        DefaultBinsCase {"float_0_4095", IMC_FLOAT, 0, 4095, 4096},
        DefaultBinsCase {"float_0_4096", IMC_FLOAT, 0, 4096, 65536},
        DefaultBinsCase {"float_one_value", IMC_FLOAT, 3, 3, 256},
        DefaultBinsCase {"float_huge", IMC_FLOAT, -1e300, 1e300, 65536},
        DefaultBinsCase {"float_nan", IMC_FLOAT, 0, kNaN, 65536}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultBinsWithoutImage, FloatTakesTheMostAndUnknownTypesNone)
{
    EXPECT_EQ(DefaultBinCount(IMC_FLOAT, -1), 65536u);
    EXPECT_EQ(DefaultBinCount(7, -1), 0u);
    EXPECT_EQ(DefaultBinCount(42, -1), 0u);
}

struct BinValuesCase {
    const char* name;
    int type;
    uint32_t bins;
    LabelPosition position;
    double first, step; // the X value of bin 0 and the distance between bins
};

class BinValues : public testing::TestWithParam<BinValuesCase> { };

TEST_P(BinValues, StartAndStepAsTheTypeSays)
{
    const BinValuesCase& c = GetParam();
    HistoImage im(c.type, 5, 4);
    HistogramRecord rec;
    ASSERT_EQ(Counted(rec, im, c.bins, c.position), HistoFault::None);
    ASSERT_EQ(rec.binCount, c.bins);
    for (uint32_t i = 0; i < c.bins; ++i)
        ASSERT_NEAR(rec.binValues[i], c.first + c.step * i, 1e-9) << "bin " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, BinValues,
    testing::Values(BinValuesCase {"gray8_256_centre", IMC_GRAY, 256, LabelPosition::Centre, 0, 1},
        BinValuesCase {"gray8_256_left", IMC_GRAY, 256, LabelPosition::Left, 0, 1},
        BinValuesCase {"gray8_64_centre", IMC_GRAY, 64, LabelPosition::Centre, 1.5, 4},
        BinValuesCase {"gray8_64_left", IMC_GRAY, 64, LabelPosition::Left, 0, 4},
        BinValuesCase {"rgb_64_centre", IMC_RGB, 64, LabelPosition::Centre, 1.5, 4},
        BinValuesCase {"bilevel", IMC_BILEVEL, 2, LabelPosition::Centre, 0, 1},
        BinValuesCase {"bilevel_left", IMC_BILEVEL, 2, LabelPosition::Left, 0, 1},
        BinValuesCase {"float_0_1_256", IMC_FLOAT, 256, LabelPosition::Centre, 1.0 / 512, 1.0 / 256},
        BinValuesCase {"float_0_1_256_left", IMC_FLOAT, 256, LabelPosition::Left, 0, 1.0 / 256},
        BinValuesCase {"gray12_4096", IMC_GRAY12, 4096, LabelPosition::Centre, 0, 1},
        BinValuesCase {"gray12_256", IMC_GRAY12, 256, LabelPosition::Centre, 7.5, 16},
        BinValuesCase {"gray16_65536", IMC_GRAY16, 65536, LabelPosition::Centre, 0, 1},
        BinValuesCase {"gray16_256_left", IMC_GRAY16, 256, LabelPosition::Left, 0, 256},
        BinValuesCase {"gray8_65536", IMC_GRAY, 65536, LabelPosition::Centre, 0, 1.0 / 256}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinValues, Gray8With64BinsEndsAt253Point5)
{
    HistoImage im(IMC_GRAY, 3, 3);
    HistogramRecord rec;
    ASSERT_EQ(Counted(rec, im, 64), HistoFault::None);
    EXPECT_DOUBLE_EQ(rec.binValues[63], 253.5);
    ASSERT_EQ(SetBinCount(rec, 64, LabelPosition::Left), 1); // only the labels change
    EXPECT_DOUBLE_EQ(rec.binValues[0], 0.0);
    EXPECT_DOUBLE_EQ(rec.binValues[63], 252.0);
    EXPECT_EQ(SetBinCount(rec, 64, LabelPosition::Left), 0); // nothing changes
}

// ---- Counts, cumulative view and statistics against numpy ------------------

enum Special { kNone, kFloatSpecials, kOneValueRange, kAllOneValue, kAbove4095, kGreysAndPrimaries, kGreys };

struct CountsCase {
    const char* name;
    int type;
    int width, height;
    uint32_t bins; // 0: the default
    std::vector<RECT> aoi;
    int model;        // kColourRgb ...
    const char* kind; // histo.py's kind
    double low, high; // float images: the intensity range
    Special special;
    int cursor1, cursor2; // -1: as validation puts them
};

void PrintTo(const CountsCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Question(const CountsCase& c, const HistogramRecord& rec)
{
    std::string range = "0 0";
    if (c.type == IMC_FLOAT)
        range = c.special == kOneValueRange ? "auto auto" : std::to_string(c.low) + ' ' + std::to_string(c.high);
    const auto [a, b] = SortCursorPair(rec.cursors);
    return std::string(c.kind) + ' ' + std::to_string(rec.binCount) + " 0 " + std::to_string(a) + ' '
        + std::to_string(b) + ' ' + range;
}

void Prepare(HistoImage& im, const CountsCase& c)
{
    if (c.type == IMC_FLOAT) {
        double range[2] = {c.low, c.high};
        ASSERT_EQ(CorImgControl(im.handle(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
    }
    switch (c.special) {
    case kFloatSpecials:
        im.at(0, 0) = kNaN;
        im.at(1, 0) = kInf;
        im.at(2, 0) = -kInf;
        im.at(3, 0) = c.low;
        im.at(4, 0) = c.high;
        im.at(5, 0) = c.high + 100;
        im.at(6, 0) = c.low - 100;
        im.at(0, 1) = kNaN;
        break;
    case kAllOneValue:
        im.FillAll(c.type == IMC_FLOAT ? 0.375 : 1234 % (histooracle::TopOf(c.type) + 1));
        break;
    case kAbove4095:
        im.at(0, 0) = 5000;
        im.at(1, 0) = 65535;
        im.at(2, 0) = 4096;
        break;
    case kGreysAndPrimaries:
    case kGreys: {
        // Colours whose model values lie well inside their bins: greys in
        // the middle of a bin of 16, and (HSI, HSV) the primaries, yellow
        // and magenta.
        static const double greys[][3] = {
            {8, 8, 8}, {24, 24, 24}, {136, 136, 136}, {232, 232, 232}, {40, 40, 40}, {128, 128, 128}, {210, 210, 210}};
        static const double colours[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x, ++n) {
                const double* p = c.special == kGreys || n % 3 == 0 ? greys[n % 7] : colours[n % 5];
                for (int ch = 0; ch < 3; ++ch)
                    im.at(x, y, ch) = p[ch];
            }
        break;
    }
    default:
        break;
    }
    im.Store();
    im.SetAoi(c.aoi);
}

class CountsAgainstNumpy : public testing::TestWithParam<CountsCase> { };

TEST_P(CountsAgainstNumpy, CountsCumulativeAndStatistics)
{
    NEED_NUMPY();
    const CountsCase& c = GetParam();
    HistoImage im(c.type, c.width, c.height);
    Prepare(im, c);
    HistogramRecord rec;
    rec.colourModel = c.model;
    ASSERT_EQ(Counted(rec, im, c.bins), HistoFault::None);
    if (c.cursor1 >= 0) {
        rec.cursors[kCursor1] = c.cursor2; // the record keeps them unsorted
        rec.cursors[kCursor2] = c.cursor1;
        ComputeHistogramStats(rec);
    }
    const Answer np = AskNumpy(im, Question(c, rec));
    ASSERT_TRUE(np.ran) << np.text;

    EXPECT_EQ(AllCounts(rec), np.at("counts"));
    ASSERT_EQ(np.at("values").size(), rec.binCount);
    for (uint32_t i = 0; i < rec.binCount; ++i)
        ASSERT_NEAR(rec.binValues[i], np.at("values")[i], 1e-9 * std::max(1.0, std::fabs(np.at("values")[i])))
            << "bin value " << i;

    auto expectStats = [&](const char* when) {
        for (int ch = 0; ch < rec.channels; ++ch) {
            const std::string at = std::string(when) + ", channel " + std::to_string(ch);
            HistogramStats s;
            ChannelStats(rec, ch, s);
            const double* five = &np.at("five")[size_t(ch) * 5];
            EXPECT_EQ(s.sum, five[0]) << "sum " << at;
            // Bin values are added up step by step: near numpy's start +
            // i x step, not bit for bit.
            ExpectNear(s.minimum, five[1], "minimum " + at);
            ExpectNear(s.maximum, five[2], "maximum " + at);
            ExpectNear(s.stdDev, five[3], "standard deviation " + at);
            ExpectNear(s.mean, five[4], "mean " + at);

            HistogramRangeStats r;
            ChannelRangeStats(rec, ch, r);
            const double* range = &np.at("range")[size_t(ch) * 4];
            const auto [a, b] = SortCursorPair(rec.cursors);
            EXPECT_EQ(r.x1Bin, a) << at;
            EXPECT_EQ(r.x2Bin, b) << at;
            EXPECT_DOUBLE_EQ(r.x1Value, rec.binValues[size_t(a)]) << at;
            EXPECT_DOUBLE_EQ(r.x2Value, rec.binValues[size_t(b)]) << at;
            EXPECT_EQ(r.area, range[0]) << "area " << at;
            ExpectNear(r.percent, range[1], "percent " + at);
            EXPECT_EQ(r.countX1, range[2]) << at;
            EXPECT_EQ(r.countX2, range[3]) << at;
        }
    };
    expectStats("plain");
    const HistogramStats plain = rec.stats;

    // The cumulative view: running sums on display, statistics unchanged,
    // also after a recount while accumulating.
    ASSERT_TRUE(SetAccumulate(rec, true));
    EXPECT_EQ(AllCounts(rec), np.at("cumsum"));
    expectStats("accumulating");
    ASSERT_EQ(ComputeHistogram(rec), HistoFault::None);
    ComputeHistogramStats(rec);
    EXPECT_EQ(AllCounts(rec), np.at("cumsum")) << "recounted while accumulating";
    expectStats("recounted while accumulating");
    EXPECT_EQ(rec.stats.sum, plain.sum);
    EXPECT_EQ(rec.stats.mean, plain.mean);
    ASSERT_TRUE(SetAccumulate(rec, false));
    EXPECT_EQ(AllCounts(rec), np.at("counts"));
    EXPECT_TRUE(rec.plainCounts.empty());
}

const RECT kLeftBlock {1, 1, 9, 6};
const RECT kRightStrip {14, 0, 17, 11};

INSTANTIATE_TEST_SUITE_P(Images, CountsAgainstNumpy,
    testing::Values(CountsCase {"gray8", IMC_GRAY, 37, 23, 0, {}, kColourRgb, "int:256", 0, 0, kNone, -1, -1},
        CountsCase {
            "gray8_64_aoi", IMC_GRAY, 37, 23, 64, {kLeftBlock, kRightStrip}, kColourRgb, "int:256", 0, 0, kNone, 3, 40},
        CountsCase {"gray8_100", IMC_GRAY, 37, 23, 100, {}, kColourRgb, "int:256", 0, 0, kNone, 0, 99},
        CountsCase {"gray8_65536", IMC_GRAY, 20, 12, 65536, {}, kColourRgb, "int:256", 0, 0, kNone, -1, -1},
        CountsCase {"gray8_hsi_ignored", IMC_GRAY, 20, 12, 0, {}, kColourHsi, "int:256", 0, 0, kNone, -1, -1},
        CountsCase {"bilevel", IMC_BILEVEL, 29, 17, 0, {}, kColourRgb, "bilevel", 0, 0, kNone, 0, 1},
        CountsCase {
            "bilevel_aoi", IMC_BILEVEL, 29, 17, 0, {kLeftBlock, kRightStrip}, kColourRgb, "bilevel", 0, 0, kNone, 1, 0},
        CountsCase {"palette", IMC_PALETTE, 31, 19, 0, {}, kColourRgb, "int:256", 0, 0, kNone, -1, -1},
        CountsCase {"palette_aoi", IMC_PALETTE, 31, 19, 16, {kRightStrip}, kColourRgb, "int:256", 0, 0, kNone, 2, 9},
        CountsCase {"gray12", IMC_GRAY12, 41, 27, 0, {}, kColourRgb, "int:4096", 0, 0, kNone, -1, -1},
        CountsCase {
            "gray12_above_4095", IMC_GRAY12, 41, 27, 1024, {}, kColourRgb, "int:4096", 0, 0, kAbove4095, -1, -1},
        CountsCase {"gray12_aoi", IMC_GRAY12, 41, 27, 300, {kLeftBlock, kRightStrip}, kColourRgb, "int:4096", 0, 0,
            kNone, -1, -1},
        CountsCase {"gray16", IMC_GRAY16, 64, 48, 0, {}, kColourRgb, "int:65536", 0, 0, kNone, -1, -1},
        CountsCase {"gray16_256_aoi", IMC_GRAY16, 64, 48, 256, {kLeftBlock, kRightStrip}, kColourRgb, "int:65536", 0, 0,
            kNone, 100, 101},
        CountsCase {"gray16_one_value", IMC_GRAY16, 9, 7, 0, {}, kColourRgb, "int:65536", 0, 0, kAllOneValue, -1, -1},
        CountsCase {"float_0_1", IMC_FLOAT, 33, 21, 0, {}, kColourRgb, "float", 0, 1, kFloatSpecials, -1, -1},
        CountsCase {"float_0_1_aoi", IMC_FLOAT, 33, 21, 64, {kLeftBlock, kRightStrip}, kColourRgb, "float", 0, 1,
            kFloatSpecials, -1, -1},
        CountsCase {
            "float_minus2_3_100", IMC_FLOAT, 33, 21, 100, {}, kColourRgb, "float", -2, 3, kFloatSpecials, 5, 60},
        CountsCase {"float_65536", IMC_FLOAT, 33, 21, 65536, {}, kColourRgb, "float", 0, 1, kFloatSpecials, -1, -1},
        CountsCase {
            "float_one_value_range", IMC_FLOAT, 33, 21, 256, {}, kColourRgb, "float", 0.5, 0.5, kOneValueRange, -1, -1},
        CountsCase {
            "float_all_one_value", IMC_FLOAT, 8, 5, 256, {}, kColourRgb, "float", 0.375, 0.375, kAllOneValue, -1, -1},
        CountsCase {"rgb", IMC_RGB, 37, 23, 0, {}, kColourRgb, "int:256", 0, 0, kNone, -1, -1},
        CountsCase {
            "rgb_32_aoi", IMC_RGB, 37, 23, 32, {kLeftBlock, kRightStrip}, kColourRgb, "int:256", 0, 0, kNone, 4, 20},
        CountsCase {"rgb_hsi", IMC_RGB, 15, 11, 16, {}, kColourHsi, "hsi:256", 0, 0, kGreysAndPrimaries, 2, 12},
        CountsCase {"rgb_hsv", IMC_RGB, 15, 11, 16, {}, kColourHsv, "hsv:256", 0, 0, kGreysAndPrimaries, 2, 12},
        CountsCase {"rgb_hsv_aoi", IMC_RGB, 15, 11, 16, {{2, 2, 9, 5}}, kColourHsv, "hsv:256", 0, 0, kGreysAndPrimaries,
            -1, -1},
        CountsCase {"rgb_yiq", IMC_RGB, 15, 11, 3, {}, kColourYiq, "yiq:256", 0, 0, kGreys, 0, 1},
        CountsCase {"rgb36", IMC_RGB36, 29, 19, 0, {}, kColourRgb, "int:4096", 0, 0, kNone, -1, -1},
        CountsCase {"rgb48", IMC_RGB48, 29, 19, 0, {}, kColourRgb, "int:65536", 0, 0, kNone, -1, -1},
        CountsCase {"rgb48_1000_aoi", IMC_RGB48, 29, 19, 1000, {kLeftBlock, kRightStrip}, kColourRgb, "int:65536", 0, 0,
            kNone, -1, -1},
        CountsCase {"rgb48_hsv", IMC_RGB48, 15, 11, 16, {}, kColourHsv, "hsv:65536", 0, 0, kGreysAndPrimaries, -1, -1},
        CountsCase {"gray8_1x1", IMC_GRAY, 1, 1, 0, {}, kColourRgb, "int:256", 0, 0, kNone, -1, -1},
        CountsCase {"rgb_1x1", IMC_RGB, 1, 1, 0, {}, kColourRgb, "int:256", 0, 0, kNone, -1, -1},
        CountsCase {"float_1x1", IMC_FLOAT, 1, 1, 0, {}, kColourRgb, "float", 0, 1, kNone, -1, -1},
        CountsCase {"gray16_1x1", IMC_GRAY16, 1, 1, 0, {}, kColourRgb, "int:65536", 0, 0, kNone, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
