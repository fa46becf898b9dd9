// A table that runs out of memory says so: the allocation answers that it
// failed, the table keeps what it held and counts the refusal, so that a
// collection can tell the user it lost values.
//
// The test binary's allocation functions refuse every request of the
// thread while a RefusedAllocations is alive.
#include "datatable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_refuse = false;

void* allocate(std::size_t size)
{
    if (t_refuse)
        return nullptr;
    return std::malloc(size ? size : 1);
}
} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace vtdatatest {
namespace {

using vtdata::DataRow;
using vtdata::DataTable;

class RefusedAllocations {
public:
    RefusedAllocations() { t_refuse = true; }
    ~RefusedAllocations() { t_refuse = false; }
};

// A table of one block holding rows 0 and 1 with the numbers 1 and 2.
void fill(DataTable& table)
{
    table.startBlock();
    for (int r = 0; r < 2; ++r) {
        std::unique_ptr<DataRow> row = DataRow::create(1);
        ASSERT_TRUE(row);
        row->setDouble(0, r + 1);
        ASSERT_TRUE(table.insertRow(std::move(row), r));
    }
}

void expectUnchanged(const DataTable& table, int capacity)
{
    EXPECT_EQ(table.capacity(), capacity);
    EXPECT_EQ(table.lastRow(), 1);
    ASSERT_NE(table.row(0), nullptr);
    ASSERT_NE(table.row(1), nullptr);
    EXPECT_EQ(table.row(0)->number(0), 1);
    EXPECT_EQ(table.row(1)->number(0), 2);
}

TEST(DataTableMemory, ARowThatCannotBeMadeIsAnsweredAndCounted)
{
    DataTable table(4, 4);
    fill(table);
    DataRow* made = nullptr;
    {
        RefusedAllocations refused;
        made = table.ensureRow(2, 8);
    }
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(table.failedAllocations(), 1);
    expectUnchanged(table, 4);
    bool tableRowMade = true, rowMade = true;
    {
        RefusedAllocations refused;
        tableRowMade = table.makeRow(3) != nullptr;
        rowMade = DataRow::create(3) != nullptr;
    }
    EXPECT_FALSE(tableRowMade);
    EXPECT_FALSE(rowMade);
    EXPECT_EQ(table.failedAllocations(), 2);
}

TEST(DataTableMemory, ARowArrayThatCannotGrowKeepsItsRows)
{
    DataTable table(2, 2);
    fill(table);
    std::unique_ptr<DataRow> row = DataRow::create(1);
    ASSERT_TRUE(row);
    bool stored = true;
    {
        RefusedAllocations refused;
        stored = table.insertRow(std::move(row), 2);
    }
    EXPECT_FALSE(stored);
    EXPECT_EQ(table.failedAllocations(), 1);
    expectUnchanged(table, 2);
    // ensureRow answers the same way when the row is made but cannot be
    // stored.
    EXPECT_NE(table.ensureRow(2, 1), nullptr);
    EXPECT_EQ(table.capacity(), 4);
}

TEST(DataTableMemory, RowsEnsuredTogetherStopAtTheFirstRefusal)
{
    DataTable table(4, 4);
    fill(table);
    vtdata::DataRow* rows[3] = {};
    int given = -1;
    {
        RefusedAllocations refused;
        given = table.ensureRows(1, 1, rows);
    }
    // Row 1 is there; row 2 cannot be made and the rest is not tried.
    EXPECT_EQ(given, 1);
    EXPECT_EQ(rows[0], table.row(1));
    EXPECT_EQ(table.failedAllocations(), 1);
    expectUnchanged(table, 4);
}

TEST(DataTableMemory, ATextThatCannotBeCopiedLeavesTheCellEmpty)
{
    std::unique_ptr<DataRow> row = DataRow::create(1);
    ASSERT_TRUE(row->setText(0, "old"));
    bool stored = true;
    {
        RefusedAllocations refused;
        stored = row->setText(0, "a text of its own");
    }
    EXPECT_FALSE(stored);
    EXPECT_EQ(row->type(0), vtdata::CellType::Empty);
    EXPECT_EQ(row->text(0), "");
}

TEST(DataTableMemory, ABlockArrayThatCannotGrowAddsNoBlock)
{
    DataTable table;
    for (int b = 0; b < 5; ++b) {
        ASSERT_EQ(table.startBlock(), b);
        ASSERT_TRUE(table.insertRow(DataRow::create(1), table.lastRow() + 1));
    }
    int last = 0;
    {
        RefusedAllocations refused;
        last = table.startBlock();
    }
    EXPECT_EQ(last, 4);
    EXPECT_EQ(table.lastBlock(), 4);
    EXPECT_EQ(table.failedAllocations(), 1);
    EXPECT_EQ(table.startBlock(), 5);
}

TEST(DataTableMemory, StatisticsThatCannotBeMadeAnswerFalse)
{
    DataTable table;
    fill(table);
    DataTable stats(7, 1);
    bool made = true;
    {
        RefusedAllocations refused;
        made = table.computeStatistics(stats);
    }
    EXPECT_FALSE(made);
    EXPECT_GE(stats.failedAllocations(), 1);
    EXPECT_TRUE(table.computeStatistics(stats));
    EXPECT_EQ(stats.row(vtdata::kStatSum)->number(0), 3);
}

} // namespace
} // namespace vtdatatest
