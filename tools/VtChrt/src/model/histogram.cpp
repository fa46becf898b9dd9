// The bins of a histogram and the thinning of X axis texts.
#include "model/histogram.h"

#include <algorithm>
#include <cmath>

namespace chrt {

BinRule MakeBinRule(double min, double max, int bins)
{
    BinRule r;
    r.min = min;
    r.max = max;
    // At least one bin, which keeps the division by count and the vector sizes valid in the
    // functions below.
    r.count = bins > 0 ? bins : 1;
    const double w = max - min;
    r.width = w > 0.0 ? w : 0.1; // also for a NaN width
    return r;
}

void WidenRange(const double* values, size_t n, double& lo, double& hi)
{
    // The incoming values take part in the comparison, so the caller must seed them; with n = 0
    // they come back unchanged. Infinities are not skipped.
    double l = lo, h = hi;
    for (size_t i = 0; i < n; ++i) {
        const double v = values[i];
        if (v == 1.23e-12 || std::isnan(v))
            continue;
        l = v < l ? v : l;
        h = v > h ? v : h;
    }
    lo = l;
    hi = h;
}

std::vector<double> BinCentres(const BinRule& r)
{
    std::vector<double> c(static_cast<size_t>(r.count));
    // With min 0, width 10 and 5 bins the centres are 1, 3, 5, 7 and 9.
    for (int i = 0; i < r.count; ++i)
        c[static_cast<size_t>(i)] = r.min + (i + 0.5) * r.width / r.count;
    return c;
}

void CountIntoBins(const BinRule& r, const double* values, size_t n, int64_t* counts)
{
    for (size_t i = 0; i < n; ++i) {
        const int b = BinOf(r, values[i]);
        if (b >= 0)
            ++counts[b];
    }
}

void SortIntoBins(const BinRule& r, const double* values, size_t n, std::vector<std::vector<int>>& bins)
{
    std::vector<int64_t> counts(static_cast<size_t>(r.count), 0);
    CountIntoBins(r, values, n, counts.data());
    bins.resize(static_cast<size_t>(r.count));
    for (int k = 0; k < r.count; ++k) {
        // Lists left from an earlier call are emptied, so the result never mixes two data sets.
        bins[static_cast<size_t>(k)].clear();
        bins[static_cast<size_t>(k)].reserve(static_cast<size_t>(counts[static_cast<size_t>(k)]));
    }
    // Indices are stored as int, so filling stops at INT32_MAX values.
    const size_t last = std::min(n, static_cast<size_t>(INT32_MAX));
    for (size_t i = 0; i < last; ++i) {
        const int b = BinOf(r, values[i]);
        if (b >= 0)
            bins[static_cast<size_t>(b)].push_back(static_cast<int>(i));
    }
}

int PointLabelStep(int count, int width)
{
    if (width <= 0)
        width = 1;
    // 100 points on 400 pixels give 800 / 400 + 1 = 3. The factor 8.0 makes this floating-point,
    // so a large count cannot overflow.
    const double s = std::trunc(8.0 * count / width + 1.0);
    // The upper bound is tested before the cast, as converting a larger double to int is
    // undefined; a negative count ends at 1.
    return s >= 1.0 ? (s < 2147483647.0 ? static_cast<int>(s) : 2147483647) : 1;
}

void ThinPointLabels(std::vector<std::string>& labels, int step)
{
    if (step < 1)
        step = 1;
    // Label 0 is kept. A label already turned into "." still counts as not empty for its
    // successor, so with step 3 the texts at 0, 3 and 6 remain.
    for (size_t i = 1; i < labels.size(); ++i)
        if (!labels[i - 1].empty() && !labels[i].empty() && i % static_cast<size_t>(step) != 0)
            labels[i] = ".";
}

} // namespace chrt
