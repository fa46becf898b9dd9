// User-defined measurements over measurements laid out in a table: the
// statistics functions, the operators and built-in variables, the error
// numbers and their words, the shape and the values of an expression
// (values past a measurement's end, failures), and 10,000 random
// expressions over random columns against Python.
#include "expr_tables.h"

#include "errortexts.h"
#include "exprtext.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace {

using exprtest::Column;
using exprtest::ExpressionTable;
using vtdata::expr::kMissing;

constexpr double kPi = 3.141592653589793;

ExpressionTable areaTable()
{
    return ExpressionTable({{"Area", 1, {2.0, 4.0, 6.0}}, {"Same", 1, {5.0, 1.0, 1.0, 5.0}},
        {"Gap", 1, {3.0, std::nullopt, 5.0}}, {"Empty", 1, {}}, {"面積", 1, {10.0, 20.0, 30.0}}});
}

struct Case {
    const char* expression;
    std::vector<double> values;
};

void expectValues(ExpressionTable& t, const Case& c)
{
    const ExpressionTable::Result r = t.evaluate(c.expression);
    ASSERT_EQ(r.values.size(), c.values.size()) << c.expression;
    EXPECT_TRUE(r.outcome.parsed) << c.expression << ": " << r.outcome.message;
    EXPECT_EQ(r.outcome.failed, 0) << c.expression << ": " << r.outcome.message;
    for (size_t i = 0; i < c.values.size(); ++i) {
        EXPECT_DOUBLE_EQ(r.values[i], c.values[i]) << c.expression << " value " << i;
        EXPECT_EQ(r.status[i], 0) << c.expression << " value " << i;
    }
}

TEST(UserExpressions, StatisticsFunctionsOfTheLastBlock)
{
    ExpressionTable t = areaTable();
    // Area holds 2, 4, 6 in the last block (the block before holds 999s);
    // each expression has Area's three values, all the same statistic.
    const double stdev = 1.632993161855452; // sqrt(((2-4)^2 + 0 + (6-4)^2) / 3)
    const std::vector<Case> cases = {
        {"S_Mean(Area)", {4, 4, 4}},
        {"S_IMax(Area)", {2, 2, 2}},
        {"S_StDev(Area)", {stdev, stdev, stdev}},
        {"S_Min(Area)", {2, 2, 2}},
        {"S_Max(Area)", {6, 6, 6}},
        {"S_Sum(Area)", {12, 12, 12}},
        {"S_Num(Area)", {3, 3, 3}},
        {"S_IMin(Area)", {0, 0, 0}},
        {"S_Range(Area)", {4, 4, 4}},
        {"Stats(Area,4)", {4, 4, 4}},
        {"Stats(Area, 4.9)", {4, 4, 4}},
        {"Stats( Area ,1)", {stdev, stdev, stdev}},
        {"Stats(\"Area\",0)", {4, 4, 4}},
        {"Stats(Area,6) + Stats(Area,8) + Stats(Area,9) + Stats(Area,10)", {0, 0, 0}},
        {"Stats(Area,13)", {kMissing, kMissing, kMissing}},
        {"Stats(Area,-1)", {kMissing, kMissing, kMissing}},
        {"Area / S_Max(Area)", {2.0 / 6, 4.0 / 6, 1}},
        {"S_Mean(面積) + 面積*0", {20, 20, 20}},
        // Equal values: the first position.
        {"S_IMin(Same)", {1, 1, 1, 1}},
        {"S_IMax(Same)", {0, 0, 0, 0}},
        // A missing value counts as NO_DATA.
        {"S_Min(Gap)", {kMissing, kMissing, kMissing}},
        {"S_IMin(Gap)", {1, 1, 1}},
        {"S_Num(Gap)", {3, 3, 3}},
        // A measurement without values has no statistics.
        {"S_Mean(Empty) + Area*0", {kMissing, kMissing, kMissing}},
        {"S_Num(Empty) + Area*0", {kMissing, kMissing, kMissing}},
    };
    for (const Case& c : cases)
        expectValues(t, c);
    // Stats(Area,4) is S_Range(Area) whatever the values.
    EXPECT_EQ(t.evaluate("Stats(Area,4)").values, t.evaluate("S_Range(Area)").values);
}

TEST(UserExpressions, OperatorsAndBuiltInVariables)
{
    ExpressionTable t = areaTable();
    const std::vector<Case> cases = {
        {"Area / 2", {1, 2, 3}},
        {"Area MOD 4", {2, 0, 2}},
        {"-7 MOD 3 + Area*0", {-1, -1, -1}}, // the sign of the dividend, as C's fmod
        {"2 + 7 MOD 4 * Area", {8, 14, 20}}, // MOD binds as * and /
        {"Area * pi", {2 * kPi, 4 * kPi, 6 * kPi}},
        {"Index + Area*0", {1, 2, 3}},
        {"Index * S_Num(Area)", {3, 6, 9}},
        {"NO_DATA + Area*0", {kMissing, kMissing, kMissing}},
        {"2 + 3 * Area", {8, 14, 20}},
        {"-Area^2", {-4, -16, -36}},
        {"2^Area^0.5", {std::pow(2, std::sqrt(2.0)), 4, std::pow(2, std::sqrt(6.0))}}, // right to left
        {"Area > 3 ? Area : 0", {0, 4, 6}},
        {"sqrt(Area * 8)", {4, std::sqrt(32.0), std::sqrt(48.0)}},
        {"面積 / Area", {5, 5, 5}},
    };
    for (const Case& c : cases)
        expectValues(t, c);
}

TEST(UserExpressions, ErrorNumbersAndTheirWords)
{
    ExpressionTable t = areaTable();
    struct Error {
        const char* expression;
        int code;
        const char* message; // whole, or its start for the evaluator's own words
    };
    const std::vector<Error> errors = {
        {"Nope + 1", 3, "Undefined variable: Nope"},
        {"Area * nope", 3, "Undefined variable: nope"}, // case counts
        {"foo(Area)", 11, "Undefined function: foo"},
        {"sin(1, 2)", 12, "Invalid number of function arguments for sin"},
        {"Stats(Area)", 12, "Invalid number of function arguments for Stats"},
        {"S_Sum(Nope)", 501, "Non valid variable name in RStats function: Nope"},
        {"S_Mean(area)", 501, "Non valid variable name in RStats function: area"},
        {"(Area + 1", 2, "Mismatched parenthesis"},
        {"Area + 1)", 2, "Mismatched parenthesis"},
        {"S_Mean(\"Area)", 8, "Mismatched quotes"},
        {"S_Mean(2)", 13, "Incorrect argument type for S_Mean"},
        {"1, 2", 9, "Invalid expression"},
        {"Area +", 1, "Unexpected end of expression"},
    };
    for (const Error& e : errors) {
        vtdata::expr::ParserKit& kit = t.expressions.kit();
        EXPECT_FALSE(kit.parse(e.expression)) << e.expression;
        EXPECT_EQ(kit.error(), e.code) << e.expression;
        const std::string message = kit.message();
        EXPECT_EQ(message.substr(0, std::strlen(e.message)), e.message) << e.expression;
        // check gives the same words and leaves no error behind.
        EXPECT_EQ(t.expressions.check(e.expression).value_or(""), message) << e.expression;
        EXPECT_EQ(kit.error(), 0) << e.expression;
        // Collected, every value is missing (status 1).
        const ExpressionTable::Result r = t.evaluate(e.expression);
        EXPECT_FALSE(r.outcome.parsed) << e.expression;
        EXPECT_EQ(r.outcome.message, message) << e.expression;
        for (size_t i = 0; i < r.values.size(); ++i) {
            EXPECT_EQ(r.values[i], kMissing) << e.expression;
            EXPECT_EQ(r.status[i], 1) << e.expression;
        }
    }
    EXPECT_FALSE(t.expressions.check("")) << "an empty expression is valid";
    EXPECT_FALSE(t.expressions.check("Area / S_Max(Area) * pi"));

    // The words of every number, with its data where the words take one.
    const std::vector<std::tuple<int, const char*, std::optional<std::string>>> words = {
        {1, "own words", "own words"},
        {4, "x", "Invalid binary number"},
        {15, "x", "Integer division by 0 (with \\ or DIV)"},
        {32, "x", "Invalid value for ACSCH"},
        {14, "x", "Division by 0"},
        {502, "Q", "Non valid variable name in Loess function: Q"},
        {33, "x", std::nullopt},
        {500, "x", std::nullopt},
    };
    for (const auto& [code, data, text] : words)
        EXPECT_EQ(vtdata::expr::errorMessage(code, data), text) << code;
    // A number without words leaves the last message as it was.
    vtdata::expr::ParserKit& kit = t.expressions.kit();
    kit.setError(3, "Q");
    EXPECT_EQ(kit.message(), "Undefined variable: Q");
    EXPECT_EQ(kit.message(77), "Undefined variable: Q");
}

TEST(UserExpressions, ShapeAndValuesPastAMeasurementsEnd)
{
    ExpressionTable t({{"A", 1, {6.0, 9.0, 12.0}}, {"B", 1, {3.0}}, {"C", 1, {2.0, 3.0}}, {"None", 1, {}},
        {"Area", 1, {1.0, 2.0, 3.0}}, {"Area2", 1, {10.0}}, {"Wide", 2, {1.0, 2.0, 3.0, 4.0}}, {"Dup", 1, {7.0}},
        {"Dup", 1, {8.0, 9.0}}});
    // A/B: three values, each divided by B's only one, none marked.
    ExpressionTable::Result r = t.evaluate("A/B");
    EXPECT_EQ(r.values, (std::vector<double> {2, 3, 4}));
    EXPECT_EQ(r.status, (std::vector<int16_t> {0, 0, 0}));
    // A/C: the third value takes C's second value and is marked.
    r = t.evaluate("A/C");
    EXPECT_EQ(r.values, (std::vector<double> {3, 3, 4}));
    EXPECT_EQ(r.status, (std::vector<int16_t> {0, 0, 2}));
    // A measurement with no values gives NO_DATA, unmarked.
    r = t.evaluate("A + None");
    EXPECT_EQ(r.values, (std::vector<double> {6 + kMissing, 9 + kMissing, 12 + kMissing}));
    EXPECT_EQ(r.status, (std::vector<int16_t> {0, 0, 0}));
    // No measurement referenced: no values.
    EXPECT_EQ(t.expressions.shape("2 * pi").valueCount(), 0);
    EXPECT_EQ(t.expressions.shape("Nope * 2").valueCount(), 0);
    // Area is found after Area2.
    const vtdata::expr::ExpressionShape s = t.expressions.shape("Area2 + Area");
    EXPECT_EQ(s.columns, 1);
    EXPECT_EQ(s.rows, 3);
    r = t.evaluate("Area2 + Area");
    EXPECT_EQ(r.values, (std::vector<double> {11, 12, 13}));
    // The measurement with most values gives the shape: Wide's 2 x 2 over A's 3.
    const vtdata::expr::ExpressionShape w = t.expressions.shape("A + Wide");
    EXPECT_EQ(w.columns, 2);
    EXPECT_EQ(w.rows, 2);
    r = t.evaluate("A + Wide");
    EXPECT_EQ(r.values, (std::vector<double> {7, 11, 15, 16}));
    EXPECT_EQ(r.status, (std::vector<int16_t> {0, 0, 0, 2}));
    // Two measurements of one name: the first is the variable.
    r = t.evaluate("Dup * 2");
    EXPECT_EQ(r.values, (std::vector<double> {14}));
    EXPECT_EQ(t.evaluate("S_Num(Dup)").values, (std::vector<double> {1}));
}

TEST(UserExpressions, FailedValuesAndAwkwardInput)
{
    ExpressionTable t({{"Area", 1, {2.0, 4.0, 6.0}}, {"B", 1, {1.0, 2.0}}, {"面積", 1, {10.0, 20.0, 30.0}},
        {"Area#1", 1, {1.0}}, {"1st", 1, {1.0}}});
    // Division by 0: that value alone fails (status 1), the others stand.
    ExpressionTable::Result r = t.evaluate("Area / (Area - 4)");
    EXPECT_EQ(r.values, (std::vector<double> {-1, kMissing, 3}));
    EXPECT_EQ(r.status, (std::vector<int16_t> {0, 1, 0}));
    EXPECT_EQ(r.outcome.failed, 1);
    EXPECT_NE(r.outcome.message.find("not a finite number"), std::string::npos) << r.outcome.message;
    // The same with a statistics function in the expression.
    r = t.evaluate("Area / (Area - 4) + S_Num(Area) * 0");
    EXPECT_EQ(r.values, (std::vector<double> {-1, kMissing, 3}));
    EXPECT_EQ(r.status, (std::vector<int16_t> {0, 1, 0}));
    // A failed value that is past B's end stays marked.
    r = t.evaluate("1 / (B - 2) + Area * 0");
    EXPECT_EQ(r.values, (std::vector<double> {-1, kMissing, kMissing}));
    EXPECT_EQ(r.status, (std::vector<int16_t> {0, 1, 2}));
    EXPECT_EQ(r.outcome.failed, 2);

    // 200 characters: forty Areas added.
    std::string sum = "Area";
    while (sum.size() + 5 <= 200)
        sum += "+Area";
    ASSERT_EQ(sum.size(), 199u);
    r = t.evaluate(sum);
    EXPECT_EQ(r.values, (std::vector<double> {80, 160, 240}));
    EXPECT_TRUE(t.expressions.check(std::string(200, '(')).has_value());
    EXPECT_TRUE(t.expressions.check(std::string(200, 'x')).has_value());
    EXPECT_TRUE(t.expressions.check("Area" + std::string(196, '*')).has_value());

    // Names in other scripts are names; names the evaluator cannot take
    // are told as such.
    r = t.evaluate("面積 * 2 + S_Max(面積)");
    EXPECT_EQ(r.values, (std::vector<double> {50, 70, 90}));
    const auto hash = t.expressions.check("Area#1 * 2");
    ASSERT_TRUE(hash.has_value());
    EXPECT_NE(hash->find("the measurement name \"Area#1\" cannot be used"), std::string::npos) << *hash;
    const auto digit = t.expressions.check("1st + 1");
    ASSERT_TRUE(digit.has_value());
    EXPECT_NE(digit->find("\"1st\""), std::string::npos) << *digit;
    // Control characters and stray bytes are errors, not crashes.
    EXPECT_TRUE(t.expressions.check("Area\x01").has_value());
    EXPECT_TRUE(t.expressions.check("Area \xff\xfe").has_value());
}

TEST(UserExpressions, BareNamesOfStatisticsFunctionsAreQuoted)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"S_Mean(Area)", "S_Mean(\"Area\")"},
        {"Stats( Area , 4)", "Stats( \"Area\" , 4)"},
        {"S_Max(Area)/S_Min(B_2)", "S_Max(\"Area\")/S_Min(\"B_2\")"},
        {"S_Mean(\"Area\")", "S_Mean(\"Area\")"},
        {"S_Mean(面積)", "S_Mean(\"面積\")"},
        {"S_Mean(S_Max(A))", "S_Mean(S_Max(\"A\"))"},
        {"S_Mean(A+1)", "S_Mean(A+1)"},
        {"XS_Mean(A)", "XS_Mean(A)"},
        {"S_Mean2(A)", "S_Mean2(A)"},
        {"\"S_Mean(A)\"", "\"S_Mean(A)\""},
        {"Area * 2 MOD 3", "Area * 2 MOD 3"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(vtdata::expr::quoteStatisticsNames(in), out) << in;
}

TEST(UserExpressions, LastBlockReadAsTheTableAddressesIt)
{
    // A two-column measurement over rows with an empty cell, a short row
    // and a blank row, read past its end.
    vtdata::DataTable table;
    table.startBlock();
    table.insertRow(vtdata::DataRow::create(4), 0);
    table.startBlock();
    for (int r = 1; r <= 5; ++r) {
        auto row = vtdata::DataRow::create(r == 3 ? 0 : (r == 4 ? 2 : 4));
        for (int c = 0; c < row->cellCount(); ++c)
            if (!(r == 2 && c == 2))
                row->setDouble(c, r * 10 + c);
        table.insertRow(std::move(row), r);
    }
    vtdata::MeasurementEntry e;
    e.firstColumn = 1;
    e.columns = 2;
    e.rows = 6;
    std::vector<double> read(14);
    vtdata::expr::readLastBlock(table, e, read);
    const vtdata::ColumnSpan span {1, 2, 6};
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], table.valueAt(span, static_cast<int>(i), -1, vtdata::kFromLastBlock, 0)) << i;
}

TEST(UserExpressions, AllAtOnceEqualsOneByOne)
{
    // Without a statistics function many values are computed all at once;
    // adding one computes them one by one: the same numbers and statuses.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-50, 50);
    const size_t rows = vtdata::expr::kAllAtOnceFrom + 1000, shorter = rows - 300;
    std::vector<std::optional<double>> a(rows), b(shorter);
    for (auto& v : a)
        v = value(random);
    for (auto& v : b)
        v = value(random);
    ExpressionTable t({{"A", 1, a}, {"B", 1, b}});
    for (const char* e :
        {"A/B*pi + Index", "A MOD 7 - B^2", "A > B ? sin(A) : ln(abs(B))", "B + A*0", "A / (Index - 500) + B"}) {
        const ExpressionTable::Result bulk = t.evaluate(e);
        const ExpressionTable::Result single = t.evaluate(std::string(e) + " + S_Num(A) * 0");
        EXPECT_EQ(bulk.values, single.values) << e;
        EXPECT_EQ(bulk.status, single.status) << e;
        EXPECT_EQ(bulk.outcome.failed, single.outcome.failed) << e;
        EXPECT_EQ(bulk.status[shorter - 1], 0) << e;
        EXPECT_EQ(bulk.status[shorter], 2) << e;
    }
    const ExpressionTable::Result r = t.evaluate("A / (Index - 500)");
    EXPECT_EQ(r.outcome.failed, 1);
    EXPECT_EQ(r.status[499], 1);
    EXPECT_EQ(r.values[499], kMissing);
    EXPECT_DOUBLE_EQ(r.values[500], *a[500]);
}

// The threads of this process now.
int processThreads()
{
    int n = 0;
    for ([[maybe_unused]] const auto& each : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

TEST(UserExpressions, AllAtOnceRunsOnNoMoreThreadsThanTheSetting)
{
    // Each test runs in a process of its own: the evaluator's threads are
    // started here, and once started they stay.
    std::vector<std::optional<double>> a(200000);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<double>(i);
    ExpressionTable t({{"A", 1, a}});
    struct Setting {
        int threads;
        int newThreadsAtMost;
    };
    for (const Setting s : {Setting {1, 0}, Setting {2, 1}, Setting {3, 2}}) {
        vtimg::setPoolThreads(s.threads);
        const int before = processThreads();
        const ExpressionTable::Result r = t.evaluate("A*2+1");
        EXPECT_LE(processThreads() - before, s.newThreadsAtMost) << s.threads << " thread(s)";
        ASSERT_EQ(r.values.size(), a.size());
        EXPECT_EQ(r.outcome.failed, 0);
        EXPECT_EQ(r.values[199999], 399999.0);
    }
    // The caller's own count is left as it was.
    const int callers = vtdata::expr::ParserKit::bulkThreads();
    t.evaluate("A*3");
    EXPECT_EQ(vtdata::expr::ParserKit::bulkThreads(), callers);
    vtimg::setPoolThreads(0);
}

// ---- Random expressions against Python ---------------------------------------

struct OracleCase {
    std::string expression;
    std::vector<std::optional<double>> values; // none: failed
    std::vector<int> status;
    std::vector<double> magnitude; // the largest magnitude met computing each value
};

TEST(UserExpressions, RandomExpressionsEqualPython)
{
    char path[] = "/tmp/vtdata-expr-oracle-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string command
        = "/usr/bin/python3 " VTDATA32_ORACLE_DIR "/make_expr_oracle.py " + std::string(path) + " 10000 20261231";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(path);
    std::vector<Column> columns;
    std::vector<OracleCase> cases;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "column") {
            Column c;
            size_t n = 0;
            words >> c.name >> n;
            for (size_t i = 0; i < n; ++i) {
                std::string v;
                words >> v;
                c.values.push_back(v == "-" ? std::nullopt : std::optional<double>(std::strtod(v.c_str(), nullptr)));
            }
            columns.push_back(c);
        } else if (kind == "case") {
            OracleCase c;
            std::getline(in, c.expression);
            std::string v;
            std::string results;
            std::getline(in, results);
            std::istringstream r(results);
            while (r >> v) {
                int s = 0;
                double m = 0;
                r >> s >> m;
                c.values.push_back(v == "x" ? std::nullopt : std::optional<double>(std::strtod(v.c_str(), nullptr)));
                c.status.push_back(s);
                c.magnitude.push_back(m);
            }
            cases.push_back(std::move(c));
        }
    }
    std::remove(path);
    ASSERT_EQ(cases.size(), 10000u);
    ExpressionTable t(columns);
    int wrong = 0;
    for (const OracleCase& c : cases) {
        const ExpressionTable::Result r = t.evaluate(c.expression);
        ASSERT_EQ(r.values.size(), c.values.size()) << c.expression;
        for (size_t i = 0; i < c.values.size() && wrong < 20; ++i) {
            const bool ok = c.values[i] ? r.status[i] == c.status[i]
                    && std::abs(r.values[i] - *c.values[i]) <= 1e-12 * std::max(std::abs(*c.values[i]), c.magnitude[i])
                                        : r.values[i] == kMissing && r.status[i] == c.status[i];
            if (!ok) {
                ++wrong;
                ADD_FAILURE() << c.expression << " value " << i << ": " << r.values[i] << " status " << r.status[i]
                              << ", Python " << (c.values[i] ? std::to_string(*c.values[i]) : "failed") << " status "
                              << c.status[i];
            }
        }
    }
}

} // namespace
