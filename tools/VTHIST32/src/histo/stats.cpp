// The statistics of a channel's counts and the statistics between the two
// range cursors.
#include "histo.h"

#include "opxhst.h"

#include <algorithm>

namespace vthist {

void ChannelStats(const HistogramRecord& record, int channel, HistogramStats& out)
{
    // Cleared first, so that each early return below leaves zeros and not the figures of an
    // earlier count.
    out = {};
    const std::span<const double> k = record.PlainChannel(channel);
    if (k.empty() || record.binValues.size() < k.size())
        return;
    double rec[OPXHST_STAT_RECORD] = {};
    if (OpxHstPlaneStats(k.data(), record.binValues.data(), int(k.size()), rec) != 0)
        return;
    out.sum = rec[OPXHST_STAT_COUNT];
    out.minimum = rec[OPXHST_STAT_LOW];
    out.maximum = rec[OPXHST_STAT_HIGH];
    out.stdDev = rec[OPXHST_STAT_STDDEV];
    out.mean = rec[OPXHST_STAT_MEAN];
}

void ChannelRangeStats(const HistogramRecord& record, int channel, HistogramRangeStats& out)
{
    out = {};
    const std::span<const double> k = record.PlainChannel(channel);
    if (k.empty() || record.binValues.size() < k.size())
        return;
    const int32_t last = int32_t(k.size()) - 1;
    auto [a, b] = SortCursorPair(record.cursors);
    // Clamping after sorting keeps a <= b and makes both valid indexes, even if the cursors date
    // from a larger bin count.
    a = std::clamp(a, 0, last);
    b = std::clamp(b, 0, last);
    double area = 0, rest = 0;
    // One pass gives both the area and the total: counts 1, 2, 3, 4 with cursors on bins 1 and 2
    // give area 5, rest 5 and 50 percent.
    for (int32_t i = 0; i <= last; ++i)
        (i >= a && i <= b ? area : rest) += k[size_t(i)];
    out.area = area;
    out.percent = area + rest > 0 ? 100 * area / (area + rest) : 100;
    out.x1Value = record.binValues[size_t(a)];
    out.x2Value = record.binValues[size_t(b)];
    out.countX1 = k[size_t(a)];
    out.countX2 = k[size_t(b)];
    out.x1Bin = a;
    out.x2Bin = b;
}

// Call it after ComputeHistogram, as SetBinCount does. Switching the cumulative view needs no new
// call, since the plain counts stay the same.
void ComputeHistogramStats(HistogramRecord& record)
{
    ChannelStats(record, record.statsChannel, record.stats);
    ChannelRangeStats(record, record.statsChannel, record.rangeStats);
}

} // namespace vthist
