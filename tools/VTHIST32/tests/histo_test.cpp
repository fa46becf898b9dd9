// The histogram's bins, counts and statistics against numpy: the bins of
// every pixel type, the counts of every image class with and without an
// area of interest and in every colour model, the cumulative view, the
// statistics and those between the range cursors, the calibrated axis,
// bin counts at and past the limits, and an area that cannot be opened.
#include "histo.h"
#include "oracle/histo_oracle.h"

#include "opxcal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using namespace vthist;
using histooracle::Answer;
using histooracle::AskNumpy;
using histooracle::HistoImage;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// GTEST_SKIP returns from the function it stands in, so this macro must be used directly in a test
// body; in a helper it would end only the helper. The do/while wrapper lets it take a semicolon
// like a call.
#define NEED_NUMPY()                                                                                                   \
    do {                                                                                                               \
        if (!histooracle::HaveNumpy())                                                                                 \
            GTEST_SKIP() << "/usr/bin/python3 with numpy is needed for the oracle";                                    \
    } while (0)

// The tolerance is absolute for small values and relative for large ones: 1e-9 when theirs is
// between -1 and 1, but 1e-6 when theirs is 1000. Without the floor of 1.0, an expected value of 0
// would demand bit equality.
void ExpectNear(double ours, double theirs, const std::string& what)
{
    EXPECT_NEAR(ours, theirs, 1e-9 * std::max(1.0, std::fabs(theirs))) << what;
}

// The record of `im` with `bins` bins (0: the default) and its histogram.
HistoFault Counted(
    HistogramRecord& rec, const HistoImage& im, uint32_t bins = 0, LabelPosition position = LabelPosition::Centre)
{
    // Any failure to set up the record is passed on as NoImage, whatever fault InitHistogramRecord
    // gave. Init also sets the default bin count, which the next step compares with `bins`.
    if (InitHistogramRecord(rec, im.handle()) != HistoFault::None)
        return HistoFault::NoImage;
    // SetBinCount answers 0 and leaves the record alone when nothing changes, so it serves only
    // for a count other than the default. It leaves counts, labels and statistics ready, hence the
    // early return.
    if (bins != 0 && bins != rec.binCount) {
        HistoFault f = HistoFault::None;
        // The integer result is dropped because the fault alone says whether the count was
        // refused. It starts as None, so a call that reports nothing reads as success.
        SetBinCount(rec, bins, position, &f);
        return f;
    }
    // The label position has to be set before ComputeHistogram, so that the bin values are built
    // for it. The statistics come last, since they are worked out from the counts.
    rec.labelPosition = position;
    const HistoFault f = ComputeHistogram(rec);
    ComputeHistogramStats(rec);
    return f;
}

// A flat copy of the displayed counts, one channel after the other with binCount entries each,
// which is the order the numpy answers use. Being a copy, it can also be held as a snapshot while
// the record changes, as BinLimits does.
std::vector<double> AllCounts(const HistogramRecord& rec)
{
    return {rec.counts.data(), rec.counts.data() + size_t(rec.binCount) * size_t(rec.channels)};
}

// ---- Bins -------------------------------------------------------------------

struct DefaultBinsCase {
    // Used as the test's name suffix, so it may hold only letters, digits and underscores and must
    // be unique within the table. The same holds for the other case tables.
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
    // The range has to be on the image before the first bin count is asked for, because the
    // default for float images depends on it.
    if (c.type == IMC_FLOAT) {
        double range[2] = {c.low, c.high};
        ASSERT_EQ(CorImgControl(im.handle(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
    }
    EXPECT_EQ(DefaultBinCount(c.type, im.handle()), c.bins);
    HistogramRecord rec;
    ASSERT_EQ(InitHistogramRecord(rec, im.handle()), HistoFault::None);
    EXPECT_EQ(rec.binCount, c.bins);
    EXPECT_EQ(rec.channels, histooracle::ChannelsOf(c.type));
    // Counts are stored per channel but bin values are shared: an RGB record with 256 bins has 768
    // counts and 256 bin values.
    EXPECT_EQ(rec.counts.size(), size_t(c.bins) * size_t(rec.channels));
    EXPECT_EQ(rec.binValues.size(), c.bins);
}

// The float cases pin the steps between the defaults. With the low end at 0, a high end of 255
// still gives 256 bins and 256 gives 4096; 4095 still gives 4096 and 4096 gives 65536. A range of
// one value takes the smallest count, while a huge or NaN range takes the largest instead of
// failing.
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
    // With handle -1 there is no intensity range to read, so float falls back to the largest
    // count. A type number that is not known gives 0, which callers can tell from every real bin
    // count.
    EXPECT_EQ(DefaultBinCount(IMC_FLOAT, -1), 65536u);
    EXPECT_EQ(DefaultBinCount(7, -1), 0u);
    EXPECT_EQ(DefaultBinCount(42, -1), 0u);
}

struct BinValuesCase {
    const char* name;
    int type;
    uint32_t bins;
    LabelPosition position;
    // The whole axis is described by these two numbers: bin i is expected at first + step * i.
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

// With 256 levels in 64 bins, bin 0 holds levels 0 to 3, so its centre label is 1.5 and its left
// label 0. For integer types the centre is the middle of the levels held, whereas for float it is
// the middle of the interval: 1/512 for a bin 1/256 wide. With more bins than levels (gray8_65536)
// the centre label of bin 0 stays at 0 and does not go negative.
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
    // The last centre label is 1.5 + 4 * 63 = 253.5, the middle of levels 252 to 255.
    EXPECT_DOUBLE_EQ(rec.binValues[63], 253.5);
    // The result is 1 although the count stays at 64: a new label position is a change too. Only
    // when both count and position match does the call answer 0.
    ASSERT_EQ(SetBinCount(rec, 64, LabelPosition::Left), 1); // only the labels change
    EXPECT_DOUBLE_EQ(rec.binValues[0], 0.0);
    EXPECT_DOUBLE_EQ(rec.binValues[63], 252.0);
    EXPECT_EQ(SetBinCount(rec, 64, LabelPosition::Left), 0); // nothing changes
}

// ---- Counts, cumulative view and statistics against numpy ------------------

enum Special { kNone, kFloatSpecials, kOneValueRange, kAllOneValue, kAbove4095, kGreysAndPrimaries, kGreys };

// One image, its preparation and the way it is counted. The numpy side gets the same case through
// Question, so a field that alters the count must be reflected there as well.
struct CountsCase {
    const char* name;
    int type;
    int width, height;
    uint32_t bins; // 0: the default
    std::vector<RECT> aoi;
    int model;        // kColourRgb ...
    // Names the kind of values and, for integer types, the number of levels, such as "int:4096"
    // for 12 bits. It has to agree with type and model, or the two sides count different things.
    const char* kind; // histo.py's kind
    double low, high; // float images: the intensity range
    Special special;
    // Given in ascending or descending order; the test stores them swapped, so that both orders
    // occur in the record.
    int cursor1, cursor2; // -1: as validation puts them
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type. It makes failures show the case name instead of the bytes of the struct.
void PrintTo(const CountsCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds the line for the oracle: kind, bin count, label flag (0 for centre), lower and upper
// cursor, then the range. The case gray8_64_aoi gives "int:256 64 0 3 40 0 0". Call it only after
// the record's bins and cursors are settled, because both are read from the record.
std::string Question(const CountsCase& c, const HistogramRecord& rec)
{
    std::string range = "0 0";
    // std::to_string writes six decimals, which is exact for the limits in the table, such as
    // 0.375. A limit needing more digits would give the oracle another range than the image has.
    if (c.type == IMC_FLOAT)
        range = c.special == kOneValueRange ? "auto auto" : std::to_string(c.low) + ' ' + std::to_string(c.high);
    // The record may hold the cursors in either order, but the question names the lower one first.
    const auto [a, b] = SortCursorPair(rec.cursors);
    return std::string(c.kind) + ' ' + std::to_string(rec.binCount) + " 0 " + std::to_string(a) + ' '
        + std::to_string(b) + ' ' + range;
}

// Sets the range, alters the pixels, stores them and sets the area of interest, in that order. It
// returns void because the ASSERT macros need that.
void Prepare(HistoImage& im, const CountsCase& c)
{
    if (c.type == IMC_FLOAT) {
        double range[2] = {c.low, c.high};
        ASSERT_EQ(CorImgControl(im.handle(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
    }
    switch (c.special) {
    // Covers NaN, both infinities, both ends of the range exactly, and values beyond either end.
    // These pixels lie in row 0 and at (0, 1), outside kLeftBlock and kRightStrip, so in the case
    // with an area of interest none of them may reach the counts.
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
        // The remainder keeps the value within the type's levels: for a top of 255 it would be
        // 1234 % 256 = 210, and for 65535 it stays 1234. A single value also means a standard
        // deviation of zero.
        im.FillAll(c.type == IMC_FLOAT ? 0.375 : 1234 % (histooracle::TopOf(c.type) + 1));
        break;
    // Values that fit the 16-bit pixel but not the 12 bits of the type; 4096 is the first one past
    // the top. They must neither index past the last bin nor be treated differently from the
    // oracle.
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
        // n runs on across rows, so the pattern does not restart at each line and even a small
        // image gets every colour.
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x, ++n) {
                // In the mixed case every third pixel is grey and the others take a primary or
                // mixed colour: n = 0 gives grey 8, n = 1 green, n = 2 blue, n = 3 grey 232. With
                // kGreys the first condition always holds, so no saturated colour appears.
                const double* p = c.special == kGreys || n % 3 == 0 ? greys[n % 7] : colours[n % 5];
                for (int ch = 0; ch < 3; ++ch)
                    im.at(x, y, ch) = p[ch];
            }
        break;
    }
    default:
        break;
    }
    // Must follow the last change made through at() or FillAll, so that the library and the oracle
    // work on the same pixels.
    im.Store();
    im.SetAoi(c.aoi);
}

class CountsAgainstNumpy : public testing::TestWithParam<CountsCase> { };

TEST_P(CountsAgainstNumpy, CountsCumulativeAndStatistics)
{
    // Checked before anything is built, so a machine without the oracle reports a skipped test,
    // not a failed one.
    NEED_NUMPY();
    const CountsCase& c = GetParam();
    HistoImage im(c.type, c.width, c.height);
    Prepare(im, c);
    HistogramRecord rec;
    // Set before Counted, so the test relies on InitHistogramRecord leaving the colour model as it
    // finds it.
    rec.colourModel = c.model;
    ASSERT_EQ(Counted(rec, im, c.bins), HistoFault::None);
    // A case with -1 keeps the cursors the validation chose, which are 25 and 230 for 256 bins.
    if (c.cursor1 >= 0) {
        rec.cursors[kCursor1] = c.cursor2; // the record keeps them unsorted
        rec.cursors[kCursor2] = c.cursor1;
        // Moving the cursors changes no counts, but the range statistics held in the record belong
        // to the old pair until they are worked out again.
        ComputeHistogramStats(rec);
    }
    // Asked once, after the cursors are final. The same answer serves for the plain view, the
    // cumulative view and the recount below.
    const Answer np = AskNumpy(im, Question(c, rec));
    ASSERT_TRUE(np.ran) << np.text;

    // Counts are whole numbers, which a double holds exactly, so they are compared without a
    // tolerance.
    EXPECT_EQ(AllCounts(rec), np.at("counts"));
    // An assertion, not an expectation, because the loop below indexes the answer by the record's
    // bin count.
    ASSERT_EQ(np.at("values").size(), rec.binCount);
    for (uint32_t i = 0; i < rec.binCount; ++i)
        ASSERT_NEAR(rec.binValues[i], np.at("values")[i], 1e-9 * std::max(1.0, std::fabs(np.at("values")[i])))
            << "bin value " << i;

    // Run three times against the same plain answer. The point is that statistics never come from
    // the running sums on display: the sum, area and counts at the cursors must be identical in
    // all three states.
    auto expectStats = [&](const char* when) {
        for (int ch = 0; ch < rec.channels; ++ch) {
            const std::string at = std::string(when) + ", channel " + std::to_string(ch);
            HistogramStats s;
            ChannelStats(rec, ch, s);
            // Five numbers per channel, in the order sum, minimum, maximum, standard deviation,
            // mean. Channel 2 therefore starts at index 10.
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
            // Four numbers per channel: area between the cursors, percent of the total, count at
            // the lower cursor and count at the upper one.
            const double* range = &np.at("range")[size_t(ch) * 4];
            const auto [a, b] = SortCursorPair(rec.cursors);
            // The result reports the bins in ascending order even when the record holds them
            // swapped, as it does for a case with 3 and 40.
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
    // A copy, since rec.stats is overwritten by the recount below.
    const HistogramStats plain = rec.stats;

    // The cumulative view: running sums on display, statistics unchanged,
    // also after a recount while accumulating.
    ASSERT_TRUE(SetAccumulate(rec, true));
    EXPECT_EQ(AllCounts(rec), np.at("cumsum"));
    expectStats("accumulating");
    // A recount in this state has to start from fresh plain counts. If it added up what is already
    // on display, the sums would be summed twice.
    ASSERT_EQ(ComputeHistogram(rec), HistoFault::None);
    ComputeHistogramStats(rec);
    EXPECT_EQ(AllCounts(rec), np.at("cumsum")) << "recounted while accumulating";
    expectStats("recounted while accumulating");
    // Exact equality is right even for the mean: the same plain counts go through the same
    // arithmetic twice.
    EXPECT_EQ(rec.stats.sum, plain.sum);
    EXPECT_EQ(rec.stats.mean, plain.mean);
    ASSERT_TRUE(SetAccumulate(rec, false));
    EXPECT_EQ(AllCounts(rec), np.at("counts"));
    // The separate plain counts are needed only while the display shows running sums. Once it is
    // off, the plain ones are back in `counts` and the second array must be empty.
    EXPECT_TRUE(rec.plainCounts.empty());
}

// The two areas have a gap between x = 9 and x = 14, so no pixel belongs to both. Every image that
// uses the strip must be at least 17 wide and 11 high.
const RECT kLeftBlock {1, 1, 9, 6};
const RECT kRightStrip {14, 0, 17, 11};

// Several cases are chosen for their arithmetic. 100 bins over 256 levels make 2.56 levels a bin,
// so bins hold unequal numbers of levels. Cursors 100 and 101 leave nothing between them. A colour
// model on a grey image must change nothing, and a 1x1 image has only one occupied bin in each
// channel.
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

TEST(StatisticsChannel, IsTheChannelOfTheFrontCurve)
{
    NEED_NUMPY();
    HistoImage im(IMC_RGB, 37, 23);
    HistogramRecord rec;
    ASSERT_EQ(Counted(rec, im), HistoFault::None);
    // 25 and 230 are the cursors a freshly counted record of 256 bins has, which makes the range
    // part of the answer comparable.
    const Answer np = AskNumpy(im, "int:256 256 0 25 230 0 0");
    ASSERT_TRUE(np.ran) << np.text;
    // Starts with channels other than 0, so that a statistics routine that ignored statsChannel
    // would fail at once.
    for (const int channel : {2, 1, 0}) {
        rec.statsChannel = channel;
        // rec.stats and rec.rangeStats hold one channel at a time; changing statsChannel has no
        // effect on them until this call.
        ComputeHistogramStats(rec);
        const double* five = &np.at("five")[size_t(channel) * 5];
        EXPECT_EQ(rec.stats.sum, five[0]) << channel;
        ExpectNear(rec.stats.mean, five[4], "mean of channel " + std::to_string(channel));
        ExpectNear(rec.stats.stdDev, five[3], "deviation of channel " + std::to_string(channel));
        EXPECT_EQ(rec.rangeStats.area, np.at("range")[size_t(channel) * 4]) << channel;
    }
}

// The frame shown is the one counted, and the record notes it.
TEST(Frames, TheCurrentFrameIsCounted)
{
    const CORIMG image = CorImgCreateEx(6, 4, 3, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    for (int frame = 0; frame < 3; ++frame) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
        ASSERT_NE(area, nullptr);
        // Written row by row through the row pointer and only 6 bytes wide, because rows need not
        // follow each other directly in memory. The frames get levels 10, 100 and 190.
        for (int y = 0; y < 4; ++y)
            std::memset(CorImgGetRowPtr(area, y), 10 + 90 * frame, 6);
        CorImgCloseArea(area);
    }
    // One record serves all three frames without being set up again, so ComputeHistogram itself
    // has to look up the current frame each time.
    HistogramRecord rec;
    ASSERT_EQ(InitHistogramRecord(rec, image), HistoFault::None);
    // The order makes each step a real change of frame and goes backwards at the end, so counting
    // simply the next frame would not pass.
    for (const int frame : {1, 2, 0}) {
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, frame, 0, nullptr), 0);
        ASSERT_EQ(ComputeHistogram(rec), HistoFault::None);
        EXPECT_EQ(rec.frame, frame);
        // All 6 * 4 = 24 pixels of a frame have one level, so that bin holds 24. Counts left over
        // from another frame would sit in a different bin.
        EXPECT_EQ(rec.Channel(0)[size_t(10 + 90 * frame)], 24.0) << "frame " << frame;
    }
    CorImgFree(image);
}

// ---- The visible range and the range cursors --------------------------------

struct ScaleCase {
    // Input and expected outcome of one call of ValidateHistogramScale. The cursors and the manual
    // X range are both corrected in place, so each appears before and after.
    const char* name;
    uint32_t bins;
    bool manualX;
    double xLow, xHigh;
    int32_t cursor1, cursor2; // before the validation
    int32_t first, last;      // visible bins after it
    int32_t wantCursor1, wantCursor2;
    double wantLow, wantHigh; // the manual X range after it
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class Scale : public testing::TestWithParam<ScaleCase> { };

TEST_P(Scale, VisibleBinsAndCursors)
{
    const ScaleCase& c = GetParam();
    HistoImage im(IMC_GRAY, 6, 5);
    HistogramRecord rec;
    // The count comes first because the validation needs the bin values; the fields under test are
    // then overwritten with those of the case.
    ASSERT_EQ(Counted(rec, im, c.bins), HistoFault::None);
    rec.manualX = c.manualX;
    rec.xLow = c.xLow;
    rec.xHigh = c.xHigh;
    rec.cursors[kCursor1] = c.cursor1;
    rec.cursors[kCursor2] = c.cursor2;
    ValidateHistogramScale(rec);
    EXPECT_EQ(rec.cursors[kFirstVisible], c.first);
    EXPECT_EQ(rec.cursors[kLastVisible], c.last);
    EXPECT_EQ(rec.cursors[kCursor1], c.wantCursor1);
    EXPECT_EQ(rec.cursors[kCursor2], c.wantCursor2);
    EXPECT_DOUBLE_EQ(rec.xLow, c.wantLow);
    EXPECT_DOUBLE_EQ(rec.xHigh, c.wantHigh);
    EXPECT_LE(rec.cursors[kFirstVisible], rec.cursors[kLastVisible]);
}

// Cursors that coincide or leave the visible bins are put a tenth of the visible span, rounded
// down, inside each end: 0 to 255 gives 25 and 230, 10 to 100 gives 19 and 91, 3 to 24 gives 5 and
// 22. Valid cursors stay, even in descending order. With 64 bins the labels are 1.5 + 4i, so 10 to
// 100 shows bins 3 (13.5) to 24 (97.5). A manual range that is reversed or beyond the axis becomes
// the whole axis.
INSTANTIATE_TEST_SUITE_P(Table, Scale,
    testing::Values(ScaleCase {"new_256", 256, false, 0, 0, 0, 0, 0, 255, 25, 230, 0, 255},
        ScaleCase {"new_64", 64, false, 0, 0, 0, 0, 0, 63, 6, 57, 1.5, 253.5},
        ScaleCase {"cursors_kept", 256, false, 0, 255, 60, 40, 0, 255, 60, 40, 0, 255},
        ScaleCase {"equal_cursors_reset", 256, false, 0, 255, 60, 60, 0, 255, 25, 230, 0, 255},
        ScaleCase {"manual_10_100", 256, true, 10, 100, 25, 230, 10, 100, 19, 91, 10, 100},
        ScaleCase {"manual_10_100_cursors_inside", 256, true, 10, 100, 50, 20, 10, 100, 50, 20, 10, 100},
        ScaleCase {"manual_unused_when_automatic", 256, false, 10, 100, 5, 250, 0, 255, 5, 250, 10, 100},
        ScaleCase {"manual_high_below_low", 256, true, 100, 10, 25, 230, 0, 255, 25, 230, 0, 255},
        ScaleCase {"manual_past_the_axis", 256, true, -5, 300, 25, 230, 0, 255, 25, 230, 0, 255},
        ScaleCase {"manual_64_between_labels", 64, true, 10, 100, 6, 57, 3, 24, 5, 22, 10, 100},
        // A range between two bin values holds no bin: the one
        // at its low end stays visible.
        ScaleCase {"manual_between_two_bins", 256, true, 10.2, 10.7, 25, 230, 11, 11, 11, 11, 10.2, 10.7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RangeStats, AllCountsZeroGiveAHundredPercent)
{
    HistoImage im(IMC_GRAY, 4, 4);
    HistogramRecord rec;
    ASSERT_EQ(InitHistogramRecord(rec, im.handle()), HistoFault::None); // never counted: all 0
    // Setting up a record does not count, so the labels are built here by hand; the range
    // statistics read the values at the cursors from them.
    BuildBinValues(rec);
    HistogramRangeStats r;
    ChannelRangeStats(rec, 0, r);
    EXPECT_EQ(r.area, 0.0);
    // With a total of 0 the share would be 0 / 0. It is defined as 100, so no NaN reaches the
    // caller.
    EXPECT_EQ(r.percent, 100.0);
    EXPECT_EQ(r.x1Bin, 25);
    EXPECT_EQ(r.x2Bin, 230);
}

TEST(CumulativeView, ManualYFollowsTheDisplayedCountsBetweenTheCursors)
{
    NEED_NUMPY();
    HistoImage im(IMC_GRAY, 37, 23);
    HistogramRecord rec;
    ASSERT_EQ(Counted(rec, im), HistoFault::None);
    const Answer np = AskNumpy(im, "int:256 256 0 25 230 0 0");
    ASSERT_TRUE(np.ran) << np.text;
    // Set before the switch, because it is SetAccumulate that refits a manual Y range to the
    // counts it puts on display.
    rec.manualY = true;
    ASSERT_TRUE(SetAccumulate(rec, true));
    // Running sums never fall, so their lowest and highest values between the cursors are those at
    // bins 25 and 230.
    EXPECT_EQ(rec.yLow, np.at("cumsum")[25]);
    EXPECT_EQ(rec.yHigh, np.at("cumsum")[230]);
    // Asking for the state already in force succeeds but must not add up the sums a second time.
    ASSERT_TRUE(SetAccumulate(rec, true)); // again: nothing changes
    EXPECT_EQ(AllCounts(rec), np.at("cumsum"));
    ASSERT_TRUE(SetAccumulate(rec, false));
    // The end is 231 because the range includes the bin of the upper cursor. Plain counts rise and
    // fall, so the extremes must be searched for.
    const auto first = np.at("counts").begin() + 25, last = np.at("counts").begin() + 231;
    EXPECT_EQ(rec.yLow, *std::min_element(first, last));
    EXPECT_EQ(rec.yHigh, *std::max_element(first, last));
}

// ---- Bin counts at and past the limits ----------------------------------------

struct BinLimitCase {
    // The result and the fault are separate answers: 1 means changed, 0 with BadBinCount means
    // refused, and 0 with None means the record already had that count.
    const char* name;
    int type;
    uint32_t bins;
    int result;
    HistoFault fault;
};

void PrintTo(const BinLimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class BinLimits : public testing::TestWithParam<BinLimitCase> { };

TEST_P(BinLimits, RefusedCountsChangeNothing)
{
    const BinLimitCase& c = GetParam();
    HistoImage im(c.type, 13, 9);
    HistogramRecord rec;
    ASSERT_EQ(Counted(rec, im), HistoFault::None);
    // Count and bins are copied before the call, so that a refusal can be shown to have left both
    // as they were.
    const uint32_t before = rec.binCount;
    const std::vector<double> counts = AllCounts(rec);
    HistoFault fault = HistoFault::None;
    EXPECT_EQ(SetBinCount(rec, c.bins, LabelPosition::Centre, &fault), c.result);
    EXPECT_EQ(fault, c.fault);
    if (c.result == 0) {
        EXPECT_EQ(rec.binCount, before);
        EXPECT_EQ(AllCounts(rec), counts);
        // This branch also covers the case of an unchanged count, where the fault is None, so None
        // has to have a text too.
        EXPECT_NE(std::string(HistoFaultText(fault)), "");
    } else {
        EXPECT_EQ(rec.binCount, c.bins);
        double total = 0;
        for (const double k : rec.Channel(0))
            total += k;
        // A sum over the whole channel shows that rebinning neither lost nor doubled a pixel: 13 *
        // 9 = 117, whatever the number of bins.
        EXPECT_EQ(total, 13.0 * 9.0) << "every pixel counted once";
    }
}

// The allowed counts run from 2 to 65536, both included, for every type tried here except bilevel,
// which accepts 2 alone. 65536 bins are allowed for 8-bit images as well, although most of them
// stay empty.
INSTANTIATE_TEST_SUITE_P(Table, BinLimits,
    testing::Values(BinLimitCase {"gray8_0", IMC_GRAY, 0, 0, HistoFault::BadBinCount},
        BinLimitCase {"gray8_1", IMC_GRAY, 1, 0, HistoFault::BadBinCount},
        BinLimitCase {"gray8_2", IMC_GRAY, 2, 1, HistoFault::None},
        BinLimitCase {"gray8_same", IMC_GRAY, 256, 0, HistoFault::None},
        BinLimitCase {"gray8_65536", IMC_GRAY, 65536, 1, HistoFault::None},
        BinLimitCase {"gray8_65537", IMC_GRAY, 65537, 0, HistoFault::BadBinCount},
        BinLimitCase {"gray16_65537", IMC_GRAY16, 65537, 0, HistoFault::BadBinCount},
        BinLimitCase {"float_65536", IMC_FLOAT, 65536, 1, HistoFault::None},
        BinLimitCase {"rgb48_65537", IMC_RGB48, 65537, 0, HistoFault::BadBinCount},
        BinLimitCase {"bilevel_2", IMC_BILEVEL, 2, 0, HistoFault::None},
        BinLimitCase {"bilevel_3", IMC_BILEVEL, 3, 0, HistoFault::BadBinCount},
        BinLimitCase {"bilevel_256", IMC_BILEVEL, 256, 0, HistoFault::BadBinCount}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinLimits, NewBinCountWhileAccumulatingKeepsTheStatisticsPlain)
{
    NEED_NUMPY();
    HistoImage im(IMC_GRAY16, 40, 30);
    HistogramRecord rec;
    ASSERT_EQ(Counted(rec, im), HistoFault::None);
    ASSERT_TRUE(SetAccumulate(rec, true));
    // SetBinCount recounts by itself and has to keep both views right: running sums over the new
    // 500 bins on display, statistics from the plain counts.
    ASSERT_EQ(SetBinCount(rec, 500, LabelPosition::Left), 1);
    // Read after the change, because cursors set for 65536 bins do not fit an axis of 500 and are
    // placed anew.
    const auto [a, b] = SortCursorPair(rec.cursors);
    const Answer np = AskNumpy(im, "int:65536 500 1 " + std::to_string(a) + ' ' + std::to_string(b) + " 0 0");
    ASSERT_TRUE(np.ran) << np.text;
    EXPECT_EQ(AllCounts(rec), np.at("cumsum"));
    EXPECT_EQ(rec.stats.sum, np.at("five")[0]);
    ExpectNear(rec.stats.mean, np.at("five")[4], "mean");
    EXPECT_EQ(rec.rangeStats.area, np.at("range")[0]);
}

// ---- An area that cannot be opened ------------------------------------------

struct NoAreaCase {
    const char* name;
    // Decides how the area is made to fail and also which words and which return code are expected
    // below.
    bool freeImage; // else an area of interest wholly outside the image
    bool accumulate;
    HistoFault fault;
};

void PrintTo(const NoAreaCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoArea : public testing::TestWithParam<NoAreaCase> { };

// Nothing to count is a fault with words, and the counts of an earlier
// computation are not left standing as this one's.
TEST_P(NoArea, IsReportedAndLeavesNoCounts)
{
    const NoAreaCase& c = GetParam();
    CORIMG image = CorImgCreate(16, 16, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    HistogramRecord rec;
    ASSERT_EQ(InitHistogramRecord(rec, image), HistoFault::None);
    // Set directly before the first count, so in the accumulating case the record holds both
    // running sums and plain counts when the failure comes.
    rec.accumulate = c.accumulate;
    ASSERT_EQ(ComputeHistogram(rec), HistoFault::None);
    ComputeHistogramStats(rec);
    // 16 * 16 = 256 pixels were counted. Without this the zeros checked later could simply mean
    // that nothing had ever been counted.
    ASSERT_EQ(rec.stats.sum, 256.0);

    if (c.freeImage) {
        CorImgFree(image);
    } else {
        // Wholly beyond the 16 x 16 image, so setting it as area of interest succeeds and only the
        // later opening fails.
        const RECT outside {500, 500, 600, 600};
        AOISHAPE shape = OpxAoiCreate(&outside, 0, AOI_KIND_RECT);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(OpxAoiSetImageAoi(image, shape), 0);
        OpxAoiFree(shape);
    }
    const HistoFault fault = ComputeHistogram(rec);
    // The statistics are asked for despite the fault: they must follow the cleared counts and not
    // keep the 256 from before.
    ComputeHistogramStats(rec);
    EXPECT_EQ(fault, c.fault);
    for (const double k : rec.Channel(0))
        ASSERT_EQ(k, 0.0);
    // The plain counts are looked at as well as the displayed ones, because while accumulating
    // they are kept apart and would otherwise feed old numbers into the statistics.
    for (const double k : rec.PlainChannel(0))
        ASSERT_EQ(k, 0.0);
    EXPECT_EQ(rec.stats.sum, 0.0);
    EXPECT_EQ(rec.rangeStats.area, 0.0);
    EXPECT_NE(std::string(HistoFaultText(fault)).find(c.freeImage ? "image" : "area of interest"), std::string::npos)
        << HistoFaultText(fault);

    // Filled beforehand, so that an empty vector afterwards proves the call cleared it.
    std::vector<float> out {1, 2, 3};
    // QuickHistogram reports through negative numbers: -2 for an image that is not there, -8 for
    // an area that did not open.
    EXPECT_EQ(QuickHistogram(image, 104, -1, out), c.freeImage ? -2 : -8);
    EXPECT_TRUE(out.empty());
    // In the other case the image was freed above; freeing the handle twice must be avoided.
    if (!c.freeImage)
        CorImgFree(image);
}

INSTANTIATE_TEST_SUITE_P(Ways, NoArea,
    testing::Values(NoAreaCase {"aoi_outside", false, false, HistoFault::AreaNotOpened},
        NoAreaCase {"aoi_outside_accumulating", false, true, HistoFault::AreaNotOpened},
        NoAreaCase {"image_gone", true, false, HistoFault::NoImage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoArea, EveryFaultHasWords)
{
    for (const HistoFault f : {HistoFault::NoImage, HistoFault::UnknownType, HistoFault::BadBinCount,
             HistoFault::AreaNotOpened, HistoFault::NoMemory, HistoFault::CountRefused}) {
        const std::string text = HistoFaultText(f);
        EXPECT_GT(text.size(), 10u) << int(f);
        // A fault without words of its own would fall back to a general text. Add a new fault to
        // the list above so that it is checked too.
        EXPECT_NE(text, HistoFaultText(HistoFault::None)) << int(f);
    }
    HistogramRecord rec;
    EXPECT_EQ(InitHistogramRecord(rec, -1), HistoFault::NoImage);
    // The record whose setup just failed must still be fit to pass on: the count reports the
    // missing image again.
    EXPECT_EQ(ComputeHistogram(rec), HistoFault::NoImage);
}

// ---- The calibrated axis ----------------------------------------------------

struct CalibrationCase {
    const char* name;
    uint32_t bins;
    LabelPosition position;
    // Each point pairs a pixel level x with its calibrated value y. The pair 0, 1 and 255, 0
    // describes a falling axis, where higher levels have lower values.
    double x0, y0, x1, y1; // the two points of the intensity curve
    std::vector<RECT> aoi;
};

void PrintTo(const CalibrationCase& c, std::ostream* os)
{
    *os << c.name;
}

class Calibrated : public testing::TestWithParam<CalibrationCase> { };

TEST_P(Calibrated, RebinnedCountsEqualPython)
{
    NEED_NUMPY();
    const CalibrationCase& c = GetParam();
    HistoImage im(IMC_GRAY, 37, 23);
    im.SetAoi(c.aoi);
    OPXCAL cal = OpxCalCreateIntensity();
    ASSERT_NE(cal, nullptr);
    const double points[] = {c.x0, c.y0, c.x1, c.y1};
    // The points are passed as a flat array x0, y0, x1, y1 with their number, 2. The parameter
    // takes a pointer to non-const, hence the cast.
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, 2, 0, const_cast<double*>(points)), 0);
    // The calibration has to be attached to the image before the count, since the bins are laid
    // over the calibrated values.
    ASSERT_EQ(OpxCalSetIntensity(im.handle(), cal), 0);

    HistogramRecord rec;
    ASSERT_EQ(Counted(rec, im, c.bins, c.position), HistoFault::None);
    const auto [a, b] = SortCursorPair(rec.cursors);
    char curve[160];
    // 17 significant digits carry a double through text without loss, so the oracle works with the
    // very same curve. Four numbers of at most 24 characters each, with the prefix and spaces,
    // stay well below 160.
    std::snprintf(curve, sizeof curve, " CAL %.17g %.17g %.17g %.17g", c.x0, c.y0, c.x1, c.y1);
    const Answer np = AskNumpy(im,
        "int:256 " + std::to_string(rec.binCount) + (c.position == LabelPosition::Left ? " 1 " : " 0 ")
            + std::to_string(a) + ' ' + std::to_string(b) + " 0 0" + curve);
    ASSERT_TRUE(np.ran) << np.text;
    EXPECT_EQ(AllCounts(rec), np.at("counts"));
    // The sizes must agree before the loop indexes both. The tolerance below is a thousand times
    // tighter than the one used for plain axes.
    ASSERT_EQ(np.at("values").size(), rec.binCount);
    for (uint32_t i = 0; i < rec.binCount; ++i)
        ASSERT_NEAR(rec.binValues[i], np.at("values")[i], 1e-12 * std::max(1.0, std::fabs(np.at("values")[i])))
            << "bin value " << i;
    ExpectNear(rec.stats.mean, np.at("five")[4], "mean");
    ExpectNear(rec.stats.stdDev, np.at("five")[3], "standard deviation");
    EXPECT_EQ(rec.rangeStats.area, np.at("range")[0]);
    // The visible range is that of the calibrated axis.
    EXPECT_EQ(rec.cursors[kFirstVisible], 0);
    EXPECT_EQ(rec.cursors[kLastVisible], int32_t(rec.binCount) - 1);

    // Without intensity calibration the axis and counts are the plain ones.
    rec.intensityCalibration = false;
    // Clearing the flag alone changes nothing on display; the axis and counts are rebuilt by this
    // call, with the same number of bins and the same label position.
    ASSERT_EQ(ComputeHistogram(rec), HistoFault::None);
    const Answer plain = AskNumpy(im,
        "int:256 " + std::to_string(rec.binCount) + (c.position == LabelPosition::Left ? " 1 " : " 0 ") + "0 1 0 0");
    ASSERT_TRUE(plain.ran) << plain.text;
    EXPECT_EQ(AllCounts(rec), plain.at("counts"));
    // Bin 1 holds both the start and the step of the axis, so a leftover calibrated step would
    // show.
    EXPECT_DOUBLE_EQ(rec.binValues[1], plain.at("values")[1]);
}

// The curves include the awkward ones: a falling line, one that goes below zero (-3 to 7), and one
// whose points at levels 10 and 200 leave levels on both sides of them. In the last case every
// level maps to 5, so the calibrated range has no width to divide by.
INSTANTIATE_TEST_SUITE_P(Curves, Calibrated,
    testing::Values(CalibrationCase {"zero_to_one_256", 256, LabelPosition::Centre, 0, 0, 255, 1, {}},
        CalibrationCase {"zero_to_one_64", 64, LabelPosition::Centre, 0, 0, 255, 1, {}},
        CalibrationCase {"zero_to_one_64_left", 64, LabelPosition::Left, 0, 0, 255, 1, {}},
        CalibrationCase {"zero_to_one_100_aoi", 100, LabelPosition::Centre, 0, 0, 255, 1, {kLeftBlock}},
        CalibrationCase {"falling", 256, LabelPosition::Centre, 0, 1, 255, 0, {}},
        CalibrationCase {"falling_48", 48, LabelPosition::Left, 0, 1, 255, 0, {kRightStrip}},
        CalibrationCase {"offset_and_gain", 256, LabelPosition::Centre, 0, -3, 255, 7, {}},
        CalibrationCase {"odd_gain_77", 77, LabelPosition::Centre, 10, 0.1, 200, 3.7, {}},
        CalibrationCase {"all_one_value", 256, LabelPosition::Centre, 0, 5, 255, 5, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The histogram without a window -------------------------------------------

struct QuickCase {
    const char* name;
    int type;
    // Item 104 returns counts and takes the number of values wanted, -1 for the default. Item 103
    // returns five statistics per channel and takes a channel, -1 for all.
    int item, argument;
    const char* question; // histo.py's, for the counts behind the answer
    int channel;          // item 103: the one channel asked for, -1 all
    size_t values;
};

void PrintTo(const QuickCase& c, std::ostream* os)
{
    *os << c.name;
}

class Quick : public testing::TestWithParam<QuickCase> { };

TEST_P(Quick, AnswersEqualNumpy)
{
    NEED_NUMPY();
    const QuickCase& c = GetParam();
    HistoImage im(c.type, 37, 23);
    im.SetAoi({kLeftBlock, kRightStrip});
    std::vector<float> out;
    // Starts as a fault that is not expected, so the check for None proves that a successful call
    // writes it.
    HistoFault fault = HistoFault::NoMemory;
    ASSERT_EQ(QuickHistogram(im.handle(), c.item, c.argument, out, &fault), 0);
    EXPECT_EQ(fault, HistoFault::None);
    ASSERT_EQ(out.size(), c.values);
    const Answer np = AskNumpy(im, c.question);
    ASSERT_TRUE(np.ran) << np.text;
    // A float holds whole numbers exactly up to 2^24, far above the number of pixels here, so the
    // counts are compared exactly.
    if (c.item == 104) {
        ASSERT_EQ(np.at("counts").size(), out.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(double(out[i]), np.at("counts")[i]) << i;
        return;
    }
    // 8-bit levels in 256 bins: bin b is intensity b; the five values are
    // mean, deviation, sum of the intensities, minimum and maximum.
    const int first = c.channel < 0 ? 0 : c.channel;
    // There are five floats per channel in the answer. For a single channel the answer starts at 0
    // while numpy's is offset: for green, first is 1 and five points at entry 5.
    for (size_t k = 0; k < out.size() / 5; ++k) {
        const double* five = &np.at("five")[(size_t(first) + k) * 5];
        EXPECT_FLOAT_EQ(out[5 * k + 0], float(five[4])) << "mean, channel " << first + k;
        EXPECT_FLOAT_EQ(out[5 * k + 1], float(five[3])) << "deviation, channel " << first + k;
        // The mean times the number of pixels gives the sum of the intensities, which the oracle
        // does not return by itself.
        EXPECT_FLOAT_EQ(out[5 * k + 2], float(five[4] * five[0])) << "sum, channel " << first + k;
        EXPECT_FLOAT_EQ(out[5 * k + 3], float(five[1])) << "minimum, channel " << first + k;
        EXPECT_FLOAT_EQ(out[5 * k + 4], float(five[2])) << "maximum, channel " << first + k;
    }
}

// For RGB the number of values asked for is shared by the three channels: 256 / 3 gives 85 bins
// each and so 255 values, not 256. The default gives each channel its full 256 bins, 768 values in
// all.
INSTANTIATE_TEST_SUITE_P(Items, Quick,
    testing::Values(QuickCase {"values_gray8_default", IMC_GRAY, 104, -1, "int:256 256 0 0 1 0 0", -1, 256},
        QuickCase {"values_gray8_100", IMC_GRAY, 104, 100, "int:256 100 0 0 1 0 0", -1, 100},
        QuickCase {"values_rgb_256", IMC_RGB, 104, 256, "int:256 85 0 0 1 0 0", -1, 255},
        QuickCase {"values_rgb_default", IMC_RGB, 104, -1, "int:256 256 0 0 1 0 0", -1, 768},
        QuickCase {"values_gray16_default", IMC_GRAY16, 104, -1, "int:65536 65536 0 0 1 0 0", -1, 65536},
        QuickCase {"stats_gray8", IMC_GRAY, 103, 0, "int:256 256 0 0 1 0 0", 0, 5},
        QuickCase {"stats_rgb_green", IMC_RGB, 103, 1, "int:256 256 0 0 1 0 0", 1, 5},
        QuickCase {"stats_rgb_all", IMC_RGB, 103, -1, "int:256 256 0 0 1 0 0", -1, 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quick, BadArgumentsAndNoImage)
{
    HistoImage grey(IMC_GRAY, 5, 5), rgb(IMC_RGB, 5, 5);
    std::vector<float> out;
    HistoFault fault = HistoFault::None;
    EXPECT_EQ(QuickHistogram(-1, 104, -1, out, &fault), -2);
    EXPECT_EQ(fault, HistoFault::NoImage);
    // 0 is refused and does not mean the default here, unlike in the helper Counted; the default
    // is asked for with -1.
    EXPECT_EQ(QuickHistogram(grey.handle(), 104, 0, out, &fault), -7); // no bins
    EXPECT_EQ(fault, HistoFault::BadBinCount);
    EXPECT_EQ(QuickHistogram(rgb.handle(), 104, 2, out), -7);      // 2 values over 3 channels
    // As a signed 16-bit number 40000 is 40000 - 65536 = -25536. It is refused, so not every
    // negative number stands for the default.
    EXPECT_EQ(QuickHistogram(grey.handle(), 104, 40000, out), -7); // a signed 16-bit number: negative
    EXPECT_TRUE(out.empty());
    // A single bin is allowed here, although SetBinCount refuses fewer than 2. It then holds all 5
    // * 5 = 25 pixels.
    EXPECT_EQ(QuickHistogram(grey.handle(), 104, 1, out), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], 25.0f);
}

} // namespace
