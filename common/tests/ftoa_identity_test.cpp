// ftoa compared byte for byte with the version before its rounding took
// the scaled-integer path (copied below as previousFtoa, the oracle), some
// twenty million comparisons in all: the format words the suite's callers
// pass, each over some ninety thousand values of every kind (random bit
// patterns with subnormals, NaN and infinities, magnitudes from 1e-120 to
// 1e120, decimal ties x.xxxx5 at every digit count and their neighbours,
// integers, floats widened, values beside the powers of ten and the carry
// points 0.99..95 * 10^k), and every format word over a smaller share.
// FTOA_IDENTITY_ROUNDS=N runs N times as many random values.
#include "vtutil/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ftoa_previous {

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

// The exact decimal digits of a normal double that is an integer times a
// small power of two (every float, every whole number and the short binary
// fractions that tables mostly hold): m * 2^-q is m * 5^q / 10^q, computed
// when m * 5^q fits 128 bits.  Trailing zeros are left out; false when the
// value is out of that reach.
bool exactDigits(double mag, char* digits, int& count, int& exponent)
{
    static const auto powersOfFive = [] {
        std::array<Uint128, 56> t {};
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 5;
        return t;
    }();
    uint64_t bits;
    std::memcpy(&bits, &mag, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF)
        return false;
    uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    int e = biased - 1075;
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
        if (q >= static_cast<int>(powersOfFive.size()) || std::bit_width(m) + (q * 233 + 99) / 100 > 128)
            return false;
        n = Uint128(m) * powersOfFive[static_cast<size_t>(q)];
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

LPSTR previousFtoa(double value, LPSTR out, WORD format)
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

} // namespace ftoa_previous

namespace {

uint64_t identityTen(int k)
{
    uint64_t p = 1;
    for (int i = 0; i < k; ++i)
        p *= 10;
    return p;
}

uint64_t identityNext(uint64_t& state)
{
    // splitmix64: the same sequence on every platform.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double identityBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The format words the suite passes: a width with as many digits as it
// allows, with and without the decimal comma (tables, grids, edits, the
// tool's statements and data files).
std::vector<WORD> identityCallerFormats()
{
    std::vector<WORD> formats;
    for (int width = 0; width < 32; ++width) {
        formats.push_back(FTOA_FORMAT(width, 0));
        formats.push_back(static_cast<WORD>(FTOA_FORMAT(width, 0) | FTOA_COMMA));
    }
    return formats;
}

// Every width, digit count and flag combination (graph axes take any word).
std::vector<WORD> identityEveryFormat()
{
    std::vector<WORD> formats;
    for (int flags = 0; flags < 32; ++flags)
        for (int digits = 0; digits < 8; ++digits)
            for (int width = 0; width < 32; ++width)
                formats.push_back(static_cast<WORD>(FTOA_FORMAT(width, digits) | (flags << 11)));
    return formats;
}

// Values where a rounding decision is closest: zeros, NaN, infinities,
// subnormals, each power of ten and its neighbours, the carry points
// 0.99..95 * 10^k, and decimal ties d.ddd5 * 10^k at every digit count
// with the doubles beside them.
std::vector<double> identityBoundaryValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(), inf, -inf, std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
        std::nextafter(std::numeric_limits<double>::min(), 0.0), std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(), 0.5, 1.5, 2.5, 0.125, 0.05, 0.15, 0.25, 0.35, 0.45, 1e-5, 12345.5,
        1234567.5, 12345678.5, 99999999.5, 9999999.5, 0.000000125, 0.00000125, 4503599627370496.5, 9007199254740993.0};
    for (int k = -120; k <= 120; ++k) {
        const double p = std::pow(10.0, k);
        for (const double c : {p, p * (1.0 - 0.5e-1), p * (1.0 - 0.5e-4), p * (1.0 - 0.5e-7), p * (1.0 - 0.5e-8),
                 p * (1.0 - 0.5e-9), p * (1.0 - 0.5e-14)}) {
            v.push_back(c);
            v.push_back(std::nextafter(c, 0.0));
            v.push_back(std::nextafter(c, inf));
        }
    }
    uint64_t state = 5;
    for (int digits = 1; digits <= 16; ++digits)
        for (int k = -12; k <= 12; ++k)
            for (int i = 0; i < 12; ++i) {
                // (an odd multiple of 5) / 10^digits: a tie after digits - 1.
                const uint64_t whole = identityNext(state) % (identityTen(digits - 1));
                const double tie
                    = (static_cast<double>(whole) * 10.0 + 5.0) / std::pow(10.0, digits) * std::pow(10.0, k);
                v.push_back(tie);
                v.push_back(std::nextafter(tie, 0.0));
                v.push_back(std::nextafter(tie, inf));
            }
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i)
        v.push_back(-v[i]);
    return v;
}

// A random value of one of several kinds.
double identityRandomValue(uint64_t& state)
{
    const uint64_t r = identityNext(state);
    const uint64_t s = identityNext(state);
    const double unit = static_cast<double>(s >> 11) * 0x1p-53;
    const double sign = (r & 1) ? -1.0 : 1.0;
    switch ((r >> 1) % 9) {
    case 0: // any bit pattern: subnormals, NaN, infinities included
        return identityBits(s);
    case 1: // subnormals and the smallest normals
        return identityBits((s & 0x801FFFFFFFFFFFFFull));
    case 2: // a wide range of magnitudes
        return sign * unit * std::pow(10.0, static_cast<int>((r >> 8) % 240) - 120);
    case 3: // measurements: areas, coordinates, ratios
        return sign * unit * std::pow(10.0, static_cast<int>((r >> 8) % 16) - 8);
    case 4: // a short decimal fraction, often a tie at some width
        return sign * static_cast<double>(s % 200000001) / std::pow(10.0, static_cast<int>((r >> 8) % 12));
    case 5: // an integer
        return sign * static_cast<double>(s % (uint64_t(1) << ((r >> 8) % 64)));
    case 6: // a float widened
        return static_cast<double>(
            static_cast<float>(sign * unit * std::pow(2.0, static_cast<int>((r >> 8) % 80) - 40)));
    case 7: // a decimal tie beside its neighbours
    {
        const int digits = 1 + static_cast<int>((r >> 8) % 16);
        const double tie = (static_cast<double>(s % identityTen(digits - 1)) * 10.0 + 5.0)
            * std::pow(10.0, static_cast<int>((r >> 16) % 30) - 15 - digits);
        const int side = static_cast<int>((r >> 24) % 3);
        return sign * (side == 0 ? tie : std::nextafter(tie, side == 1 ? 0.0 : 1e300));
    }
    default: // beside a carry into one more digit
        return sign * (1.0 - 0.5 * std::pow(10.0, -static_cast<int>(1 + (r >> 8) % 16)))
            * std::pow(10.0, static_cast<int>((r >> 16) % 40) - 20) * (1.0 + (unit - 0.5) * 1e-15);
    }
}

struct IdentityComparison {
    uint64_t compared = 0;
    uint64_t differing = 0;

    void check(double value, WORD format)
    {
        char ours[64];
        char theirs[64];
        std::memset(ours, 'X', sizeof ours);
        std::memset(theirs, 'X', sizeof theirs);
        ftoa(value, ours, format);
        ftoa_previous::previousFtoa(value, theirs, format);
        ++compared;
        if (std::memcmp(ours, theirs, sizeof ours) != 0 && ++differing <= 20) {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            ADD_FAILURE() << "value " << value << " (bits 0x" << std::hex << bits << ") format 0x" << format << std::dec
                          << ": \"" << std::string(ours, strnlen(ours, sizeof ours)) << "\" where it was \""
                          << std::string(theirs, strnlen(theirs, sizeof theirs)) << "\"";
        }
    }
};

long identityRoundCount()
{
    const char* env = std::getenv("FTOA_IDENTITY_ROUNDS");
    return env ? std::max(1L, std::strtol(env, nullptr, 10)) : 1L;
}

TEST(FtoaIdentity, CallerFormatsWriteWhatThePreviousVersionWrote)
{
    const std::vector<WORD> formats = identityCallerFormats();
    const std::vector<double> boundary = identityBoundaryValues();
    IdentityComparison c;
    for (const WORD format : formats)
        for (const double value : boundary)
            c.check(value, format);
    uint64_t state = 33;
    const long rounds = identityRoundCount();
    for (long round = 0; round < rounds; ++round)
        for (int i = 0; i < 50000; ++i) {
            const double value = identityRandomValue(state);
            for (const WORD format : formats)
                c.check(value, format);
        }
    EXPECT_EQ(c.differing, 0u) << "of " << c.compared;
    std::printf("[ ftoa    ] caller formats: %llu comparisons\n", static_cast<unsigned long long>(c.compared));
}

TEST(FtoaIdentity, EveryFormatWordWritesWhatThePreviousVersionWrote)
{
    const std::vector<WORD> formats = identityEveryFormat();
    ASSERT_EQ(formats.size(), 8192u);
    const std::vector<double> boundary = identityBoundaryValues();
    IdentityComparison c;
    uint64_t state = 44;
    const long rounds = identityRoundCount();
    for (size_t f = 0; f < formats.size(); ++f) {
        // Each format gets its own slice of the boundary values and a share
        // of random ones.
        for (size_t i = f % 37; i < boundary.size(); i += 37)
            c.check(boundary[i], formats[f]);
        for (long i = 0; i < 100 * rounds; ++i)
            c.check(identityRandomValue(state), formats[f]);
    }
    EXPECT_EQ(c.differing, 0u) << "of " << c.compared;
    std::printf("[ ftoa    ] every format: %llu comparisons\n", static_cast<unsigned long long>(c.compared));
}

// The text a data file holds: width 10, as many digits as fit, and the
// measurements' range of magnitudes sampled densely.
TEST(FtoaIdentity, DataFileFormatOverMeasurementMagnitudes)
{
    IdentityComparison c;
    uint64_t state = 10;
    const long rounds = identityRoundCount();
    for (long i = 0; i < 1500000 * rounds; ++i) {
        const uint64_t r = identityNext(state);
        const double unit = static_cast<double>(identityNext(state) >> 11) * 0x1p-53;
        const double value = ((r & 1) ? -1.0 : 1.0) * unit * std::pow(10.0, static_cast<int>((r >> 1) % 20) - 10);
        c.check(value, FTOA_FORMAT(10, 0));
        c.check(value, static_cast<WORD>(FTOA_FORMAT(10, 0) | FTOA_COMMA));
    }
    EXPECT_EQ(c.differing, 0u) << "of " << c.compared;
}

} // namespace
