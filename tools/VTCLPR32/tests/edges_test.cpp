// Edge finding on profiles: zero crossings, peaks and valleys with their
// contrast, rising and falling edges (their slope threshold following the
// profile's range), pattern matching and offsets; smoothing and
// derivatives against numpy and peaks against scipy (oracle/profile.py).
#include "profile_oracle.h"
#include "caliper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace clpr;

// Runs edge detectors on hand-written profiles: a sampler in a state of its own gets samples,
// count and range, then its derivatives, and the tests compare the positions found, counted in
// samples, with expected ones. Derivatives are taken once, on construction, and a pattern detector
// replaces them with its scores, so the table tests build a new object per case. The reference
// points into the member state, so state must be declared first, and a copy would still refer to
// the sampler of the object it was copied from.
struct ProfileSampler {
    CaliperImageState state;
    Sampler& sampler;
    ProfileSampler(std::vector<double> profile, std::array<double, 2> range = {0, 255})
        : sampler(state.addSampler(nullptr, nullptr, kToolLine, "L1"))
    {
        // Taken before the move below, which may leave the parameter empty.
        sampler.count = static_cast<int>(profile.size());
        sampler.profile = std::move(profile);
        sampler.intensityRange = sampler.profileRange = range;
        // Comes last because it works on the profile set above; a test that changes the profile
        // afterwards has to call it again.
        Derivatives(sampler);
    }
};

EdgeDetector Slopes(int style, int sensitivity = 0, int offset = 0)
{
    EdgeDetector d;
    d.name = "d";
    d.label = "D";
    d.kind = kDerivative;
    // The field has two uses: here it selects the kind of slope, in Match it holds the level of
    // fit.
    d.styleOrLevel = style;
    d.sensitivity = sensitivity;
    d.offset = offset;
    return d;
}

// The pattern is in percent of the intensity range, not in grey values: 51 on 0..255 is written as
// 20.
EdgeDetector Match(std::vector<double> pattern, int level = 50, int offset = 0)
{
    EdgeDetector d;
    d.name = "p";
    d.label = "P";
    d.kind = kPatternMatch;
    d.styleOrLevel = level;
    d.offset = offset;
    d.pattern = std::move(pattern);
    return d;
}

void ExpectEdges(const EdgeList& got, const std::vector<double>& want, double tolerance = 1e-12)
{
    // Stops before got is indexed past its end. A fatal assertion leaves only this helper, so the
    // calling test goes on to its next check.
    ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << "edge " << i;
}

TEST(CaliperDetector, ZeroCrossingsOfRunsAndSignChanges)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<double> positions;
    };
    // A run of zeros counts once, at its middle: samples 1 to 3 give 2, and 5 to 6 give 6, the
    // half rounded up. A run that reaches the end gives nothing, one at the start does. Between
    // samples the crossing is interpolated: from 2 at 8 to -6 at 9 it lies at 8 + 2 / (2 + 6) =
    // 8.25.
    const Case cases[] = {
        {"zeros on 5 and 6 across a sign change", {-1, -1, -1, -1, -1, 0, 0, 1, 2, -6}, {6, 8.25}},
        {"a run of zeros at the start", {0, 0, 0, 3, 3}, {1}},
        {"a run of zeros without a sign change", {2, 0, 0, 0, 2}, {2}},
        {"zeros at the end", {1, 1, 0, 0}, {}},
        {"interpolated", {3, -1}, {0.75}},
        {"no values", {}, {}},
        {"one value", {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectEdges(ZeroCrossings(c.values), c.positions);
    }
}

// M in the case names is the contrast a peak or valley needs, the sensitivity in percent of the
// range: 3 gives 0.03 x 255 = 7.65, which the bump of height 10 exceeds, while 4 gives 10.2, which
// it does not.
TEST(CaliperDetector, DerivativeEdgesWithoutSmoothing)
{
    const std::vector<double> step {0, 0, 0, 10, 20, 20, 20};
    const std::vector<double> bump {0, 0, 0, 5, 10, 5, 0, 0, 0};
    // Two peaks (100) and a shallow dip (40) between them: the second
    // peak's contrast is 60, against the dip; the first's 100.
    const std::vector<double> twin {0, 0, 0, 50, 100, 50, 40, 50, 100, 50, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<double> profile;
        EdgeDetector detector;
        std::vector<double> edges;
    };
    // The flat start of twin counts as a valley at 1, but its flat end gives none, like the zero
    // runs above. Offsets are added after the search and each result is then held within samples 0
    // to 12: with -6 the peaks 4 and 8 become 0 and 2, and with 50 both become 12 and stay two
    // edges.
    const Case cases[] = {
        {"rising step", step, Slopes(kRising), {3}},
        {"no falling edge on a rising step", step, Slopes(kFalling), {}},
        {"falling step", {20, 20, 20, 10, 0, 0, 0}, Slopes(kFalling), {3}},
        {"peak, sensitivity 0", bump, Slopes(kPeak, 0), {4}},
        {"peak, sensitivity 3 (M 7.65 < 10)", bump, Slopes(kPeak, 3), {4}},
        {"peak, sensitivity -3 taken as 3", bump, Slopes(kPeak, -3), {4}},
        {"no peak from sensitivity 4 (M 10.2 > 10)", bump, Slopes(kPeak, 4), {}},
        {"no peak at 100", bump, Slopes(kPeak, 100), {}},
        {"two peaks", twin, Slopes(kPeak, 23), {4, 8}},
        {"the second too shallow (M 61.2 > 60)", twin, Slopes(kPeak, 24), {4}},
        {"the first still deep enough (M 99.45)", twin, Slopes(kPeak, 39), {4}},
        {"neither (M 102)", twin, Slopes(kPeak, 40), {}},
        {"valleys", twin, Slopes(kValley, 0), {1, 6}},
        {"the dip too shallow a valley", twin, Slopes(kValley, 24), {1}},
        {"offset added", twin, Slopes(kPeak, 0, 3), {7, 11}},
        {"offset past the end held on the last sample", twin, Slopes(kPeak, 0, 50), {12, 12}},
        {"offset before the start held on the first", twin, Slopes(kPeak, 0, -6), {0, 2}},
        {"no such style", twin, Slopes(7), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileSampler p(c.profile);
        ExpectEdges(FindEdges(p.sampler, c.detector, 0), c.edges);
    }
}

TEST(CaliperDetector, PeaksAgreeWithScipy)
{
    std::vector<double> twin {0, 0, 0, 50, 100, 50, 40, 50, 100, 50, 0, 0, 0};
    // Smooth separated bumps sampled off their centres.
    std::vector<double> bumps(200);
    for (size_t i = 0; i < bumps.size(); ++i) {
        const double x = static_cast<double>(i);
        bumps[i] = 200 * std::exp(-std::pow((x - 40) / 6, 2)) + 120 * std::exp(-std::pow((x - 110) / 9, 2))
            + 60 * std::exp(-std::pow((x - 170) / 5, 2));
    }
    std::vector<std::string> questions;
    for (const auto* v : {&twin, &bumps}) {
        std::ostringstream q;
        // Seventeen significant digits bring a double through text unchanged, so both sides work
        // on the same samples.
        q.precision(17);
        q << "peaks";
        for (double x : *v)
            q << ' ' << x;
        questions.push_back(q.str());
    }
    std::string why;
    const auto answers = clprtest::AskProfileOracle(questions, why);
    // Has to pass before answers is indexed, as a failed question may leave fewer answers than
    // questions.
    ASSERT_TRUE(why.empty()) << why;
    int i = 0;
    for (const auto* v : {&twin, &bumps}) {
        ProfileSampler p(*v);
        // Sensitivity 1 asks for a contrast of 2.55 only, so the three bumps of 200, 120 and 60
        // and both peaks of twin count.
        const EdgeList peaks = FindEdges(p.sampler, Slopes(kPeak, 1), 0);
        ASSERT_EQ(peaks.size(), answers[static_cast<size_t>(i)].size());
        // Half a sample of tolerance, since a detected position may lie between two samples.
        for (size_t k = 0; k < peaks.size(); ++k)
            EXPECT_NEAR(peaks[k], answers[static_cast<size_t>(i)][k], 0.5) << "peak " << k;
        ++i;
    }
}

TEST(CaliperDetector, RisingAndFallingThresholdsFollowTheRange)
{
    // A float image 0..1: a cosine step over 100 samples rises at most
    // 0.016 a sample, yet it is an edge as much as the same step on 0..255.
    std::vector<double> up(100), down(100);
    for (int i = 0; i < 100; ++i) {
        up[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(M_PI * i / 99);
        // The mirror image of up, so its steepest fall is also at 49.5.
        down[static_cast<size_t>(99 - i)] = up[static_cast<size_t>(i)];
    }
    struct Case {
        const char* what;
        std::vector<double> profile;
        std::array<double, 2> range;
        int style;
        std::vector<double> edges;
    };
    auto scaled = [](const std::vector<double>& v, double k) {
        std::vector<double> s(v);
        for (double& x : s)
            x *= k;
        return s;
    };
    // Taken as a share of the range, the steepest slopes accepted here are about 1.6 % a sample
    // (0.016 of 1) and 3.9 % (10 of 255); those refused are 0.006 % (0.016 of 255) and 0.015 % (10
    // of 65535). The factor 257 takes 255 to 65535 exactly, so the scaled step keeps its share.
    const Case cases[] = {
        {"float ramp rising", up, {0, 1}, kRising, {49.5}},
        {"float ramp falling", down, {0, 1}, kFalling, {49.5}},
        {"no falling edge on a rising ramp", up, {0, 1}, kFalling, {}},
        {"the same ramp on 0..255", scaled(up, 255), {0, 255}, kRising, {49.5}},
        {"a slope too small for 0..255", up, {0, 255}, kRising, {}},
        {"the 8-bit step scaled to 16 bits", scaled({0, 0, 0, 10, 20, 20, 20}, 257), {0, 65535}, kRising, {3}},
        {"a 16-bit step of 8-bit size is flat", {0, 0, 0, 10, 20, 20, 20}, {0, 65535}, kRising, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileSampler p(c.profile, c.range);
        // The steepest point lies halfway between samples 49 and 50 and is interpolated from
        // rounded cosines, hence the wider tolerance.
        ExpectEdges(FindEdges(p.sampler, Slopes(c.style), 0), c.edges, 1e-9);
    }
}

TEST(CaliperDetector, PatternsFindTheirBestFits)
{
    // A bump 0, 51, 102, 51, 0 on 0..255 at samples 8 to 12; the pattern of
    // it in percent (0, 20, 40, 20, 0) fits there perfectly.
    std::vector<double> profile(30, 0.0);
    const double bump[] = {0, 51, 102, 51, 0};
    for (int k = 0; k < 5; ++k)
        profile[static_cast<size_t>(8 + k)] = bump[k];
    const std::vector<double> pattern {0, 20, 40, 20, 0};
    struct Case {
        const char* what;
        EdgeDetector detector;
        std::vector<double> edges;
    };
    // An edge is the middle sample of the fitting window, 10 for samples 8 to 12, plus the offset:
    // 10 + 40 is held on 29, the last of 30 samples. A pattern of 31 values has no window to fit
    // in and gives an empty list.
    const Case cases[] = {
        {"at the centre of the matching window", Match(pattern), {10}},
        {"perfect fits only", Match(pattern, 100), {10}},
        {"offset added", Match(pattern, 50, 2), {12}},
        {"offset past the end", Match(pattern, 50, 40), {29}},
        {"a pattern nowhere within 5 %", Match({100, 100, 100}), {}},
        {"a pattern longer than the profile", Match(std::vector<double>(31, 0.0)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileSampler p(profile);
        ExpectEdges(FindEdges(p.sampler, c.detector, 0), c.edges);
    }

    // After a pattern the derivatives hold its score; a derivative detector
    // then works on the profile's own again.
    ProfileSampler p(profile);
    // A copy, because the pattern search below changes the sampler's own vector.
    const std::vector<double> d1 = p.sampler.derivative1;
    FindEdges(p.sampler, Match(pattern), 0);
    EXPECT_TRUE(p.sampler.derivativesHoldScores);
    EXPECT_NE(p.sampler.derivative1, d1);
    ExpectEdges(FindEdges(p.sampler, Slopes(kPeak), 0), {10});
    EXPECT_FALSE(p.sampler.derivativesHoldScores);
    // Exact equality is meant: the same profile gives the same derivatives to the last bit.
    EXPECT_EQ(p.sampler.derivative1, d1);
}

// Lists and detector copies stand in the order of the task's detectors, and a detector that finds
// nothing still gets an empty list, so an index means the same detector in all three.
TEST(CaliperDetector, EveryDetectorGetsItsListAndCopy)
{
    CaliperTaskData task;
    // Twenty values against seven samples cannot fit; standing first, it also shows that the
    // detectors after it still run.
    task.detectors.push_back(std::make_unique<EdgeDetector>(Match(std::vector<double>(20, 50.0))));
    task.detectors.push_back(std::make_unique<EdgeDetector>(Slopes(kRising)));
    task.detectors.push_back(std::make_unique<EdgeDetector>(Slopes(kPeak, 0)));
    ProfileSampler p({0, 0, 0, 10, 20, 20, 20});
    // One old list in front would shift the new ones by one if FindAllEdges appended without
    // clearing.
    p.sampler.edges.push_back({1, 2, 3}); // stale, from before
    FindAllEdges(p.sampler, task);
    ASSERT_EQ(p.sampler.edges.size(), 3u);
    ASSERT_EQ(p.sampler.detectors.size(), 3u);
    EXPECT_TRUE(p.sampler.edges[0].empty()) << "the pattern is longer than the profile";
    ExpectEdges(p.sampler.edges[1], {3});
    EXPECT_TRUE(p.sampler.edges[2].empty());
    for (size_t j = 0; j < 3; ++j)
        EXPECT_TRUE(p.sampler.detectors[j].sameAs(task.detectors[j].get())) << j;
}

TEST(CaliperDetector, SmoothingAndDerivativesEqualNumpy)
{
    // The fixed seed repeats the same noise on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(0, 4095);
    std::vector<double> noise(200);
    for (double& v : noise)
        v = value(random);
    struct Case {
        int taps;
        std::vector<double> profile;
    };
    // Odd and even tap counts, a single tap, and profiles shorter than the kernel, down to one
    // sample.
    const Case cases[] = {
        {39, noise},
        {38, noise},
        {51, noise},
        {2, noise},
        {3, noise},
        {1, noise},
        {39, {5, 9, 2, 7, 1}}, // padding longer than the profile
        {4, {3, 8}},
        {39, {42}},
    };
    std::vector<std::string> questions;
    for (const Case& c : cases) {
        std::ostringstream q;
        q.precision(17);
        // Only the number of taps is sent, not the kernel, so the comparison covers GaussianKernel
        // as well as Smooth.
        q << "smooth " << c.taps;
        for (double v : c.profile)
            q << ' ' << v;
        questions.push_back(q.str());
    }
    // The derivatives of the first smoothed profile, asked below.
    std::string why;
    auto answers = clprtest::AskProfileOracle(questions, why);
    ASSERT_TRUE(why.empty()) << why;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].taps << " taps over " << cases[i].profile.size());
        const std::vector<double> got = Smooth(cases[i].profile, GaussianKernel(cases[i].taps));
        ASSERT_EQ(got.size(), answers[i].size());
        // The tolerance is 1e-12 of the values' span of about 4096, some 4e-9 in grey values.
        for (size_t k = 0; k < got.size(); ++k)
            ASSERT_NEAR(got[k], answers[i][k], 1e-12 * 4096) << k;
    }

    // Smooth input, raw noise and a profile of three samples, where two of the three are end
    // samples.
    std::vector<std::vector<double>> profiles {Smooth(noise, GaussianKernel(39)), noise, {1, 4, 9}};
    questions.clear();
    for (const auto& v : profiles) {
        std::ostringstream q;
        q.precision(17);
        q << "deriv";
        for (double x : v)
            q << ' ' << x;
        questions.push_back(q.str());
    }
    answers = clprtest::AskProfileOracle(questions, why);
    ASSERT_TRUE(why.empty()) << why;
    for (size_t i = 0; i < profiles.size(); ++i) {
        // The constructor has already taken the derivatives; no detector runs here that could
        // replace them.
        ProfileSampler p(profiles[i]);
        const size_t n = profiles[i].size();
        // The answer holds n first derivatives followed by n second ones; for {1, 4, 9} that is
        // six numbers, the second derivatives starting at index 3.
        ASSERT_EQ(answers[i].size(), 2 * n);
        for (size_t k = 0; k < n; ++k) {
            ASSERT_NEAR(p.sampler.derivative1[k], answers[i][k], 1e-12 * 4096) << k;
            ASSERT_NEAR(p.sampler.derivative2[k], answers[i][n + k], 1e-12 * 4096) << k;
        }
    }
}

} // namespace
