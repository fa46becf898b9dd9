// The step tablet's numbers: known values, step order and curve points.
#include "tabletpoints.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>

namespace vtcal {
namespace {

constexpr size_t kKnownValueMax = 31;

// (measured, known) pairs sorted by known value, ascending or descending;
// equal known values keep their order.
std::vector<std::pair<double, double>> sortedPairs(
    const std::vector<double>& measured, const std::vector<double>& known, bool descending)
{
    std::vector<std::pair<double, double>> pairs;
    // Measured values without a known value, or the reverse, are left out: five measured and three
    // known values give three pairs.
    const size_t n = std::min(measured.size(), known.size());
    for (size_t i = 0; i < n; ++i)
        pairs.emplace_back(measured[i], known[i]);
    std::stable_sort(pairs.begin(), pairs.end(),
        [descending](const auto& a, const auto& b) { return descending ? a.second > b.second : a.second < b.second; });
    return pairs;
}

} // namespace

// The character test comes before strtod because strtod would also take "inf", "nan", hexadecimal
// numbers and leading tabs. "1e3 " gives 1000, while "1.5 2" fails on the digit after the blank.
bool ParseKnownValue(const std::string& text, double& value)
{
    if (text.empty() || text.size() > kKnownValueMax)
        return false;
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '+' || c == '-' || c == '.' || c == 'E'
                || c == 'e'))
            return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // Text such as "  " or "+-" passes the character test but holds no number.
    if (end == begin)
        return false;
    // Only blanks may follow the number.
    for (const char* p = end; *p; ++p)
        if (*p != ' ')
            return false;
    value = v;
    return true;
}

// Reading stops at the first invalid text instead of skipping it, so that value i still belongs to
// step i. "0.1", "", "0.3" give just 0.1.
std::vector<double> LeadingKnownValues(const std::vector<std::string>& texts, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count && i < static_cast<int>(texts.size()); ++i) {
        double v = 0;
        if (!ParseKnownValue(texts[static_cast<size_t>(i)], v))
            break;
        values.push_back(v);
    }
    return values;
}

bool MeasuredFallsWithKnown(const std::vector<double>& measured, const std::vector<double>& known)
{
    const auto pairs = sortedPairs(measured, known, false);
    // Only the two ends are compared. Measured 200, 120, 40 with known 0.1, 0.5, 0.9 gives 40 <
    // 200, so true; equal ends give false.
    return pairs.size() >= 2 && pairs.back().first < pairs.front().first;
}

bool OrderTabletSteps(
    std::vector<int>& positions, std::vector<double>& measured, const std::vector<double>& known, bool transmissive)
{
    if (known.empty() || measured.empty())
        return false;
    // A transmissive tablet is expected to fall. Measured 40, 120, 200 with known 0.1, 0.5, 0.9
    // rises, so it is turned into 200, 120, 40; the known values stay in their order.
    if (MeasuredFallsWithKnown(measured, known) == transmissive)
        return false;
    std::reverse(positions.begin(), positions.end());
    std::reverse(measured.begin(), measured.end());
    return true;
}

int TabletCurvePoints(const std::vector<double>& measured, const std::vector<double>& known, bool transmissive,
    std::vector<std::pair<double, double>>& points)
{
    // Cleared first, so that a failure leaves no points of an earlier call.
    points.clear();
    if (std::min(measured.size(), known.size()) < 2)
        return kTabletPointsTooFew;
    std::vector<std::pair<double, double>> pairs = sortedPairs(measured, known, transmissive);
    const size_t n = pairs.size();
    // The levels must rise along the order.
    double rise = 0;
    // The differences add up to the last level minus the first, so dips in between do not matter
    // here: 10, 50, 40, 90 gives 80. The negated test below also refuses a NaN.
    for (size_t i = 1; i < n; ++i)
        rise += pairs[i].first - pairs[i - 1].first;
    if (!(rise > 0))
        return kTabletPointsNotValid;
    // The upper half rises; the pair below the middle is held to it.
    const size_t middle = n / 2;
    // Levels 10, 60, 50, 45, 90 have their middle at 50: 45 is raised to 50, then the 60 before
    // the middle is lowered to 50. The result is 10, 50, 50, 50, 90. Pairs further down are left
    // as measured.
    for (size_t i = middle + 1; i < n; ++i)
        pairs[i].first = std::max(pairs[i].first, pairs[i - 1].first);
    if (middle >= 1 && pairs[middle].first < pairs[middle - 1].first)
        pairs[middle - 1].first = pairs[middle].first;
    // Flat ends (steps beyond the levels the image holds) keep one pair.
    size_t first = 0, last = n - 1;
    // The innermost pair of each flat end is kept: 5, 5, 30, 80, 255, 255 becomes 5, 30, 80, 255
    // with the known values of the second and the fifth pair.
    while (first + 1 < n && pairs[first + 1].first == pairs[first].first)
        ++first;
    while (last > first && pairs[last - 1].first == pairs[last].first)
        --last;
    if (last <= first)
        return kTabletPointsNotValid;
    points.assign(
        pairs.begin() + static_cast<std::ptrdiff_t>(first), pairs.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    return kTabletPointsOk;
}

} // namespace vtcal
