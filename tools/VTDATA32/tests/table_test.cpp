// The collector's data table: rows, blocks, the reads of the commands, the
// addressing of one measurement's values and the selection of cells.
#include "datatable.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace vtdatatest {
namespace {

using vtdata::CellType;
using vtdata::ColumnRead;
using vtdata::ColumnSpan;
using vtdata::DataRow;
using vtdata::DataTable;

// A row of `cells` cells, each given as a double (NaN: empty).
std::unique_ptr<DataRow> rowOf(std::initializer_list<double> cells)
{
    std::unique_ptr<DataRow> row = DataRow::create(static_cast<int>(cells.size()));
    int i = 0;
    for (const double v : cells) {
        if (!std::isnan(v))
            row->setDouble(i, v);
        ++i;
    }
    return row;
}

const double kEmpty = std::nan("");

// Appends a block of the given rows at the end of the table.
void appendBlock(DataTable& table, std::initializer_list<std::initializer_list<double>> rows, int32_t image = -1)
{
    table.startBlock();
    table.setBlockSource(image, 0);
    for (const auto& cells : rows)
        ASSERT_TRUE(table.insertRow(rowOf(cells), table.lastRow() + 1));
}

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
    EXPECT_EQ(table.blockOfRow(5), 0);
    EXPECT_EQ(table.row(0), nullptr);
    EXPECT_EQ(table.countValues(0, 0, -1), 0);
    EXPECT_EQ(table.readText(0, 0, 9), "");
    std::array<float, 4> numbers {};
    EXPECT_EQ(table.readNumbers(0, numbers), 0);
    EXPECT_DOUBLE_EQ(table.weightedValueSum(), 0);
    EXPECT_EQ(table.findBlock(-1, 0, 0, 0, 30), -1);
    table.deleteLastBlock();
    table.removeOldestBlock();
    EXPECT_EQ(table.lastRow(), -1);

    DataTable stats(7, 1);
    ASSERT_TRUE(table.computeStatistics(stats));
    EXPECT_EQ(stats.lastRow(), 6);
    for (int k = 0; k < 7; ++k) {
        ASSERT_NE(stats.row(k), nullptr);
        EXPECT_EQ(stats.row(k)->cellCount(), 0);
    }
}

TEST(DataRow, CellsKeepTheirTypeAndValue)
{
    std::unique_ptr<DataRow> row = DataRow::create(6);
    ASSERT_TRUE(row);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(row->type(i), CellType::Empty);
        EXPECT_EQ(row->mark(i), 0);
        EXPECT_EQ(row->number(i), 0);
    }
    EXPECT_TRUE(row->setInt16(0, -12345));
    EXPECT_TRUE(row->setInt32(1, 2000000000));
    EXPECT_TRUE(row->setSingle(2, 0.1f));
    EXPECT_TRUE(row->setDouble(3, 0.1));
    EXPECT_TRUE(row->setText(4, "42.5 mm"));
    EXPECT_EQ(row->type(0), CellType::Int16);
    EXPECT_EQ(row->type(1), CellType::Int32);
    EXPECT_EQ(row->type(2), CellType::Single);
    EXPECT_EQ(row->type(3), CellType::Double);
    EXPECT_EQ(row->type(4), CellType::Text);
    EXPECT_EQ(row->number(0), -12345);
    EXPECT_EQ(row->number(1), 2000000000);
    EXPECT_EQ(row->number(2), static_cast<double>(0.1f)); // widened, not rounded to 0.1
    EXPECT_EQ(row->number(3), 0.1);
    EXPECT_EQ(row->number(4), 42.5);
    EXPECT_EQ(row->text(4), "42.5 mm");
    EXPECT_EQ(row->text(3), "");

    // A text replaced by a number and the number by a text again.
    EXPECT_TRUE(row->setInt16(4, 7));
    EXPECT_EQ(row->type(4), CellType::Int16);
    EXPECT_EQ(row->text(4), "");
    EXPECT_TRUE(row->setText(4, "x"));
    row->setEmpty(4);
    EXPECT_EQ(row->type(4), CellType::Empty);

    // Outside the row nothing is written and every read is empty.
    EXPECT_FALSE(row->setDouble(6, 1));
    EXPECT_FALSE(row->setText(-1, "x"));
    EXPECT_EQ(row->type(6), CellType::Empty);
    EXPECT_EQ(row->number(-1), 0);

    // The cursor addresses the same cells.
    row->setCursor(5);
    EXPECT_TRUE(row->setCursorDouble(2.25));
    EXPECT_EQ(row->cursorType(), CellType::Double);
    EXPECT_EQ(row->number(5), 2.25);
    row->setCursor(9);
    EXPECT_FALSE(row->setCursorInt32(1));
    EXPECT_EQ(row->cursorNumber(), 0);
}

TEST(DataRow, TextCellsOfAnyLength)
{
    std::unique_ptr<DataRow> row = DataRow::create(1);
    for (const size_t length : {size_t {0}, size_t {129}, size_t {130}, size_t {4096}, size_t {1000000}}) {
        const std::string text(length, 'a');
        ASSERT_TRUE(row->setText(0, text));
        EXPECT_EQ(row->text(0).size(), length);
        EXPECT_EQ(row->text(0), text);
    }
    const std::string multibyte = "Fläche 面積 " + std::string(300, 'z');
    ASSERT_TRUE(row->setText(0, multibyte));
    EXPECT_EQ(row->text(0), multibyte);
}

TEST(DataRow, NumberOfATextIsTheDecimalNumberItStartsWith)
{
    const struct {
        std::string text;
        double number;
    } cases[] = {
        {"12.5abc", 12.5},
        {"  -3e2 px", -300},
        {"+7", 7},
        {".5", 0.5},
        {"-.25", -0.25},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {".", 0},
        {"inf", 0},
        {"nan", 0},
        {"0x10", 0},
        {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL},
        {"1e-999", 0},
        {"0." + std::string(400, '0') + "1", 0},
        {"007", 7},
    };
    std::unique_ptr<DataRow> row = DataRow::create(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        row->setText(0, c.text);
        EXPECT_EQ(row->number(0), c.number);
    }
}

TEST(DataRow, BlankRowHasNoCells)
{
    std::unique_ptr<DataRow> blank = DataRow::create(0);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->isBlank());
    EXPECT_FALSE(blank->setDouble(0, 1));
    EXPECT_FALSE(blank->setText(0, "x"));
    blank->setMark(0, 3);
    EXPECT_EQ(blank->mark(0), 0);
    EXPECT_EQ(blank->type(0), CellType::Empty);
    EXPECT_FALSE(blank->holdsNumber(0));
}

TEST(DataRow, MarkBits)
{
    std::unique_ptr<DataRow> row = DataRow::create(2);
    row->setMark(0, vtdata::kMarkSource);
    row->addMark(0, vtdata::kMarkSelected);
    EXPECT_EQ(row->mark(0), 3);
    row->toggleMark(0, vtdata::kMarkSelected);
    EXPECT_EQ(row->mark(0), 2);
    row->toggleMark(1, vtdata::kMarkSelected);
    EXPECT_EQ(row->mark(1), 1);
    row->clearMark(1, vtdata::kMarkSelected);
    EXPECT_EQ(row->mark(1), 0);
}

TEST(DataTable, InsertGrowsTheRowArray)
{
    const struct {
        int capacity, growth, index;
        bool stored;
        int capacityAfter;
    } cases[] = {
        {1000, 1000, 0, true, 1000}, {1000, 1000, 999, true, 1000}, {1000, 1000, 1000, true, 2000}, // capacity + growth
        {1000, 1000, 5000, true, 5001}, // index + 1 when that is larger
        {0, 1, 0, true, 1},             // the cleared table's first row
        {7, 1, 7, true, 8},             // the statistics table grows by one
        {1000, 1000, -1, false, 1000},  // refused
        {10, 0, 10, true, 11},          // growth is at least 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " + " << c.growth << " at " << c.index);
        DataTable table(c.capacity, c.growth);
        EXPECT_EQ(table.insertRow(DataRow::create(1), c.index), c.stored);
        EXPECT_EQ(table.capacity(), c.capacityAfter);
        EXPECT_EQ(table.lastRow(), c.stored ? c.index : -1);
    }
    DataTable table;
    EXPECT_FALSE(table.insertRow(nullptr, 0));
    EXPECT_EQ(table.lastRow(), -1);
}

TEST(DataTable, RowsBetweenInsertsStayEmpty)
{
    DataTable table(4, 4);
    ASSERT_TRUE(table.insertRow(rowOf({1}), 0));
    ASSERT_TRUE(table.insertRow(rowOf({2, 3}), 6));
    EXPECT_EQ(table.lastRow(), 6);
    EXPECT_NE(table.row(0), nullptr);
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(table.row(r), nullptr);
    EXPECT_EQ(table.row(7), nullptr);
    EXPECT_EQ(table.row(-1), nullptr);
    EXPECT_EQ(table.columnCount(), 2);
    // A lower index leaves lastRow; a row put in a used slot replaces it.
    ASSERT_TRUE(table.insertRow(rowOf({9, 9, 9}), 0));
    EXPECT_EQ(table.lastRow(), 6);
    EXPECT_EQ(table.row(0)->cellCount(), 3);
    EXPECT_EQ(table.columnCount(), 3);
    // ensureRow gives the row that is there, else makes one.
    EXPECT_EQ(table.ensureRow(0, 5), table.row(0));
    DataRow* made = table.ensureRow(3, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, table.row(3));
    EXPECT_EQ(made->cellCount(), 5);
    EXPECT_EQ(table.ensureRow(-1, 5), nullptr);
}

TEST(DataTable, RowsEnsuredTogetherGrowTheArrayAsOneByOne)
{
    // 4 slots growing by 3: rows 2..11 stored in turn reach 4 + 3 + 3 + 3.
    DataTable table(4, 3);
    ASSERT_TRUE(table.insertRow(rowOf({7}), 2));
    table.reserveRows(3, 9);
    EXPECT_EQ(table.capacity(), 4);
    DataRow* rows[10] = {};
    EXPECT_EQ(table.ensureRows(2, 2, rows), 10);
    EXPECT_EQ(table.capacity(), 13);
    EXPECT_EQ(table.lastRow(), 11);
    EXPECT_EQ(rows[0], table.row(2)); // the row that was there
    EXPECT_EQ(rows[0]->cellCount(), 1);
    EXPECT_EQ(rows[0]->number(0), 7);
    for (int k = 1; k < 10; ++k) {
        EXPECT_EQ(rows[k], table.row(2 + k));
        EXPECT_EQ(rows[k]->cellCount(), 2);
        EXPECT_EQ(rows[k]->type(1), vtdata::CellType::Empty);
    }
    EXPECT_EQ(table.ensureRows(-1, 2, rows), 0);
}

TEST(DataTable, ClearKeepsTheGrowthStep)
{
    DataTable table(10, 3);
    appendBlock(table, {{1, 2}, {3, 4}});
    table.setReadColumn(1);
    table.setReadRow(1);
    table.clear();
    EXPECT_EQ(table.capacity(), 0);
    EXPECT_EQ(table.blockCapacity(), 0);
    EXPECT_EQ(table.lastRow(), -1);
    EXPECT_EQ(table.lastBlock(), -1);
    EXPECT_EQ(table.readColumn(), 0);
    EXPECT_EQ(table.readRow(), 0);
    EXPECT_EQ(table.growth(), 3);
    ASSERT_TRUE(table.insertRow(rowOf({5}), 0));
    EXPECT_EQ(table.capacity(), 3);
}

TEST(DataTable, BlocksStartAtTheEndAndAnEmptyOneIsTakenAgain)
{
    DataTable table;
    EXPECT_EQ(table.startBlock(), 0);
    EXPECT_EQ(table.firstRowOfBlock(0), 0);
    // No rows yet: the same block again.
    EXPECT_EQ(table.startBlock(), 0);
    EXPECT_EQ(table.blockCapacity(), 5);
    table.setBlockSource(7, 1234);
    EXPECT_EQ(table.imageOfBlock(0), 7);
    EXPECT_EQ(table.block(0)->pixelSum, 1234);
    // A block taken again carries no signature of the collection that left
    // it empty.
    EXPECT_EQ(table.startBlock(), 0);
    EXPECT_EQ(table.imageOfBlock(0), -1);
    EXPECT_EQ(table.block(0)->pixelSum, 0);
    table.setBlockSource(7, 0);
    ASSERT_TRUE(table.insertRow(rowOf({1}), 0));
    ASSERT_TRUE(table.insertRow(rowOf({2}), 1));
    EXPECT_EQ(table.startBlock(), 1);
    EXPECT_EQ(table.firstRowOfBlock(1), 2);
    EXPECT_EQ(table.firstRowOfBlock(-1), 2);
    EXPECT_EQ(table.lastBlockFirstRow(), 2);
    ASSERT_TRUE(table.insertRow(rowOf({3}), 2));
    EXPECT_EQ(table.row(2)->block(), 1);
    EXPECT_EQ(table.row(1)->block(), 0);
    // A blank separator row after the block belongs to it.
    ASSERT_TRUE(table.insertRow(DataRow::create(0), 3));
    EXPECT_EQ(table.row(3)->block(), 1);
    EXPECT_EQ(table.rowsOfBlock(0), 2);
    EXPECT_EQ(table.rowsOfBlock(1), 2);
    EXPECT_EQ(table.rowsOfBlock(2), 0);
    EXPECT_EQ(table.blockOfRow(0), 0);
    EXPECT_EQ(table.blockOfRow(2), 1);
    EXPECT_EQ(table.blockOfRow(99), 1);
    EXPECT_EQ(table.firstRowOfBlock(5), 0);
    EXPECT_EQ(table.imageOfBlock(5), -1);
    EXPECT_EQ(table.imageOfBlock(-1), -1);
    // The block array grows in steps of five.
    for (int b = 2; b < 7; ++b) {
        ASSERT_TRUE(table.insertRow(rowOf({1}), table.lastRow() + 1));
        EXPECT_EQ(table.startBlock(), b);
    }
    EXPECT_EQ(table.blockCapacity(), 10);
}

TEST(DataTable, DeleteLastBlock)
{
    DataTable table;
    appendBlock(table, {{1}, {2}}, 5);
    appendBlock(table, {{3}, {4}, {5}}, 6);
    table.deleteLastBlock();
    EXPECT_EQ(table.lastBlock(), 0);
    EXPECT_EQ(table.lastRow(), 1);
    EXPECT_EQ(table.row(2), nullptr);
    EXPECT_EQ(table.imageOfBlock(0), 5);
    // The next collection goes where the deleted one was.
    EXPECT_EQ(table.startBlock(), 1);
    EXPECT_EQ(table.firstRowOfBlock(1), 2);
    table.deleteLastBlock(); // an empty block: no row goes
    EXPECT_EQ(table.lastRow(), 1);
    table.deleteLastBlock();
    EXPECT_EQ(table.lastRow(), -1);
    EXPECT_EQ(table.lastBlock(), -1);
}

TEST(DataTable, RemoveOldestBlockOfOneEmptiesTheTable)
{
    DataTable table;
    appendBlock(table, {{1, 2}, {3, 4}, {5, 6}}, 9);
    table.removeOldestBlock();
    EXPECT_EQ(table.lastRow(), -1);
    EXPECT_EQ(table.lastBlock(), -1);
    EXPECT_EQ(table.row(0), nullptr);
    // The next collection starts at row 0.
    EXPECT_EQ(table.startBlock(), 0);
    EXPECT_EQ(table.firstRowOfBlock(0), 0);
    ASSERT_TRUE(table.insertRow(rowOf({7}), table.lastBlockFirstRow()));
    EXPECT_EQ(table.lastRow(), 0);
}

TEST(DataTable, RemoveOldestBlockMovesTheOthersUp)
{
    DataTable table;
    appendBlock(table, {{1}, {2}}, 10);
    appendBlock(table, {{3}, {4}, {5}}, 11);
    ASSERT_TRUE(table.insertRow(DataRow::create(0), table.lastRow() + 1)); // blank row of block 1
    appendBlock(table, {{6}}, 12);
    table.removeOldestBlock();
    EXPECT_EQ(table.lastBlock(), 1);
    EXPECT_EQ(table.lastRow(), 4);
    EXPECT_EQ(table.firstRowOfBlock(0), 0);
    EXPECT_EQ(table.firstRowOfBlock(1), 4);
    EXPECT_EQ(table.imageOfBlock(0), 11);
    EXPECT_EQ(table.imageOfBlock(1), 12);
    const double expected[] = {3, 4, 5, -1, 6};
    const int blocks[] = {0, 0, 0, 0, 1};
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        ASSERT_NE(table.row(r), nullptr);
        EXPECT_EQ(table.row(r)->block(), blocks[r]);
        if (expected[r] < 0)
            EXPECT_TRUE(table.row(r)->isBlank());
        else
            EXPECT_EQ(table.row(r)->number(0), expected[r]);
    }
    EXPECT_EQ(table.row(5), nullptr);
}

TEST(DataTable, WeightedValueSumCountsCellsAcrossTheBlock)
{
    DataTable table;
    appendBlock(table, {{100, 200}});
    // One row: its cells weighted 1, 2, 3, ...
    appendBlock(table, {{2.5, kEmpty, -4, 8}});
    EXPECT_DOUBLE_EQ(table.weightedValueSum(), 2.5 * 1 + 0 * 2 + -4 * 3 + 8 * 4);
    EXPECT_DOUBLE_EQ(table.block(1)->valueSum, 2.5 - 12 + 32);
    EXPECT_DOUBLE_EQ(table.block(0)->valueSum, 0);
    // Further rows go on counting; a blank row adds nothing and no weight;
    // a text counts with its leading number.
    ASSERT_TRUE(table.insertRow(DataRow::create(0), table.lastRow() + 1));
    std::unique_ptr<DataRow> text = DataRow::create(2);
    text->setText(0, "10 px");
    text->setInt16(1, 3);
    ASSERT_TRUE(table.insertRow(std::move(text), table.lastRow() + 1));
    EXPECT_DOUBLE_EQ(table.weightedValueSum(), 22.5 + 10 * 5 + 3 * 6);
}

TEST(DataTable, FindBlockGoesBackFromTheStart)
{
    DataTable table;
    // 35 blocks; block b from image 100 + b % 2, pixel sum b + 1, value sum b.
    for (int b = 0; b < 35; ++b) {
        appendBlock(table, {{static_cast<double>(b)}});
        table.setBlockSource(100 + b % 2, b + 1);
        table.weightedValueSum();
    }
    const struct {
        int32_t image, pixelSum;
        double valueSum;
        int start, count, found;
    } cases[] = {
        {-1, 0, 0, 0, 1, 34},                               // any last block
        {100, 0, 0, 0, 1, 34},                              // block 34 is of image 100
        {101, 0, 0, 0, 1, -1},                              // only the last block is looked at
        {101, 0, 0, 0, 2, 33}, {-1, 1, 0, 0, 35, 0},        // pixel sum 1 is block 0, 35 blocks back
        {-1, 1, 0, 0, 34, -1}, {-1, 0, 5, -1, 29, 5},       // value sum 5 is block 5, 29 back from 33
        {-1, 0, 4, -1, 29, -1},                             // block 4 is the 30th block back
        {100, 31, 30, 0, 35, 30}, {101, 31, 30, 0, 35, -1}, // block 30 is of image 100
        {-1, 0, 0, 1, 5, -1},                               // a positive start
        {-1, 0, 0, -40, 5, -1},                             // before the first block
        {-1, 0, 0, 0, 0, -1},                               // looking at no block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << " " << c.pixelSum << " " << c.valueSum << " " << c.start << " "
                                        << c.count);
        EXPECT_EQ(table.findBlock(c.image, c.pixelSum, c.valueSum, c.start, c.count), c.found);
    }
}

TEST(DataTable, BlockColoursRepeatEveryTwelveBlocksFromTheNewest)
{
    DataTable table;
    for (int b = 0; b < 14; ++b)
        appendBlock(table, {{1}});
    ASSERT_EQ(table.lastBlock(), 13);
    const struct {
        int block;
        uint32_t colour;
    } cases[] = {
        {13, 0x0000C4}, {12, 0x00C400}, {11, 0xC40000}, {2, 0x626200}, {1, 0x0000C4}, // twelve back from the newest
        {0, 0x00C400}, {-1, 0x0000C4}, {20, 0x006200}, // beyond the newest: the distance (7) counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(table.blockColour(c.block), c.colour);
    }
    EXPECT_EQ(vtdata::blockColourEntry(5), 0xC4C400u);
    EXPECT_EQ(vtdata::blockColourEntry(-5), 0xC4C400u);
    EXPECT_EQ(vtdata::blockColourEntry(24), 0x0000C4u);
    EXPECT_EQ(vtdata::blockColourEntry(INT_MIN), vtdata::kBlockColours[(2147483648LL) % 12]);
}

TEST(DataTable, CountValuesOfAColumn)
{
    DataTable table;
    appendBlock(table, {{1, kEmpty}, {kEmpty, 2}, {3, 4}});
    ASSERT_TRUE(table.insertRow(DataRow::create(0), table.lastRow() + 1));
    appendBlock(table, {{5, 6}, {7}});
    const struct {
        int column, firstRow, block, count;
    } cases[] = {
        {0, 0, 0, 2},
        {1, 0, 0, 2},
        {0, 0, 1, 2},
        {1, 0, 1, 1},  // the second row has one cell
        {0, 0, -1, 4}, // from row 0 to the end
        {0, 3, -1, 2},
        {0, -5, -1, 4},
        {0, 0, 2, 0},  // no such block
        {2, 0, -1, 0}, // outside the columns
        {-1, 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.firstRow << " " << c.block);
        EXPECT_EQ(table.countValues(c.column, c.firstRow, c.block), c.count);
    }
}

TEST(DataTable, ReadNumbersFromTheReadRowSkipsEmptyAndTextCells)
{
    DataTable table;
    appendBlock(table, {{1.5}, {kEmpty}, {2.5}});
    std::unique_ptr<DataRow> text = DataRow::create(1);
    text->setText(0, "9");
    ASSERT_TRUE(table.insertRow(std::move(text), 3));
    ASSERT_TRUE(table.insertRow(DataRow::create(0), 4));
    ASSERT_TRUE(table.insertRow(rowOf({0.1}), 5));
    std::array<float, 8> out {};
    EXPECT_EQ(table.readNumbers(0, out), 3);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], 2.5f);
    EXPECT_EQ(out[2], 0.1f);
    EXPECT_EQ(table.readNumbers(0, std::span<float>(out.data(), 2)), 2);
    table.setReadRow(2);
    EXPECT_EQ(table.readNumbers(0, out), 2);
    EXPECT_EQ(out[0], 2.5f);
    table.setReadRow(6);
    EXPECT_EQ(table.readNumbers(0, out), 0);
    table.setReadRow(-1);
    EXPECT_EQ(table.readNumbers(0, out), 0);
}

TEST(DataTable, ReadValuesOfSeveralMeasurementsInOnePass)
{
    // Rows 0-1 an older block; from row 2: typed cells, a text, an empty
    // cell, a short row, an empty slot, a blank row, then the end.
    DataTable table;
    appendBlock(table, {{99, 99, 99}, {99, 99, 99}});
    std::unique_ptr<DataRow> r2 = DataRow::create(3);
    r2->setInt16(0, -7);
    r2->setInt32(1, 70000);
    r2->setSingle(2, 0.5f);
    ASSERT_TRUE(table.insertRow(std::move(r2), 2));
    std::unique_ptr<DataRow> r3 = DataRow::create(3);
    r3->setText(0, "12.5 mm");
    r3->setDouble(2, 3.25);
    ASSERT_TRUE(table.insertRow(std::move(r3), 3));
    ASSERT_TRUE(table.insertRow(rowOf({4.0}), 4));
    ASSERT_TRUE(table.insertRow(DataRow::create(0), 6));
    ASSERT_TRUE(table.insertRow(rowOf({8.0, 8.5, 9.0}), 7));
    constexpr double m = -1; // the missing value asked for
    struct Case {
        int firstColumn, columns;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {0, 1, {-7, 12.5, 4, m, m, 8, m}},
        {1, 1, {70000, m, m, m, m, 8.5}},
        {1, 2, {70000, 0.5, m, 3.25, m, m, m, m, m, m, 8.5, 9, m, m, m}},
        {2, 1, {0.5, 3.25}},
        {-1, 2, {m, -7, m, 12.5}},
        {3, 1, {m, m}},
        {0, 0, {m, m, m}},
    };
    std::vector<std::vector<double>> outs;
    std::vector<ColumnRead> reads;
    for (const Case& c : cases)
        outs.emplace_back(c.expected.size(), 42.0);
    for (size_t k = 0; k < cases.size(); ++k)
        reads.push_back({cases[k].firstColumn, cases[k].columns, outs[k]});
    table.readValues(2, reads, m);
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(outs[k], cases[k].expected) << "read " << k;

    // From a row past the end, and from below row 0: nothing there.
    std::vector<double> out(3, 42.0);
    const ColumnRead past {0, 1, out};
    table.readValues(8, std::span(&past, 1), m);
    EXPECT_EQ(out, std::vector<double>(3, m));
    std::fill(out.begin(), out.end(), 42.0);
    table.readValues(-2, std::span(&past, 1), m);
    EXPECT_EQ(out, (std::vector<double> {m, m, 99}));
}

TEST(DataTable, ReadTextOfTheReadRow)
{
    DataTable table;
    table.startBlock();
    std::unique_ptr<DataRow> row = DataRow::create(4);
    row->setDouble(0, 2.5);
    row->setText(1, "Fläche");
    row->setInt32(2, -17);
    ASSERT_TRUE(table.insertRow(std::move(row), 0));
    const struct {
        int column, length;
        bool comma;
        const char* text;
    } cases[] = {
        {0, 0, false, "2.5"}, {0, 0, true, "2,5"}, {0, 3, false, "2."}, // cut to length - 1
        {1, 0, false, "Fläche"}, {1, 4, false, "Fl"},                   // "ä" is two bytes: not cut in half
        {1, 5, false, "Flä"}, {2, 0, false, "-17"}, {3, 0, false, ""},  // empty cell
        {9, 0, false, ""},                                              // outside the row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.length << " " << c.comma);
        table.setCommaDecimal(c.comma);
        EXPECT_EQ(table.readText(c.column, c.length, 9), c.text);
    }
    table.setReadRow(1);
    EXPECT_EQ(table.readText(0, 0, 9), "");
}

TEST(DataTable, ClearSelectionKeepsTheSourceMark)
{
    DataTable table;
    appendBlock(table, {{1, 2}, {3, 4}});
    table.row(0)->setMark(0, vtdata::kMarkSelected | vtdata::kMarkSource);
    table.row(1)->setMark(1, vtdata::kMarkSelected);
    table.clearSelection();
    EXPECT_EQ(table.row(0)->mark(0), vtdata::kMarkSource);
    EXPECT_EQ(table.row(1)->mark(1), 0);
}

// ---- One measurement's values --------------------------------------------

// Three blocks; the measurement of two columns starting at column 1, with a
// label column 0, delivering two rows a fetch:
//   block 0 (image 21): row 0  [t:a  10  11]   row 1 [t:b 12  13]
//   block 1 (image 22): row 2  [t:c  20  "x"]  row 3 [t:d  -  23]  row 4 blank
//   block 2 (image 23): row 5  [t:e  30  31]   row 6 [t:f 32]
class Measurement : public testing::Test {
protected:
    void SetUp() override
    {
        addBlock(21, {{"a", "10", "11"}, {"b", "12", "13"}});
        addBlock(22, {{"c", "20", "tx"}, {"d", "", "23"}});
        ASSERT_TRUE(table.insertRow(DataRow::create(0), table.lastRow() + 1));
        addBlock(23, {{"e", "30", "31"}, {"f", "32"}});
    }
    // Cells: "" empty, "t..." a text, else a double.
    void addBlock(int32_t image, std::initializer_list<std::initializer_list<const char*>> rows)
    {
        table.startBlock();
        table.setBlockSource(image, 0);
        for (const auto& cells : rows) {
            std::unique_ptr<DataRow> row = DataRow::create(static_cast<int>(cells.size()));
            int i = 0;
            for (const char* cell : cells) {
                const std::string text = cell;
                if (i == 0)
                    row->setText(i, text);
                else if (!text.empty() && text[0] == 't')
                    row->setText(i, text.substr(1));
                else if (!text.empty())
                    row->setDouble(i, std::stod(text));
                ++i;
            }
            ASSERT_TRUE(table.insertRow(std::move(row), table.lastRow() + 1));
        }
    }
    DataTable table;
    const ColumnSpan entry {1, 2, 2};
    const ColumnSpan label {0, 1, 2};
};

TEST_F(Measurement, LocateValueByMode)
{
    const struct {
        int n, o, m, b;
        double value; // kNoData: none
    } cases[] = {
        // -1: from the last block's first row (5).
        {0, -1, -1, 0, 30},
        {1, -1, -1, 0, 31},
        {2, -1, -1, 0, 32},
        {3, -1, -1, 0, vtdata::kNoData}, // row 6 has no cell 2
        {4, -1, -1, 0, vtdata::kNoData}, // beyond the last row
        {0, 1, -1, 0, 32},               // object offset given: n is the column
        {1, 0, -1, 0, 31},
        {0, 2, -1, 0, vtdata::kNoData}, // an object offset beyond the last row
        {2, 0, -1, 0, vtdata::kNoData}, // column 2 of a two-column measurement
        {-1, -1, -1, 0, vtdata::kNoData},
        // -2: the whole table.
        {0, -1, -2, 0, 10},
        {5, -1, -2, 0, 0}, // row 2 column 1: a text that starts with no number
        {7, -1, -2, 0, 23},
        {2, -1, -2, 0, 12},
        {6, -1, -2, 0, vtdata::kNoData}, // row 3 column 1: empty cell
        {8, -1, -2, 0, vtdata::kNoData}, // blank row 4
        {12, -1, -2, 0, 32},
        {13, -1, -2, 0, vtdata::kNoData}, // row 6 has two cells
        // -3: block b, the index first.
        {0, -1, -3, 1, 20},
        {1, -1, -3, 1, 0}, // a text that starts with no number
        {3, -1, -3, 1, 23},
        {4, -1, -3, 1, vtdata::kNoData}, // the blank row is the block's, without cells
        {6, -1, -3, 1, vtdata::kNoData}, // beyond the block: row 5 is block 2's
        {0, -1, -3, 3, vtdata::kNoData}, // no block 3
        {0, -1, -3, -1, vtdata::kNoData},
        // -4: the block first, the index in the block argument.
        {0, -1, -4, 3, 13},
        {2, -1, -4, 0, 30},
        {2, -1, -4, 4, vtdata::kNoData}, // row 7: beyond the table
        {5, -1, -4, 0, vtdata::kNoData},
        {1, 1, -4, 1, 23},              // block 1, row 1 of it, column 1
        {1, 1, -4, 0, vtdata::kNoData}, // its column 0: an empty cell
        // Other modes.
        {0, -1, 0, 0, vtdata::kNoData},
        {0, -1, -5, 0, vtdata::kNoData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " o " << c.o << " m " << c.m << " b " << c.b);
        EXPECT_EQ(table.valueAt(entry, c.n, c.o, c.m, c.b), c.value);
    }
    EXPECT_EQ(table.valueAt(ColumnSpan {1, 0, 0}, 0, -1, -2, 0), vtdata::kNoData);
    EXPECT_EQ(vtdata::kNoData, 1.23e-12);
}

TEST_F(Measurement, ValueCountAndRowsInBlock)
{
    EXPECT_EQ(table.rowsInBlock(entry, -1), 2); // the entry's rows
    EXPECT_EQ(table.rowsInBlock(entry, 0), 2);
    EXPECT_EQ(table.rowsInBlock(entry, 1), 3); // the blank row counts
    EXPECT_EQ(table.rowsInBlock(entry, 2), 2);
    EXPECT_EQ(table.rowsInBlock(entry, 7), 2);
    const struct {
        int n, m, b, count;
    } cases[] = {
        {-1, -4, 0, 6}, // columns x blocks
        {0, -4, 0, 1},
        {-1, -3, 1, 6},  // columns x rows of block 1
        {-1, -3, -1, 4}, // columns x the entry's rows
        {0, -3, 1, 2},
        {-1, -2, 0, 14}, // columns x rows of the table
        {3, -2, 0, 2},
        {-1, -1, 0, 4}, // columns x the entry's rows
        {1, -1, 0, 2},
        {-1, 0, 0, 0},
        {-1, -7, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " m " << c.m << " b " << c.b);
        EXPECT_EQ(table.valueCount(entry, c.n, c.m, c.b), c.count);
    }
}

TEST_F(Measurement, ValueTextOfTheLabelColumn)
{
    table.setCommaDecimal(false);
    EXPECT_EQ(table.valueText(entry, 0, -1, -2, 0, entry, 9), "10");
    EXPECT_EQ(table.valueText(entry, 1, -1, -3, 1, entry, 9), "x");
    // The label column of the same row, as far from its first column as
    // the value is from the entry's.
    EXPECT_EQ(table.valueText(entry, 2, -1, -2, 0, label, 9), "b");
    EXPECT_EQ(table.valueText(entry, 3, -1, -2, 0, label, 9), "12"); // one column right of the label column
    EXPECT_EQ(table.valueText(entry, 4, -1, -2, 0, label, 9), "c");
    EXPECT_EQ(table.valueText(entry, 8, -1, -2, 0, label, 9), ""); // no value
    table.row(0)->setDouble(1, 1.5);
    table.setCommaDecimal(true);
    EXPECT_EQ(table.valueText(entry, 0, -1, -2, 0, entry, 9), "1,5");
}

TEST_F(Measurement, TextValuesAreLeftOutOfCharts)
{
    EXPECT_FALSE(table.isTextValue(entry, 0, -1)); // block 2, 30
    EXPECT_TRUE(table.isTextValue(entry, 3, -1));  // row 6 has no such cell
    EXPECT_TRUE(table.isTextValue(entry, 1, 1));   // "x"
    EXPECT_FALSE(table.isTextValue(entry, 2, 1));  // an empty cell is no text
    EXPECT_TRUE(table.isTextValue(entry, 0, 5));   // no block 5
    DataTable none;
    EXPECT_TRUE(none.isTextValue(entry, 0, -1));
}

TEST_F(Measurement, SelectCellsMarksAndNamesTheObjects)
{
    const std::vector<int> indexes {0, 3};
    // Mode -2 with a derived offset: every cell of the located rows (0, 1).
    vtdata::CellSelection selection = table.selectCells(entry, -1, -2, 0, indexes, false, true);
    ASSERT_TRUE(selection.located);
    ASSERT_EQ(selection.objects.size(), 2u);
    EXPECT_EQ(selection.objects[0].image, 21);
    EXPECT_EQ(selection.objects[0].row, 0);
    EXPECT_EQ(selection.objects[1].image, 21);
    EXPECT_EQ(selection.objects[1].row, 1);
    EXPECT_EQ(selection.firstRow, 0);
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(table.row(r)->mark(i), vtdata::kMarkSelected) << r << " " << i;
    EXPECT_EQ(table.row(2)->mark(1), 0);

    // An object offset given: only the located cell; toggled without
    // clearing first, so the earlier marks stay.
    const std::vector<int> column {1};
    selection = table.selectCells(entry, 1, -3, 1, column, false, false);
    ASSERT_TRUE(selection.located);
    EXPECT_EQ(selection.objects[0].image, 22);
    EXPECT_EQ(selection.objects[0].row, 1);
    EXPECT_EQ(table.row(3)->mark(2), vtdata::kMarkSelected);
    EXPECT_EQ(table.row(3)->mark(1), 0);
    EXPECT_EQ(table.row(0)->mark(0), vtdata::kMarkSelected);
    selection = table.selectCells(entry, 1, -3, 1, column, false, false);
    EXPECT_EQ(table.row(3)->mark(2), 0); // toggled off
    selection = table.selectCells(entry, 1, -3, 1, column, true, false);
    selection = table.selectCells(entry, 1, -3, 1, column, true, false);
    EXPECT_EQ(table.row(3)->mark(2), vtdata::kMarkSelected); // set, not toggled

    // Cleared first: only the new selection stays.
    selection = table.selectCells(entry, 0, -1, 0, std::vector<int> {0}, false, true);
    ASSERT_TRUE(selection.located);
    EXPECT_EQ(selection.objects[0].image, 23);
    EXPECT_EQ(selection.objects[0].row, 0);
    EXPECT_EQ(table.row(5)->mark(1), vtdata::kMarkSelected);
    EXPECT_EQ(table.row(0)->mark(0), 0);
    EXPECT_EQ(table.row(3)->mark(2), 0);

    // A measurement of fewer rows than columns: the located column of every
    // row.
    const ColumnSpan wide {1, 2, 1};
    selection = table.selectCells(wide, -1, -2, 0, std::vector<int> {1}, true, true);
    ASSERT_TRUE(selection.located);
    for (int r = 0; r <= table.lastRow(); ++r) {
        const DataRow* each = table.row(r);
        if (each->cellCount() > 2) {
            EXPECT_EQ(each->mark(2), vtdata::kMarkSelected) << r;
        }
        EXPECT_EQ(each->mark(1), 0) << r;
    }

    // An index that is not there stops the selection.
    selection = table.selectCells(entry, -1, -2, 0, std::vector<int> {0, 99, 2}, true, true);
    EXPECT_FALSE(selection.located);
    EXPECT_EQ(selection.objects.size(), 1u);
}

// ---- The image signature ---------------------------------------------------

// An image of `type` whose row y holds the bytes rows[y].
CORIMG imageOf(int width, int type, const std::vector<std::vector<uint8_t>>& rows)
{
    const CORIMG image = CorImgCreate(width, static_cast<int>(rows.size()), type, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (size_t y = 0; y < rows.size(); ++y)
        CorImgWriteRow(area, static_cast<int>(y), rows[y].data(), 0);
    CorImgCloseArea(area);
    return image;
}

TEST(PixelSum, SumsEvenBytesOfEvenRows)
{
    // Even offsets of rows 0 and 2: 1 + 3 + 5, then 11 + 13 + 15.
    const CORIMG grey = imageOf(5, IMC_GRAY, {{1, 2, 3, 4, 5}, {100, 100, 100, 100, 100}, {11, 12, 13, 14, 15}});
    ASSERT_GE(grey, 0);
    EXPECT_EQ(vtdata::pixelSum(grey), 1 + 3 + 5 + 11 + 13 + 15);
    // A colour row is 6 bytes for 2 pixels: offsets 0, 2, 4 across the
    // samples.
    const CORIMG colour = imageOf(2, IMC_RGB, {{10, 20, 30, 40, 50, 60}, {1, 1, 1, 1, 1, 1}});
    ASSERT_GE(colour, 0);
    EXPECT_EQ(vtdata::pixelSum(colour), 10 + 30 + 50);
    // 515 even rows of 32767 even bytes of 255 pass 2^32: the sum wraps.
    const int width = 65534, height = 1029;
    const CORIMG large = CorImgCreate(width, height, IMC_GRAY, 0);
    ASSERT_GE(large, 0);
    {
        CORAREA area = CorImgOpenArea(large, COR_ACCESS_READWRITE, nullptr);
        const std::vector<uint8_t> row(static_cast<size_t>(width), 255);
        for (int y = 0; y < height; ++y)
            CorImgWriteRow(area, y, row.data(), 0);
        CorImgCloseArea(area);
    }
    EXPECT_EQ(vtdata::pixelSum(large), static_cast<int32_t>((515ull * 32767 * 255) % 4294967296ull));
    EXPECT_EQ(vtdata::pixelSum(-1), 0);
    EXPECT_EQ(vtdata::pixelSum(987654), 0); // no such image
    CorImgFree(grey);
    CorImgFree(colour);
    CorImgFree(large);
}

} // namespace
} // namespace vtdatatest
