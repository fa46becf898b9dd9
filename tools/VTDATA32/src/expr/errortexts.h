// The words of the expression errors: the number of an error, as the
// collector reports it, and its message.
#ifndef VTDATA32_EXPR_ERRORTEXTS_H
#define VTDATA32_EXPR_ERRORTEXTS_H

#include <optional>
#include <string>
#include <string_view>

namespace vtdata::expr {

// The error numbers the collector gives; every other syntax error of the
// evaluator is number 1 with the evaluator's own words as its data.
enum ErrorCode : int {
    kNoError = 0,
    kOwnText = 1, // the data is the whole message
    kMismatchedParens = 2,
    kUndefinedVariable = 3,
    kMismatchedQuotes = 8,
    kInvalidExpression = 9,
    kUndefinedFunction = 11,
    kArgumentCount = 12,
    kArgumentType = 13,
    kFactorialOverflow = 7,
    kDivisionByZero = 14,
    kIntegerDivisionByZero = 15,
    // The values outside a function's domain, 17 to 32.
    kInvalidSqr = 17,
    kInvalidLog2 = 18,
    kInvalidLog10 = 19,
    kInvalidLog = 20,
    kInvalidAsin = 21,
    kInvalidAcos = 22,
    kInvalidSec = 23,
    kInvalidCsc = 24,
    kInvalidCot = 25,
    kInvalidCoth = 26,
    kInvalidCsch = 27,
    kInvalidAcosh = 28,
    kInvalidAtanh = 29,
    kInvalidAcoth = 30,
    kInvalidAsech = 31,
    kInvalidAcsch = 32,
    kStatisticsName = 501, // a statistics function given an unknown name
    kLoessName = 502,
};

// The message of error `code` with its data (the offending name, or the
// whole text for number 1); none for a number without words of its own.
std::optional<std::string> errorMessage(int code, std::string_view data);

} // namespace vtdata::expr

#endif // VTDATA32_EXPR_ERRORTEXTS_H
