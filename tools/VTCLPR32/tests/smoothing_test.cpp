// The smoothing that follows a profile while it is read: handed its values
// in uneven pieces, with both derivatives following, it gives to the last
// bit what the plain sums give (each value summed from zero, tap by tap
// from the first; each slope one subtraction and one division), whatever
// the processor's widest kernels are (the kernel-level run repeats this on
// the baseline's).
#include "caliper.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace clpr;

// The value mirroring at both ends (the end sample not repeated) gives at
// `i`, also when the padding is longer than the values.
double MirroredAt(const std::vector<double>& v, std::ptrdiff_t i)
{
    const auto n = static_cast<std::ptrdiff_t>(v.size());
    if (n == 1)
        return v[0];
    const std::ptrdiff_t period = 2 * (n - 1);
    i = ((i % period) + period) % period;
    return v[static_cast<size_t>(i < n ? i : period - i)];
}

std::vector<double> PlainSmoothing(const std::vector<double>& v, const std::vector<double>& kernel)
{
    const auto t = static_cast<std::ptrdiff_t>(kernel.size());
    if (t <= 1 || v.empty())
        return v;
    std::vector<double> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        double sum = 0;
        for (std::ptrdiff_t j = 0; j < t; ++j)
            sum += MirroredAt(v, static_cast<std::ptrdiff_t>(i) + j - t / 2) * kernel[static_cast<size_t>(j)];
        out[i] = sum;
    }
    return out;
}

std::vector<double> PlainSlopes(const std::vector<double>& v)
{
    const size_t n = v.size();
    std::vector<double> out(n, 0.0);
    if (n < 3)
        return out;
    for (size_t i = 1; i + 1 < n; ++i)
        out[i] = (v[i + 1] - v[i - 1]) / 3.0;
    out[0] = out[1];
    out[n - 1] = out[n - 2];
    return out;
}

void ExpectSameBits(const std::vector<double>& got, const std::vector<double>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(want[i]))
            << what << " " << i << ": " << got[i] << " instead of " << want[i];
}

TEST(CaliperSmoothing, StreamedInPiecesEqualsThePlainSumsToTheLastBit)
{
    std::mt19937 random(84);
    std::uniform_real_distribution<double> value(-5000, 70000), tap(-0.25, 1.0);
    std::uniform_int_distribution<size_t> piece(1, 70);
    // Lengths around the kernels' blocks of values and below the padding;
    // tap counts odd and even, up to the longest the options give.
    const size_t lengths[] = {0, 1, 2, 3, 4, 5, 11, 12, 13, 31, 32, 33, 47, 64, 65, 97, 500, 1000};
    const size_t taps[] = {0, 1, 2, 3, 4, 7, 38, 39, 52};
    for (size_t n : lengths)
        for (size_t t : taps) {
            SCOPED_TRACE(testing::Message() << n << " values, " << t << " taps");
            std::vector<double> kernel(t);
            for (double& k : kernel)
                k = tap(random);
            std::vector<double> profile(n);
            for (double& v : profile)
                v = value(random);

            std::vector<double> out(n), first(n), second(n);
            ProfileSmoothing smoothing(kernel, n, out.data());
            smoothing.alsoDerive(first.data(), second.data());
            for (size_t r = 0; r < n;) {
                const size_t end = std::min(n, r + piece(random));
                for (; r < end; ++r)
                    smoothing.in()[r] = profile[r];
                smoothing.ready(r);
            }
            smoothing.finish();

            const std::vector<double> want = PlainSmoothing(profile, kernel);
            ExpectSameBits(out, want, "smoothed");
            const std::vector<double> slopes = PlainSlopes(want);
            ExpectSameBits(first, slopes, "first derivative");
            ExpectSameBits(second, PlainSlopes(slopes), "second derivative");
        }
}

TEST(CaliperSmoothing, SumsStartFromPositiveZero)
{
    // Products of zero and negative taps are negative zeros; added to the
    // sum's positive zero they give a positive zero (and a negative zero
    // in, where nothing is smoothed, stays one).
    for (size_t n : {size_t {5}, size_t {40}, size_t {200}}) {
        SCOPED_TRACE(n);
        const std::vector<double> zeros(n, 0.0), kernel(39, -0.5);
        const std::vector<double> got = Smooth(zeros, kernel);
        ExpectSameBits(got, std::vector<double>(n, 0.0), "smoothed");
        const std::vector<double> negative(n, -0.0);
        ExpectSameBits(Smooth(negative, kernel), std::vector<double>(n, 0.0), "smoothed negative zeros");
        ExpectSameBits(Smooth(negative, {}), negative, "unsmoothed negative zeros");
    }
}

} // namespace
