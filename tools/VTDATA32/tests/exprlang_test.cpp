// The expression language as the expression editor offers it: every item
// of its function list inserted into a small expression gives the value
// Python computes for the same meaning, precedence as BASIC users expect,
// the domain errors with their numbers and words, and the statistics
// functions in any case.
#include "expr_tables.h"

#include "errortexts.h"
#include "exprtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using exprtest::ExpressionTable;
using vtdata::expr::kMissing;

// The editor's two lists, split as the editor splits them.
constexpr const char* kOperatorList
    = "();!;%;^;*;/;\\; MOD ;+;-;>;<;==;>=;<=;<>;NOT(); AND ; OR ; XOR ; EQV ; IMP "
      ";IIF();MIN();MAX();SIN();COS();TAN();ASIN();ACOS();ATAN();SEC();CSC();COT();SINH();COSH();TANH();COTH();"
      "SECH();CSCH();ASINH();ACOSH();ATANH();ACOTH();ASECH();ACSCH()";
constexpr const char* kFunctionList
    = "ABS();EXP();EXP2();EXP10();LOG();LOG2();LOG10();CEIL();RND();INT();SGN();SQR();FACT();**; DIV "
      ";=;&;|;ATN();LN();SIGN();SQRT();=>;=<;STATS(\"\",0);S_MIN(\"\");S_MAX(\"\");S_MEAN(\"\");S_STDEV(\"\");"
      "S_SUM(\"\");S_IMAX(\"\");S_IMIN(\"\");S_RANGE(\"\");S_NUM(\"\")";

std::vector<std::string> editorItems()
{
    std::vector<std::string> items;
    for (const char* list : {kOperatorList, kFunctionList}) {
        std::stringstream in(list);
        for (std::string item; std::getline(in, item, ';');)
            items.push_back(item.substr(item.find_first_not_of(' ')));
    }
    return items;
}

struct LanguageCase {
    const char* item;       // the editor's item, filled in below
    const char* expression; // over Area = 2, 4, 6
    const char* python;     // the same meaning in Python
};

// clang-format off
const std::vector<LanguageCase> kItemCases = {
    {"()", "(Area + 1) * 2", "(Area + 1) * 2"},
    {"!", "Area! + 1", "fact(Area) + 1"},
    {"!", "(Area - 1)!", "fact(Area - 1)"},
    {"%", "Area * 50%", "Area * 50 / 100"},
    {"^", "Area ^ 3", "Area ** 3"},
    {"*", "Area * 1.5", "Area * 1.5"},
    {"/", "Area / 8", "Area / 8"},
    {"\\", "-15 \\ Area", "idiv(-15, Area)"},
    {"MOD ", "Area MOD 4", "math.fmod(Area, 4)"},
    {"+", "Area + 0.25", "Area + 0.25"},
    {"-", "Area - 10", "Area - 10"},
    {">", "Area > 4", "b(Area > 4)"},
    {"<", "Area < 4", "b(Area < 4)"},
    {"==", "Area == 4", "b(Area == 4)"},
    {">=", "Area >= 4", "b(Area >= 4)"},
    {"<=", "Area <= 4", "b(Area <= 4)"},
    {"<>", "Area <> 4", "b(Area != 4)"},
    {"NOT()", "NOT(Area > 3)", "b(not Area > 3)"},
    {"AND ", "Area > 3 AND Area < 6", "b(Area > 3 and Area < 6)"},
    {"OR ", "Area < 3 OR Area > 5", "b(Area < 3 or Area > 5)"},
    {"XOR ", "Area > 3 XOR Area > 5", "b((Area > 3) != (Area > 5))"},
    {"EQV ", "Area > 3 EQV Area > 5", "b((Area > 3) == (Area > 5))"},
    {"IMP ", "Area > 3 IMP Area > 5", "b((not Area > 3) or Area > 5)"},
    {"IIF()", "IIF(Area > 3, Area, -Area)", "Area if Area > 3 else -Area"},
    {"MIN()", "MIN(Area, 5, 3.5)", "min(Area, 5, 3.5)"},
    {"MAX()", "MAX(Area, 5)", "max(Area, 5)"},
    {"SIN()", "SIN(Area)", "sin(Area)"},
    {"COS()", "COS(Area)", "cos(Area)"},
    {"TAN()", "TAN(Area)", "tan(Area)"},
    {"ASIN()", "ASIN(Area / 10)", "asin(Area / 10)"},
    {"ACOS()", "ACOS(Area / 10)", "acos(Area / 10)"},
    {"ATAN()", "ATAN(Area)", "atan(Area)"},
    {"SEC()", "SEC(Area)", "sec(Area)"},
    {"CSC()", "CSC(Area)", "csc(Area)"},
    {"COT()", "COT(Area)", "cot(Area)"},
    {"SINH()", "SINH(Area)", "sinh(Area)"},
    {"COSH()", "COSH(Area)", "cosh(Area)"},
    {"TANH()", "TANH(Area / 4)", "tanh(Area / 4)"},
    {"COTH()", "COTH(Area / 4)", "coth(Area / 4)"},
    {"SECH()", "SECH(Area)", "sech(Area)"},
    {"CSCH()", "CSCH(Area)", "csch(Area)"},
    {"ASINH()", "ASINH(Area)", "asinh(Area)"},
    {"ACOSH()", "ACOSH(Area)", "acosh(Area)"},
    {"ATANH()", "ATANH(Area / 10)", "atanh(Area / 10)"},
    {"ACOTH()", "ACOTH(Area)", "acoth(Area)"},
    {"ASECH()", "ASECH(Area / 10)", "asech(Area / 10)"},
    {"ACSCH()", "ACSCH(Area)", "acsch(Area)"},
    {"ABS()", "ABS(3 - Area)", "abs(3 - Area)"},
    {"EXP()", "EXP(Area)", "exp(Area)"},
    {"EXP2()", "EXP2(Area + 0.5)", "2 ** (Area + 0.5)"},
    {"EXP10()", "EXP10(Area)", "10 ** Area"},
    {"LOG()", "LOG(Area)", "log(Area)"},
    {"LOG2()", "LOG2(Area)", "log2(Area)"},
    {"LOG10()", "LOG10(Area)", "log10(Area)"},
    {"CEIL()", "CEIL(Area / 4)", "ceil(Area / 4)"},
    {"RND()", "RND() >= 0 AND RND() < 1 AND RND() <> RND() + Area * 0", "1"},
    {"INT()", "INT(-Area / 4)", "floor(-Area / 4)"},
    {"SGN()", "SGN(Area - 4)", "sgn(Area - 4)"},
    {"SQR()", "SQR(Area)", "sqrt(Area)"},
    {"FACT()", "FACT(Area + 10)", "fact(Area + 10)"},
    {"**", "Area ** 0.5", "Area ** 0.5"},
    {"DIV ", "Area * 7 DIV 4", "idiv(Area * 7, 4)"},
    {"=", "Area = 4", "b(Area == 4)"},
    {"&", "Area > 3 & Area < 6", "b(Area > 3 and Area < 6)"},
    {"|", "Area < 3 | Area > 5", "b(Area < 3 or Area > 5)"},
    {"ATN()", "ATN(Area)", "atan(Area)"},
    {"LN()", "LN(Area)", "log(Area)"},
    {"SIGN()", "SIGN(4 - Area)", "sgn(4 - Area)"},
    {"SQRT()", "SQRT(Area)", "sqrt(Area)"},
    {"=>", "Area => 4", "b(Area >= 4)"},
    {"=<", "Area =< 4", "b(Area <= 4)"},
    {"STATS(\"\",0)", "STATS(\"Area\",0)", "statistics.mean(A)"},
    {"S_MIN(\"\")", "S_MIN(\"Area\")", "min(A)"},
    {"S_MAX(\"\")", "S_MAX(\"Area\")", "max(A)"},
    {"S_MEAN(\"\")", "S_MEAN(\"Area\")", "statistics.mean(A)"},
    {"S_STDEV(\"\")", "S_STDEV(\"Area\") + Area * 0", "statistics.pstdev(A)"},
    {"S_SUM(\"\")", "S_SUM(\"Area\")", "sum(A)"},
    {"S_IMAX(\"\")", "S_IMAX(\"Area\")", "A.index(max(A))"},
    {"S_IMIN(\"\")", "S_IMIN(\"Area\")", "A.index(min(A))"},
    {"S_RANGE(\"\")", "S_RANGE(\"Area\")", "max(A) - min(A)"},
    {"S_NUM(\"\")", "S_NUM(\"Area\")", "len(A)"},
    // Precedence and grouping: power first and right to left, then sign,
    // then * / \ DIV MOD left to right, then + -, comparisons, AND, OR,
    // XOR EQV IMP; postfix ! and % bind to the operand just before them.
    {nullptr, "-Area ^ 2", "-(Area ** 2)"},
    {nullptr, "2 ** 3 ** 0.5 + Area * 0", "2 ** (3 ** 0.5)"},
    {nullptr, "Area * 7 \\ 2", "idiv(Area * 7, 2)"},
    {nullptr, "20 \\ Area * 3", "idiv(20, Area) * 3"},
    {nullptr, "1 + Area MOD 4 * 2", "1 + math.fmod(Area, 4) * 2"},
    {nullptr, "Area + 1 = 5", "b(Area + 1 == 5)"},
    {nullptr, "Area < 3 OR Area > 3 AND Area < 5", "b(Area < 3 or (Area > 3 and Area < 5))"},
    {nullptr, "Area > 3 OR Area > 1 XOR Area > 5", "b((Area > 3 or Area > 1) != (Area > 5))"},
    {nullptr, "2 ^ Area!", "2 ** fact(Area)"},
    {nullptr, "200% ^ Area", "2 ** Area"},
    {nullptr, "(Area - 1)! * 2 + 1", "fact(Area - 1) * 2 + 1"},
    {nullptr, "(Area / 2)!!", "fact(fact(Area / 2))"},
    {nullptr, "Area! = 24", "b(fact(Area) == 24)"},
    {nullptr, "Area != 4", "b(Area != 4)"},
    {nullptr, "MIN(Area, 9, -1, 3, 7, 0.5)", "min(Area, 9, -1, 3, 7, 0.5)"},
    {nullptr, "MAX(Area)", "Area"},
    // Function names and word operators in other cases.
    {nullptr, "Sqr(Area) + sqr(Area) + Sin(Area)", "2 * sqrt(Area) + sin(Area)"},
    {nullptr, "Area mod 4 + Area div 4", "math.fmod(Area, 4) + idiv(Area, 4)"},
    {nullptr, "Area > 3 and Area < 5", "b(Area > 3 and Area < 5)"},
    {nullptr, "iif(Area = 4, 1, 0) + Iif(Area = 6, 10, 0)", "b(Area == 4) + 10 * b(Area == 6)"},
    // The value of an IIF is the chosen one's: an error in the other is none.
    {nullptr, "IIF(Area > 3, SQR(Area - 3), 0)", "sqrt(Area - 3) if Area > 3 else 0"},
};
// clang-format on

// The values Python computes for the cases' Python texts.
std::vector<std::vector<std::optional<double>>> pythonValues(const std::vector<LanguageCase>& cases)
{
    char in[] = "/tmp/vtdata-lang-in-XXXXXX";
    char out[] = "/tmp/vtdata-lang-out-XXXXXX";
    const int fin = mkstemp(in);
    const int fout = mkstemp(out);
    EXPECT_GE(fin, 0);
    EXPECT_GE(fout, 0);
    close(fin);
    close(fout);
    {
        std::ofstream f(in);
        for (const LanguageCase& c : cases)
            f << c.python << '\n';
    }
    const std::string command
        = "/usr/bin/python3 " VTDATA32_ORACLE_DIR "/language_values.py " + std::string(in) + " " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::vector<std::optional<double>>> values;
    std::ifstream f(out);
    for (std::string line; std::getline(f, line);) {
        std::istringstream words(line);
        std::vector<std::optional<double>> row;
        for (std::string v; words >> v;)
            row.push_back(v == "x" ? std::nullopt : std::optional<double>(std::strtod(v.c_str(), nullptr)));
        values.push_back(row);
    }
    std::remove(in);
    std::remove(out);
    return values;
}

ExpressionTable languageTable()
{
    return ExpressionTable({{"Area", 1, {2.0, 4.0, 6.0}}});
}

TEST(ExpressionLanguage, EveryEditorItemGivesPythonsValue)
{
    // Every item of the editor's lists is in a case.
    for (const std::string& item : editorItems()) {
        const bool covered = std::any_of(
            kItemCases.begin(), kItemCases.end(), [&](const LanguageCase& c) { return c.item && item == c.item; });
        EXPECT_TRUE(covered) << "no case for the editor's item \"" << item << "\"";
    }
    EXPECT_EQ(editorItems().size(), 46u + 34u);

    const auto expected = pythonValues(kItemCases);
    ASSERT_EQ(expected.size(), kItemCases.size());
    ExpressionTable t = languageTable();
    for (size_t k = 0; k < kItemCases.size(); ++k) {
        const LanguageCase& c = kItemCases[k];
        if (c.item && std::string(c.item).find('(') == std::string::npos) {
            EXPECT_NE(std::string(c.expression).find(c.item), std::string::npos) << c.expression;
        }
        const ExpressionTable::Result r = t.evaluate(c.expression);
        EXPECT_TRUE(r.outcome.parsed) << c.expression << ": " << r.outcome.message;
        EXPECT_EQ(r.outcome.failed, 0) << c.expression << ": " << r.outcome.message;
        ASSERT_EQ(r.values.size(), 3u) << c.expression;
        ASSERT_EQ(expected[k].size(), 3u) << c.python;
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(expected[k][i].has_value()) << c.python;
            const double want = *expected[k][i];
            EXPECT_NEAR(r.values[i], want, 1e-13 * std::max(1.0, std::abs(want)))
                << c.expression << " value " << i << " (Python: " << c.python << ")";
        }
    }
}

TEST(ExpressionLanguage, ValuesOutsideADomainGiveTheirNumbers)
{
    struct DomainError {
        const char* expression;
        int code;
        const char* message;
    };
    // clang-format off
    const std::vector<DomainError> errors = {
        {"(Area + 165)!", 7, "Factorial overflow"},
        {"FACT(171) + Area", 7, "Factorial overflow"},
        {"Area MOD (Area - 4)", 14, "Division by 0"},
        {"Area \\ (Area - 4)", 15, "Integer division by 0 (with \\ or DIV)"},
        {"Area DIV (Area - 4)", 15, "Integer division by 0 (with \\ or DIV)"},
        {"SQR(Area - 5)", 17, "Invalid value for SQR"},
        {"SQRT(Area - 5)", 17, "Invalid value for SQR"},
        {"sqrt(Area - 5)", 17, "Invalid value for SQR"},
        {"LOG2(Area - 4)", 18, "Invalid value for LOG2"},
        {"LOG10(Area - 4)", 19, "Invalid value for LOG10"},
        {"LOG(Area - 4)", 20, "Invalid value for LOG or LN"},
        {"LN(Area - 4)", 20, "Invalid value for LOG or LN"},
        {"ln(Area - 4)", 20, "Invalid value for LOG or LN"},
        {"ASIN(Area - 3)", 21, "Invalid value for ASIN"},
        {"ACOS(Area - 3)", 22, "Invalid value for ACOS"},
        {"SEC(0 * Area) + CSC(Area - 4)", 24, "Invalid value for CSC"},
        {"CSC(Area - 4)", 24, "Invalid value for CSC"},
        {"COT(Area - 4)", 25, "Invalid value for COT"},
        {"COTH(Area - 4)", 26, "Invalid value for COTH"},
        {"CSCH(Area - 4)", 27, "Invalid value for CSCH"},
        {"ACOSH(Area - 4)", 28, "Invalid value for ACOSH"},
        {"ATANH(Area - 3)", 29, "Invalid value for ATANH"},
        {"ACOTH(Area - 4)", 30, "Invalid value for ACOTH"},
        {"ASECH(Area - 4)", 31, "Invalid value for ASECH"},
        {"ACSCH(Area - 4)", 32, "Invalid value for ACSCH"},
        // Carried through the arithmetic, functions and operators around it.
        {"1 + 2 * SQR(Area - 5) * 0", 17, "Invalid value for SQR"},
        {"ABS(LOG(Area - 4)) AND 1", 20, "Invalid value for LOG or LN"},
        {"MAX(1, ACOS(Area - 3), 2)", 22, "Invalid value for ACOS"},
    };
    // clang-format on
    ExpressionTable t = languageTable();
    for (const DomainError& e : errors) {
        // Area 2 and 6 (or 4) are outside the domain; the expression
        // parses, and the values inside it stand.
        EXPECT_FALSE(t.expressions.check(e.expression).has_value()) << e.expression;
        const ExpressionTable::Result r = t.evaluate(e.expression);
        EXPECT_TRUE(r.outcome.parsed) << e.expression;
        EXPECT_GE(r.outcome.failed, 1) << e.expression;
        EXPECT_EQ(r.outcome.message, e.message) << e.expression;
        // The number, from the evaluator value by value.
        vtdata::expr::ParserKit& kit = t.expressions.kit();
        ASSERT_TRUE(kit.parse(e.expression)) << e.expression;
        int failed = 0;
        for (const double area : {2.0, 4.0, 6.0}) {
            kit.setValue(0, area);
            const double v = kit.evaluate();
            if (kit.error() != 0) {
                ++failed;
                EXPECT_EQ(kit.error(), e.code) << e.expression << " at " << area;
                EXPECT_EQ(kit.message(), e.message) << e.expression;
                EXPECT_EQ(v, kMissing) << e.expression;
                kit.clearError();
            }
        }
        EXPECT_EQ(failed, r.outcome.failed) << e.expression;
    }
    // A plain division by 0 stays a result that is not finite.
    const ExpressionTable::Result r = t.evaluate("1 / (Area - 4)");
    EXPECT_EQ(r.status, (std::vector<int16_t> {0, 1, 0}));
    EXPECT_NE(r.outcome.message.find("not a finite number"), std::string::npos) << r.outcome.message;
}

TEST(ExpressionLanguage, StatisticsFunctionsInAnyCase)
{
    ExpressionTable t = languageTable();
    // Area holds 2, 4, 6: mean 4, range 4, position of the maximum 2.
    const std::vector<std::pair<const char*, double>> cases = {
        {"S_MEAN(Area)", 4},
        {"s_mean(Area)", 4},
        {"S_mean( Area )", 4},
        {"S_Mean(Area)", 4},
        {"STATS(Area, 4)", 4},
        {"stats(Area,4)", 4},
        {"S_IMAX(\"Area\")", 2},
        {"s_range(Area) + Area * 0", 4},
        {"S_NUM(Area) * S_SUM(Area)", 36},
        {"S_MIN(Area) + S_MAX(Area)", 8},
    };
    for (const auto& [expression, value] : cases) {
        EXPECT_TRUE(vtdata::expr::callsStatistics(expression)) << expression;
        const ExpressionTable::Result r = t.evaluate(expression);
        EXPECT_EQ(r.outcome.failed, 0) << expression << ": " << r.outcome.message;
        EXPECT_EQ(r.values, (std::vector<double> {value, value, value})) << expression;
    }
    EXPECT_EQ(t.expressions.check("S_MEAN(Nope)").value_or(""), "Non valid variable name in RStats function: Nope");
    EXPECT_EQ(t.expressions.check("S_SUMS(Area)").value_or(""), "Undefined function: S_SUMS");
}

TEST(ExpressionLanguage, ManyValuesAtOnceFailOnlyOutsideTheDomain)
{
    // 3000 values of -1000 to 1999: computed all at once, the negative
    // ones fail under SQR and the others are their square roots.
    std::vector<std::optional<double>> values;
    for (int i = 0; i < 3000; ++i)
        values.push_back(static_cast<double>(i - 1000));
    ExpressionTable t({{"Area", 1, values}});
    ExpressionTable::Result r = t.evaluate("SQR(Area) + 1");
    ASSERT_EQ(r.values.size(), 3000u);
    EXPECT_EQ(r.outcome.failed, 1000);
    EXPECT_EQ(r.outcome.message, "Invalid value for SQR") << "all at once, the function's own words too";
    for (size_t i = 0; i < 3000; ++i) {
        const double area = static_cast<double>(i) - 1000;
        if (area < 0) {
            EXPECT_EQ(r.status[i], 1) << area;
            EXPECT_EQ(r.values[i], kMissing) << area;
        } else {
            EXPECT_EQ(r.status[i], 0) << area;
            EXPECT_EQ(r.values[i], std::sqrt(area) + 1) << area;
        }
    }
    // With a statistics function in capitals, value after value: the
    // error's own words, and the mean (499.5) in every value.
    r = t.evaluate("S_MEAN(Area) + SQR(Area) * 0");
    EXPECT_EQ(r.outcome.failed, 1000);
    EXPECT_EQ(r.outcome.message, "Invalid value for SQR");
    EXPECT_EQ(r.values[2999], 499.5);
    EXPECT_EQ(r.status[2999], 0);
    // A random number for each value, all in [0, 1), not all the same.
    r = t.evaluate("RND() + Area * 0");
    EXPECT_EQ(r.outcome.failed, 0);
    EXPECT_TRUE(std::all_of(r.values.begin(), r.values.end(), [](double v) { return v >= 0 && v < 1; }));
    EXPECT_NE(*std::min_element(r.values.begin(), r.values.end()), *std::max_element(r.values.begin(), r.values.end()));
}

TEST(ExpressionLanguage, TextAsTheEvaluatorTakesIt)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"S_MEAN(Area)", "S_Mean(\"Area\")"},
        {"stats(Area, 1)", "Stats(\"Area\", 1)"},
        {"Sin(x) + sin(x) + SIN(x)", "SIN(x) + sin(x) + SIN(x)"},
        {"sinus(x)", "sinus(x)"},
        {"Sqr", "Sqr"}, // a name, not a call
        {"a = b", "a == b"},
        {"a=b", "a==b"},
        {"a == b", "a == b"},
        {"a <= b >= c != d => e =< f", "a <= b >= c != d => e =< f"},
        {"\"a=b\"", "\"a=b\""},
        {"5!", "FACT(5)"},
        {"x! + 1", "FACT(x) + 1"},
        {"(a + b)!", "FACT((a + b))"},
        {"2 * SIN(x)!", "2 * FACT(SIN(x))"},
        {"3!!", "FACT(FACT(3))"},
        {"1.5e+2!", "FACT(1.5e+2)"},
        {"x != 3", "x != 3"},
        {"!x", "!x"},
        {"MAX(a, b!)", "MAX(a, FACT(b))"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(vtdata::expr::evaluatorText(in), out) << in;
}

} // namespace
