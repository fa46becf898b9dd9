// The statistics table: seven rows, one statistic of every column each.
#include "datatable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vtdata {

namespace {

// What one column gathers in the pass over the rows.  The squares are
// summed about the column's first value: the same population form
// (sum of squares / n - mean^2), without the cancellation that wipes out a
// small spread about a large mean (dates, positions in a large image).
struct ColumnSums {
    int n = 0;
    double sum = 0;
    double shift = 0;
    double shiftedSum = 0;
    double shiftedSquares = 0;
    double minimum = 0;
    double maximum = 0;
};

} // namespace

bool DataTable::computeStatistics(DataTable& stats) const
{
    stats.clear();
    const int columns = columnCount();
    try {
        stats.m_rows.resize(kStatRows);
    } catch (const std::bad_alloc&) {
        ++stats.m_failedAllocations;
        return false;
    }
    for (int k = 0; k < kStatRows; ++k)
        if (!stats.insertRow(stats.makeRow(columns), k))
            return false;
    if (empty())
        return true;

    std::vector<ColumnSums> sums;
    try {
        sums.resize(static_cast<size_t>(columns));
    } catch (const std::bad_alloc&) {
        ++stats.m_failedAllocations;
        return false;
    }
    for (int r = 0; r <= m_lastRow; ++r) {
        const DataRow* each = m_rows[static_cast<size_t>(r)].get();
        if (!each)
            continue;
        const CellType* types = each->m_types;
        const DataRow::Cell* values = each->m_values;
        for (int i = 0; i < each->m_cellCount; ++i) {
            double v;
            switch (types[i]) {
            case CellType::Int16:
                v = values[i].int16;
                break;
            case CellType::Int32:
                v = values[i].int32;
                break;
            case CellType::Single:
            case CellType::Double:
                v = values[i].real;
                break;
            default:
                continue;
            }
            ColumnSums& c = sums[static_cast<size_t>(i)];
            if (c.n == 0) {
                c.shift = v;
                c.minimum = v;
                c.maximum = v;
            }
            ++c.n;
            c.sum += v;
            const double d = v - c.shift;
            c.shiftedSum += d;
            c.shiftedSquares += d * d;
            c.minimum = std::min(c.minimum, v);
            c.maximum = std::max(c.maximum, v);
        }
    }

    const DataRow* last = row(m_lastRow);
    const int blocks = (last ? last->block() : blockOfRow(m_lastRow)) + 1;
    for (int i = 0; i < columns; ++i) {
        const ColumnSums& c = sums[static_cast<size_t>(i)];
        if (c.n == 0)
            continue;
        const double mean = c.sum / c.n;
        const double shiftedMean = c.shiftedSum / c.n;
        const double variance = c.shiftedSquares / c.n - shiftedMean * shiftedMean;
        stats.row(kStatMinimum)->setDouble(i, c.minimum);
        stats.row(kStatMaximum)->setDouble(i, c.maximum);
        stats.row(kStatMean)->setDouble(i, mean);
        stats.row(kStatDeviation)->setDouble(i, variance > 0 ? std::sqrt(variance) : 0.0);
        stats.row(kStatSum)->setDouble(i, c.sum);
        stats.row(kStatCount)->setInt32(i, c.n);
        stats.row(kStatBlocks)->setInt16(i, static_cast<int16_t>(blocks));
    }
    return true;
}

} // namespace vtdata
