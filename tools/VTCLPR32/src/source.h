// What the caliper hands the data collector and the report generator: the
// values of a measurement on the current sampler and their statistics, the
// picture of a sampler's profile with its edges, and the text of the
// measurement and statistics tables.
#ifndef VTCLPR32_SOURCE_H
#define VTCLPR32_SOURCE_H

#include "clpr.h"

#include <optional>
#include <string>
#include <vector>

namespace clpr {

// The statistic of sub-label `which` of a measurement: 1 minimum,
// 2 maximum, 3 range, 4 mean, 5 standard deviation of the population,
// 6 sum, 7 number of values.  None for another `which`, and for 1-6 when
// there is no value.
std::optional<double> ValueStatistic(const std::vector<double>& values, int which);

// The values of the task's measurement `index` on the current sampler of
// `state`; empty without one.
std::vector<double> CurrentValues(const CaliperTaskData& task, const CaliperImageState& state, int index);

// Why measurement `index` of the task has no values on `state`, in words
// ("" when nothing it asks for is missing).
std::string MissingForMeasurement(const CaliperTaskData& task, const CaliperImageState& state, int index);

// Says one line on the error output: what the collector or the report
// asked of the caliper that is not there.
void SayMissing(const std::string& what);

// The picture of `sampler`'s profile (x: distance along the path, y: the
// profile) with a line and the detector's label at every edge, `width` x
// `height` pixels: a METAFILEPICT block (extent in HIMETRIC), null when
// it cannot be made.
HGLOBAL ProfilePicture(const Sampler& sampler, const CaliperTaskData& task, int width, int height);

// The measurement table: a line of the measurements' titles, then one line
// per value index; cells separated by tabs, `precision` decimals.
std::string MeasurementTableText(const CaliperTaskData& task, const CaliperImageState& state);
// The statistics table: a line per measurement, its title then its
// minimum, maximum, range, mean, deviation, sum and number of values.
std::string StatisticsTableText(const CaliperTaskData& task, const CaliperImageState& state);

// The handle of the registered report object, 0 before.
LONG ReportObjectHandle();

} // namespace clpr

#endif
