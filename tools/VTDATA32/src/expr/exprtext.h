// What the collector reads in an expression's text before the evaluator
// sees it: whether a name occurs in it as a whole word, which statistics
// functions it calls, and the bare measurement names given to them, which
// the evaluator takes as quoted texts.
#ifndef VTDATA32_EXPR_EXPRTEXT_H
#define VTDATA32_EXPR_EXPRTEXT_H

#include <array>
#include <string>
#include <string_view>

namespace vtdata::expr {

// The ten statistics functions, "Stats" first.
inline constexpr std::array<std::string_view, 10> kStatisticsFunctions
    = {"Stats", "S_Min", "S_Max", "S_Mean", "S_StDev", "S_Sum", "S_Num", "S_IMin", "S_IMax", "S_Range"};

// A byte of a name: an ASCII letter, digit or underscore, or any byte of a
// UTF-8 sequence (so that names in other scripts are names).
constexpr bool isNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// Whether `name` occurs in `text` neither preceded nor followed by a name
// byte (anywhere, quoted texts included).
bool occursAsWord(std::string_view text, std::string_view name);

// Whether the text calls one of the statistics functions (a function name,
// in any mix of cases, followed by an opening parenthesis, outside quoted
// texts).
bool callsStatistics(std::string_view text);

// The text with every bare name that is the first argument of a statistics
// function put in double quotes: S_Mean(Area) becomes S_Mean("Area"),
// Stats(Area, 4) becomes Stats("Area", 4).  Everything else stays as it is.
std::string quoteStatisticsNames(std::string_view text);

// The text as the evaluator takes it: function names in any mix of cases
// in the spelling it knows (s_mean( as S_Mean(, Sqr( as SQR(), a lone =
// as the comparison ==, the postfix factorial x! as FACT(x), and the bare
// names of statistics functions quoted.
std::string evaluatorText(std::string_view text);

} // namespace vtdata::expr

#endif // VTDATA32_EXPR_EXPRTEXT_H
