// Columns the data table keeps beside its rows: a read of kept columns
// gives what the same read of a table that keeps none gives (the rows' own
// read), after every kind of change of the rows, cells and blocks.
#include "datatable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using vtdata::ColumnRead;
using vtdata::DataRow;
using vtdata::DataTable;
using vtdata::kNoData;

// Row r: a separator row every ninth row, a row of two cells every ninth
// after it, else four cells of doubles, integers, texts and empty cells.
void fillRow(DataTable& table, int r)
{
    const int cells = r % 9 == 4 ? 0 : r % 9 == 5 ? 2 : 4;
    DataRow* row = table.ensureRow(r, cells);
    ASSERT_NE(row, nullptr);
    for (int c = 0; c < cells; ++c)
        switch ((r + c) % 5) {
        case 0:
            row->setDouble(c, r * 0.5 + c);
            break;
        case 1:
            row->setInt16(c, static_cast<int16_t>(r - c));
            break;
        case 2:
            row->setText(c, std::to_string(r) + ".75e1 mm");
            break;
        case 3:
            break; // empty
        default:
            row->setInt32(c, r * 1000 + c);
            break;
        }
}

// Three blocks of 40, 30 and 50 rows.
void fillTable(DataTable& table)
{
    int r = 0;
    for (const int rows : {40, 30, 50}) {
        table.startBlock();
        for (int i = 0; i < rows; ++i, ++r)
            fillRow(table, r);
    }
}

struct Read {
    int firstRow;
    int firstColumn;
    int columns;
    size_t values;
};

// Every read of `reads` from both tables, value for value (bit for bit).
void expectSameReads(
    const DataTable& kept, const DataTable& plain, const std::vector<Read>& reads, const std::string& what)
{
    for (const Read& r : reads) {
        std::vector<double> fromKept(r.values, -1.0), fromRows(r.values, -2.0);
        const ColumnRead k {r.firstColumn, r.columns, fromKept}, p {r.firstColumn, r.columns, fromRows};
        kept.readValues(r.firstRow, std::span(&k, 1), kNoData);
        plain.readValues(r.firstRow, std::span(&p, 1), kNoData);
        for (size_t i = 0; i < r.values; ++i)
            ASSERT_EQ(std::bit_cast<uint64_t>(fromKept[i]), std::bit_cast<uint64_t>(fromRows[i]))
                << what << ": read from row " << r.firstRow << " column " << r.firstColumn << " x" << r.columns
                << ", value " << i << " is " << fromKept[i] << ", the rows give " << fromRows[i];
    }
}

TEST(KeptColumns, ReadAsTheRowsAfterEveryChange)
{
    struct Case {
        const char* what;
        std::function<void(DataTable&)> change;
    };
    const Case cases[] = {
        {"no change", [](DataTable&) {}},
        {"numbers, texts and empty cells written",
            [](DataTable& t) {
                t.row(10)->setDouble(1, -7.5);
                t.row(11)->setText(0, "3.5 kg");
                t.row(12)->setEmpty(2);
                t.row(13)->setSingle(1, 0.25f);
                t.row(14)->setCursor(0);
                t.row(14)->setCursorInt32(99);
                t.row(15)->setText(1, "no number");
            }},
        {"a separator row and a short row stored over rows",
            [](DataTable& t) {
                t.insertRow(DataRow::create(0), 20);
                auto row = DataRow::create(1);
                row->setDouble(0, 42);
                t.insertRow(std::move(row), 21);
            }},
        {"rows stored past the end and a gap left",
            [](DataTable& t) {
                auto row = DataRow::create(4);
                row->setDouble(1, 5);
                t.insertRow(std::move(row), 130);
                t.ensureRow(125, 3)->setDouble(0, 8);
            }},
        {"the last block deleted and collected again",
            [](DataTable& t) {
                t.deleteLastBlock();
                t.startBlock();
                for (int r = 70; r < 100; ++r)
                    t.ensureRow(r, 4)->setDouble(r % 4, r * 2.0);
            }},
        {"the oldest block removed", [](DataTable& t) { t.removeOldestBlock(); }},
        {"the oldest block removed, then rows written at their new places",
            [](DataTable& t) {
                t.removeOldestBlock();
                t.row(2)->setDouble(0, 1234);
                t.row(50)->setText(3, "9 units");
            }},
        {"the table cleared and filled again",
            [](DataTable& t) {
                t.clear();
                fillTable(t);
                t.row(3)->setDouble(1, 0.125);
            }},
    };
    const std::vector<Read> reads = {{0, 0, 1, 140}, {40, 1, 1, 90}, {70, 3, 1, 50}, {70, 1, 2, 110}, {-5, 0, 1, 20},
        {115, 2, 1, 30}, {70, 0, 4, 200}, {40, 5, 1, 10}};
    for (const Case& c : cases) {
        DataTable kept, plain;
        fillTable(kept);
        fillTable(plain);
        // Columns 0 to 3 kept (column 5 is beyond every row).
        std::vector<double> scratch(1);
        const ColumnRead asked[] = {{0, 2, scratch}, {2, 2, scratch}, {5, 1, scratch}};
        kept.keepColumns(asked);
        ASSERT_EQ(kept.keptColumns().size(), 5u);
        c.change(kept);
        c.change(plain);
        expectSameReads(kept, plain, reads, c.what);
        // Columns kept after the change read alike too.
        kept.keepColumns(asked);
        expectSameReads(kept, plain, reads, std::string(c.what) + ", kept again");
    }
}

TEST(KeptColumns, TheColumnReadLongestAgoGivesWay)
{
    DataTable table;
    fillTable(table);
    std::vector<double> scratch(1);
    for (int c = 0; c < static_cast<int>(DataTable::kKeptColumns); ++c) {
        const ColumnRead one {c, 1, scratch};
        table.keepColumns(std::span(&one, 1));
    }
    // Column 0 asked for again: column 1 is the one read longest ago.
    const ColumnRead again {0, 1, scratch}, more {20, 1, scratch};
    table.keepColumns(std::span(&again, 1));
    table.keepColumns(std::span(&more, 1));
    std::vector<int> columns = table.keptColumns();
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(columns, (std::vector<int> {0, 2, 3, 4, 5, 6, 7, 20}));
    // A table of no rows keeps a column all the same, and fills it as it is
    // filled.
    DataTable empty, plain;
    const ColumnRead first {1, 1, scratch};
    empty.keepColumns(std::span(&first, 1));
    fillTable(empty);
    fillTable(plain);
    expectSameReads(empty, plain, {{0, 1, 1, 130}}, "kept from the start");
}

} // namespace
