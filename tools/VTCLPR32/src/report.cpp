// The caliper's report object: the profile chart of the current sampler
// ("Plot", a picture drawn with the graph library, a line at every edge)
// and the measurement and statistics tables ("GridMeas", "GridStat", their
// text).  The report interface (VTRPT32) is reached by module name; without
// it nothing is registered and the registration is tried again later.
#include "kspfx/host.h"
#include "source.h"

#include "kspfx/export.h"
#include "kspfx/reportobject.h"
#include "kspfx/reportregister.h"
#include "ksgrph32.h"
#include "vtutil/files.h"
#include "vtrpt32.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Answers the report generator's requests with either an availability flag or a global memory
// block. RptObjHandler turns a request into a call of AnswerReport, which matches the item name,
// looks for the current sampler and picks the picture or one of the two tables. ProfilePicture
// lends the sampler to the graph library through g_drawn for the length of one drawing:
// profileData hands over the curve and drawEdges adds the edge lines. The tables are built from
// CurrentValues and ValueStatistic. Registration stands apart and may be called repeatedly until
// it yields a positive handle.
VT_EXPORT HGLOBAL WINAPI RptObjHandler(const RptObjRequest* request, HWND owner);

namespace clpr {

namespace {

// The chart's size while the caliper has no profile page to take it from.
constexpr int kChartWidth = 400;
constexpr int kChartHeight = 300;

// The values from 0 up are also indexes into kItems, so the two lists must keep the same order.
enum Item : int { kNoItem = -1, kPlot = 0, kGridMeas = 1, kGridStat = 2 };

// Each item's menu text is its title.
constexpr pfx::ReportItemText kItems[] = {
    {"Plot", "輝度プロファイル", "輝度プロファイル", RPT_KIND_PICTURE},
    {"GridMeas", "測定", "測定", RPT_KIND_TABLE},
    {"GridStat", "統計", "統計", RPT_KIND_TABLE},
};

// Once registered the object stays until the library goes.
pfx::ReportObject& registered()
{
    static pfx::ReportObject r;
    return r;
}

Item itemNamed(const char* name)
{
    if (!name)
        return kNoItem;
    // The match is exact and case-sensitive. The bound 3 is the number of rows in kItems and has
    // to grow with it.
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(name, kItems[i].name) == 0)
            return static_cast<Item>(i);
    return kNoItem;
}

std::string number(double value, int precision)
{
    char buffer[64];
    // Without the lower clamp a negative precision would count as not given, and printf would
    // write six decimals. With it, 12.5 at precision -1 has no decimals and at precision 2 gives
    // 12.50.
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(precision, 0, 15), value);
    return buffer;
}

// ---- The profile picture ----

// The sampler being drawn (drawing is one at a time, on the caller's thread).
const Sampler* g_drawn = nullptr;

LONG CALLBACK profileData(LONG code, HGRPLOT /*plot*/, GrPlotRequest* r)
{
    // Without a lent sampler the request is left untouched.
    if (!g_drawn || !r || (code != GRQ_RANGE && code != GRQ_DATA))
        return 0;
    const Sampler& s = *g_drawn;
    const size_t n = std::min<size_t>(s.profile.size(), 0x7FFFFFFF);
    // The count travels in two 16-bit halves: 70000 values give 4464 in the low half and 1 in the
    // high half. From 32768 on the low half may read as negative, but its bits are the same.
    r->count = static_cast<int16_t>(n & 0xFFFF);
    r->countHigh = static_cast<uint16_t>(n >> 16);
    r->xMin = 0;
    // The last value lies n - 1 steps from the start: 101 values at step 0.5 end at 50. A single
    // value would leave an empty axis, hence the 1.0.
    r->xMax = n > 1 ? static_cast<double>(n - 1) * s.step : 1.0;
    r->yMin = s.profileRange[0];
    // A flat profile gets a height of 1, so that the y range is not empty.
    r->yMax = s.profileRange[1] > s.profileRange[0] ? s.profileRange[1] : s.profileRange[0] + 1;
    r->y2Min = 0;
    r->y2Max = 0;
    // The x values have no array: they are given by a start of 0 and the sampler's step. The y
    // values are read straight from the profile's own storage, so the profile must not change
    // while the chart is drawn.
    r->x = {GR_DOUBLE | GR_COMPUTED, nullptr, 0, 0, 0.0, s.step};
    r->y = {GR_DOUBLE, s.profile.data(), 0, static_cast<uint16_t>(sizeof(double)), 0, 0};
    return 0;
}

// What drawEdges needs, passed through its one user value. It holds plain pointers and owns
// nothing, so the graph, sampler and task must outlive the drawing.
struct EdgeDrawing {
    HGRGRAPH graph;
    const Sampler* sampler;
    const CaliperTaskData* task;
};

void CALLBACK drawEdges(HDC dc, LONG_PTR user)
{
    const auto* d = reinterpret_cast<const EdgeDrawing*>(user);
    int32_t plot[4] = {};
    double range[2] = {};
    // The negated comparison also turns away a range that is not a number, so the division below
    // has a positive divisor.
    if (!d || GrGraphControl(d->graph, GRC_PLOTRECT, 0, 0, plot) != GRE_OK
        || GrGraphControl(d->graph, GRC_AXISRANGE, GR_AXIS_X, 0, range) != GRE_OK || !(range[1] > range[0]))
        return;
    SetBkMode(dc, TRANSPARENT);
    // Edge list j belongs to detector j. The two counts can differ, and only the pairs present on
    // both sides are drawn.
    const size_t detectors = std::min(d->sampler->edges.size(), d->task->detectors.size());
    for (size_t j = 0; j < detectors; ++j) {
        const EdgeDetector& detector = *d->task->detectors[j];
        HPEN pen = CreatePen(PS_SOLID, 1, detector.color);
        HGDIOBJ old = pen ? SelectObject(dc, pen) : nullptr;
        SetTextColor(dc, detector.color);
        for (double position : d->sampler->edges[j]) {
            // Positions and offsets count in profile steps, while the axis counts in distance:
            // position 48 with offset 2 at step 0.5 is drawn at x = 25.
            const double x = (position + detector.offset) * d->sampler->step;
            if (x < range[0] || x > range[1])
                continue;
            // Linear map from the axis range to the plot rectangle: x = 25 on an axis of 0 to 50,
            // in a plot from pixel 40 to 340, lands on pixel 190.
            const int px = plot[0] + static_cast<int>((x - range[0]) / (range[1] - range[0]) * (plot[2] - plot[0]));
            MoveToEx(dc, px, plot[1], nullptr);
            LineTo(dc, px, plot[3]);
            TextOut(dc, px + 2, plot[1], detector.label.c_str(), static_cast<int>(detector.label.size()));
        }
        // The old pen goes back before the new one is deleted, since a pen must not be deleted
        // while it is selected into a device context.
        if (old)
            SelectObject(dc, old);
        if (pen)
            DeleteObject(pen);
    }
}

} // namespace

HGLOBAL ProfilePicture(const Sampler& sampler, const CaliperTaskData& task, int width, int height)
{
    if (sampler.profile.empty() || width < 1 || height < 1)
        return nullptr;
    HGRGRAPH graph = GrGraphCreate(nullptr);
    if (!graph)
        return nullptr;
    HGLOBAL picture = nullptr;
    if (HGRPLOT plot = GrPlotCreate(graph, nullptr)) {
        GrGraphControl(graph, GRC_TYPE | GRC_SET, GRT_LINE, 0, nullptr);
        GrGraphControl(graph, GRC_STYLE | GRC_SET, GRS_AXIS | GRS_MAJORTICS | GRS_LABELTICS | GRS_FRAME, 0, nullptr);
        GrPlotControl(plot, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&profileData));
        // Must be set before the conversion below, which needs the profile, and cleared after it
        // so that no pointer to the caller's sampler stays behind.
        g_drawn = &sampler;
        const EdgeDrawing drawing {graph, &sampler, &task};
        // The picture's logical extent is the rectangle's size plus one.
        const RECT rect {0, 0, width - 1, height - 1};
        picture = GrGraphToHandleEx(graph, nullptr, &rect, &drawEdges, reinterpret_cast<LONG_PTR>(&drawing));
        g_drawn = nullptr;
    }
    GrGraphDestroy(graph);
    return picture;
}

std::string MeasurementTableText(const CaliperTaskData& task, const CaliperImageState& state)
{
    std::vector<std::vector<double>> columns;
    std::string text;
    for (size_t i = 0; i < task.measurements.size(); ++i) {
        // All columns are fetched before any row is written, because the longest one sets the
        // number of rows.
        columns.push_back(CurrentValues(task, state, static_cast<int>(i)));
        text += (i ? "\t" : "") + MeasurementTitle(task.measurements[i]);
    }
    text += "\r\n";
    size_t rows = 0;
    for (const auto& c : columns)
        rows = std::max(rows, c.size());
    for (size_t r = 0; r < rows; ++r) {
        // A column that has run out leaves an empty cell but keeps its tab. With columns of 3 and
        // 1 values, rows two and three end in a tab.
        for (size_t i = 0; i < columns.size(); ++i)
            text += (i ? "\t" : "") + (r < columns[i].size() ? number(columns[i][r], task.precision) : std::string());
        text += "\r\n";
    }
    return text;
}

std::string StatisticsTableText(const CaliperTaskData& task, const CaliperImageState& state)
{
    std::string text;
    for (size_t i = 0; i < task.measurements.size(); ++i) {
        const std::vector<double> v = CurrentValues(task, state, static_cast<int>(i));
        text += MeasurementTitle(task.measurements[i]);
        for (int which = 1; which <= 7; ++which) {
            const std::optional<double> s = ValueStatistic(v, which);
            // A missing statistic is an empty cell, so the later ones stay in their columns. The
            // seventh is a count and gets no decimals whatever the task's precision.
            text += "\t" + (s ? number(*s, which == 7 ? 0 : task.precision) : std::string());
        }
        text += "\r\n";
    }
    return text;
}

LONG ReportObjectHandle()
{
    return registered().handle;
}

void RegisterReportObject(CaliperTask& task)
{
    pfx::ReportObject& r = registered();
    // A handle of 0 or below counts as not registered, so a later call tries again.
    if (r.handle > 0)
        return;
    r.handle = pfx::registerReportObject<RptObjectDesc, RptItem, RptObjHandlerProc>(
        "キャリパー", kItems, &RptObjHandler, task.MainWindow());
}

// With mode 0 the result is 1 or 0, otherwise it is a memory handle cast to LRESULT, or 0. The
// caller has to know which it asked for.
LRESULT AnswerReport(CaliperTask* task, int mode, int kind, const char* item)
{
    if (!task)
        return 0;
    const Item which = itemNamed(item);
    if (which == kNoItem)
        return 0;
    CaliperImageState* state = task->activeState(false);
    if (!state)
        return 0;
    const Sampler* sampler = state->current();
    // The plot needs a current sampler with a profile; the tables need a current sampler and at
    // least one measurement in the task.
    const bool has = which == kPlot ? sampler && !sampler->profile.empty() : sampler && !task->measurements.empty();
    if (mode == 0)
        return has ? 1 : 0;
    // CF_TEXT is answered with the item's name, not its data, and before the test for data. The
    // tables themselves go out as CF_OEMTEXT.
    if (kind == CF_TEXT)
        return reinterpret_cast<LRESULT>(pfx::ReportTextBlock(item));
    if (!has)
        return 0;
    HGLOBAL answer = nullptr;
    if (which == kPlot) {
        if (kind == CF_TEXT || kind == CF_OEMTEXT)
            return 0;
        answer = ProfilePicture(*sampler, *task, kChartWidth, kChartHeight);
        if (HWND active = pfx::ActiveWindow(task->MainWindow()))
            BringWindowToTop(active);
    } else if (kind == CF_OEMTEXT) {
        answer = pfx::ReportTextBlock(
            which == kGridMeas ? MeasurementTableText(*task, *state) : StatisticsTableText(*task, *state));
    }
    return reinterpret_cast<LRESULT>(answer);
}

} // namespace clpr

PFX_EXPORT(
    HGLOBAL, RptObjHandler, (const RptObjRequest* request, [[maybe_unused]] HWND owner), (request, owner), nullptr)
{
    if (!request)
        return nullptr;
    // Any request other than RPTREQ_AVAILABLE is taken as one for data. For availability the
    // returned HGLOBAL is just the number 1 or 0 and must not be locked or freed.
    const int mode = request->request == RPTREQ_AVAILABLE ? 0 : 1;
    return reinterpret_cast<HGLOBAL>(
        clpr::AnswerReport(clpr::Tool().task(false), mode, static_cast<int>(request->format), request->requestedName));
}

// The metafile filter of the profile picture.  This system's metafiles are
// replayed whole and the graph library sets no viewport in them, so there
// is no record to leave out: every record is kept.
PFX_EXPORT(int, MetaEnumProc,
    ([[maybe_unused]] HDC dc, [[maybe_unused]] void* table, [[maybe_unused]] const void* record,
        [[maybe_unused]] int objects, [[maybe_unused]] LPARAM data),
    (dc, table, record, objects, data), 1)
{
    return 1;
}
