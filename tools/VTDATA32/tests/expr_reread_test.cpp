// User-defined measurements over many rows: the values of the last block
// are read in bands of rows (on several threads when the read is long) and
// kept while the table is unchanged.  After every kind of change of the
// table the values are those of the table as it now is, and a long read
// over holes, separator rows, short rows, texts and integers gives what the
// table's own addressing of each value gives.
#include "datatable.h"
#include "registry.h"
#include "userexpr.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vtdata::DataRow;
using vtdata::DataTable;
using vtdata::MeasurementEntry;
using vtdata::expr::kMissing;
using vtdata::expr::UserExpressions;

// Rows of the last block: several bands of the read.
constexpr int kRows = 10000;
// Rows of the block before it, which no expression may see.
constexpr int kEarlier = 3;

struct Result {
    std::vector<double> values;
    std::vector<int16_t> status;
    vtdata::expr::ValuesOutcome outcome;
};

Result evaluate(UserExpressions& expressions, const std::string& expression)
{
    Result r;
    const size_t n = static_cast<size_t>(expressions.shape(expression).valueCount());
    r.values.assign(n, -1.0);
    r.status.assign(n, -1);
    r.outcome = expressions.values(expression, r.values, r.status);
    return r;
}

std::unique_ptr<MeasurementEntry> entryOf(const char* name, int firstColumn, int columns, int rows)
{
    auto e = std::make_unique<MeasurementEntry>();
    e->varName = name;
    e->label = name;
    e->setValueType(DataCollectorDouble);
    e->firstColumn = firstColumn;
    e->columns = columns;
    e->rows = rows;
    return e;
}

// Two measurements, A in column 0 and B in column 1, of kRows values each
// in the last block: A = r + 0.5 and B = 3r for row r of the block, so that
// A - B is exact.
struct TwoColumns {
    TwoColumns()
    {
        entries.push_back(entryOf("A", 0, 1, kRows));
        entries.push_back(entryOf("B", 1, 1, kRows));
        fill([](int r) { return r + 0.5; }, [](int r) { return 3.0 * r; });
        expressions.rebuild({{entries[0].get(), "A"}, {entries[1].get(), "B"}}, &table);
    }
    // An earlier block, then the last block of kRows rows.
    void fill(const std::function<double(int)>& a, const std::function<double(int)>& b)
    {
        table.startBlock();
        for (int r = 0; r < kEarlier; ++r) {
            auto row = DataRow::create(2);
            row->setDouble(0, 999.0);
            row->setDouble(1, 999.0);
            table.insertRow(std::move(row), r);
        }
        refillLastBlock(a, b);
    }
    void refillLastBlock(const std::function<double(int)>& a, const std::function<double(int)>& b)
    {
        table.startBlock();
        for (int r = 0; r < kRows; ++r) {
            auto row = DataRow::create(2);
            row->setDouble(0, a(r));
            row->setDouble(1, b(r));
            table.insertRow(std::move(row), table.lastBlockFirstRow() + r);
        }
    }
    DataRow& row(int r) { return *table.row(table.lastBlockFirstRow() + r); }

    DataTable table;
    std::vector<std::unique_ptr<MeasurementEntry>> entries;
    UserExpressions expressions;
};

TEST(UserExpressionsReread, ValuesFollowEveryChangeOfTheTable)
{
    struct Case {
        const char* what;
        std::function<void(TwoColumns&)> change;
        // The measurements' values as the change leaves them.
        std::function<void(std::vector<double>& a, std::vector<double>& b)> expect;
    };
    const auto none = [](std::vector<double>&, std::vector<double>&) {};
    const Case cases[] = {
        {"nothing", [](TwoColumns&) {}, none},
        {"a number written into a row", [](TwoColumns& t) { t.row(5000).setDouble(0, 77.25); },
            [](std::vector<double>& a, std::vector<double>&) { a[5000] = 77.25; }},
        {"a text written into a row", [](TwoColumns& t) { t.row(100).setText(0, "12.5 mm"); },
            [](std::vector<double>& a, std::vector<double>&) { a[100] = 12.5; }},
        {"the last row's cell emptied", [](TwoColumns& t) { t.row(kRows - 1).setEmpty(1); },
            [](std::vector<double>&, std::vector<double>& b) { b[kRows - 1] = kMissing; }},
        {"integers at the start and in the second band",
            [](TwoColumns& t) {
                t.row(0).setInt16(0, -3);
                t.row(4097).setInt32(1, 123456);
            },
            [](std::vector<double>& a, std::vector<double>& b) {
                a[0] = -3;
                b[4097] = 123456;
            }},
        {"a separator row stored over a row",
            [](TwoColumns& t) { t.table.insertRow(DataRow::create(0), t.table.lastBlockFirstRow() + 2000); },
            [](std::vector<double>& a, std::vector<double>& b) { a[2000] = b[2000] = kMissing; }},
        {"a row of one cell stored over a row",
            [](TwoColumns& t) {
                auto row = DataRow::create(1);
                row->setDouble(0, 1.0);
                t.table.insertRow(std::move(row), t.table.lastBlockFirstRow() + 3000);
            },
            [](std::vector<double>& a, std::vector<double>& b) {
                a[3000] = 1.0;
                b[3000] = kMissing;
            }},
        {"the last block deleted and collected again",
            [](TwoColumns& t) {
                t.table.deleteLastBlock();
                t.refillLastBlock([](int r) { return 4.0 * r; }, [](int) { return 1.0; });
            },
            [](std::vector<double>& a, std::vector<double>& b) {
                for (int r = 0; r < kRows; ++r) {
                    a[static_cast<size_t>(r)] = 4.0 * r;
                    b[static_cast<size_t>(r)] = 1.0;
                }
            }},
        {"the oldest block removed (the rows move up)", [](TwoColumns& t) { t.table.removeOldestBlock(); }, none},
        {"the table cleared and filled again",
            [](TwoColumns& t) {
                t.table.clear();
                t.fill([](int r) { return -1.0 * r; }, [](int r) { return r + 0.25; });
            },
            [](std::vector<double>& a, std::vector<double>& b) {
                for (int r = 0; r < kRows; ++r) {
                    a[static_cast<size_t>(r)] = -1.0 * r;
                    b[static_cast<size_t>(r)] = r + 0.25;
                }
            }},
        {"the same variables computed value by value in between",
            [](TwoColumns& t) {
                const Result r = evaluate(t.expressions, "A - B + S_Num(A) * 0");
                ASSERT_EQ(r.values.size(), static_cast<size_t>(kRows));
                EXPECT_EQ(r.values[kRows - 1], (kRows - 1 + 0.5) - 3.0 * (kRows - 1));
            },
            none},
    };
    for (const Case& c : cases) {
        TwoColumns t;
        std::vector<double> a(kRows), b(kRows);
        for (int r = 0; r < kRows; ++r) {
            a[static_cast<size_t>(r)] = r + 0.5;
            b[static_cast<size_t>(r)] = 3.0 * r;
        }
        // Read once, so that what it read is kept; then the change.
        const Result before = evaluate(t.expressions, "A - B");
        ASSERT_EQ(before.values.size(), static_cast<size_t>(kRows)) << c.what;
        EXPECT_EQ(before.values[kRows - 1], a[kRows - 1] - b[kRows - 1]) << c.what;
        c.change(t);
        c.expect(a, b);
        const Result after = evaluate(t.expressions, "A - B");
        ASSERT_EQ(after.values.size(), static_cast<size_t>(kRows)) << c.what;
        EXPECT_EQ(after.outcome.failed, 0) << c.what << ": " << after.outcome.message;
        size_t wrong = 0, firstWrong = 0;
        for (size_t i = 0; i < after.values.size(); ++i)
            if (after.values[i] != a[i] - b[i] || after.status[i] != 0)
                if (wrong++ == 0)
                    firstWrong = i;
        EXPECT_EQ(wrong, 0u) << c.what << ": first wrong value " << firstWrong << " is " << after.values[firstWrong]
                             << ", not " << a[firstWrong] - b[firstWrong];
        // "Index" and each measurement alone agree as well.
        const Result index = evaluate(t.expressions, "Index + A * 0 + B * 0");
        ASSERT_EQ(index.values.size(), static_cast<size_t>(kRows)) << c.what;
        EXPECT_EQ(index.values[0], 1.0 + a[0] * 0 + b[0] * 0) << c.what;
        EXPECT_EQ(index.values[kRows - 1], kRows + a[kRows - 1] * 0 + b[kRows - 1] * 0) << c.what;
    }
}

TEST(UserExpressionsReread, PastAMeasurementsEndItsLastValueFollowsChanges)
{
    // C: the first kRows - 500 values of B's column.
    TwoColumns t;
    constexpr int kShort = kRows - 500;
    t.entries.push_back(entryOf("C", 1, 1, kShort));
    t.expressions.rebuild({{t.entries[0].get(), "A"}, {t.entries[2].get(), "C"}}, &t.table);
    struct Step {
        const char* what;
        int row;      // of the last block, in column 1
        double value; // written there
        double last;  // C's last value then
    };
    const Step steps[] = {
        {"nothing changed yet", 0, 0.0, 3.0 * (kShort - 1)},
        {"C's last value changed", kShort - 1, -8.5, -8.5},
        {"a cell past C's end changed", kRows - 100, 1e6, -8.5},
        {"C's first value changed", 0, 2.25, -8.5},
        {"C's last value changed again", kShort - 1, 16.0, 16.0},
    };
    std::vector<double> c(kShort);
    for (int r = 0; r < kShort; ++r)
        c[static_cast<size_t>(r)] = 3.0 * r;
    for (const Step& s : steps) {
        if (s.row != 0 || s.value != 0.0) {
            t.row(s.row).setDouble(1, s.value);
            if (s.row < kShort)
                c[static_cast<size_t>(s.row)] = s.value;
        }
        const Result r = evaluate(t.expressions, "A - C");
        ASSERT_EQ(r.values.size(), static_cast<size_t>(kRows)) << s.what;
        for (int i = 0; i < kRows; ++i) {
            const double expected = (i + 0.5) - (i < kShort ? c[static_cast<size_t>(i)] : s.last);
            ASSERT_EQ(r.values[static_cast<size_t>(i)], expected) << s.what << ": value " << i;
            ASSERT_EQ(r.status[static_cast<size_t>(i)], i < kShort ? 0 : 2) << s.what << ": value " << i;
        }
    }
}

TEST(UserExpressionsReread, WithoutATableEveryValueIsNoData)
{
    const auto a = entryOf("A", 0, 1, kRows);
    UserExpressions expressions;
    expressions.rebuild({{a.get(), "A"}}, nullptr);
    for (int round = 0; round < 2; ++round) {
        const Result r = evaluate(expressions, "A * 2 + Index");
        ASSERT_EQ(r.values.size(), static_cast<size_t>(kRows));
        EXPECT_EQ(r.outcome.failed, 0) << r.outcome.message;
        for (size_t i = 0; i < r.values.size(); ++i)
            ASSERT_EQ(r.values[i], kMissing * 2 + static_cast<double>(i + 1)) << "round " << round << ", value " << i;
    }
}

// A cell of the long table: what row r of the last block holds in cell c.
void storeCell(DataRow& row, int r, int c)
{
    if (c >= row.cellCount())
        return;
    switch (r % 7) {
    case 2: // A empty; the other measurement's cells texts
        if (c > 0)
            row.setText(c, c == 1 ? std::to_string(r) + ".25 units" : "no number");
        return;
    case 3:
        if (c == 0)
            row.setInt16(c, static_cast<int16_t>(r % 30000 - 15000));
        else
            row.setInt32(c, r * 1000 + c);
        return;
    default:
        row.setDouble(c, r + c * 0.125);
        return;
    }
}

TEST(UserExpressionsReread, LongReadsGiveWhatTheTableAddressesOnAnyThreads)
{
    // A in column 0 (kRows values) and M, two columns from column 1 with
    // fewer rows: every seventh row a separator row, the next a row of one
    // cell, then a row of texts with A empty, a row of integers.
    DataTable table;
    table.startBlock();
    table.insertRow(DataRow::create(3), 0);
    table.startBlock();
    for (int r = 0; r < kRows; ++r) {
        auto row = DataRow::create(r % 7 == 0 ? 0 : r % 7 == 1 ? 1 : 3);
        for (int c = 0; c < 3; ++c)
            storeCell(*row, r, c);
        table.insertRow(std::move(row), 1 + r);
    }
    const int mRows = kRows - 100;
    const auto a = entryOf("A", 0, 1, kRows);
    const auto m = entryOf("M", 1, 2, mRows);
    UserExpressions expressions;
    expressions.rebuild({{a.get(), "A"}, {m.get(), "M"}}, &table);

    const vtdata::ColumnSpan aSpan {0, 1, kRows}, mSpan {1, 2, mRows};
    auto valueOf = [&](const vtdata::ColumnSpan& span, size_t i) {
        return table.valueAt(span, static_cast<int>(i), -1, vtdata::kFromLastBlock, 0);
    };
    // What the rows hold, by the rules of the values: no row or cell, or an
    // empty cell, is NO_DATA; a text gives the number it starts with.
    EXPECT_EQ(valueOf(aSpan, 7), kMissing);     // a separator row
    EXPECT_EQ(valueOf(mSpan, 2 * 8), kMissing); // past a short row's cells
    EXPECT_EQ(valueOf(aSpan, 9), kMissing);     // an empty cell
    EXPECT_EQ(valueOf(mSpan, 2 * 9), 9.25);     // "9.25 units"
    EXPECT_EQ(valueOf(mSpan, 2 * 9 + 1), 0.0);  // "no number"
    EXPECT_EQ(valueOf(aSpan, 10), 10 % 30000 - 15000.0);
    EXPECT_EQ(valueOf(mSpan, 2 * 10 + 1), 10002.0);

    struct Setting {
        int threads;
        bool alwaysShares;
    };
    for (const Setting s : {Setting {1, false}, Setting {4, true}, Setting {8, false}}) {
        vtimg::setPoolThreads(s.threads);
        vtimg::setPoolAlwaysShares(s.alwaysShares);
        // Read afresh each time: the table changes (row 4's cell 1 gets the
        // value it holds again).
        table.row(1 + 4)->setDouble(1, 4 + 0.125);
        const std::string at = std::to_string(s.threads) + " thread(s)";

        const Result aAlone = evaluate(expressions, "A");
        ASSERT_EQ(aAlone.values.size(), static_cast<size_t>(kRows)) << at;
        for (size_t i = 0; i < aAlone.values.size(); ++i) {
            ASSERT_EQ(aAlone.values[i], valueOf(aSpan, i)) << at << " A value " << i;
            ASSERT_EQ(aAlone.status[i], 0) << at << " A value " << i;
        }
        // M has the most values; A past its end gives its last value, and
        // those results are marked.
        const Result mixed = evaluate(expressions, "M - A");
        ASSERT_EQ(mixed.values.size(), static_cast<size_t>(2 * mRows)) << at;
        for (size_t i = 0; i < mixed.values.size(); ++i) {
            const size_t ai = std::min<size_t>(i, kRows - 1);
            ASSERT_EQ(mixed.values[i], valueOf(mSpan, i) - valueOf(aSpan, ai)) << at << " value " << i;
            ASSERT_EQ(mixed.status[i], i < static_cast<size_t>(kRows) ? 0 : 2) << at << " value " << i;
        }
        EXPECT_EQ(mixed.outcome.failed, 0) << at;
    }
    vtimg::setPoolAlwaysShares(false);
    vtimg::setPoolThreads(0);
}

} // namespace
