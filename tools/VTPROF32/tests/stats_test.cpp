// The profile's statistics against numpy: sum, extremes, deviation and mean
// of the statistics channel, and the statistics between the two range
// cursors, also of differences from a reference.
#include "oracle/sampling_oracle.h"

#include <cmath>
#include <cstdio>
#include <limits>

using namespace vtprof;
using proforacle::Ask;
using proforacle::Oracle;
using proforacle::Prepare;
using proforacle::Scratch;
using proforacle::TestImage;
using proforacle::Words;

namespace {

// What one run of stats.py gave. The flag ran stays false unless the samples were written, the
// script exited with 0 and its output held enough words; text keeps that output so that a failed
// assertion can print it.
struct NumpyStats {
    bool ran = false;
    std::string text;
    double five[5] = {}; // sum, minimum, maximum, std, mean
    // Sums of the samples between the cursors and of the rest; together they are the total that
    // the percent refers to.
    double inside = 0, outside = 0;
};

NumpyStats AskNumpy(std::span<const double> values, int low, int high)
{
    NumpyStats s;
    const Scratch scratch;
    const std::string file = scratch.file("values.txt");
    {
        FILE* f = std::fopen(file.c_str(), "w");
        if (!f)
            return s;
        // Seventeen significant digits bring a double back unchanged, which the exact comparison
        // of minimum and maximum depends on.
        for (const double v : values)
            std::fprintf(f, "%.17g\n", v);
        // Closing flushes the buffered text, so it has to happen before the script is started on
        // the file.
        std::fclose(f);
    }
    // The quotes keep a path with spaces one argument. The two numbers are sample indices, the
    // smaller first.
    const std::string cmd = "/usr/bin/python3 '" + std::string(VTPROF32_ORACLE_DIR) + "/stats.py' '" + file + "' "
        + std::to_string(low) + ' ' + std::to_string(high);
    int status = 0;
    s.text = batch_run::capture(cmd, status);
    if (status != 0)
        return s;
    // The output is read by position: one word skipped, the five figures in the order of five, one
    // word skipped, then the inside and outside sums.
    std::istringstream in(s.text);
    std::string word;
    in >> word;
    for (double& v : s.five) {
        in >> word;
        // strtod also accepts nan and inf, which reading a double straight from the stream would
        // reject.
        v = std::strtod(word.c_str(), nullptr);
    }
    in >> word >> word;
    s.inside = std::strtod(word.c_str(), nullptr);
    in >> word;
    s.outside = std::strtod(word.c_str(), nullptr);
    // A missing word puts the stream in a failed state, so output that is cut short leaves ran
    // false.
    s.ran = bool(in);
    return s;
}

bool NoNumpy()
{
    // The status is nonzero both when the interpreter is missing and when the import fails; either
    // way the tests that need numpy are skipped.
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0;
}

void ExpectNear(double ours, double theirs, const char* what)
{
    // The tolerance is relative for large values and absolute below 1: an expected 2000000 allows
    // 0.002, an expected 0.5 allows 1e-9.
    EXPECT_NEAR(ours, theirs, 1e-9 * std::max(1.0, std::fabs(theirs))) << what;
}

// The sum, minimum, maximum, standard deviation and mean against numpy's.
void ExpectFiveOf(const ProfileStats& stats, const NumpyStats& np)
{
    ExpectNear(stats.sum, np.five[0], "sum");
    // The extremes are samples picked out, not results of arithmetic, so they must match exactly.
    EXPECT_EQ(stats.minimum, np.five[1]);
    EXPECT_EQ(stats.maximum, np.five[2]);
    ExpectNear(stats.stdDev, np.five[3], "standard deviation");
    ExpectNear(stats.mean, np.five[4], "mean");
}

// The area between the cursors and its percent of the whole against numpy's.
void ExpectAreaOf(const ProfileRangeStats& r, const NumpyStats& np)
{
    ExpectNear(r.area, np.inside, "area");
    const double total = np.inside + np.outside;
    // With 30 inside and 90 outside the percent is 25. A total of zero or less gives no meaningful
    // share, and 100 is expected instead.
    ExpectNear(r.percent, total > 0 ? np.inside / total * 100 : 100, "percent");
}

// The record's statistics and range statistics of `channel` against numpy.
void ExpectStatsOf(ProfileRecord& rec, int channel)
{
    const std::span<const double> v = rec.Channel(channel);
    // A failed ASSERT leaves only this helper, not the calling test. It also guards the indexing
    // of v below.
    ASSERT_FALSE(v.empty());
    // The cursors may stand in either order: 30 and 10 give lo 10 and hi 30.
    const int lo = std::min(rec.cursorX1, rec.cursorX2), hi = std::max(rec.cursorX1, rec.cursorX2);
    const NumpyStats np = AskNumpy(v, lo, hi);
    ASSERT_TRUE(np.ran) << np.text;
    // rec.stats belongs to whichever channel was selected at the last ComputeProfileStats, so the
    // caller must have run that with `channel` selected.
    ExpectFiveOf(rec.stats, np);

    ProfileRangeStats r;
    ComputeRangeStats(rec, channel, r);
    EXPECT_EQ(r.low, lo);
    EXPECT_EQ(r.high, hi);
    EXPECT_EQ(r.lowDistance, rec.distances[size_t(lo)]);
    EXPECT_EQ(r.highDistance, rec.distances[size_t(hi)]);
    EXPECT_EQ(r.lowValue, v[size_t(lo)]);
    EXPECT_EQ(r.highValue, v[size_t(hi)]);
    ExpectAreaOf(r, np);
}

struct StatsCase {
    const char* name;
    int type;
    ThickType thick;
    ThickFunction function;
    RECT path;
    int x1, x2; // range cursors
};

// Cursors are sample indices from 0. The path from (1,1) to (40,40) has 40 samples, so 0 and 39
// span all of it.
const StatsCase kStatsCases[] = {
    {"16-bit line", IMC_GRAY16, ThickType::Normal, ThickFunction::Average, {2, 3, 52, 32}, 10, 30},
    {"16-bit line, cursors the other way", IMC_GRAY16, ThickType::Normal, ThickFunction::Average, {2, 3, 52, 32}, 30,
        10},
    {"8-bit line, one cursor on the other", IMC_GRAY, ThickType::Normal, ThickFunction::Average, {1, 1, 40, 40}, 7, 7},
    {"8-bit line, the whole range", IMC_GRAY, ThickType::Normal, ThickFunction::Average, {1, 1, 40, 40}, 0, 39},
    {"float line with NaN", IMC_FLOAT, ThickType::Normal, ThickFunction::Average, {3, 5, 50, 5}, 12, 25},
    {"float band deviation", IMC_FLOAT, ThickType::Horizontal, ThickFunction::StdDev, {4, 10, 40, 14}, 3, 20},
    {"16-bit band mean", IMC_GRAY16, ThickType::Vertical, ThickFunction::Average, {30, 0, 40, 47}, 0, 47},
    {"RGB line", IMC_RGB, ThickType::Normal, ThickFunction::Average, {55, 10, 5, 30}, 5, 40},
};

TEST(ProfileStats, StatisticsAndRangeStatisticsEqualNumpyOnTheSameSamples)
{
    if (NoNumpy())
        GTEST_SKIP() << "no Python with numpy";
    for (const StatsCase& c : kStatsCases) {
        SCOPED_TRACE(c.name);
        TestImage im(c.type, 64, 48);
        if (c.type == IMC_FLOAT) {
            // This pixel is sample 17 of the float line that starts at x = 3, so it falls between
            // that case's cursors 12 and 25. The next one lies inside the float band's rectangle.
            im.Set(20, 5, 0, std::numeric_limits<double>::quiet_NaN());
            im.Set(30, 12, 0, std::numeric_limits<double>::quiet_NaN());
        }
        ProfileRecord rec;
        ASSERT_EQ(Prepare(rec, im.handle(), c.path, ProfileGeometry::Line, c.thick, c.function), ProfileFault::None);
        ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
        // The cursors are set before ComputeProfileStats because that call fills rec.rangeStats
        // from them.
        rec.cursorX1 = c.x1;
        rec.cursorX2 = c.x2;
        ComputeProfileStats(rec);
        // Colour profiles show the statistics of the third curve's channel.
        const int shown = StatsChannel(rec);
        EXPECT_EQ(shown, c.type == IMC_RGB ? 2 : 0);
        ExpectStatsOf(rec, shown);
        EXPECT_EQ(rec.rangeStats.low, std::min(c.x1, c.x2));
        EXPECT_EQ(rec.rangeStats.high, std::max(c.x1, c.x2));
        for (int channel = 0; channel < rec.channels; ++channel) {
            SCOPED_TRACE("channel " + std::to_string(channel));
            // The third entry selects the statistics channel, so each channel in turn is put there
            // and the statistics are computed again.
            rec.plotOrder = {1, 0, channel};
            ComputeProfileStats(rec);
            ExpectStatsOf(rec, channel);
        }
    }
}

TEST(ProfileStats, InReferenceModeTheStatisticsAreThoseOfTheDifferences)
{
    if (NoNumpy())
        GTEST_SKIP() << "no Python with numpy";
    TestImage im(IMC_GRAY16, 64, 48);
    const RECT first {3, 5, 50, 5}, second {3, 9, 50, 9};
    const Oracle o = Ask(im, {"line " + Words(first), "line " + Words(second)});
    ASSERT_TRUE(o.ran) << o.text;
    ProfileRecord rec;
    ASSERT_EQ(Prepare(rec, im.handle(), first), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    // The reference is the profile computed just before, so this must come after the first
    // ComputeProfile and before the path moves to the second line.
    SetReference(rec, true);
    RECT next = second;
    ASSERT_EQ(SetProfilePath(rec, next), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    rec.cursorX1 = 4;
    rec.cursorX2 = 33;
    ComputeProfileStats(rec);

    std::vector<double> differences;
    // The sign matters: the current profile minus the reference, sample by sample.
    for (size_t i = 0; i < o.at(0, "v").size(); ++i)
        differences.push_back(o.at(1, "v")[i] - o.at(0, "v")[i]);
    const NumpyStats np = AskNumpy(differences, 4, 33);
    ASSERT_TRUE(np.ran) << np.text;
    ExpectFiveOf(rec.stats, np);
    ExpectAreaOf(rec.rangeStats, np);
    // Without a negative sample the image would not show that signed differences reach the
    // statistics.
    EXPECT_LT(np.five[1], 0) << "the differences have negative samples";
}

TEST(ProfileStats, ANonPositiveTotalMakesThePercentHundred)
{
    struct Case {
        const char* name;
        double value;
    };
    for (const Case& c : {Case {"all 0", 0.0}, Case {"all negative", -2.5}}) {
        SCOPED_TRACE(c.name);
        TestImage im(IMC_FLOAT, 64, 48);
        im.Fill({0, 0, 63, 47}, c.value);
        ProfileRecord rec;
        ASSERT_EQ(Prepare(rec, im.handle(), {0, 0, 49, 0}), ProfileFault::None);
        ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
        ComputeProfileStats(rec);
        EXPECT_EQ(rec.rangeStats.percent, 100.0);
        // Both cursors' samples count, hence the + 1: cursors 3 and 9 cover 7 samples. This test
        // sets no cursors and takes the range from the record.
        EXPECT_EQ(rec.rangeStats.area, c.value * (rec.rangeStats.high - rec.rangeStats.low + 1));
        // The path from x = 0 to 49 has 50 samples, so -2.5 sums to exactly -125.
        EXPECT_EQ(rec.stats.sum, c.value * 50);
        EXPECT_EQ(rec.stats.stdDev, 0.0);
    }
    // A reference equal to the profile: differences all 0.
    TestImage im(IMC_GRAY, 64, 48);
    ProfileRecord rec;
    ASSERT_EQ(Prepare(rec, im.handle(), {0, 0, 49, 0}), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    SetReference(rec, true);
    ASSERT_EQ(ComputeProfile(rec), ProfileFault::None);
    ComputeProfileStats(rec);
    EXPECT_EQ(rec.rangeStats.percent, 100.0);
    EXPECT_EQ(rec.stats.sum, 0.0);
}

TEST(ProfileStats, TheStatisticsChannel)
{
    TestImage grey(IMC_GRAY, 64, 48), colour(IMC_RGB, 64, 48);
    ProfileRecord g, c;
    ASSERT_EQ(Prepare(g, grey.handle(), {0, 0, 49, 0}), ProfileFault::None);
    ASSERT_EQ(Prepare(c, colour.handle(), {0, 0, 49, 0}), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(g), ProfileFault::None);
    ASSERT_EQ(ComputeProfile(c), ProfileFault::None);

    // A plot order and the channel expected for each image. The third curve decides: 0x8001 gives
    // channel 1 in colour, while 7, which is no channel, and a list of only two curves give 0.
    struct Order {
        std::vector<int> curves;
        int grey, colour;
    };
    // 0x8000 marks a frozen curve: its channel's live samples are meant,
    // never a block beyond the three.
    const Order orders[] = {
        {{0, 1, 2}, 0, 2},
        {{2, 0, 1}, 0, 1},
        {{1, 2, 0}, 0, 0},
        {{0, 1, 0x8001}, 0, 1},
        {{0x8002, 0x8000, 0x8002}, 0, 2},
        {{0, 1, 7}, 0, 0},
        {{0, 1}, 0, 0},
    };
    for (const Order& o : orders) {
        g.plotOrder = c.plotOrder = o.curves;
        EXPECT_EQ(StatsChannel(g), o.grey);
        EXPECT_EQ(StatsChannel(c), o.colour);
    }

    // A grey profile asked for channel 2 reports channel 0's.
    ProfileRangeStats two, zero;
    g.cursorX1 = 3;
    g.cursorX2 = 9;
    ComputeRangeStats(g, 2, two);
    ComputeRangeStats(g, 0, zero);
    EXPECT_EQ(two.area, zero.area);
    // Channel 0's samples start at the front of values, so the low cursor at 3 reads values[3].
    EXPECT_EQ(two.lowValue, g.values[3]);

    // Cursors left beyond the samples are held at the ends.
    g.cursorX1 = -4;
    // With 50 samples, -4 is held at 0 and 500 at 49, so the range is the whole profile and the
    // percent 100.
    g.cursorX2 = 500;
    ComputeRangeStats(g, 0, two);
    EXPECT_EQ(two.low, 0);
    EXPECT_EQ(two.high, 49);
    EXPECT_EQ(two.percent, 100.0);
}

} // namespace
