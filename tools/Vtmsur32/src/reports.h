// The report objects of the measurement tool and of the distance tool, as
// the report interface (VTRPT32, reached by module name) asks them, and the
// distance tool's data set "Distances" of the data collector.
//
// Measurement tool: "MeasurementGrid", "FeatureGrid" and "StatisticsGrid",
// the text of the window's tables.  Distance tool: "DistanceGrid" (name and
// length of every distance) and "StatisticsGrid" (the lengths' statistics).
#ifndef VTMSUR32_REPORTS_H
#define VTMSUR32_REPORTS_H

#include "distances.h"
#include "vtproto/datacollector.h"
#include "vtrpt32.h"

#include <cstdint>
#include <array>
#include <string>
#include <vector>

namespace vtmsur {

// A grid's text (cells separated by tabs, lines ended by CR and/or LF) as
// a report takes it: at most widths.size() cells a line; the cells of a
// column 10 pixels wide or less left out; every cell but the last shown
// one of its line padded with blanks to its column's longest text (in
// characters, at least 3) and followed by a tab; the line ends kept.
std::string ReportGridText(const std::string& gridText, const std::vector<int32_t>& widths);

// The measurement tool's object, registered once: false (tried again at
// the next start) when the report interface is not there or refuses it.
bool RegisterMeasurementReport();
// What the measurement tool's handler answers.
HGLOBAL AnswerMeasurementReport(const RptObjRequest* request);

// The distance tool's text of "DistanceGrid" or "StatisticsGrid" (empty for
// another name, or without distances).
std::string DistanceReportText(const std::string& requested, const DistanceList& list);
// What the distance tool's handler answers for the distances given (null:
// the distance tool has no task).
HGLOBAL AnswerDistanceReport(const RptObjRequest* request, const DistanceList* list);

// The distance tool's report object and data set, registered once each
// (the distance task calls this when it starts).
bool RegisterDistanceReport();
void RegisterDistanceCollector();
// The request code of a feature's outline points (no descriptor), in both
// data sets.
inline constexpr int32_t kOutlineCode = static_cast<int32_t>(0xEE645F74u);
// The sizes both data sets give under `r.code`, for `rows` features and
// `frames` (0 or 1) measurement frames: 0 the feature count, 1 a value
// column (one statistic with a sub-index), 2 the names, 3 the frame,
// kOutlineCode the outline points.  1, or 0 for another code.
LONG SourceSizes(DataCollectorRequest& r, uint16_t rows, uint16_t frames);
// What the distance tool's data-collector handler answers for the
// distances given (null: no task).
LONG AnswerDistanceCollector(LONG type, DataCollectorRequest* request, const DistanceList* list);
// A distance was made: the collector takes the data set again.
void DistancesChanged();
// The statistics of the lengths: 1 minimum, 2 maximum, 3 range, 4 mean,
// 5 standard deviation (of the population), 6 sum, 7 number (0 unused;
// all 0 without distances).
std::array<double, 8> DistanceStatistics(const DistanceList& list);

} // namespace vtmsur

#endif // VTMSUR32_REPORTS_H
