// The feature table's rules without a window: which features have rows,
// the row of a feature, the cells, the statistics against numpy, and the
// stored column widths.
#include "featuretable.h"
#include "measoracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

using namespace vtmsur;

namespace {

// Fit points at 0, 1 and 3, a perpendicular point at 5.
struct FitPointsAmongFeatures : ::testing::Test {
    // After a failed ASSERT in SetUp gtest does not run the test body, so the tests can use
    // doc.FeatureAt(2) without a null check.
    void SetUp() override
    {
        ASSERT_TRUE(doc.Add(kKindBestFitPoint, {{10, 10}}));
        ASSERT_TRUE(doc.Add(kKindBestFitPoint, {{20, 12}}));
        ASSERT_TRUE(doc.Add(kKindLine, {{0, 0}, {30, 40}}));
        ASSERT_TRUE(doc.Add(kKindBestFitPoint, {{30, 14}}));
        ASSERT_TRUE(doc.Add(kKindPoint, {{5, 6}}));
        ASSERT_TRUE(doc.Add(kKindPerpPoint, {{7, 8}}));
        ASSERT_TRUE(doc.Add(kKindCircle, {{0, 0}, {20, 20}}));
    }
    MeasurementDocument doc;
};

TEST_F(FitPointsAmongFeatures, RowsOfFeaturesFollowTheFitPointOption)
{
    // Rows count from 1, and 0 means no row. With the option off the fit points and the
    // perpendicular point are skipped, so index 4 is the second listed feature and gets row 2;
    // with it on the row is the index plus 1. Index 7 equals Count() and is already out of range.
    struct Case {
        bool shown;
        int index, row;
    } cases[] = {
        {false, 0, 0},
        {false, 1, 0},
        {false, 2, 1},
        {false, 3, 0},
        {false, 4, 2},
        {false, 5, 0},
        {false, 6, 3},
        {false, 7, 0},
        {false, -1, 0},
        {true, 0, 1},
        {true, 2, 3},
        {true, 5, 6},
        {true, 6, 7},
        {true, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << " index " << c.index);
        EXPECT_EQ(RowOfFeatureIndex(doc, c.index, c.shown), c.row);
        // The way back is checked where a row exists, since several indices share row 0. A missing
        // row is 0 but a missing index is -1, because 0 is a valid index.
        if (c.row > 0) {
            EXPECT_EQ(FeatureIndexOfRow(doc, c.row, c.shown), c.index);
        }
    }
    EXPECT_EQ(FeatureRowCount(doc, false), 3);
    EXPECT_EQ(FeatureRowCount(doc, true), 7);
    EXPECT_EQ(ListedFeatureIndexes(doc, false), (std::vector<int> {2, 4, 6}));
    EXPECT_EQ(FeatureIndexOfRow(doc, 4, false), -1);
    EXPECT_EQ(FeatureIndexOfRow(doc, 0, false), -1);
    EXPECT_EQ(FeatureIndexOfRow(doc, 8, true), -1);
}

TEST(FeatureTableColumns, MapAndBasicCollapse)
{
    // column = code + 2; the position, radius, start, end, perpendicular
    // distance and count columns collapse.
    const bool collapsed[kValueCount]
        = {true, true, false, false, true, true, true, true, true, false, false, false, false, false, true, true};
    // Columns 0 and 1 hold the row number and the name, so the codes 0 to 15 take columns 2 to 17.
    // Column 18 and code 16 are the first past the end.
    for (int code = 0; code < kValueCount; ++code) {
        EXPECT_EQ(ColumnOfCode(code), code + 2);
        EXPECT_EQ(CodeOfColumn(code + 2), code);
        EXPECT_EQ(CollapsedInBasic(code + 2), collapsed[code]) << code;
    }
    for (int column : {0, 1, 18, -1}) {
        EXPECT_EQ(CodeOfColumn(column), -1);
        EXPECT_FALSE(CollapsedInBasic(column));
    }
    EXPECT_EQ(ColumnOfCode(16), -1);
    EXPECT_EQ(ColumnOfCode(-1), -1);
}

TEST_F(FitPointsAmongFeatures, CellsOfAFeatureRow)
{
    const MeasurementFeature& line = *doc.FeatureAt(2);
    // The row number is shown as passed in, not looked up from the feature. A number starts with a
    // blank, while a code that the kind lacks gives an empty text.
    EXPECT_EQ(FeatureCell(line, 1, 0), "1");
    EXPECT_EQ(FeatureCell(line, 1, 1), line.name);
    EXPECT_EQ(FeatureCell(line, 1, ColumnOfCode(MDATA_LEN)), " 50"); // 3-4-5 triangle
    EXPECT_EQ(FeatureCell(line, 1, ColumnOfCode(MDATA_AREA)), "");   // a line has no area
    EXPECT_EQ(FeatureCell(line, 1, ColumnOfCode(MDATA_COUNT)), "");
}

TEST(FeatureTableCells, DistanceCodesThatDoNotApplyAreSaidSo)
{
    // Two points: only the centre distance applies.
    MeasurementDocument doc;
    MeasurementFeature* a = doc.Add(kKindPoint, {{0, 0}});
    MeasurementFeature* b = doc.Add(kKindPoint, {{6, 8}});
    ASSERT_TRUE(a && b);
    MeasurementFeature* d = doc.Add(kKindDistance, {}, {a, b});
    ASSERT_TRUE(d);
    // The sides 6 and 8 give a centre distance of 10. The distance kind does have the other codes,
    // so they get a text of their own instead of the empty cell of a code the kind lacks.
    EXPECT_EQ(FeatureCell(*d, 3, ColumnOfCode(MDATA_CTRDIST)), " 10");
    for (int code : {MDATA_MINDIST, MDATA_MAXDIST, MDATA_PERPDIST})
        EXPECT_EQ(FeatureCell(*d, 3, ColumnOfCode(code)), " (不適切)") << code;

    // A point and a line: the perpendicular distance applies.
    MeasurementFeature* l = doc.Add(kKindLine, {{0, 20}, {100, 20}});
    MeasurementFeature* pl = doc.Add(kKindDistance, {}, {a, l});
    ASSERT_TRUE(l && pl);
    EXPECT_EQ(FeatureCell(*pl, 5, ColumnOfCode(MDATA_PERPDIST)), " 20");
}

TEST(FeatureTableTexts, InTheInterfaceLanguage)
{
    const struct {
        int row;
        const char* heading;
    } rows[] = {{1, "最小値"}, {2, "最大値"}, {3, "レンジ"}, {4, "平均"}, {5, "標準偏差"}, {6, "合計"},
        {7, "サンプル数"}, {0, ""}, {8, ""}};
    for (const auto& r : rows)
        EXPECT_EQ(StatisticsRowHeading(r.row), r.heading) << r.row;
    EXPECT_EQ(FeatureTableText(kTextFeatureHeader), "図形");
    EXPECT_EQ(FeatureTableText(kTextStatisticsHeader), "統計");
    // A value name is reached by adding its code to kTextValueName, so these texts have to follow
    // the order of the codes. An unknown number gives an empty text, as does a statistics row
    // outside 1 to 7.
    EXPECT_EQ(FeatureTableText(kTextValueName + MDATA_LEN), "長さ");
    EXPECT_EQ(FeatureTableText(1), "");
}

// Half a unit of the last digit a number's text shows.
double halfLastDigit(const std::string& text)
{
    // Counts the mantissa's digits after the point or comma and shifts by the exponent. "
    // 1.414214" has six decimals and gives 0.5e-6; "1.5e+10" has one decimal and gives 0.5e9. The
    // last factor leaves room for rounding in the comparison itself.
    const size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    const size_t point = mantissa.find_first_of(".,");
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    return 0.5 * std::pow(10.0, exponent - decimals) * (1 + 1e-9);
}

// The statistics cells against numpy over the values of the features that
// have each code.
TEST(FeatureTableStatistics, CellsEqualNumpy)
{
    MeasurementDocument doc;
    doc.Add(kKindLine, {{0, 0}, {30, 40}});
    doc.Add(kKindLine, {{3, 7}, {131, 19}});
    doc.Add(kKindLine, {{-5, 2}, {17, 99}});
    doc.Add(kKindCircle, {{10, 10}, {50, 50}});
    doc.Add(kKindCircle, {{0, 0}, {7, 7}});
    doc.Add(kKindRect, {{1, 2}, {41, 29}});
    doc.Add(kKindPoint, {{123, 45}});
    doc.ComputeStatistics();

    measoracle::Oracle oracle("featurestats.py");
    std::vector<std::pair<int, size_t>> asked;
    for (int code = 0; code < kValueCount; ++code) {
        std::ostringstream values;
        int n = 0;
        for (int i = 0; i < doc.Count(); ++i) {
            const MeasurementFeature& f = *doc.FeatureAt(i);
            if (f.flags[static_cast<size_t>(code)] == 1) {
                values.precision(17);
                values << f.values[static_cast<size_t>(code)] << ' ';
                ++n;
            }
        }
        if (n == 0) {
            // A code that none of the features has leaves its cell empty in each statistics row.
            // This is checked before the oracle runs, so it counts even when the rest is skipped.
            for (int row = 1; row <= kStatisticsRows; ++row)
                EXPECT_EQ(StatisticsCell(doc, row, code), "") << "code " << code;
            continue;
        }
        asked.emplace_back(code, oracle.Ask(values.str()));
    }
    // Keeps the test from passing because it asked next to nothing.
    ASSERT_GE(asked.size(), 5u);
    std::string why;
    if (!oracle.Run(why))
        GTEST_SKIP() << why;
    for (const auto& [code, question] : asked) {
        const std::vector<double> expected = oracle.Answer(question);
        ASSERT_EQ(expected.size(), 7u);
        for (int row = 1; row <= kStatisticsRows; ++row) {
            const std::string cell = StatisticsCell(doc, row, code);
            SCOPED_TRACE(testing::Message() << "code " << code << " row " << row << " cell '" << cell << "'");
            ASSERT_FALSE(cell.empty());
            EXPECT_EQ(cell[0], ' ');
            // The answer follows the table's rows: minimum, maximum, range, mean, deviation, sum,
            // samples. Row 1 is thus element 0. The answers of features.py have another order and
            // start with the samples.
            const double e = expected[static_cast<size_t>(row - 1)];
            // The number fills a field of nine with its terminator: eight
            // characters, rounded at the last digit shown.
            EXPECT_LE(cell.size() - 1, 8u);
            EXPECT_NEAR(std::strtod(cell.c_str(), nullptr), e, halfLastDigit(cell));
        }
    }
}

TEST(FeatureTableStatistics, DecimalCommaAndNoDocumentValues)
{
    MeasurementDocument doc;
    doc.Add(kKindLine, {{0, 0}, {1, 1}});
    doc.decimalComma = true;
    doc.ComputeStatistics();
    // The root of 2 fills the eight characters, the comma included. The option also acts on a
    // feature added before it was set.
    EXPECT_EQ(StatisticsCell(doc, kStatMean, MDATA_LEN), " 1,414214");
    EXPECT_EQ(StatisticsCell(doc, kStatSamples, MDATA_LEN), " 1");
    EXPECT_EQ(StatisticsCell(doc, 0, MDATA_LEN), "");
    EXPECT_EQ(StatisticsCell(doc, 8, MDATA_LEN), "");
    EXPECT_EQ(StatisticsCell(doc, 1, 16), "");
}

TEST(FeatureTableLayoutTest, StoredWidthsKeepTheValidOnes)
{
    using L = FeatureTableLayout;
    // Widths from 0 to 999 are kept. The smallest int is written as a difference because
    // 2147483648 does not fit an int and the minus sign is applied to it afterwards.
    struct Case {
        int column, stored;
        bool kept;
    } cases[] = {{4, 1000, false}, {4, -1, false}, {0, 999, true}, {17, 0, true}, {1, -2147483647 - 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " stored " << c.stored);
        std::array<int32_t, kFeatureColumns> stored {};
        // The other columns get valid widths, so the test sees that a bad one resets its own
        // column and not the whole layout. LoadWidths answers how many widths it rejected.
        for (int i = 0; i < kFeatureColumns; ++i)
            stored[static_cast<size_t>(i)] = 50 + i;
        stored[static_cast<size_t>(c.column)] = c.stored;
        L layout;
        EXPECT_EQ(layout.LoadWidths(stored.data()), c.kept ? 0 : 1);
        for (int i = 0; i < kFeatureColumns; ++i) {
            const auto at = static_cast<size_t>(i);
            if (i == c.column) {
                EXPECT_EQ(layout.widths[at], c.kept ? c.stored : L::kDefaultWidths[at]);
            } else {
                EXPECT_EQ(layout.widths[at], 50 + i) << "column " << i;
            }
        }
    }
    L layout;
    // Null stands for nothing stored: no width counts as rejected and the defaults stay.
    EXPECT_EQ(layout.LoadWidths(nullptr), 0);
    EXPECT_EQ(layout.widths, L::kDefaultWidths);
    EXPECT_EQ(L::kDefaultWidths[0], 20);
    EXPECT_EQ(L::kDefaultWidths[1], 120);
    EXPECT_EQ(L::kDefaultWidths[9], 90);
}

TEST(FeatureTableLayoutTest, StatisticsHeightFromOneToThousand)
{
    const struct {
        // The limits differ from those of the widths: here 1000 is valid and 0 is not. A height
        // outside them becomes 40.
        int stored, height;
    } cases[] = {{0, 40}, {1, 1}, {1000, 1000}, {1001, 40}, {-5, 40}, {250, 250}};
    for (const auto& c : cases) {
        FeatureTableLayout layout;
        layout.LoadStatHeight(c.stored);
        EXPECT_EQ(layout.statHeight, c.height) << c.stored;
    }
}

TEST(FeatureTableLayoutTest, BasicLayoutShowsThreePixelsAndSavesTheKeptWidths)
{
    FeatureTableLayout layout;
    for (int i = 0; i < kFeatureColumns; ++i)
        layout.widths[static_cast<size_t>(i)] = 60 + i;
    std::array<int32_t, kFeatureColumns> shown {};
    for (int i = 0; i < kFeatureColumns; ++i) {
        shown[static_cast<size_t>(i)] = layout.ShownWidth(i, true);
        EXPECT_EQ(shown[static_cast<size_t>(i)], CollapsedInBasic(i) ? 3 : 60 + i) << i;
        EXPECT_EQ(layout.ShownWidth(i, false), 60 + i);
    }
    // Saved in the basic layout: the collapsed columns keep their widths.
    std::array<int32_t, kFeatureColumns> saved = layout.WidthsToSave(shown, true);
    for (int i = 0; i < kFeatureColumns; ++i)
        EXPECT_EQ(saved[static_cast<size_t>(i)], 60 + i) << i;
    // A collapsed column the user widened in the basic layout is saved as shown.
    shown[2] = 33;
    // 33 differs from the collapsed width, so it wins over the kept 62.
    EXPECT_EQ(layout.WidthsToSave(shown, true)[2], 33);
    // In the advanced layout 3 pixels are saved as they are.
    shown[4] = 3;
    EXPECT_EQ(layout.WidthsToSave(shown, false)[4], 3);
}

} // namespace
