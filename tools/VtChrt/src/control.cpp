// The chart control: the chart's model (what the library sets and reads)
// and its drawing with KSGRPH32.
//
// Series and points are counted from 0 here.  With data layout 1 every
// series is drawn against the X values of series 0 (its own when series 0
// is shorter); with layout 2 each against its own.  A value equal to the hole value is not drawn: the line
// breaks there.
//
// Big series.  When a line series has more points than the plot area has
// pixel columns, KSGRPH32 is not handed every point: the paint first lays
// the graph out (a paint that draws nothing) to learn the plot area, then
// reduces each run of points that fall into one pixel column to the points
// KSGRPH32's own polyline reduction keeps (the first, the lowest, the
// highest and the last), worked out with the graph's own value-to-pixel
// arithmetic, so the picture is the one all points would give.
//
// Scatter charts.  A scatter chart's control (plot type 1, data layout 2)
// draws each point as KSGRPH32's scattergram marker, with no lines.  Many
// points are reduced first, per series, with the same arithmetic: points
// that fall on one pixel draw one marker, and a marker whose every pixel
// other markers of its series also paint is left out (a count of the
// markers over each pixel: a marker is dropped only while each of its
// pixels keeps another), so the picture is the one all points would give.
//
// On top of the graph the control draws its markers (a filled dot for a
// selected value, a number on white in a frame for a histogram bin's count
// of selected values) and, when the X axis shows point labels, their texts
// under the plot in place of the axis' numbers.
#include "appearance.h"
#include "chart.h"

#include "ksgrph32.h"
#include "vtbase/safefile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace chrt {

namespace {

// Series colours when a look gives none (0 or unset).
constexpr COLORREF kPalette[] = {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 160, 0), RGB(255, 0, 255), RGB(0, 160, 160),
    RGB(160, 120, 0), RGB(0, 0, 128), RGB(128, 0, 0), RGB(0, 96, 0), RGB(96, 96, 96)};

void setText(HGRGRAPH graph, int code, const std::string& value)
{
    GrText block {};
    const size_t n = std::min(sizeof block.text - 1, value.size());
    std::memcpy(block.text, value.data(), n);
    block.colour = 0xFFFFFFFF;
    GrGraphControl(graph, code | GRC_SET, 0, 0, &block);
}

// KSGRPH32's value-to-pixel arithmetic for one axis of the last layout.
struct PixelScale {
    double v0 = 0, factor = 0;
    int base = 0;
    bool reversed = false;
    double pos(double v) const
    {
        const double o = std::trunc((v - v0) * factor);
        return reversed ? base - o : base + o;
    }
};

PixelScale scaleOf(const GrGraph& r, int axis, const int32_t plot[4])
{
    double lo = r.axis[axis].range[0], hi = r.axis[axis].range[1];
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0.0;
        hi = 1.0;
    }
    if (lo == hi) {
        lo -= 5.0;
        hi += 5.0;
    }
    const double f0 = r.view[axis][0], f1 = r.view[axis][1];
    double v0, v1;
    if (std::isfinite(hi - lo)) {
        v0 = lo + (hi - lo) * f0;
        v1 = lo + (hi - lo) * f1;
    } else {
        v0 = lo * (1 - f0) + hi * f0;
        v1 = lo * (1 - f1) + hi * f1;
    }
    PixelScale s;
    s.v0 = v0;
    const double span = v1 - v0;
    const bool usable = span != 0 && std::isfinite(span);
    if (axis == 0) {
        s.reversed = (r.axis[0].mode & GRA_REVERSED) != 0;
        s.base = s.reversed ? plot[2] : plot[0];
        s.factor = usable ? (plot[2] - plot[0] + 1) / span : 0.0;
    } else {
        s.base = plot[3];
        s.factor = usable ? (plot[1] - plot[3] + 1) / span : 0.0;
    }
    return s;
}

// The polyline reduction of KSGRPH32 followed on pixel positions, keeping
// the index of the point behind each kept position.
class ColumnRun {
public:
    struct Kept {
        int x, y;
        size_t index;
    };
    std::vector<Kept> points;
    void add(int x, int y, size_t index)
    {
        if (!points.empty() && points.back().x == x && points.back().y == y)
            return;
        if (m_columnStart >= 0 && points[static_cast<size_t>(m_columnStart)].x == x
            && points.size() - static_cast<size_t>(m_columnStart) >= 4) {
            Kept* c = &points[static_cast<size_t>(m_columnStart)];
            const Kept cand[4] = {c[1], c[2], c[3], Kept {x, y, index}};
            const Kept* lo = &cand[0];
            const Kept* hi = &cand[0];
            for (const Kept& k : cand) {
                if (k.y < lo->y)
                    lo = &k;
                if (k.y > hi->y)
                    hi = &k;
            }
            c[1] = *lo;
            c[2] = *hi;
            c[3] = cand[3];
            points.resize(static_cast<size_t>(m_columnStart) + 4);
            return;
        }
        if (points.empty() || points.back().x != x)
            m_columnStart = static_cast<int>(points.size());
        points.push_back(Kept {x, y, index});
    }
    void clear()
    {
        points.clear();
        m_columnStart = -1;
    }

private:
    int m_columnStart = -1;
};

// The scattergram's marker as KSGRPH32 draws it (shape, size 5): the
// pixels it paints around its centre, found once by drawing it.
constexpr int kScatterShape = GR_MARKER_SQUARE;
constexpr int kScatterSize = 5;

struct Footprint {
    std::vector<POINT> offsets;
    int reach = 0; // the largest |dx| or |dy|
};

const Footprint& scatterFootprint()
{
    static const Footprint f = [] {
        Footprint out;
        constexpr int side = 32, centre = 16;
        HDC dc = CreateCompatibleDC(nullptr);
        const BITMAPINFO info = vtsysTopDown32(side, side);
        void* bits = nullptr;
        HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        if (bitmap && bits) {
            HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
            const RECT all {0, 0, side, side};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            GrDrawMarker(dc, kScatterShape, centre, centre, kScatterSize, kScatterSize);
            GdiFlush();
            const auto* px = static_cast<const uint32_t*>(bits);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    if ((px[y * side + x] & 0xFFFFFF) != 0xFFFFFF) {
                        out.offsets.push_back(POINT {x - centre, y - centre});
                        out.reach = std::max({out.reach, std::abs(x - centre), std::abs(y - centre)});
                    }
            SelectObject(dc, oldPen);
            DeleteObject(pen);
            SelectObject(dc, oldBitmap);
        }
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        if (out.offsets.empty()) // nothing learnt: every pixel of the box counts
            for (int dy = -kScatterSize; dy <= kScatterSize; ++dy)
                for (int dx = -kScatterSize; dx <= kScatterSize; ++dx)
                    out.offsets.push_back(POINT {dx, dy});
        out.reach = std::max(out.reach, out.offsets.empty() ? 0 : kScatterSize);
        return out;
    }();
    return f;
}

// The points of one scatter series KSGRPH32 needs for the same picture
// (their indices, in order): one per pixel, and of those only markers
// that paint a pixel no other kept marker paints.
class ScatterReducer {
public:
    // The centres KSGRPH32 draws: the plot area widened by the marker size.
    void begin(const int32_t plot[4])
    {
        const Footprint& f = scatterFootprint();
        m_l = plot[0] - kScatterSize;
        m_t = plot[1] - kScatterSize;
        m_w = plot[2] + kScatterSize - m_l + 1;
        m_h = plot[3] + kScatterSize - m_t + 1;
        m_reach = f.reach;
        m_cover.assign(static_cast<size_t>(m_w + 2 * m_reach) * static_cast<size_t>(m_h + 2 * m_reach), 0);
        m_seen.assign(static_cast<size_t>(m_w) * static_cast<size_t>(m_h), 0);
    }
    void clear()
    {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        std::fill(m_cover.begin(), m_cover.end(), 0);
        m_cells.clear();
    }
    // A point at pixel (x, y); false when KSGRPH32 would not draw it.
    void add(double x, double y, size_t index)
    {
        if (!(x >= m_l && x < m_l + m_w && y >= m_t && y < m_t + m_h))
            return;
        const size_t cell = static_cast<size_t>(y - m_t) * static_cast<size_t>(m_w) + static_cast<size_t>(x - m_l);
        if (m_seen[cell])
            return;
        m_seen[cell] = 1;
        m_cells.push_back(Cell {static_cast<int>(x) - m_l, static_cast<int>(y) - m_t, index});
    }
    // The indices of the markers kept.
    void keep(std::vector<size_t>& out)
    {
        const Footprint& f = scatterFootprint();
        const size_t stride = static_cast<size_t>(m_w + 2 * m_reach);
        std::vector<ptrdiff_t> offsets;
        for (const POINT& p : f.offsets)
            offsets.push_back(static_cast<ptrdiff_t>(p.y) * static_cast<ptrdiff_t>(stride) + p.x);
        auto at = [&](const Cell& c) {
            return &m_cover[static_cast<size_t>(c.y + m_reach) * stride + static_cast<size_t>(c.x + m_reach)];
        };
        for (const Cell& c : m_cells) {
            uint8_t* base = at(c);
            for (ptrdiff_t o : offsets)
                base[o] = static_cast<uint8_t>(base[o] + 1);
        }
        out.clear();
        for (const Cell& c : m_cells) {
            uint8_t* base = at(c);
            bool needed = false;
            for (ptrdiff_t o : offsets)
                needed = needed || base[o] < 2;
            if (needed) {
                out.push_back(c.index);
                continue;
            }
            for (ptrdiff_t o : offsets)
                --base[o];
        }
    }

private:
    struct Cell {
        int x, y;
        size_t index;
    };
    int m_l = 0, m_t = 0, m_w = 0, m_h = 0, m_reach = 0;
    std::vector<uint8_t> m_cover, m_seen;
    std::vector<Cell> m_cells;
};

COLORREF colourOf(int v)
{
    return static_cast<COLORREF>(v & 0xFFFFFF);
}

} // namespace

struct ChartControl::Impl {
    struct Series {
        std::vector<double> x, y;
    };
    std::vector<Series> series;
    HGRGRAPH graph = nullptr;
    // What the plots hand KSGRPH32 in this paint, one pair per series.
    std::vector<std::vector<double>> drawX, drawY;
    bool probe = false;

    ~Impl()
    {
        if (graph)
            GrGraphDestroy(graph);
    }

    static Impl* of(HGRGRAPH g)
    {
        int32_t low = 0, high = 0;
        if (GrGraphControl(g, GRC_SLOT, 0, 0, &low) != GRE_OK || GrGraphControl(g, GRC_SLOT, 1, 0, &high) != GRE_OK)
            return nullptr;
        const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(low))
            | (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32);
        return reinterpret_cast<Impl*>(static_cast<uintptr_t>(bits));
    }

    static LONG CALLBACK plotData(LONG code, HGRPLOT plot, GrPlotRequest* r)
    {
        if (!r || code != GRQ_DATA)
            return 0;
        HGRGRAPH g = nullptr;
        int32_t s = -1;
        if (GrPlotControl(plot, GRP_GRAPH, 0, 0, &g) != GRE_OK || GrPlotControl(plot, GRP_USERDATA, 0, 0, &s) != GRE_OK)
            return 0;
        const Impl* impl = of(g);
        *r = GrPlotRequest {};
        if (!impl || impl->probe || s < 0 || static_cast<size_t>(s) >= impl->drawY.size())
            return 0;
        const std::vector<double>& x = impl->drawX[static_cast<size_t>(s)];
        const std::vector<double>& y = impl->drawY[static_cast<size_t>(s)];
        const size_t n = std::min({x.size(), y.size(), size_t {0x7FFFFFFF}});
        r->count = static_cast<int16_t>(n & 0xFFFF);
        r->countHigh = static_cast<uint16_t>(n >> 16);
        r->xMin = n ? x.front() : 0;
        r->xMax = n > 1 ? x[n - 1] : r->xMin + 1;
        r->x = {GR_DOUBLE, x.data(), 0, static_cast<uint16_t>(sizeof(double)), 0, 0};
        r->y = {GR_DOUBLE, y.data(), 0, static_cast<uint16_t>(sizeof(double)), 0, 0};
        return 0;
    }

    bool ensureGraph()
    {
        if (graph)
            return true;
        graph = GrGraphCreate(nullptr);
        if (!graph)
            return false;
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
        GrGraphControl(
            graph, GRC_SLOT | GRC_SET, 0, static_cast<LONG_PTR>(static_cast<int32_t>(bits & 0xFFFFFFFFu)), nullptr);
        GrGraphControl(graph, GRC_SLOT | GRC_SET, 1, static_cast<LONG_PTR>(static_cast<int32_t>(bits >> 32)), nullptr);
        return true;
    }
};

ChartControl::ChartControl(bool threeD)
    : m_impl(std::make_unique<Impl>())
    , m_threeD(threeD)
{
}
ChartControl::~ChartControl() = default;

void ChartControl::Suspend(bool on)
{
    m_suspended = on;
}

void ChartControl::SetSeriesCount(int n)
{
    const size_t count = static_cast<size_t>(std::max(0, n));
    m_impl->series.resize(count);
    // A new series is drawn in the next colour of the palette until a
    // colour is set; black (0) is a colour like any other.
    while (looks.size() < count) {
        ChartSeriesLook look;
        look.style1[1] = look.style3[1] = static_cast<int>(kPalette[looks.size() % std::size(kPalette)]);
        looks.push_back(look);
    }
    if (seriesLabels.size() < count)
        seriesLabels.resize(count);
}

int ChartControl::SeriesCount() const
{
    return static_cast<int>(m_impl->series.size());
}

void ChartControl::SetPointCount(int series, int n)
{
    if (series < 0 || series >= SeriesCount())
        return;
    Impl::Series& s = m_impl->series[static_cast<size_t>(series)];
    const size_t count = static_cast<size_t>(std::max(0, n));
    const size_t old = s.x.size();
    s.x.resize(count);
    s.y.resize(count, CHART_NO_VALUE);
    for (size_t i = old; i < count; ++i)
        s.x[i] = static_cast<double>(i + 1);
}

int ChartControl::PointCount(int series) const
{
    if (series < 0 || series >= SeriesCount())
        return 0;
    return static_cast<int>(m_impl->series[static_cast<size_t>(series)].y.size());
}

void ChartControl::SetX(int series, int point, double v)
{
    if (point < 0 || point >= PointCount(series))
        return;
    m_impl->series[static_cast<size_t>(series)].x[static_cast<size_t>(point)] = v;
}

void ChartControl::SetY(int series, int point, double v)
{
    if (point < 0 || point >= PointCount(series))
        return;
    m_impl->series[static_cast<size_t>(series)].y[static_cast<size_t>(point)] = v;
}

double ChartControl::X(int series, int point) const
{
    if (point < 0 || point >= PointCount(series))
        return CHART_NO_VALUE;
    return m_impl->series[static_cast<size_t>(series)].x[static_cast<size_t>(point)];
}

double ChartControl::Y(int series, int point) const
{
    if (point < 0 || point >= PointCount(series))
        return CHART_NO_VALUE;
    return m_impl->series[static_cast<size_t>(series)].y[static_cast<size_t>(point)];
}

void ChartControl::SetSeries(int series, const double* x, const double* y, int n)
{
    if (series < 0 || series >= SeriesCount())
        return;
    Impl::Series& s = m_impl->series[static_cast<size_t>(series)];
    const size_t count = static_cast<size_t>(std::max(0, n));
    if (y)
        s.y.assign(y, y + count);
    else
        s.y.assign(count, CHART_NO_VALUE);
    if (x) {
        s.x.assign(x, x + count);
    } else {
        s.x.resize(count);
        for (size_t i = 0; i < count; ++i)
            s.x[i] = static_cast<double>(i + 1);
    }
}

namespace {

bool usable(double v, double hole)
{
    return std::isfinite(v) && v != hole;
}

} // namespace

const std::vector<double>& ChartControl::xValuesOf(size_t s) const
{
    const Impl& d = *m_impl;
    const bool own = dataLayout == 2 || s == 0 || d.series[0].x.size() < d.series[s].y.size();
    return own ? d.series[s].x : d.series[0].x;
}

void ChartControl::dataRanges(double r[4]) const
{
    // Holes and values that are not finite left out.
    const Impl& d = *m_impl;
    double xlo = HUGE_VAL, xhi = -HUGE_VAL, ylo = HUGE_VAL, yhi = -HUGE_VAL;
    for (size_t s = 0; !m_threeD && s < d.series.size(); ++s) {
        const std::vector<double>& xs = xValuesOf(s);
        const std::vector<double>& ys = d.series[s].y;
        const size_t m = std::min(xs.size(), ys.size());
        for (size_t i = 0; i < m; ++i) {
            const double yv = ys[i], xv = xs[i];
            if (!usable(yv, holeValue) || !usable(xv, holeValue))
                continue;
            xlo = std::min(xlo, xv);
            xhi = std::max(xhi, xv);
            ylo = std::min(ylo, yv);
            yhi = std::max(yhi, yv);
        }
    }
    r[0] = xlo;
    r[1] = xhi;
    r[2] = ylo;
    r[3] = yhi;
}

bool ChartControl::DataRange(bool xAxis, double& lo, double& hi) const
{
    double r[4];
    dataRanges(r);
    lo = r[xAxis ? 0 : 2];
    hi = r[xAxis ? 1 : 3];
    return lo <= hi;
}

void ChartControl::drawnRanges(double xr[2], double yr[2])
{
    double r[4];
    dataRanges(r);
    for (int k = 0; k < 2; ++k) {
        ChartAxisModel& a = k == 0 ? x : y;
        double lo = r[2 * k], hi = r[2 * k + 1];
        if (!(lo <= hi)) {
            lo = 0.0;
            hi = 1.0;
        }
        a.dataMin = lo;
        a.dataMax = hi;
        lo = a.minAuto ? lo : a.min;
        hi = a.maxAuto ? hi : a.max;
        if (!(lo <= hi))
            std::swap(lo, hi);
        (k == 0 ? xr : yr)[0] = lo;
        (k == 0 ? xr : yr)[1] = hi;
    }
}

void ChartControl::Paint(HDC dc, const RECT& rect)
{
    if (m_suspended || !dc)
        return;
    Impl& d = *m_impl;
    if (!d.ensureGraph())
        return;
    const HGRGRAPH g = d.graph;
    for (HGRPLOT p = nullptr; GrGraphControl(g, GRC_NEXTPLOT, 0, 0, &p) == GRE_OK && p;)
        GrPlotDestroy(p);

    int style = GRS_AXIS | GRS_MAJORTICS | GRS_LABELTICS | GRS_FRAME;
    if (headerShown)
        style |= GRS_TITLE;
    if ((x.titleShown && !x.title.empty()) || (y.titleShown && !y.title.empty()))
        style |= GRS_LABELS;
    const size_t n = m_threeD ? 0 : d.series.size();
    if (legendShown && n > 0)
        style |= GRS_LEGEND;
    // Point labels take the place of the X axis' numbers (whose texts the
    // plots' callback then leaves empty).
    const bool labelled = x.attr19 == 1 && x.attr18 == 2;
    if (labelled)
        style |= GRS_XLABELPROC;
    GrGraphControl(g, GRC_STYLE | GRC_SET, style, 0, nullptr);
    const bool scattered = scatter && dataLayout == 2 && plotType == 1;
    const int type = m_threeD ? GRT_NONE
        : scattered           ? GRT_SCATTERGRAM
        : plotType == 2       ? GRT_BARS
        : plotType == 5       ? GRT_HISTOGRAM
                              : GRT_LINE;
    GrGraphControl(g, GRC_TYPE | GRC_SET, type, 0, nullptr);
    GrGraphControl(g, GRC_BACKGROUND | GRC_SET, 0, static_cast<LONG_PTR>(RGB(255, 255, 255)), nullptr);
    setText(g, GRC_TITLE, header);
    setText(g, GRC_XLABEL, x.titleShown ? x.title : std::string());
    setText(g, GRC_YLABEL, y.titleShown ? y.title : std::string());
    setText(g, GRC_LEGEND, "");

    // The X values a series is drawn against.
    auto xsOf = [&](size_t s) -> const std::vector<double>& { return xValuesOf(s); };
    double xr[2], yr[2];
    drawnRanges(xr, yr);
    GrGraphControl(g, GRC_AXISMODE | GRC_SET, GR_AXIS_X, GRA_FIXED, nullptr);
    GrGraphControl(g, GRC_AXISMODE | GRC_SET, GR_AXIS_Y, GRA_FIXED, nullptr);
    GrGraphControl(g, GRC_AXISRANGE | GRC_SET, GR_AXIS_X, 0, xr);
    GrGraphControl(g, GRC_AXISRANGE | GRC_SET, GR_AXIS_Y, 0, yr);

    for (size_t s = 0; s < n; ++s) {
        const HGRPLOT plot = GrPlotCreate(g, nullptr);
        if (!plot)
            break;
        GrPlot record {};
        GrPlotControl(plot, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&record), nullptr);
        const std::string& label = s < seriesLabels.size() ? seriesLabels[s] : std::string();
        std::snprintf(record.name.text, sizeof record.name.text, "%s", label.c_str());
        const int colour = s < looks.size() ? looks[s].style1[1] : 0;
        record.name.colour = colour == CHART_UNSET || colour < 0 ? kPalette[s % std::size(kPalette)]
                                                                 : static_cast<COLORREF>(colour & 0xFFFFFF);
        record.lineStyle = PS_SOLID;
        record.markerMode = GRM_NONE;
        if (scattered)
            record.marker = kScatterShape;
        record.autoX = record.autoY = 0;
        record.userData[0] = static_cast<int32_t>(s);
        GrPlotControl(plot, GRP_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&record), nullptr);
        GrPlotControl(plot, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&Impl::plotData));
    }

    // What each plot hands over: every point (holes as NaN, which breaks
    // the line), or for line series with more points than the plot has
    // columns the points the column reduction keeps.
    const int width = rect.right - rect.left;
    bool reduce = false;
    if (type == GRT_LINE || type == GRT_SCATTERGRAM)
        for (size_t s = 0; s < n; ++s)
            reduce = reduce || d.series[s].y.size() > static_cast<size_t>(std::max(1, width));
    d.drawX.assign(n, {});
    d.drawY.assign(n, {});
    if (reduce) {
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, rect.left, rect.top, rect.left, rect.top);
        d.probe = true;
        GrGraphPaint(g, dc, &rect, nullptr, 0);
        d.probe = false;
        RestoreDC(dc, saved);
    }
    GrGraph record {};
    int32_t plotRect[4] = {};
    if (reduce) {
        GrGraphControl(g, GRC_RECORD, 0, reinterpret_cast<LONG_PTR>(&record), nullptr);
        GrGraphControl(g, GRC_PLOTRECT, 0, 0, plotRect);
    }
    const PixelScale sx = scaleOf(record, 0, plotRect), sy = scaleOf(record, 1, plotRect);
    ColumnRun run;
    ScatterReducer scatterRun;
    if (reduce && type == GRT_SCATTERGRAM)
        scatterRun.begin(plotRect);
    std::vector<size_t> kept;
    for (size_t s = 0; s < n; ++s) {
        const std::vector<double>& xs = xsOf(s);
        const std::vector<double>& ys = d.series[s].y;
        const size_t m = std::min(xs.size(), ys.size());
        std::vector<double>& ox = d.drawX[s];
        std::vector<double>& oy = d.drawY[s];
        const double nan = std::nan("");
        if (reduce && type == GRT_SCATTERGRAM && m > static_cast<size_t>(std::max(1, width))) {
            scatterRun.clear();
            for (size_t i = 0; i < m; ++i)
                if (usable(xs[i], holeValue) && usable(ys[i], holeValue))
                    scatterRun.add(sx.pos(xs[i]), sy.pos(ys[i]), i);
            scatterRun.keep(kept);
            ox.resize(kept.size());
            oy.resize(kept.size());
            for (size_t k = 0; k < kept.size(); ++k) {
                ox[k] = xs[kept[k]];
                oy[k] = ys[kept[k]];
            }
            continue;
        }
        if (!reduce || m <= static_cast<size_t>(std::max(1, width))) {
            ox.resize(m);
            oy.resize(m);
            for (size_t i = 0; i < m; ++i) {
                const bool ok = usable(xs[i], holeValue) && usable(ys[i], holeValue);
                ox[i] = ok ? xs[i] : nan;
                oy[i] = ok ? ys[i] : nan;
            }
            continue;
        }
        auto flush = [&]() {
            for (const ColumnRun::Kept& k : run.points) {
                ox.push_back(xs[k.index]);
                oy.push_back(ys[k.index]);
            }
            run.clear();
        };
        for (size_t i = 0; i < m; ++i) {
            if (!usable(xs[i], holeValue) || !usable(ys[i], holeValue)) {
                flush();
                if (ox.empty() || !std::isnan(ox.back())) {
                    ox.push_back(nan);
                    oy.push_back(nan);
                }
                continue;
            }
            const double px = sx.pos(xs[i]), py = sy.pos(ys[i]);
            if (std::fabs(px) > 1e9 || std::fabs(py) > 1e9) { // far outside: KSGRPH32 cuts it; hand it on
                flush();
                ox.push_back(xs[i]);
                oy.push_back(ys[i]);
                continue;
            }
            run.add(static_cast<int>(px), static_cast<int>(py), i);
        }
        flush();
    }
    GrGraphPaint(g, dc, &rect, nullptr, 1);
    d.drawX.clear();
    d.drawY.clear();

    // Where this paint put the plot, for the conversions between pixels
    // and data (the control's own coordinates: the rectangle's corner is
    // 0, 0).  The ranges are the data values at the plot's edges.
    GrGraph drawn {};
    int32_t plotAt[4] = {};
    GrGraphControl(g, GRC_RECORD, 0, reinterpret_cast<LONG_PTR>(&drawn), nullptr);
    GrGraphControl(g, GRC_PLOTRECT, 0, 0, plotAt);
    const PixelScale gx = scaleOf(drawn, 0, plotAt), gy = scaleOf(drawn, 1, plotAt);
    Geometry& geo = m_geometry;
    geo.valid = plotAt[2] >= plotAt[0] && plotAt[3] >= plotAt[1];
    geo.chart = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    geo.plot = {plotAt[0] - rect.left, plotAt[1] - rect.top, plotAt[2] - rect.left, plotAt[3] - rect.top};
    geo.xr[0] = gx.v0;
    geo.xr[1] = gx.factor != 0 ? gx.v0 + (plotAt[2] - plotAt[0] + 1) / gx.factor : gx.v0;
    geo.yr[0] = gy.v0;
    geo.yr[1] = gy.factor != 0 ? gy.v0 + (plotAt[1] - plotAt[3] + 1) / gy.factor : gy.v0;
    if (n == 0 || !geo.valid)
        return;

    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // The point labels under the plot, each centred on its point; a text
    // that would touch the one before is left out.
    if (labelled) {
        const std::vector<double>& xs = xsOf(0);
        const int top = plotAt[3] + 4;
        long lastRight = LONG_MIN / 2;
        SetTextColor(dc, RGB(0, 0, 0));
        for (size_t i = 0; i < x.pointLabels.size() && i < xs.size(); ++i) {
            const std::string& t = x.pointLabels[i];
            if (t.empty() || !usable(xs[i], holeValue))
                continue;
            const double px = gx.pos(xs[i]);
            if (!(px >= plotAt[0] && px <= plotAt[2]))
                continue;
            SIZE size {};
            GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &size);
            const long left = static_cast<long>(px) - size.cx / 2;
            if (left <= lastRight + 1)
                continue;
            TextOut(dc, static_cast<int>(left), top, t.c_str(), static_cast<int>(t.size()));
            lastRight = left + size.cx;
        }
    }
    // The markers on their points, within the plot area.
    IntersectClipRect(dc, plotAt[0], plotAt[1], plotAt[2] + 1, plotAt[3] + 1);
    for (const Marker& mk : markers) {
        if (!mk.shown || mk.attach != 2 || mk.series < 1 || static_cast<size_t>(mk.series) > n || mk.point < 1)
            continue;
        const size_t s = static_cast<size_t>(mk.series - 1), p = static_cast<size_t>(mk.point - 1);
        const std::vector<double>& xs = xsOf(s);
        const std::vector<double>& ys = d.series[s].y;
        if (p >= xs.size() || p >= ys.size() || !usable(xs[p], holeValue) || !usable(ys[p], holeValue))
            continue;
        const double fx = gx.pos(xs[p]), fy = gy.pos(ys[p]);
        if (!(std::fabs(fx) < 1e6 && std::fabs(fy) < 1e6))
            continue;
        const int px = static_cast<int>(fx), py = static_cast<int>(fy);
        if (mk.font == "Wingdings" && mk.text == "l") { // a filled dot
            HBRUSH brush = CreateSolidBrush(colourOf(mk.colour2));
            HPEN pen = CreatePen(PS_SOLID, 1, colourOf(mk.colour2));
            HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
            Ellipse(dc, px - 3, py - 3, px + 4, py + 4);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(brush);
            DeleteObject(pen);
            continue;
        }
        if (mk.text.empty())
            continue;
        // A text over its point: colour 1 on colour 2, framed when it has
        // a border.
        SIZE size {};
        GetTextExtentPoint32(dc, mk.text.c_str(), static_cast<int>(mk.text.size()), &size);
        RECT box {px - size.cx / 2 - 3, py - 4 - size.cy - 2, 0, py - 4};
        box.right = box.left + size.cx + 6;
        HBRUSH back = CreateSolidBrush(colourOf(mk.colour2));
        FillRect(dc, &box, back);
        DeleteObject(back);
        if (mk.border2 > 0) {
            HBRUSH frame = CreateSolidBrush(colourOf(mk.colour1));
            FrameRect(dc, &box, frame);
            DeleteObject(frame);
        }
        SetTextColor(dc, colourOf(mk.colour1));
        TextOut(dc, box.left + 3, box.top + 1, mk.text.c_str(), static_cast<int>(mk.text.size()));
    }
    RestoreDC(dc, saved);
}

bool ChartControl::CopyToClipboard(HWND owner, int width, int height)
{
    width = std::clamp(width, 16, 8192);
    height = std::clamp(height, 16, 8192);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as the clipboard's DIBs are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        DeleteDC(dc);
        std::fprintf(stderr, "VtChrt: no memory for a %d x %d picture of the chart\n", width, height);
        return false;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT rect {0, 0, width, height};
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const bool suspended = m_suspended;
    m_suspended = false;
    Paint(dc, rect);
    m_suspended = suspended;
    GdiFlush();
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + pixels);
    bool placed = false;
    if (block) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, &info.bmiHeader, sizeof(BITMAPINFOHEADER));
            std::memcpy(static_cast<char*>(p) + sizeof(BITMAPINFOHEADER), bits, pixels);
            GlobalUnlock(block);
            if (OpenClipboard(owner)) {
                EmptyClipboard();
                placed = SetClipboardData(CF_DIB, block) != nullptr;
                CloseClipboard();
            }
        }
        if (!placed)
            GlobalFree(block);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (!placed)
        std::fprintf(stderr, "VtChrt: the chart's picture could not be put on the clipboard\n");
    return placed;
}

namespace {

void toFile(const ChartAxisModel& m, AppearanceAxis& a)
{
    a.min = m.min;
    a.max = m.max;
    a.minAuto = m.minAuto;
    a.maxAuto = m.maxAuto;
    a.title = m.title;
    a.titleShown = m.titleShown;
    a.attr[0] = m.attr17;
    a.attr[1] = m.attr18;
    a.attr[2] = m.attr19;
    a.attr[3] = m.attr20;
    a.parts = m.parts;
}

void fromFile(const AppearanceAxis& a, ChartAxisModel& m)
{
    m.min = a.min;
    m.max = a.max;
    m.minAuto = a.minAuto;
    m.maxAuto = a.maxAuto;
    m.title = a.title;
    m.titleShown = a.titleShown;
    m.attr17 = a.attr[0];
    m.attr18 = a.attr[1];
    m.attr19 = a.attr[2];
    m.attr20 = a.attr[3];
    m.parts = a.parts;
}

// The appearance members of a chart as the file holds them.
ChartAppearance appearanceOf(const ChartControl& c)
{
    ChartAppearance a;
    a.header = c.header;
    a.headerShown = c.headerShown;
    a.legendShown = c.legendShown;
    a.plotType = c.plotType;
    std::copy(std::begin(c.object5), std::end(c.object5), a.object5);
    std::copy(std::begin(c.view3d), std::end(c.view3d), a.view3d);
    toFile(c.x, a.x);
    toFile(c.y, a.y);
    for (const ChartSeriesLook& l : c.looks) {
        AppearanceLook f;
        std::copy(std::begin(l.style1), std::end(l.style1), f.style1);
        std::copy(std::begin(l.style3), std::end(l.style3), f.style3);
        a.looks.push_back(f);
    }
    return a;
}

} // namespace

bool ChartControl::LoadAppearance(const char* path)
{
    if (!path || !*path) {
        std::fprintf(stderr, "VtChrt: no appearance file named\n");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "VtChrt: the appearance file %s cannot be opened\n", path);
        return false;
    }
    std::string bytes;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, static_cast<size_t>(in.gcount()));
        if (bytes.size() > kAppearanceMaxFile)
            break;
    }
    if (in.bad()) {
        std::fprintf(stderr, "VtChrt: the appearance file %s cannot be read\n", path);
        return false;
    }
    ChartAppearance a = appearanceOf(*this);
    std::string why;
    if (!ParseAppearance(bytes, a, why)) {
        std::fprintf(stderr, "VtChrt: %s is not a chart appearance file that can be used (%s); nothing changed\n", path,
            why.c_str());
        return false;
    }
    header = a.header;
    headerShown = a.headerShown;
    legendShown = a.legendShown;
    plotType = a.plotType;
    std::copy(std::begin(a.object5), std::end(a.object5), object5);
    std::copy(std::begin(a.view3d), std::end(a.view3d), view3d);
    fromFile(a.x, x);
    fromFile(a.y, y);
    looks.resize(std::max(a.looks.size(), static_cast<size_t>(SeriesCount())));
    for (size_t i = 0; i < a.looks.size(); ++i) {
        std::copy(std::begin(a.looks[i].style1), std::end(a.looks[i].style1), looks[i].style1);
        std::copy(std::begin(a.looks[i].style3), std::end(a.looks[i].style3), looks[i].style3);
    }
    return true;
}

bool ChartControl::SaveAppearance(const char* path) const
{
    if (!path || !*path) {
        std::fprintf(stderr, "VtChrt: no appearance file named\n");
        return false;
    }
    ChartAppearance a = appearanceOf(*this);
    vtbase::SafeFile out;
    int err = out.open(path);
    if (err == 0) {
        out.write(FormatAppearance(a));
        err = out.commit();
    }
    if (err != 0) {
        std::fprintf(stderr, "VtChrt: the appearance file %s could not be written: %s\n", path, std::strerror(err));
        return false;
    }
    return true;
}

} // namespace chrt
