// The collector's data table: rows, blocks, the reads of the commands, the
// addressing of one measurement's values and the selection of cells.
#include "datatable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vtdatatest {
namespace {

using vtdata::CellType;
using vtdata::ColumnSpan;
using vtdata::DataRow;
using vtdata::DataTable;

TEST(DataTable, EmptyTableAnswersNothing)
{
    DataTable table;
    EXPECT_EQ(table.capacity(), 1000);
    EXPECT_EQ(table.growth(), 1000);
    EXPECT_EQ(table.lastRow(), -1);
    EXPECT_EQ(table.lastBlock(), -1);
    EXPECT_EQ(table.lastBlockFirstRow(), 0);
    EXPECT_EQ(table.columnCount(), 0);
    EXPECT_EQ(table.firstRowOfBlock(-1), 0);
    EXPECT_EQ(table.imageOfBlock(0), -1);
    EXPECT_EQ(table.row(0), nullptr);
    EXPECT_DOUBLE_EQ(table.weightedValueSum(), 0);

    DataTable stats(7, 1);
    ASSERT_TRUE(table.computeStatistics(stats));
    EXPECT_EQ(stats.lastRow(), 6);
    for (int k = 0; k < 7; ++k) {
        ASSERT_NE(stats.row(k), nullptr);
        EXPECT_EQ(stats.row(k)->cellCount(), 0);
    }
}

} // namespace
} // namespace vtdatatest
