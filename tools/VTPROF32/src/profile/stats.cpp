// Statistics of a profile: those of one channel's samples (the histogram
// library's array statistics) and those between the two range cursors.
#include "profile.h"

#include "opxhst.h"

#include <algorithm>
#include <cmath>

namespace vtprof {

namespace {

// The sum of v[from] .. v[to - 1] in four running sums, so that the
// additions need not wait on one another.  NaN samples (of floating-point
// images) are left out, as the array statistics leave them out.
double sumOf(const double* v, size_t from, size_t to)
{
    double s[4] = {0, 0, 0, 0};
    size_t i = from;
    for (; i + 4 <= to; i += 4)
        for (size_t k = 0; k < 4; ++k)
            s[k] += v[i + k] == v[i + k] ? v[i + k] : 0.0;
    for (; i < to; ++i)
        s[0] += v[i] == v[i] ? v[i] : 0.0;
    return (s[0] + s[1]) + (s[2] + s[3]);
}

} // namespace

int StatsChannel(const ProfileRecord& record)
{
    if (record.channels < 3 || record.plotOrder.size() < 3)
        return 0;
    // A frozen curve carries its channel with 0x8000 added; its live
    // channel's samples are the ones there are.
    const int channel = record.plotOrder[2] & 0x7FFF;
    return channel < record.channels ? channel : 0;
}

void ComputeProfileStats(ProfileRecord& record)
{
    const int c = StatsChannel(record);
    const std::span<const double> v = record.Channel(c);
    record.stats = {};
    if (!v.empty())
        OpxHstArrayStats(v.data(), int(v.size()), &record.stats.sum);
    ComputeRangeStats(record, c, record.rangeStats);
}

void ComputeRangeStats(const ProfileRecord& record, int channel, ProfileRangeStats& out)
{
    out = {};
    const std::span<const double> v = record.Channel(channel);
    const int n = int(v.size());
    if (n == 0)
        return;
    // Cursors that a drag left beyond the samples are held at the ends.
    const int lo = std::clamp(std::min(record.cursorX1, record.cursorX2), 0, n - 1);
    const int hi = std::clamp(std::max(record.cursorX1, record.cursorX2), 0, n - 1);
    const double inside = sumOf(v.data(), size_t(lo), size_t(hi) + 1);
    const double outside = sumOf(v.data(), 0, size_t(lo)) + sumOf(v.data(), size_t(hi) + 1, size_t(n));
    const double total = inside + outside;
    const bool haveDistances = record.distances.size() == size_t(n);
    out.lowDistance = haveDistances ? record.distances[size_t(lo)] : 0;
    out.highDistance = haveDistances ? record.distances[size_t(hi)] : 0;
    out.area = inside;
    out.percent = total > 0 ? inside / total * 100 : 100;
    out.lowValue = v[size_t(lo)];
    out.highValue = v[size_t(hi)];
    out.low = lo;
    out.high = hi;
}

} // namespace vtprof
