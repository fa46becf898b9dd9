// A 2D chart's content: the series its measurement choices and block mode
// make, read from the data source into the chart control as a graph, a
// histogram or a scatter plot; the markers on selected values; the X
// axis texts; the legend and header; and the predefined chart types.
#include "chart.h"

#include "model/histogram.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

const char* predefinedName(int type)
{
    static const char* const kNames[] = {"CHARTTYPE_PLOT2D", "CHARTTYPE_AREA2D", "CHARTTYPE_BAR2D", "CHARTTYPE_PLOT3D",
        "CHARTTYPE_AREA3D", "CHARTTYPE_BAR3D"};
    return type >= 0 && type <= 5 ? kNames[type] : nullptr;
}

// Item data of the measurement boxes besides measurement numbers.
constexpr int kLabelObject = -2; // no label measurement
constexpr int kAllMeasurements = -3;
constexpr int kSelectedMeasurements = -4;

// The chosen list of a box's item data `d` over the source list `S`, with
// the box's index list.  Choosing one measurement or all of them replaces
// the index list; choosing the selected ones keeps it; choosing nothing
// (or a number the list does not have) chooses nothing and keeps it, so a
// selection made before the data came is not lost.
std::vector<ChartSeriesRef> choose(int d, const std::vector<ChartSeriesRef>& S, std::vector<int>& index)
{
    std::vector<ChartSeriesRef> chosen;
    const int size = static_cast<int>(S.size());
    if (d >= 0 && d < size) {
        chosen.push_back(S[static_cast<size_t>(d)]);
        index = {d};
    } else if (d == kSelectedMeasurements) {
        for (int i : index)
            if (i >= 0 && i < size)
                chosen.push_back(S[static_cast<size_t>(i)]);
    } else if (d == kAllMeasurements) {
        chosen = S;
        index.resize(S.size());
        for (int i = 0; i < size; ++i)
            index[static_cast<size_t>(i)] = i;
    }
    return chosen;
}

// ---- Markers ----

// All removed but the first, which stays hidden as the pattern the next
// markers copy.
void removeAllMarkers(ChartControl& c)
{
    if (c.markers.size() > 1)
        c.markers.resize(1);
    if (!c.markers.empty())
        c.markers[0].shown = false;
}

// A marker at (series s, point p), both counted from 1: a selection marker
// (count < 0, a filled blue dot) or a count marker showing `count`.
void addMarker(ChartControl& c, int s, int p, long long count)
{
    ChartControl::Marker m;
    if (!c.markers.empty()) {
        const ChartControl::Marker& pattern = c.markers.front();
        m.font = pattern.font;
        m.text = pattern.text;
        m.colour1 = pattern.colour1;
        m.colour2 = pattern.colour2;
        m.border1 = pattern.border1;
        m.border2 = pattern.border2;
        m.member12 = pattern.member12;
    } else if (count < 0) {
        m.member12 = 0;
        m.text = "l";
        m.font = "Wingdings";
        m.colour2 = 0xFF0000;
    } else {
        m.colour1 = 0xFF0000;
        m.colour2 = 0xFFFFFF;
        m.border2 = 3;
    }
    m.shown = true;
    m.attach = 2;
    m.series = s;
    m.point = p;
    if (count >= 0)
        m.text = std::to_string(count);
    c.markers.push_back(std::move(m));
}

// ---- Reading the series ----

// What a build reads of its series.  The chart's own data set is read
// directly, with the values its answers to CDS_VALUE, CDS_X_VALUE and
// CDS_IS_SELECTED would give; any other source is asked point by point.
// Counts are the source's own: together they are read no further than
// kMaxChartPoints (a kept-points count of a billion makes every series of
// an own data set answer a billion points, nearly all missing).
class Reader {
public:
    explicit Reader(DChart2D& chart)
        : m_chart(chart)
    {
        ChartTask* task = Task(false);
        if (chart.source == OwnDataSource && chart.ownData && chart.chartId >= 0 && task
            && task->Find2D(chart.chartId) == &chart)
            m_own = chart.ownData;
    }
    bool cut = false;

    int count(const ChartSeriesRef& ref)
    {
        const int asked = std::max(0, m_chart.SourcePointCount(ref));
        const int n = static_cast<int>(std::min<long long>(asked, m_left));
        m_left -= n;
        cut = cut || n < asked;
        return n;
    }
    // The own data set's values of a series, null for another source.
    const std::vector<double>* ownValues(const ChartSeriesRef& ref) const
    {
        const int h = ref.handle;
        if (!m_own || h < 0 || static_cast<size_t>(h) >= m_own->valueSeries.size())
            return m_own ? &m_empty : nullptr;
        return &m_own->valueSeries[static_cast<size_t>(h)].values;
    }
    double value(const ChartSeriesRef& ref, int k) const
    {
        if (const std::vector<double>* v = ownValues(ref))
            return static_cast<size_t>(k) < v->size() ? (*v)[static_cast<size_t>(k)] : CHART_NO_VALUE;
        return m_chart.SourceValue(ref, k);
    }
    double xValue(const ChartSeriesRef& ref, int k) const
    {
        return m_own ? m_own->XValue(ref.handle, k) : m_chart.SourceXValue(ref, k);
    }
    bool selected(const ChartSeriesRef& ref, int k) const
    {
        if (!m_own)
            return m_chart.SourceIsSelected(ref, k);
        const int h = ref.handle;
        if (h < 0 || static_cast<size_t>(h) >= m_own->valueSeries.size())
            return false;
        const std::vector<uint8_t>& s = m_own->valueSeries[static_cast<size_t>(h)].selected;
        return static_cast<size_t>(k) < s.size() && (s[static_cast<size_t>(k)] & 1u);
    }
    // The first `n` values of a series.
    void values(const ChartSeriesRef& ref, int n, std::vector<double>& out) const
    {
        out.resize(static_cast<size_t>(n));
        if (const std::vector<double>* v = ownValues(ref)) {
            const size_t have = std::min(v->size(), out.size());
            std::copy(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(have), out.begin());
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(have), out.end(), CHART_NO_VALUE);
            return;
        }
        for (int k = 0; k < n; ++k)
            out[static_cast<size_t>(k)] = m_chart.SourceValue(ref, k);
    }
    bool own() const { return m_own != nullptr; }

private:
    DChart2D& m_chart;
    const ChartOwnData* m_own = nullptr;
    long long m_left = DChart2D::kMaxChartPoints;
    const std::vector<double> m_empty;
};

// The effective list of a chosen list by the block mode: the chosen list
// itself, or in the modes of one series per block (or per object) the
// block references of its first entry.
std::vector<ChartSeriesRef> effective(DChart2D& chart, const std::vector<ChartSeriesRef>& chosen)
{
    if (chart.blockMode != CHRT_BLOCKS_ALL_SEPARATE && chart.blockMode != CHRT_BLOCKS_ALL_SEP_BY_VAL)
        return chosen;
    if (chosen.empty())
        return {};
    return chart.SourceList(CDS_LIST_PARTS, &chosen.front());
}

// ---- The common set-up of n series ----

// The series count and the looks of added series (like the last existing
// one); with `full` also each series' colour and style, the hole value,
// the axis ranges and the style record.
void setUpSeries(DChart2D& chart, int n, bool full)
{
    ChartControl& c = chart.control();
    const size_t styles = c.looks.size();
    if (n > 0) {
        c.SetSeriesCount(n);
        c.firstPoint = 1;
    } else {
        // One series whose first point lies past its points: nothing drawn.
        c.SetSeriesCount(1);
        c.SetPointCount(0, 0);
        c.firstPoint = 2;
    }
    if (styles > 0)
        for (size_t s = styles; s < c.looks.size(); ++s) {
            c.looks[s].style1[0] = c.looks[styles - 1].style1[0];
            c.looks[s].style3[0] = c.looks[styles - 1].style3[0];
            c.looks[s].style3[2] = c.looks[styles - 1].style3[2];
        }
    if (!full)
        return;
    for (int w = 0; w < n; ++w) {
        int colour = CHART_UNSET;
        if (chart.ownData) {
            if (static_cast<size_t>(w) < chart.ownData->valueSeries.size())
                colour = chart.ownData->valueSeries[static_cast<size_t>(w)].colour;
        } else {
            colour = chart.SourceColor(w, chart.blockMode == CHRT_BLOCKS_ALL_SEPARATE ? 0 : 1);
        }
        ChartSeriesLook& look = c.looks[static_cast<size_t>(w)];
        if (set(colour))
            look.style1[1] = look.style3[1] = colour;
        if (static_cast<size_t>(w) < chart.styleRecord.seriesStyles.size()) {
            const ChartSeriesStyle& st = chart.styleRecord.seriesStyles[static_cast<size_t>(w)];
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
    c.holeValue = CHART_NO_VALUE;

    auto range = [](ChartAxisModel& a, int automatic, double lo, double hi) {
        if (automatic) {
            a.minAuto = a.maxAuto = true;
        } else {
            a.minAuto = false;
            a.min = lo;
            a.maxAuto = true;
            a.max = hi;
            a.maxAuto = false;
        }
    };
    const ChartRangeSettings& rs = chart.rangeSettings;
    range(c.x, rs.xAuto, rs.xMin, rs.xMax);
    range(c.y, rs.yAuto, rs.yMin, rs.yMax);

    const ChartStyleRecord& r = chart.styleRecord;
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
}

// The width of the plot area in pixels: as last painted, else the chart
// area less the usual margins.
int plotWidth(DChart2D& chart)
{
    const ChartControl::Geometry& g = chart.control().geometry();
    if (g.valid)
        return g.plot.right - g.plot.left + 1;
    const RECT r = chart.ChartRect();
    return std::max(1, static_cast<int>(r.right - r.left) - 2 - 60);
}

// ---- The builds ----

void buildGraph(DChart2D& chart, Reader& rd, bool full)
{
    ChartControl& c = chart.control();
    const std::vector<ChartSeriesRef> refs = chart.effX;
    const int n = static_cast<int>(refs.size());
    std::vector<int> counts(refs.size());
    int o = -1, m = 0;
    for (int i = 0; i < n; ++i) {
        counts[static_cast<size_t>(i)] = rd.count(refs[static_cast<size_t>(i)]);
        if (o < 0 || counts[static_cast<size_t>(i)] > m) {
            o = i;
            m = counts[static_cast<size_t>(i)];
        }
    }
    const int u = n > 0 ? chart.SourceXMode() : 0; // no series: no layout to choose
    c.dataLayout = u == 2 ? 2 : 1;
    setUpSeries(chart, n, full);
    const int first = o >= 0 ? chart.SourceFirstPoint(refs[static_cast<size_t>(o)]) : 0;
    std::vector<double> sharedX;
    if (u != 2 && o >= 0) {
        sharedX.resize(static_cast<size_t>(m));
        for (int k = 0; k < m; ++k)
            sharedX[static_cast<size_t>(k)] = rd.xValue(refs[static_cast<size_t>(o)], k);
    }
    removeAllMarkers(c);
    std::vector<double> xs, ys;
    for (int i = 0; i < n; ++i) {
        const ChartSeriesRef& ref = refs[static_cast<size_t>(i)];
        const int count = counts[static_cast<size_t>(i)];
        ys.resize(static_cast<size_t>(count));
        xs.resize(static_cast<size_t>(u == 2 ? count : 0));
        if (rd.own()) {
            rd.values(ref, count, ys);
            for (int k = 0; k < count && u == 2; ++k)
                xs[static_cast<size_t>(k)] = rd.xValue(ref, k);
            for (int k = 0; k < count; ++k)
                if (rd.selected(ref, k))
                    addMarker(c, i + 1, k + 1, -1);
        } else {
            for (int k = 0; k < count; ++k) {
                if (u == 2)
                    xs[static_cast<size_t>(k)] = rd.xValue(ref, k);
                ys[static_cast<size_t>(k)] = rd.value(ref, k);
                if (rd.selected(ref, k))
                    addMarker(c, i + 1, k + 1, -1);
            }
        }
        c.SetSeries(i, u == 2 ? xs.data() : sharedX.data(), ys.data(), count);
    }
    // Points dropped before the first: the X axis spans the data exactly.
    double lo = 0, hi = 0;
    if (first > 0 && c.DataRange(true, lo, hi)) {
        c.x.minAuto = c.x.maxAuto = false;
        c.x.min = lo;
        c.x.max = hi;
    }
    if (o < 0)
        return;

    // The X axis texts: numbers, or the texts of the label measurement.
    c.x.pointLabels.clear();
    const int label = chart.measChoice2;
    if (label == kLabelObject) {
        c.x.attr19 = 0;
        c.x.attr18 = 1;
    } else if (label >= 0 && static_cast<size_t>(label) < chart.labelRefs.size()) {
        c.x.attr19 = 1;
        c.x.attr18 = 2;
        const ChartSeriesRef& of = refs[static_cast<size_t>(o)];
        const ChartSeriesRef& labelRef = chart.labelRefs[static_cast<size_t>(label)];
        const int count = counts[static_cast<size_t>(o)];
        const int step = PointLabelStep(count, plotWidth(chart));
        std::vector<std::string>& texts = c.x.pointLabels;
        texts.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::string t = chart.SourceValueText(of, i, labelRef);
            if (i > 0 && !texts.back().empty() && !t.empty() && i % step != 0)
                t = ".";
            texts.push_back(std::move(t));
        }
    }
}

void buildHistogram(DChart2D& chart, Reader& rd, bool full)
{
    ChartControl& c = chart.control();
    const std::vector<ChartSeriesRef> refs = chart.effX;
    const size_t n = refs.size();
    // The values of each series: the own data set's own arrays, or read.
    std::vector<std::vector<double>> read(n);
    std::vector<const double*> data(n);
    std::vector<size_t> sizes(n);
    for (size_t i = 0; i < n; ++i) {
        if (const std::vector<double>* own = rd.ownValues(refs[i])) {
            // Counted where they lie: no more than the set holds (the rest
            // of a count is missing values), so no limit is needed.
            const int count = std::max(0, chart.SourcePointCount(refs[i]));
            data[i] = own->data();
            sizes[i] = std::min(own->size(), static_cast<size_t>(count));
        } else {
            rd.values(refs[i], rd.count(refs[i]), read[i]);
            data[i] = read[i].data();
            sizes[i] = read[i].size();
        }
    }
    ChartRangeSettings& rs = chart.rangeSettings;
    if (rs.xAuto) {
        double lo = 1e32, hi = -1e32;
        for (size_t i = 0; i < n; ++i)
            WidenRange(data[i], sizes[i], lo, hi);
        rs.xMin = lo;
        rs.xMax = hi;
    }
    const BinRule rule = MakeBinRule(rs.xMin, rs.xMax, chart.bins);
    chart.binCentres = BinCentres(rule);
    removeAllMarkers(c);
    chart.binAll.assign(n, {});
    chart.binSelected.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        SortIntoBins(rule, data[i], sizes[i], chart.binAll[i]);
        std::vector<std::vector<int>>& sel = chart.binSelected[i];
        sel.assign(static_cast<size_t>(rule.count), {});
        const size_t last = std::min(sizes[i], static_cast<size_t>(INT32_MAX));
        for (size_t j = 0; j < last; ++j) {
            const int b = BinOf(rule, data[i][j]);
            if (b >= 0 && rd.selected(refs[i], static_cast<int>(j)))
                sel[static_cast<size_t>(b)].push_back(static_cast<int>(j));
        }
    }
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < rule.count; ++k) {
            const size_t s = chart.binSelected[i][static_cast<size_t>(k)].size();
            if (s > 0)
                addMarker(c, static_cast<int>(i) + 1, k + 1, static_cast<long long>(s));
        }
    c.dataLayout = 1;
    setUpSeries(chart, static_cast<int>(n), full);
    std::vector<double> ys(static_cast<size_t>(rule.count));
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < rule.count; ++k)
            ys[static_cast<size_t>(k)] = static_cast<double>(chart.binAll[i][static_cast<size_t>(k)].size());
        c.SetSeries(static_cast<int>(i), chart.binCentres.data(), ys.data(), rule.count);
    }
}

void buildScatter(DChart2D& chart, Reader& rd, bool full)
{
    ChartControl& c = chart.control();
    const std::vector<ChartSeriesRef> xRefs = chart.effX, yRefs = chart.effY;
    // A pair for every X that has a Y (and none without either side); the
    // pairs' points are read no further than kMaxChartPoints together.
    const size_t pairs = std::min(xRefs.size(), yRefs.size());
    c.dataLayout = 2;
    std::vector<int> counts(pairs);
    for (size_t i = 0; i < pairs; ++i) {
        const int cx = std::max(0, chart.SourcePointCount(xRefs[i]));
        const int cy = std::max(0, chart.SourcePointCount(yRefs[i]));
        counts[i] = std::min(cx, cy);
    }
    setUpSeries(chart, static_cast<int>(pairs), full);
    removeAllMarkers(c);
    long long left = DChart2D::kMaxChartPoints;
    std::vector<double> xs, ys;
    for (size_t i = 0; i < pairs; ++i) {
        const int m = static_cast<int>(std::min<long long>(counts[i], left));
        left -= m;
        rd.cut = rd.cut || m < counts[i];
        const int b = static_cast<int>(i) + 1;
        if (rd.own()) {
            rd.values(xRefs[i], m, xs);
            rd.values(yRefs[i], m, ys);
            for (int k = 0; k < m; ++k)
                if (rd.selected(xRefs[i], k))
                    addMarker(c, b, k + 1, -1);
        } else {
            xs.resize(static_cast<size_t>(m));
            ys.resize(static_cast<size_t>(m));
            for (int k = 0; k < m; ++k) {
                xs[static_cast<size_t>(k)] = rd.value(xRefs[i], k);
                ys[static_cast<size_t>(k)] = rd.value(yRefs[i], k);
                if (rd.selected(xRefs[i], k))
                    addMarker(c, b, k + 1, -1);
            }
        }
        c.SetSeries(static_cast<int>(i), xs.data(), ys.data(), m);
    }
}

// Graph and histogram: one series names the chart; more get a legend (and
// in the modes of one series per block or object the first one's name
// heads the chart).
void legendAndHeader(DChart2D& chart)
{
    ChartControl& c = chart.control();
    const size_t n = chart.effX.size();
    if (n == 0) {
        // Nothing drawn, nothing to name: no lone legend entry.
        c.legendShown = false;
        return;
    }
    std::fill(c.seriesLabels.begin(), c.seriesLabels.end(), std::string());
    const bool perBlock = chart.blockMode == CHRT_BLOCKS_ALL_SEPARATE || chart.blockMode == CHRT_BLOCKS_ALL_SEP_BY_VAL;
    if (n == 1) {
        c.header = chart.SourceSeriesName(chart.effX.front(), true);
        c.headerShown = true;
        c.legendShown = false;
    } else {
        if (perBlock)
            c.header = chart.SourceSeriesName(chart.effX.front(), true);
        c.headerShown = perBlock;
        c.legendShown = true;
        for (size_t i = 0; i < n && i < c.seriesLabels.size(); ++i)
            c.seriesLabels[i] = chart.SeriesName(static_cast<int>(i), false, false);
    }
    if (!chart.rangeSettings.showLegend)
        c.legendShown = c.headerShown = false;
}

void scatterTitlesAndLegend(DChart2D& chart)
{
    ChartControl& c = chart.control();
    const bool named = chart.rangeSettings.showLegend != 0;
    c.x.attr20 = 2;
    c.x.title = named && !chart.effX.empty() ? chart.SourceSeriesName(chart.effX.front(), true) : std::string();
    c.x.titleShown = !c.x.title.empty();
    c.y.attr20 = 2;
    c.y.attr17 = 2;
    c.y.title = named && !chart.chosenY.empty() ? chart.SourceSeriesName(chart.chosenY.front(), true) : std::string();
    c.y.titleShown = !c.y.title.empty();
    std::fill(c.seriesLabels.begin(), c.seriesLabels.end(), std::string());
    const size_t n = std::min(chart.effX.size(), chart.effY.size());
    if (n <= 1) {
        c.legendShown = false;
    } else {
        c.legendShown = true;
        for (size_t i = 0; i < n && i < c.seriesLabels.size(); ++i)
            c.seriesLabels[i] = chart.SeriesName(static_cast<int>(i), false, false);
    }
    if (!named)
        c.legendShown = c.headerShown = false;
}

void build(DChart2D& chart, Reader& rd, bool full)
{
    switch (chart.chartType) {
    case CHRT_TYPE_HIST:
        buildHistogram(chart, rd, full);
        break;
    case CHRT_TYPE_SCAT:
        buildScatter(chart, rd, full);
        break;
    default:
        buildGraph(chart, rd, full);
        break;
    }
}

} // namespace

void DChart2D::sayPointsCut()
{
    if (m_saidCut)
        return;
    m_saidCut = true;
    SayOnOutput(task().MainWindow(),
        "Charts: chart " + std::to_string(chartId) + " shows only the first " + std::to_string(kMaxChartPoints)
            + " points of its series together.");
}

// Notice reason 2: the points of the series the last rebuild chose read
// again (values, selections, bins, markers and X axis texts); no list,
// name, colour or style.
void DChart2D::ReadPoints()
{
    Reader rd(*this);
    build(*this, rd, false);
    if (rd.cut)
        sayPointsCut();
}

// The full rebuild: the block buttons asked again (a source's data may
// have come in blocks since), the measurement lists, the chosen and the
// effective series, then the chart's content built with drawing suspended.
void DChart2D::RebuildChart()
{
    ChartControl& c = control();
    RefreshBlockButtons();
    valueRefs = SourceList(CDS_LIST_VALUE_SERIES);
    if (chartType == CHRT_TYPE_GRAPH)
        labelRefs = SourceList(CDS_LIST_LABEL_SERIES);
    else
        labelRefs.clear();
    chosenX = choose(measChoice1, valueRefs, selectedMeasurements);
    chosenY = chartType == CHRT_TYPE_GRAPH ? choose(measChoice2, labelRefs, chosenYIndex)
        : chartType == CHRT_TYPE_SCAT      ? choose(measChoice2, valueRefs, chosenYIndex)
                                           : std::vector<ChartSeriesRef> {};
    effX = effective(*this, chosenX);
    effY = chartType == CHRT_TYPE_SCAT ? effective(*this, chosenY) : std::vector<ChartSeriesRef> {};
    if (chartType != CHRT_TYPE_HIST) {
        binCentres.clear();
        binAll.clear();
        binSelected.clear();
    }

    c.Suspend(true);
    c.scatter = chartType == CHRT_TYPE_SCAT;
    Reader rd(*this);
    build(*this, rd, true);
    if (chartType == CHRT_TYPE_SCAT)
        scatterTitlesAndLegend(*this);
    else
        legendAndHeader(*this);
    c.Suspend(false);
    if (rd.cut)
        sayPointsCut();
    if (hwnd())
        InvalidateRect(hwnd(), nullptr, TRUE);
}

std::string DChart2D::SeriesName(int i, bool withBlockNumber, bool ySide)
{
    const std::vector<ChartSeriesRef>& refs = ySide ? effY : effX;
    if (i < 0 || static_cast<size_t>(i) >= refs.size())
        return {};
    const ChartSeriesRef& ref = refs[static_cast<size_t>(i)];
    if (blockMode == CHRT_BLOCKS_ALL_SEPARATE || blockMode == CHRT_BLOCKS_ALL_SEP_BY_VAL) {
        char word[64];
        std::snprintf(word, sizeof word, Text(blockMode == CHRT_BLOCKS_ALL_SEPARATE ? 5522 : 5523).c_str(), i + 1);
        return withBlockNumber ? SourceSeriesName(ref, true) + " " + word : std::string(word);
    }
    return SourceSeriesName(ref, true);
}

int DChart2D::ThreeDDepth() const
{
    if (effX.empty() || chartType == CHRT_TYPE_SCAT)
        return 0;
    if (chartType != CHRT_TYPE_HIST)
        return 10;
    const int p = static_cast<int>(binCentres.size());
    return std::max(3, p <= 0 ? 70 : 70 / p + 1);
}

// A predefined chart type on the chart control: the plot type of the first
// plot and the 3D view, then the chart rebuilt and the statement recorded;
// any other type only rebuilds.
void ApplyPredefinedType(DChart2D& chart, int type)
{
    ChartControl& control = chart.control();
    const char* name = predefinedName(type);
    if (name) {
        // The chart-type menu checks the type the chart has, however it
        // came (a menu item or a macro).
        chart.predefinedType = type;
        control.Suspend(true);
        control.plotType = type % 3 == 0 ? 1 : type % 3 == 1 ? 5 : 2;
        if (type <= 2) {
            control.view3d[0] = 0;
        } else {
            control.view3d[0] = chart.ThreeDDepth();
            control.view3d[1] = 45;
            control.view3d[2] = 30;
        }
        control.Suspend(false);
    }
    chart.OnUpdate(CHART_UPDATE_CONTENTS);
    if (name)
        PfxRecordFunction("VtChrt2DSet(%d,CHRT_PREDEF_TYPE,0,%s)", chart.chartId, name);
}

} // namespace chrt
