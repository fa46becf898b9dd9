// Frozen copy of the earlier ftoa (see ftoa_reference.h).
#include "ftoa_reference.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ftoa_reference {

namespace {

// Decimal digits of |value| rounded to `digits` significant digits and the
// decimal exponent of the first digit (value = 0.d1d2d3... * 10^(exp+1)).
// The text is rounded correctly; only digits and the exponent are taken
// from it, so the decimal point of the current locale does not matter.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// A double holds 15 significant decimal digits; more would only show the
// noise of its binary fraction (0.1 as .1000000000000000055...).
constexpr int kMaxDigits = 15;

Decimal roundDecimal(double magnitude, int digits)
{
    digits = std::clamp(digits, 1, kMaxDigits);
    // to_chars rounds exactly as printf's %e does, at a fraction of its cost
    // (tables of numbers format millions of values).
    char text[80];
    const auto end = std::to_chars(text, text + sizeof text - 1, magnitude, std::chars_format::scientific, digits - 1);
    *end.ptr = '\0';
    Decimal d;
    const char* p = text;
    for (; *p && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    if (*p) {
        const char* q = p + 1;
        const bool negative = *q == '-';
        if (*q == '-' || *q == '+')
            ++q;
        int e = 0;
        for (; *q >= '0' && *q <= '9'; ++q)
            e = e * 10 + (*q - '0');
        d.exponent = negative ? -e : e;
    }
    return d;
}

// 10^k for the bounds of the fixed form, made once by pow itself so that
// the comparisons stay exactly what they were.
double powerOfTen(int k)
{
    constexpr int kLimit = 40;
    static const auto table = [] {
        std::array<double, 2 * kLimit + 1> t {};
        for (int i = 0; i <= 2 * kLimit; ++i)
            t[static_cast<size_t>(i)] = std::pow(10.0, i - kLimit);
        return t;
    }();
    return k >= -kLimit && k <= kLimit ? table[static_cast<size_t>(k + kLimit)] : std::pow(10.0, k);
}

std::string stripTrailingZeros(std::string s)
{
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    return s;
}

// The fixed form of a positive magnitude within the digit budget; false
// when it does not fit (the caller then takes the exponent form).
bool fixedForm(double mag, int budget, int precision, bool integerOnly, bool keepZero, char sep, std::string& out)
{
    if (budget < 1)
        return false;
    if (!(powerOfTen(2 - budget) <= mag && mag < powerOfTen(budget)))
        return false;
    const int d = (precision > 0 && precision <= budget) ? precision : budget;
    Decimal dec = roundDecimal(mag, d);
    if (dec.exponent < 0 && !integerOnly) {
        // Below one the positions after the separator are the budget:
        // leading zeros use some of them up.
        const int zeros = -dec.exponent - 1;
        const int keep = std::min(d, budget - zeros);
        if (keep < 1)
            return false;
        if (keep < d)
            dec = roundDecimal(mag, keep);
    }
    if (dec.exponent >= budget)
        return false; // rounding carried past the budget
    std::string text;
    if (dec.exponent >= 0) {
        const int intDigits = dec.exponent + 1;
        for (int i = 0; i < intDigits; ++i)
            text += i < static_cast<int>(dec.digits.size()) ? dec.digits[i] : '0';
        if (integerOnly) {
            out = text;
            return true;
        }
        std::string frac
            = dec.digits.size() > static_cast<size_t>(intDigits) ? dec.digits.substr(intDigits) : std::string();
        if (static_cast<int>(frac.size()) > budget - intDigits)
            frac.resize(std::max(0, budget - intDigits));
        frac = stripTrailingZeros(frac);
        if (frac.empty() && keepZero)
            frac = "0";
        if (!frac.empty())
            text += sep + frac;
    } else {
        text = sep + std::string(static_cast<size_t>(-dec.exponent - 1), '0') + stripTrailingZeros(dec.digits);
    }
    out = text;
    return true;
}

// The exponent form; false for "ovf".
bool exponentForm(double mag, int widthLeft, int precision, char sep, std::string& out)
{
    if (!(mag > 1e-99 && mag < 1e100))
        return false;
    int e = widthLeft - 5;
    if (mag < 1.0)
        --e;
    if (mag >= 1e10 || mag <= 1e-10)
        --e;
    if (e < 0)
        return false;
    int m = (precision > 0 && precision < e) ? precision : e + 1;
    // Values just above 1e-10 still have a two-digit exponent, and rounding
    // can carry into one more digit: give up mantissa digits for them so the
    // text stays within the width.
    for (;;) {
        const Decimal dec = roundDecimal(mag, m);
        std::string text(1, dec.digits[0]);
        text += sep;
        text += stripTrailingZeros(dec.digits.substr(1));
        text += 'e';
        text += std::to_string(dec.exponent);
        if (static_cast<int>(text.size()) <= widthLeft - 1 || m <= 1) {
            if (static_cast<int>(text.size()) > widthLeft - 1)
                return false;
            out = text;
            return true;
        }
        m -= static_cast<int>(text.size()) - (widthLeft - 1);
        if (m < 1)
            m = 1;
    }
}

} // namespace

LPSTR referenceFtoa(double value, LPSTR out, WORD format)
{
    if (!out)
        return out;
    const int width = format & 0x1F;
    const int precision = (format >> 5) & 7;
    const char sep = (format & FTOA_COMMA) ? ',' : '.';
    const bool integerOnly = (format & FTOA_INTEGER) != 0;

    std::string text;
    if (std::isnan(value) || std::isinf(value)) {
        std::strcpy(out, "ovf");
        return out;
    }
    if (integerOnly)
        value = std::trunc(value);
    if (value == 0.0) {
        if (format & FTOA_EXP)
            text = "0e0";
        else if (format & FTOA_KEEPZERO)
            text = std::string("0") + sep + "0";
        else
            text = "0";
        std::strcpy(out, text.c_str());
        return out;
    }
    std::string sign;
    if (value < 0)
        sign = "-";
    else if (format & FTOA_PLUS)
        sign = "+";
    const int widthLeft = width - static_cast<int>(sign.size());
    const double mag = std::fabs(value);

    std::string body;
    const int budget = integerOnly ? widthLeft - 1 : widthLeft - 2;
    bool done = !(format & FTOA_EXP)
        && fixedForm(mag, budget, precision, integerOnly, (format & FTOA_KEEPZERO) != 0, sep, body);
    if (!done)
        done = exponentForm(mag, widthLeft, precision, sep, body);
    if (!done) {
        std::strcpy(out, "ovf");
        return out;
    }
    text = sign + body;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

LPSTR referenceDoubleToString(LPSTR out, double value, SHORT digitsWanted)
{
    if (!out)
        return out;
    const int n = std::clamp<int>(digitsWanted, 1, 40);
    // Digits beyond a double's precision are written as zeros.
    const char sign = std::signbit(value) ? '-' : '+';
    const double mag = std::fabs(value);
    std::string text;
    // Limits of the stored binary exponent, as the original text form had.
    if (std::isnan(value) || mag >= std::ldexp(1.0, 333)) {
        text = std::string(1, sign) + "oor";
    } else if (mag < std::ldexp(1.0, -333)) {
        text = "+0." + std::string(static_cast<size_t>(n - 1), '0');
    } else {
        Decimal dec = roundDecimal(mag, n);
        dec.digits.resize(static_cast<size_t>(n), '0');
        const int e = dec.exponent;
        text = sign;
        if (e >= 0 && e < n) {
            text += dec.digits.substr(0, static_cast<size_t>(e + 1));
            text += '.';
            text += dec.digits.substr(static_cast<size_t>(e + 1));
        } else if (e == -1) {
            text += "0.";
            text += dec.digits;
        } else {
            char exp[16];
            std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
            text += dec.digits[0];
            text += '.';
            text += dec.digits.substr(1);
            text += exp;
        }
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

} // namespace ftoa_reference
