#include "builtins.h"

#include "errortexts.h"

#include <muParser.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace vtdata::expr {

namespace {

// A quiet NaN whose payload's low byte is the error number, under a tag
// that no NaN of the arithmetic itself carries.
constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000ULL;
constexpr std::uint64_t kTag = 0x0005D0E000000000ULL;
constexpr std::uint64_t kTagMask = 0x0007FFFF00000000ULL;

bool truth(double v)
{
    return v != 0;
}

double fromTruth(bool b)
{
    return b ? 1.0 : 0.0;
}

// --- Logic and comparison: 1 or 0 -------------------------------------
// An operand that failed (NaN) fails the result too, the error it carries
// kept.
template<typename Test> double logical(double a, double b, Test test)
{
    if (std::isnan(a))
        return a;
    if (std::isnan(b))
        return b;
    return test(a, b) ? 1.0 : 0.0;
}
double notOf(double a)
{
    return std::isnan(a) ? a : fromTruth(!truth(a));
}
double andOf(double a, double b)
{
    return logical(a, b, [](double x, double y) { return truth(x) && truth(y); });
}
double orOf(double a, double b)
{
    return logical(a, b, [](double x, double y) { return truth(x) || truth(y); });
}
double xorOf(double a, double b)
{
    return logical(a, b, [](double x, double y) { return truth(x) != truth(y); });
}
double eqvOf(double a, double b)
{
    return logical(a, b, [](double x, double y) { return truth(x) == truth(y); });
}
double impOf(double a, double b)
{
    return logical(a, b, [](double x, double y) { return !truth(x) || truth(y); });
}
double notEqual(double a, double b)
{
    return logical(a, b, [](double x, double y) { return x != y; });
}
double greaterOrEqual(double a, double b)
{
    return logical(a, b, [](double x, double y) { return x >= y; });
}
double lessOrEqual(double a, double b)
{
    return logical(a, b, [](double x, double y) { return x <= y; });
}
// Only the chosen value counts: an error in the other is no error.
double iif(double c, double a, double b)
{
    return std::isnan(c) ? c : truth(c) ? a : b;
}

// --- Arithmetic ---------------------------------------------------------
double power(double a, double b)
{
    return std::pow(a, b);
}
double remainderOf(double a, double b)
{
    return b == 0 ? domainError(kDivisionByZero) : std::fmod(a, b);
}
double integerQuotient(double a, double b)
{
    return b == 0 ? domainError(kIntegerDivisionByZero) : std::trunc(a / b);
}
double percent(double a)
{
    return a / 100;
}
double factorial(double x)
{
    if (std::isnan(x) || x < 0)
        return std::nan("");
    if (x > kLargestFactorial)
        return domainError(kFactorialOverflow);
    if (x != std::floor(x))
        return std::tgamma(x + 1);
    double f = 1;
    for (int k = 2; k <= static_cast<int>(x); ++k)
        f *= k;
    return f;
}
double signOf(double x)
{
    return x > 0 ? 1.0 : x < 0 ? -1.0 : x; // NaN stays NaN
}
// A NaN among the arguments is the result (an error it carries stays).
double minOf(const double* v, int n)
{
    double m = v[0];
    for (int i = 1; i < n && !std::isnan(m); ++i)
        if (std::isnan(v[i]) || v[i] < m)
            m = v[i];
    return m;
}
double maxOf(const double* v, int n)
{
    double m = v[0];
    for (int i = 1; i < n && !std::isnan(m); ++i)
        if (std::isnan(v[i]) || v[i] > m)
            m = v[i];
    return m;
}
double sumOf(const double* v, int n)
{
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += v[i];
    return s;
}
double avgOf(const double* v, int n)
{
    return sumOf(v, n) / n;
}

// One generator a thread (muParser's threads included), seeded anew at
// every reset of the thread's evaluator, that is at every collection.
std::mt19937_64& generator()
{
    thread_local std::mt19937_64 g {std::random_device {}()};
    return g;
}
double random01()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator());
}

// --- Functions with a domain --------------------------------------------
double squareRoot(double x)
{
    return x < 0 ? domainError(kInvalidSqr) : std::sqrt(x);
}
double naturalLog(double x)
{
    return x <= 0 ? domainError(kInvalidLog) : std::log(x);
}
double log2Of(double x)
{
    return x <= 0 ? domainError(kInvalidLog2) : std::log2(x);
}
double log10Of(double x)
{
    return x <= 0 ? domainError(kInvalidLog10) : std::log10(x);
}
double asinOf(double x)
{
    return std::abs(x) > 1 ? domainError(kInvalidAsin) : std::asin(x);
}
double acosOf(double x)
{
    return std::abs(x) > 1 ? domainError(kInvalidAcos) : std::acos(x);
}
double secOf(double x)
{
    const double c = std::cos(x);
    return c == 0 ? domainError(kInvalidSec) : 1 / c;
}
double cscOf(double x)
{
    const double s = std::sin(x);
    return s == 0 ? domainError(kInvalidCsc) : 1 / s;
}
double cotOf(double x)
{
    const double s = std::sin(x);
    return s == 0 ? domainError(kInvalidCot) : std::cos(x) / s;
}
double sechOf(double x)
{
    return 1 / std::cosh(x);
}
double cothOf(double x)
{
    return x == 0 ? domainError(kInvalidCoth) : 1 / std::tanh(x);
}
double cschOf(double x)
{
    return x == 0 ? domainError(kInvalidCsch) : 1 / std::sinh(x);
}
double acoshOf(double x)
{
    return x < 1 ? domainError(kInvalidAcosh) : std::acosh(x);
}
double atanhOf(double x)
{
    return std::abs(x) >= 1 ? domainError(kInvalidAtanh) : std::atanh(x);
}
double acothOf(double x)
{
    return std::abs(x) <= 1 ? domainError(kInvalidAcoth) : std::atanh(1 / x);
}
double asechOf(double x)
{
    return x <= 0 || x > 1 ? domainError(kInvalidAsech) : std::acosh(1 / x);
}
double acschOf(double x)
{
    return x == 0 ? domainError(kInvalidAcsch) : std::asinh(1 / x);
}

double sinOf(double x)
{
    return std::sin(x);
}
double cosOf(double x)
{
    return std::cos(x);
}
double tanOf(double x)
{
    return std::tan(x);
}
double atanOf(double x)
{
    return std::atan(x);
}
double sinhOf(double x)
{
    return std::sinh(x);
}
double coshOf(double x)
{
    return std::cosh(x);
}
double tanhOf(double x)
{
    return std::tanh(x);
}
double asinhOf(double x)
{
    return std::asinh(x);
}
double absOf(double x)
{
    return std::abs(x);
}
double expOf(double x)
{
    return std::exp(x);
}
double exp2Of(double x)
{
    return std::exp2(x);
}
double exp10Of(double x)
{
    return std::pow(10.0, x);
}
double ceilOf(double x)
{
    return std::ceil(x);
}
double floorOf(double x)
{
    return std::floor(x);
}
double rintOf(double x)
{
    return std::rint(x);
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Defines `name` in upper case and in lower case.
template<typename F> void defineBoth(mu::Parser& p, std::string_view upper, F f, bool optimise = true)
{
    p.DefineFun(std::string(upper), f, optimise);
    p.DefineFun(lower(upper), f, optimise);
}

void defineOperatorBoth(mu::Parser& p, std::string_view upper, mu::fun_type2 f, int precedence)
{
    p.DefineOprt(std::string(upper), f, static_cast<unsigned>(precedence), mu::oaLEFT, true);
    p.DefineOprt(lower(upper), f, static_cast<unsigned>(precedence), mu::oaLEFT, true);
}

} // namespace

double domainError(int code)
{
    return std::bit_cast<double>(kQuietNaN | kTag | static_cast<std::uint64_t>(code & 0xFF));
}

int domainErrorOf(double result)
{
    if (!std::isnan(result))
        return 0;
    const auto bits = std::bit_cast<std::uint64_t>(result);
    if ((bits & kTagMask) != kTag)
        return 0;
    const int code = static_cast<int>(bits & 0xFF);
    return code == kFactorialOverflow || code == kDivisionByZero
            || (code >= kIntegerDivisionByZero && code <= kInvalidAcsch)
        ? code
        : 0;
}

void defineBuiltins(mu::Parser& p)
{
    generator().seed(std::random_device {}());

    // The backslash of integer division is an operator character too.
    const std::string chars = p.ValidOprtChars();
    if (chars.find('\\') == std::string::npos)
        p.DefineOprtChars((chars + "\\").c_str());

    // Binary operators; the precedence numbers are muParser's (|| 1, && 2,
    // comparisons 4, + - 5, * / 6, ^ 7).
    p.DefineOprt("**", &power, mu::prPOW, mu::oaRIGHT, true);
    p.DefineOprt("\\", &integerQuotient, mu::prMUL_DIV, mu::oaLEFT, true);
    defineOperatorBoth(p, "DIV", &integerQuotient, mu::prMUL_DIV);
    defineOperatorBoth(p, "MOD", &remainderOf, mu::prMUL_DIV);
    p.DefineOprt("<>", &notEqual, mu::prCMP, mu::oaLEFT, true);
    p.DefineOprt("=>", &greaterOrEqual, mu::prCMP, mu::oaLEFT, true);
    p.DefineOprt("=<", &lessOrEqual, mu::prCMP, mu::oaLEFT, true);
    p.DefineOprt("&", &andOf, mu::prLOGIC, mu::oaLEFT, true);
    defineOperatorBoth(p, "AND", &andOf, mu::prLOGIC);
    p.DefineOprt("|", &orOf, mu::prLAND, mu::oaLEFT, true);
    defineOperatorBoth(p, "OR", &orOf, mu::prLAND);
    defineOperatorBoth(p, "XOR", &xorOf, mu::prLOR);
    defineOperatorBoth(p, "EQV", &eqvOf, mu::prLOR);
    defineOperatorBoth(p, "IMP", &impOf, mu::prLOR);
    p.DefinePostfixOprt("%", &percent, true);

    defineBoth(p, "NOT", &notOf);
    defineBoth(p, "IIF", &iif);
    defineBoth(p, "MIN", &minOf);
    defineBoth(p, "MAX", &maxOf);
    defineBoth(p, "SUM", &sumOf);
    defineBoth(p, "AVG", &avgOf);
    defineBoth(p, "SIN", &sinOf);
    defineBoth(p, "COS", &cosOf);
    defineBoth(p, "TAN", &tanOf);
    defineBoth(p, "ASIN", &asinOf);
    defineBoth(p, "ACOS", &acosOf);
    defineBoth(p, "ATAN", &atanOf);
    defineBoth(p, "ATN", &atanOf);
    defineBoth(p, "SEC", &secOf);
    defineBoth(p, "CSC", &cscOf);
    defineBoth(p, "COT", &cotOf);
    defineBoth(p, "SINH", &sinhOf);
    defineBoth(p, "COSH", &coshOf);
    defineBoth(p, "TANH", &tanhOf);
    defineBoth(p, "COTH", &cothOf);
    defineBoth(p, "SECH", &sechOf);
    defineBoth(p, "CSCH", &cschOf);
    defineBoth(p, "ASINH", &asinhOf);
    defineBoth(p, "ACOSH", &acoshOf);
    defineBoth(p, "ATANH", &atanhOf);
    defineBoth(p, "ACOTH", &acothOf);
    defineBoth(p, "ASECH", &asechOf);
    defineBoth(p, "ACSCH", &acschOf);
    defineBoth(p, "ABS", &absOf);
    defineBoth(p, "EXP", &expOf);
    defineBoth(p, "EXP2", &exp2Of);
    defineBoth(p, "EXP10", &exp10Of);
    defineBoth(p, "LOG", &naturalLog);
    defineBoth(p, "LN", &naturalLog);
    defineBoth(p, "LOG2", &log2Of);
    defineBoth(p, "LOG10", &log10Of);
    defineBoth(p, "CEIL", &ceilOf);
    defineBoth(p, "INT", &floorOf);
    defineBoth(p, "RINT", &rintOf);
    defineBoth(p, "SGN", &signOf);
    defineBoth(p, "SIGN", &signOf);
    defineBoth(p, "SQR", &squareRoot);
    defineBoth(p, "SQRT", &squareRoot);
    defineBoth(p, "FACT", &factorial);
    // A new number at every call: never folded into a constant.
    defineBoth(p, "RND", &random01, false);
}

} // namespace vtdata::expr
