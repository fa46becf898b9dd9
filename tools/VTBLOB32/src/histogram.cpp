// The measurement histogram and the scattergram: two modeless tool windows
// that follow the active image's counting record, each holding one graph
// whose single plot takes its data from an exported callback.
//
// The histogram's bin counts are cached in the record (histCounts, core
// memory).  The cache is taken only for the record, measurement, bin count
// and class range it was computed for, so a cache left by another record or
// by a change made elsewhere is computed again instead of being read past
// its end.  The scattergram's value arrays live from one range request of
// its graph to the next.
//
// The graph areas (1701, 1805) are placeholders: the dialog paints the graph
// itself at their place, so the areas are not visible windows over it.
#include "histogram.h"
#include "kspfx/export.h"
#include "kspfx/graphtext.h"

#include "macroargs.h"
#include "tablewin.h"
#include "vtutil/resources.h"

#include "ksedit.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace blob {

namespace {

constexpr int kHistogramDialog = 1700;
constexpr int kHistogramArea = 1701;
constexpr int kHistogramMeasurement = 1702;
constexpr int kHistogramBins = 1703;
constexpr int kScatterDialog = 1800;
constexpr int kScatterY = 1801;
constexpr int kScatterX = 1804;
constexpr int kScatterArea = 1805;
constexpr int kScatterXLabel = 3119;
constexpr UINT kCopyGraph = 7005;
constexpr UINT kClose = 9999;

// These limits bound the bin edit box, the bin count taken from the number of classes, and the
// macro argument. computeCounts itself accepts a wider range, 1 to 32767.
constexpr int kLowestBins = 2;
constexpr int kHighestBins = 100;
constexpr LONG kNoValidSet = -985;
// Besides a failed allocation in computeCounts, the two macro commands at the end return this
// number for whatever exception reaches them.
constexpr LONG kOutOfMemory = -999;
// The text's %s takes the figure that collectPairs has already formatted as a string, so a changed
// text must keep exactly one %s.
constexpr UINT kStrCorrelation = 20100;

const VtStringEntry kStrings[] = {
    {kStrCorrelation, "相関係数： %s"},
};
const StringTable g_strings(kStrings);

constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_VISIBLE;
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
using namespace vtutil::styles;
constexpr DWORD kBinsEdit = WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(4);

const VtDlgItem kHistogramItems[] = {
    {kHistogramMeasurement, "COMBOBOX", "", kCombo, 0, 6, 6, 126, 120},
    {kHistogramBins, KSEDIT_CLASS, "ﾋﾞﾝ数", kBinsEdit, 0, 140, 6, 110, 14},
    {kHistogramArea, "STATIC", "", SS_LEFT, 0, 4, 26, 250, 156},
};
const VtDlgItem kScatterItems[] = {
    {-1, "STATIC", "Y 軸:", kLabel, 0, 6, 8, 30, 10},
    {kScatterY, "COMBOBOX", "", kCombo, 0, 38, 6, 126, 120},
    {kScatterArea, "STATIC", "", SS_LEFT, 0, 4, 24, 250, 142},
    {kScatterXLabel, "STATIC", "X 軸:", kLabel, 0, 92, 172, 30, 10},
    {kScatterX, "COMBOBOX", "", kCombo, 0, 124, 170, 126, 120},
};

const VtDlgTemplate kHistogramTemplate = {nullptr, kHistogramDialog, "ﾋｽﾄｸﾞﾗﾑ", kWindowStyle, 60, 40, 258, 186,
    kHistogramItems, vtutil::ItemCount(kHistogramItems), "MS Sans Serif", 8};
const VtDlgTemplate kScatterTemplate = {nullptr, kScatterDialog, "散布図", kWindowStyle, 80, 60, 258, 188,
    kScatterItems, vtutil::ItemCount(kScatterItems), "MS Sans Serif", 8};

// The templates are resources of this library from its load on.
const DialogTemplates g_template {&kHistogramTemplate, &kScatterTemplate};

// One of the two windows.
struct GraphWindow {
    // Set by frameWindow and cleared by endGraph. It tells the window that owns this state from a
    // second one of the same kind that is on its way out.
    HWND window = nullptr;
    HGRGRAPH graph = nullptr;
    HGRPLOT plot = nullptr;
    SIZE client {};      // the last client size (the first one at opening)
    SIZE minTrack {};    // the smallest window size
    bool sizing = false; // the graph area follows the window's size
    // Set as the last step of the window's initialisation. Until then graphDialog handles just the
    // start, size, destroy and close messages, so paint and command code can rely on a finished
    // window.
    bool open = false;
};

// The tool-wide state of the two graphs.
struct GraphState {
    GraphWindow histogram;
    GraphWindow scatter;
    // What the record's cached counts were computed for.
    const CountState* cacheRecord = nullptr;
    // The address of the counts block as it was when computed. Comparing it with the record's
    // histCounts catches a block that was replaced while the record's address stayed the same.
    const LONG* cacheBlock = nullptr;
    LONG cacheBins = 0;
    LONG cacheMeasurement = -1;
    // A lower bound that is not below the upper one, such as 0 and 0, means that no class range
    // restricts the counts.
    float cacheClassRange[2] = {0, 0};
    double range[2] = {0, 1}; // the value range of the last computation
    LONG largest = 0;         // the largest cached count
    // The scattergram's values: x values then y values.
    double* values = nullptr;
    // The number of objects for which both measurements succeeded. It can be smaller than the
    // number of objects in range.
    LONG pairs = 0;
    double xRange[2] = {0, 1};
    double yRange[2] = {0, 1};
    // The choice saved while a report item is rendered.
    CountState* savedHistogramRecord = nullptr;
    // The measurements as they stood before a report item changed them. They count just while the
    // saved record pointer beside them is set.
    LONG savedX = 0;
    CountState* savedScatterRecord = nullptr;
    LONG savedScatterX = 0, savedScatterY = 0;
};

// The state lives in the tool object, not in a static of this namespace, so the windows, the plot
// callbacks, the report items and the macro commands share one copy.
GraphState& graphs()
{
    return tool().histogramPart.as<GraphState>();
}

// Ids index tables such as kMeasKeyword and measEnabled, so a number from a macro, a combo box or
// a record passes through here before it is used as an index.
bool validMeasurement(LONG id)
{
    return id >= 0 && id < kMeas;
}

// ---- Values of the in-range objects ------------------------------------------------------

// The in-range objects (no bit of 0xFF00) of one set.
std::vector<WORD> inRangeObjects(LONG set)
{
    std::vector<WORD> list;
    // Two calls are needed: the first gives the number of objects and the second fills a buffer of
    // that size. A zero or negative answer gives an empty list.
    const LONG n = OpxBlbObjectAttr(set, 30, 0, OPXBLB_FLAG_OUT, nullptr);
    if (n <= 0)
        return list;
    list.resize(static_cast<size_t>(n));
    const LONG listed = OpxBlbObjectAttr(set, 31, 0, OPXBLB_FLAG_OUT, list.data());
    // The second answer is not trusted to match the first. A negative one empties the list, and
    // one above n is cut to n, so the list does not grow past what was filled.
    list.resize(static_cast<size_t>(std::clamp<LONG>(listed, 0, n)));
    return list;
}

// The values of measurement `id` of the record's in-range objects, range by
// range, leaving out those that cannot be measured.
std::vector<double> measuredValues(const CountState& record, int id)
{
    std::vector<double> values;
    for (int r = 0; r < kRanges; ++r) {
        const LONG set = record.sets[r];
        if (!validSet(set))
            continue;
        for (WORD object : inRangeObjects(set)) {
            double v = 0;
            // A nonzero answer drops the object from the list, so the result can hold fewer values
            // than there are objects in range and its positions do not identify objects.
            if (OpxBlbMeasure(set, id, object, &v) == 0)
                values.push_back(v);
        }
    }
    return values;
}

// ---- Histogram counts --------------------------------------------------------------------

void releaseCounts(CountState* record)
{
    if (record && record->histCounts) {
        CorImgFreeMem(record->histCounts);
        record->histCounts = nullptr;
    }
    // The cache description goes with the block. Were it kept, a later block that happened to get
    // the same address could pass cacheValid with figures from the old computation.
    if (graphs().cacheRecord == record)
        graphs().cacheRecord = nullptr;
}

// Every input of computeCounts that the record holds as a setting is compared, and the block's
// address too. Changes to the objects themselves do not show here, so code that recounts must go
// through releaseCounts or a refresh.
bool cacheValid(const CountState& record)
{
    const GraphState& s = graphs();
    return record.histCounts && s.cacheRecord == &record && s.cacheBlock == record.histCounts
        && s.cacheBins == record.histBins && s.cacheMeasurement == record.xMeasurement
        && s.cacheClassRange[0] == record.classRange[0] && s.cacheClassRange[1] == record.classRange[1];
}

// The record's bin counts into its cache: 0, -985 without a valid set, -7
// for a bad measurement or bin count, -999 when memory is short.
LONG computeCounts(CountState& record)
{
    GraphState& s = graphs();
    if (!hasValidSet(&record))
        return kNoValidSet;
    // The upper limit keeps the bin count within the positive range of the plot request's signed
    // 16-bit count.
    const LONG bins = record.histBins;
    if (!validMeasurement(record.xMeasurement) || bins < 1 || bins > 0x7FFF)
        return kBadArgument;
    // The old counts go before the new ones are made. When measuring throws or the allocation
    // fails, the record is left without counts and the next request computes them again.
    releaseCounts(&record);
    std::vector<double> values = measuredValues(record, record.xMeasurement);
    double low = 0, high = 0;
    // With a class range of 2 to 5 the axis runs from 2 to 5 and values outside it may be left
    // out. With 0 and 0 the extremes of the measured values are used, or 0 and 0 when nothing
    // could be measured.
    const bool restricted = record.classRange[0] < record.classRange[1];
    if (restricted) {
        low = record.classRange[0];
        high = record.classRange[1];
    } else if (!values.empty()) {
        const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
        low = *mn;
        high = *mx;
    }
    auto* counts = static_cast<LONG*>(CorImgAlloc(COR_MEM_ZEROINIT, static_cast<DWORD>(bins * sizeof(LONG))));
    if (!counts)
        return kOutOfMemory;
    const LONG largest
        = HistogramBinCounts(values.data(), values.size(), static_cast<int>(bins), low, high, restricted, counts);
    // The block is handed to the record only after it has been filled, and the cache description
    // follows at once, so a later cacheValid sees either a complete set or none.
    record.histCounts = counts;
    s.cacheRecord = &record;
    s.cacheBlock = counts;
    s.cacheBins = bins;
    s.cacheMeasurement = record.xMeasurement;
    s.cacheClassRange[0] = record.classRange[0];
    s.cacheClassRange[1] = record.classRange[1];
    s.range[0] = low;
    s.range[1] = high;
    s.largest = std::max<LONG>(largest, 0);
    return 0;
}

// The count travels in two 16-bit halves. For 70000 (0x11170) the low half is 4464 and the high
// half 1; for 40000 the low half reads as -25536, so a reader must join both halves as unsigned.
void setPointCount(GrPlotRequest* r, LONG n)
{
    r->count = static_cast<int16_t>(n & 0xFFFF);
    r->countHigh = static_cast<uint16_t>((n >> 16) & 0xFFFF);
}

void clearSource(GrDataSource& s)
{
    s = GrDataSource {};
}

// The start of a plot's answer.  A tick request gets no ticks of the plot's
// own, and any request but a range or data one ends there (false); a range
// or data request starts with no points, no sources and all bounds 0.
bool startRangeOrData(LONG code, GrPlotRequest* r)
{
    if (code != GRQ_RANGE && code != GRQ_DATA) {
        if (code == GRQ_XTICKS || code == GRQ_YTICKS) {
            // Type 0 with no points is the plot's way to answer that it has no tick positions of
            // its own.
            r->x.type = r->y.type = 0;
            setPointCount(r, 0);
        }
        return false;
    }
    // Every range or data answer starts empty, so a callback that returns early, without a record
    // or without values, leaves a valid answer with no points and no stale pointers.
    setPointCount(r, 0);
    clearSource(r->x);
    clearSource(r->y);
    clearSource(r->y2);
    r->xMin = r->xMax = r->yMin = r->yMax = r->y2Min = r->y2Max = 0;
    return true;
}

// Null when the plot cannot name its graph. setGraphText accepts a null graph and does nothing, so
// callers need not test the result before setting a title or label.
HGRGRAPH ownerGraph(HGRPLOT plot)
{
    HGRGRAPH graph = nullptr;
    if (GrPlotControl(plot, GRP_GRAPH, 0, 0, &graph) != GRE_OK)
        return nullptr;
    return graph;
}

// The block is read first, changed in its text alone and written back, so its other fields, such
// as the colour, keep their values. If the read fails nothing is written.
void setGraphText(HGRGRAPH graph, LONG code, const std::string& value)
{
    if (!graph)
        return;
    GrText block {};
    if (GrGraphControl(graph, code, 0, 0, &block) != GRE_OK)
        return;
    // One byte is kept for the terminator, so a longer text is cut to the block's size. The cut
    // counts bytes, not characters.
    const size_t n = std::min(value.size(), sizeof block.text - 1);
    std::memcpy(block.text, value.data(), n);
    block.text[n] = '\0';
    GrGraphControl(graph, code | GRC_SET, 0, 0, &block);
}

// ---- Graph records -----------------------------------------------------------------------

void putText(GrText& block, const char* value)
{
    std::snprintf(block.text, sizeof block.text, "%s", value);
}

// The range of 0 to 100 is a starting value. The plots have automatic axes and report their own
// bounds when the graph asks for a range.
void setAxis(GrAxis& axis, int ticks, int format, bool fraction)
{
    axis.mode = GRA_UNION;
    axis.range[0] = 0;
    axis.range[1] = 100;
    axis.ticks = static_cast<int16_t>(ticks);
    axis.labelFormat = static_cast<uint16_t>(format);
    axis.fraction = fraction ? 1 : 0;
}

void commonRecord(GrGraph& record)
{
    putText(record.legend, "Legend");
    record.background = 0xFFFFFFFF;
    for (auto& view : record.view) {
        view[0] = 0;
        view[1] = 1;
    }
}

HGRGRAPH createGraph(bool histogram)
{
    GrGraph record {};
    // The library's template fills the record first and the fields set below override it. Without
    // the template there is no graph, and createPlot then returns null too.
    if (GrGraphTemplate(&record) != GRE_OK)
        return nullptr;
    commonRecord(record);
    if (histogram) {
        // The title and labels here are what shows until the callbacks or updateScatterLabels
        // replace them with the names of the chosen measurements.
        putText(record.title, "Area Histogram");
        putText(record.xLabel, "Area");
        putText(record.yLabel, "Objects");
        record.type = GRT_BARS;
        record.style = 0x003E;
        setAxis(record.axis[GR_AXIS_X], 5, 10, true);
        setAxis(record.axis[GR_AXIS_Y], 7, 5, false);
    } else {
        putText(record.title, " ");
        putText(record.xLabel, "Area");
        putText(record.yLabel, "Aspect");
        record.type = GRT_SCATTERGRAM;
        record.style = 0x003F;
        setAxis(record.axis[GR_AXIS_X], 5, 8, true);
        setAxis(record.axis[GR_AXIS_Y], 7, 8, true);
    }
    return GrGraphCreate(&record);
}

HGRPLOT createPlot(HGRGRAPH graph, bool histogram)
{
    if (!graph)
        return nullptr;
    // The callback chosen here is the plot's sole source of data: the plot is created without
    // values and asks GraphHistoProc or GraphScatterProc for its range and then its points.
    return pfx::MakePlot(graph, histogram ? &GraphHistoProc : &GraphScatterProc, [histogram](GrPlot& p) {
        putText(p.name, "Intensity");
        p.name.colour = histogram ? 0x000000FF : 0xFFFFFFFF;
        p.lineStyle = 0;
        p.marker = histogram ? GR_MARKER_POINT : GR_MARKER_CROSS;
        p.markerMode = GRM_NONE;
        p.autoX = p.autoY = p.autoY2 = 1;
        p.enabled = 1;
        p.visible = 1;
    });
}

// Destroying the graph also ends its plot, so the plot handle is just cleared. The handles are
// reset so that a second call does nothing.
void destroyGraph(GraphWindow& w)
{
    if (w.graph)
        GrGraphDestroy(w.graph); // and its plot
    w.graph = nullptr;
    w.plot = nullptr;
}

// ---- Controls ----------------------------------------------------------------------------

// The enabled measurements of the record in display order, the id as the
// item data.
void fillMeasurements(HWND dialog, int id, const CountState& record)
{
    HWND combo = GetDlgItem(dialog, id);
    if (!combo)
        return;
    // Old entries go first, so the box can be filled again on each refresh. This also clears the
    // selection, which the callers have to set again.
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (int m : enabledMeasurements(record)) {
        const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(measName(m).c_str()));
        // CB_ADDSTRING answers with a negative number on failure. The id is attached just to an
        // entry that exists, because the rest of the code finds measurements by item data and not
        // by position or text.
        if (at >= 0)
            SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), m);
    }
}

int entryCount(HWND dialog, int id)
{
    return static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
}

// Entries are the enabled measurements alone, so an entry's position differs from its id: with ids
// 0, 3 and 7 enabled, id 7 is entry 2 and id 1 gives -1.
int entryOf(HWND dialog, int id, LONG measurement)
{
    const int n = entryCount(dialog, id);
    for (int i = 0; i < n; ++i)
        if (SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == measurement)
            return i;
    return -1;
}

LONG idOf(HWND dialog, int id, int entry)
{
    return static_cast<LONG>(SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0));
}

void select(HWND dialog, int id, int entry)
{
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
}

int selected(HWND dialog, int id)
{
    return static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
}

// The box lists the record's measurements and selects xMeasurement or,
// when that is not listed, the first entry, which xMeasurement becomes.
void loadHistogramControls(HWND dialog, CountState& record)
{
    fillMeasurements(dialog, kHistogramMeasurement, record);
    int entry = entryOf(dialog, kHistogramMeasurement, record.xMeasurement);
    if (entry < 0 && entryCount(dialog, kHistogramMeasurement) > 0)
        entry = 0;
    // With an empty list the entry is still -1 here, and the record's measurement stays as it was.
    if (entry >= 0) {
        select(dialog, kHistogramMeasurement, entry);
        record.xMeasurement = idOf(dialog, kHistogramMeasurement, entry);
    }
    setNumber(dialog, kHistogramBins, record.histBins);
}

void recordHistogram(const CountState& record)
{
    if (!validMeasurement(record.xMeasurement))
        return;
    char statement[128] = {};
    // The statement has the form that serveVtBlbShowHistogram reads back, with 1 as the third
    // argument to show the window. The check above protects the index into the keyword table.
    std::snprintf(statement, sizeof statement, "VtBlbShowHistogram(BLBM_%s, %ld, 1)", kMeasKeyword[record.xMeasurement],
        static_cast<long>(record.histBins));
    // The name is qualified because the parameter called record hides the function.
    blob::record(statement);
}

void recordScattergram(const CountState& record)
{
    if (!validMeasurement(record.xMeasurement) || !validMeasurement(record.yMeasurement))
        return;
    char statement[160] = {};
    std::snprintf(statement, sizeof statement, "VtBlbShowScattergram(BLBM_%s, BLBM_%s, 1)",
        kMeasKeyword[record.xMeasurement], kMeasKeyword[record.yMeasurement]);
    blob::record(statement);
}

// The labels are written to the graph held in the window state, so the graph must have been made
// before. With no graph the calls have no effect.
void updateScatterLabels(const CountState& record)
{
    HGRGRAPH graph = graphs().scatter.graph;
    setGraphText(graph, GRC_XLABEL, measName(record.xMeasurement));
    setGraphText(graph, GRC_YLABEL, measName(record.yMeasurement));
}

// ---- Window frame ------------------------------------------------------------------------

const MenuRow kGraphMenu[] = {
    {kCopyGraph, "ｸﾞﾗﾌのｺﾋﾟｰ(&C)"},
    {0, nullptr},
    {kClose, "閉じる(&X)"},
};

void frameWindow(GraphWindow& w, HWND dialog, const VtDlgTemplate& t, const char* placement)
{
    // The window is stored before the placement is restored at the end, because sized ignores
    // messages for a window that is not the stored one.
    w.window = dialog;
    if (HMENU menu = createFileMenu(kGraphMenu)) {
        SetMenu(dialog, menu);
        // The window grows by the menu bar so that every control stays in view.
        keepClientHeight(dialog, t.cx, t.cy);
    }
    RECT outer {};
    GetWindowRect(dialog, &outer);
    w.minTrack = {outer.right - outer.left, outer.bottom - outer.top - 20};
    RECT client {};
    GetClientRect(dialog, &client);
    // This is the reference size for sized. It is taken after the menu has settled, so the change
    // the menu bar caused is not applied to the controls.
    w.client = {client.right, client.bottom};
    // From here on the area follows the size, the restored one included.
    w.sizing = true;
    RestoreWindowPlacement(dialog, tool().app, kSettingsSection, placement);
}

// dx and dy are the old size minus the new one, so they are subtracted: when the window grows by
// 20 pixels, dx is -20 and the item becomes 20 wider. Sizes stop at 0 when the window shrinks a
// lot.
void resizeItem(HWND dialog, int id, int dx, int dy)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return;
    const RECT r = itemRect(dialog, id);
    SetWindowPos(item, nullptr, 0, 0, std::max<LONG>(r.right - r.left - dx, 0),
        std::max<LONG>(r.bottom - r.top - dy, 0), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Uses the same signs as resizeItem: a window grown by 20 gives dx -20 and moves the item 20 to
// the right, so it keeps its distance from the lower right corner.
void moveItem(HWND dialog, int id, int dx, int dy)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return;
    const RECT r = itemRect(dialog, id);
    SetWindowPos(item, nullptr, r.left - dx, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void sized(GraphWindow& w, HWND dialog, WPARAM kind, bool scatter)
{
    // Size messages also come while the dialog is being built, before there is a reference size,
    // and when it is minimised, with a client area that says nothing about the layout. Both would
    // shift the controls for good.
    if (!w.sizing || w.window != dialog || kind == SIZE_MINIMIZED)
        return;
    RECT client {};
    GetClientRect(dialog, &client);
    const int dx = w.client.cx - client.right;
    const int dy = w.client.cy - client.bottom;
    if (dx == 0 && dy == 0)
        return;
    // The X box and its label lie below the graph area, so they follow the corner while the area
    // grows. The controls above the area stay where they are.
    if (scatter) {
        moveItem(dialog, kScatterX, dx, dy);
        moveItem(dialog, kScatterXLabel, dx, dy);
    }
    resizeItem(dialog, scatter ? kScatterArea : kHistogramArea, dx, dy);
    // The stored size moves on with each change, so the next message applies just its own
    // difference. Leaving it out would add the same change again and again.
    w.client = {client.right, client.bottom};
    InvalidateRect(dialog, nullptr, TRUE);
}

void paint(GraphWindow& w, HWND dialog, int area)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    if (dc) {
        RECT client {};
        GetClientRect(dialog, &client);
        KsDrawEdge(dc, &client, EDGE_ETCHED, BF_TOP);
        // Without counted objects the window shows its edge line and controls but no graph. The
        // record is looked up at each paint, so the window follows a change of the active image.
        if (w.graph && hasValidSet(activeRecord())) {
            const RECT r = itemRect(dialog, area);
            GrGraphPaint(w.graph, dc, &r, nullptr, 1);
        }
    }
    // Called even when no device context was given: it ends the paint begun above, whose region
    // would otherwise stay invalid and bring the message back.
    EndPaint(dialog, &ps);
}

void copyGraph(const GraphWindow& w, HWND dialog, int area)
{
    if (!w.graph)
        return;
    HWND item = GetDlgItem(dialog, area);
    // The area item is hidden but still has a size, which gives the copy the proportions seen in
    // the window. If the item is missing the dialog's client area serves instead.
    RECT r {};
    GetClientRect(item ? item : dialog, &r);
    GrGraphToClipboard(w.graph, item ? item : dialog, &r);
}

void minimumSize(const GraphWindow& w, LPARAM lParam)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    // A width of 0 means that frameWindow has not measured the window yet, and the system's own
    // minimum then stays in force.
    if (info && w.minTrack.cx > 0)
        info->ptMinTrackSize = {w.minTrack.cx, std::max<LONG>(w.minTrack.cy, 0)};
}

void close(HWND window)
{
    if (window && IsWindow(window))
        DestroyWindow(window);
}

// A graph window's start: false, with the window asked to close, when
// there is nothing to show or another window of its kind is open.
bool startGraph(GraphWindow& w, HWND dialog, HWND& slot, CountState*& record)
{
    record = activeRecord();
    // A second window of the same kind is refused while the first still exists; a leftover handle
    // of a destroyed window does not block a new one.
    if (!record || !hasValidSet(record) || (w.window && w.window != dialog && IsWindow(w.window))) {
        // The close is posted and not carried out here, because this runs inside WM_INITDIALOG and
        // the dialog must finish being created first. graphDialog handles WM_CLOSE even for a
        // window that never opened.
        PostMessage(dialog, WM_CLOSE, 0, 0);
        return false;
    }
    slot = dialog;
    return true;
}

// The window's graph made and its frame put round it.
void makeGraph(GraphWindow& w, HWND dialog, bool histogram, const VtDlgTemplate& t, const char* placement)
{
    // The graph must exist before the frame: restoring the placement can already change the size
    // of the window and cause it to be painted.
    w.graph = createGraph(histogram);
    w.plot = createPlot(w.graph, histogram);
    frameWindow(w, dialog, t, placement);
}

// A graph window's end, its graph and what `release` frees gone: true when
// it had opened, its placement then saved.
bool endGraph(GraphWindow& w, HWND dialog, HWND& slot, const char* placement, void (*release)())
{
    if (slot == dialog)
        slot = nullptr;
    // A window refused by startGraph ends here, so the graph and state of the window that is
    // really open stay untouched.
    if (w.window != dialog)
        return false;
    // Kept aside because resetting the state below clears the flag.
    const bool wasOpen = w.open;
    // The graph goes before the data is released: the scattergram's plot is given pointers into
    // the value arrays, and no request should come after they are freed.
    destroyGraph(w);
    if (release)
        release();
    w = GraphWindow {};
    if (!wasOpen)
        return false;
    // This runs during WM_DESTROY, while the window still exists, so its position can still be
    // read.
    SaveWindowPlacement(dialog, tool().app, kSettingsSection, placement);
    return true;
}

// ---- Histogram window ------------------------------------------------------------------

void histogramInit(HWND dialog)
{
    GraphWindow& w = graphs().histogram;
    CountState* record = nullptr;
    if (!startGraph(w, dialog, tool().histogram, record))
        return;
    // Counts left over from other settings are freed now, while counts that still match are kept
    // and spare a new measurement.
    if (!cacheValid(*record))
        releaseCounts(record);
    setNumberLimits(dialog, kHistogramBins, kLowestBins, kHighestBins);
    // Loading the controls can replace the record's measurement, so it comes before the macro
    // statement below, which then names what is really shown.
    loadHistogramControls(dialog, *record);
    makeGraph(w, dialog, true, kHistogramTemplate, "HstWinPos");
    w.open = true;
    recordHistogram(*record);
}

// Dropping the counts is what makes the graph measure again at its next request. Callers check
// that the window is open first: with a null window InvalidateRect would repaint every window on
// the screen.
void histogramRefresh(CountState* record)
{
    GraphWindow& w = graphs().histogram;
    if (record)
        releaseCounts(record);
    InvalidateRect(w.window, nullptr, TRUE);
}

void histogramMeasurementChosen(HWND dialog)
{
    CountState* record = activeRecord();
    const int entry = selected(dialog, kHistogramMeasurement);
    if (!record || entry < 0)
        return;
    const LONG id = idOf(dialog, kHistogramMeasurement, entry);
    if (!validMeasurement(id))
        return;
    record->xMeasurement = id;
    // For classes there is one bin for each class, within the limits: 5 classes give 5 bins, while
    // 1 class gives 2. Other measurements keep the present number of bins.
    if (id == OPXBLB_M_CLASS) {
        record->histBins = std::clamp<LONG>(record->classCount, kLowestBins, kHighestBins);
        setNumber(dialog, kHistogramBins, record->histBins);
    }
    // The class range was given in units of the previous measurement, so it is cleared and the new
    // axis takes its bounds from the values.
    record->classRange[0] = record->classRange[1] = 0;
    histogramRefresh(record);
    recordHistogram(*record);
}

void histogramBinsChanged(HWND dialog)
{
    CountState* record = activeRecord();
    if (!record)
        return;
    const double v = numberOf(dialog, kHistogramBins);
    // Fractions are cut, so 12.7 gives 12. The clamp comes before the conversion to an integer,
    // which would be undefined for a number too large for LONG, and a non-finite entry keeps the
    // old count.
    const LONG bins = std::isfinite(v) ? static_cast<LONG>(std::clamp(std::trunc(v), 1.0, 32767.0)) : record->histBins;
    // Leaving the field or releasing the spin button without a change ends here, so the counts are
    // not thrown away and no repeated macro statement is recorded.
    if (bins == record->histBins)
        return;
    record->histBins = bins;
    histogramRefresh(record);
    recordHistogram(*record);
}

void histogramDestroyed(HWND dialog)
{
    if (!endGraph(graphs().histogram, dialog, tool().histogram, "HstWinPos", nullptr))
        return;
    // The counts were made for the class range, which ends here.
    CountState& record = recordOrDefault();
    record.classRange[0] = record.classRange[1] = 0;
    releaseCounts(&record);
    blob::record("VtBlbShowHistogram(0, 0, 0)");
}

// ---- Scattergram window ----------------------------------------------------------------

void releaseValues()
{
    GraphState& s = graphs();
    if (s.values)
        CorImgFreeMem(s.values);
    // The pointer and the count are cleared together. GraphScatterProc takes a null pointer to
    // mean that no range request has filled the values.
    s.values = nullptr;
    s.pairs = 0;
}

void loadScatterControls(HWND dialog, CountState& record, bool opening)
{
    fillMeasurements(dialog, kScatterX, record);
    fillMeasurements(dialog, kScatterY, record);
    const int n = entryCount(dialog, kScatterX);
    const int x = entryOf(dialog, kScatterX, record.xMeasurement);
    int y = entryOf(dialog, kScatterY, record.yMeasurement);
    // A measurement plotted against itself is just a diagonal line, so at opening Y moves on to
    // the next entry, and from the last one back to the first: with 5 entries, 4 becomes 0. A
    // single entry stays as it is. Later refreshes keep equal choices.
    if (opening && x >= 0 && y == x && n > 0)
        y = (y + 1) % n;
    // When either measurement is not listed both fall back to id 0, and the boxes stay without a
    // selection because filling them cleared it.
    if (x < 0 || y < 0) {
        record.xMeasurement = 0;
        record.yMeasurement = 0;
    } else {
        select(dialog, kScatterX, x);
        select(dialog, kScatterY, y);
        record.xMeasurement = idOf(dialog, kScatterX, x);
        record.yMeasurement = idOf(dialog, kScatterY, y);
    }
    updateScatterLabels(record);
}

void scatterInit(HWND dialog)
{
    GraphWindow& w = graphs().scatter;
    CountState* record = nullptr;
    if (!startGraph(w, dialog, tool().scattergram, record))
        return;
    // Unlike the histogram, the graph is made before the controls are loaded, because loading them
    // writes the axis labels into it. The histogram's label is set by its callback at each
    // request.
    makeGraph(w, dialog, false, kScatterTemplate, "ScatterWinPos");
    loadScatterControls(dialog, *record, true);
    w.open = true;
    recordScattergram(*record);
}

void scatterChosen(HWND dialog, int box)
{
    CountState* record = activeRecord();
    const int entry = selected(dialog, box);
    if (!record || entry < 0)
        return;
    const LONG id = idOf(dialog, box, entry);
    if (!validMeasurement(id))
        return;
    (box == kScatterX ? record->xMeasurement : record->yMeasurement) = id;
    updateScatterLabels(*record);
    // The values are not collected here. The graph's next range request does that with the
    // measurement just stored in the record.
    InvalidateRect(dialog, nullptr, TRUE);
    recordScattergram(*record);
}

void scatterDestroyed(HWND dialog)
{
    if (!endGraph(graphs().scatter, dialog, tool().scattergram, "ScatterWinPos", &releaseValues))
        return;
    blob::record("VtBlbShowScattergram(0, 0, 0)");
}

// ---- Dialog procedures -------------------------------------------------------------------

bool closeCommand(UINT id)
{
    // Enter and Escape reach a dialog as IDOK and IDCANCEL even though neither window has such
    // buttons.
    return id == IDOK || id == IDCANCEL || id == kClose;
}

// What the histogram and the scattergram windows do differently.
struct GraphKind {
    // A pointer to a member, so one constant table can name either window's state, which
    // graphDialog looks up in the shared state at each message.
    GraphWindow GraphState::*window;
    int area;     // the graph's item
    bool scatter; // the x box and its label follow the corner
    void (*initialise)(HWND dialog);
    void (*destroyed)(HWND dialog);
    void (*command)(HWND dialog, UINT id, UINT code); // the window's own controls
};

// The messages that can arrive before the window is open are handled first: start, size and
// destruction check the state themselves. The second switch relies on a finished window.
INT_PTR graphDialog(const GraphKind& kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    GraphWindow& w = graphs().*kind.window;
    switch (message) {
    case WM_INITDIALOG:
        kind.initialise(dialog);
        return TRUE;
    case WM_SIZE:
        sized(w, dialog, wParam, kind.scatter);
        return FALSE;
    case WM_DESTROY:
        kind.destroyed(dialog);
        detachTableMenu(dialog);
        return FALSE;
    default:
        break;
    }
    // This covers a window still being built and one that startGraph refused. Apart from closing,
    // its messages get the default handling, so it cannot act on the state of the other, open
    // window.
    if (!w.open || w.window != dialog) {
        if (message == WM_CLOSE) {
            DestroyWindow(dialog);
            return TRUE;
        }
        return FALSE;
    }
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            tellFrontWindow(dialog);
        return FALSE;
    case WM_ERASEBKGND:
        eraseTableBackground(dialog, wParam);
        return TRUE;
    case WM_GETMINMAXINFO:
        minimumSize(w, lParam);
        return TRUE;
    case WM_CLOSE:
        // Both windows are modeless, so they end with DestroyWindow. The state is cleaned up in
        // the WM_DESTROY branch, whichever way the window is closed.
        DestroyWindow(dialog);
        return TRUE;
    case WM_PAINT:
        paint(w, dialog, kind.area);
        return TRUE;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        if (closeCommand(id))
            DestroyWindow(dialog);
        else if (id == kCopyGraph)
            copyGraph(w, dialog, kind.area);
        else
            kind.command(dialog, id, HIWORD(wParam));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void histogramCommand(HWND dialog, UINT id, UINT code)
{
    // The box acts on a changed selection, the number field just when editing ends or the spin
    // button is released, so the objects are not measured again for each digit typed.
    if (id == kHistogramMeasurement && code == CBN_SELCHANGE)
        histogramMeasurementChosen(dialog);
    else if (id == kHistogramBins && (code == KSN_EDITEND || code == KSN_SPINRELEASED))
        histogramBinsChanged(dialog);
}

void scatterCommand(HWND dialog, UINT id, UINT code)
{
    if ((id == kScatterX || id == kScatterY) && code == CBN_SELCHANGE)
        scatterChosen(dialog, static_cast<int>(id));
}

const GraphKind kHistogramKind
    = {&GraphState::histogram, kHistogramArea, false, &histogramInit, &histogramDestroyed, &histogramCommand};
const GraphKind kScatterKind
    = {&GraphState::scatter, kScatterArea, true, &scatterInit, &scatterDestroyed, &scatterCommand};

INT_PTR histogramDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return graphDialog(kHistogramKind, dialog, message, wParam, lParam);
}

INT_PTR scatterDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return graphDialog(kScatterKind, dialog, message, wParam, lParam);
}

// ---- Report items ------------------------------------------------------------------------

// The text after the item's key ("" when none), without the one space that
// separates it.
std::string itemSuffix(const char* name, const char* key)
{
    const char* at = std::strstr(name, key);
    if (!at)
        return {};
    std::string rest(at + std::strlen(key));
    // Taking off the space makes the suffix comparable with a measurement name: "BlbDistr Chart"
    // and "BlbDistrChart" both give "Chart".
    if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
    return rest;
}

// An item without a suffix, or with the suffix "Chart", stands for the graph as it is now; another
// suffix names the measurements to show.
bool keepsChoice(const std::string& suffix)
{
    return suffix.empty() || suffix == "Chart";
}

// The enabled measurement whose display name is `name`, or -1.
int enabledByName(const CountState& record, const std::string& name)
{
    // The first matching name decides. If that measurement is disabled the answer is -1 and the
    // search does not go on.
    for (int id = 0; id < kMeas; ++id)
        if (measName(id) == name)
            return record.measEnabled[id] ? id : -1;
    return -1;
}

HGLOBAL sharedText(const std::string& value)
{
    // The size includes the terminating zero. The function keeps no reference to the block, so the
    // handle belongs to the receiver from the return on.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, value.size() + 1);
    if (!block)
        return nullptr;
    auto* p = static_cast<char*>(GlobalLock(block));
    // A movable block has no usable address until it is locked. If that fails the block is freed
    // here, since the caller gets null and could not free it.
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, value.c_str(), value.size() + 1);
    GlobalUnlock(block);
    return block;
}

// A name can be asked for without an active image; the default settings then supply the
// measurements.
const CountState& choiceRecord()
{
    const CountState* record = activeRecord();
    return record ? *record : defaults();
}

// The scattergram's values of the record's in-range objects into new
// arrays (x values then y values), with their extremes and the title.
void collectPairs(const CountState& record, HGRGRAPH graph, LONG objects)
{
    GraphState& s = graphs();
    releaseValues();
    // A range of 0 to 1 is what the axes get when no pair can be measured.
    s.xRange[0] = s.yRange[0] = 0;
    s.xRange[1] = s.yRange[1] = 1;
    const int xm = static_cast<int>(record.xMeasurement), ym = static_cast<int>(record.yMeasurement);
    if (objects <= 0 || !validMeasurement(xm) || !validMeasurement(ym)) {
        setGraphText(graph, GRC_TITLE, " ");
        return;
    }
    auto* values
        = static_cast<double*>(CorImgAlloc(0, static_cast<DWORD>(2 * static_cast<size_t>(objects) * sizeof(double))));
    if (!values)
        return;
    // Stored before measuring starts, so that if measuring throws, the block still has an owner
    // and the next releaseValues frees it. The pair count is still 0 at this point.
    s.values = values;
    double* xs = values;
    double* ys = values + objects;
    LONG n = 0;
    for (int r = 0; r < kRanges && n < objects; ++r) {
        const LONG set = record.sets[r];
        if (!validSet(set))
            continue;
        for (WORD object : inRangeObjects(set)) {
            // The arrays have room for as many pairs as were announced. Should the sets list more
            // objects than that, the rest is left out instead of being written past the end.
            if (n >= objects)
                break;
            double x = 0, y = 0;
            // A pair needs both values. An object that fails one measurement is skipped whole, so
            // x and y at the same index belong to the same object.
            if (OpxBlbMeasure(set, xm, object, &x) != 0 || OpxBlbMeasure(set, ym, object, &y) != 0)
                continue;
            xs[n] = x;
            ys[n] = y;
            ++n;
        }
    }
    s.pairs = n;
    if (n > 0) {
        const auto [xl, xh] = std::minmax_element(xs, xs + n);
        const auto [yl, yh] = std::minmax_element(ys, ys + n);
        s.xRange[0] = *xl;
        s.xRange[1] = *xh;
        s.yRange[0] = *yl;
        s.yRange[1] = *yh;
    }
    // Sxx = n Σx² - (Σx)² and the others, as n times the sums of the
    // deviations from the means (the same values without the cancellation
    // of the raw sums).
    double mx = 0, my = 0;
    // A first pass finds the means and a second one the deviations, as the deviations need the
    // final means.
    for (LONG i = 0; i < n; ++i) {
        mx += xs[i];
        my += ys[i];
    }
    double sxx = 0, syy = 0, sxy = 0;
    if (n > 0) {
        mx /= n;
        my /= n;
        for (LONG i = 0; i < n; ++i) {
            const double dx = xs[i] - mx, dy = ys[i] - my;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
        }
    }
    sxx *= n;
    syy *= n;
    sxy *= n;
    // When one measurement has the same value for all objects its sum is 0 and the quotient
    // undefined; the title then stays blank. The same happens with no pairs and with sums that are
    // not finite.
    if (sxx > 0 && syy > 0 && std::isfinite(sxx) && std::isfinite(syy)) {
        // The factor n cancels here. For the points (1,2), (2,4), (3,6) the sums are sxx 6, syy 24
        // and sxy 12, which gives 2 x 0.5 = 1; a falling line gives 1 as well. Dividing before
        // multiplying avoids forming the square of sxy, which could overflow.
        const double figure = (sxy / sxx) * (sxy / syy);
        char number[40] = {};
        ftoa(figure, number, 9);
        char title[128] = {};
        std::snprintf(title, sizeof title, text(kStrCorrelation).c_str(), number);
        setGraphText(graph, GRC_TITLE, title);
    } else {
        setGraphText(graph, GRC_TITLE, " ");
    }
}

// ---- The entries of the tests ------------------------------------------------------------

bool graphText(HGRGRAPH graph, LONG code, char* out, size_t size)
{
    if (!out || size == 0)
        return false;
    // Cleared first, so the caller has a valid empty string even when the graph does not answer.
    out[0] = '\0';
    GrText block {};
    if (GrGraphControl(graph, code, 0, 0, &block) != GRE_OK)
        return false;
    std::snprintf(out, size, "%s", block.text);
    return true;
}

int graphTicks(HGRGRAPH graph, LONG axis)
{
    int16_t ticks = -1;
    if (GrGraphControl(graph, GRC_TICKS, axis, 0, &ticks) != GRE_OK)
        return -1;
    return ticks;
}

// The handles are given through functions and not as values, because they change each time a
// window opens or closes.
const HistogramEntries kEntries = {
    &HistogramBinCounts,
    &OpenHistogram,
    &OpenScattergram,
    [] { return graphs().histogram.graph; },
    [] { return graphs().histogram.plot; },
    [] { return graphs().scatter.graph; },
    [] { return graphs().scatter.plot; },
    [] { return graphs().histogram.open ? graphs().histogram.window : static_cast<HWND>(nullptr); },
    [] { return graphs().scatter.open ? graphs().scatter.window : static_cast<HWND>(nullptr); },
    &graphText,
    &graphTicks,
    &HistogramReportItem,
    &ScatterReportItem,
    &HistogramItemName,
    &ScatterItemName,
    &HistogramCounts,
};

} // namespace

// ---- Bin counts --------------------------------------------------------------------------

LONG HistogramBinCounts(const double* values, size_t n, int bins, double min, double max, bool restricted, LONG* out)
{
    // The answer is the largest count, or -1 for an unusable bin count or a missing output array.
    // Without values the counts are all 0 and so is the answer.
    if (bins < 1 || !out)
        return -1;
    std::fill(out, out + bins, 0);
    if (!values)
        return 0;
    // (v - min) x s with s = (bins - 1) / (max - min), multiplied before
    // dividing so that the maximum lands on bins - 1 exactly.
    const double span = max - min;
    // Equal bounds, as when all objects have the same value, would divide by 0. In that case
    // finite values go to the first bin.
    const bool scaled = span > 0 && std::isfinite(span);
    for (size_t k = 0; k < n; ++k) {
        const double v = values[k];
        // With bounds 0 and 10 and 5 bins, 5 gives 5 x 4 / 10 = 2 and 9.9 gives 3.96, which is bin
        // 3. Bin k thus starts at min + k x 2.5, the step GraphHistoProc reports to the plot.
        double t = scaled ? (v - min) * (bins - 1) / span : (v - min) * 0.0;
        if (scaled && v == max)
            t = bins - 1;
        // A NaN belongs to no bin, and converting one to an integer would be undefined.
        if (std::isnan(t))
            continue;
        const double i = std::trunc(t); // toward zero: just below min gives 0
        int bin;
        // Minus zero is not below 0, so with the bounds above -2 gives -0.8 and lands in bin 0,
        // while -2.5 gives -1 and is dropped under a class range or put into the first bin without
        // one.
        if (i < 0) {
            if (restricted)
                continue;
            bin = 0;
        } else if (i >= bins) {
            if (restricted)
                continue;
            bin = bins - 1;
        } else {
            // The conversion is reached just for numbers from 0 to below bins, so the index stays
            // inside the array.
            bin = static_cast<int>(i);
        }
        ++out[bin];
    }
    return *std::max_element(out, out + bins);
}

// The counts are computed on demand and then served from the cache. Null means that they could not
// be computed. The pointer belongs to the record and holds until releaseCounts is called for it.
const LONG* HistogramCounts(CountState& record)
{
    if (!cacheValid(record) && computeCounts(record) != 0)
        return nullptr;
    return record.histCounts;
}

// ---- Opening and refreshing --------------------------------------------------------------

namespace {

// The open window activated, else one opened when there are counted objects.
void openGraph(const GraphWindow& w, const VtDlgTemplate& layout, int dialogId, DLGPROC procedure)
{
    // The flag and the handle are checked together with IsWindow, so a window that has gone does
    // not stop a new one from being created.
    if (w.open && w.window && IsWindow(w.window)) {
        SetActiveWindow(w.window);
        return;
    }
    if (!hasValidSet(activeRecord()))
        return;
    // The window is modeless, so the call returns at once and the handle is not needed here:
    // startGraph and frameWindow store it while WM_INITDIALOG is handled.
    CreateDialogParam(vtsysModuleFromAddress(&layout), MAKEINTRESOURCE(dialogId), tool().app, procedure, 0);
}

} // namespace

void OpenHistogram()
{
    openGraph(graphs().histogram, kHistogramTemplate, kHistogramDialog, &dlgBlobHisto);
}

void OpenScattergram()
{
    openGraph(graphs().scatter, kScatterTemplate, kScatterDialog, &dlgBlobScatter);
}

// The caller's handle must be that of the open window; for another or an outdated one nothing
// happens. A record without valid sets leaves the controls alone, but its counts are dropped and
// the graph disappears at the next paint.
void RefreshHistogram(HWND window, CountState* record)
{
    GraphWindow& w = graphs().histogram;
    if (!window || window != w.window || !w.open || !IsWindow(window))
        return;
    if (record && hasValidSet(record))
        loadHistogramControls(window, *record);
    histogramRefresh(record);
}

void RefreshScattergram(HWND window, CountState* record)
{
    GraphWindow& w = graphs().scatter;
    if (!window || window != w.window || !w.open || !IsWindow(window))
        return;
    // Passing false keeps the Y choice even when it equals X, since the shift to another entry is
    // meant for opening.
    if (record && hasValidSet(record))
        loadScatterControls(window, *record, false);
    InvalidateRect(window, nullptr, TRUE);
}

// Both windows are given the same active record, or null without one. In that case the histogram
// is just repainted and no counts are released.
void RefreshGraphWindows()
{
    CountState* record = activeRecord();
    if (graphs().histogram.open)
        RefreshHistogram(graphs().histogram.window, record);
    if (graphs().scatter.open)
        RefreshScattergram(graphs().scatter.window, record);
}

// ---- Report items --------------------------------------------------------------------------

HGRGRAPH HistogramReportItem(const char* name)
{
    GraphState& s = graphs();
    if (!s.histogram.open || !s.histogram.graph)
        return nullptr;
    // A report makes two calls: one with the item's name, which may switch the measurement, and
    // one without a name, which puts the old choice back and asks for a repaint.
    if (!name) {
        CountState* record = s.savedHistogramRecord;
        s.savedHistogramRecord = nullptr;
        // The saved pointer is compared with the active record before it is followed, so a record
        // that is no longer active is neither read nor changed.
        if (record && record == activeRecord() && record->xMeasurement != s.savedX) {
            record->xMeasurement = s.savedX;
            InvalidateRect(s.histogram.window, nullptr, TRUE);
        }
        return s.histogram.graph;
    }
    CountState* record = activeRecord();
    if (!record)
        return s.histogram.graph;
    s.savedHistogramRecord = record;
    s.savedX = record->xMeasurement;
    const std::string suffix = itemSuffix(name, "BlbDistr");
    if (!keepsChoice(suffix)) {
        // The changed measurement no longer matches the cached one, so the counts are computed
        // again at the next request without an explicit release. An unknown or disabled name
        // leaves the choice alone.
        const int id = enabledByName(*record, suffix);
        if (id >= 0)
            record->xMeasurement = id;
    }
    return s.histogram.graph;
}

HGRGRAPH ScatterReportItem(const char* name)
{
    GraphState& s = graphs();
    if (!s.scatter.open || !s.scatter.graph)
        return nullptr;
    if (!name) {
        CountState* record = s.savedScatterRecord;
        s.savedScatterRecord = nullptr;
        if (record && record == activeRecord()
            && (record->xMeasurement != s.savedScatterX || record->yMeasurement != s.savedScatterY)) {
            record->xMeasurement = s.savedScatterX;
            record->yMeasurement = s.savedScatterY;
            updateScatterLabels(*record);
            InvalidateRect(s.scatter.window, nullptr, TRUE);
        }
        return s.scatter.graph;
    }
    CountState* record = activeRecord();
    if (!record)
        return s.scatter.graph;
    s.savedScatterRecord = record;
    s.savedScatterX = record->xMeasurement;
    s.savedScatterY = record->yMeasurement;
    const std::string suffix = itemSuffix(name, "BlbScatter");
    // For "BlbScatter A;B" the suffix is "A;B", split at the first semicolon into X "A" and Y "B".
    // This is the form ScatterItemName produces.
    const size_t split = suffix.find(';');
    if (!keepsChoice(suffix) && split != std::string::npos) {
        const int x = enabledByName(*record, suffix.substr(0, split));
        const int y = enabledByName(*record, suffix.substr(split + 1));
        // Both names must be known and enabled. One good name alone changes nothing, so the graph
        // does not show a mixture of the item's choice and the user's.
        if (x >= 0 && y >= 0) {
            record->xMeasurement = x;
            record->yMeasurement = y;
            updateScatterLabels(*record);
        }
    }
    return s.scatter.graph;
}

HGLOBAL HistogramItemName()
{
    // The key and the single space match what itemSuffix takes off again, so a name made here
    // leads HistogramReportItem back to the same measurement.
    return sharedText("BlbDistr " + measName(choiceRecord().xMeasurement));
}

HGLOBAL ScatterItemName()
{
    const CountState& record = choiceRecord();
    return sharedText("BlbScatter " + measName(record.xMeasurement) + ";" + measName(record.yMeasurement));
}

} // namespace blob

using namespace blob;

PFX_TABLE_EXPORT(HistogramEntries, BlobHistogramEntries, kEntries)

PFX_DIALOG_EXPORT(dlgBlobHisto, histogramDialog)

PFX_DIALOG_EXPORT(dlgBlobScatter, scatterDialog)

PFX_EXPORT(LONG, GraphHistoProc, (LONG code, HGRPLOT plot, GrPlotRequest* r), (code, plot, r), 0)
{
    if (!r)
        return 0;
    try {
        if (!startRangeOrData(code, r))
            return 0;
        // Bounds of 0 to 1 give the empty graph usable axes when the function returns below
        // without counts.
        r->xMax = 1;
        r->yMax = 1;
        CountState* record = activeRecord();
        if (!record || !hasValidSet(record))
            return 0;
        HGRGRAPH graph = ownerGraph(plot);
        setGraphText(graph, GRC_XLABEL, measName(record->xMeasurement));
        // A range request and the data request after it both pass here. The first one fills the
        // cache and the second normally finds it valid, so the objects are not measured twice.
        if (!HistogramCounts(*record))
            return 0;
        // Below 7 objects in the largest bin the ticks fall on whole objects.
        if (graph && code == GRQ_RANGE)
            GrGraphControl(graph, GRC_TICKS | GRC_SET, GR_AXIS_Y, graphs().largest < 7 ? graphs().largest : 7, nullptr);
        // Read after HistogramCounts, because that call can replace the bounds and the largest
        // count.
        const GraphState& s = graphs();
        const LONG bins = record->histBins;
        setPointCount(r, bins);
        r->xMin = s.range[0];
        r->xMax = s.range[1];
        r->yMin = 0;
        r->yMax = s.largest;
        if (code == GRQ_DATA) {
            r->x.type = GR_COMPUTED | GR_DOUBLE;
            r->x.start = s.range[0];
            // The first bin sits at the lower bound and the last at the upper one: bounds 0 to 10
            // with 5 bins give the step 2.5. A single bin has no distance to the next and gets 0.
            r->x.step = bins > 1 ? (s.range[1] - s.range[0]) / (bins - 1) : 0.0;
            r->y.type = GR_ULONG;
            // The plot gets the address of the cached counts and not a copy, so the block has to
            // stay in place while the plot reads it.
            r->y.base = record->histCounts;
            r->y.offset = 0;
            r->y.stride = 4;
        }
    } catch (...) {
        setPointCount(r, 0); // the plot shows no points of a failed request
        throw;
    }
    return 0;
}

PFX_EXPORT(LONG, GraphScatterProc, (LONG code, HGRPLOT plot, GrPlotRequest* r), (code, plot, r), 0)
{
    if (!r)
        return 0;
    try {
        if (!startRangeOrData(code, r))
            return 0;
        CountState* record = activeRecord();
        if (!record || !hasValidSet(record))
            return 0;
        HGRGRAPH graph = ownerGraph(plot);
        GraphState& s = graphs();
        // The values are collected at the range request alone, and the data request uses the same
        // arrays, so the bounds and the points belong together.
        if (code == GRQ_RANGE)
            collectPairs(*record, graph, CountInRange(record, OPXBLB_FLAG_OUT));
        // No values were collected, be it that no range request came first, that no objects are in
        // range or that memory was short; the answer stays empty.
        if (!s.values)
            return 0;
        setPointCount(r, s.pairs);
        r->xMin = s.xRange[0];
        r->xMax = s.xRange[1];
        r->yMin = s.yRange[0];
        r->yMax = s.yRange[1];
        if (code == GRQ_DATA && s.pairs > 0) {
            r->x = {GR_DOUBLE, s.values, 0, 8, 0, 0};
            r->y = {GR_DOUBLE, s.values + s.pairs, 0, 8, 0, 0};
        }
    } catch (...) {
        setPointCount(r, 0); // the plot shows no points of a failed request
        throw;
    }
    return 0;
}

// ---- Macro commands ------------------------------------------------------------------------

namespace blob {
namespace {

// What both graph commands do first: show (argument 2) other than 1 closes
// the window, and a graph needs an image window with counted objects.
// False, with the command's result, when the command ends there.
bool graphCommandStart(const MacroCall& c, const GraphWindow& w, CountState*& record, LONG& result)
{
    result = 0;
    // Closing is handled before the image window is checked, so a macro can close a graph when no
    // image is open. The result is 0 even if the window was not open.
    if (arg16(c, 2) != 1) {
        close(w.window);
        return false;
    }
    if (!activeWindow()) {
        result = kNoWindow;
        return false;
    }
    record = activeRecord();
    // The histogram and scattergram commands answer with different numbers for a missing image
    // window and for an image without counted objects, so a macro can tell them apart.
    if (!hasValidSet(record)) {
        result = kNoSet;
        return false;
    }
    return true;
}

} // namespace
} // namespace blob

// VtBlbShowHistogram(measurement, bins, show): show 1 opens or refreshes the
// histogram of the measurement with that many bins (2-100, else -7);
// anything else closes it.
LONG vtblob32::serveVtBlbShowHistogram(const MacroCall& c)
{
    try {
        CountState* record = nullptr;
        LONG result = 0;
        if (!graphCommandStart(c, graphs().histogram, record, result))
            return result;
        const int id = arg16(c, 0);
        const int bins = arg16(c, 1);
        // Checked before the record is touched, so a refused command leaves the present graph and
        // its settings unchanged.
        if (!validMeasurement(id) || bins < kLowestBins || bins > kHighestBins)
            return kBadArgument;
        // The record is set first because both paths below load the controls from it. A valid
        // measurement that is not enabled is replaced there by the first listed one, if there is
        // one.
        record->xMeasurement = id;
        record->histBins = bins;
        record->classRange[0] = record->classRange[1] = 0;
        releaseCounts(record);
        if (graphs().histogram.open)
            RefreshHistogram(graphs().histogram.window, record);
        else
            OpenHistogram();
        return 0;
    } catch (...) {
        return kOutOfMemory;
    }
}

// VtBlbShowScattergram(x, y, show): show 1 opens or refreshes the
// scattergram of the two measurements; anything else closes it.
LONG vtblob32::serveVtBlbShowScattergram(const MacroCall& c)
{
    try {
        CountState* record = nullptr;
        LONG result = 0;
        if (!graphCommandStart(c, graphs().scatter, record, result))
            return result;
        const int x = arg16(c, 0);
        const int y = arg16(c, 1);
        // Measurements are checked here just for their range. If one of them is not enabled,
        // loadScatterControls sets both to 0.
        if (!validMeasurement(x) || !validMeasurement(y))
            return kBadArgument;
        record->xMeasurement = x;
        record->yMeasurement = y;
        // A refresh keeps X and Y as given even when they are equal, while opening the window
        // moves an equal Y to the next entry.
        if (graphs().scatter.open)
            RefreshScattergram(graphs().scatter.window, record);
        else
            OpenScattergram();
        return 0;
    } catch (...) {
        return kOutOfMemory;
    }
}
