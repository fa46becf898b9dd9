// Number formatting and parsing used by every dialog of the suite, byte
// swapping and the text clean-up of menu labels.
#include "vtutil/files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A double holds 15 significant decimal digits; more would only show the
// noise of its binary fraction (0.1 as .1000000000000000055...).
constexpr int kMaxDigits = 15;

// Decimal digits of |value| rounded to `count` significant digits and the
// decimal exponent of the first digit (value = 0.d1d2d3... * 10^(exp+1)).
struct Decimal {
    char digits[kMaxDigits + 1];
    int count = 0;
    int exponent = 0;
};

// Digits and exponent of to_chars' scientific text, "d.ddde-XX" or
// "de+XX"; the decimal point of the current locale does not matter to
// to_chars.
int parseScientific(const char* p, const char* end, char* digits, int& exponent)
{
    const char* e = end - 1;
    while (*e != 'e')
        --e;
    int n = 0;
    digits[n++] = p[0];
    for (const char* q = p + 2; q < e; ++q)
        digits[n++] = *q;
    int x = 0;
    for (const char* q = e + 2; q < end; ++q)
        x = x * 10 + (*q - '0');
    exponent = e[1] == '-' ? -x : x;
    return n;
}

__extension__ typedef unsigned __int128 Uint128;

// 5^k for k = 0..55 (5^55 still fits 128 bits).
const std::array<Uint128, 56> kPowersOfFive = [] {
    std::array<Uint128, 56> t {};
    t[0] = 1;
    for (size_t i = 1; i < t.size(); ++i)
        t[i] = t[i - 1] * 5;
    return t;
}();

// A normal double as m * 2^e with the hidden bit in m; false for zero,
// subnormals, infinities and NaN.
bool normalParts(double mag, uint64_t& m, int& e)
{
    uint64_t bits;
    std::memcpy(&bits, &mag, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF)
        return false;
    m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    e = biased - 1075;
    return true;
}

// The exact decimal digits of a normal double that is an integer times a
// small power of two (every float, every whole number and the short binary
// fractions that tables mostly hold): m * 2^-q is m * 5^q / 10^q, computed
// when m * 5^q fits 128 bits.  Trailing zeros are left out; false when the
// value is out of that reach.
bool exactDigits(double mag, char* digits, int& count, int& exponent)
{
    uint64_t m = 0;
    int e = 0;
    if (!normalParts(mag, m, e))
        return false;
    const int tz = std::countr_zero(m);
    m >>= tz;
    e += tz;
    Uint128 n;
    int q = 0;
    if (e >= 0) {
        if (std::bit_width(m) + e > 127)
            return false;
        n = Uint128(m) << e;
    } else {
        q = -e;
        // 5^q takes fewer than 2.33 q bits (log2 5 = 2.3219...).
        if (q >= static_cast<int>(kPowersOfFive.size()) || std::bit_width(m) + (q * 233 + 99) / 100 > 128)
            return false;
        n = Uint128(m) * kPowersOfFive[static_cast<size_t>(q)];
    }
    // Up to 39 digits: the value in chunks of 19 below its leading part.
    constexpr uint64_t kTen19 = 10000000000000000000ull;
    uint64_t chunks[2];
    int chunkCount = 0;
    while (n > ~uint64_t(0)) {
        chunks[chunkCount++] = static_cast<uint64_t>(n % kTen19);
        n /= kTen19;
    }
    char text[48];
    char* end = std::to_chars(text, text + sizeof text, static_cast<uint64_t>(n)).ptr;
    while (chunkCount > 0) {
        char chunk[24];
        const char* chunkEnd = std::to_chars(chunk, chunk + sizeof chunk, chunks[--chunkCount]).ptr;
        const int chunkSize = static_cast<int>(chunkEnd - chunk);
        std::memset(end, '0', static_cast<size_t>(19 - chunkSize));
        std::memcpy(end + 19 - chunkSize, chunk, static_cast<size_t>(chunkSize));
        end += 19;
    }
    const int size = static_cast<int>(end - text);
    exponent = size - 1 - q;
    count = size;
    while (count > 1 && text[count - 1] == '0')
        --count;
    std::memcpy(digits, text, static_cast<size_t>(count));
    return true;
}

// 10^k as integers, k = 0..19.
constexpr uint64_t kTenPowers[20]
    = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull,
        10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull, 1000000000000000ull,
        10000000000000000ull, 100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};

// The correct rounding of a normal magnitude to `digits` (1-15)
// significant digits, ties to an even last digit, for the common case where
// the value needs at most 32 decimal places to reach them: v = m * 2^e
// scaled by 10^F is m * 5^F * 2^(e+F), an exact 128-bit product shifted by
// a power of two, so the integer part and the remainder against one half
// are both exact.  False when the value is out of that reach (the caller
// then takes the general path, which rounds the same way).
bool roundScaled(double mag, int digits, Decimal& out)
{
    uint64_t m = 0;
    int e = 0;
    if (!normalParts(mag, m, e))
        return false;
    const int biased = e + 1075;
    // 78913 / 2^18 is log10 2 closely enough to give floor(log10 2^k)
    // exactly for every exponent k of a double; v lies in [2^k, 2^(k+1)),
    // so floor(log10 v) is that or one more, the latter showing as an
    // integer part of digits + 1 digits.  (The step down is a guard only.)
    int exponent = ((biased - 1023) * 78913) >> 18;
    const uint64_t low = kTenPowers[digits - 1], high = kTenPowers[digits];
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int f = digits - 1 - exponent;
        // At most 32 places: m * 5^32 fits 128 bits.
        if (f < 0 || f > 32)
            return false;
        const Uint128 n = Uint128(m) * kPowersOfFive[static_cast<size_t>(f)];
        const int shift = -(e + f);
        uint64_t whole;
        bool up = false;
        if (shift <= 0) {
            // An integer already: no rounding.
            if (-shift > 63 || (n >> (63 + shift)) != 0)
                return false;
            whole = static_cast<uint64_t>(n << -shift);
        } else {
            if (shift >= 127)
                return false;
            const Uint128 w = n >> shift;
            if (w >= Uint128(high)) {
                ++exponent;
                continue;
            }
            whole = static_cast<uint64_t>(w);
            const Uint128 rest = n - (w << shift), half = Uint128(1) << (shift - 1);
            up = rest > half || (rest == half && (whole & 1) != 0);
        }
        if (whole >= high) {
            ++exponent;
            continue;
        }
        if (whole < low) {
            --exponent;
            continue;
        }
        if (up && ++whole == high) {
            whole = low;
            ++exponent;
        }
        std::to_chars(out.digits, out.digits + sizeof out.digits, whole);
        out.count = digits;
        out.exponent = exponent;
        return true;
    }
    return false;
}

// A positive finite magnitude rounded correctly to any number of digits.
// Its digits are found once: exactly where exactDigits reaches, otherwise
// as the shortest text that reads back as the value.  A rounding is taken
// from them wherever that is provably the correct rounding of the value
// itself, and from to_chars' exactly rounded form otherwise.
class DecimalSource {
public:
    explicit DecimalSource(double magnitude)
        : mag_(magnitude)
    {
    }

    Decimal round(int digits)
    {
        digits = std::clamp(digits, 1, kMaxDigits);
        Decimal fast;
        if (roundScaled(mag_, digits, fast))
            return fast;
        // Below the normal range a double has fewer bits than its digits
        // suggest: the shortest text is no guide to its rounding there.
        if (mag_ >= std::numeric_limits<double>::min()) {
            if (known_ == 0 && !exactDigits(mag_, digits_, known_, exponent_)) {
                char text[40];
                const auto r = std::to_chars(text, text + sizeof text, mag_, std::chars_format::scientific);
                known_ = parseScientific(text, r.ptr, digits_, exponent_);
            }
            // Exact digits decide the rounding themselves, but for a tie.
            // The shortest text s lies within half a unit of the last
            // place of the value v. With at most `digits` digits it is the
            // nearest such decimal to v. With more, s and v round alike
            // unless the halfway point between two candidates lies between
            // them or on v; the shortest text would then be that halfway
            // point itself.  Either way only `digits` + 1 digits ending in
            // 5 need the exact rounding.
            const int n = known_;
            if (n <= digits || n > digits + 1 || digits_[digits] != '5')
                return fromKnown(digits);
        }
        Decimal d;
        char text[80];
        const auto r = std::to_chars(text, text + sizeof text, mag_, std::chars_format::scientific, digits - 1);
        d.count = parseScientific(text, r.ptr, d.digits, d.exponent);
        return d;
    }

private:
    Decimal fromKnown(int digits) const
    {
        Decimal d;
        d.count = digits;
        d.exponent = exponent_;
        const int n = known_;
        for (int i = 0; i < digits; ++i)
            d.digits[i] = i < n ? digits_[i] : '0';
        if (n > digits && digits_[digits] >= '5') {
            int i = digits - 1;
            for (; i >= 0 && d.digits[i] == '9'; --i)
                d.digits[i] = '0';
            if (i >= 0) {
                ++d.digits[i];
            } else {
                d.digits[0] = '1';
                ++d.exponent;
            }
        }
        return d;
    }

    double mag_;
    char digits_[48] = {};
    int known_ = 0; // count of digits_, 0 until found
    int exponent_ = 0;
};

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

// Number of characters of digits[0, n) without its trailing zeros.
int withoutTrailingZeros(const char* digits, int n)
{
    while (n > 0 && digits[n - 1] == '0')
        --n;
    return n;
}

// The text of a number under construction; every form is shorter than the
// 31 characters a format word allows, with room to spare.
struct NumberText {
    char text[96];
    int size = 0;

    void add(char c) { text[size++] = c; }
    // Runs are a few characters: a loop beats a call to memcpy.
    void add(const char* s, int n)
    {
        for (int i = 0; i < n; ++i)
            text[size + i] = s[i];
        size += n;
    }
    void addRepeated(char c, int n)
    {
        for (int i = 0; i < n; ++i)
            text[size + i] = c;
        size += n;
    }
};

// The fixed form of a positive magnitude within the digit budget; false
// when it does not fit (the caller then takes the exponent form).
bool fixedForm(DecimalSource& source, double mag, int budget, int precision, bool integerOnly, bool keepZero, char sep,
    NumberText& out)
{
    if (budget < 1)
        return false;
    if (!(powerOfTen(2 - budget) <= mag && mag < powerOfTen(budget)))
        return false;
    const int d = (precision > 0 && precision <= budget) ? precision : budget;
    Decimal dec = source.round(d);
    if (dec.exponent < 0 && !integerOnly) {
        // Below one the positions after the separator are the budget:
        // leading zeros use some of them up.
        const int zeros = -dec.exponent - 1;
        const int keep = std::min(d, budget - zeros);
        if (keep < 1)
            return false;
        if (keep < d)
            dec = source.round(keep);
    }
    if (dec.exponent >= budget)
        return false; // rounding carried past the budget
    if (dec.exponent >= 0) {
        const int intDigits = dec.exponent + 1;
        const int shown = std::min(intDigits, dec.count);
        out.add(dec.digits, shown);
        out.addRepeated('0', intDigits - shown);
        if (integerOnly)
            return true;
        int fracSize = std::min(std::max(0, dec.count - intDigits), std::max(0, budget - intDigits));
        // Digits after the point exist only when the integer part did not
        // use them all up (intDigits < dec.count).
        if (fracSize > 0)
            fracSize = withoutTrailingZeros(dec.digits + intDigits, fracSize);
        if (fracSize > 0) {
            out.add(sep);
            out.add(dec.digits + intDigits, fracSize);
        } else if (keepZero) {
            out.add(sep);
            out.add('0');
        }
    } else {
        out.add(sep);
        out.addRepeated('0', -dec.exponent - 1);
        out.add(dec.digits, withoutTrailingZeros(dec.digits, dec.count));
    }
    return true;
}

// The exponent form; false for "ovf".
bool exponentForm(DecimalSource& source, double mag, int widthLeft, int precision, char sep, NumberText& out)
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
    const int start = out.size;
    for (;;) {
        const Decimal dec = source.round(m);
        out.size = start;
        out.add(dec.digits[0]);
        out.add(sep);
        out.add(dec.digits + 1, withoutTrailingZeros(dec.digits + 1, dec.count - 1));
        out.add('e');
        char exponent[8];
        const auto r = std::to_chars(exponent, exponent + sizeof exponent, dec.exponent);
        out.add(exponent, static_cast<int>(r.ptr - exponent));
        const int size = out.size - start;
        if (size <= widthLeft - 1 || m <= 1)
            return size <= widthLeft - 1;
        m -= size - (widthLeft - 1);
        if (m < 1)
            m = 1;
    }
}

} // namespace

VT_EXPORT LPSTR ftoa(double value, LPSTR out, WORD format)
{
    if (!out)
        return out;
    const int width = format & 0x1F;
    const int precision = (format >> 5) & 7;
    const char sep = (format & FTOA_COMMA) ? ',' : '.';
    const bool integerOnly = (format & FTOA_INTEGER) != 0;

    if (std::isnan(value) || std::isinf(value)) {
        std::memcpy(out, "ovf", 4);
        return out;
    }
    if (integerOnly)
        value = std::trunc(value);
    if (value == 0.0) {
        if (format & FTOA_EXP) {
            std::memcpy(out, "0e0", 4);
        } else if (format & FTOA_KEEPZERO) {
            const char zero[4] = {'0', sep, '0', '\0'};
            std::memcpy(out, zero, 4);
        } else {
            std::memcpy(out, "0", 2);
        }
        return out;
    }
    NumberText text;
    if (value < 0)
        text.add('-');
    else if (format & FTOA_PLUS)
        text.add('+');
    const int widthLeft = width - text.size;
    const double mag = std::fabs(value);

    DecimalSource source(mag);
    const int budget = integerOnly ? widthLeft - 1 : widthLeft - 2;
    bool done = !(format & FTOA_EXP)
        && fixedForm(source, mag, budget, precision, integerOnly, (format & FTOA_KEEPZERO) != 0, sep, text);
    if (!done) {
        text.size = value < 0 || (format & FTOA_PLUS) ? 1 : 0;
        done = exponentForm(source, mag, widthLeft, precision, sep, text);
    }
    if (!done) {
        std::memcpy(out, "ovf", 4);
        return out;
    }
    text.add('\0');
    std::memcpy(out, text.text, static_cast<size_t>(text.size));
    return out;
}

VT_EXPORT LPSTR DoubleToString(LPSTR out, double value, SHORT digitsWanted)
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
        const Decimal dec = DecimalSource(mag).round(n);
        std::string digits(dec.digits, static_cast<size_t>(dec.count));
        digits.resize(static_cast<size_t>(n), '0');
        const int e = dec.exponent;
        text = sign;
        if (e >= 0 && e < n) {
            text += digits.substr(0, static_cast<size_t>(e + 1));
            text += '.';
            text += digits.substr(static_cast<size_t>(e + 1));
        } else if (e == -1) {
            text += "0.";
            text += digits;
        } else {
            char exp[16];
            std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
            text += digits[0];
            text += '.';
            text += digits.substr(1);
            text += exp;
        }
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

VT_EXPORT LONG AtoFixed(LPCSTR text, LONG scale)
{
    if (!text)
        return 0;
    const long long intPart = std::strtoll(text, nullptr, 10);
    long long result = intPart * scale;
    // One fraction digit for each power of ten in the scale.
    int places = 0;
    for (LONG s = scale; s >= 10; s /= 10)
        ++places;
    if (const char* dot = std::strchr(text, '.')) {
        long long frac = 0;
        const char* p = dot + 1;
        for (int i = 0; i < places; ++i) {
            frac *= 10;
            if (*p >= '0' && *p <= '9')
                frac += *p++ - '0';
            else
                p = "";
        }
        // The fraction belongs to the magnitude: "-1.5" is minus one and a
        // half, also when the integer part is "-0".
        const char* first = text;
        while (*first == ' ' || *first == '\t')
            ++first;
        result += (*first == '-') ? -frac : frac;
    }
    return static_cast<LONG>(result);
}

VT_EXPORT BOOL isstrint(LPCSTR text)
{
    if (!text)
        return FALSE;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return FALSE;
    return TRUE;
}

VT_EXPORT BOOL isstrfloat(LPCSTR text)
{
    if (!text)
        return FALSE;
    int dots = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '.') {
            if (++dots > 1)
                return FALSE;
        } else if (*p < '0' || *p > '9') {
            return FALSE;
        }
    }
    return TRUE;
}

VT_EXPORT LONG watol(LPCSTR text, LONG scale)
{
    return isstrfloat(text) ? AtoFixed(text, scale) : 0;
}

VT_EXPORT BOOL ValidateAtol(LPCSTR text, LONG* value)
{
    if (value)
        *value = 0;
    if (!text || !*text)
        return FALSE;
    std::string compact;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ' || *p == '\t')
            continue;
        const bool digit = *p >= '0' && *p <= '9';
        if (!digit && !(compact.empty() && (*p == '+' || *p == '-')))
            return FALSE;
        compact += *p;
    }
    if (compact.empty())
        return FALSE;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(compact.c_str(), &end, 10);
    // A text beyond the 32-bit range is not a valid entry.
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return FALSE;
    if (v == 0 && compact[0] != '0')
        return FALSE;
    if (value)
        *value = static_cast<LONG>(v);
    return TRUE;
}

VT_EXPORT BOOL ValidateAtof(LPCSTR text, double* value)
{
    if (value)
        *value = 0.0;
    if (!text || !*text)
        return FALSE;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return FALSE;
    int dots = 0, exps = 0;
    for (const char* q = p; *q; ++q) {
        const char c = *q;
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.') {
            if (++dots > 1)
                return FALSE;
        } else if (c == 'e' || c == 'E') {
            if (++exps > 1)
                return FALSE;
        } else if (c == '+' || c == '-') {
            if (q != p && q[-1] != 'e' && q[-1] != 'E')
                return FALSE;
        } else {
            return FALSE;
        }
    }
    // Converted without the process locale: a user's decimal comma setting
    // must not change what "1.5" means.
    const char* start = (*p == '+') ? p + 1 : p;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(start, start + std::strlen(start), v);
    if (ptr == start || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return FALSE;
    if (value)
        *value = v;
    return TRUE;
}

namespace {

void appendGroups(std::string& out, DWORD value)
{
    if (value >= 1000) {
        appendGroups(out, value / 1000);
        char group[8];
        std::snprintf(group, sizeof group, ",%03u", static_cast<unsigned>(value % 1000));
        out += group;
    } else {
        out += std::to_string(value);
    }
}

} // namespace

VT_EXPORT BOOL MakeCommaNumber(LPSTR out, DWORD value)
{
    if (!out)
        return FALSE;
    if (value == 0) {
        out[0] = '\0';
        return FALSE;
    }
    std::string text;
    appendGroups(text, value);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return TRUE;
}

VT_EXPORT LPSTR RemoveEllipses(LPSTR text)
{
    if (!text)
        return text;
    // Works in place; the text only shrinks, so any length is safe.
    size_t len = std::strlen(text);
    if (len >= 3 && std::strcmp(text + len - 3, "...") == 0)
        text[len -= 3] = '\0';
    size_t w = 0;
    for (size_t r = 0; r < len; ++r) {
        if (text[r] == '&') {
            if (text[r + 1] == '&')
                text[w++] = text[++r];
            continue;
        }
        text[w++] = text[r];
    }
    text[w] = '\0';
    return text;
}

VT_EXPORT WORD SwapWord(WORD value)
{
    return static_cast<WORD>((value >> 8) | (value << 8));
}

VT_EXPORT DWORD SwapLong(DWORD value)
{
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}
