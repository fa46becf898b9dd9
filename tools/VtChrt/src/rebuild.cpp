// A graph chart's rebuild: the value series of its data source read into
// the chart control, the chart's style record applied, and the window
// repainted.
#include "chart.h"

#include <algorithm>

namespace chrt {

namespace {

bool set(int v)
{
    return v != CHART_UNSET;
}

bool set(const std::string& v)
{
    return v != CHART_UNSET_TEXT;
}

} // namespace

void DChart2D::RebuildChart()
{
    ChartControl& c = control();
    c.Suspend(true);
    valueRefs = SourceList(CDS_LIST_VALUE_SERIES);
    const int xMode = SourceXMode();
    c.dataLayout = xMode == 2 ? 2 : 1;
    const int n = static_cast<int>(valueRefs.size());
    c.SetSeriesCount(n);
    c.holeValue = CHART_NO_VALUE;

    // The longest series gives the shared X values.
    std::vector<int> counts(static_cast<size_t>(n));
    int longest = -1, m = 0;
    for (int i = 0; i < n; ++i) {
        counts[static_cast<size_t>(i)] = std::max(0, SourcePointCount(valueRefs[static_cast<size_t>(i)]));
        if (counts[static_cast<size_t>(i)] > m || longest < 0) {
            m = counts[static_cast<size_t>(i)];
            longest = i;
        }
    }
    // The chart's own data set is read directly, with the values its
    // answers to CDS_VALUE and CDS_X_VALUE would give; any other source is
    // asked point by point.
    ChartTask* task = Task(false);
    const ChartOwnData* own
        = source == OwnDataSource && ownData && chartId >= 0 && task && task->Find2D(chartId) == this ? ownData
                                                                                                      : nullptr;
    auto valueAt = [&](const ChartSeriesRef& ref, int k) {
        if (!own)
            return SourceValue(ref, k);
        const int h = ref.handle;
        if (h < 0 || static_cast<size_t>(h) >= own->valueSeries.size())
            return CHART_NO_VALUE;
        const std::vector<double>& v = own->valueSeries[static_cast<size_t>(h)].values;
        return static_cast<size_t>(k) < v.size() ? v[static_cast<size_t>(k)] : CHART_NO_VALUE;
    };
    auto xAt
        = [&](const ChartSeriesRef& ref, int k) { return own ? own->XValue(ref.handle, k) : SourceXValue(ref, k); };
    std::vector<double> sharedX;
    if (xMode != 2 && longest >= 0) {
        sharedX.resize(static_cast<size_t>(m));
        for (int k = 0; k < m; ++k)
            sharedX[static_cast<size_t>(k)] = xAt(valueRefs[static_cast<size_t>(longest)], k);
    }
    c.firstPoint = longest >= 0 ? std::max(0, SourceFirstPoint(valueRefs[static_cast<size_t>(longest)])) : 0;

    std::vector<double> xs, ys;
    for (int i = 0; i < n; ++i) {
        const ChartSeriesRef& ref = valueRefs[static_cast<size_t>(i)];
        const int count = counts[static_cast<size_t>(i)];
        ys.resize(static_cast<size_t>(count));
        xs.resize(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            ys[static_cast<size_t>(k)] = valueAt(ref, k);
            xs[static_cast<size_t>(k)] = xMode == 2 ? xAt(ref, k) : sharedX[static_cast<size_t>(k)];
        }
        c.SetSeries(i, xs.data(), ys.data(), count);
        c.seriesLabels[static_cast<size_t>(i)] = SourceSeriesName(ref, false);

        // The colour: the own data set's, else the source's; the style
        // fields macros set for this series over it.
        int colour = CHART_UNSET;
        if (ownData) {
            if (static_cast<size_t>(i) < ownData->valueSeries.size())
                colour = ownData->valueSeries[static_cast<size_t>(i)].colour;
        } else {
            colour = SourceColor(i, blockMode == CHRT_BLOCKS_ALL_SEPARATE ? 0 : 1);
        }
        ChartSeriesLook& look = c.looks[static_cast<size_t>(i)];
        if (set(colour))
            look.style1[1] = look.style3[1] = colour;
        if (static_cast<size_t>(i) < styleRecord.seriesStyles.size()) {
            const ChartSeriesStyle& st = styleRecord.seriesStyles[static_cast<size_t>(i)];
            if (set(st.style1Property1))
                look.style1[0] = st.style1Property1;
            if (set(st.style1Property3))
                look.style1[2] = st.style1Property3;
            if (set(st.style3Property1))
                look.style3[0] = st.style3Property1;
            if (set(st.style3Property3))
                look.style3[2] = st.style3Property3;
        }
    }

    // The axis ranges of the range settings.
    auto range = [](ChartAxisModel& a, int automatic, double lo, double hi) {
        a.minAuto = a.maxAuto = automatic != 0;
        if (!automatic) {
            a.min = lo;
            a.max = hi;
        }
    };
    range(c.x, rangeSettings.xAuto, rangeSettings.xMin, rangeSettings.xMax);
    range(c.y, rangeSettings.yAuto, rangeSettings.yMin, rangeSettings.yMax);

    // The style record's fields that are set.
    const ChartStyleRecord& r = styleRecord;
    if (set(r.chartType) && (r.chartType == 1 || r.chartType == 2 || r.chartType == 5))
        c.plotType = r.chartType;
    if (set(r.object5Property1))
        c.object5[0] = r.object5Property1;
    if (set(r.object5Property2)) {
        c.object5[1] = r.object5Property2;
        c.x.parts = c.y.parts = r.object5Property2;
    }
    const int view[3] = {r.view3dProperty1, r.view3dProperty2, r.view3dProperty3};
    for (int k = 0; k < 3; ++k)
        if (set(view[k]))
            c.view3d[k] = view[k];
    if (set(r.yAxisTitle)) {
        c.y.title = r.yAxisTitle;
        c.y.titleShown = true;
    }
    if (set(r.yAxisProperty17))
        c.y.attr17 = r.yAxisProperty17;
    if (set(r.xAxisTitle)) {
        c.x.title = r.xAxisTitle;
        c.x.titleShown = true;
    }
    if (set(r.xAxisProperty17))
        c.x.attr17 = r.xAxisProperty17;

    // Legend and header: one series names the chart, more get a legend.
    if (n == 1) {
        c.header = SourceSeriesName(valueRefs[0], true);
        c.headerShown = true;
        c.legendShown = false;
    } else if (n > 1) {
        c.headerShown = false;
        c.legendShown = true;
    }
    if (!rangeSettings.showLegend)
        c.legendShown = c.headerShown = false;

    c.Suspend(false);
    if (hwnd())
        InvalidateRect(hwnd(), nullptr, TRUE);
}

} // namespace chrt
