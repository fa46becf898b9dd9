// The profile page: the intensity profile of the current sampler with a
// label at each of its edges, drawn by the graph library into the page's
// chart control.  The chart's content (profilechart.h) lives with the page
// object, also while the page has no window; the graph is made with the
// window and drawn from the content.
#include "profilechart.h"
#include "window.h"

#include "kspfx/dialogpage.h"
#include "kspfx/host.h"
#include "kspfx/windowclass.h"
#include "ksgrph32.h"
#include "opxcal.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace clpr {

namespace {

constexpr int kTemplateId = 11;
constexpr int kIdChart = 1031;
// The dialog item below names this class and g_chartClass registers it, so both must use the same
// string.
constexpr const char* kChartClass = "VtClprProfileChart";

constexpr UINT kTextIntensity = 27;
constexpr UINT kTextDistance = 28;
constexpr UINT kTextPixels = 29;

const VtStringEntry kStrings[] = {
    {kTextIntensity, "Intensity"},
    {kTextDistance, "Distance"},
    {kTextPixels, "Pixels"},
};
const vtutil::StringTable g_strings(kStrings);

const VtDlgItem kItems[] = {
    {kIdChart, kChartClass, "", WS_CHILD | WS_VISIBLE, 0, 3, 3, 228, 144},
};
const VtDlgTemplate kTemplate = {nullptr, kTemplateId, "輝度プロファイル", WS_CHILD | DS_CONTROL, 0, 0, 235, 151,
    kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

// The derivative series in colours of their own beside the profile's.
constexpr COLORREF kSeriesColour[3] = {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 128, 0)};

// Label texts are cut at 15 characters.
constexpr size_t kLabelLength = 15;

// Declared ahead because g_chartClass needs its address, while the body needs the complete
// ProfilePageImpl.
LRESULT CALLBACK chartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
pfx::WindowClass g_chartClass(kChartClass, &chartProc);

// The drawing library takes a font as a 32-bit number, so the handle is narrowed here. GDI handles
// carry no more than 32 significant bits, which is why nothing is lost in a 64-bit process.
uint32_t idOf(const void* handle)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

// "face,points" as a font of the drawing layer.
HFONT makeFont(const char* spec)
{
    const char* comma = std::strchr(spec, ',');
    const std::string face = comma ? std::string(spec, comma) : std::string(spec);
    const int points = comma ? std::atoi(comma + 1) : 9;
    // Points become pixels at 96 dpi, rounded by integer division: 8 gives 11, 9 gives 12 and 10
    // gives 13. The negative sign asks for character height rather than cell height.
    return CreateFont(-(points * 4 + 1) / 3, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
}

void setText(HGRGRAPH graph, int code, const std::string& value, COLORREF colour, HFONT font)
{
    GrText block {};
    // At most one byte less than the buffer is copied, so the zeroed block always keeps its
    // terminator and longer texts are cut.
    const size_t n = std::min(sizeof block.text - 1, value.size());
    std::memcpy(block.text, value.data(), n);
    block.colour = colour;
    block.font = idOf(font);
    GrGraphControl(graph, code | GRC_SET, 0, 0, &block);
}

// Keeps the content (m_chart) apart from its display (m_graph and the two fonts). The content is
// changed first and showChart() then rebuilds the plots from it; without a graph that call does
// nothing, so the page can be filled before it has a window. The graph calls back into this object
// through the address in its slots, so the object must not move or go away while the graph exists.
class ProfilePageImpl : public pfx::DialogPage<ProfilePage> {
public:
    explicit ProfilePageImpl(CaliperTask& task)
        : m_task(task)
    {
    }
    // The window goes first, while this class's overrides can still be reached; from the base
    // destructor they no longer could. destroyGraph() resets its handles, so running it again
    // after destroyed() does no harm.
    ~ProfilePageImpl() override
    {
        destroyWindow();
        destroyGraph();
    }

    HWND Create(HWND toolWindow, const RECT& area) override
    {
        // An existing window is returned as it stands, and `area` is not applied to it.
        if (Window())
            return m_window;
        // The class must be registered before the dialog is made, since the template holds a
        // control of that class.
        if (!g_chartClass.ensure())
            return nullptr;
        if (!makeWindow(ToolModule(), kTemplate, toolWindow))
            return nullptr;
        Place(area);
        return m_window;
    }
    void Place(const RECT& area) override
    {
        if (Window())
            SetWindowPos(m_window, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Refresh() override
    {
        ClearChart();
        fillChart();
    }
    void RecomputeProfiles(bool currentOnly) override
    {
        // Cleared before the checks, so that without a current sampler the page shows an empty
        // chart and not the previous profile.
        ClearChart();
        CaliperImageState* state = m_task.activeState(false);
        if (!state || !state->current())
            return;
        // The profiles must be recomputed before fillChart() copies them out of the sampler.
        m_task.refreshAll(currentOnly);
        fillChart();
    }
    // Labels, titles and the y range stay in m_chart; paint() draws no labels while there is no
    // series. showChart() has to follow, because the plots still refer to the vectors just
    // emptied.
    void ClearChart() override
    {
        m_chart.series.clear();
        m_chart.x.clear();
        m_chart.name.clear();
        showChart();
    }

    const ProfileChart& chart() const { return m_chart; }

private:
    // The unit of the x axis: the spatial calibration's when it is applied
    // and the active image has one.
    std::string distanceUnit() const
    {
        if (m_task.applySCal == 1) {
            const CORIMG image = pfx::ActiveImage(m_task.MainWindow());
            if (image >= 0)
                if (OPXCAL cal = OpxCalGetSpatial(image)) {
                    const std::string unit = OpxCalSpatialText(cal, OPXCAL_SP_UNIT);
                    if (!unit.empty())
                        return unit;
                }
        }
        return ToolText(kTextPixels);
    }

    void fillChart()
    {
        CaliperImageState* state = m_task.activeState(false);
        const Sampler* sampler = state ? state->current() : nullptr;
        if (!sampler)
            return;
        const std::string xTitle = ToolText(kTextDistance) + " (" + distanceUnit() + ")";
        // The result is not needed: for an empty profile the chart stays as ClearChart() left it,
        // which both callers run first, and showChart() then shows it empty.
        FillProfileChart(m_chart, m_task, *sampler, DerivativeSeriesWanted(), xTitle, ToolText(kTextIntensity));
        showChart();
    }

    // ---- The graph ----

    void makeGraph()
    {
        // Lets go of an earlier graph and its fonts, so a repeated call leaks nothing.
        destroyGraph();
        m_graph = GrGraphCreate(nullptr);
        if (!m_graph)
            return;
        GrGraphControl(m_graph, GRC_TYPE | GRC_SET, GRT_LINE, 0, nullptr);
        GrGraphControl(m_graph, GRC_STYLE | GRC_SET,
            GRS_AXIS | GRS_LABELS | GRS_MAJORTICS | GRS_LABELTICS | GRS_FRAME | GRS_LEGEND, 0, nullptr);
        // The page finds itself from the graph alone: its address in the
        // first two slot words.
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
        // Each slot takes 32 bits, so the address is split into a low and a high half; pageOf()
        // joins them again in the same order.
        GrGraphControl(
            m_graph, GRC_SLOT | GRC_SET, 0, static_cast<LONG_PTR>(static_cast<int32_t>(bits & 0xFFFFFFFFu)), nullptr);
        GrGraphControl(
            m_graph, GRC_SLOT | GRC_SET, 1, static_cast<LONG_PTR>(static_cast<int32_t>(bits >> 32)), nullptr);
        const ChartFonts fonts = ChartFontsFor(GetSystemCharset());
        // The fonts must exist before colour(), which runs showChart() and hands them to the axis
        // titles and the legend.
        m_smallFont = makeFont(fonts.small);
        m_largeFont = makeFont(fonts.large);
        colour();
    }

    void destroyGraph()
    {
        // The graph goes before the fonts, because its texts hold their ids.
        if (m_graph)
            GrGraphDestroy(m_graph);
        m_graph = nullptr;
        for (HFONT* f : {&m_smallFont, &m_largeFont}) {
            if (*f)
                DeleteObject(*f);
            *f = nullptr;
        }
    }

    // The window's colours for the chart's background and its texts.
    void colour()
    {
        if (!m_graph)
            return;
        GrGraphControl(m_graph, GRC_BACKGROUND | GRC_SET, 0, static_cast<LONG_PTR>(GetSysColor(COLOR_WINDOW)), nullptr);
        // Needed after a colour change too: the texts' ink is read from the system colours in
        // showChart().
        showChart();
    }

    // The graph made to show the content: one plot a series, the axes'
    // ranges and titles.
    void showChart()
    {
        if (!m_graph)
            return;
        for (HGRPLOT p = nullptr; GrGraphControl(m_graph, GRC_NEXTPLOT, 0, 0, &p) == GRE_OK && p;)
            GrPlotDestroy(p);
        const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        for (size_t s = 0; s < m_chart.series.size(); ++s) {
            const HGRPLOT plot = GrPlotCreate(m_graph, nullptr);
            if (!plot)
                break;
            GrPlot record {};
            // The record is read, changed and written back, so the fields not set here keep the
            // values the library gave them.
            GrPlotControl(plot, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&record), nullptr);
            const std::string name = s == 0 ? m_chart.name : std::string(s == 1 ? "d1" : "d2");
            std::snprintf(record.name.text, sizeof record.name.text, "%s", name.c_str());
            // The index is held at 2, the last of the three colours.
            record.name.colour = kSeriesColour[std::min<size_t>(s, 2)];
            record.lineStyle = PS_SOLID;
            record.markerMode = GRM_NONE;
            record.autoX = record.autoY = 1;
            // The series' index is the plot's only link to its data; plotData() reads it back to
            // choose the vector.
            record.userData[0] = static_cast<int32_t>(s);
            GrPlotControl(plot, GRP_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&record), nullptr);
            // No values are passed here. The library asks plotData() for them when it needs the
            // range or the points.
            GrPlotControl(plot, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&plotData));
        }
        GrGraphControl(m_graph, GRC_AXISMODE | GRC_SET, GR_AXIS_X, GRA_UNION, nullptr);
        if (m_chart.autoScale) {
            GrGraphControl(m_graph, GRC_AXISMODE | GRC_SET, GR_AXIS_Y, GRA_UNION, nullptr);
        } else {
            double range[2] = {m_chart.yLow, m_chart.yHigh};
            GrGraphControl(m_graph, GRC_AXISMODE | GRC_SET, GR_AXIS_Y, GRA_FIXED, nullptr);
            GrGraphControl(m_graph, GRC_AXISRANGE | GRC_SET, GR_AXIS_Y, 0, range);
        }
        setText(m_graph, GRC_XLABEL, m_chart.xTitle, ink, m_largeFont);
        setText(m_graph, GRC_YLABEL, m_chart.yTitle, ink, m_largeFont);
        setText(m_graph, GRC_LEGEND, "", ink, m_smallFont);
        // Only marks the control for repainting; the drawing happens in paint() when WM_PAINT
        // arrives.
        if (const HWND c = chartWindow())
            InvalidateRect(c, nullptr, TRUE);
    }

    static ProfilePageImpl* pageOf(HGRGRAPH graph)
    {
        int32_t low = 0, high = 0;
        if (GrGraphControl(graph, GRC_SLOT, 0, 0, &low) != GRE_OK
            || GrGraphControl(graph, GRC_SLOT, 1, 0, &high) != GRE_OK)
            return nullptr;
        // Each half goes through uint32_t first. A low half of 0xF0000000 is stored as a negative
        // number, and widening it directly would fill the upper 32 bits with ones and spoil the
        // address.
        const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(low))
            | (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32);
        return reinterpret_cast<ProfilePageImpl*>(static_cast<uintptr_t>(bits));
    }

    static LONG CALLBACK plotData(LONG code, HGRPLOT plot, GrPlotRequest* r)
    {
        // Range and data requests get the same full answer; other codes leave the request
        // untouched.
        if (!r || (code != GRQ_RANGE && code != GRQ_DATA))
            return 0;
        HGRGRAPH graph = nullptr;
        int32_t s = -1;
        if (GrPlotControl(plot, GRP_GRAPH, 0, 0, &graph) != GRE_OK
            || GrPlotControl(plot, GRP_USERDATA, 0, 0, &s) != GRE_OK)
            return 0;
        const ProfilePageImpl* page = pageOf(graph);
        // The index is checked against the present content, so a plot whose series is gone
        // supplies nothing.
        if (!page || s < 0 || static_cast<size_t>(s) >= page->m_chart.series.size())
            return 0;
        const std::vector<double>& y = page->m_chart.series[static_cast<size_t>(s)];
        const std::vector<double>& x = page->m_chart.x;
        const size_t n = std::min({y.size(), x.size(), size_t {0x7FFFFFFF}});
        // The count is split into two 16-bit halves: 70000 points give 4464 here and 1 in
        // countHigh. The cap above keeps the total within 31 bits.
        r->count = static_cast<int16_t>(n & 0xFFFF);
        r->countHigh = static_cast<uint16_t>(n >> 16);
        r->xMin = n ? x.front() : 0;
        // The ranges are kept from having no width: a single point at 0 gives x from 0 to 1, and a
        // flat profile of 80 gives y from 80 to 81.
        r->xMax = n > 1 ? x[n - 1] : r->xMin + 1;
        const auto [low, high] = n ? std::minmax_element(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n))
                                   : std::make_pair(y.end(), y.end());
        r->yMin = n ? *low : 0;
        r->yMax = n ? (*high > *low ? *high : *low + 1) : 1;
        r->y2Min = r->y2Max = 0;
        // These point straight into m_chart, so they hold only until its vectors change. Every
        // change in this class is therefore followed by showChart(), which replaces the plots.
        r->x = {GR_DOUBLE, x.data(), 0, static_cast<uint16_t>(sizeof(double)), 0, 0};
        r->y = {GR_DOUBLE, y.data(), 0, static_cast<uint16_t>(sizeof(double)), 0, 0};
        return 0;
    }

    HWND chartWindow() const { return Window() ? GetDlgItem(m_window, kIdChart) : nullptr; }

    // The graph, then each label centred 10 pixels above its profile point.
    void paint(HWND chart, HDC dc)
    {
        RECT client {};
        GetClientRect(chart, &client);
        if (!m_graph) {
            // A system colour's index plus one stands for its brush. The fill is needed because
            // the control does not erase its own background.
            FillRect(dc, &client, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
            return;
        }
        GrGraphPaint(m_graph, dc, &client, nullptr, 1);
        if (m_chart.series.empty() || m_chart.labels.empty())
            return;
        int32_t plot[4] = {};
        double xr[2] = {}, yr[2] = {};
        // The rectangle and ranges are read back from the graph so that the labels match the axes
        // as drawn. The negated comparisons also turn away NaN, and an empty range would divide by
        // zero below.
        if (GrGraphControl(m_graph, GRC_PLOTRECT, 0, 0, plot) != GRE_OK
            || GrGraphControl(m_graph, GRC_AXISRANGE, GR_AXIS_X, 0, xr) != GRE_OK
            || GrGraphControl(m_graph, GRC_AXISRANGE, GR_AXIS_Y, 0, yr) != GRE_OK || !(xr[1] > xr[0])
            || !(yr[1] > yr[0]))
            return;
        // Labels follow the profile, the first series, also when the derivatives are shown.
        const std::vector<double>& y = m_chart.series.front();
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old = m_smallFont ? SelectObject(dc, m_smallFont) : nullptr;
        for (const ProfileLabel& label : m_chart.labels) {
            if (label.point < 0 || static_cast<size_t>(label.point) >= std::min(y.size(), m_chart.x.size()))
                continue;
            const double fx = (m_chart.x[static_cast<size_t>(label.point)] - xr[0]) / (xr[1] - xr[0]);
            // With a fixed y range a point may lie outside the axis; clamping keeps its label at
            // the plot's edge.
            const double fy = (std::clamp(y[static_cast<size_t>(label.point)], yr[0], yr[1]) - yr[0]) / (yr[1] - yr[0]);
            // With a plot rectangle of 40, 10, 240, 110, a point a quarter along both axes lands
            // at x = 40 + 50 = 90 and y = 110 - 25 = 85; y is subtracted because pixels count
            // downwards. A text 12 high then starts at 85 - 10 - 12 = 63, and never above the
            // plot's top, 10.
            const int px = plot[0] + static_cast<int>(fx * (plot[2] - plot[0]));
            const int py = plot[3] - static_cast<int>(fy * (plot[3] - plot[1]));
            SIZE extent {};
            GetTextExtentPoint32(dc, label.text.c_str(), static_cast<int>(label.text.size()), &extent);
            SetTextColor(dc, label.colour);
            TextOut(dc, px - extent.cx / 2, std::max(plot[1], py - 10 - extent.cy), label.text.c_str(),
                static_cast<int>(label.text.size()));
        }
        // The font belongs to the page and must not stay selected in the device context, or it
        // could not be deleted later.
        if (old)
            SelectObject(dc, old);
    }

    // ---- The page's window ----

    bool initialised() override
    {
        makeGraph();
        RECT client {}, control {};
        GetClientRect(m_window, &client);
        if (const HWND c = chartWindow()) {
            GetWindowRect(c, &control);
            POINT corners[2] = {{control.left, control.top}, {control.right, control.bottom}};
            ScreenToClient(m_window, &corners[0]);
            ScreenToClient(m_window, &corners[1]);
            // The margins are measured once, from the layout the template gave, and resized()
            // keeps to them from then on.
            m_marginRight = client.right - corners[1].x;
            m_marginBottom = client.bottom - corners[1].y;
        }
        showChart();
        return true;
    }

    // The chart keeps its top-left corner and its margins to the page's
    // right and bottom edges.
    void resized()
    {
        const HWND c = chartWindow();
        if (!c)
            return;
        RECT client {}, control {};
        GetClientRect(m_window, &client);
        GetWindowRect(c, &control);
        POINT topLeft {control.left, control.top};
        ScreenToClient(m_window, &topLeft);
        const int width = client.right - m_marginRight - topLeft.x + 1;
        const int height = client.bottom - m_marginBottom - topLeft.y + 1;
        // SWP_NOMOVE makes the two zeros meaningless. The size is held at 1 or more for a page
        // smaller than its margins.
        SetWindowPos(
            c, nullptr, 0, 0, std::max(width, 1), std::max(height, 1), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    INT_PTR message(UINT msg, WPARAM, LPARAM) override
    {
        if (msg == WM_SIZE)
            resized();
        else if (msg == WM_SYSCOLORCHANGE)
            colour();
        // FALSE is returned for handled messages too, so the dialog's usual processing still
        // follows.
        return FALSE;
    }
    // Only the graph and fonts go with the window; m_chart stays, and a later window shows it
    // again.
    void destroyed() override { destroyGraph(); }

    // Gives the window procedure access to the private paint().
    friend LRESULT CALLBACK chartProc(HWND, UINT, WPARAM, LPARAM);

    CaliperTask& m_task;
    HGRGRAPH m_graph = nullptr;
    HFONT m_smallFont = nullptr;
    HFONT m_largeFont = nullptr;
    int m_marginRight = 0;
    int m_marginBottom = 0;
    ProfileChart m_chart;
};

// The chart control: drawn by the page that owns the dialog it sits in.
LRESULT CALLBACK chartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        // Relies on the parent dialog's user data holding the address of its ProfilePageImpl.
        // While it is null nothing is drawn, but BeginPaint and EndPaint still run, since
        // otherwise the region would stay invalid and WM_PAINT would keep coming.
        auto* page = reinterpret_cast<ProfilePageImpl*>(GetWindowLongPtr(GetParent(window), GWLP_USERDATA));
        if (dc && page)
            page->paint(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased and leaves it to paint(), which avoids flicker on each
        // repaint.
        return 1;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

// Looked up at each fill, so adding or removing the file takes effect the next time the chart is
// filled.
bool DerivativeSeriesWanted()
{
    return waccess("caliper.dbg") != FALSE;
}

// The results are string literals in the form makeFont() splits; they need no freeing and may be
// kept.
ChartFonts ChartFontsFor(int charset)
{
    switch (charset) {
    case 128:
        return {"MS PGothic,9", "MS PGothic,10"};
    case 134:
    case 136:
        return {"SimSun,9", "SimSun,10"};
    default:
        return {"Arial,8", "Arial,10"};
    }
}

bool FillProfileChart(ProfileChart& chart, const CaliperTaskData& task, const Sampler& sampler, bool derivatives,
    const std::string& xTitle, const std::string& yTitle)
{
    // A negative count is treated as 0. This check stands before the first write to `chart`, which
    // is what leaves it unchanged on failure.
    const size_t n = static_cast<size_t>(std::max(sampler.count, 0));
    if (n == 0 || sampler.profile.size() < n)
        return false;
    chart.name = sampler.name;
    chart.x.resize(n);
    // With a step of 0.5 the points stand at 0, 0.5, 1 and so on.
    for (size_t i = 0; i < n; ++i)
        chart.x[i] = static_cast<double>(i) * sampler.step;
    chart.series.assign(1, std::vector<double>(sampler.profile.begin(), sampler.profile.begin() + n));
    if (derivatives)
        for (const std::vector<double>* d : {&sampler.derivative1, &sampler.derivative2}) {
            // A derivative shorter than the profile is filled up with zeros and a longer one is
            // cut, so all series have the n points that x has.
            std::vector<double> values(n, 0.0);
            std::copy_n(d->begin(), std::min(n, d->size()), values.begin());
            chart.series.push_back(std::move(values));
        }
    chart.autoScale = task.autoScale != 0;
    if (!chart.autoScale) {
        // With the intensity calibration applied the profile's own range is taken, otherwise the
        // intensity range. Under autoScale neither is, and yLow and yHigh keep their old values,
        // which showChart() then ignores.
        const auto& range = task.applyICal == 1 ? sampler.profileRange : sampler.intensityRange;
        double low = range[0], high = range[1];
        if (low > high)
            std::swap(low, high);
        // Adds one percent of headroom above the range: 0 to 255 becomes 0 to 257.55, and a
        // reversed 200, 100 becomes 100 to 201.
        high += (high - low) / 100.0;
        chart.yLow = low;
        chart.yHigh = high;
    }
    // Emptied even when labels are switched off, so none from an earlier fill remain.
    chart.labels.clear();
    if (task.showLabel) {
        // Edge list i goes with the sampler's copy of detector i.
        const size_t lists = std::min(sampler.edges.size(), sampler.detectors.size());
        for (size_t i = 0; i < lists; ++i) {
            const EdgeDetector& detector = sampler.detectors[i];
            for (size_t j = 0; j < sampler.edges[i].size(); ++j) {
                std::string label = detector.label;
                // Numbers start at 1 for each detector: the label "Edge" gives "Edge1", "Edge2".
                // The cut comes after the number, so a long label can lose its digits.
                if (task.showNumber)
                    label += std::to_string(j + 1);
                if (label.size() > kLabelLength)
                    label.resize(kLabelLength);
                // The cast drops the fraction: an edge at 12.7 is labelled at point 12. A point
                // outside the profile is kept here and passed over by paint().
                chart.labels.push_back({label, static_cast<int>(sampler.edges[i][j]), detector.color});
            }
        }
    }
    chart.xTitle = xTitle;
    chart.yTitle = yTitle;
    return true;
}

const ProfileChart& ShownProfileChart(const ProfilePage& page)
{
    // The cast is unchecked and holds for pages made by MakeProfilePage(), which are of this
    // class.
    return static_cast<const ProfilePageImpl&>(page).chart();
}

// The page keeps a reference to `task`, which must therefore outlive it.
std::unique_ptr<ProfilePage> MakeProfilePage(CaliperTask& task)
{
    return std::make_unique<ProfilePageImpl>(task);
}

} // namespace clpr
