// ftoa compared byte for byte with its earlier, string-based version (kept
// in ftoa_reference.cpp) over every format word the header documents and a
// deterministic mix of values: random bit patterns (subnormals, NaN and
// infinities among them), decimal fractions whose last digit is a tie,
// integers, values beside every power of ten and beside the points where
// rounding carries into one more digit, and floats widened to double as
// the grids pass them.  FTOA_EQUIVALENCE_ROUNDS=N runs N times as many
// random values.
#include "ftoa_reference.h"
#include "vtutil/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Values every format word is tried with.
std::vector<double> ftoaEquivSpecialValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v
        = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 3.5, 0.25, 0.125, 0.05, 0.15, 0.35, 1.0, -1.0, 10.0, 9.9999995, 9.999999,
            99.995, 0.99995, 0.099995, 1e15 - 1, 1e15, 1e15 + 1, 1e16, 123456789012345678.0, 4294967295.0, 2147483648.0,
            -2147483649.0, 1e-10, 1.000001e-10, 9.99999e-11, 1e10, 9999999999.5, 1e-99, 1.0000001e-99, 1e100,
            9.99999999e99, 1e-100, 1e300, 1e-300, 5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(),
            std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(), inf, -inf,
            3.14159265358979, 2.718281828459045, 1.0 / 3.0, 2.0 / 3.0, 0.1, 0.2, 0.3, 1234.5678, -98765.4321};
    for (int i = -50; i <= 50; ++i)
        v.push_back(i);
    return v;
}

// Values beside each power of ten and beside the carry points 0.99..95 *
// 10^k; each format word gets a sixteenth of them.
std::vector<double> ftoaEquivPowerValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v;
    for (int k = -110; k <= 110; ++k) {
        const double p = std::pow(10.0, k);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, inf));
        for (int d = 1; d <= 16; d += 3) {
            const double carry = p * (1.0 - 0.5 * std::pow(10.0, -d));
            v.push_back(carry);
            v.push_back(std::nextafter(carry, 0.0));
            v.push_back(std::nextafter(carry, inf));
        }
    }
    return v;
}

// A random value of one of several kinds.
double ftoaEquivRandom(uint64_t& state)
{
    const uint64_t r = ftoa_reference::nextRandom(state);
    const uint64_t s = ftoa_reference::nextRandom(state);
    const double unit = static_cast<double>(s >> 11) * 0x1p-53;
    const double sign = (r & 1) ? -1.0 : 1.0;
    switch ((r >> 1) % 8) {
    case 0: // any bit pattern: subnormals, NaN, infinities included
        return ftoa_reference::fromBits(s);
    case 1: // a wide range of magnitudes
        return sign * unit * std::pow(10.0, static_cast<int>((r >> 8) % 240) - 120);
    case 2: // a magnitude a table shows
        return sign * unit * std::pow(10.0, static_cast<int>((r >> 8) % 24) - 12);
    case 3: // a decimal fraction, often a tie at some width
        return sign * static_cast<double>(s % 2000001) / std::pow(10.0, static_cast<int>((r >> 8) % 10));
    case 4: // an integer
        return sign * static_cast<double>(s % (uint64_t(1) << ((r >> 8) % 60)));
    case 5: // a float widened, as grids pass them
        return static_cast<float>(sign * unit * std::pow(2.0, static_cast<int>((r >> 8) % 80) - 40));
    case 6: // a float bit pattern widened
        return static_cast<double>([](uint32_t bits) {
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }(static_cast<uint32_t>(s)));
    default: // beside a rounding carry of the digit count
        return sign * (1.0 - 0.5 * std::pow(10.0, -static_cast<int>(1 + (r >> 8) % 16)))
            * std::pow(10.0, static_cast<int>((r >> 16) % 40) - 20) * (1.0 + (unit - 0.5) * 1e-15);
    }
}

TEST(FtoaEquivalence, EveryFormatWordWritesWhatTheEarlierVersionWrote)
{
    const std::vector<WORD> formats = ftoa_reference::everyFormat();
    ASSERT_EQ(formats.size(), 8192u);
    const std::vector<double> special = ftoaEquivSpecialValues();
    const std::vector<double> powers = ftoaEquivPowerValues();
    long rounds = 1;
    if (const char* env = std::getenv("FTOA_EQUIVALENCE_ROUNDS"))
        rounds = std::max(1L, std::strtol(env, nullptr, 10));

    ftoa_reference::Comparison count;
    for (size_t f = 0; f < formats.size(); ++f) {
        for (const double value : special)
            count.check(value, formats[f]);
        // All widths of a flag and digit combination get the same slice.
        for (size_t i = (f / 32) % 16; i < powers.size(); i += 16)
            count.check(powers[i], formats[f]);
    }
    uint64_t state = 20261218;
    for (long round = 0; round < rounds; ++round)
        for (const WORD format : formats)
            for (int i = 0; i < 100; ++i)
                count.check(ftoaEquivRandom(state), format);
    EXPECT_EQ(count.differing, 0u) << "of " << count.compared;
    std::printf("[ ftoa    ] %llu comparisons, %llu differing\n", static_cast<unsigned long long>(count.compared),
        static_cast<unsigned long long>(count.differing));
}

// DoubleToString shares ftoa's rounding: every digit count it takes, the
// same values.
TEST(FtoaEquivalence, DoubleToStringWritesWhatTheEarlierVersionWrote)
{
    std::vector<double> values = ftoaEquivSpecialValues();
    const std::vector<double> powers = ftoaEquivPowerValues();
    values.insert(values.end(), powers.begin(), powers.end());
    uint64_t state = 18122026;
    for (int i = 0; i < 20000; ++i)
        values.push_back(ftoaEquivRandom(state));
    uint64_t compared = 0, differing = 0;
    for (const double value : values)
        for (int digits = 0; digits <= 42; ++digits) {
            char ours[64];
            char theirs[64];
            std::memset(ours, 'X', sizeof ours);
            std::memset(theirs, 'X', sizeof theirs);
            DoubleToString(ours, value, static_cast<SHORT>(digits));
            ftoa_reference::referenceDoubleToString(theirs, value, static_cast<SHORT>(digits));
            ++compared;
            if (std::memcmp(ours, theirs, sizeof ours) != 0 && ++differing <= 20)
                ADD_FAILURE() << "value " << value << " digits " << digits << ": \"" << ours << "\" where it was \""
                              << theirs << "\"";
        }
    EXPECT_EQ(differing, 0u) << "of " << compared;
}

} // namespace
