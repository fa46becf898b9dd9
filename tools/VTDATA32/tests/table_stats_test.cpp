// The statistics table against numpy: a table of five blocks with missing
// cells, texts and rows of fewer cells (tests/oracle/stats_numpy.txt, made
// by make_stats_oracle.py).
#include "datatable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace vtdatatest {
namespace {

using vtdata::CellType;
using vtdata::DataRow;
using vtdata::DataTable;

// One column's figures as the oracle file gives them. When none is set, the other members stay at
// zero and the test doesn't compare them.
struct Expected {
    bool none = false;
    double minimum = 0, maximum = 0, mean = 0, deviation = 0, sum = 0;
    int count = 0, blocks = 0;
};

// Fills `table` from the oracle's rows and gives numpy's figures per column.
std::map<int, Expected> loadOracle(DataTable& table, int& columns)
{
    std::map<int, Expected> expected;
    std::ifstream in(std::string(VTDATA32_ORACLE_DIR) + "/stats_numpy.txt");
    // ASSERT_TRUE can't be used here because it returns without a value and this function returns
    // a map. Without the file the failure is recorded, the loop reads nothing and the map comes
    // back empty.
    EXPECT_TRUE(in) << "the numpy statistics are missing";
    std::string line;
    // The first word of a line chooses what it does. Rows are appended at lastRow() + 1, so the
    // order of the lines in the file is the order of rows and blocks in the table.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "columns") {
            words >> columns;
        } else if (kind == "block") {
            table.startBlock();
        } else if (kind == "blank") {
            EXPECT_TRUE(table.insertRow(DataRow::create(0), table.lastRow() + 1));
        } else if (kind == "row") {
            std::vector<std::string> cells;
            for (std::string cell; words >> cell;)
                cells.push_back(cell);
            // The row is only as wide as the words on its line, which is how the rows of fewer
            // cells arise.
            std::unique_ptr<DataRow> row = DataRow::create(static_cast<int>(cells.size()));
            for (size_t i = 0; i < cells.size(); ++i) {
                const std::string& cell = cells[i];
                const int c = static_cast<int>(i);
                // A missing cell stays as the new row has it. This test must come before
                // substr(2), which throws std::out_of_range on a string of one character.
                if (cell == "-")
                    continue;
                // A cell is a type letter, one character that is skipped unchecked, then the
                // value.
                const std::string value = cell.substr(2);
                switch (cell[0]) {
                case 's':
                    row->setInt16(c, static_cast<int16_t>(std::stoi(value)));
                    break;
                case 'i':
                    // stoll also reads values beyond the int32 range, and the cast then wraps
                    // them: 4294967295 is stored as -1.
                    row->setInt32(c, static_cast<int32_t>(std::stoll(value)));
                    break;
                case 'f':
                    row->setSingle(c, static_cast<float>(std::stod(value)));
                    break;
                case 'd':
                    row->setDouble(c, std::stod(value));
                    break;
                default:
                    row->setText(c, value);
                }
            }
            EXPECT_TRUE(table.insertRow(std::move(row), table.lastRow() + 1));
        } else if (kind == "stat") {
            int c = 0;
            Expected e;
            words >> c >> e.minimum >> e.maximum >> e.mean >> e.deviation >> e.sum >> e.count >> e.blocks;
            expected[c] = e;
        } else if (kind == "none") {
            int c = 0;
            words >> c;
            // Indexing creates the entry, so a column without numbers still counts in the map's
            // size, which the test compares with the column count.
            expected[c].none = true;
        }
    }
    return expected;
}

// The tolerance scales with numpy's figure: 1e-12 relative to 1000 allows 1e-9. The floor of
// 1e-300 keeps it above zero when numpy gives 0, though practically only 0 then passes.
void expectNear(double ours, double numpy, double relative, const char* what)
{
    EXPECT_NEAR(ours, numpy, relative * std::max(std::fabs(numpy), 1e-300)) << what;
}

TEST(DataTableStatistics, AgreeWithNumpyOnTheCellsThatHoldNumbers)
{
    DataTable table;
    int columns = 0;
    const std::map<int, Expected> expected = loadOracle(table, columns);
    ASSERT_EQ(table.columnCount(), columns);
    ASSERT_EQ(expected.size(), static_cast<size_t>(columns));
    DataTable stats(7, 1);
    ASSERT_TRUE(table.computeStatistics(stats));
    ASSERT_EQ(stats.lastRow(), 6);
    for (const auto& [c, e] : expected) {
        SCOPED_TRACE(testing::Message() << "column " << c);
        // Each statistics row must be as wide as the table before any cell of column c is read
        // from it.
        for (int k = 0; k < 7; ++k)
            ASSERT_EQ(stats.row(k)->cellCount(), columns);
        // A column without numbers has seven empty cells; even its count is empty, not 0.
        if (e.none) {
            for (int k = 0; k < 7; ++k)
                EXPECT_EQ(stats.row(k)->type(c), CellType::Empty) << "row " << k;
            continue;
        }
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(stats.row(k)->type(c), CellType::Double) << "row " << k;
        EXPECT_EQ(stats.row(vtdata::kStatCount)->type(c), CellType::Int32);
        EXPECT_EQ(stats.row(vtdata::kStatBlocks)->type(c), CellType::Int16);
        // The extremes are values picked from the cells, not computed, so they must match exactly.
        // Mean, sum and deviation depend on the order of rounding and get a tolerance.
        EXPECT_EQ(stats.row(vtdata::kStatMinimum)->number(c), e.minimum);
        EXPECT_EQ(stats.row(vtdata::kStatMaximum)->number(c), e.maximum);
        expectNear(stats.row(vtdata::kStatMean)->number(c), e.mean, 1e-12, "mean");
        expectNear(stats.row(vtdata::kStatSum)->number(c), e.sum, 1e-12, "sum");
        // Column 6 spreads 1e-3 about 1e9: numpy's two passes are good to
        // about 1e-7 of the deviation there.
        expectNear(stats.row(vtdata::kStatDeviation)->number(c), e.deviation, c == 6 ? 1e-6 : 1e-10, "deviation");
        EXPECT_EQ(stats.row(vtdata::kStatCount)->number(c), e.count);
        EXPECT_EQ(stats.row(vtdata::kStatBlocks)->number(c), e.blocks);
    }
}

TEST(DataTableStatistics, SmallTables)
{
    const double nan = std::nan("");
    // The deviation divides by the number of values, not by one less: 1 and 3 have mean 2 and
    // squares 1 + 1, and 2 / 2 gives 1. The sum of the equal values is written as an addition
    // because in doubles it isn't exactly 0.3.
    const struct {
        const char* name;
        std::vector<std::vector<double>> rows; // one column; NaN empty
        double minimum, maximum, mean, deviation, sum;
        int count;
    } cases[] = {
        {"one value", {{4}}, 4, 4, 4, 0, 4, 1},
        {"equal values", {{0.1}, {0.1}, {0.1}}, 0.1, 0.1, 0.1, 0, 0.1 + 0.1 + 0.1, 3},
        {"two values", {{1}, {3}}, 1, 3, 2, 1, 4, 2},
        {"missing first", {{nan}, {2}, {nan}, {6}}, 2, 6, 4, 2, 8, 2}, // not 0 from the empty first cell
        {"negative", {{-5}, {-1}, {-3}}, -5, -1, -3, std::sqrt(8.0 / 3.0), -9, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataTable table;
        table.startBlock();
        for (const auto& cells : c.rows) {
            std::unique_ptr<DataRow> row = DataRow::create(1);
            // NaN marks a cell to leave empty, but its row is still inserted: "missing first" has
            // four rows and a count of 2.
            if (!std::isnan(cells[0]))
                row->setDouble(0, cells[0]);
            ASSERT_TRUE(table.insertRow(std::move(row), table.lastRow() + 1));
        }
        DataTable stats(7, 1);
        ASSERT_TRUE(table.computeStatistics(stats));
        EXPECT_EQ(stats.row(vtdata::kStatMinimum)->number(0), c.minimum);
        EXPECT_EQ(stats.row(vtdata::kStatMaximum)->number(0), c.maximum);
        EXPECT_DOUBLE_EQ(stats.row(vtdata::kStatMean)->number(0), c.mean);
        // Some cases expect 0, where a tolerance in units of the last place would leave next to no
        // room, so this one is absolute.
        EXPECT_NEAR(stats.row(vtdata::kStatDeviation)->number(0), c.deviation, 1e-15);
        EXPECT_DOUBLE_EQ(stats.row(vtdata::kStatSum)->number(0), c.sum);
        EXPECT_EQ(stats.row(vtdata::kStatCount)->number(0), c.count);
        EXPECT_EQ(stats.row(vtdata::kStatBlocks)->number(0), 1);
    }
}

TEST(DataTableStatistics, BlocksAreThoseUpToTheLastRow)
{
    DataTable table;
    for (int b = 0; b < 3; ++b) {
        table.startBlock();
        std::unique_ptr<DataRow> row = DataRow::create(2);
        row->setInt16(0, static_cast<int16_t>(b));
        row->setText(1, "only text");
        ASSERT_TRUE(table.insertRow(std::move(row), table.lastRow() + 1));
    }
    // A fourth collection that delivered nothing leaves an empty block.
    table.startBlock();
    DataTable stats(7, 1);
    ASSERT_TRUE(table.computeStatistics(stats));
    // Blocks 0 to 2 hold one row each; the fourth has none and lies past the last row, so the
    // answer is 3, not 4.
    EXPECT_EQ(stats.row(vtdata::kStatBlocks)->number(0), 3);
    // A column of texts has no statistics, not even the block count.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(stats.row(k)->type(1), CellType::Empty) << k;
    // Rebuilt: the old figures go.
    table.clear();
    // The same stats table is used again, so its rows of two cells must give way to rows of none.
    ASSERT_TRUE(table.computeStatistics(stats));
    EXPECT_EQ(stats.row(0)->cellCount(), 0);
}

} // namespace
} // namespace vtdatatest
