// ftoa compared byte for byte with its earlier, string-based version (the
// frozen copy in ftoa_reference.cpp, the oracle), some
// twenty million comparisons in all: the format words the suite's callers
// pass, each over some ninety thousand values of every kind (random bit
// patterns with subnormals, NaN and infinities, magnitudes from 1e-120 to
// 1e120, decimal ties x.xxxx5 at every digit count and their neighbours,
// integers, floats widened, values beside the powers of ten and the carry
// points 0.99..95 * 10^k), and every format word over a smaller share.
// FTOA_IDENTITY_ROUNDS=N runs N times as many random values.
#include "ftoa_reference.h"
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

namespace {

uint64_t identityTen(int k)
{
    uint64_t p = 1;
    for (int i = 0; i < k; ++i)
        p *= 10;
    return p;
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
                const uint64_t whole = ftoa_reference::nextRandom(state) % (identityTen(digits - 1));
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
    const uint64_t r = ftoa_reference::nextRandom(state);
    const uint64_t s = ftoa_reference::nextRandom(state);
    const double unit = static_cast<double>(s >> 11) * 0x1p-53;
    const double sign = (r & 1) ? -1.0 : 1.0;
    switch ((r >> 1) % 9) {
    case 0: // any bit pattern: subnormals, NaN, infinities included
        return ftoa_reference::fromBits(s);
    case 1: // subnormals and the smallest normals
        return ftoa_reference::fromBits((s & 0x801FFFFFFFFFFFFFull));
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

long identityRoundCount()
{
    const char* env = std::getenv("FTOA_IDENTITY_ROUNDS");
    return env ? std::max(1L, std::strtol(env, nullptr, 10)) : 1L;
}

TEST(FtoaIdentity, CallerFormatsWriteWhatThePreviousVersionWrote)
{
    const std::vector<WORD> formats = identityCallerFormats();
    const std::vector<double> boundary = identityBoundaryValues();
    ftoa_reference::Comparison c;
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
    const std::vector<WORD> formats = ftoa_reference::everyFormat();
    ASSERT_EQ(formats.size(), 8192u);
    const std::vector<double> boundary = identityBoundaryValues();
    ftoa_reference::Comparison c;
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
    ftoa_reference::Comparison c;
    uint64_t state = 10;
    const long rounds = identityRoundCount();
    for (long i = 0; i < 1500000 * rounds; ++i) {
        const uint64_t r = ftoa_reference::nextRandom(state);
        const double unit = static_cast<double>(ftoa_reference::nextRandom(state) >> 11) * 0x1p-53;
        const double value = ((r & 1) ? -1.0 : 1.0) * unit * std::pow(10.0, static_cast<int>((r >> 1) % 20) - 10);
        c.check(value, FTOA_FORMAT(10, 0));
        c.check(value, static_cast<WORD>(FTOA_FORMAT(10, 0) | FTOA_COMMA));
    }
    EXPECT_EQ(c.differing, 0u) << "of " << c.compared;
}

} // namespace
