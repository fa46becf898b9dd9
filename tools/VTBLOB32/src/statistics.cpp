// The statistics of one measurement over the counted objects: of one range
// from the object-set library, or of all ranges combined.
#include "blob.h"

#include <algorithm>
#include <cmath>

namespace blob {

int Statistics(const CountState* record, OPXBLB_STATS& out, int id, int cls, int range, LONG* pair)
{
    out = OPXBLB_STATS {};
    if (pair)
        pair[0] = pair[1] = 0;
    if (!record)
        return 0;
    if (range >= 0) {
        if (range >= kRanges || !validSet(record->sets[range]))
            return 0;
        const LONG n = OpxBlbMeasStats(record->sets[range], &out, id, cls);
        if (n > 0 && pair)
            pair[0] = pair[1] = range;
        return n > 0 ? static_cast<int>(n) : 0;
    }
    // All ranges: counts, sums and the sums of squares (mean^2 + sd^2,
    // weighted by the count) add up; the first contributing range sets the
    // extremes, later ones replace them only when strictly beyond.
    LONG total = 0;
    int contributing = 0;
    double sum = 0.0, squares = 0.0;
    OPXBLB_STATS combined {};
    LONG minRange = 0, maxRange = 0;
    const int ranges = std::min<int>(std::max<LONG>(record->rangeCount, 0), kRanges);
    for (int r = 0; r < ranges; ++r) {
        if (!validSet(record->sets[r]))
            continue;
        OPXBLB_STATS s {};
        const LONG m = OpxBlbMeasStats(record->sets[r], &s, id, cls);
        if (m <= 0)
            continue;
        total += m;
        sum += s.sum;
        squares += (static_cast<double>(s.mean) * s.mean + static_cast<double>(s.stddev) * s.stddev) * m;
        if (contributing == 0) {
            combined = s;
            minRange = maxRange = r;
        } else {
            if (s.min < combined.min) {
                combined.min = s.min;
                combined.minIndex = s.minIndex;
                minRange = r;
            }
            if (s.max > combined.max) {
                combined.max = s.max;
                combined.maxIndex = s.maxIndex;
                maxRange = r;
            }
        }
        ++contributing;
    }
    if (contributing == 0)
        return 0;
    if (contributing > 1) {
        const double mean = sum / total;
        const double variance = squares / total - mean * mean;
        combined.range = combined.max - combined.min;
        combined.sum = static_cast<float>(sum);
        combined.mean = static_cast<float>(mean);
        combined.stddev = variance > 0.0 ? static_cast<float>(std::sqrt(variance)) : 0.0f;
        combined.count = total;
    }
    out = combined;
    if (pair) {
        pair[0] = minRange;
        pair[1] = maxRange;
    }
    return static_cast<int>(total);
}

} // namespace blob
