// The display range dialog (rngedlg.h): the histogram of the active image
// in a graph with the two range markers dragged over it, the display
// table's curves laid over it, the range typed in intensity units, the
// pixels between the markers, and the buttons that zoom, reset, fit,
// invert and hand the range to the contrast tool.  Every change the user
// makes is written to the image core at once and recorded as the
// statement that repeats it.
#include "rngedlg.h"

#include "rngemarkers.h"
#include "tool.h"

#include "kspfx/dialogitems.h"
#include "kspfx/graphtext.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksedit.h"
#include "ksgrph32.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

namespace rnge {

// Keeps one modeless dialog alive through a single global pointer and lets the rest of the tool
// reach it by free functions. Those functions first ask for the live dialog, which also frees an
// object whose window has gone. The dialog borrows a range state and changes its markers, zoom and
// levels; mouse, typing and buttons all end in the state's own operations, which write the image,
// followed by a repaint. The graph library pulls its points back through a callback that reads the
// same state. The state must therefore outlive its display, until another state or null is shown
// or the window is destroyed.
class RangeDialog;

namespace {

// Set before the window is created, so a plot callback that arrives while the dialog is being
// built already finds it. It can point to an object whose window is being destroyed; callers go
// through live() to tell the difference.
RangeDialog* g_dialog = nullptr;

constexpr const char* kCaption = "表示範囲";
constexpr const char* kApplyQuestion = "ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙを画像に適用しますか ?";
constexpr const char* kApplyTitle = "コントラストの適用";
constexpr const char* kPlotNames[3] = {"赤", "緑", "青"};
constexpr const char* kCurveNames[3] = {"LutRed", "LutGreen", "LutBlue"};
// Indexed by plot: 0 to 2 are the histogram planes, 3 to 5 the darker curves of the same channels.
// createGraph and plotData rely on this order.
constexpr COLORREF kPlotColours[6]
    = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(160, 0, 0), RGB(0, 100, 0), RGB(0, 0, 160)};
constexpr int kTitleLength = 128;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;

const VtDlgItem kItems[] = {
    // The graph's place: painted by the dialog, so the control itself is
    // never shown.
    {kDrGraph, "STATIC", "", WS_CHILD | SS_LEFT, 0, 4, 4, 200, 108},
    {kDrLow, KSEDIT_CLASS, "低", kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(1), 0, 210, 4, 92, 12},
    {kDrHigh, KSEDIT_CLASS, "高", kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(1), 0, 210, 18, 92, 12},
    {kDrAreaLabel, "STATIC", "面積:", kChild | SS_LEFT, 0, 210, 33, 30, 8},
    {kDrArea, "STATIC", "", kChild | SS_RIGHT, 0, 240, 33, 62, 8},
    {kDrPercentLabel, "STATIC", "%:", kChild | SS_LEFT, 0, 210, 43, 30, 8},
    {kDrPercent, "STATIC", "", kChild | SS_RIGHT, 0, 240, 43, 62, 8},
    {kDrHiddenA, "BUTTON", "", WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 1, 1},
    {kDrHiddenB, "BUTTON", "", WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 1, 1},
    {kDrZoomIn, "BUTTON", "ｽﾞｰﾑｲﾝ", kButton, 0, 210, 54, 45, 11},
    {kDrZoomOut, "BUTTON", "ｽﾞｰﾑｱｳﾄ", kButton, 0, 257, 54, 45, 11},
    {kDrReset, "BUTTON", "ﾘｾｯﾄ", kButton, 0, 210, 66, 45, 11},
    {kDrBestFit, "BUTTON", "ﾍﾞｽﾄﾌｨｯﾄ", kButton, 0, 257, 66, 45, 11},
    {kDrInvert, "BUTTON", "反転", kButton, 0, 210, 78, 45, 11},
    {kDrContrast, "BUTTON", "ｺﾝﾄﾗｽﾄ...", kButton, 0, 257, 78, 45, 11},
    {kDrApply, "BUTTON", "適用", kButton, 0, 210, 90, 45, 11},
    {kDrResetAll, "BUTTON", "全ﾘｾｯﾄ", kButton, 0, 257, 90, 45, 11},
    {kDrUpdate, "BUTTON", "更新", kButton, 0, 210, 102, 45, 11},
    {kDrShowCurves, "BUTTON", "LUT表示", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 257, 102, 45, 11},
};

const VtDlgTemplate kTemplate
    = {nullptr, 100, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0,
        0, 306, 116, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// Declared ahead of the class because createGraph hands out its address, and defined after it
// because the body calls into the complete class.
LONG CALLBACK plotCallback(LONG code, HGRPLOT plot, GrPlotRequest* request);

HWND mainWindow()
{
    return tool().MainWindow();
}

} // namespace

// The object outlives its window for a moment: WM_DESTROY only marks it destroyed, and live() or
// DialogClose deletes it once the handle is no longer a window. State pointers are borrowed and
// are not deleted here.
class RangeDialog : public CkTaskDlg {
public:
    // The state is only remembered here; it cannot be shown until onInitDialog has a window and a
    // graph to show it in.
    explicit RangeDialog(RangeState* state)
        : CkTaskDlg(&kTemplate, rnge::mainWindow(), nullptr)
        , m_initial(state)
    {
    }

    ~RangeDialog() override
    {
        // After a normal close WM_DESTROY has already dropped the graph and this call finds null;
        // it matters for a dialog deleted without having received that message.
        destroyGraph();
        if (g_dialog == this)
            g_dialog = nullptr;
    }

    bool destroyed() const { return m_destroyed; }
    RangeState* state() const { return m_state; }
    bool hasGraph() const { return m_graph != nullptr; }
    // Counts histogram plots only, so the answer is 0 to 3 and the curves do not enter into it. A
    // plot whose record cannot be read counts as not visible.
    int visiblePlots() const
    {
        int n = 0;
        for (int i = 0; i < 3; ++i) {
            GrPlot p {};
            if (m_plots[i] && GrPlotControl(m_plots[i], GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&p), nullptr) == 0)
                n += p.visible && p.enabled ? 1 : 0;
        }
        return n;
    }

    bool onInitDialog() override
    {
        CkTaskDlg::onInitDialog();
        RECT window {};
        GetWindowRect(m_hwnd, &window);
        // The outer size at creation becomes the smallest size the user can drag the frame to,
        // through WM_GETMINMAXINFO.
        m_minimum = {window.right - window.left, window.bottom - window.top};
        m_dragging = false;
        // The graph has to exist before the statistics are taken: statisticsChannelFor answers 2
        // for a colour image only when there is a graph, and 0 otherwise.
        createGraph();
        if (m_initial) {
            DrUpdateStatistics(*m_initial, statisticsChannelFor(m_initial));
            showState(m_initial);
        }
        // The reference size for resized(), which moves the graph's edges by the difference from
        // it.
        GetClientRect(m_hwnd, &m_lastClient);
        pfx::Record(rnge::mainWindow(), "VtDrShow(1)");
        check(kDrShowCurves, ShowCurves());
        return true;
    }

    // ---- Showing a state ----

    void showState(RangeState* state)
    {
        // Stored first, because the visibility, text and paint steps below read m_state and not
        // the argument. Null is accepted: one empty histogram plot stays visible, the caption
        // loses its image title and the fields keep their last contents.
        m_state = state;
        const bool colour = state && IsColour(state->type);
        for (int i = 0; i < 3; ++i) {
            if (!m_plots[i])
                continue;
            GrPlot p {};
            // The whole record is read, only its name is changed, and it is written back, so the
            // plot's other settings survive.
            GrPlotControl(m_plots[i], GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&p), nullptr);
            std::snprintf(p.name.text, sizeof p.name.text, "%s", kPlotNames[i]);
            GrPlotControl(m_plots[i], GRP_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&p), nullptr);
            // A grey or floating-point image has one plane, drawn by plot 0; plots 1 and 2 appear
            // only for colour.
            GrPlotControl(m_plots[i], GRP_VISIBLE | GRC_SET, i == 0 || colour ? 1 : 0, 0, nullptr);
        }
        updateCurveVisibility();
        if (m_graph)
            GrGraphControl(
                m_graph, GRC_LABELFRACTION | GRC_SET, GR_AXIS_X, state && state->type == IMC_FLOAT ? 1 : 0, nullptr);
        repaintGraph();
        InvalidateRect(m_hwnd, nullptr, TRUE);
        refreshTexts();
    }

    int statisticsChannel() const { return statisticsChannelFor(m_state); }

    int statisticsChannelFor(const RangeState* state) const
    {
        // Plane 2 is blue in the histogram's red, green, blue order. The choice matters wherever
        // counts between the markers are summed, since each plane has its own counts.
        return state && m_graph && IsColour(state->type) ? 2 : 0;
    }

    void refreshTexts()
    {
        // The caption is rebuilt even without a state; everything after it needs one.
        std::string caption = kCaption;
        caption += " - ";
        if (m_state && m_state->window) {
            std::string title = pfx::WindowTitle(rnge::mainWindow(), m_state->window);
            // The limit counts bytes of the string, not characters.
            if (title.size() > kTitleLength)
                title.resize(kTitleLength);
            caption += title;
        }
        SetWindowText(m_hwnd, caption.c_str());
        if (!m_state)
            return;
        // Notifications the edits send while they are being filled must not be taken for typing:
        // onCommand ignores both fields as long as this is set. Without it, filling could run
        // typed() and write the range back to the image.
        m_filling = true;
        double low = 0.0, high = 0.0;
        ImageIntensityRange(m_state->image, low, high);
        for (int id : {kDrLow, kDrHigh})
            KseSetRange(m_hwnd, id, low, high);
        double step = 1.0;
        SendDlgItemMessage(m_hwnd, kDrLow, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
        // The markers' values are sorted for display, so the low field shows the smaller one even
        // when lowValue is the larger.
        KseSetValue(m_hwnd, kDrLow, std::min(m_state->markers.lowValue, m_state->markers.highValue));
        KseSetValue(m_hwnd, kDrHigh, std::max(m_state->markers.lowValue, m_state->markers.highValue));
        ShowWindow(item(kDrHigh), SW_SHOW);
        m_filling = false;
        showAreaTexts();
    }

    void showAreaTexts()
    {
        if (!m_state)
            return;
        char text[64] = {};
        ftoa(m_state->markers.area, text, 9);
        setItemText(kDrArea, text);
        ftoa(m_state->markers.percent, text, 5);
        setItemText(kDrPercent, text);
    }

    // ---- The graph ----

    RECT graphArea() const { return pfx::ItemClientRect(m_hwnd, kDrGraph); }

    void repaintGraph()
    {
        // Only marks the area as needing paint; the drawing happens in the next WM_PAINT, so
        // several calls in one operation cost one redraw.
        const RECT area = graphArea();
        InvalidateRect(m_hwnd, &area, TRUE);
    }

    void createGraph()
    {
        // All or nothing: either the graph and its six plots exist, or m_graph is null and the
        // dialog runs on its fields and buttons alone. Methods that need plot geometry test
        // m_graph for this.
        GrGraph g {};
        GrGraphTemplate(&g);
        pfx::MakeLineGraph(g, "Histogram", "Pixel", "Count");
        // No legend: the plot keeps the frame's room; the plots' colours
        // (red, green, blue, the curves dotted) say what they are.
        g.style = static_cast<uint16_t>(g.style & ~GRS_LEGEND);
        // Labels keep their fractions: a narrow axis (the counts of an image
        // of one level, 0 to 1; the levels of a floating-point image) has
        // ticks between whole numbers, which whole-number labels would
        // name alike.
        for (int axis = 0; axis < 3; ++axis) {
            g.axis[axis].mode = GRA_UNION;
            g.axis[axis].range[0] = 0.0;
            g.axis[axis].range[1] = 1.0;
            g.axis[axis].fraction = 1;
            g.axis[axis].labelFormat = 10;
        }
        m_graph = GrGraphCreate(&g);
        if (!m_graph)
            return;
        for (int i = 0; i < 6; ++i) {
            // For i = 4 this makes the dotted curve LutGreen in the darker green; i = 1 is the
            // solid histogram plot of the same channel.
            const HGRPLOT made = pfx::MakePlot(m_graph, &plotCallback, [i](GrPlot& p) {
                std::snprintf(p.name.text, sizeof p.name.text, "%s", i < 3 ? kPlotNames[i] : kCurveNames[i - 3]);
                p.name.colour = kPlotColours[i];
                p.lineStyle = i < 3 ? PS_SOLID : PS_DOT;
                p.marker = GR_MARKER_CUSTOM;
                p.markerMode = GRM_NONE;
                p.autoX = p.autoY = 1;
                p.userData[0] = i;
            });
            if (!made) {
                // Without every plot the dialog runs without a graph.
                destroyGraph();
                return;
            }
            m_plots[i] = made;
        }
    }

    void destroyGraph()
    {
        // The plot handles are cleared along with the graph, so loops over m_plots skip them and
        // nothing uses a handle of a graph that is gone.
        if (m_graph)
            GrGraphDestroy(m_graph);
        m_graph = nullptr;
        for (HGRPLOT& p : m_plots)
            p = nullptr;
    }

    void updateCurveVisibility()
    {
        const bool colour = m_state && IsColour(m_state->type);
        // With the curves switched on, a grey image shows plot 3 alone and a colour image plots 3,
        // 4 and 5; with them off, none.
        for (int i = 3; i < 6; ++i)
            if (m_plots[i])
                GrPlotControl(
                    m_plots[i], GRP_VISIBLE | GRC_SET, ShowCurves() && (i == 3 || colour) ? 1 : 0, 0, nullptr);
    }

    // The plots' data: the bins of the zoom window, the histogram plane of
    // the plot's channel (grey images: the one plane) or the curves.
    void plotData(LONG code, HGRPLOT plot, GrPlotRequest* r)
    {
        int which = -1;
        for (int i = 0; i < 6; ++i)
            if (plot == m_plots[i])
                which = i;
        // Other request codes and unknown plots leave the request untouched.
        if (!r || which < 0 || (code != GRQ_RANGE && code != GRQ_DATA))
            return;
        *r = GrPlotRequest {};
        // From here on every early return leaves a valid answer: axes from 0 to 1 and no points.
        r->xMax = 1.0;
        r->yMax = 1.0;
        RangeState* s = m_state;
        const bool curve = which >= 3;
        if (curve)
            updateCurveVisibility();
        if (!s || s->bins <= 0 || s->binValues.size() < static_cast<size_t>(s->bins) || (curve && !ShowCurves()))
            return;
        const bool colour = IsColour(s->type);
        // Histogram plot and curve of one colour share a channel: plots 1 and 4 both give 1. A
        // one-plane image maps every plot to plane 0.
        const int channel = colour ? which % 3 : 0;
        // The zoom may be out of step with the bins, so it is forced into them. With 256 bins, a
        // zoom of 300 to 400 becomes 255 to 255, a window of one bin; n is at least 1.
        const int zl = std::clamp(s->zoomLow, 0, s->bins - 1);
        const int zh = std::clamp(s->zoomHigh, zl, s->bins - 1);
        const int n = zh - zl + 1;
        const double* x = s->binValues.data() + zl;
        const double* counts = s->plane(channel) + zl;
        double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
        PlotRange(x, n, xMin, xMax);
        double top = PlotRange(counts, n, yMin, yMax);
        // Colour planes share the highest top of the three, so their heights can be compared;
        // scaling each by itself would make a weak channel look as strong as the others.
        if (colour)
            for (int c = 0; c < 3; ++c) {
                double a = 0.0, b = 0.0;
                top = std::max(top, PlotRange(s->plane(c) + zl, n, a, b));
            }
        // A window of empty bins would give an axis of no height.
        if (top <= 0.0)
            top = 1.0;
        r->xMin = xMin;
        // A window of one bin has equal ends; it is widened to 1 so the axis has a length.
        r->xMax = xMax > xMin ? xMax : xMin + 1.0;
        // The curves are scaled to the histogram's top and so start at 0. For counts, the minimum
        // is held to the top so that the two ends cannot cross.
        r->yMin = curve ? 0.0 : std::min(yMin, top);
        r->yMax = top;
        // n cannot exceed the bin count, which is at most 4096 for an image type, so the low word
        // holds all of it and the high part stays 0.
        r->count = static_cast<int16_t>(n & 0xFFFF);
        r->countHigh = 0;
        if (code != GRQ_DATA)
            return;
        const double* y = counts;
        if (curve) {
            if (s->curves.size() < s->histogram.size())
                return;
            // The curves lie plane after plane like the histogram: with 256 bins, channel 2 and
            // zoomLow 10 the first value is at 2 x 256 + 10 = 522.
            y = s->curves.data() + static_cast<size_t>(channel) * s->bins + zl;
        }
        // Both are pointers into the state's own vectors, already advanced to the first zoomed
        // bin; nothing is copied here. Rebuilding those vectors makes earlier answers stale.
        r->x = {GR_DOUBLE, x, 0, 8, 0, 0};
        r->y = {GR_DOUBLE, y, 0, 8, 0, 0};
    }

    PlotRect plotRect() const
    {
        // Stays all zero without a graph, so callers get an empty rectangle at the origin.
        int32_t rect[4] = {};
        if (m_graph)
            GrGraphControl(m_graph, GRC_PLOTRECT, 0, 0, rect);
        return {rect[0], rect[1], rect[2], rect[3]};
    }

    void drawMarkers(HDC dc)
    {
        if (!m_state || !m_graph)
            return;
        const PlotRect plot = plotRect();
        HPEN magenta = CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
        HPEN yellow = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
        const HGDIOBJ previous = SelectObject(dc, magenta);
        for (bool low : {true, false}) {
            int x = 0;
            if (!MarkerScreenX(
                    low ? m_state->lowMarker : m_state->highMarker, m_state->zoomLow, m_state->zoomHigh, plot, low, x))
                break;
            // Each marker is a pair of vertical lines around its position: for x = 100, magenta at
            // 99 and yellow at 102, with the two columns between left free for the plot.
            SelectObject(dc, magenta);
            MoveToEx(dc, x - 1, plot.top, nullptr);
            LineTo(dc, x - 1, plot.bottom);
            SelectObject(dc, yellow);
            MoveToEx(dc, x + 2, plot.top, nullptr);
            LineTo(dc, x + 2, plot.bottom);
        }
        // GDI does not delete a pen that is still selected into a device context, so the previous
        // object goes back first.
        SelectObject(dc, previous);
        DeleteObject(magenta);
        DeleteObject(yellow);
    }

    void paint()
    {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even when nothing is drawn, as with no graph or a minimized
        // window; otherwise the window would stay invalid and WM_PAINT would keep coming.
        HDC dc = BeginPaint(m_hwnd, &ps);
        if (dc && m_graph && !IsIconic(m_hwnd)) {
            const RECT area = graphArea();
            RECT meet {};
            if (IntersectRect(&meet, &ps.rcPaint, &area)) {
                GrGraphPaint(m_graph, dc, &area, nullptr, 1);
                // After the graph, which would otherwise cover the markers.
                drawMarkers(dc);
            }
        }
        EndPaint(m_hwnd, &ps);
    }

    // ---- The markers and the mouse ----

    // The markers moved by the user or the tool: statistics, texts, the
    // image's display, the graph.
    void markersMoved()
    {
        // Needs a state; the callers have checked for one. The statistics come before the texts,
        // which show them, and UpdateWindow paints at once so the lines keep up with the pointer
        // during a drag.
        RangeState& s = *m_state;
        const int channel = statisticsChannel();
        s.markers = ComputeMarkerStats(s.plane(channel), s.binValues.data(), s.bins, s.lowMarker, s.highMarker);
        refreshTexts();
        DrApplyMarkers(s);
        repaintGraph();
        UpdateWindow(m_hwnd);
    }

    void mouseMove(LPARAM lParam)
    {
        if (!m_state || !m_graph)
            return;
        // The coordinates are signed: while the mouse is captured the pointer can be left of or
        // above the client area, and a low word of 0xFFF6 must read as -10, not 65526.
        const int px = static_cast<SHORT>(LOWORD(lParam)), py = static_cast<SHORT>(HIWORD(lParam));
        const PlotRect plot = plotRect();
        const int x = px - plot.left;
        if (!m_dragging) {
            // Without a drag, a move only finds out what lies under the pointer. The result serves
            // the cursor and the next button press, and stays fixed during a drag so the pointer
            // cannot change from one marker to the other.
            m_hit = HitTest(x, py < plot.top, m_state->lowMarker, m_state->highMarker, m_state->zoomLow,
                m_state->zoomHigh, plot.right - plot.left);
            return;
        }
        if (m_hit.hit == Hit::None)
            return;
        int low = m_state->lowMarker, high = m_state->highMarker;
        DragMarkers(m_hit, x, m_offset, m_state->zoomLow, m_state->zoomHigh, low, high);
        // Several pixels can fall on one bin; leaving here avoids rewriting the image's range and
        // redrawing for a move that changed nothing.
        if (low == m_state->lowMarker && high == m_state->highMarker)
            return;
        m_state->lowMarker = low;
        m_state->highMarker = high;
        markersMoved();
    }

    void buttonDown(LPARAM lParam)
    {
        if (!m_state || !m_graph)
            return;
        // Hit-tests the press position itself, as the last move may have been elsewhere.
        mouseMove(lParam);
        if (m_hit.hit == Hit::None)
            return;
        const PlotRect plot = plotRect();
        // The right edge is taken one pixel further, so the width given to BeginDrag includes the
        // last column: a plot from 40 to 295 is 256 pixels wide.
        POINT corners[2] = {{plot.left, plot.top}, {plot.right + 1, plot.bottom}};
        ClientToScreen(m_hwnd, &corners[0]);
        ClientToScreen(m_hwnd, &corners[1]);
        const int x = static_cast<SHORT>(LOWORD(lParam)) - plot.left;
        // The pointer's limits in plot pixels, narrowed, back on the screen.
        const DragStart d = BeginDrag(m_hit, x, {0, 0, corners[1].x - corners[0].x, 0});
        m_offset = d.offset;
        // BeginDrag narrows the horizontal limits in plot pixels; adding the plot's left corner
        // turns them into screen positions. Vertically the pointer may use the plot's full height.
        const RECT clip {corners[0].x + d.clip.left, corners[0].y, corners[0].x + d.clip.right, corners[1].y};
        SetCapture(m_hwnd);
        KsClipCursor(&clip);
        m_dragging = true;
    }

    void buttonUp()
    {
        // The drag has written the range to the image at each step; the statement is recorded only
        // here, so a macro gets one line for the whole movement.
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        KsClipCursor(nullptr);
        m_dragging = false;
        if (m_state)
            DrRecordRange(m_state->image);
    }

    bool setCursor()
    {
        // Uses the hit of the last mouse move. True makes windowProc answer TRUE, which keeps the
        // default handling from putting the ordinary arrow back.
        if (m_hit.hit == Hit::Between && !m_dragging) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
            return true;
        }
        if (m_hit.hit != Hit::None || m_dragging) {
            SetCursor(LoadCursor(nullptr, m_hit.hit == Hit::Between ? IDC_SIZEALL : IDC_SIZEWE));
            return true;
        }
        return false;
    }

    // ---- Commands ----

    bool onCommand(WPARAM wParam, LPARAM) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // Without a state only closing works. The buttons from zoom-in to reset-all are reported
        // as handled and do nothing; the test depends on their identifiers being numbered in one
        // run.
        if (!m_state) {
            if (id == IDCANCEL)
                DestroyWindow(m_hwnd);
            return id >= kDrZoomIn && id <= kDrResetAll;
        }
        RangeState& s = *m_state;
        switch (id) {
        case kDrLow:
        case kDrHigh:
            // Acts when a spin or an edit ends, not at each keystroke, so a half-typed number does
            // not reach the image.
            if ((code == KSN_SPINRELEASED || code == KSN_EDITEND) && !m_filling)
                typed();
            return true;
        case kDrZoomIn:
            if (ZoomToMarkers(s.lowMarker, s.highMarker, s.zoomLow, s.zoomHigh))
                curvesChanged();
            return true;
        case kDrZoomOut:
            zoomOut();
            curvesChanged();
            return true;
        case kDrReset:
            // The zoom is opened before the markers go to the outermost bins, so both are inside
            // the visible window when markersMoved redraws. With 256 bins the markers become 0 and
            // 255.
            zoomOut();
            s.lowMarker = 0;
            s.highMarker = s.bins - 1;
            s.displayLow = 0;
            s.displayHigh = static_cast<WORD>(s.topLevel);
            markersMoved();
            pfx::Record(rnge::mainWindow(), "VtDrSet(DR_RANGE_RESET, -1, VTNULL)");
            return true;
        case kDrBestFit:
            // The fit is read from the state, so the histogram is counted again first. If that
            // fails, the previous fit is still there and is applied.
            DrComputeHistogram(s, false);
            s.lowMarker = s.bestLow;
            s.highMarker = s.bestHigh;
            DrUpdateStatistics(s, statisticsChannel());
            refreshTexts();
            DrApplyMarkers(s);
            InvalidateRect(m_hwnd, nullptr, TRUE);
            pfx::Record(rnge::mainWindow(), "VtDrSet(DR_BEST, 0, VTNULL)");
            return true;
        case kDrInvert: {
            // The toggle answers the inversion now in force, and that value is recorded instead of
            // a toggle. Replaying the statement gives the same result whatever the image's
            // inversion was before.
            const int now = DrSetInverted(s.window, s.image, 2);
            pfx::Record(rnge::mainWindow(), "VtDrSet(DR_INV, " + std::to_string(now) + ", VTNULL)");
            keepRange();
            return true;
        }
        case kDrContrast:
            VtLutShow(1);
            return true;
        case kDrApply:
            applyToImage();
            return true;
        case kDrResetAll:
            zoomOut();
            // Inversion and gamma are put back before markersMoved, which then writes the full
            // range and redraws the dialog.
            DrSetInverted(s.window, s.image, 0);
            s.gamma = 1.0;
            DrSetGamma(s.window, s.image, 1.0);
            s.lowMarker = 0;
            s.highMarker = s.bins - 1;
            s.displayLow = 0;
            s.displayHigh = static_cast<WORD>(s.topLevel);
            markersMoved();
            VtLutReset(4, 7);
            pfx::Record(rnge::mainWindow(), "VtDrSet(DR_RANGE, -1, VTNULL)");
            return true;
        case kDrUpdate:
            // Recounts and shows the numbers again; markers, zoom and the written range stay as
            // they are.
            DrComputeHistogram(s, false);
            DrUpdateStatistics(s, statisticsChannel());
            refreshTexts();
            InvalidateRect(m_hwnd, nullptr, TRUE);
            return true;
        case kDrShowCurves:
            SetShowCurves(isChecked(kDrShowCurves));
            // The second argument limits the work to the curves: the counts do not depend on the
            // check box.
            DrComputeHistogram(s, true);
            keepRange();
            updateCurveVisibility();
            repaintGraph();
            return true;
        case IDCANCEL:
            DestroyWindow(m_hwnd);
            return true;
        default:
            return false;
        }
    }

    // The range written again as the image has it: inverting or showing
    // the curves leaves the levels exact, not re-expressed on the bins.
    void keepRange()
    {
        // For a 16-bit image one of the 4096 bins spans about 16 levels: marker 62 stands for
        // 65535 x 62 div 4095 = 992, so a range starting at 1000 would shift if it were written
        // from the markers. They are used only when the exact levels are refused.
        RangeState& s = *m_state;
        if (DrApplyLevels(s, s.displayLow, s.displayHigh) != 0)
            DrApplyMarkers(s);
    }

    void zoomOut()
    {
        if (!m_state)
            return;
        // Changes only the visible window; markers and the image's range stay. The curves are not
        // rebuilt here, which is why the zoom-out button calls curvesChanged afterwards.
        m_state->zoomLow = 0;
        m_state->zoomHigh = m_state->bins - 1;
        repaintGraph();
    }

    void curvesChanged()
    {
        DrComputeHistogram(*m_state, true);
        repaintGraph();
    }

    // A value typed (or spun) into either edit: both ordered, written as
    // levels, recorded, and the markers put on their bins.
    void typed()
    {
        RangeState& s = *m_state;
        double low = KseValue(m_hwnd, kDrLow), high = KseValue(m_hwnd, kDrHigh);
        // Low and high typed the wrong way round, say 200 and 50, are used as 50 and 200 and put
        // back into the fields in that order, with m_filling set so this is not taken for new
        // typing.
        if (OrderPair(low, high)) {
            m_filling = true;
            KseSetValue(m_hwnd, kDrLow, low);
            KseSetValue(m_hwnd, kDrHigh, high);
            m_filling = false;
        }
        s.markers.lowValue = low;
        s.markers.highValue = high;
        double rangeLow = 0.0, rangeHigh = 0.0;
        ImageIntensityRange(s.image, rangeLow, rangeHigh);
        const int lowLevel = IntensityToLevel(low, rangeLow, rangeHigh, s.topLevel);
        const int highLevel = IntensityToLevel(high, rangeLow, rangeHigh, s.topLevel);
        // The levels are written straight from the typed intensities, not by way of the markers,
        // so the image gets the exact range even where it falls between two bins.
        DrApplyLevels(s, lowLevel, highLevel);
        DrRecordRange(s.image);
        const int lowMarker = LevelToMarker(lowLevel, s.bins, s.topLevel);
        const int highMarker = LevelToMarker(highLevel, s.bins, s.topLevel);
        // A small change can stay within the same bins. The image already has its new levels, and
        // the lines and the area between them would come out the same.
        if (lowMarker == s.lowMarker && highMarker == s.highMarker)
            return;
        s.lowMarker = lowMarker;
        s.highMarker = highMarker;
        s.markers = ComputeMarkerStats(s.plane(0), s.binValues.data(), s.bins, s.lowMarker, s.highMarker);
        // ComputeMarkerStats has just replaced these with the intensities at the markers' bins;
        // the typed values go back so a later refresh of the fields does not round them.
        s.markers.lowValue = low;
        s.markers.highValue = high;
        // A typed value can lie outside the zoomed window, where its marker could not be seen.
        WidenZoom(s.lowMarker, s.highMarker, s.zoomLow, s.zoomHigh);
        repaintGraph();
        showAreaTexts();
    }

    void applyToImage()
    {
        RangeState& s = *m_state;
        // A running macro is not stopped by the question; the table is then applied without
        // asking.
        if (!pfx::MacroRunning(rnge::mainWindow())
            && pfx::Message(rnge::mainWindow(), m_hwnd, kApplyTitle, kApplyQuestion, MB_ICONQUESTION | MB_OKCANCEL)
                != IDOK)
            return;
        if (s.type == IMC_GRAY || s.type == IMC_RGB)
            CorImgControl(s.image, COR_CTL_REDRAW, 0, 0, nullptr);
        VtLutApply();
    }

    // Enter ends the typing in a field (the edit's own notification); it
    // does not close the dialog.  Escape closes it.
    void onOK() override { }
    // Only the window goes here. The object stays until live() or DialogClose finds that its
    // handle is dead, since deleting it now would pull it from under its own message handler.
    void onCancel() override { DestroyWindow(m_hwnd); }

    // ---- Window messages ----

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_CLOSE:
            DestroyWindow(m_hwnd);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                pfx::Request(rnge::mainWindow(), REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(m_hwnd));
                // A task without a client number has no slot to make active, so nothing is sent
                // for a negative one.
                if (CkPluginTask* task = GetTask(); task && task->GetClientId() >= 0)
                    pfx::Request(rnge::mainWindow(), REQ_SET_ACTIVE_SLOT, task->GetClientId());
            }
            break;
        case WM_DESTROY:
            // Set first: from here on live() answers null and plotCallback ignores requests, while
            // the rest of the teardown still runs.
            m_destroyed = true;
            if (GetCapture() == m_hwnd)
                ReleaseCapture();
            // Closing in the middle of a drag must not leave the pointer confined to the plot.
            KsClipCursor(nullptr);
            // Saved before the next line switches the curves off; in the other order the stored
            // setting would be 0 after each close. LoadShowCurves reads it back.
            CkSetting(rnge::mainWindow(), "DisplayRange").SetInt("ShowLut", ShowCurves() ? 1 : 0);
            SetShowCurves(false);
            pfx::Request(rnge::mainWindow(), REQ_SET_FRONT_WINDOW, 0);
            pfx::Request(rnge::mainWindow(), REQ_SET_ACTIVE_SLOT, -1);
            destroyGraph();
            m_state = nullptr;
            pfx::Record(rnge::mainWindow(), "VtDrShow(0)");
            break;
        case WM_SIZE:
            // Minimizing is left out, so the graph is not shrunk to an icon's client area and the
            // last real size remains the reference.
            if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
                resized();
            break;
        case WM_GETMINMAXINFO:
            // This message also comes while the window is being created, before onInitDialog has
            // measured the minimum; the default limits hold until then.
            if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam); info && m_minimum.cx > 0) {
                info->ptMinTrackSize.x = m_minimum.cx;
                info->ptMinTrackSize.y = m_minimum.cy;
                return 0;
            }
            break;
        case WM_SETCURSOR:
            if (setCursor())
                return TRUE;
            break;
        case WM_MOUSEMOVE:
            mouseMove(lParam);
            return 0;
        case WM_LBUTTONDOWN:
            buttonDown(lParam);
            return 0;
        case WM_LBUTTONUP:
            buttonUp();
            return 0;
        default:
            break;
        }
        return CkTaskDlg::windowProc(msg, wParam, lParam);
    }

    // The graph's frame follows the dialog's size.
    void resized()
    {
        // Ignores a size message that arrives while one is still being handled, which would apply
        // the same difference twice.
        if (m_sizing > 0)
            return;
        ++m_sizing;
        RECT client {};
        GetClientRect(m_hwnd, &client);
        const int dx = (client.right - client.left) - (m_lastClient.right - m_lastClient.left);
        const int dy = (client.bottom - client.top) - (m_lastClient.bottom - m_lastClient.top);
        if (dx != 0 || dy != 0) {
            const RECT area = graphArea();
            // The hidden control is where the graph's rectangle is kept, and graphArea reads it
            // back. If the client grows from 460 to 500 pixels, the rectangle gets 40 wider with
            // its top left corner fixed; width and height do not go below 1.
            MoveWindow(item(kDrGraph), area.left, area.top, std::max<LONG>(1, area.right - area.left + dx),
                std::max<LONG>(1, area.bottom - area.top + dy), FALSE);
            InvalidateRect(m_hwnd, nullptr, TRUE);
        }
        m_lastClient = client;
        --m_sizing;
    }

private:
    // The state given at construction, used once by onInitDialog; m_state is the one now shown and
    // may be null.
    RangeState* m_initial = nullptr;
    RangeState* m_state = nullptr;
    HGRGRAPH m_graph = nullptr;
    HGRPLOT m_plots[6] = {};
    HitResult m_hit;
    // BeginDrag's offset, kept from the button press and passed to DragMarkers at each move of the
    // same drag.
    int m_offset = 0;
    bool m_dragging = false;
    bool m_filling = false;
    bool m_destroyed = false;
    SIZE m_minimum {};
    RECT m_lastClient {};
    int m_sizing = 0;
};

namespace {

LONG CALLBACK plotCallback(LONG code, HGRPLOT plot, GrPlotRequest* request)
{
    // The library passes a plot but no dialog, so the dialog is found through the global. The
    // answer is 0 even when the request was ignored.
    if (g_dialog && !g_dialog->destroyed())
        g_dialog->plotData(code, plot, request);
    return 0;
}

// The dialog while its window lives; a dialog whose window went is freed.
RangeDialog* live()
{
    // The object goes only when its handle is no longer a window. Between WM_DESTROY and that
    // moment it is kept, as its window procedure is still running, and the answer is null.
    if (g_dialog && !IsWindow(g_dialog->hwnd()) && !g_dialog->destroyed()) {
        delete g_dialog;
        g_dialog = nullptr;
    }
    if (g_dialog && g_dialog->destroyed() && !IsWindow(g_dialog->hwnd())) {
        delete g_dialog;
        g_dialog = nullptr;
    }
    return g_dialog && !g_dialog->destroyed() ? g_dialog : nullptr;
}

} // namespace

bool DialogOpen(HWND, RangeState* state)
{
    // An open dialog counts as success and keeps the state it has; the one passed here is used
    // only for a new dialog. Use DialogShowState to switch.
    if (live())
        return true;
    if (g_dialog)
        return false; // still going
    auto* dialog = new (std::nothrow) RangeDialog(state);
    if (!dialog) {
        std::fprintf(stderr, "Vistrel Prime: display range: out of memory for the dialog\n");
        return false;
    }
    g_dialog = dialog;
    dialog->SetTask(tool().task(false));
    if (!dialog->Create()) {
        std::fprintf(stderr, "Vistrel Prime: display range: the dialog could not be made\n");
        delete dialog;
        g_dialog = nullptr;
        return false;
    }
    ShowWindow(dialog->hwnd(), SW_SHOW);
    return true;
}

void DialogClose()
{
    if (!g_dialog)
        return;
    RangeDialog* dialog = g_dialog;
    // DestroyWindow sends WM_DESTROY before it returns, so the object can normally be deleted
    // right after. When called from inside that teardown, the handle is still a window and the
    // deletion is left to live().
    if (IsWindow(dialog->hwnd()) && !dialog->destroyed())
        DestroyWindow(dialog->hwnd());
    if (!IsWindow(dialog->hwnd())) {
        delete dialog;
        g_dialog = nullptr;
    }
}

bool DialogIsOpen()
{
    return live() != nullptr;
}

HWND DialogWindow()
{
    RangeDialog* dialog = live();
    return dialog ? dialog->hwnd() : nullptr;
}

void DialogShowState(RangeState* state)
{
    // The dialog keeps this pointer. Whoever frees a state that is on show must first pass another
    // one, or null.
    if (RangeDialog* dialog = live())
        dialog->showState(state);
}

RangeState* DialogState()
{
    // Null means either no dialog or a dialog without a state; DialogIsOpen tells them apart.
    RangeDialog* dialog = live();
    return dialog ? dialog->state() : nullptr;
}

void DialogRefreshTexts()
{
    if (RangeDialog* dialog = live())
        dialog->refreshTexts();
}

void DialogRepaint()
{
    if (RangeDialog* dialog = live())
        InvalidateRect(dialog->hwnd(), nullptr, TRUE);
}

void DialogZoomOut()
{
    if (RangeDialog* dialog = live())
        dialog->zoomOut();
}

void DialogMarkersMoved(bool zoomWidened)
{
    (void)zoomWidened;
    // Moves the lines only; the fields and area texts are brought up to date by
    // DialogRefreshTexts.
    if (RangeDialog* dialog = live())
        dialog->repaintGraph();
}

void DialogEnable(bool enable)
{
    if (RangeDialog* dialog = live())
        EnableWindow(dialog->hwnd(), enable ? TRUE : FALSE);
}

void DialogSysColorChange()
{
    // Windows sends this message to top-level windows only, so the two edits have to be told by
    // hand.
    if (RangeDialog* dialog = live())
        for (int id : {kDrLow, kDrHigh})
            SendDlgItemMessage(dialog->hwnd(), id, WM_SYSCOLORCHANGE, 0, 0);
}

int DialogStatisticsChannel()
{
    RangeDialog* dialog = live();
    // Code outside the dialog that computes marker statistics can use this to take the same plane
    // as the dialog; it is 0 when none is open.
    return dialog ? dialog->statisticsChannel() : 0;
}

int DialogVisiblePlots()
{
    RangeDialog* dialog = live();
    if (!dialog || !dialog->hasGraph())
        return 0;
    return dialog->visiblePlots();
}

bool ShowCurves()
{
    // The tool holds the setting, so it can be asked for and loaded while no dialog exists.
    return tool().showCurves();
}

void SetShowCurves(bool show)
{
    tool().setShowCurves(show);
}

void LoadShowCurves(HWND mainWindow)
{
    // The curves are shown when nothing has been stored yet.
    tool().setShowCurves(CkSetting(mainWindow, "DisplayRange").GetInt("ShowLut", 1) != 0);
}

} // namespace rnge

int RngeDialogProbeForTest(RngeDialogProbe* probe)
{
    if (!probe)
        return -1;
    *probe = RngeDialogProbe {};
    // The probe has been cleared by now, so even an answer of -1 for a missing dialog leaves zeros
    // and not old values. With a dialog but no state, hasState and the marker and zoom fields stay
    // 0.
    rnge::RangeDialog* dialog = rnge::live();
    if (!dialog)
        return -1;
    if (const rnge::RangeState* s = dialog->state()) {
        probe->hasState = 1;
        probe->bins = s->bins;
        probe->lowMarker = s->lowMarker;
        probe->highMarker = s->highMarker;
        probe->zoomLow = s->zoomLow;
        probe->zoomHigh = s->zoomHigh;
    }
    const rnge::PlotRect plot = dialog->plotRect();
    probe->plotLeft = plot.left;
    probe->plotTop = plot.top;
    probe->plotRight = plot.right;
    probe->plotBottom = plot.bottom;
    probe->hasGraph = dialog->hasGraph() ? 1 : 0;
    probe->visiblePlots = dialog->hasGraph() ? dialog->visiblePlots() : 0;
    return 0;
}
