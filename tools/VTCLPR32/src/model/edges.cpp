// Smoothing, derivatives and the edges each detector finds on a profile.
#include "caliper.h"
#include "smoothkernels.h"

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

// Two doubles to a vector: SSE2 on the x86-64 baseline, lane by lane the
// same arithmetic as the plain loops, so every value rounds alike.
typedef double Pair __attribute__((vector_size(16)));

inline Pair LoadPair(const double* at)
{
    Pair v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Rule D of `v` (n values) into `out` (not `v`) for 1 <= from <= i < to
// <= n - 1: (v[i+1] - v[i-1]) / 3, by the processor's widest kernel.
inline void DerivativeRange(const double* __restrict v, size_t from, size_t to, double* __restrict out)
{
    smoothKernels().derive(v, from, to, out);
}

// The ends of rule D: copies of their neighbours; all zero below three
// values, where no sample has two neighbours and no slope is known.
void DerivativeEnds(size_t n, double* out)
{
    if (n < 3) {
        std::fill(out, out + n, 0.0);
        return;
    }
    out[0] = out[1];
    out[n - 1] = out[n - 2];
}

void DerivativeInto(const double* __restrict v, size_t n, double* __restrict out)
{
    if (n >= 3)
        DerivativeRange(v, 1, n - 1, out);
    DerivativeEnds(n, out);
}

// derivative1 = D(values), derivative2 = D(derivative1), in the sampler's
// own arrays (grown only when a longer profile needs it).
void DerivativesOf(Sampler& sampler, const std::vector<double>& values)
{
    const size_t n = values.size();
    sampler.derivative1.resize(n);
    sampler.derivative2.resize(n);
    DerivativeInto(values.data(), n, sampler.derivative1.data());
    DerivativeInto(sampler.derivative1.data(), n, sampler.derivative2.data());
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

// Whether the eight values from `at` all have the sign `sign` (as Sign
// gives it: a NaN counts 0).
bool AllOfSign(const double* at, int sign)
{
    const Pair zero = {0, 0};
    using Lanes = decltype(zero < zero); // -1 where true, else 0
    const Lanes want = {sign, sign};
    auto signs = [&](const double* x) {
        const Pair values = LoadPair(x);
        return (values < zero) - (values > zero);
    };
    const Lanes off = (signs(at) != want) | (signs(at + 2) != want) | (signs(at + 4) != want) | (signs(at + 6) != want);
    return (off[0] | off[1]) == 0;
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

    DerivativesOf(sampler, score);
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
    std::vector<double> out = profile;
    SmoothInPlace(out, kernel);
    return out;
}

void SmoothInPlace(std::vector<double>& values, const std::vector<double>& kernel)
{
    ProfileSmoothing smoothing(kernel, values.size(), values.data());
    if (smoothing.in() != values.data())
        std::copy(values.begin(), values.end(), smoothing.in());
    smoothing.finish();
}

ProfileSmoothing::ProfileSmoothing(const std::vector<double>& kernel, size_t length, double* out)
    : m_kernel(kernel.data())
    , m_taps(static_cast<std::ptrdiff_t>(kernel.size()))
    , m_half(m_taps / 2)
    , m_length(static_cast<std::ptrdiff_t>(length))
    , m_out(out)
{
    if (m_taps <= 1 || m_length == 0) {
        m_taps = 0; // nothing to smooth: the values are the result
        m_in = out;
        return;
    }
    // The values widened by their mirrored ends, kept from call to call:
    // every sampler's profile is smoothed on each evaluation.
    thread_local std::vector<double> widened;
    widened.resize(static_cast<size_t>(m_length + m_taps - 1));
    m_ext = widened.data();
    m_in = m_ext + m_half;
}

void ProfileSmoothing::alsoDerive(double* first, double* second)
{
    m_first = first;
    m_second = second;
}

void ProfileSmoothing::mirrorStart()
{
    for (std::ptrdiff_t i = 0; i < m_half; ++i)
        m_ext[i] = m_in[Mirrored(i - m_half, m_length)];
    m_started = true;
}

void ProfileSmoothing::ready(size_t count)
{
    const auto r = static_cast<std::ptrdiff_t>(count);
    if (m_taps == 0) {
        m_done = r;
    } else {
        if (!m_started) {
            // The start's mirror is the values 1 to half (a shorter profile
            // folds more than once and waits for all its values).
            if (m_half >= m_length || r <= m_half)
                return;
            mirrorStart();
        }
        // Output i reads the values up to i + taps - 1 - half.
        const std::ptrdiff_t known = r - (m_taps - 1 - m_half);
        const SmoothKernels& kernels = smoothKernels();
        const std::ptrdiff_t to = m_done + (known - m_done) / kernels.block * kernels.block;
        if (to > m_done) {
            kernels.convolve(m_ext, m_done, to, m_kernel, m_taps, m_out);
            m_done = to;
        }
    }
    derive();
}

void ProfileSmoothing::derive()
{
    if (!m_first)
        return;
    // The first derivative at i needs the results i - 1 and i + 1, the
    // second the first's alike.
    const std::ptrdiff_t first = std::min(m_done - 1, m_length - 1);
    if (first > m_firstDone) {
        DerivativeRange(m_out, static_cast<size_t>(m_firstDone), static_cast<size_t>(first), m_first);
        m_firstDone = first;
        m_first[0] = m_first[1]; // its start, which the second reads
    }
    const std::ptrdiff_t second = std::min(m_firstDone - 1, m_length - 1);
    if (second > m_secondDone) {
        DerivativeRange(m_first, static_cast<size_t>(m_secondDone), static_cast<size_t>(second), m_second);
        m_secondDone = second;
    }
}

void ProfileSmoothing::finish()
{
    if (m_taps != 0) {
        if (!m_started)
            mirrorStart();
        for (std::ptrdiff_t i = m_half + m_length; i < m_length + m_taps - 1; ++i)
            m_ext[i] = m_in[Mirrored(i - m_half, m_length)];
        smoothKernels().convolve(m_ext, m_done, m_length, m_kernel, m_taps, m_out);
    }
    m_done = m_length;
    if (!m_first)
        return;
    // With every result known the inner samples' slopes are complete; the
    // first derivative's ends are copied before the second reads them.
    derive();
    const auto n = static_cast<size_t>(m_length);
    DerivativeEnds(n, m_first);
    if (n >= 3)
        DerivativeRange(m_first, static_cast<size_t>(m_secondDone), n - 1, m_second);
    DerivativeEnds(n, m_second);
}

std::vector<double> Derivative(const std::vector<double>& v)
{
    std::vector<double> out(v.size());
    DerivativeInto(v.data(), v.size(), out.data());
    return out;
}

std::vector<double> ZeroCrossings(const std::vector<double>& v)
{
    std::vector<double> out;
    if (v.empty())
        return out;
    const size_t n = v.size();
    const double* p = v.data();
    int prev = Sign(p[0]);
    size_t zeroStart = 0;
    for (size_t i = 1; i < n;) {
        // A smoothed profile keeps its sign over long runs: eight values
        // of the previous sign are passed at once.
        if (i + 8 <= n && AllOfSign(p + i, prev)) {
            i += 8;
            continue;
        }
        for (const size_t end = std::min(n, i + 8); i < end; ++i) {
            const int s = Sign(p[i]);
            if (s == prev)
                continue;
            if (s == 0)
                zeroStart = i;
            else if (prev == 0)
                out.push_back(static_cast<double>((zeroStart + i) / 2));
            else
                out.push_back(
                    static_cast<double>(i - 1) + std::fabs(p[i - 1]) / (std::fabs(p[i - 1]) + std::fabs(p[i])));
            prev = s;
        }
    }
    return out;
}

void Derivatives(Sampler& sampler)
{
    DerivativesOf(sampler, sampler.profile);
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
