// The bins of a chart's histogram and the texts of its X axis: plain
// functions over arrays of values, no window.
//
// The bin rule: n equal bins from `min` of width w = (max - min) / n each
// (w the whole range's width; 0.1 when the range is not positive; n 1 when
// not positive).  A value's bin is trunc(n (v - min) / w), the last bin for
// v == max; a value below min or whose bin lies past the last is skipped,
// and so is the no-value marker (CHART_NO_VALUE) and anything not a number.
#ifndef VTCHRT_HISTOGRAM_H
#define VTCHRT_HISTOGRAM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chrt {

struct BinRule {
    double min = 0.0, max = 0.0;
    double width = 0.1; // of the whole range
    int count = 1;
};

// The rule for `bins` bins over min..max.
BinRule MakeBinRule(double min, double max, int bins);

// The bin of `v`, -1 when it is skipped.
inline int BinOf(const BinRule& r, double v)
{
    if (v == 1.23e-12 || !(v >= r.min))
        return -1;
    if (v == r.max)
        return r.count - 1;
    const double f = r.count * (v - r.min) / r.width;
    return f < r.count ? static_cast<int>(f) : -1; // also NaN and infinities
}

// `lo` and `hi` widened to the smallest and the largest of `n` values,
// no-value markers and values that are not numbers left out.
void WidenRange(const double* values, size_t n, double& lo, double& hi);

// The centre of each bin: min + (i + 0.5) w / n.
std::vector<double> BinCentres(const BinRule& r);

// The counts of `n` values added to counts[0 .. r.count - 1]; one pass.
void CountIntoBins(const BinRule& r, const double* values, size_t n, int64_t* counts);

// Per bin the indices of the values that fall into it, in value order
// (the bins' lists sized exactly: one counting pass, then one filling).
void SortIntoBins(const BinRule& r, const double* values, size_t n, std::vector<std::vector<int>>& bins);

// Point labels of an X axis: one label per point, thinned so that texts
// do not crowd a plot `width` pixels wide: step = trunc(8 count / width
// + 1), at least 1; the text of point i becomes "." when i is not a
// multiple of the step and both it and the label before are not empty.
int PointLabelStep(int count, int width);
void ThinPointLabels(std::vector<std::string>& labels, int step);

} // namespace chrt

#endif // VTCHRT_HISTOGRAM_H
