#include "errortexts.h"

#include <array>

namespace vtdata::expr {

namespace {

// Numbers 2 to 32; a text ending in a blank is followed by the data.
constexpr std::array<const char*, 31> kTexts = {
    "Mismatched parenthesis",
    "Undefined variable: ",
    "Invalid binary number",
    "Invalid octal number",
    "Invalid hexadecimal number",
    "Factorial overflow",
    "Mismatched quotes",
    "Invalid expression",
    "Definition space is full",
    "Undefined function: ",
    "Invalid number of function arguments for ",
    "Incorrect argument type for ",
    "Division by 0",
    "Integer division by 0 (with \\ or DIV)",
    "Invalid exponent value",
    "Invalid value for SQR",
    "Invalid value for LOG2",
    "Invalid value for LOG10",
    "Invalid value for LOG or LN",
    "Invalid value for ASIN",
    "Invalid value for ACOS",
    "Invalid value for SEC",
    "Invalid value for CSC",
    "Invalid value for COT",
    "Invalid value for COTH",
    "Invalid value for CSCH",
    "Invalid value for ACOSH",
    "Invalid value for ATANH",
    "Invalid value for ACOTH",
    "Invalid value for ASECH",
    "Invalid value for ACSCH",
};

std::string withData(std::string_view text, std::string_view data)
{
    std::string out(text);
    if (!out.empty() && out.back() == ' ')
        out += data;
    return out;
}

} // namespace

std::optional<std::string> errorMessage(int code, std::string_view data)
{
    if (code == kOwnText)
        return std::string(data);
    if (code >= 2 && code < 2 + static_cast<int>(kTexts.size()))
        return withData(kTexts[static_cast<size_t>(code - 2)], data);
    if (code == kStatisticsName)
        return withData("Non valid variable name in RStats function: ", data);
    if (code == kLoessName)
        return withData("Non valid variable name in Loess function: ", data);
    return std::nullopt;
}

} // namespace vtdata::expr
