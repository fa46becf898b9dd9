// dcexprbench: a user-defined column of the data collector over 100,000 rows.
//
// Two measurements A and B of 100,000 values each in the last block of a
// table, and the user-defined measurement "A/B*pi" computed, in the same run
// and on the same number of threads:
//   - ours: what the user measurement's values request runs (the shape of
//     the expression, then its values and statuses read from the table);
//   - muParser's own bulk evaluation of the same expression over two
//     arrays already filled (the evaluator alone, no table to read);
//   - numpy (python3) on the same two arrays: a / b * np.pi.
// Beside them, for what a statistics function costs, ours with
// "A/B*pi + S_Mean(A)*0", which computes value after value.
// The first run (cold) beside the median, minimum and maximum of the rounds.
//
// Ours three times: on a table unchanged since the last request (the
// values read then are used again), right after one cell changed (the
// table keeps the columns read once beside its rows, up to date through
// every change, and which rows changed: only those are read again), and
// the first request for the columns
// (the table just filled: every row is visited).  Beside them what the
// table's rows cost: both columns read out of the rows in one pass, and
// filling the table with and without its columns kept.
//
//   dcexprbench [rounds] [threads]   (default 9 rounds, 1 thread; the
//   program's thread setting and muParser's OpenMP both get `threads`)
#include "bench_stats.h"

#include "datatable.h"
#include "registry.h"
#include "userexpr.h"
#include "vtimg/threadpool.h"

#include <muParser.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRows = 100000;
constexpr const char* kExpression = "A/B*pi";

std::vector<double> numpyRatio(const std::string& folder, const std::string& a, const std::string& b, int rounds)
{
    const std::string out = benchstats::pythonTimed(folder + "/ratio.py",
        "import numpy as np\n"
        "a = np.fromfile(sys.argv[1], dtype=np.float64)\n"
        "b = np.fromfile(sys.argv[2], dtype=np.float64)\n"
        "rounds = int(sys.argv[3])\n"
        "def ratio():\n"
        "    return a / b * np.pi\n"
        "timed(ratio, rounds)\n",
        {a, b, std::to_string(rounds)});
    std::istringstream words(out);
    std::vector<double> n(4);
    if (words >> n[0] >> n[1] >> n[2] >> n[3])
        return n;
    return {};
}

// The last block of `table`: kRows rows of three cells, a and b in the
// first two.
bool fill(vtdata::DataTable& table, const std::vector<double>& a, const std::vector<double>& b)
{
    table.startBlock();
    table.reserveRows(0, kRows);
    for (int r = 0; r < kRows; ++r) {
        std::unique_ptr<vtdata::DataRow> row = vtdata::DataRow::create(3);
        if (!row)
            return false;
        row->setDouble(0, a[static_cast<size_t>(r)]);
        row->setDouble(1, b[static_cast<size_t>(r)]);
        if (!table.insertRow(std::move(row), r))
            return false;
    }
    return true;
}

bool writeDoubles(const std::string& path, const std::vector<double>& v)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(v.data(), sizeof(double), v.size(), f) == v.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 9;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    omp_set_num_threads(threads);
    vtimg::setPoolThreads(threads);

    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> value(1.0, 1000.0);
    std::vector<double> a(kRows), b(kRows);
    for (int r = 0; r < kRows; ++r) {
        a[static_cast<size_t>(r)] = value(random);
        b[static_cast<size_t>(r)] = value(random);
    }
    // `table` is the one the requests read; `rowsOnly` the same rows never
    // asked to keep a column (the rows' own read).
    vtdata::DataTable table, rowsOnly;
    if (!fill(table, a, b) || !fill(rowsOnly, a, b))
        return 1;
    std::vector<std::unique_ptr<vtdata::MeasurementEntry>> entries;
    for (int c = 0; c < 2; ++c) {
        auto e = std::make_unique<vtdata::MeasurementEntry>();
        e->varName = std::string(1, c == 0 ? 'A' : 'B');
        e->setValueType(DataCollectorDouble);
        e->firstColumn = c;
        e->columns = 1;
        e->rows = kRows;
        entries.push_back(std::move(e));
    }
    vtdata::expr::UserExpressions expressions;
    expressions.rebuild({{entries[0].get(), "A"}, {entries[1].get(), "B"}}, &table);

    // The request's buffers, as the collector allocates them.
    std::vector<double> ours(kRows), oursChanged(kRows), oursFirst(kRows), oursOneByOne(kRows), bulk(kRows);
    std::vector<int16_t> status(kRows);
    bool good = true;
    auto request = [&](const char* expression, std::vector<double>& out) {
        const vtdata::expr::ExpressionShape shape = expressions.shape(expression);
        const size_t n = static_cast<size_t>(shape.valueCount());
        const vtdata::expr::ValuesOutcome o
            = expressions.values(expression, std::span(out.data(), n), std::span(status.data(), n));
        good = good && o.parsed && o.failed == 0 && n == kRows;
    };

    mu::Parser parser;
    std::vector<double> pa = a, pb = b;
    parser.DefineVar("A", pa.data());
    parser.DefineVar("B", pb.data());
    parser.DefineConst("pi", 3.141592653589793);
    parser.SetExpr(kExpression);
    parser.Eval(); // parsed: the bulk evaluation runs the parsed form

    std::vector<double> readA(kRows), readB(kRows);
    const vtdata::ColumnRead reads[] = {{0, 1, readA}, {1, 1, readB}};
    std::unique_ptr<vtdata::DataTable> filled;
    bool flipped = false;
    const auto noPreparation = [] {};
    enum {
        kUnchanged,
        kBulk,
        kOneByOne,
        kRowsRead,
        kChanged,
        kFirst,
        kFillKept,
        kFillPlain,
    };
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] { request(kExpression, ours); }, [&] { parser.Eval(bulk.data(), kRows); },
            [&] { request("A/B*pi + S_Mean(A)*0", oursOneByOne); },
            [&] { rowsOnly.readValues(rowsOnly.lastBlockFirstRow(), reads, vtdata::kNoData); },
            [&] { request(kExpression, oursChanged); }, [&] { request(kExpression, oursFirst); },
            [&] {
                filled = std::make_unique<vtdata::DataTable>();
                filled->keepColumns(reads);
                good = fill(*filled, a, b) && good;
            },
            [&] {
                filled = std::make_unique<vtdata::DataTable>();
                good = fill(*filled, a, b) && good;
            }},
        {noPreparation, noPreparation, noPreparation, noPreparation,
            // The first value of A changed (to a[0] + 1 and back, in turn).
            [&] {
                flipped = !flipped;
                table.row(table.lastBlockFirstRow())->setDouble(0, flipped ? a[0] + 1 : a[0]);
            },
            // The table filled afresh: no column kept.
            [&] {
                table.clear();
                good = fill(table, a, b) && good;
            },
            [&] { filled.reset(); }, [&] { filled.reset(); }});
    if (!good) {
        std::fprintf(stderr, "dcexprbench: the expression failed\n");
        return 1;
    }
    // Ours after the change: its first value from the table's value then.
    size_t differ = oursChanged[0] != (flipped ? a[0] + 1 : a[0]) / b[0] * 3.141592653589793;
    for (int i = 0; i < kRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        differ += ours[k] != bulk[k] || readA[k] != a[k] || readB[k] != b[k] || oursOneByOne[k] != bulk[k]
            || (k != 0 && oursChanged[k] != bulk[k]) || oursFirst[k] != bulk[k];
    }

    std::vector<double> numpy;
    char folderTemplate[] = "/tmp/dcexprbench-XXXXXX";
    if (const char* folder = mkdtemp(folderTemplate)) {
        const std::string fa = std::string(folder) + "/a.f64", fb = std::string(folder) + "/b.f64";
        if (writeDoubles(fa, a) && writeDoubles(fb, b))
            numpy = numpyRatio(folder, fa, fb, rounds);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    const auto verdict = [](double r, double most) { return r <= most ? "met" : "missed"; };
    const auto line = [&](const char* name, int f) {
        std::printf("  %-62s %.2f / %s\n", name, figures[static_cast<size_t>(f)].cold,
            benchstats::show(figures[static_cast<size_t>(f)]).c_str());
    };
    std::printf("dcexprbench: \"%s\" over %d rows, %d rounds, %d thread(s) for the evaluator and the table read "
                "(program setting %d, muParser's OpenMP %d; numpy one), load %.2f\n",
        kExpression, kRows, rounds, threads, vtimg::poolThreads(), omp_get_max_threads(), benchstats::loadAverage());
    std::printf("  %-62s %s\n", "", "ms cold / median (min-max)");
    line("ours: values request, table unchanged since the last", kUnchanged);
    line("ours: values request after one cell changed", kChanged);
    line("ours: first request for the columns (every row visited)", kFirst);
    line("muParser bulk Eval over two filled arrays (the floor)", kBulk);
    struct Ratio {
        const char* name;
        int ours;
    };
    const Ratio ratios[] = {{"unchanged", kUnchanged}, {"after a change", kChanged}, {"first request", kFirst}};
    for (const Ratio& r : ratios) {
        const double x = figures[static_cast<size_t>(r.ours)].median / std::max(1e-9, figures[kBulk].median);
        std::printf("    ours %-15s / muParser bulk (medians) %26.2fx  at most 1.2x: %s\n", r.name, x, verdict(x, 1.2));
    }
    if (numpy.size() == 4) {
        std::printf("  %-62s %.2f / %.2f (%.2f-%.2f)\n", "numpy a / b * np.pi, one thread", numpy[0], numpy[1],
            numpy[2], numpy[3]);
        for (const Ratio& r : ratios) {
            const double x = figures[static_cast<size_t>(r.ours)].median / std::max(1e-9, numpy[1]);
            std::printf("    ours %-15s / numpy (medians) %34.2fx  at most 3x: %s\n", r.name, x, verdict(x, 3.0));
        }
        std::printf("    %-60s %.2fx\n", "muParser bulk alone / numpy (medians)",
            figures[kBulk].median / std::max(1e-9, numpy[1]));
    } else {
        std::printf("  %-62s %s\n", "numpy", "not run (python3 with numpy is missing)");
    }
    line("the rows' own read: both columns, one pass, one thread", kRowsRead);
    line("filling the table, its two columns kept", kFillKept);
    line("filling the table, no column kept", kFillPlain);
    line("ours with a statistics function (value after value)", kOneByOne);
    std::printf("  %-62s %zu\n", "values that differ from muParser's bulk results", differ);
    return 0;
}
