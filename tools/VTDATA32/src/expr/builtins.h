// The functions and operators of the expression language beyond
// muParser's own: the BASIC forms users know (SQR, INT, MOD, \, <>, AND,
// IIF, ...), the trigonometric family, and the domain errors of each
// function with its number.
#ifndef VTDATA32_EXPR_BUILTINS_H
#define VTDATA32_EXPR_BUILTINS_H

#include <array>
#include <string_view>

namespace mu {
class Parser;
}

namespace vtdata::expr {

// The functions defined in upper case (and, for these too, in lower case);
// a call in any other mix of cases is taken as the upper-case one.
inline constexpr std::array<std::string_view, 45> kFunctionNames = {"NOT", "IIF", "MIN", "MAX", "SIN", "COS", "TAN",
    "ASIN", "ACOS", "ATAN", "ATN", "SEC", "CSC", "COT", "SINH", "COSH", "TANH", "COTH", "SECH", "CSCH", "ASINH",
    "ACOSH", "ATANH", "ACOTH", "ASECH", "ACSCH", "ABS", "EXP", "EXP2", "EXP10", "LOG", "LN", "LOG2", "LOG10", "CEIL",
    "RND", "INT", "SGN", "SIGN", "SQR", "SQRT", "FACT", "SUM", "AVG", "RINT"};

// The largest n whose factorial is a finite double.
inline constexpr double kLargestFactorial = 170;

// Defines the functions, the binary operators (MOD, \ and DIV, **, <>, =>,
// =<, AND, OR, XOR, EQV, IMP, & and |) and the postfix % on `parser`, and
// seeds the random numbers of RND anew from the system's random source.
void defineBuiltins(mu::Parser& parser);

// A function or operator meeting a value outside its domain answers a NaN
// that carries the number of the error (Invalid value for SQR, Integer
// division by 0, ...): it passes through the arithmetic around it and
// through muParser's threads, and the evaluation's result tells it.  The
// number a result carries, or 0 (a number, or a NaN of no domain error).
int domainErrorOf(double result);
// The NaN carrying error `code`.
double domainError(int code);

} // namespace vtdata::expr

#endif // VTDATA32_EXPR_BUILTINS_H
