// Statistics of histograms, arrays and areas.
#include "scan.h"
#include "vtimg/exportguard.h"

using namespace opxhst;

namespace {

// One pass gathers the sums, bounds and mode, a second finds the median. LOW and HIGH are the
// values of the first and last filled bins, so they are the smallest and largest values when
// binValues ascends.
template<typename C> int histogramStats(const C* counts, const double* binValues, int bins, double* rec)
{
    if (!counts || !rec || bins < 1)
        return COR_ERR_BAD_PARAMETER;
    auto value = [&](int i) { return binValues ? binValues[i] : double(i); };
    // Starting modeCount at -1 lets an empty first bin take the mode, and the strict comparison
    // below leaves a tie with the lower bin.
    double total = 0, sum = 0, sumSq = 0, modeCount = -1;
    int low = -1, high = -1, mode = 0;
    for (int i = 0; i < bins; ++i) {
        const double n = double(counts[i]);
        if (n > 0) {
            if (low < 0)
                low = i;
            high = i;
        }
        if (n > modeCount) {
            modeCount = n;
            mode = i;
        }
        total += n;
        sum += n * value(i);
        sumSq += n * value(i) * value(i);
    }
    for (int k = 0; k < OPXHST_STAT_RECORD; ++k)
        rec[k] = 0;
    // An empty histogram is a success with a zeroed record. Past this point some bin had a
    // positive count, so low and high are valid indices.
    if (total <= 0)
        return 0;
    const double mean = sum / total;
    double half = 0;
    int median = 0;
    for (int i = 0; i < bins; ++i) {
        half += double(counts[i]);
        // This is the lower median: for values 2, 2, 3, 7 the running count at bin 2 is 2, and 2 x
        // 2 >= 4 stops there.
        if (half * 2 >= total) {
            median = i;
            break;
        }
    }
    rec[OPXHST_STAT_COUNT] = total;
    rec[OPXHST_STAT_LOW] = value(low);
    rec[OPXHST_STAT_HIGH] = value(high);
    // Rounding can take the difference slightly below 0 when the values are nearly equal; the
    // clamp keeps sqrt from returning NaN.
    rec[OPXHST_STAT_STDDEV] = std::sqrt(std::max(sumSq / total - mean * mean, 0.0));
    rec[OPXHST_STAT_MEAN] = mean;
    rec[OPXHST_STAT_MEDIAN] = value(median);
    rec[OPXHST_STAT_MODE] = value(mode);
    rec[OPXHST_STAT_SUM] = sum;
    return 0;
}

template<typename C> int fiveOfHistogram(const C* counts, int bins, double* five)
{
    double rec[OPXHST_STAT_RECORD];
    if (!five)
        return COR_ERR_BAD_PARAMETER;
    // A failed call returns before five is touched.
    if (const int rc = histogramStats(counts, static_cast<const double*>(nullptr), bins, rec); rc != 0)
        return rc;
    five[OPXHST_FIVE_SUM] = rec[OPXHST_STAT_SUM];
    five[OPXHST_FIVE_MIN] = rec[OPXHST_STAT_LOW];
    five[OPXHST_FIVE_MAX] = rec[OPXHST_STAT_HIGH];
    five[OPXHST_FIVE_STDDEV] = rec[OPXHST_STAT_STDDEV];
    five[OPXHST_FIVE_MEAN] = rec[OPXHST_STAT_MEAN];
    return 0;
}

vtimg::Status areaMoments(CORAREA area, Moments& m, bool withSums)
{
    AreaView a;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s;
    // Bilevel samples are bits, so they go through bitMoments, which gathers sums whatever
    // withSums says.
    if (a.type == IMC_BILEVEL)
        m = bitMoments(a);
    else
        m = vtimg::visitPixelType(a.type, [&](auto px) { return momentsOf<decltype(px)>(a, withSums); });
    return vtimg::Status::ok();
}

} // namespace

VT_EXPORT int OpxHstStats(const DWORD* counts, int bins, double* record)
{
    return histogramStats(counts, static_cast<const double*>(nullptr), bins, record);
}

VT_EXPORT int OpxHstPlaneStats(const double* counts, const double* binValues, int bins, double* record)
{
    return histogramStats(counts, binValues, bins, record);
}

VT_EXPORT int OpxHstStatsInt(const int* counts, int bins, double* five)
{
    return fiveOfHistogram(counts, bins, five);
}

VT_EXPORT int OpxHstStatsDouble(const double* counts, int bins, double* five)
{
    return fiveOfHistogram(counts, bins, five);
}

VT_EXPORT int OpxHstArrayStats(const double* values, int count, double* five)
{
    if (!five)
        return COR_ERR_BAD_PARAMETER;
    // Cleared before the input is checked, so the -1 returns below leave zeros behind.
    for (int k = 0; k < 5; ++k)
        five[k] = 0;
    if (!values || count < 1)
        return -1;
    // NaN entries are no values, wherever they stand.
    double sum = 0, lo = std::numeric_limits<double>::infinity(), hi = -lo;
    int64_t n = 0;
    for (int i = 0; i < count; ++i) {
        if (std::isnan(values[i]))
            continue;
        sum += values[i];
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
        ++n;
    }
    if (n == 0)
        return -1;
    const double mean = sum / double(n);
    // The second pass sums squared deviations from the known mean, which loses less precision than
    // subtracting two large sums. For 1, -3, 5, 1 the mean is 1 and sq is 32, so the deviation is
    // sqrt(8).
    double sq = 0;
    for (int i = 0; i < count; ++i)
        if (!std::isnan(values[i]))
            sq += (values[i] - mean) * (values[i] - mean);
    five[OPXHST_FIVE_SUM] = sum;
    five[OPXHST_FIVE_MIN] = lo;
    five[OPXHST_FIVE_MAX] = hi;
    five[OPXHST_FIVE_STDDEV] = std::sqrt(sq / double(n));
    five[OPXHST_FIVE_MEAN] = mean;
    return 0;
}

VT_EXPORT int OpxHstAreaStats(CORAREA area, double* six)
try {
    if (!six)
        return COR_ERR_BAD_PARAMETER;
    Moments m;
    if (vtimg::Status s = areaMoments(area, m, true); !s)
        return s.code();
    // Cleared after the measuring has succeeded, so an error leaves six as it was. An area without
    // samples returns 0 with zeros, where OpxHstArrayStats returns -1.
    for (int k = 0; k < 6; ++k)
        six[k] = 0;
    if (m.samples == 0)
        return 0;
    // The mean runs over samples, not pixels: a three-channel pixel adds three samples here but
    // one to six[5].
    const double mean = m.sum / double(m.samples);
    six[0] = m.min;
    six[1] = m.max;
    six[2] = mean;
    six[3] = std::sqrt(std::max(m.sumSq / double(m.samples) - mean * mean, 0.0));
    six[4] = m.sum;
    six[5] = double(m.pixels);
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxHstFloatRange(CORAREA area, double* two)
try {
    if (!two)
        return COR_ERR_BAD_PARAMETER;
    Moments m;
    if (vtimg::Status s = areaMoments(area, m, false); !s)
        return s.code();
    // Without samples m still holds its starting infinities, which must not reach the caller.
    two[0] = m.samples ? m.min : 0;
    two[1] = m.samples ? m.max : 0;
    return 0;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
