// Smoothing, derivatives and the edges each detector finds on a profile.
#include "caliper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace clpr {

namespace {

// The index that mirroring at both ends (the end sample not repeated)
// gives for `i`, also when the padding is longer than the values.
std::ptrdiff_t Mirrored(std::ptrdiff_t i, std::ptrdiff_t len)
{
    if (len == 1)
        return 0;
    const std::ptrdiff_t period = 2 * (len - 1);
    i %= period;
    if (i < 0)
        i += period;
    return i < len ? i : period - i;
}

// Linear interpolation of `a` at 0 <= x <= size - 1.
double At(const std::vector<double>& a, double x)
{
    if (a.empty())
        return 0;
    const double last = static_cast<double>(a.size() - 1);
    x = std::clamp(x, 0.0, last);
    const auto lo = static_cast<size_t>(std::floor(x));
    const auto hi = static_cast<size_t>(std::ceil(x));
    return a[lo] + (a[hi] - a[lo]) * (x - static_cast<double>(lo));
}

int Sign(double v)
{
    return (v > 0) - (v < 0);
}

// Rising and falling edges need a slope of one intensity unit per sample
// on an 8-bit range; other ranges scale it alike.
double SlopeThreshold(const Sampler& sampler)
{
    const double k = std::max(std::fabs(sampler.profileRange[0]), std::fabs(sampler.profileRange[1]));
    return k > 0 ? k / 255.0 : 1.0;
}

// Peaks (`peak`) or valleys: the extremes of the profile, those of too
// little contrast against their neighbours removed first.
void KeepExtremes(const Sampler& sampler, EdgeList& e, double m, bool peak)
{
    auto tested = [&](double d2) { return peak ? d2 <= 0 : d2 >= 0; };
    if (m > 0) {
        for (size_t i = 0; i < e.size();) {
            if (!tested(At(sampler.derivative2, e[i]))) {
                ++i;
                continue;
            }
            const double value = At(sampler.profile, e[i]);
            double contrast = i > 0 ? std::fabs(At(sampler.profile, e[i - 1]) - value) : 0.0;
            if (i + 1 < e.size())
                contrast = std::max(contrast, std::fabs(At(sampler.profile, e[i + 1]) - value));
            if (m > contrast)
                e.erase(e.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }
    std::erase_if(e, [&](double x) {
        const double d2 = At(sampler.derivative2, x);
        return peak ? d2 >= 0 : d2 <= 0;
    });
}

void PatternEdges(Sampler& sampler, const EdgeDetector& detector, EdgeList& edges)
{
    edges.clear();
    const std::vector<double>& p = detector.pattern ? *detector.pattern : std::vector<double> {};
    const int n = static_cast<int>(p.size());
    const int count = static_cast<int>(sampler.profile.size());
    if (n == 0 || count < n)
        return;
    const double lo = std::min(sampler.profileRange[0], sampler.profileRange[1]);
    const double hi = std::max(sampler.profileRange[0], sampler.profileRange[1]);
    const double span = hi - lo;
    if (!(span > 0))
        return;
    const int h = n / 2;
    std::vector<double> score(static_cast<size_t>(count), -1.0);
    std::vector<double> target(p.size());
    for (int k = 0; k < n; ++k)
        target[static_cast<size_t>(k)] = p[static_cast<size_t>(k)] / 100.0;
    const double* profile = sampler.profile.data();
    for (int i = 0; i + n <= count; ++i) {
        double sum = 0;
        for (int k = 0; k < n; ++k)
            sum += std::fabs((profile[i + k] - lo) / span - target[static_cast<size_t>(k)]);
        score[static_cast<size_t>(i + h)] = -sum / n;
    }
    const int first = h, last = count - n + h;
    std::fill(score.begin(), score.begin() + first, score[static_cast<size_t>(first)]);
    std::fill(score.begin() + last + 1, score.end(), score[static_cast<size_t>(last)]);

    sampler.derivative1 = Derivative(score);
    sampler.derivative2 = Derivative(sampler.derivative1);
    sampler.derivativesHoldScores = true;
    sampler.work.assign(static_cast<size_t>(count), 0.0);

    edges = ZeroCrossings(sampler.derivative1);
    const double z = -(100.0 - detector.styleOrLevel) / 1000.0;
    for (size_t i = edges.size(); i-- > 0;) {
        const double x = edges[i];
        if (At(sampler.derivative2, x) > 0 || At(score, x) < z)
            edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace

std::vector<double> Smooth(const std::vector<double>& profile, const std::vector<double>& kernel)
{
    const auto t = static_cast<std::ptrdiff_t>(kernel.size());
    const auto len = static_cast<std::ptrdiff_t>(profile.size());
    if (t <= 1 || len == 0)
        return profile;
    const std::ptrdiff_t h = t / 2;
    std::vector<double> ext(static_cast<size_t>(len + t - 1));
    std::copy(profile.begin(), profile.end(), ext.begin() + h);
    for (std::ptrdiff_t i = 0; i < h; ++i)
        ext[static_cast<size_t>(i)] = profile[static_cast<size_t>(Mirrored(i - h, len))];
    for (std::ptrdiff_t i = h + len; i < len + t - 1; ++i)
        ext[static_cast<size_t>(i)] = profile[static_cast<size_t>(Mirrored(i - h, len))];
    // Eight values at a time, their sums kept in registers over all the
    // taps: each value still adds its taps in order from the first, so the
    // sums are those of the plain loop to the last bit.
    std::vector<double> out(static_cast<size_t>(len));
    double* __restrict o = out.data();
    const double* __restrict k = kernel.data();
    const double* __restrict e = ext.data();
    // Two values to a vector, four vectors kept in registers.
    typedef double Pair __attribute__((vector_size(16)));
    auto load = [](const double* at) {
        Pair v;
        std::memcpy(&v, at, sizeof v);
        return v;
    };
    constexpr std::ptrdiff_t kBlock = 8;
    std::ptrdiff_t i = 0;
    for (; i + kBlock <= len; i += kBlock) {
        Pair s0 = {0, 0}, s1 = {0, 0}, s2 = {0, 0}, s3 = {0, 0};
        for (std::ptrdiff_t j = 0; j < t; ++j) {
            const Pair kj = {k[j], k[j]};
            const double* row = e + i + j;
            s0 += load(row) * kj;
            s1 += load(row + 2) * kj;
            s2 += load(row + 4) * kj;
            s3 += load(row + 6) * kj;
        }
        std::memcpy(o + i, &s0, sizeof s0);
        std::memcpy(o + i + 2, &s1, sizeof s1);
        std::memcpy(o + i + 4, &s2, sizeof s2);
        std::memcpy(o + i + 6, &s3, sizeof s3);
    }
    for (; i < len; ++i) {
        double sum = 0;
        for (std::ptrdiff_t j = 0; j < t; ++j)
            sum += e[i + j] * k[j];
        o[i] = sum;
    }
    return out;
}

std::vector<double> Derivative(const std::vector<double>& v)
{
    const size_t n = v.size();
    std::vector<double> out(n, 0.0);
    if (n < 3) // no sample has two neighbours: no slope is known
        return out;
    for (size_t i = 1; i + 1 < n; ++i)
        out[i] = (v[i + 1] - v[i - 1]) / 3.0;
    out[0] = out[1];
    out[n - 1] = out[n - 2];
    return out;
}

std::vector<double> ZeroCrossings(const std::vector<double>& v)
{
    std::vector<double> out;
    if (v.empty())
        return out;
    int prev = Sign(v[0]);
    size_t zeroStart = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        const int s = Sign(v[i]);
        if (s == prev)
            continue;
        if (s == 0)
            zeroStart = i;
        else if (prev == 0)
            out.push_back(static_cast<double>((zeroStart + i) / 2));
        else
            out.push_back(static_cast<double>(i - 1) + std::fabs(v[i - 1]) / (std::fabs(v[i - 1]) + std::fabs(v[i])));
        prev = s;
    }
    return out;
}

void Derivatives(Sampler& sampler)
{
    sampler.derivative1 = Derivative(sampler.profile);
    sampler.derivative2 = Derivative(sampler.derivative1);
    sampler.derivativesHoldScores = false;
    sampler.work.assign(sampler.profile.size(), 0.0);
}

EdgeList FindEdges(Sampler& sampler, const EdgeDetector& detector, int /*detectorIndex*/)
{
    EdgeList edges;
    const double k = std::max(sampler.profileRange[0], sampler.profileRange[1]);
    const double m = std::fabs(static_cast<double>(detector.sensitivity)) * k / 100.0;
    if (detector.kind == kDerivative) {
        if (sampler.derivativesHoldScores || sampler.derivative1.size() != sampler.profile.size())
            Derivatives(sampler);
        const double slope = SlopeThreshold(sampler);
        switch (detector.styleOrLevel) {
        case kPeak:
        case kValley:
            edges = ZeroCrossings(sampler.derivative1);
            KeepExtremes(sampler, edges, m, detector.styleOrLevel == kPeak);
            break;
        case kRising:
            edges = ZeroCrossings(sampler.derivative2);
            std::erase_if(edges, [&](double x) { return At(sampler.derivative1, x) <= slope; });
            break;
        case kFalling:
            edges = ZeroCrossings(sampler.derivative2);
            std::erase_if(edges, [&](double x) { return At(sampler.derivative1, x) >= -slope; });
            break;
        default: // no such style: nothing to find
            break;
        }
    } else if (detector.kind == kPatternMatch) {
        PatternEdges(sampler, detector, edges);
    }
    const double last = std::max(0, static_cast<int>(sampler.profile.size()) - 1);
    for (double& x : edges)
        x = std::clamp(x + detector.offset, 0.0, last);
    return edges;
}

void FindAllEdges(Sampler& sampler, const CaliperTaskData& task)
{
    sampler.dropDetectors();
    sampler.edges.clear();
    for (size_t j = 0; j < task.detectors.size(); ++j) {
        const EdgeDetector& detector = *task.detectors[j];
        sampler.detectors.emplace_back();
        sampler.detectors.back().assign(detector);
        sampler.edges.push_back(FindEdges(sampler, detector, static_cast<int>(j)));
    }
}

} // namespace clpr
