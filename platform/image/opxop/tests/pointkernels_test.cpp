// Every table of pointwise row kernels against the operation in exact
// arithmetic (64-bit integers, clamped to 0..top): the edge values of each
// type mixed into random samples, every short width and a few past the
// vector steps, odd offsets, guard samples after the count, tops of bilevel,
// 8, 12 and 16 bits, the source being the target itself and a source shifted
// within the target's buffer (which must give what the plain loop, sample by
// sample, gives).
#include "../src/pointkernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace opxop;

// Runs the row kernels of each table that PointLevels::all lists and compares every sample with a
// plain scalar calculation. A BinaryCase joins a kernel to its exact function, so one checker,
// checkBinary, serves the arithmetic and the bitwise kernels; checkBackground does the same for
// background correction. Inputs come from samples with fixed seeds, so a failure repeats. The
// checkers also compare samples beside the processed range, which shows a kernel that writes too
// far.
std::vector<int> widths()
{
    std::vector<int> w;
    for (int n = 1; n <= 67; ++n)
        w.push_back(n);
    for (int n : {127, 128, 129, 255, 256, 257, 517})
        w.push_back(n);
    return w;
}

// PointLevels::all fills the array and returns the number of entries, which bounds the copy; the
// array has room for eight.
std::vector<const PointKernels*> tables()
{
    const PointKernels* t[8];
    const int n = PointLevels::all(t, 8);
    return std::vector<const PointKernels*>(t, t + n);
}

// Every third sample is an edge value and the rest are random in 0..top. An edge too large for T,
// such as 256 for 8 bits, gives way to a random sample. Edges are tested against the range of T
// and not against top, so a smaller top would not hold them back.
template<typename T> std::vector<T> samples(size_t n, unsigned seed, T top)
{
    std::mt19937 rng(seed);
    const int64_t edges[] = {0, 1, 2, 127, 128, 254, 255, 256, 4094, 4095, 4096, 32767, 32768, 65534, 65535};
    std::vector<T> v(n);
    for (size_t i = 0; i < n; ++i) {
        const int64_t e = edges[(i / 3) % std::size(edges)];
        // The sum top + 1 is made in 32 bits: in 16 bits, 65535 + 1 would wrap to 0 and the
        // remainder would divide by zero.
        v[i] = i % 3 == 0 && e <= int64_t(T(~T(0))) ? T(e) : T(rng() % (uint32_t(top) + 1));
    }
    return v;
}

int64_t clampTo(int64_t x, int64_t top)
{
    return x < 0 ? 0 : x > top ? top : x;
}

// The exact function works on samples widened to 64 bits, so a + b and a - b cannot wrap before
// they are clamped. The kernels are pointers to members, resolved against each table in turn with
// k->*.
struct BinaryCase {
    const char* name;
    std::function<int64_t(int64_t a, int64_t b, int64_t top)> exact;
    BinaryRow<uint8_t> PointKernels::*k8;
    BinaryRow<uint16_t> PointKernels::*k16;
};

// Mean, minimum and maximum ignore the top: samples cover the whole type, so with top 1 the
// minimum of 200 and 255 is still 200, while their sum is clamped to 1. The mean rounds halves up:
// 0 and 1 give 1.
const BinaryCase kBinary[] = {
    {"add", [](int64_t a, int64_t b, int64_t t) { return clampTo(a + b, t); }, &PointKernels::addU8,
        &PointKernels::addU16},
    {"subtract", [](int64_t a, int64_t b, int64_t t) { return clampTo(a - b, t); }, &PointKernels::subU8,
        &PointKernels::subU16},
    {"difference", [](int64_t a, int64_t b, int64_t t) { return clampTo(std::llabs(a - b), t); }, &PointKernels::diffU8,
        &PointKernels::diffU16},
    {"mean", [](int64_t a, int64_t b, int64_t) { return (a + b + 1) / 2; }, &PointKernels::avgU8,
        &PointKernels::avgU16},
    {"minimum", [](int64_t a, int64_t b, int64_t) { return std::min(a, b); }, &PointKernels::minU8,
        &PointKernels::minU16},
    {"maximum", [](int64_t a, int64_t b, int64_t) { return std::max(a, b); }, &PointKernels::maxU8,
        &PointKernels::maxU16},
};

// One kernel of one table over every width and offset, beside separate
// source and target and in place.
template<typename T>
void checkBinary(const PointKernels& k, const BinaryCase& c, BinaryRow<T> row, T top, const char* what)
{
    constexpr T kGuard = T(0x5A);
    const auto a = samples<T>(600, 1, T(~T(0))), b = samples<T>(600, 2, T(~T(0)));
    for (int n : widths()) {
        for (int off : {0, 1, 3}) {
            // At least 40 guard samples follow the n processed ones, and an offset leaves some in
            // front.
            std::vector<T> d(size_t(n + off + 40), kGuard), s(d.size(), kGuard);
            std::copy(a.begin(), a.begin() + n, d.begin() + off);
            // Edge values sit at the same indexes whatever the seed. Starting 7 samples later
            // keeps them from lining up: otherwise every third pair would hold two equal edges,
            // and their difference would be 0.
            std::copy(b.begin() + 7, b.begin() + 7 + n, s.begin() + off);
            const std::vector<T> before = d;
            row(d.data() + off, s.data() + off, n, top);
            for (int i = 0; i < int(d.size()); ++i) {
                const size_t at = size_t(i);
                // Samples outside the range must keep their old value; inside it the expected
                // value comes from the target as it was before the call.
                const T want = i < off || i >= off + n ? before[at] : T(c.exact(before[at], s[at], top));
                ASSERT_EQ(d[at], want) << k.name << " " << what << " " << c.name << ", width " << n << ", offset "
                                       << off << ", top " << int64_t(top) << ", sample " << i - off << " of "
                                       << int64_t(before[at]) << " and " << int64_t(s[at]);
            }
            // In place: the source is the target.
            std::vector<T> same = before;
            row(same.data() + off, same.data() + off, n, top);
            for (int i = off; i < off + n; ++i)
                ASSERT_EQ(same[size_t(i)], T(c.exact(before[size_t(i)], before[size_t(i)], top)))
                    << k.name << " " << what << " " << c.name << " in place, width " << n << ", sample " << i - off;
        }
    }
    // A source shifted within the target's buffer, either way: what the
    // plain loop gives, one sample after the other.
    for (int shift : {-40, -33, -1, 1, 5, 40}) {
        // The margin of 64 on either side is more than the largest shift of 40, so the source
        // stays inside the buffer.
        const int n = 301, base = 64;
        std::vector<T> buf = samples<T>(size_t(n + 2 * base), 3, T(~T(0)));
        std::vector<T> want = buf;
        // Reads and writes the same vector on purpose. With shift -1 each step uses the result
        // just written: adding over 1, 2, 3 from the second sample gives 3, then 6, where a kernel
        // that loads a block before storing would give 5 for the last.
        for (int i = 0; i < n; ++i)
            want[size_t(base + i)] = T(c.exact(want[size_t(base + i)], want[size_t(base + i + shift)], top));
        row(buf.data() + base, buf.data() + base + shift, n, top);
        ASSERT_EQ(buf, want) << k.name << " " << what << " " << c.name << ", source shifted by " << shift;
    }
}

TEST(PointKernels, IntegerKernelsGiveTheExactResultClampedToTheTop)
{
    for (const PointKernels* k : tables())
        for (const BinaryCase& c : kBinary) {
            for (uint8_t top : {uint8_t(255), uint8_t(1)})
                checkBinary<uint8_t>(*k, c, k->*(c.k8), top, "8-bit");
            for (uint16_t top : {uint16_t(65535), uint16_t(4095)})
                checkBinary<uint16_t>(*k, c, k->*(c.k16), top, "16-bit");
        }
}

TEST(PointKernels, BitwiseKernelsActOnEveryByte)
{
    // The widths count bytes here and the 16-bit member stays null, because only k8 is used. The
    // exact functions ignore the top; 255 just fills the parameter.
    const BinaryCase cases[] = {
        {"and", [](int64_t a, int64_t b, int64_t) { return a & b; }, &PointKernels::andBytes, nullptr},
        {"or", [](int64_t a, int64_t b, int64_t) { return a | b; }, &PointKernels::orBytes, nullptr},
        {"xor", [](int64_t a, int64_t b, int64_t) { return a ^ b; }, &PointKernels::xorBytes, nullptr},
    };
    for (const PointKernels* k : tables())
        for (const BinaryCase& c : cases)
            checkBinary<uint8_t>(*k, c, k->*(c.k8), uint8_t(255), "bytes");
}

TEST(PointKernels, ScalingIsTheFixedPointProductSaturated)
{
    // The result is (v x mul + add) >> shift, then clamped. With {3, 2, 2} a 5 becomes 17 >> 2 =
    // 4, that is 3.75 rounded; with {3, 0, 0} a 100 becomes 300 and saturates at 255.
    struct Form {
        uint32_t mul, add;
        int shift;
    };
    for (const PointKernels* k : tables()) {
        // 8 bits: halves rounded up, x 0.75, x 3 (saturates), x 1
        for (const Form f : {Form {1, 1, 1}, Form {3, 2, 2}, Form {3, 0, 0}, Form {1, 0, 0}, Form {255, 128, 8}}) {
            const auto v = samples<uint8_t>(700, 4, 255);
            for (int n : widths()) {
                // The kernel starts at index 1, so sample 0 and the four after index n are guards
                // that must come back unchanged.
                std::vector<uint8_t> d(v.begin(), v.begin() + n + 5);
                k->scaleU8(d.data() + 1, n, f.mul, f.add, f.shift);
                for (int i = 0; i < n + 5; ++i) {
                    const uint8_t in = v[size_t(i)];
                    const uint8_t want
                        = i < 1 || i > n ? in : uint8_t(clampTo((int64_t(in) * f.mul + f.add) >> f.shift, 255));
                    ASSERT_EQ(d[size_t(i)], want) << k->name << " 8-bit x" << f.mul << " +" << f.add << " >>" << f.shift
                                                  << ", width " << n << ", sample " << i;
                }
            }
        }
        // The last form nearly fills 32 unsigned bits: 65535 x 65535 + 32768 is 4294868993, which
        // gives 65534 after the shift. A signed 32-bit product would overflow, so the reference
        // works in 64 bits.
        for (const Form f : {Form {1, 1, 1}, Form {3, 2, 2}, Form {3, 0, 0}, Form {65535, 32768, 16}}) {
            const auto v = samples<uint16_t>(700, 5, 65535);
            for (int n : widths()) {
                std::vector<uint16_t> d(v.begin(), v.begin() + n + 5);
                k->scaleU16(d.data() + 1, n, f.mul, f.add, f.shift);
                for (int i = 0; i < n + 5; ++i) {
                    const uint16_t in = v[size_t(i)];
                    const uint16_t want
                        = i < 1 || i > n ? in : uint16_t(clampTo((int64_t(in) * f.mul + f.add) >> f.shift, 65535));
                    ASSERT_EQ(d[size_t(i)], want) << k->name << " 16-bit x" << f.mul << " +" << f.add << " >>"
                                                  << f.shift << ", width " << n << ", sample " << i;
                }
            }
        }
    }
}

TEST(PointKernels, FloatSumsAreSinglePrecisionWithoutNegativeZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float edge[] = {0.f, -0.f, 1.f, -1.f, 1e-30f, 3.4e38f, -3.4e38f, inf, -inf, 0.1f, 16777216.f, 1.f / 3.f};
    for (const PointKernels* k : tables()) {
        for (int n : widths()) {
            std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                a[size_t(i)] = edge[size_t(i) % std::size(edge)];
                // The step of 5 shares no factor with the twelve edge values, so b also runs
                // through all of them, in another order than a. The pairs repeat every 12 samples.
                b[size_t(i)] = edge[size_t(i * 5 + 1) % std::size(edge)];
            }
            for (bool subtract : {false, true}) {
                std::vector<float> d = a;
                (subtract ? k->subF32 : k->addF32)(d.data(), b.data(), n);
                for (int i = 0; i < n; ++i) {
                    // Storing to a volatile float forces the result to single precision, so no
                    // wider intermediate reaches the comparison. Adding 0.f then turns -0 into +0
                    // and leaves other numbers alone.
                    volatile float exact = subtract ? a[size_t(i)] - b[size_t(i)] : a[size_t(i)] + b[size_t(i)];
                    const float want = exact + 0.f;
                    const float got = d[size_t(i)];
                    // A NaN only has to be a NaN, whatever its bits. Everything else is compared
                    // by its bytes, since == would take -0 and +0 as equal.
                    if (std::isnan(want))
                        EXPECT_TRUE(std::isnan(got)) << k->name << " sample " << i;
                    else
                        EXPECT_TRUE(std::memcmp(&got, &want, sizeof got) == 0)
                            << k->name << (subtract ? " subtract " : " add ") << a[size_t(i)] << ", " << b[size_t(i)]
                            << ": " << got << " not " << want;
                }
            }
        }
    }
}

// Background correction, written out as the operation's text gives it in
// double: t - s + m, and (t - k) x m / (s - k) or t - k where s <= k; half
// up, clamped to 0..top, NaN to 0.
double roundedBack(double x, double top)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here.
    if (!(x > 0))
        return 0;
    // The top is tested before rounding, so infinity and huge values never reach the cast to the
    // sample type. Below it 57.5 gives 58.
    return x >= top ? top : std::floor(x + 0.5);
}

template<typename T> BackgroundRow<T> backgroundRow(const PointKernels& k, bool divide)
{
    // The branches return different function types, so the choice must be made at compile time; an
    // ordinary if would not compile.
    if constexpr (sizeof(T) == 1)
        return divide ? k.backDivU8 : k.backSubU8;
    else
        return divide ? k.backDivU16 : k.backSubU16;
}

template<typename T> void checkBackground(const PointKernels& k, bool divide, T top, const char* what)
{
    const BackgroundRow<T> row = backgroundRow<T>(k, divide);
    // For subtraction the black level is not used here, because the caller has already taken it
    // off m. Dividing with t = 110, b = 60, m = 17.5 and black 10 gives 100 x 17.5 / 50 = 35.
    auto want = [divide, top](double t, double b, double m, double black) {
        if (!divide)
            return roundedBack(t - b + m, top);
        const double a = t - black, d = b - black;
        // The product comes before the division, and the order shows: with m = 1e308 and a = 2 it
        // is already infinite, so the result is the top whatever d is. A NaN black level fails d >
        // 0 and leaves a, itself NaN, which becomes 0.
        return roundedBack(d > 0 ? a * m / d : a, top);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // (m, black): means with halves and thirds, black levels whole, halved,
    // negative and above every sample, a mean whose products overflow, NaN.
    const double forms[][2] = {{17.5, 10}, {1234.0 / 3.0, 0}, {0.5, 0.5}, {100, -3}, {77.25, 70000}, {1e308, 1},
        {-20.75, 2}, {nan, 0}, {3, nan}};
    const auto a = samples<T>(600, 6, T(~T(0))), b = samples<T>(600, 7, T(~T(0)));
    for (const auto& f : forms) {
        // Subtraction receives the mean less the black level in one number: 17.5 and 10 give 7.5,
        // so 110 over 60 becomes 57.5 and rounds to 58.
        const double m = divide ? f[0] : f[0] - f[1];
        for (int n : widths()) {
            for (int off : {0, 1, 3}) {
                std::vector<T> d(size_t(n + off + 40), T(0x5A)), s(d.size(), T(0x5A));
                std::copy(a.begin(), a.begin() + n, d.begin() + off);
                std::copy(b.begin() + 5, b.begin() + 5 + n, s.begin() + off);
                const std::vector<T> before = d;
                row(d.data() + off, s.data() + off, n, m, f[1], double(top));
                for (size_t i = 0; i < d.size(); ++i) {
                    const bool in = int(i) >= off && int(i) < off + n;
                    const T w = in ? T(want(before[i], s[i], m, f[1])) : before[i];
                    ASSERT_EQ(d[i], w) << k.name << " " << what << (divide ? " divide" : " subtract") << " m " << m
                                       << " black " << f[1] << ", width " << n << ", offset " << off << ", sample "
                                       << int(i) - off << " of " << int64_t(before[i]) << " over " << int64_t(s[i]);
                }
                // With the source equal to the target, subtraction gives m rounded for every
                // sample, so a kernel that stored before it had read both operands would show at
                // once.
                std::vector<T> same = before;
                row(same.data() + off, same.data() + off, n, m, f[1], double(top));
                for (int i = off; i < off + n; ++i)
                    ASSERT_EQ(same[size_t(i)], T(want(before[size_t(i)], before[size_t(i)], m, f[1])))
                        << k.name << " " << what << " in place, width " << n << ", sample " << i - off;
            }
        }
        // Shifts just below, at and just above 16 samples stand beside single steps and long ones.
        // As w is updated while it is read, a negative shift feeds earlier results into later
        // samples.
        for (int shift : {-40, -17, -16, -15, -1, 1, 5, 40}) {
            const int n = 301, base = 64;
            std::vector<T> buf = samples<T>(size_t(n + 2 * base), 8, T(~T(0)));
            std::vector<T> w = buf;
            for (int i = 0; i < n; ++i)
                w[size_t(base + i)] = T(want(w[size_t(base + i)], w[size_t(base + i + shift)], m, f[1]));
            row(buf.data() + base, buf.data() + base + shift, n, m, f[1], double(top));
            ASSERT_EQ(buf, w) << k.name << " " << what << ", source shifted by " << shift;
        }
    }
}

TEST(PointKernels, BackgroundCorrectionIsTheFormulaInDoubleRoundedHalfUp)
{
    for (const PointKernels* k : tables())
        for (bool divide : {false, true}) {
            checkBackground<uint8_t>(*k, divide, uint8_t(255), "8-bit");
            // The samples still cover all 16 bits with top 4095, so inputs above the top are
            // tested too.
            for (uint16_t top : {uint16_t(65535), uint16_t(4095)})
                checkBackground<uint16_t>(*k, divide, top, "16-bit");
        }
}

TEST(PointKernels, TheChosenTableIsOneOfThoseTheProcessorRuns)
{
    const auto all = tables();
    ASSERT_FALSE(all.empty());
    // The order of the list matters here: its first entry must be the table named sse2.
    EXPECT_STREQ(all.front()->name, "sse2");
    // Compares addresses, so chosen() must return one of the listed table objects itself; a copy
    // with equal contents would fail.
    EXPECT_NE(std::find(all.begin(), all.end(), &PointLevels::chosen()), all.end());
}

} // namespace
