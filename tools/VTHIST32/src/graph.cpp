// The histogram's graph: one curve per channel, read by the graph library
// through HistoDataProc from the record's counts (long histograms reduced
// to 256 points that keep their peaks), the curve names of the colour
// models, the channel order (the channel button and the order dialog), the
// range cursors' marks and their dragging, zoom and reset, and the graph's
// ways out (clipboard, report picture, printer).
#include "hist.h"

#include "kspfx/export.h"
#include "ksgrid_grid.h"
#include "graphwin/graph.h"
#include "ksgrph32.h"
#include "kspfx/tabsheet.h"
#include "vtutil/errors.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Declared here, outside the namespace, because CreateHistoGraph hands its address to each curve
// and the definition stands at the end.
VT_EXPORT LONG WINAPI HistoDataProc(LONG code, HGRPLOT curve, GrPlotRequest* out);

namespace vthist {

namespace {

// A COLORREF holds red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr COLORREF kMagenta = 0xFF00FF, kYellow = 0x00FFFF;
// The plot list is read no further than this (the graph has three curves).
constexpr size_t kMostCurves = 8;
// At most this many points are drawn per curve.
constexpr int kMaxPoints = 256;

// Curve names per colour model (1 RGB and any other, 2 HSI, 3 HSV, 4 YIQ).
constexpr const char* kCurveNames[4][3] = {
    {"R:赤", "G:緑", "B:青"},
    {"H:色相", "S:彩度", "I:輝度"},
    {"H:色相", "S:彩度", "V:明度"},
    {"Y:ﾙﾐﾅﾝｽ", "I:同相色差", "Q:直交色差"},
};
// These names last only until NameHistogramCurves, which CreateHistoGraph calls once all curves
// exist.
constexpr const char* kCreatedNames[3] = {"Red", "Green", "Blue"};

using graphwin::CurveUserValue;
using graphwin::IdOf;

HGRGRAPH graphOf(const HistoWindow& w)
{
    return graphwin::GraphOf(w.graph.graph);
}

void say(const char* what)
{
    std::fprintf(stderr, "Vistrel Prime: histogram: %s\n", what);
}

// The curves of the plot list, head first.
std::vector<HGRPLOT> plotList(const HistoWindow& w)
{
    return graphwin::PlotList(graphOf(w), kMostCurves);
}

// The statistics channel is the channel of the curve drawn in front (the
// third of the list); one-channel images have only channel 0.
void followPlotOrder(HistoWindow& w)
{
    const std::vector<HGRPLOT> list = plotList(w);
    // A curve's user value is its channel number, given to it by CreateHistoGraph. With fewer than
    // three curves in the list the channel falls back to 0.
    w.histo.statsChannel = w.histo.channels >= 3 && list.size() >= 3 ? CurveUserValue(list[2]) : 0;
}

HWND graphArea(const HistoWindow& w)
{
    return w.view.dialog ? GetDlgItem(w.view.dialog, kGraphArea) : nullptr;
}

RECT pictureRect(const HistoWindow& w)
{
    return graphwin::PictureRect(graphArea(w));
}

// round(x) of the cursor formulas: x + 0.5 truncated toward zero.
int roundHalf(double x)
{
    // Positive halves go up: 2.5 gives 3. Below -0.5 the truncation pulls towards zero, so -1.2
    // gives 0 and not -1; bins left of the first visible one land there.
    return static_cast<int>(std::trunc(x + 0.5));
}

int32_t& cursorOf(HistoWindow& w, int cursor)
{
    // The result is a reference into the record, so RangeCursors::moveTo sets the cursor by
    // assigning to it. Every index other than 0 means the second cursor.
    return w.histo.cursors[cursor == 0 ? kCursor1 : kCursor2];
}

bool validChannel(const HistogramRecord& r, int channel)
{
    // The counts lie channel after channel, binCount values each, so the array must hold binCount
    // * channels of them. The code below indexes bins and values unchecked once this has passed;
    // an empty histogram fails it.
    return channel >= 0 && channel < r.channels && r.binCount > 0
        && r.counts.size() >= static_cast<size_t>(r.binCount) * static_cast<size_t>(r.channels)
        && r.binValues.size() >= r.binCount;
}

// All curves of a window share pointsX and pointsY. A data request overwrites the points of the
// curve asked before it, and a release empties them, so the pointers put into the request hold
// only until the next such call.
void fillRequest(HistoWindow& w, LONG code, int channel, GrPlotRequest& out)
{
    HistogramRecord& r = w.histo;
    // The ranges are filled in for every request code, the release included. The call can also
    // write to the record, as it replaces stored limits that are empty.
    const HistoGraphRange range = HistoGraphRangeOf(r, channel);
    out.xMin = range.xMin;
    out.xMax = range.xMax;
    out.yMin = range.yMin;
    out.yMax = range.yMax;
    out.y2Min = out.y2Max = 0;
    // Zero points is the answer unless the end of the function is reached, so an unknown code, a
    // bad channel or an empty view draws no curve.
    out.count = 0;
    out.countHigh = 0;
    out.x = out.y = out.y2 = GrDataSource {};
    if (code == GRQ_RELEASE) {
        w.graph.pointsX.clear();
        w.graph.pointsY.clear();
        return;
    }
    if (code != GRQ_DATA || !validChannel(r, channel))
        return;
    const int n = DecimateForGraph(r, channel, range.xMin, range.xMax, w.graph.pointsX, w.graph.pointsY);
    if (n <= 0)
        return;
    // The cast cannot overflow, since DecimateForGraph returns 256 at the most.
    out.count = static_cast<int16_t>(n);
    out.x = GrDataSource {GR_DOUBLE, w.graph.pointsX.data(), 0, 8, 0, 0};
    out.y = GrDataSource {GR_DOUBLE, w.graph.pointsY.data(), 0, 8, 0, 0};
}

} // namespace

// ---- The graph and its curves -----------------------------------------------------------------

bool CreateHistoGraph(HistoWindow& w)
{
    if (w.graph.graph)
        return true;
    // The graph is given the address of w, and HistoDataProc later works on that record, so w has
    // to stay in place while the graph exists.
    const HGRGRAPH g = graphwin::CreateGraph(&w, "Histogram", "Pixel", "Count", "Legend", w.bars ? GRT_BARS : GRT_LINE);
    if (!g) {
        say("the graph cannot be made (no memory)");
        return false;
    }
    // Stored before the curves are added, so that DestroyHistoGraph can find and destroy the graph
    // if one of them fails.
    w.graph.graph = IdOf(g);
    constexpr COLORREF kColours[3] = {kRed, kGreen, kBlue};
    const int curves = w.histo.channels >= 3 ? 3 : 1;
    for (int c = 0; c < curves; ++c) {
        const HGRPLOT p = graphwin::AddCurve(
            g, kCreatedNames[c], kColours[c], c, w.channelShown[static_cast<size_t>(c)], &HistoDataProc);
        if (!p) {
            say("the graph's curves cannot be made (no memory)");
            DestroyHistoGraph(w);
            return false;
        }
        w.graph.curve[static_cast<size_t>(c)] = IdOf(p);
    }
    // Both calls need the finished curves: the names are set through the stored ids, and the
    // statistics channel is read from the plot list.
    NameHistogramCurves(w);
    followPlotOrder(w);
    return true;
}

void DestroyHistoGraph(HistoWindow& w)
{
    // Works without a graph too, and is the cleanup for a half-made one. The points are emptied
    // only after the graph is gone, because its curves were given pointers into them.
    if (w.graph.graph)
        GrGraphDestroy(graphOf(w));
    w.graph.graph = 0;
    w.graph.curve = {};
    w.graph.hovered = 0;
    w.graph.dragging = false;
    w.graph.pointsX.clear();
    w.graph.pointsY.clear();
}

bool HasHistoGraph(const HistoWindow& w)
{
    return w.graph.graph != 0;
}

void NameHistogramCurves(HistoWindow& w)
{
    const int m = w.histo.colourModel;
    // Models 2 to 4 take rows 1 to 3 of the table, so HSV (3) reads row 2; any other model number
    // reads the RGB row.
    const int set = m >= kColourHsi && m <= kColourYiq ? m - 1 : 0;
    for (size_t c = 0; c < 3; ++c)
        if (w.graph.curve[c])
            graphwin::SetCurveName(w.graph.curve[c], kCurveNames[set][c]);
}

std::string HistoCurveName(const HistoWindow& w, int channel)
{
    return graphwin::ChannelCurveName(w.graph.curve, channel);
}

void SetHistoGraphBars(HistoWindow& w, bool bars)
{
    // Kept even when there is no graph, because CreateHistoGraph takes the graph type from it.
    w.bars = bars;
    if (w.graph.graph)
        GrGraphControl(graphOf(w), GRC_TYPE | GRC_SET, bars ? GRT_BARS : GRT_LINE, 0, nullptr);
}

void SetHistoCurveShown(HistoWindow& w, int channel, bool shown)
{
    graphwin::ShowChannelCurve(w.channelShown, w.graph.curve, channel, shown);
}

bool HistoCurveShown(const HistoWindow& w, int channel)
{
    return graphwin::ChannelCurveShown(w.channelShown, channel);
}

void SetHistoAxisLabels(HistoWindow& w, int axis, bool fractional)
{
    if (w.graph.graph && (axis == GR_AXIS_X || axis == GR_AXIS_Y))
        GrGraphControl(graphOf(w), GRC_LABELFRACTION | GRC_SET, axis, fractional ? 1 : 0, nullptr);
}

void RotateHistoCurves(HistoWindow& w)
{
    // The statistics channel changes only when the curves were really rotated, since the front
    // curve is otherwise the same.
    if (graphwin::RotateCurves(graphOf(w), kMostCurves))
        followPlotOrder(w);
}

void FollowHistoPlotOrder(HistoWindow& w)
{
    followPlotOrder(w);
}

std::vector<int> HistoCurveOrder(const HistoWindow& w)
{
    return graphwin::PlotOrder(graphOf(w), kMostCurves);
}

// ---- The points ---------------------------------------------------------------------------------

HistoGraphRange HistoGraphRangeOf(HistogramRecord& r, int channel)
{
    HistoGraphRange g;
    // If there are fewer bin values than bins, n is 0 and the automatic X range becomes 0 to 0
    // instead of reading past the array.
    const size_t n = r.binValues.size() >= r.binCount ? r.binCount : 0;
    const double first = n ? r.binValues[0] : 0, last = n ? r.binValues[n - 1] : 0;
    // Manual limits count only when they span something. With manualX set, bins 0 to 255 and xLow
    // = xHigh = 5, the range returned is 0 to 255 and these limits are stored in the record; the
    // flag stays set, so the next call takes them as the manual range.
    if (r.manualX && r.xHigh > r.xLow) {
        g.xMin = r.xLow;
        g.xMax = r.xHigh;
    } else {
        g.xMin = first;
        g.xMax = last;
        if (r.xHigh <= r.xLow) {
            r.xLow = first;
            r.xHigh = last;
        }
    }
    // Stays 0 for an invalid channel, which gives an automatic Y range of 0 to 0.
    double top = 0;
    if (validChannel(r, channel)) {
        double low = 0;
        MinMaxOfValues(r.Channel(channel), low, top);
    }
    if (r.manualY && r.yHigh > r.yLow) {
        g.yMin = r.yLow;
        g.yMax = r.yHigh;
    } else {
        // The automatic Y range starts at 0, not at the lowest count, and ends at this channel's
        // own highest count. Stored limits are replaced only when empty, so a usable pair survives
        // while the automatic range is drawn.
        g.yMin = 0;
        g.yMax = top;
        if (r.yHigh <= r.yLow) {
            r.yLow = 0;
            r.yHigh = top;
        }
    }
    return g;
}

int DecimateForGraph(
    const HistogramRecord& r, int channel, double xMin, double xMax, std::vector<double>& xs, std::vector<double>& ys)
{
    xs.clear();
    ys.clear();
    if (!validChannel(r, channel))
        return 0;
    const int n = static_cast<int>(r.binCount);
    const std::span<const double> k = r.Channel(channel);
    const double* v = r.binValues.data();
    int g = 0, f = n - 1;
    // Histograms of up to 256 bins skip this and return all their bins, whatever the X range. The
    // scan relies on ascending bin values.
    if (n > kMaxPoints && !(xMin <= v[0] && xMax >= v[n - 1])) {
        // The visible bins, as the visible bin range counts them (from the
        // first at or above the minimum to the last at or below the
        // maximum), so that the cursors, which stop there, sit on drawn
        // points.
        while (g < n && v[g] < xMin)
            ++g;
        while (f > 0 && v[f] > xMax)
            --f;
    }
    // A minimum above the last bin value drives g to n, past f, and nothing is drawn.
    if (g > f)
        return 0;
    const int visible = f - g + 1;
    // A narrow view is copied bin for bin. With values 0 to 1023 and a range of 100 to 200.5, g is
    // 100 and f is 200, so 101 points come back with their exact counts.
    if (visible <= kMaxPoints) {
        xs.assign(v + g, v + f + 1);
        ys.assign(k.begin() + g, k.begin() + f + 1);
        return visible;
    }
    // Exactly 256 points: point j stands at bin g + j d / 255 and carries
    // the largest count from the previous point's end bin to its own end
    // bin g + (j + 1) d / 256, both included, so no peak is lost.
    const int64_t d = f - g;
    xs.resize(kMaxPoints);
    ys.resize(kMaxPoints);
    int64_t from = g;
    for (int j = 0; j < kMaxPoints; ++j) {
        // For bins 0 to 1023, d is 1023: point 0 stands at bin 0 and covers bins 0 to 3, point 1
        // stands at bin 4 and covers 3 to 7, and the last stands at 1023 and covers 1019 to 1023.
        // A peak in bin 6 is therefore drawn at bin 4's value. The products are 64-bit because
        // they reach 256 times the span.
        const int64_t at = j == kMaxPoints - 1 ? f : g + j * d / (kMaxPoints - 1);
        const int64_t to = j == kMaxPoints - 1 ? f : g + (j + 1) * d / kMaxPoints;
        // The end bin of one point opens the next, so a peak in such a shared bin shows on both
        // points.
        double top = k[static_cast<size_t>(from)];
        for (int64_t i = from + 1; i <= to; ++i)
            top = std::max(top, k[static_cast<size_t>(i)]);
        xs[static_cast<size_t>(j)] = v[at];
        ys[static_cast<size_t>(j)] = top;
        from = to;
    }
    return kMaxPoints;
}

// ---- Painting and the cursors -------------------------------------------------------------------

RECT HistoPlotRect(const HistoWindow& w)
{
    return graphwin::PlotRect(w.graph.graph);
}

int RangeCursorX(const RECT& plot, int bin, int first, int last, int cursor)
{
    // With one visible bin or none, the division below would be by zero.
    if (last <= first)
        return plot.left;
    const int x = plot.left
        + roundHalf(static_cast<double>(bin - first) * (plot.right - plot.left) / static_cast<double>(last - first));
    // The first cursor gets an odd column, the second an even one. For a plot from 10 to 265
    // showing bins 0 to 255, bin 100 falls on 110: the first cursor stands at 111 and draws at 110
    // and 113, the second at 110 and draws at 109 and 112. Lines of the same colour thus never
    // share a column and cannot cancel each other in XOR mode.
    return (x & ~1) + (cursor == 0 ? 1 : 0);
}

void DrawRangeCursor(HistoWindow& w, HDC dc, int cursor)
{
    const HistogramRecord& r = w.histo;
    const int first = r.cursors[kFirstVisible], last = r.cursors[kLastVisible];
    const RECT plot = HistoPlotRect(w);
    if (!dc || first >= last || plot.right <= plot.left)
        return;
    const int x = RangeCursorX(plot, cursorOf(w, cursor), first, last, cursor);
    // In XOR mode a second drawing at the same place restores the pixels. To erase a cursor this
    // way, draw it again before its bin, the visible range or the plot changes.
    const int oldMode = SetROP2(dc, R2_XORPEN);
    const auto line = [&](COLORREF colour, int at) {
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        if (!pen)
            return;
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, at, plot.top, nullptr);
        LineTo(dc, at, plot.bottom + 5);
        // The pen must be out of the device context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    line(kMagenta, x - 1);
    line(kYellow, x + 2);
    SetROP2(dc, oldMode);
}

void PaintHistoGraph(HistoWindow& w, HDC dc, const RECT& rect)
{
    if (!dc || w.histo.tableView)
        return;
    if (!w.graph.graph) {
        graphwin::PaintEmptyArea(dc, rect);
        return;
    }
    GrGraphPaint(graphOf(w), dc, &rect, nullptr, 1);
    // The cursors go on after the graph, because they are XORed with the picture beneath them.
    if (w.histo.displayMode == DisplayMode::Range) {
        DrawRangeCursor(w, dc, 0);
        DrawRangeCursor(w, dc, 1);
    }
}

void InvalidateHistoGraph(HistoWindow& w)
{
    if (!w.view.dialog)
        return;
    if (HWND area = graphArea(w)) {
        // With the graph in view the area control is hidden and the dialog paints in its place, so
        // the dialog's part must be invalidated; the control itself matters when it shows the
        // table.
        const RECT inWindow = pfx::childRect(w.view.dialog, area);
        InvalidateRect(w.view.dialog, &inWindow, FALSE);
        InvalidateRect(area, nullptr, FALSE);
    } else {
        InvalidateRect(w.view.dialog, nullptr, FALSE);
    }
}

namespace {

// The range cursors X1 and X2 on the visible bins, for the mouse.
struct RangeCursors {
    // The window is held by reference, so changes reach the record. The plot and the visible bins
    // are copies taken for a single mouse message.
    HistoWindow& w;
    RECT plot;
    int first, last;

    // markX divides by last - first and so needs this to be true.
    bool hoverable() const { return last > first; }
    int markX(int j) const
    {
        // Measured from the plot's left edge and without the odd or even shift that RangeCursorX
        // applies to the drawn cursor.
        return roundHalf(
            static_cast<double>(cursorOf(w, j) - first) * (plot.right - plot.left) / static_cast<double>(last - first));
    }
    void draw(HDC dc, int j) { DrawRangeCursor(w, dc, j); }
    void moveTo(int j, int x)
    {
        // The reverse of markX, with x counted from the plot's left edge. On a plot 510 wide
        // showing bins 0 to 255, x = 201 gives 100.5 and so bin 101; x = 600 gives 300, which the
        // clamp brings back to 255.
        const double at = static_cast<double>(x) * (last - first) / (plot.right - plot.left);
        cursorOf(w, j) = std::clamp(first + roundHalf(at), first, last);
    }
    void moved()
    {
        HistogramRecord& r = w.histo;
        // The range statistics are renewed first, so that the panel update finds the values for
        // the new cursor position.
        ChannelRangeStats(r, r.statsChannel, r.rangeStats);
        UpdateHistoPanel(w);
    }
    void grabbed(int) { }
    void released() { }
};

} // namespace

int HistoCursorMouse(HistoWindow& w, UINT message, POINT client)
{
    HistogramRecord& r = w.histo;
    if (!w.graph.graph || r.tableView || r.displayMode != DisplayMode::Range || !w.view.dialog)
        return 0;
    HWND area = graphArea(w);
    const RECT plot = HistoPlotRect(w);
    // The width check also keeps moveTo from dividing by zero.
    if (!area || plot.right <= plot.left)
        return 0;
    RangeCursors cursors {w, plot, r.cursors[kFirstVisible], r.cursors[kLastVisible]};
    return graphwin::CursorMouse(w.view.dialog, area, plot, w.graph, message, client, cursors);
}

bool HistoCursorHovered(const HistoWindow& w)
{
    // A drag counts as hovering even if no cursor is marked as hovered at that moment.
    return w.graph.hovered != 0 || w.graph.dragging;
}

// ---- Zoom and reset -----------------------------------------------------------------------------

namespace {

// The lowest and highest displayed count of the statistics channel from
// bin a to bin b, both included.
void countRange(const HistogramRecord& r, int a, int b, double& low, double& high)
{
    low = high = 0;
    if (!validChannel(r, r.statsChannel) || a > b)
        return;
    const std::span<const double> k = r.Channel(r.statsChannel);
    // Callers must pass bins inside the histogram, as a and b are not checked against its size.
    // Both ends count: bins 10 to 12 make a span of 3.
    MinMaxOfValues(k.subspan(static_cast<size_t>(a), static_cast<size_t>(b - a + 1)), low, high);
}

} // namespace

void ZoomHistoToCursors(HistoWindow& w)
{
    HistogramRecord& r = w.histo;
    if (!validChannel(r, r.statsChannel))
        return;
    // The cursors may have been dragged past each other, so the pair is sorted before it serves as
    // lower and upper limit.
    const auto [a, b] = SortCursorPair(r.cursors);
    r.xLow = r.binValues[static_cast<size_t>(a)];
    r.xHigh = r.binValues[static_cast<size_t>(b)];
    r.manualX = true;
    // Unlike the automatic range, the zoomed Y range begins at the lowest count between the
    // cursors, not at 0.
    countRange(r, a, b, r.yLow, r.yHigh);
    r.manualY = true;
    // Called once all four limits and both flags are set, and before the repaint reads them.
    ValidateHistogramScale(r);
    InvalidateHistoGraph(w);
}

void ResetHistoZoom(HistoWindow& w)
{
    HistogramRecord& r = w.histo;
    if (!validChannel(r, r.statsChannel))
        return;
    r.xLow = r.binValues[0];
    r.xHigh = r.binValues[r.binCount - 1];
    // With the flags off, HistoGraphRangeOf works out the drawn range itself; the limits stored
    // here are then not what it returns.
    r.manualX = false;
    countRange(r, 0, static_cast<int>(r.binCount) - 1, r.yLow, r.yHigh);
    r.manualY = false;
    ValidateHistogramScale(r);
    InvalidateHistoGraph(w);
}

// ---- The ways out -------------------------------------------------------------------------------

bool CopyHistoGraph(HistoWindow& w)
{
    if (!w.graph.graph)
        return false;
    const RECT r = pictureRect(w);
    // Zero means success here. Without a dialog the main window stands in.
    if (GrGraphToClipboard(graphOf(w), w.view.dialog ? w.view.dialog : w.mainWindow, &r) != 0) {
        say("the graph could not be put on the clipboard");
        return false;
    }
    return true;
}

bool PrintHistoGraph(HistoWindow& w, bool ask)
{
    if (!w.graph.graph)
        return false;
    graphwin::PrintGraph(w.graph.graph, w.view.dialog ? w.view.dialog : w.mainWindow, ask);
    // True says that there was a graph to print; the outcome of the printing is not reported.
    return true;
}

// ---- The data table -----------------------------------------------------------------------------

bool ShowHistoTable(HistoWindow& w, bool on)
{
    HistogramRecord& r = w.histo;
    r.tableView = on;
    HWND area = graphArea(w);
    if (area) {
        // An existing grid goes first in either direction, so showing the table again rebuilds it
        // from the current counts.
        GridDestroy(area);
        // The area shows only as the table: the graph is painted by the
        // window in its place.
        ShowWindow(area, on ? SW_SHOW : SW_HIDE);
    }
    if (!on || !area) {
        if (area) {
            InvalidateRect(area, nullptr, TRUE);
            InvalidateRect(w.view.dialog, nullptr, TRUE);
        }
        return true;
    }
    const int channels = r.channels >= 3 ? 3 : 1;
    const int columns = channels + 1;
    // The grid counts its rows in 16 bits.
    const int rows = static_cast<int>(std::min<uint32_t>(r.binCount, 65535));
    // Row by row, with the bin value in column 0 and channel c in column c + 1: for three
    // channels, row 2 of channel 1 is cell 2 * 4 + 2 = 10. A float holds whole counts exactly up
    // to 16777216.
    std::vector<float> cells;
    std::vector<std::string> titles;
    try {
        cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
        titles.emplace_back("Gray Level");
        if (channels == 1) {
            titles.emplace_back("ピクセル");
        } else {
            // A model outside the known ones is titled as RGB.
            const int model = r.colourModel >= kColourRgb && r.colourModel <= kColourYiq ? r.colourModel : kColourRgb;
            for (int c = 0; c < 3; ++c) {
                char title[64];
                std::snprintf(title, sizeof title, "%10s(%s)", HistoChannelName(model, c), "ピクセル");
                titles.emplace_back(title);
            }
        }
    } catch (const std::bad_alloc&) {
        say("there is no memory for the data table");
        r.tableView = false;
        return false;
    }
    for (int c = 0; c < channels; ++c) {
        const std::span<const double> k = r.Channel(c);
        // Cells were created as zero, so a bin without a stored count shows 0.
        for (int row = 0; row < rows && static_cast<size_t>(row) < k.size(); ++row)
            cells[static_cast<size_t>(row * columns + c + 1)] = static_cast<float>(k[static_cast<size_t>(row)]);
    }
    for (int row = 0; row < rows && static_cast<size_t>(row) < r.binValues.size(); ++row)
        cells[static_cast<size_t>(row * columns)] = static_cast<float>(r.binValues[static_cast<size_t>(row)]);
    // Collected only after the last title is in place, since a growing vector moves its strings
    // and would leave earlier pointers dangling.
    std::vector<const char*> pointers;
    for (const std::string& t : titles)
        pointers.push_back(t.c_str());
    GridDesc desc {};
    desc.columns = columns;
    desc.rows = rows;
    desc.cellWidth = 10;
    desc.rowTitleWidth = 8;
    // The description points into cells and titles, which live only until this function returns.
    desc.values = cells.data();
    desc.columnTitles = pointers.data();
    desc.rowFlags = GRID_TITLE_INDEX;
    desc.caption = "ビン #";
    if (!GridCreate(w.view.dialog, kGraphArea, &desc)) {
        say("the data table cannot be made");
        return false;
    }
    return true;
}

void LayoutHistoTable(HistoWindow& w)
{
    if (HWND area = graphArea(w); area && w.histo.tableView)
        SendMessage(area, GM_LAYOUT, 0, 0);
}

bool PrintHistoTable(HistoWindow& w, bool ask)
{
    HWND area = graphArea(w);
    if (!area || !w.histo.tableView)
        return false;
    return (ask ? GridPrint(area) : GridPrintEx(area, 0)) == 1;
}

HGLOBAL HistoGraphPicture(HistoWindow& w)
{
    if (!w.graph.graph)
        return nullptr;
    const RECT r = pictureRect(w);
    return GrGraphToHandle(graphOf(w), graphArea(w), &r);
}

} // namespace vthist

using namespace vthist;

// The curves' data callback: the X and Y ranges of the curve's channel
// and, for the data request, its points (reduced to 256 for long
// histograms); the release request frees the reduced points.
PFX_EXPORT(LONG, HistoDataProc, (LONG code, HGRPLOT curve, GrPlotRequest* out), (code, curve, out), 0)
{
    // When no record belongs to the request, nothing is filled in here and the answer is still 0.
    if (HistoWindow* w = graphwin::RecordOfRequest<HistoWindow>(code, curve, out))
        fillRequest(*w, code, CurveUserValue(curve), *out);
    return 0;
}
