// User-defined measurements: the columns of the column list as variables
// of the expression evaluator, the built-in variables, the statistics of a
// measurement's values in the last block (kept until the next rebuild),
// and what a user-defined measurement's expression gives: its shape and
// its values with their statuses.
#ifndef VTDATA32_EXPR_USEREXPR_H
#define VTDATA32_EXPR_USEREXPR_H

#include "parserkit.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vtdata {
class DataTable;
class MeasurementEntry;
} // namespace vtdata

namespace vtdata::expr {

inline constexpr const char* kIndexName = "Index";
// From this many values on, an expression without statistics functions is
// computed for all values at once (below, starting the evaluator's threads
// costs more than it saves).
inline constexpr size_t kAllAtOnceFrom = 2048;

// A column entry that carries values and the name expressions call it by.
struct NamedMeasurement {
    const MeasurementEntry* entry = nullptr;
    std::string name;
};

// The values of `entry` in the last block of `table`, in the order row by
// row, column by column, as many as out holds: a missing value (no row, no
// cell, an empty cell) is kMissing.
void readLastBlock(const DataTable& table, const MeasurementEntry& entry, std::span<double> out);

// The shape of a user-defined measurement: its columns and rows.
struct ExpressionShape {
    int columns = 1;
    int rows = 0;
    int valueCount() const { return columns * rows; }
};

// What computing a user-defined measurement's values gave: whether any
// value failed, how many, and the message of the first failure.
struct ValuesOutcome {
    bool parsed = true;
    int failed = 0;
    std::string message;
};

class UserExpressions : public StatisticsSource {
public:
    UserExpressions();

    // Starts the evaluator afresh with one variable per measurement (in the
    // list's order; a name met before or one the evaluator cannot take
    // gets none), then "pi", "Index" and "NO_DATA"; the statistics are
    // forgotten.  The statistics and values read `table`'s last block.
    void rebuild(std::vector<NamedMeasurement> measurements, const DataTable* table);

    // Whether the variables were made from exactly these measurements (a
    // changed column list needs a rebuild before its entries are read).
    bool madeFrom(const std::vector<NamedMeasurement>& measurements) const;

    // The measurements whose name occurs in the expression as a whole word
    // (the first of several with one name).
    std::vector<const NamedMeasurement*> referenced(std::string_view expression) const;
    // The referenced measurement with the most values gives the shape (the
    // first of equals); with none the measurement has no values.
    ExpressionShape shape(std::string_view expression) const;
    // Fills values and status (as many as values holds): value i with
    // "Index" i + 1 and each referenced measurement's value i, or its last
    // value past its end (marked, status 2, when it has more than one), or
    // NO_DATA when it has none.  A value that fails is NO_DATA with status
    // 1 (2 when marked); a parse error fails every value.
    ValuesOutcome values(std::string_view expression, std::span<double> values, std::span<int16_t> status);
    // None when the expression is valid (an empty one is), else the
    // evaluator's message; the error state is cleared either way.
    std::optional<std::string> check(std::string_view expression);

    // The thirteen statistics of the named measurement's values in the
    // last block; null when no measurement has the name.
    const double* statistics(std::string_view name) override;

    ParserKit& kit() { return m_kit; }
    int variableOf(std::string_view name) const;

private:
    struct Record {
        NamedMeasurement measurement;
        int id = -1;       // the evaluator's variable; -1: none
        bool first = true; // the first record with its name
        std::string why;   // why the evaluator refused the name
    };
    bool parseWithHint(std::string_view expression, std::string& message);
    // What a variable's bulk column was filled with: the kit's mark of the
    // fill, then the table, its change count (`kept`: the version of the
    // column the table keeps), the first row and the cells read
    // (firstColumn -1: "Index"), the values read and the values.
    struct FilledColumn {
        uint64_t mark = 0;
        const DataTable* table = nullptr;
        uint64_t changes = 0;
        int firstRow = 0;
        int firstColumn = -1;
        int columns = 0;
        size_t own = 0;
        size_t n = 0;
        bool kept = false;
        bool sameCells(const FilledColumn& o) const
        {
            return table == o.table && changes == o.changes && firstRow == o.firstRow && firstColumn == o.firstColumn
                && columns == o.columns && own == o.own && n == o.n && kept == o.kept;
        }
    };
    // Whether variable id's bulk column holds what `key` reads.
    bool holds(int id, const FilledColumn& key) const;
    // Brings variable id's bulk column, filled before from the same kept
    // column, up to `key` by reading again only the rows that changed
    // since; false when it cannot (then it is read whole).
    bool patch(int id, const FilledColumn& key, std::span<double> column);
    // Marks variable id's bulk column as filled by `key`.
    void remember(int id, FilledColumn key);

    ParserKit m_kit;
    const DataTable* m_table = nullptr;
    std::vector<Record> m_records;
    std::unordered_map<std::string, size_t> m_byName; // first record of a name
    std::unordered_map<size_t, std::array<double, kStatisticsCount>> m_statistics;
    int m_index = -1;
    std::vector<double> m_scratch;
    std::unordered_map<int, FilledColumn> m_filled; // by variable
    uint64_t m_marks = 0;                           // fills marked so far
};

} // namespace vtdata::expr

#endif // VTDATA32_EXPR_USEREXPR_H
