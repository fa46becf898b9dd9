// The area table of pseudo-colour divisions: its text line by line as the
// table's format gives it (with and without titles, division numbers and
// statistics, a decimal comma, empty divisions), the division areas of a
// display range walk against numpy.digitize, the statistics against numpy,
// and the flag texts of the statements that repeat an output.
#include "area_oracle.h"
#include "areatable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtlut::AreaOutputOptions;
using vtlut::DivisionAreas;
using vtlut::DivisionLimits;
using vtlut::HistogramScale;

// 256 bins with `counts` at the given display levels.
std::vector<double> levelBins(const std::vector<std::pair<int, double>>& counts)
{
    // Counts are added, so a level listed twice keeps both. The level indexes the vector unchecked
    // and must lie in 0 to 255.
    std::vector<double> bins(256, 0.0);
    for (const auto& [level, n] : counts)
        bins[static_cast<size_t>(level)] += n;
    return bins;
}

// Without a scale, each bin is one display level and each pixel counts as an area of 1. Tests that
// pass a scale set the raw value range, the bin width or the pixel area. The limits hold only a
// pointer to the caller's boundary array, so that array must outlive the call.
DivisionAreas areasOf(const std::vector<double>& bins, const DivisionLimits& d, HistogramScale scale = {})
{
    return vtlut::SumDivisionAreas(bins.data(), static_cast<int>(bins.size()), d, scale);
}

// One set of areas is printed under five option sets, so a difference between two rows can only
// come from the options. The expected standard deviation is the population one: areas 100 and 300
// lie 100 either side of the mean, giving sqrt((100² + 100²) / 2) = 100, where a sample formula
// would give about 141.
TEST(AreaTable, LinesWithEachOutputOption)
{
    // Two divisions over 0..255: levels 0-127 and 128-255, 100 and 300
    // pixels: 25 and 75 percent, mean 200, standard deviation 100.
    const int16_t bounds[] = {127, 255};
    const DivisionLimits d {2, 0, 255, bounds};
    // Level 127 is filled on purpose: a boundary is the last level of its own division, so its 40
    // pixels join the 60 of level 3 to make 100.
    const DivisionAreas a = areasOf(levelBins({{3, 60}, {127, 40}, {128, 300}}), d);
    // This string is compared as it stands and never used as a format, so both percent signs are
    // expected in the table.
    const std::string header = "       区分\t     下限値\t       上限値\t      絶対面積\t%% of total\r\n";
    const std::string headerPlain = "     下限値\t       上限値\t      絶対面積\t%% of total\r\n";
    // Number columns are right-aligned to ten characters, separated by tabs, and each line ends in
    // CR LF; the comparison is byte for byte, so a change of padding fails here.
    const std::string one = "         1\t         0\t       127\t       100\t        25\r\n";
    const std::string two = "         2\t       128\t       255\t       300\t        75\r\n";
    // Leaving out division numbers removes the whole first column with its tab, rather than
    // leaving it blank.
    const std::string onePlain = "         0\t       127\t       100\t        25\r\n";
    const std::string twoPlain = "       128\t       255\t       300\t        75\r\n";
    // The statistics bring their own title line, which stays even when the table's titles are
    // switched off, as the last row below expects.
    const std::string stats = "   Minimum\t   Maximum\t      Mean\t Std. Dev.\tTotal Area\r\n"
                              "       100\t       300\t       200\t       100\t       400\r\n";
    struct Row {
        const char* name;
        AreaOutputOptions options;
        std::string text;
    };
    // The three options are, in order, titles, division numbers and statistics.
    const Row rows[] = {
        {"every option", {true, true, true}, header + one + two + stats},
        {"the tool's initial options", {true, true, false}, header + one + two},
        {"titles without division numbers", {true, false, false}, headerPlain + onePlain + twoPlain},
        {"division lines only", {false, false, false}, onePlain + twoPlain},
        {"numbers and statistics, no titles", {false, true, true}, one + two + stats},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(vtlut::AreaTableText(d, a, r.options, false), r.text);
    }
}

TEST(AreaTable, DecimalCommaInPercentagesAndStatistics)
{
    const int16_t bounds[] = {99, 255};
    const DivisionLimits d {2, 10, 255, bounds};
    // Levels below the lower limit count nowhere.
    const DivisionAreas a = areasOf(levelBins({{5, 1000}, {10, 1}, {200, 7}}), d);
    EXPECT_EQ(vtlut::AreaTableText(d, a, {false, false, true}, true),
        "        10\t        99\t         1\t      12,5\r\n"
        "       100\t       255\t         7\t      87,5\r\n"
        "   Minimum\t   Maximum\t      Mean\t Std. Dev.\tTotal Area\r\n"
        "         1\t         7\t         4\t         3\t         8\r\n");
    // The same areas are printed again with only the last argument changed, so the decimal
    // separator alone may differ.
    EXPECT_EQ(vtlut::AreaTableText(d, a, {false, false, false}, false),
        "        10\t        99\t         1\t      12.5\r\n"
        "       100\t       255\t         7\t      87.5\r\n");
}

// Ten divisions over 0..4 share the five levels: boundaries 0 0 1 1 2 2 2 3
// 3 4.  A division whose boundary equals the one before covers no level:
// its lower value is still the level after the previous division's last.
TEST(AreaTable, AnEmptyDivisionStartsAfterThePreviousOne)
{
    const int16_t bounds[] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4};
    // Upper limits are inclusive and each lower value is the previous boundary plus 1. Division 2
    // has boundary 0 after boundary 0, so it reads 1 to 0: a lower value above the upper one marks
    // an empty division.
    const DivisionLimits d {10, 0, 4, bounds};
    const DivisionAreas a = areasOf(levelBins({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}), d);
    const auto rows = areaoracle::tableFields(vtlut::AreaTableText(d, a, {false, true, false}, false));
    struct Expect {
        int lower, upper, area;
    };
    // Divisions 6 and 7 both repeat boundary 2, so both read 3 to 2; a run of empty divisions does
    // not push the lower value further on.
    const Expect expect[] = {
        {0, 0, 1}, {1, 0, 0}, {1, 1, 2}, {2, 1, 0}, {2, 2, 3}, {3, 2, 0}, {3, 2, 0}, {3, 3, 4}, {4, 3, 0}, {4, 4, 5}};
    // A wrong row count must end the test here, because the loop indexes all ten rows.
    ASSERT_EQ(rows.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("division " + std::to_string(i + 1));
        // The five fields are division number, lower value, upper value, area and percentage.
        ASSERT_EQ(rows[size_t(i)].size(), 5u);
        EXPECT_EQ(std::atoi(rows[size_t(i)][0].c_str()), i + 1);
        EXPECT_EQ(std::atoi(rows[size_t(i)][1].c_str()), expect[i].lower);
        EXPECT_EQ(std::atoi(rows[size_t(i)][2].c_str()), expect[i].upper);
        EXPECT_EQ(std::atoi(rows[size_t(i)][3].c_str()), expect[i].area);
    }
}

// Through a display range the bins are raw values (4096 bins of 16 values
// of a 16-bit image); a bin belongs to the first division whose limit
// range low + boundary x (high - low) / 255 it does not pass, bins above
// the next-to-last limit to the last division; everything counts in the
// total.  numpy: digitize of each bin's first value over the limits.
TEST(AreaTable, DisplayRangeWalkAgainstNumpy)
{
    if (!areaoracle::haveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    std::vector<uint16_t> values(20000);
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same 20000 values on
    // each run; the upper half of the state is taken as the value.
    uint32_t s = 12345;
    for (uint16_t& v : values) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<uint16_t>(s >> 16);
    }
    const std::string path = areaoracle::scratch("values.u16");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Python reads it. The values are written in the machine's byte order, which is also how
    // np.uint16 reads them.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 2));
    std::vector<double> bins(4096, 0.0);
    for (uint16_t v : values)
        bins[v / 16] += 1;

    struct Row {
        const char* name;
        std::vector<int16_t> bounds;
        int lower, low, high;
        double pixelArea;
    };
    // In the first row boundary 31 becomes 1000 + 31 x 2000 / 255 = 1243 in whole numbers. The bin
    // starting at 1232 therefore belongs to division 1 and the next, starting at 1248, to division
    // 2. The second row's lower level of 10 does not exclude anything: the numpy side ignores it,
    // since through a range low values still count in the first division.
    const Row rows[] = {
        {"8 divisions over 1000..3000", {31, 63, 95, 127, 159, 191, 223, 255}, 0, 1000, 3000, 1.0},
        {"3 uneven divisions, calibrated", {20, 200, 240}, 10, 0, 65535, 0.25},
        {"2 divisions over the top of the range", {128, 255}, 0, 60000, 65535, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int n = static_cast<int>(r.bounds.size());
        const DivisionLimits d {n, r.lower, r.bounds.back(), r.bounds.data()};
        HistogramScale scale;
        scale.rangeInUse = true;
        scale.rangeLow = r.low;
        scale.rangeHigh = r.high;
        // The step must match the v / 16 binning above, since it turns a bin's index back into its
        // first raw value.
        scale.step = 16;
        scale.pixelArea = r.pixelArea;
        const DivisionAreas a = areasOf(bins, d, scale);
        std::string bounds;
        for (int16_t b : r.bounds)
            bounds += std::to_string(b) + ",";
        // With right=True a value equal to a limit stays in the lower division. Dropping the last
        // limit sends everything above the next-to-last one to the last division, and minlength
        // keeps trailing empty divisions in the output.
        const std::vector<std::string> lines = areaoracle::numpyLines("v = np.fromfile('" + path
            + "', dtype=np.uint16).astype(np.int64)\n"
              "b = np.array(["
            + bounds
            + "], dtype=np.int64)\n"
              "lim = "
            + std::to_string(r.low) + " + b * (" + std::to_string(r.high - r.low)
            + ") // 255\n"
              "first = (v // 16) * 16\n"
              "c = np.bincount(np.digitize(first, lim[:-1], right=True), minlength=len(b))\n"
              "pa = "
            + std::to_string(r.pixelArea)
            + "\n"
              "print(' '.join(repr(float(x) * pa) for x in c))\n"
              "print(repr(float(len(v)) * pa))\n");
        // Python's error output is merged into these lines, so a failed run shows its first line
        // in the message.
        ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? "" : lines[0]);
        std::string ours;
        for (int j = 0; j < n; ++j)
            ours += (j ? " " : "") + std::to_string(a.area[size_t(j)]);
        std::istringstream expected(lines[0]);
        for (int j = 0; j < n; ++j) {
            double e = -1;
            expected >> e;
            // Exact comparison is sound because pixel areas 1.0 and 0.25 scale whole counts
            // without rounding and repr prints a double so that it reads back unchanged. The
            // starting value of -1 makes a missing number fail.
            EXPECT_EQ(a.area[size_t(j)], e) << "division " << j + 1 << ": " << ours << " vs " << lines[0];
        }
        EXPECT_EQ(a.total, std::stod(lines[1]));
    }
    std::remove(path.c_str());
}

// With one division the bins above its limit count in the total only.
TEST(AreaTable, OneDivisionThroughARangeCountsTheRestInTheTotalOnly)
{
    // Boundary 255 maps to the top of the range, 0 + 255 x 1000 / 255 = 1000, and with a single
    // division there is no later one to collect what lies above.
    std::vector<double> bins(4096, 0.0);
    bins[0] = 5;    // value 0
    bins[62] = 7;   // 992, under the limit 1000
    bins[63] = 11;  // 1008, above it
    bins[4095] = 2; // 65520
    const int16_t bounds[] = {255};
    const DivisionLimits d {1, 0, 255, bounds};
    HistogramScale scale;
    scale.rangeInUse = true;
    scale.rangeLow = 0;
    scale.rangeHigh = 1000;
    scale.step = 16;
    const DivisionAreas a = areasOf(bins, d, scale);
    // Bins 0 and 62 give 5 + 7 = 12. The total also takes 11 and 2, making 25, and the percentage
    // is measured against that: 12 / 25 = 48.
    EXPECT_EQ(a.area[0], 12);
    EXPECT_EQ(a.total, 25);
    EXPECT_DOUBLE_EQ(a.percent[0], 48);
}

// The repeated boundary 50 makes division 3 empty. It still takes part in the statistics, so the
// minimum is 0 and the mean and deviation are over six areas, not five.
TEST(AreaTable, StatisticsAgainstNumpy)
{
    if (!areaoracle::haveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const int16_t bounds[] = {9, 50, 50, 120, 200, 255};
    const DivisionLimits d {6, 0, 255, bounds};
    HistogramScale scale;
    scale.pixelArea = 0.37;
    std::vector<double> bins(256, 0.0);
    for (int i = 0; i < 256; ++i)
        bins[size_t(i)] = (i * 37) % 11;
    const DivisionAreas a = areasOf(bins, d, scale);
    std::string counts;
    for (double b : bins)
        counts += std::to_string(static_cast<int>(b)) + ",";
    // The histogram is expanded into one level per pixel, so numpy counts pixels independently of
    // the bins. Its std divides by the number of areas, the population form.
    const std::vector<std::string> lines = areaoracle::numpyLines("h = np.array([" + counts
        + "], dtype=np.float64)\n"
          "levels = np.repeat(np.arange(256), h.astype(np.int64))\n"
          "c = np.bincount(np.digitize(levels, [9, 50, 50, 120, 200], right=True), minlength=6)\n"
          "a = c * 0.37\n"
          "t = c.sum() * 0.37\n"
          "print(' '.join(repr(float(x)) for x in a))\n"
          "print(repr(float(a.min())), repr(float(a.max())), repr(float(a.mean())), repr(float(a.std())), "
          "repr(float(t)))\n"
          "print(' '.join(repr(float(x / t * 100)) for x in a))\n");
    ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines[0]);
    std::istringstream areas(lines[0]), stats(lines[1]), percents(lines[2]);
    for (int j = 0; j < 6; ++j) {
        double e = -1, p = -1;
        areas >> e;
        percents >> p;
        // An exact match needs the whole count multiplied by 0.37 once; adding up bins already
        // scaled could round differently. Percentages and the deviation take more steps and get a
        // tolerance.
        EXPECT_EQ(a.area[size_t(j)], e) << j;
        EXPECT_NEAR(a.percent[size_t(j)], p, 1e-12) << j;
    }
    double mn, mx, mean, sd, total;
    stats >> mn >> mx >> mean >> sd >> total;
    EXPECT_EQ(a.minimum, mn);
    EXPECT_EQ(a.maximum, mx);
    EXPECT_NEAR(a.mean, mean, 1e-12 * mean);
    EXPECT_NEAR(a.stdDev, sd, 1e-9 * sd);
    EXPECT_EQ(a.total, total);
}

TEST(AreaTable, NoDivisionsAndAnEmptyImage)
{
    const int16_t bounds[] = {127, 255};
    std::vector<double> bins(256, 0.0);
    // A division count of 0 wins over the boundary array and the filled bin: total and mean come
    // out as 0 instead of a division by zero.
    const DivisionAreas none = areasOf(levelBins({{5, 9}}), DivisionLimits {0, 0, 255, bounds});
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.mean, 0);
    const DivisionAreas empty = areasOf(bins, DivisionLimits {2, 0, 255, bounds});
    EXPECT_EQ(empty.percent[0], 0) << "no area: no percentage, rather than 0/0";
    // Empty divisions still get their lines, with area and percentage 0.
    EXPECT_EQ(vtlut::AreaTableText(DivisionLimits {2, 0, 255, bounds}, empty, {false, false, false}, false),
        "         0\t       127\t         0\t         0\r\n"
        "       128\t       255\t         0\t         0\r\n");
}

// Flags appear in the fixed order append, titles, division numbers, statistics. A save with none
// of them is written as 0, while a transfer text starts with its target and so is never empty.
TEST(AreaTable, FlagTextsOfTheStatements)
{
    struct Row {
        bool append;
        AreaOutputOptions options;
        const char* save;
        const char* clipboard;
    };
    const Row rows[] = {
        {false, {false, false, false}, "0", "S_CLIPBOARD"},
        {false, {false, false, true}, "S_STATS", "S_CLIPBOARD + S_STATS"},
        {false, {false, true, false}, "S_X_AXIS", "S_CLIPBOARD + S_X_AXIS"},
        {false, {true, false, true}, "S_HEADER + S_STATS", "S_CLIPBOARD + S_HEADER + S_STATS"},
        {false, {true, true, true}, "S_HEADER + S_X_AXIS + S_STATS", "S_CLIPBOARD + S_HEADER + S_X_AXIS + S_STATS"},
        {true, {false, false, false}, "S_APPEND", "S_CLIPBOARD"},
        {true, {false, true, true}, "S_APPEND + S_X_AXIS + S_STATS", "S_CLIPBOARD + S_X_AXIS + S_STATS"},
        {true, {true, true, false}, "S_APPEND + S_HEADER + S_X_AXIS", "S_CLIPBOARD + S_HEADER + S_X_AXIS"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.save);
        EXPECT_EQ(vtlut::SaveFlagText(r.append, r.options), r.save);
        // Appending applies to files only and is not passed here, so rows differing only in append
        // expect the same clipboard text.
        EXPECT_EQ(vtlut::TransferFlagText("S_CLIPBOARD", r.options), r.clipboard);
    }
    EXPECT_EQ(vtlut::TransferFlagText("S_DDE", {true, false, false}), "S_DDE + S_HEADER");
    // Quotes inside the path are doubled so that the recorded statement keeps it as one string
    // argument.
    EXPECT_EQ(vtlut::SaveDataStatement("/tmp/a \"b\".pc", "S_STATS"), "VtPcSaveData(\"/tmp/a \"\"b\"\".pc\", S_STATS)");
    EXPECT_EQ(vtlut::SaveDataStatement("", "S_DDE"), "VtPcSaveData(\"\", S_DDE)");
}

// Single bits are tried first: 0x0002 gives statistics, 0x0100 titles and 0x0400 division numbers.
// In 0x1513 those three are set together with 0x1011, which must not disturb the result.
TEST(AreaTable, OptionsFromTheMacroFlags)
{
    struct Row {
        int flags;
        bool header, numbers, stats;
    };
    const Row rows[] = {
        {0, false, false, false}, {0x0002, false, false, true}, {0x0100, true, false, false},
        {0x0400, false, true, false}, {0x1513, true, true, true}, // with append, clipboard and DDE beside them
    };
    for (const Row& r : rows) {
        // The trace prints the flags in decimal, so 0x1513 shows up as 5395.
        SCOPED_TRACE(r.flags);
        const AreaOutputOptions o = vtlut::OptionsFromFlags(r.flags);
        EXPECT_EQ(o.header, r.header);
        EXPECT_EQ(o.divisionNumbers, r.numbers);
        EXPECT_EQ(o.statistics, r.stats);
    }
}

} // namespace
