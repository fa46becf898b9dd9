/*
 * Turns measurements of a data table into variables of a ParserKit evaluator and evaluates user
 * expressions over them. rebuild() sets up the records, variables and constants that the other
 * methods read, so it runs first, from the constructor as well. values() parses the expression,
 * finds the measurements it names, and either fills whole evaluator columns for one bulk
 * evaluation or sets the variables value by value. Filled columns are remembered under a mark
 * shared with the kit, so that a later request can reuse or patch them. The evaluator calls back
 * into statistics() while it runs, and those results are kept per record.
 */
#include "userexpr.h"

#include "builtins.h"
#include "errortexts.h"
#include "exprtext.h"

#include "datatable.h"
#include "registry.h"
#include "vtimg/threadpool.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vtdata::expr {

namespace {

constexpr double kPi = 3.141592653589793;
// Besides being shown to the user, this text is what parseWithHint() compares `why` with to tell a
// built-in name from one the evaluator refused.
constexpr const char* kBuiltInName = "the name of a built-in variable";

// A negative column or row count is taken as zero, and the product is formed in size_t, so large
// counts do not overflow an int.
size_t valueCountOf(const MeasurementEntry& e)
{
    return static_cast<size_t>(std::max(e.columns, 0)) * static_cast<size_t>(std::max(e.rows, 0));
}

// One referenced measurement: its variable, its entry and how many values
// it has.
struct Input {
    int id;
    const MeasurementEntry* entry;
    size_t count;
};

// The reads as one readValues from `firstRow`, split into bands of rows
// that the pool's threads share on a long read.
void readInBands(const DataTable& table, int firstRow, std::span<const ColumnRead> reads)
{
    // Rows a band reads: a few hundred kilobytes of rows.
    constexpr size_t kBandRows = 4096;
    // The longest read sets the row count, rounded up: 10 values in 4 columns are (10 + 3) / 4 = 3
    // rows. The division needs a positive column count, which is why values() lists no entry
    // without columns.
    size_t rows = 0;
    for (const ColumnRead& read : reads)
        rows = std::max(rows, (read.out.size() + static_cast<size_t>(read.columns) - 1) / read.columns);
    // A short read is not worth splitting. A row count beyond int cannot be given to forEachBand,
    // and a negative first row goes to readValues as it is instead of being shifted band by band.
    if (rows <= kBandRows || rows > static_cast<size_t>(INT_MAX) || firstRow < 0) {
        table.readValues(firstRow, reads, kMissing);
        return;
    }
    vtimg::forEachBand(static_cast<int>(rows), static_cast<int>(kBandRows), [&](int, int y0, int y1) {
        std::vector<ColumnRead> band;
        band.reserve(reads.size());
        for (const ColumnRead& read : reads) {
            const size_t c = static_cast<size_t>(read.columns);
            // Each band gets its own slice of every output, so the threads write to separate
            // places. With 2 columns and 10000 values, the band of rows 0 to 4096 takes values 0
            // to 8192, and the next starts at 8192 and ends at 10000. A read shorter than the
            // longest gets empty slices in the later bands.
            const size_t from = std::min(read.out.size(), static_cast<size_t>(y0) * c);
            const size_t to = std::min(read.out.size(), static_cast<size_t>(y1) * c);
            band.push_back({read.firstColumn, read.columns, read.out.subspan(from, to - from)});
        }
        table.readValues(
            static_cast<int>(std::min<long long>(static_cast<long long>(firstRow) + y0, INT_MAX)), band, kMissing);
    });
}

} // namespace

void readLastBlock(const DataTable& table, const MeasurementEntry& e, std::span<double> out)
{
    const ColumnRead read {e.firstColumn, e.columns, out};
    table.readValues(table.lastBlockFirstRow(), std::span(&read, 1), kMissing);
}

// An empty rebuild already defines the constants, the index variable and the statistics functions,
// so expressions without measurements work before any table is given.
UserExpressions::UserExpressions()
{
    rebuild({}, nullptr);
}

// Variable numbers start again after the kit's reset, so the remembered columns, which are keyed
// by them, must go too. The kit's reset also drops its source and its pointer to the last
// statistics, so it comes before m_statistics is cleared, and defineStatistics has to follow it.
void UserExpressions::rebuild(std::vector<NamedMeasurement> measurements, const DataTable* table)
{
    m_kit.reset();
    m_filled.clear();
    m_kit.defineStatistics(this);
    m_statistics.clear();
    m_records.clear();
    m_byName.clear();
    m_table = table;
    try {
        m_records.reserve(measurements.size());
        for (NamedMeasurement& m : measurements) {
            Record r;
            r.measurement = std::move(m);
            // emplace leaves an existing name alone, so of several measurements with one name the
            // first is the one found by name, and the later ones get no variable. The index stored
            // is the place the record takes at the push_back below.
            const auto [at, added] = m_byName.emplace(r.measurement.name, m_records.size());
            r.first = added;
            const std::string& name = r.measurement.name;
            // A measurement with a built-in name stays in the list without a variable, which
            // leaves the name free for the definitions after the loop. statistics() still finds it
            // by name.
            if (name == "pi" || name == kIndexName || name == "NO_DATA")
                r.why = kBuiltInName;
            else if (r.first && !name.empty())
                r.id = m_kit.defineVariable(name, &r.why);
            m_records.push_back(std::move(r));
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: no measurement is a variable (expressions that
        // name one fail with words) rather than a half-made list.
        m_records.clear();
        m_byName.clear();
    }
    // pi and NO_DATA never change: constants, which the evaluator folds.
    m_kit.defineConstant("pi", kPi);
    // The index is a variable and not a constant because values() gives it 1, 2, 3 and so on;
    // outside such a run it is 0.
    m_index = m_kit.defineVariable(kIndexName);
    m_kit.setValue(m_index, 0);
    m_kit.defineConstant("NO_DATA", kMissing);
}

// Entries are compared by address, and the order counts: the same measurements in another order
// answer false. The table is not part of the comparison.
bool UserExpressions::madeFrom(const std::vector<NamedMeasurement>& measurements) const
{
    if (measurements.size() != m_records.size())
        return false;
    for (size_t i = 0; i < measurements.size(); ++i)
        if (measurements[i].entry != m_records[i].measurement.entry
            || measurements[i].name != m_records[i].measurement.name)
            return false;
    return true;
}

// Negative both for an unknown name and for a measurement the evaluator has no variable for;
// values() skips either.
int UserExpressions::variableOf(std::string_view name) const
{
    const auto at = m_byName.find(std::string(name));
    return at == m_byName.end() ? -1 : m_records[at->second].id;
}

// The search is textual, so a name inside quotes counts as well: S_Mean("Area") references Area.
// The pointers lead into m_records and hold until the next rebuild.
std::vector<const NamedMeasurement*> UserExpressions::referenced(std::string_view expression) const
{
    std::vector<const NamedMeasurement*> out;
    for (const Record& r : m_records)
        if (r.first && r.measurement.entry && occursAsWord(expression, r.measurement.name))
            out.push_back(&r.measurement);
    return out;
}

// The shape of the referenced measurement with the most values. On a tie the first in record order
// stays: with 1 x 4 before 2 x 2, both of 4 values, the result is 1 x 4. Starting from -1 lets
// even a measurement without values give its shape.
ExpressionShape UserExpressions::shape(std::string_view expression) const
{
    ExpressionShape s;
    long long most = -1;
    for (const NamedMeasurement* m : referenced(expression)) {
        const long long n = static_cast<long long>(std::max(m->entry->columns, 0)) * std::max(m->entry->rows, 0);
        if (n > most) {
            most = n;
            s.columns = std::max(m->entry->columns, 0);
            s.rows = std::max(m->entry->rows, 0);
        }
    }
    return s;
}

bool UserExpressions::parseWithHint(std::string_view expression, std::string& message)
{
    if (m_kit.parse(expression))
        return true;
    // The message must be copied before clearError() below, because message() looks up the error
    // that is current when it is called.
    message = m_kit.message();
    // A measurement whose name the evaluator refused is most likely what
    // the expression meant.
    for (const Record& r : m_records)
        if (r.first && r.id < 0 && !r.measurement.name.empty() && occursAsWord(expression, r.measurement.name)) {
            const bool builtIn = r.why == kBuiltInName;
            message = "the measurement name \"" + r.measurement.name + "\" cannot be used in expressions ("
                + (builtIn ? r.why : "names are letters, digits and _, not starting with a digit") + "): " + message;
            break;
        }
    // Evaluating nothing clears the evaluator's error state.
    m_kit.clearError();
    return false;
}

// Fills as many values as the shorter of the two spans holds. A status is 0 for a good value, 1
// for a failed one and 2 from the shortest end of a measurement on, where 2 wins over 1. When the
// text does not parse, every value is NO_DATA with status 1.
ValuesOutcome UserExpressions::values(std::string_view expression, std::span<double> out, std::span<int16_t> status)
{
    ValuesOutcome outcome;
    const size_t n = std::min(out.size(), status.size());
    if (!parseWithHint(expression, outcome.message)) {
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), kMissing);
        std::fill(status.begin(), status.begin() + static_cast<std::ptrdiff_t>(n), int16_t(1));
        outcome.parsed = false;
        outcome.failed = static_cast<int>(n);
        return outcome;
    }
    if (n == 0)
        return outcome;
    std::vector<Input> inputs;
    // Past its end a measurement of several values gives its last one, and
    // the result is marked: every value from the shortest such end on.
    size_t markedFrom = n;
    for (const NamedMeasurement* m : referenced(expression)) {
        const int id = variableOf(m->name);
        if (id < 0)
            continue;
        const Input in {id, m->entry, valueCountOf(*m->entry)};
        // A single value serves the whole result and marks nothing. With n = 10, a measurement of
        // 4 values and one of 1 value, markedFrom is 4, so values 4 to 9 (counted from 0) get
        // status 2.
        if (in.count > 1)
            markedFrom = std::min(markedFrom, in.count);
        inputs.push_back(in);
    }
    // The inputs' values into `into` (one per input, n values each) in one
    // pass over the table: an input's own values, no more than the user
    // measurement has, then its last one (NO_DATA when it has none).
    auto read = [&](std::span<const Input* const> of, std::span<const std::span<double>> into) {
        std::vector<ColumnRead> reads;
        reads.reserve(of.size());
        for (size_t k = 0; k < of.size(); ++k) {
            const size_t own = std::min(of[k]->count, n);
            if (m_table && of[k]->entry->columns > 0)
                reads.push_back({of[k]->entry->firstColumn, of[k]->entry->columns, into[k].first(own)});
            else
                std::fill(into[k].begin(), into[k].begin() + static_cast<std::ptrdiff_t>(own), kMissing);
        }
        if (m_table && !reads.empty()) {
            // The table keeps these columns beside its rows from now on:
            // the next requests copy them.
            m_table->keepColumns(
                reads, [&](int first, std::span<const ColumnRead> all) { readInBands(*m_table, first, all); });
            readInBands(*m_table, m_table->lastBlockFirstRow(), reads);
        }
        for (size_t k = 0; k < of.size(); ++k) {
            const size_t own = std::min(of[k]->count, n);
            // The last own value has to be in place before the tail is filled from it: with 3 own
            // values and n = 5, places 3 and 4 repeat place 2.
            const double last = own == 0 ? kMissing : into[k][own - 1];
            std::fill(into[k].begin() + static_cast<std::ptrdiff_t>(own), into[k].end(), last);
        }
    };
    auto statusOf = [&](size_t i, bool failed) -> int16_t { return i >= markedFrom ? 2 : failed ? 1 : 0; };

    bool done = false;
    if (n >= kAllAtOnceFrom && !callsStatistics(expression)) {
        // No function reads the evaluator's state: all values at once, each
        // variable's values read straight into the evaluator's column.
        // A column that still holds what this request would read into it
        // (the same table unchanged since, the same cells, as many values)
        // is used as it is.
        bool ready = true;
        std::vector<const Input*> of;
        std::vector<std::span<double>> into;
        std::vector<std::pair<int, FilledColumn>> filling;
        const int firstRow = m_table ? m_table->lastBlockFirstRow() : 0;
        if (m_table) {
            // The table keeps the inputs' columns from now on; a column's
            // version then tells whether it changed and which rows did.
            std::vector<ColumnRead> wanted;
            for (const Input& in : inputs)
                if (in.entry->columns > 0)
                    wanted.push_back({in.entry->firstColumn, in.entry->columns, {}});
            m_table->keepColumns(
                wanted, [&](int first, std::span<const ColumnRead> all) { readInBands(*m_table, first, all); });
        }
        for (const int id : m_kit.usedVariables()) {
            // This comes before holds() and patch(): bulkColumn puts back the first value that
            // setValue had moved aside, and clears the mark when it has to enlarge the column.
            const std::span<double> column = m_kit.bulkColumn(id, n);
            if (column.size() != n) {
                ready = false;
                break;
            }
            const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const Input& in) { return in.id == id; });
            FilledColumn key {0, m_table, m_table ? m_table->changes() : 0, firstRow, -1, 0, 0, n};
            if (input != inputs.end()) {
                key.firstColumn = input->entry->firstColumn;
                key.columns = input->entry->columns;
                key.own = std::min(input->count, n);
                // For a single kept column its own version replaces the table's change count, so
                // changes elsewhere in the table do not make the filled column stale. It is also
                // what allows patch() to work.
                if (const uint64_t version = m_table && key.columns == 1 ? m_table->keptVersion(key.firstColumn) : 0) {
                    key.changes = version;
                    key.kept = true;
                }
            } else if (id == m_index) {
                // The index column depends on nothing but n, so its key names no table or change
                // count and stays good when the table changes.
                key = FilledColumn {0, nullptr, 0, 0, -1, 0, 0, n};
            } else {
                // A used variable that is neither an input nor the index, such as a measurement
                // without an entry, has one value, which is spread over the column.
                std::fill(column.begin(), column.end(), m_kit.value(id));
                continue;
            }
            if (holds(id, key))
                continue;
            if (patch(id, key, column)) {
                remember(id, key);
                continue;
            }
            // The column is not remembered until its values have been read below; a mark set now
            // would vouch for values not yet there.
            filling.emplace_back(id, key);
            if (input != inputs.end()) {
                of.push_back(&*input);
                into.push_back(column);
            } else {
                for (size_t i = 0; i < n; ++i)
                    column[i] = static_cast<double>(i + 1);
            }
        }
        if (ready) {
            read(of, into);
            for (auto& [id, key] : filling)
                remember(id, key);
        }
        if (ready && m_kit.evaluateBulk(out.first(n), vtimg::poolThreads())) {
            done = true;
            // The statuses in a pass the compiler makes wide; what failed
            // gets its message and NO_DATA in a second one, when any did.
            const size_t unmarked = std::min(markedFrom, n);
            size_t failed = 0;
            for (size_t i = 0; i < unmarked; ++i) {
                const bool bad = !std::isfinite(out[i]);
                failed += bad;
                status[i] = static_cast<int16_t>(bad);
            }
            // Marked values keep status 2 even when they fail, but they are still counted, so the
            // pass below gives them NO_DATA too.
            for (size_t i = unmarked; i < n; ++i) {
                failed += !std::isfinite(out[i]);
                status[i] = 2;
            }
            for (size_t i = 0; failed != 0 && i < n; ++i) {
                if (std::isfinite(out[i]))
                    continue;
                if (outcome.failed == 0) {
                    // A function's own failure names itself (the number its
                    // result carries), as value by value.
                    const int code = domainErrorOf(out[i]);
                    const std::optional<std::string> words = code ? errorMessage(code, {}) : std::nullopt;
                    outcome.message = words ? *words
                                            : "The result is not a finite number (a division by 0, or a value "
                                              "outside the range of a function)";
                }
                out[i] = kMissing;
                ++outcome.failed;
            }
        } else {
            // evaluate() answers kMissing as long as an error stands, so one left from the bulk
            // attempt would make every value of the loop below fail.
            m_kit.clearError();
        }
    }
    if (!done) {
        outcome.failed = 0;
        // The inputs are read into buffers of their own here, because the loop hands the evaluator
        // one value of each variable at a time.
        std::vector<std::vector<double>> values(inputs.size(), std::vector<double>(n));
        std::vector<const Input*> of;
        std::vector<std::span<double>> into;
        for (size_t k = 0; k < inputs.size(); ++k) {
            of.push_back(&inputs[k]);
            into.push_back(values[k]);
        }
        read(of, into);
        for (size_t i = 0; i < n; ++i) {
            m_kit.setValue(m_index, static_cast<double>(i + 1));
            for (size_t k = 0; k < inputs.size(); ++k)
                m_kit.setValue(inputs[k].id, values[k][i]);
            const double v = m_kit.evaluate();
            const bool failed = m_kit.error() != 0;
            status[i] = statusOf(i, failed);
            if (failed) {
                if (outcome.failed == 0)
                    outcome.message = m_kit.message();
                // Cleared after each failure, once the first message is saved, so that the next
                // value starts without an error.
                m_kit.clearError();
                out[i] = kMissing;
                ++outcome.failed;
            } else {
                out[i] = v;
            }
        }
    }
    // After a bulk run the index column's first slot holds 1. Since the column is marked, setValue
    // keeps that 1 aside while the slot holds 0, and the next bulkColumn restores it.
    m_kit.setValue(m_index, 0);
    return outcome;
}

// Both marks must agree: the kit sets its own to 0 when the column moves or an expression may
// assign to variables, and then the remembered key no longer counts.
bool UserExpressions::holds(int id, const FilledColumn& key) const
{
    const uint64_t mark = m_kit.bulkMark(id);
    if (mark == 0)
        return false;
    const auto at = m_filled.find(id);
    return at != m_filled.end() && at->second.mark == mark && at->second.sameCells(key);
}

// Brings a filled column up to date by reading again just the rows that changed. On false the
// caller fills the whole column.
bool UserExpressions::patch(int id, const FilledColumn& key, std::span<double> column)
{
    if (!key.kept || !m_table)
        return false;
    const uint64_t mark = m_kit.bulkMark(id);
    const auto at = m_filled.find(id);
    if (mark == 0 || at == m_filled.end() || at->second.mark != mark)
        return false;
    // The copy takes the new version, so the comparison covers the cells and not their age. The
    // old version is still needed from the map entry, to ask which rows changed since.
    FilledColumn before = at->second;
    before.changes = key.changes;
    before.mark = 0;
    if (!before.kept
        || !before.sameCells(
            {0, key.table, key.changes, key.firstRow, key.firstColumn, key.columns, key.own, key.n, key.kept}))
        return false;
    std::vector<int> rows;
    if (!m_table->keptChangesSince(key.firstColumn, at->second.changes, rows))
        return false;
    bool last = false;
    for (const int r : rows) {
        // A table row becomes a place in the column: with firstRow 100 and 4 own values, row 102
        // is place 2, and row 104 lies past the end and is skipped. One value per row holds
        // because a key is kept for single columns only.
        const long long o = static_cast<long long>(r) - key.firstRow;
        if (o < 0 || o >= static_cast<long long>(key.own))
            continue;
        const ColumnRead one {key.firstColumn, 1, column.subspan(static_cast<size_t>(o), 1)};
        m_table->readValues(r, std::span(&one, 1), kMissing);
        // When the last own value changes, the repeats of it after the measurement's end are stale
        // as well and are filled again below.
        last = last || static_cast<size_t>(o) + 1 == key.own;
    }
    // Past the measurement's end its last value.
    if (last)
        std::fill(column.begin() + static_cast<std::ptrdiff_t>(key.own), column.end(), column[key.own - 1]);
    return true;
}

// Call it once the column holds the values that the key describes. Each filling gets a new mark,
// stored on both sides, so a key from an earlier filling no longer matches.
void UserExpressions::remember(int id, FilledColumn key)
{
    key.mark = ++m_marks;
    m_kit.setBulkMark(id, key.mark);
    m_filled[id] = key;
}

// An empty expression passes without being parsed. Parsing includes one evaluation, so an unknown
// measurement name given to a statistics function is reported here too.
std::optional<std::string> UserExpressions::check(std::string_view expression)
{
    if (expression.empty())
        return std::nullopt;
    std::string message;
    if (parseWithHint(expression, message))
        return std::nullopt;
    return message;
}

// Null makes the kit report an unknown statistics name. Otherwise the thirteen values are computed
// at the first request and kept by record; the kit holds on to the returned pointer between calls,
// so they must stay in place.
const double* UserExpressions::statistics(std::string_view name)
{
    const auto at = m_byName.find(std::string(name));
    if (at == m_byName.end())
        return nullptr;
    const size_t record = at->second;
    if (const auto kept = m_statistics.find(record); kept != m_statistics.end())
        return kept->second.data();
    std::array<double, kStatisticsCount> s {};
    const MeasurementEntry* e = m_records[record].measurement.entry;
    const size_t n = e ? valueCountOf(*e) : 0;
    if (n == 0 || !m_table) {
        s.fill(kMissing);
    } else {
        m_scratch.resize(n);
        readLastBlock(*m_table, *e, m_scratch);
        double sum = 0, lowest = m_scratch[0], highest = m_scratch[0];
        size_t lowAt = 0, highAt = 0;
        // Strict comparisons keep the first of equal extremes, and positions count from 0, unlike
        // the index variable. For 4, 1, 1, 6 the sum is 12, the lowest is at 1 and the highest at
        // 3. A stored NO_DATA takes part like any other number.
        for (size_t i = 0; i < n; ++i) {
            const double v = m_scratch[i];
            sum += v;
            if (v < lowest) {
                lowest = v;
                lowAt = i;
            }
            if (v > highest) {
                highest = v;
                highAt = i;
            }
        }
        const double mean = sum / static_cast<double>(n);
        // The deviation divides by n, not n - 1: for 4, 1, 1, 6 the mean is 3, the squares add up
        // to 18, and the result is the root of 4.5, about 2.12.
        double squares = 0;
        for (const double v : m_scratch)
            squares += (v - mean) * (v - mean);
        s[0] = mean;
        s[1] = std::sqrt(squares / static_cast<double>(n));
        s[2] = lowest;
        s[3] = highest;
        s[4] = highest - lowest;
        s[5] = sum;
        s[7] = static_cast<double>(n);
        s[11] = static_cast<double>(lowAt);
        s[12] = static_cast<double>(highAt);
    }
    return m_statistics.emplace(record, s).first->second.data();
}

} // namespace vtdata::expr
