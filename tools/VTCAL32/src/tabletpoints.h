// The step tablet's numbers: the known values typed for its steps, the
// order of the steps against them, and the curve points (measured level,
// known value) a calibration is built from.
#ifndef VTCAL32_TABLETPOINTS_H
#define VTCAL32_TABLETPOINTS_H

#include <string>
#include <utility>
#include <vector>

namespace vtcal {

// A known value as typed: non-empty, at most 31 characters of digits,
// blanks, "+", "-", "." and "E"/"e", read as a decimal number; false (and
// `value` untouched) for any other text.
bool ParseKnownValue(const std::string& text, double& value);

// The known values of the first `count` texts up to the first invalid one.
std::vector<double> LeadingKnownValues(const std::vector<std::string>& texts, int count);

// Whether the measured values fall as the known values rise: the pairs
// (measured[i], known[i]) for the known values given, sorted by known value,
// compared last against first.  False with fewer than two.
bool MeasuredFallsWithKnown(const std::vector<double>& measured, const std::vector<double>& known);

// The steps ordered to the transmissive setting: when the known values
// given disagree with it, the positions and the measured values are
// reversed (true).  Nothing changes without known values.
bool OrderTabletSteps(
    std::vector<int>& positions, std::vector<double>& measured, const std::vector<double>& known, bool transmissive);

// Why the points cannot be built.
inline constexpr int kTabletPointsOk = 0;
inline constexpr int kTabletPointsTooFew = 1;   // fewer than two steps
inline constexpr int kTabletPointsNotValid = 2; // the levels do not rise along the known values

// The curve points (input measured, output known) of a calibration, ordered
// by known value (descending when transmissive); the upper half is made
// rising and the flat ends (saturated steps) are cut to one pair each.
int TabletCurvePoints(const std::vector<double>& measured, const std::vector<double>& known, bool transmissive,
    std::vector<std::pair<double, double>>& points);

} // namespace vtcal

#endif // VTCAL32_TABLETPOINTS_H
