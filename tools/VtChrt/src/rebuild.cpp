// A graph chart's rebuild: the value series of its data source read into
// the chart control, the chart's style record applied, and the window
// repainted.
#include "chart.h"

#include <algorithm>
#include <string>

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

// What a draw asks of the source for the series the chart keeps: the X
// mode, each series' count, the X values (one shared axis read along the
// longest series unless every series has its own) and the values.  Nothing
// with no series; nothing about names, colours or lists, which only a
// rebuild reads again.
void DChart2D::ReadPoints()
{
    ChartControl& c = control();
    const std::vector<ChartSeriesRef> refs = valueRefs;
    const int n = static_cast<int>(refs.size());
    c.SetSeriesCount(n);
    c.holeValue = CHART_NO_VALUE;
    if (n == 0)
        return;
    const int xMode = SourceXMode();
    c.dataLayout = xMode == 2 ? 2 : 1;

    // A source's counts are its own: together they are read no further
    // than kMaxChartPoints (a kept-points count of a billion makes every
    // series of an own data set answer a billion points, nearly all
    // missing), and the chart says once that it shows less.
    std::vector<int> counts(static_cast<size_t>(n));
    int longest = 0, m = 0;
    long long left = kMaxChartPoints;
    for (int i = 0; i < n; ++i) {
        const int asked = std::max(0, SourcePointCount(refs[static_cast<size_t>(i)]));
        counts[static_cast<size_t>(i)] = static_cast<int>(std::min<long long>(asked, left));
        left -= counts[static_cast<size_t>(i)];
        if (counts[static_cast<size_t>(i)] < asked && !m_saidCut) {
            m_saidCut = true;
            SayOnOutput(task().MainWindow(),
                "Charts: chart " + std::to_string(chartId) + " shows only the first " + std::to_string(kMaxChartPoints)
                    + " points of its series together.");
        }
        if (counts[static_cast<size_t>(i)] > m) {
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
    if (xMode != 2) {
        sharedX.resize(static_cast<size_t>(m));
        for (int k = 0; k < m; ++k)
            sharedX[static_cast<size_t>(k)] = xAt(refs[static_cast<size_t>(longest)], k);
    }
    std::vector<double> xs, ys;
    for (int i = 0; i < n; ++i) {
        const ChartSeriesRef& ref = refs[static_cast<size_t>(i)];
        const int count = counts[static_cast<size_t>(i)];
        ys.resize(static_cast<size_t>(count));
        xs.resize(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            ys[static_cast<size_t>(k)] = valueAt(ref, k);
            xs[static_cast<size_t>(k)] = xMode == 2 ? xAt(ref, k) : sharedX[static_cast<size_t>(k)];
        }
        c.SetSeries(i, xs.data(), ys.data(), count);
    }
}

// A rebuild: the block buttons asked again (a source's data may have come
// in blocks since), the value series listed, their points read, then each
// series' colour and name.
void DChart2D::RebuildChart()
{
    ChartControl& c = control();
    c.Suspend(true);
    RefreshBlockButtons();
    valueRefs = SourceList(CDS_LIST_VALUE_SERIES);
    // A notice the source sends while it is asked waits for the end of
    // this rebuild (OnUpdate).
    const std::vector<ChartSeriesRef> refs = valueRefs;
    const int n = static_cast<int>(refs.size());
    ReadPoints();

    std::string firstName;
    for (int i = 0; i < n; ++i) {
        const ChartSeriesRef& ref = refs[static_cast<size_t>(i)];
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
        // One name a series: the legend's label, and with one series the
        // header, which adds the block word of the chart's mode.
        c.seriesLabels[static_cast<size_t>(i)] = SourceSeriesName(ref, false);
        if (i == 0)
            firstName = c.seriesLabels[0];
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
        c.header = firstName + BlockWord();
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

std::string DChart2D::SeriesName(int i, bool, bool ySide)
{
    const std::vector<ChartSeriesRef>& refs = ySide ? effY : effX;
    if (i < 0 || static_cast<size_t>(i) >= refs.size())
        return {};
    return SourceSeriesName(refs[static_cast<size_t>(i)], false);
}

} // namespace chrt
