// The population-density table: counts and areas of the sites and of the
// background turned into densities.  Header-only and free of any window or
// set, so that the arithmetic can be checked on its own.
//
//   std::vector<float> t = popdens::buildTable({3, 2}, {100, 50}, 5, 850);
//   t[popdens::kColumns * popdens::kMeanRow + popdens::kRawColumn]  // 2.5 / 75
//
// Layout: N + 4 rows of 4 singles, row by row.  Rows 0..N-1 the sites, then
// mean, total, background and grand total; columns count, area, raw density
// (count / area, 0 where the area is not above 0) and corrected density
// (raw - background density; 0 in the background row).  Sums are taken in
// double precision from 32-bit counts, so many objects never wrap.
#ifndef VTBLOB32_POPDENS_H
#define VTBLOB32_POPDENS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace blob::popdens {

inline constexpr int kColumns = 4;
inline constexpr int kSummaryRows = 4;
inline constexpr int kMaxSites = 500;
inline constexpr int kCountColumn = 0, kAreaColumn = 1, kRawColumn = 2, kCorrectedColumn = 3;
// Summary rows after the N site rows.
inline constexpr int kMeanRow = 0, kTotalRow = 1, kBackgroundRow = 2, kGrandTotalRow = 3;

inline double density(double count, double area)
{
    return area > 0 ? count / area : 0.0;
}

// counts[i], areas[i]: site i summed over the ranges; the background's
// count and area.  counts and areas have the same size N >= 1.
inline std::vector<float> buildTable(const std::vector<int64_t>& counts, const std::vector<double>& areas,
    int64_t backgroundCount, double backgroundArea)
{
    const size_t n = counts.size() < areas.size() ? counts.size() : areas.size();
    std::vector<float> table((n + kSummaryRows) * kColumns, 0.0f);
    const double b = density(static_cast<double>(backgroundCount), backgroundArea);
    double sumCount = 0, sumArea = 0;
    auto put = [&](size_t row, double count, double area, double raw, double corrected) {
        float* r = &table[row * kColumns];
        r[kCountColumn] = static_cast<float>(count);
        r[kAreaColumn] = static_cast<float>(area);
        r[kRawColumn] = static_cast<float>(raw);
        r[kCorrectedColumn] = static_cast<float>(corrected);
    };
    for (size_t i = 0; i < n; ++i) {
        const double c = static_cast<double>(counts[i]), a = areas[i];
        sumCount += c;
        sumArea += a;
        const double raw = density(c, a);
        put(i, c, a, raw, raw - b);
    }
    const double meanCount = n ? sumCount / static_cast<double>(n) : 0.0;
    const double meanArea = n ? sumArea / static_cast<double>(n) : 0.0;
    const double meanRaw = density(meanCount, meanArea);
    put(n + kMeanRow, meanCount, meanArea, meanRaw, meanRaw - b);
    const double totalRaw = density(sumCount, sumArea);
    put(n + kTotalRow, sumCount, sumArea, totalRaw, totalRaw - b);
    put(n + kBackgroundRow, static_cast<double>(backgroundCount), backgroundArea, b, 0.0);
    const double grandCount = sumCount + static_cast<double>(backgroundCount), grandArea = sumArea + backgroundArea;
    const double grandRaw = density(grandCount, grandArea);
    put(n + kGrandTotalRow, grandCount, grandArea, grandRaw, grandRaw - b);
    return table;
}

} // namespace blob::popdens

#endif // VTBLOB32_POPDENS_H
