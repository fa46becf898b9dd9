// Regular ticks by the nice-number rule.
//
// The step is kept as a mantissa (1, 2 or 5) and a power of ten, and every
// tick is computed from its integer index as index x mantissa scaled by the
// power of ten (a division for negative powers, which are exact for the
// powers a double holds).  Stepping by adding the step would drift (0.1
// added seven times is not 0.7) and, for a range far from zero and narrow,
// could stop advancing at all; here the count is known before the first
// tick is written.
#include "graph_internal.h"

#include <cmath>

namespace ksgrph {
namespace {

struct Nice {
    double mantissa; // 1, 2, 5 or 10 (times a factor for huge spans)
    int exponent;
};

Nice nice(double x, bool round)
{
    int e = static_cast<int>(std::floor(std::log10(x)));
    double f = x / std::pow(10.0, e);
    // log10 of an exact power of ten may come out a hair low or high.
    if (f >= 10.0) {
        f /= 10.0;
        ++e;
    } else if (f < 1.0) {
        f *= 10.0;
        --e;
    }
    double m;
    if (round)
        m = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
    else
        m = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
    if (m == 10) {
        m = 1;
        ++e;
    }
    return {m, e};
}

// In two factors, so that 2 x 10^308 / 7 does not pass through infinity.
double value(const Nice& n)
{
    const int half = n.exponent / 2;
    return n.mantissa * std::pow(10.0, half) * std::pow(10.0, n.exponent - half);
}

// index x step, exact where the result is representable.
double tickAt(double index, const Nice& step)
{
    const double units = index * step.mantissa;
    return step.exponent >= 0 ? units * std::pow(10.0, step.exponent) : units / std::pow(10.0, -step.exponent);
}

// v / step, snapped to a whole number when rounding noise is all that
// keeps it from one.
double inSteps(double v, const Nice& step)
{
    const double q = step.exponent >= 0 ? v / (step.mantissa * std::pow(10.0, step.exponent))
                                        : v * std::pow(10.0, -step.exponent) / step.mantissa;
    const double r = std::nearbyint(q);
    const double ulp = std::nextafter(std::fabs(q), HUGE_VAL) - std::fabs(q);
    return std::fabs(q - r) <= 4 * ulp ? r : q;
}

} // namespace

int regularTicks(double a, double b, int k, double* table)
{
    if (k < 1)
        k = 1;
    if (a > b) {
        const double t = a;
        a = b;
        b = t;
    }
    if (!std::isfinite(a) || !std::isfinite(b)) {
        if (!std::isfinite(a) && !std::isfinite(b))
            return 0;
        table[0] = table[1] = std::isfinite(a) ? a : b;
        return 1;
    }
    double span = b - a;
    double factor = 1.0;
    if (!std::isfinite(span)) { // both ends near the largest double
        span = b / 2 - a / 2;
        factor = 2.0;
    }
    if (!(span > 0) || std::nextafter(a, b) == b) {
        table[0] = table[1] = a;
        return 1;
    }
    const Nice first = nice(span, false);
    const Nice step = nice(value(Nice {first.mantissa * factor / k, first.exponent}), true);
    const double lo = std::floor(inSteps(a, step));
    const double hi = std::ceil(inSteps(b, step));
    // Ticks lo .. hi and the first one beyond hi, at most GR_MAX_TICKS.
    const double wanted = std::fmin(hi - lo + 2, static_cast<double>(GR_MAX_TICKS));
    int n = 0;
    for (int i = 0; i < static_cast<int>(wanted); ++i) {
        const double t = tickAt(lo + i, step);
        if (!std::isfinite(t) || (n > 0 && t <= table[n - 1]))
            continue; // indices too large to tell apart give no second tick at one place
        table[n++] = t;
    }
    for (int i = 0; i < n; ++i)
        table[n + i] = table[i];
    return n;
}

} // namespace ksgrph
