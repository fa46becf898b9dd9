// Painting a graph and finding the part of its layout under a point.
//
// Everything is drawn through the device context the caller gives (pens,
// brushes, fonts, clipping), so the same code draws into a window, a
// bitmap, a metafile or a printer page.  The layout comes from the text
// metrics of the block fonts; the plot area gets the rest.  Values become
// positions in floating point and only then integers: a line whose point
// lies far outside the plot area is cut at the area's edge instead of being
// dropped, and positions never overflow the drawing layer's integers.
#include "graph_internal.h"

#include "vtutil/errors.h"
#include "vtutil/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ksgrph {
namespace {

// Edges in device-context coordinates. contains() leaves the right and bottom edges out and sorts
// the edges first, so a box without width or height holds no point. The plot box is drawn with r
// and b as its last column and row, which is why code using it as a rectangle adds 1.
struct Box {
    int l = 0, t = 0, r = 0, b = 0;
    void shift(int dx, int dy)
    {
        l += dx;
        r += dx;
        t += dy;
        b += dy;
    }
    RECT rect() const { return RECT {l, t, r, b}; }
    bool contains(int x, int y) const
    {
        return x >= std::min(l, r) && x < std::max(l, r) && y >= std::min(t, b) && y < std::max(t, b);
    }
};

// The bands around the plot touch each other. An axis label, tick or legend part that is switched
// off stays in the chain with zero thickness, so its neighbours need no special case and a hit
// test cannot land in it.
struct Layout {
    Box graph, title, legend, xLabel, xTickLabels, xTickBand, yLabel, yTickLabels, yTickBand, plot;
};

struct FontMetrics {
    int height = 0;       // tmHeight
    int lineHeight = 0;   // height plus external leading (a quarter of the height when none)
    int charHeight = 0;   // height of "8"
    int maxCharWidth = 0; // tmMaxCharWidth
};

// Turns a value into a position. With plot.l = 50, plot.r = 249 and values 0 to 10 visible, factor
// is 200 / 10 = 20, so 2.5 has offset 50 and lands at 100, or at 249 - 50 = 199 when reversed.
// Results stay doubles, so callers must check the range before casting to int.
struct Scale {
    double v0 = 0, factor = 0; // visible minimum, units per value
    int base = 0;              // plot.L (or plot.R reversed), plot.B
    bool reversed = false;
    // Offset of v from the base in units, as a double.
    double offset(double v) const { return (v - v0) * factor; }
    // The position: the offset truncated toward zero, then added to the base.
    double pos(double v) const { return reversed ? base - std::trunc(offset(v)) : base + std::trunc(offset(v)); }
};

// Stands for "use the system's colour". An RGB COLORREF has a zero high byte, so no real colour
// equals this value.
constexpr COLORREF kSystemColour = 0xFFFFFFFF;

// The system colour is looked up at each call, so nothing in the record changes when the user
// picks other system colours; the next paint follows them.
COLORREF textColour(COLORREF c)
{
    return c == kSystemColour ? GetSysColor(COLOR_WINDOWTEXT) : c;
}
COLORREF backColour(COLORREF c)
{
    return c == kSystemColour ? GetSysColor(COLOR_WINDOW) : c;
}
// The record keeps the font handle as an integer, with 0 meaning the default font. The handle is
// borrowed: painting selects it but does not delete it.
HFONT fontOf(const GrText& block)
{
    return block.font != 0 ? reinterpret_cast<HFONT>(static_cast<uintptr_t>(block.font)) : defaultFont();
}

// The device context's state, saved now and restored at the end of the
// scope, also when the scope is left early.
class SavedDc {
public:
    // SaveDC's number is kept, not a relative level, so RestoreDC returns to exactly this state
    // even if further saves were left on the stack above it.
    explicit SavedDc(HDC dc)
        : m_dc(dc)
        , m_id(SaveDC(dc))
    {
    }
    // A copy would restore the same saved state a second time, after it has already left the
    // stack.
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;
    ~SavedDc() { RestoreDC(m_dc, m_id); }

private:
    HDC m_dc;
    int m_id;
};

// Pens and brushes made during one paint, deleted at its end (before the
// caller's state is put back).
class GdiCache {
public:
    explicit GdiCache(HDC dc)
        : m_dc(dc)
    {
    }
    GdiCache(const GdiCache&) = delete;
    GdiCache& operator=(const GdiCache&) = delete;
    // GDI does not delete a pen or brush that is still selected into a device context. Selecting
    // the stock objects first releases whichever cached ones are current, so the deletions below
    // take effect.
    ~GdiCache()
    {
        SelectObject(m_dc, GetStockObject(NULL_PEN));
        SelectObject(m_dc, GetStockObject(NULL_BRUSH));
        for (auto& p : m_pens)
            DeleteObject(p.second);
        for (auto& b : m_brushes)
            DeleteObject(b.second);
    }
    HPEN pen(int style, COLORREF c)
    {
        // Style in the high 32 bits, colour in the low 32: style 2 with colour 0x0000FF gives
        // 0x2000000FF, so equal colours in different styles get separate pens.
        const auto key = (static_cast<uint64_t>(style) << 32) | c;
        auto it = m_pens.find(key);
        if (it != m_pens.end())
            return it->second;
        // Width 0 asks for a pen one pixel wide whatever the mapping mode.
        const HPEN p = CreatePen(style, 0, c);
        m_pens.emplace(key, p);
        return p;
    }
    // The cache owns the handle; callers may select it or fill with it but must not delete it.
    // Asking twice for one colour returns the same brush, which keeps the handle count at the
    // number of distinct colours.
    HBRUSH brush(COLORREF c)
    {
        auto it = m_brushes.find(c);
        if (it != m_brushes.end())
            return it->second;
        const HBRUSH b = CreateSolidBrush(c);
        m_brushes.emplace(c, b);
        return b;
    }
    // The pen stays selected afterwards, so each drawing step picks its own pen before it draws
    // and does not rely on the one left by the step before.
    void usePen(int style, COLORREF c) { SelectObject(m_dc, pen(style, c)); }

private:
    HDC m_dc;
    std::map<uint64_t, HPEN> m_pens;
    std::map<COLORREF, HBRUSH> m_brushes;
};

// One paint or one hit test of a graph. layout() comes first, since the scales, the legend and
// hit() read the boxes it fills; paint() then recomputes the ranges, builds the ticks and scales,
// and draws. A hit test needs just layout() and hit(), which do not touch m_gdi.
class Painter {
public:
    Painter(GraphObject& g, HDC dc)
        : m_g(g)
        , r(g.rec)
        , m_dc(dc)
        , m_fixed(g.rec.fixedMetrics != 0)
    {
    }

    void layout(const RECT& rect);
    void scales();
    LONG paint(const RECT& rect, const RECT* erase, bool eraseFlag);
    LONG hit(POINT p) const;

private:
    FontMetrics metrics(HFONT font) const;
    FontMetrics currentMetrics() const;
    int textWidth(HFONT font, const char* s, int n) const;
    int textHeight(HFONT font, const char* s, int n) const;
    void text(HFONT font, COLORREF colour, int x, int y, const char* s, int n, const Box& clip) const;
    void line(int x1, int y1, int x2, int y2) const
    {
        MoveToEx(m_dc, x1, y1, nullptr);
        LineTo(m_dc, x2, y2);
    }
    bool on(int flag) const { return (r.style & flag) != 0; }
    bool ticksOn() const { return on(GRS_MAJORTICS) || on(GRS_MINORTICS); }
    int plotCount() const { return static_cast<int>(m_g.plots); }
    int legendRows() const;

    void visibleRange(int axis, const double* range, double& v0, double& v1) const;
    Scale makeScale(int axis, double v0, double v1) const;
    void ticks(int axis, GrTickTable& table);
    void drawTitleAndLabels();
    void drawLegend();
    void drawReferenceLines();
    void drawTicks(int axis, const GrTickTable& table);
    bool labelFits(const Box& box);
    void drawXLabel(int pos, const char* s);
    void drawYLabel(int pos, const char* s);
    std::string labelText(int axis, const GrTickTable& table, int k);
    void drawPlots();
    void drawPlot(PlotObject& p, GrPlotProc proc);
    void drawLines(const GrPlot& p, const std::vector<double>& px, const std::vector<double>& py);
    void drawMarkers(
        const GrPlot& p, const std::vector<double>& px, const std::vector<double>& py, int size, bool lineMode);
    void drawBars(const GrPlotRequest& q, const std::vector<double>& px, const std::vector<double>& py);

    GraphObject& m_g;
    GrGraph& r;
    HDC m_dc;
    // Set when the record supplies the text sizes itself. Text is then not measured through the
    // device context, no clip region is set, and the drawing code cuts lines, markers and bars at
    // the plot area by arithmetic.
    bool m_fixed;
    Layout m_l;
    Scale m_x, m_y;
    GrTickTable m_tx {}, m_ty {};
    // False until a first tick label has been accepted in this paint; m_lastLabel means nothing
    // before that.
    bool m_haveLabel = false;
    Box m_lastLabel;
    // Stays GRE_OK unless a custom tick reply is refused. The picture is still drawn in full, and
    // paint() returns the code at the end.
    LONG m_result = GRE_OK;
    // Points at the cache local to paint() and is null outside it, so the drawing methods that use
    // it can run only from within paint().
    GdiCache* m_gdi = nullptr;
    // Set by drawPlot() for the current plot before drawBars() reads it; a colour callback takes
    // its place bar by bar.
    COLORREF m_barColour = 0;
};

FontMetrics Painter::metrics(HFONT font) const
{
    FontMetrics m;
    // Fixed sizes come straight from the record, and font is not looked at, which is why
    // currentMetrics() may pass null here.
    if (m_fixed) {
        m.height = m.charHeight = r.fixedCharHeight;
        m.lineHeight = r.fixedLineHeight;
        m.maxCharWidth = r.fixedCharWidth;
        return m;
    }
    const HGDIOBJ old = SelectObject(m_dc, font);
    TEXTMETRIC tm {};
    GetTextMetrics(m_dc, &tm);
    SIZE eight {};
    GetTextExtentPoint32(m_dc, "8", 1, &eight);
    // The former font goes back at once. layout() also measures the caller's current font, and a
    // measuring call that left its own font selected would change that result.
    SelectObject(m_dc, old);
    m.height = tm.tmHeight;
    // A font of height 16 with external leading 3 gives lines of 19; with no leading it gives 16 +
    // 16 / 4 = 20.
    m.lineHeight = tm.tmHeight + (tm.tmExternalLeading != 0 ? tm.tmExternalLeading : tm.tmHeight / 4);
    m.charHeight = eight.cy;
    m.maxCharWidth = tm.tmMaxCharWidth;
    return m;
}

// Measures the font the caller left selected, so this has to run before text() selects others. It
// sizes the space kept for a missing title and for ticks without labels; a paint and a hit test
// agree on those if their contexts hold like fonts.
FontMetrics Painter::currentMetrics() const
{
    if (m_fixed)
        return metrics(nullptr);
    return metrics(static_cast<HFONT>(GetCurrentObject(m_dc, OBJ_FONT)));
}

// n counts bytes, not characters. With fixed sizes each byte takes one character width: 5 bytes at
// width 8 make 40.
int Painter::textWidth(HFONT font, const char* s, int n) const
{
    if (m_fixed)
        return n * r.fixedCharWidth;
    const HGDIOBJ old = SelectObject(m_dc, font);
    SIZE size {};
    GetTextExtentPoint32(m_dc, s, n, &size);
    SelectObject(m_dc, old);
    return size.cx;
}

// An empty string is measured as "8", so it still has the height of a line.
int Painter::textHeight(HFONT font, const char* s, int n) const
{
    if (m_fixed)
        return r.fixedCharHeight;
    const HGDIOBJ old = SelectObject(m_dc, font);
    SIZE size {};
    GetTextExtentPoint32(m_dc, n > 0 ? s : "8", n > 0 ? n : 1, &size);
    SelectObject(m_dc, old);
    return size.cy;
}

// Leaves its font and text colour selected. The state saved at the start of paint() undoes that,
// and each call sets both again, so no step depends on what the last text used.
void Painter::text(HFONT font, COLORREF colour, int x, int y, const char* s, int n, const Box& clip) const
{
    if (n <= 0)
        return;
    SelectObject(m_dc, font);
    SetTextColor(m_dc, textColour(colour));
    const RECT rc = clip.rect();
    // Without ETO_CLIPPED the rectangle has no effect, so with fixed sizes the clip box is ignored
    // and the text comes out whole.
    ExtTextOut(m_dc, x, y, m_fixed ? 0 : ETO_CLIPPED, &rc, s, static_cast<UINT>(n), nullptr);
}

// Legend rows: the title row and one row per two plots.  A legend taller
// than half the graph would leave no plot area; it keeps half the graph
// and the rows that do not fit are left out.
int Painter::legendRows() const
{
    // Integer division rounds an odd plot count up: five plots need (5 + 1) / 2 = 3 rows, plus the
    // title row, 4 in all.
    const int rows = (plotCount() + 1) / 2 + 1;
    const FontMetrics m = metrics(fontOf(r.legend));
    const int h = static_cast<int16_t>(m_l.graph.b - m_l.graph.t);
    // A line height of zero would otherwise be divided by below.
    if (m.lineHeight <= 0)
        return rows;
    // With a graph height of 200 and lines of 20 at most 200 / 2 / 20 = 5 rows are kept. At least
    // one row remains however small the graph is, so the legend's title keeps its place.
    return std::max(1, std::min(rows, h / 2 / m.lineHeight));
}

// Works inward from the edges in coordinates relative to the graph's corner: the title from the
// top, the legend and x parts from the bottom up, the y parts from the left. What remains is the
// plot box, which can come out inverted in a very small graph; paint() checks for that before
// drawing plots.
void Painter::layout(const RECT& rect)
{
    Layout& L = m_l;
    // Set before anything else because legendRows() reads the graph's height from it.
    L.graph = {rect.left, rect.top, rect.right, rect.bottom};
    // Width and height are taken as 16-bit numbers, so 32767 is the largest size that passes
    // through unchanged.
    const int W = static_cast<int16_t>(rect.right - rect.left);
    const int H = static_cast<int16_t>(rect.bottom - rect.top);
    const FontMetrics cur = currentMetrics();
    const FontMetrics title = metrics(fontOf(r.title));
    const FontMetrics legend = metrics(fontOf(r.legend));
    const FontMetrics xl = metrics(fontOf(r.xLabel));
    const FontMetrics yl = metrics(fontOf(r.yLabel));

    L.title = {0, on(GRS_FRAME) ? 4 : 2, W, 0};
    // Without a title, half the height of an "8" stays free above the plot.
    L.title.b = L.title.t + (on(GRS_TITLE) ? title.lineHeight + 2 : cur.charHeight / 2);
    L.legend = {0, H, W, H};
    // The legend keeps off the graph's edges: its rows end 2 pixels above
    // the bottom (as the title starts 2 below the top).
    if (on(GRS_LEGEND)) {
        L.legend.b = H - 2;
        L.legend.t = L.legend.b - legend.lineHeight * legendRows();
    }
    // Each band starts empty on the top edge of the one below it and grows upward only if its
    // style is on. With H = 200, no legend, lines of 20 and one label line, the x label takes 178
    // to 200, the tick labels 156 to 178 and the tick band 146 to 156, so the plot ends at 146.
    L.xLabel = {0, L.legend.t, W, L.legend.t};
    if (on(GRS_LABELS))
        L.xLabel.t -= xl.lineHeight + 2;
    L.xTickLabels = {0, L.xLabel.t, W, L.xLabel.t};
    if (on(GRS_LABELTICS))
        L.xTickLabels.t -= xl.lineHeight * std::max<int>(1, r.labelLines[0]) + 2;
    L.xTickBand = {0, L.xTickLabels.t, W, L.xTickLabels.t};
    if (ticksOn())
        L.xTickBand.t -= on(GRS_LABELTICS) ? xl.lineHeight / 2 : cur.charHeight / 2;
    L.plot.t = L.title.b;
    L.plot.b = L.xTickBand.t;

    L.yLabel = {};
    if (on(GRS_LABELS)) {
        // Two digits give the column's width and a quarter of that its left margin: with m = 16
        // the column runs from 4 to 20.
        const int m = m_fixed ? 2 * r.fixedCharWidth : textWidth(fontOf(r.yLabel), "88", 2);
        L.yLabel.l = m / 4;
        L.yLabel.r = m + m / 4;
    }
    L.yTickLabels.l = L.yTickLabels.r = L.yLabel.r;
    if (on(GRS_LABELTICS)) {
        // The low five bits of the format plus one are the digits to make room for, so 7 there
        // gives 8. They could ask for 32, and the cap keeps the measured length within the row of
        // eights.
        const int digits = std::min(20, (r.axis[1].labelFormat & 0x1F) + 1);
        L.yTickLabels.r
            += m_fixed ? digits * r.fixedCharWidth : textWidth(fontOf(r.yLabel), "88888888888888888888", digits);
    }
    L.yTickBand.l = L.yTickBand.r = L.yTickLabels.r;
    if (ticksOn())
        L.yTickBand.r += on(GRS_LABELTICS) ? (m_fixed ? r.fixedCharHeight : yl.height / 2) : cur.charHeight / 2;
    L.plot.l = L.yTickBand.r;
    // The free strip on the right gives a label centred on a tick near the plot's end somewhere to
    // extend.
    L.plot.r = W - (on(GRS_LABELTICS) ? 2 * (m_fixed ? r.fixedCharWidth : xl.maxCharWidth) : 0);

    // xTickLabels is left out here and keeps the graph's full width, so a tick label may reach
    // past the plot; drawXLabel() pushes it back only at the graph's own edges.
    L.xLabel.l = L.xTickBand.l = L.plot.l;
    L.xLabel.r = L.xTickBand.r = L.plot.r;
    for (Box* b : {&L.yLabel, &L.yTickLabels, &L.yTickBand}) {
        b->t = L.plot.t;
        b->b = L.plot.b;
    }
    // Moves the finished layout to the rectangle's position. L.graph is not in the list because it
    // was built from the caller's coordinates and would be shifted twice.
    for (Box* b : {&L.title, &L.legend, &L.xLabel, &L.xTickLabels, &L.xTickBand, &L.yLabel, &L.yTickLabels,
             &L.yTickBand, &L.plot})
        b->shift(rect.left, rect.top);
}

// The visible part of an axis range; a range without width is widened by
// 5 on each side, as a plot's range of one value is.
void Painter::visibleRange(int axis, const double* range, double& v0, double& v1) const
{
    double lo = range[0], hi = range[1];
    // A range with an infinite or NaN end falls back to 0 to 1, so the axis can still be drawn.
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0.0;
        hi = 1.0;
    }
    // A range of 7 to 7 becomes 2 to 12, which puts the value in the middle and gives makeScale()
    // a span to divide by.
    if (lo == hi) {
        lo -= 5.0;
        hi += 5.0;
    }
    // The view holds fractions of the range: 0.25 and 0.75 on a range of 0 to 100 show 25 to 75.
    const double f0 = r.view[axis][0], f1 = r.view[axis][1];
    if (std::isfinite(hi - lo)) {
        v0 = lo + (hi - lo) * f0;
        v1 = lo + (hi - lo) * f1;
    } else { // a span beyond the largest double
        // For -1e308 to 1e308 the difference overflows to infinity, but the weighted sum stays
        // finite: a fraction of 0.25 gives -0.75e308 + 0.25e308 = -0.5e308.
        v0 = lo * (1 - f0) + hi * f0;
        v1 = lo * (1 - f1) + hi * f1;
    }
}

Scale Painter::makeScale(int axis, double v0, double v1) const
{
    Scale s;
    s.v0 = v0;
    const double span = v1 - v0;
    if (axis == 0) {
        s.reversed = (r.axis[0].mode & GRA_REVERSED) != 0;
        s.base = s.reversed ? m_l.plot.r : m_l.plot.l;
        // A span of zero or one too large for a double gives factor 0, which places finite offsets
        // at the base instead of dividing by zero or infinity.
        s.factor = span != 0 && std::isfinite(span) ? (m_l.plot.r - m_l.plot.l + 1) / span : 0.0;
    } else {
        s.base = m_l.plot.b;
        // Screen rows grow downward, so this factor is negative: with plot.t = 20, plot.b = 219
        // and a span of 10 it is -198 / 10 = -19.8, and the value in the middle lands at 219 - 99
        // = 120.
        s.factor = span != 0 && std::isfinite(span) ? (m_l.plot.t - m_l.plot.b + 1) / span : 0.0;
    }
    return s;
}

// Fills the table with regular ticks, then lets a plot replace them if the axis asks for custom
// ones. Plots are asked in list order, and the first enabled one that answers with
// GR_TICKS_SUPPLIED settles the axis. The axis range must be up to date by now, as the regular
// ticks come from its visible part.
void Painter::ticks(int axis, GrTickTable& table)
{
    double v0, v1;
    visibleRange(axis, r.axis[axis].range, v0, v1);
    table.count = regularTicks(v0, v1, std::max<int>(2, r.axis[axis].ticks), table.t);
    if (!(r.axis[axis].mode & GRA_CUSTOMTICKS))
        return;
    for (uint32_t cur = r.headPlot; cur != 0;) {
        PlotObject* p = findPlotId(cur);
        if (p == nullptr)
            break;
        // The link is read before the callback runs, so the walk does not need this plot's record
        // afterwards.
        cur = p->rec.next;
        const GrPlotProc proc = callbackOf(p->rec);
        if (!p->rec.enabled || proc == nullptr)
            continue;
        GrPlotRequest q {};
        q.count = static_cast<int16_t>(table.count);
        GrDataSource& reply = axis == 0 ? q.x : q.y;
        // The callback is given the table itself and its regular count, so it can read the regular
        // ticks and write its own over them.
        reply.base = table.t;
        proc(axis == 0 ? GRQ_XTICKS : GRQ_YTICKS, plotHandle(p->id), &q);
        if (reply.type != GR_TICKS_SUPPLIED)
            continue;
        if (q.count < 0 || q.count > GR_MAX_TICKS) {
            // More ticks than the table holds: the regular ones are drawn.
            std::fprintf(stderr,
                "KSGRPH32: a plot's callback answered %d custom ticks, but at most %d fit; the regular ticks are "
                "drawn\n",
                static_cast<int>(q.count), GR_MAX_TICKS);
            m_result = GRE_BADARG;
            // The callback may already have written into the table, so the regular ticks are
            // computed again and not just counted again.
            table.count = regularTicks(v0, v1, std::max<int>(2, r.axis[axis].ticks), table.t);
        } else {
            table.count = q.count;
        }
        return;
    }
}

// Needs the plot box from layout() and the recomputed axis ranges. Ticks and reference lines use
// these two scales, and so do plots on an axis without ranges of their own.
void Painter::scales()
{
    double x0, x1, y0, y1;
    visibleRange(0, r.axis[0].range, x0, x1);
    visibleRange(1, r.axis[1].range, y0, y1);
    m_x = makeScale(0, x0, x1);
    m_y = makeScale(1, y0, y1);
}

void Painter::drawTitleAndLabels()
{
    if (on(GRS_TITLE)) {
        const int n = static_cast<int>(std::strlen(r.title.text));
        const int w = textWidth(fontOf(r.title), r.title.text, n);
        // Centred on the graph: in a box from 0 to 300 a title 80 wide starts at 150 - 40 = 110. A
        // title wider than the graph starts left of it and loses both ends to the clip box.
        text(fontOf(r.title), r.title.colour, (m_l.title.l + m_l.title.r) / 2 - w / 2, m_l.title.t, r.title.text, n,
            m_l.title);
    }
    if (!on(GRS_LABELS))
        return;
    const int n = static_cast<int>(std::strlen(r.xLabel.text));
    const int w = textWidth(fontOf(r.xLabel), r.xLabel.text, n);
    Box box = m_l.xLabel;
    // The x label's box spans the plot's width, so the text is centred under the plot and not
    // under the whole graph. The 4 extra pixels widen the clip box around the measured text.
    box.l = (m_l.xLabel.l + m_l.xLabel.r - w - 4) / 2;
    box.r = box.l + w + 4;
    text(fontOf(r.xLabel), r.xLabel.colour, box.l, box.t, r.xLabel.text, n, box);

    // The y label stands upright: one character (a whole UTF-8 sequence) per line.
    std::vector<std::pair<int, int>> chars;
    // Collects the byte offset and length of each character. A byte of the form 10xxxxxx continues
    // the character before it, so "a" followed by a two-byte letter gives (0, 1) and (1, 2).
    // Drawing byte by byte would tear such letters apart.
    for (int i = 0; r.yLabel.text[i] != '\0';) {
        int len = 1;
        while (r.yLabel.text[i + len] != '\0' && (static_cast<unsigned char>(r.yLabel.text[i + len]) & 0xC0) == 0x80)
            ++len;
        chars.emplace_back(i, len);
        i += len;
    }
    const int step = m_fixed ? r.fixedCharHeight : metrics(fontOf(r.yLabel)).charHeight;
    // Centres the column of characters on the plot's height: 5 characters of step 16 are 80 high
    // and start 40 above the middle.
    int top = (m_l.yLabel.t + m_l.yLabel.b) / 2 - static_cast<int>(chars.size()) * step / 2;
    for (const auto& c : chars) {
        const Box line {m_l.yLabel.l, top, m_l.yLabel.r, top + step};
        text(fontOf(r.yLabel), r.yLabel.colour, m_l.yLabel.l, top, r.yLabel.text + c.first, c.second, line);
        top += step;
    }
}

// Fills two columns row by row in list order below the title row: plots 0 and 1 share row 1, plots
// 2 and 3 row 2. The enabled and visible flags are not consulted, so a hidden plot keeps its
// entry.
void Painter::drawLegend()
{
    const HFONT font = fontOf(r.legend);
    const int row = metrics(font).lineHeight;
    const int rows = legendRows();
    const Box& L = m_l.legend;
    // Half a row in from the graph's left edge, so that the legend's first
    // letter and the first marker show whole.
    const int left = L.l + row / 2;
    const int half = (L.r - left) / 2;
    if (r.legend.text[0] != '\0')
        text(font, r.legend.colour, left, L.t, r.legend.text, static_cast<int>(std::strlen(r.legend.text)),
            Box {left, L.t, L.r, L.t + row});
    const int markerSize = m_fixed ? r.fixedCharHeight : metrics(font).height;
    int i = 0;
    for (uint32_t cur = r.headPlot; cur != 0; ++i) {
        PlotObject* p = findPlotId(cur);
        // With rows = 3, plots 0 to 3 fit; plot 4 would need row 1 + 4 / 2 = 3 and ends the loop.
        if (p == nullptr || 1 + i / 2 >= rows)
            break;
        cur = p->rec.next;
        const int top = L.t + row * (1 + i / 2);
        // The name starts one row height into its column, and the marker is centred in the square
        // this leaves free.
        const int x = left + row + (i % 2 ? half : 0);
        const GrText& name = p->rec.name;
        text(font, r.title.colour, x, top, name.text, static_cast<int>(std::strlen(name.text)),
            Box {x, top, x + half, top + row});
        // The name's colour is the plot's own colour, used for its lines, markers and bars. The
        // legend shows it in the marker, while the name itself is written in the title's colour.
        m_gdi->usePen(PS_SOLID, textColour(name.colour));
        drawMarker(m_dc, p->rec.marker, x - row / 2, top + row / 2, markerSize, markerSize);
    }
}

void Painter::drawReferenceLines()
{
    m_gdi->usePen(PS_DOT, textColour(r.title.colour));
    // In opaque mode the gaps of the dotted pen are filled with the graph's background colour. The
    // mode is set back below, because the text drawn later must not paint a box behind itself.
    SetBkMode(m_dc, OPAQUE);
    SetBkColor(m_dc, backColour(r.background));
    if (on(GRS_VLINE)) {
        const double x = std::trunc(m_x.pos(r.vLine));
        // The comparison is made on the double, so a value far outside, or NaN, is dropped before
        // the cast to int.
        if (x >= m_l.plot.l && x <= m_l.plot.r)
            line(static_cast<int>(x), m_l.plot.t, static_cast<int>(x), m_l.plot.b);
    }
    if (on(GRS_HLINE)) {
        const double y = std::trunc(m_y.pos(r.hLine));
        if (y >= m_l.plot.t && y <= m_l.plot.b)
            line(m_l.plot.l, static_cast<int>(y), m_l.plot.r, static_cast<int>(y));
    }
    SetBkMode(m_dc, TRANSPARENT);
}

// The remembered box of the last label grows by 3 with every check, also
// when the new label is then left out.
bool Painter::labelFits(const Box& box)
{
    // With the last label at 100 to 120, the first check widens it to 97 to 123 and refuses a
    // label starting at 122. The next check widens it to 94 to 126, so a label in the same row
    // must start at 127 or later. Boxes that merely touch count as overlapping.
    if (m_haveLabel) {
        Box& o = m_lastLabel;
        o.l -= 3;
        o.t -= 3;
        o.r += 3;
        o.b += 3;
        if (box.r >= o.l && o.r >= box.l && o.b >= box.t && box.b >= o.t)
            return false;
    }
    // The memory is shared by both axes and cleared only at the start of a paint, so the first y
    // label is also tested against the last accepted x label.
    m_haveLabel = true;
    m_lastLabel = box;
    return true;
}

std::string Painter::labelText(int axis, const GrTickTable& table, int k)
{
    // The table holds the tick positions first and the values to print after them: with 3 ticks,
    // entries 0 to 2 are positions and 3 to 5 their label values.
    const double v = table.t[table.count + k];
    if (axis == 0 && on(GRS_XLABELPROC)) {
        // Only the first plot in the list is asked for label texts. Without a plot or a callback
        // there the label is empty.
        PlotObject* head = findPlotId(r.headPlot);
        const GrPlotProc proc = head ? callbackOf(head->rec) : nullptr;
        if (proc == nullptr)
            return {};
        GrPlotRequest q {};
        // Ticks go to the callback under odd numbers: tick 0 as 1, tick 1 as 3, tick 2 as 5.
        q.count = static_cast<int16_t>(2 * k + 1);
        q.xMin = v;
        q.label = nullptr;
        proc(GRQ_XLABEL, plotHandle(head->id), &q);
        // The text is copied at once, so the callback's buffer is not needed after this line.
        return q.label ? std::string(q.label) : std::string();
    }
    char buf[64] = {};
    WORD format = r.axis[axis].labelFormat;
    if ((r.axis[axis].fraction & 0xFFFF) == 0)
        format |= FTOA_INTEGER;
    ftoa(v, buf, format);
    std::string s(buf);
    // The spaces around the number are cut off because the label is placed by its measured width;
    // padding would push it off its tick.
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

void Painter::drawXLabel(int pos, const char* s)
{
    const HFONT font = fontOf(r.xLabel);
    std::vector<std::string> lines;
    const int most = std::max<int>(1, r.labelLines[0]);
    // With a single label line the text is taken whole, without looking for breaks.
    if (most == 1) {
        lines.emplace_back(s);
    } else {
        // CR or LF ends a line; CR LF and LF CR count as one break and leave a space.
        std::string cur;
        for (const char* c = s;; ++c) {
            if (*c == '\0' || *c == '\r' || *c == '\n') {
                if ((*c == '\r' && c[1] == '\n') || (*c == '\n' && c[1] == '\r')) {
                    cur += ' ';
                    ++c;
                }
                // An empty line ends the label: "a", LF, LF, "b" shows just "a". A CR LF pair has
                // put a space into cur, so it does not count as empty. Lines beyond the permitted
                // number are dropped.
                if (cur.empty() || static_cast<int>(lines.size()) == most)
                    break;
                lines.push_back(cur);
                cur.clear();
                if (*c == '\0')
                    break;
            } else {
                cur += *c;
            }
        }
    }
    std::vector<Box> boxes;
    Box all;
    const Box& band = m_l.xTickLabels;
    for (size_t j = 0; j < lines.size(); ++j) {
        const int n = static_cast<int>(lines[j].size());
        const int w = m_fixed ? n * r.fixedCharWidth + 4 : textWidth(font, lines[j].data(), n);
        const int h = textHeight(font, lines[j].data(), n);
        Box b {pos - w / 2, band.t + static_cast<int>(j) * h, pos - w / 2 + w, band.t + static_cast<int>(j + 1) * h};
        // A label that sticks out on the left is moved to start at the band's edge, otherwise one
        // that sticks out on the right is moved to end there. It may then no longer be centred on
        // its tick.
        if (b.l < band.l)
            b.shift(band.l - b.l, 0);
        else if (b.r > band.r)
            b.shift(band.r - b.r, 0);
        // The union of the line boxes goes through one overlap test, so a label of several lines
        // is drawn whole or not at all.
        all = j == 0 ? b : Box {std::min(all.l, b.l), std::min(all.t, b.t), std::max(all.r, b.r), std::max(all.b, b.b)};
        boxes.push_back(b);
    }
    // A label without lines returns before labelFits(), so it neither widens nor replaces the
    // remembered box.
    if (boxes.empty() || !labelFits(all))
        return;
    for (size_t j = 0; j < lines.size(); ++j) {
        const int n = static_cast<int>(lines[j].size());
        Box b = boxes[j];
        b.r = b.l + (m_fixed ? n * r.fixedCharWidth + 4 : textWidth(font, lines[j].data(), n)) + 2;
        text(font, r.xLabel.colour, b.l, b.t, lines[j].data(), n, b);
    }
}

void Painter::drawYLabel(int pos, const char* s)
{
    const HFONT font = fontOf(r.yLabel);
    const int n = static_cast<int>(std::strlen(s));
    const int d = textWidth(font, s, n);
    const int h = textHeight(font, s, n);
    const Box& band = m_l.yTickLabels;
    // Right-aligned 4 pixels before the tick band and centred on the tick: band.r = 60, width 24,
    // height 16 and pos = 100 give 32 to 56 across and 92 to 108 down. The shifts below keep it
    // within the plot's height.
    Box b {band.r - d - 4, pos - h / 2, band.r - 4, pos + h / 2};
    if (b.t < band.t)
        b.shift(0, band.t - b.t);
    else if (b.b > band.b)
        b.shift(0, band.b - b.b);
    if (n == 0 || !labelFits(b))
        return;
    text(font, r.yLabel.colour, b.l, b.t, s, n, b);
}

// Handles each major tick and then the minor one halfway to the next, so ticks at 10 and 20 get a
// minor mark at 15 and the last tick has none after it. A tick outside the plot loses its mark,
// its grid line and its label together.
void Painter::drawTicks(int axis, const GrTickTable& table)
{
    const GrText& label = axis == 0 ? r.xLabel : r.yLabel;
    const Scale& s = axis == 0 ? m_x : m_y;
    const Box& P = m_l.plot;
    for (int k = 0; k < table.count; ++k) {
        for (int minor = 0; minor < 2; ++minor) {
            if (minor && k + 1 >= table.count)
                break;
            const double v = minor ? (table.t[k] + table.t[k + 1]) / 2 : table.t[k];
            const double d = std::trunc(s.pos(v));
            // Checked as a double, because casting a value that does not fit an int is undefined.
            if (!std::isfinite(d) || (axis == 0 ? (d < P.l || d > P.r) : (d < P.t || d > P.b)))
                continue;
            const int pos = static_cast<int>(d);
            // Major marks appear when either tick style is on, so asking for minor ticks alone
            // draws both kinds.
            if (minor ? on(GRS_MINORTICS) : ticksOn()) {
                m_gdi->usePen(PS_SOLID, textColour(label.colour));
                if (axis == 0)
                    line(pos, m_l.xTickBand.t, pos, m_l.xTickBand.b);
                else
                    line(m_l.yTickBand.l, pos, m_l.yTickBand.r, pos);
            }
            if (minor)
                continue;
            if (on(GRS_GRID)) {
                m_gdi->usePen(PS_SOLID, textColour(r.title.colour));
                // LineTo leaves out its end point, so the line runs to P.b + 1 to cover row P.b.
                if (axis == 0)
                    line(pos, P.t, pos, P.b + 1);
                else
                    line(P.l, pos, P.r + 1, pos);
            }
            if (on(GRS_LABELTICS)) {
                const std::string t = labelText(axis, table, k);
                if (axis == 0)
                    drawXLabel(pos, t.c_str());
                else
                    drawYLabel(pos, t.c_str());
            }
        }
    }
}

// Cuts the segment (x1,y1)-(x2,y2) to the box; false when nothing is left.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double l, double t, double r, double b)
{
    // u0 and u1 bound the visible part of the segment as fractions of its length. For
    // (0,5)-(100,5) and a box from 20 to 60 across, the left side raises u0 to 0.2 and the right
    // side lowers u1 to 0.6, leaving (20,5)-(60,5).
    double u0 = 0, u1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - l, r - x1, y1 - t, b - y1};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly outside it or not limited by
        // it, and dividing by zero is avoided.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double u = q[i] / p[i];
        // A negative p means the segment enters through this side, which can only move the start
        // forward; a positive one means it leaves, which can only move the end back. Once they
        // cross, nothing is visible.
        if (p[i] < 0)
            u0 = std::max(u0, u);
        else
            u1 = std::min(u1, u);
        if (u0 > u1)
            return false;
    }
    // The new start is held aside, since the new end must still be computed from the old x1 and
    // y1.
    const double nx1 = x1 + u0 * dx, ny1 = y1 + u0 * dy;
    x2 = x1 + u1 * dx;
    y2 = y1 + u1 * dy;
    x1 = nx1;
    y1 = ny1;
    return true;
}

// Polyline runs of a solid pen: points in one column are reduced to the
// first, the lowest, the highest and the last, which cover the same pixels.
class RunBuilder {
public:
    explicit RunBuilder(bool reduce)
        : m_reduce(reduce)
    {
    }
    std::vector<POINT> points;
    void add(int x, int y)
    {
        // Neighbouring samples often fall on the same pixel; repeats add nothing to the line.
        if (!points.empty() && points.back().x == x && points.back().y == y)
            return;
        // A column keeps its first four points as they come; from the fifth on they are folded.
        // Stored y values 5, 9, 2, 7 followed by 4 become 5, 2, 9, 4: first, lowest, highest,
        // last. Keeping the first and last joins the column correctly to its neighbours.
        if (m_reduce && m_columnStart >= 0 && points[m_columnStart].x == x && points.size() - m_columnStart >= 4) {
            // first, min, max, last of this column
            POINT& lo = points[m_columnStart + 1];
            POINT& hi = points[m_columnStart + 2];
            POINT& last = points[m_columnStart + 3];
            // The old last point takes part in the minimum and maximum because it is about to be
            // overwritten.
            const int ys[3] = {lo.y, hi.y, last.y};
            const int mn = std::min({ys[0], ys[1], ys[2], y}), mx = std::max({ys[0], ys[1], ys[2], y});
            lo.y = mn;
            hi.y = mx;
            last.y = y;
            points.resize(m_columnStart + 4);
            return;
        }
        if (points.empty() || points.back().x != x)
            m_columnStart = static_cast<int>(points.size());
        points.push_back(POINT {x, y});
    }
    void clear()
    {
        points.clear();
        // The index refers to a point in the vector just emptied, so it has to go too.
        m_columnStart = -1;
    }

private:
    bool m_reduce;
    int m_columnStart = -1;
};

void Painter::drawLines(const GrPlot& p, const std::vector<double>& px, const std::vector<double>& py)
{
    const int style = p.lineStyle & 0xFF;
    m_gdi->usePen(style, textColour(p.name.colour));
    // Cut at a box a little larger than the plot area, so the clip region
    // (not the cut) makes the edge, and the pen pattern keeps its phase.
    const Box& P = m_l.plot;
    const int margin = m_fixed ? 0 : 4; // a metafile has no clip region: cut at the area itself
    const double l = P.l - margin, t = P.t - margin, rr = P.r + margin, b = P.b + margin;
    const bool twice = (p.lineStyle & GR_LINE_DOUBLE) != 0;
    // Other pen styles keep all their points, since a dash pattern advances with the length of the
    // path and folding a column would change that length.
    RunBuilder run(style == PS_SOLID && !twice);
    // Draws the collected run and empties it; a run of one point draws nothing. For a double line
    // the points are moved one pixel right and down in place and drawn again, which is possible
    // because the run is discarded afterwards.
    auto flush = [&]() {
        if (run.points.size() >= 2) {
            Polyline(m_dc, run.points.data(), static_cast<int>(run.points.size()));
            if (twice) {
                for (POINT& pt : run.points) {
                    ++pt.x;
                    ++pt.y;
                }
                Polyline(m_dc, run.points.data(), static_cast<int>(run.points.size()));
            }
        }
        run.clear();
    };
    const size_t n = px.size();
    for (size_t i = 1; i < n; ++i) {
        double x1 = px[i - 1], y1 = py[i - 1], x2 = px[i], y2 = py[i];
        // A skipped point breaks the line: the run so far is drawn, and a new one starts at the
        // next pair of finite points.
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
            flush();
            continue;
        }
        const bool inside = x1 >= l && x1 <= rr && y1 >= t && y1 <= b && x2 >= l && x2 <= rr && y2 >= t && y2 <= b;
        if (inside) {
            // The start point is added only to an empty run; otherwise it is already there as the
            // end of the segment before.
            if (run.points.empty())
                run.add(static_cast<int>(x1), static_cast<int>(y1));
            run.add(static_cast<int>(x2), static_cast<int>(y2));
            continue;
        }
        // The run is finished before a segment that leaves the box, so the cut piece is drawn
        // alone and its new ends are not joined to points on the other side of the gap.
        flush();
        if (clipSegment(x1, y1, x2, y2, l, t, rr, b)) {
            run.add(static_cast<int>(x1), static_cast<int>(y1));
            run.add(static_cast<int>(x2), static_cast<int>(y2));
            if (run.points.size() == 1) // a cut segment of one point still shows that point
                run.points.push_back(POINT {run.points[0].x + 1, run.points[0].y});
            flush();
        }
    }
    flush();
}

void Painter::drawMarkers(
    const GrPlot& p, const std::vector<double>& px, const std::vector<double>& py, int size, bool lineMode)
{
    m_gdi->usePen(PS_SOLID, textColour(p.name.colour));
    const Box& P = m_l.plot;
    const int margin = m_fixed ? 0 : size; // without a clip region only centres inside the area
    const double l = P.l - margin, t = P.t - margin, rr = P.r + margin, b = P.b + margin;
    for (size_t i = 0; i < px.size(); ++i) {
        // Line graphs choose markers by point index counted from 0: GRM_UPTO with markerPoint 2
        // marks points 0, 1 and 2. Scatter graphs pass false and ignore the mode.
        if (lineMode) {
            const int mode = p.markerMode;
            const bool want = mode == GRM_ALL || (mode == GRM_ONE && static_cast<int>(i) == p.markerPoint)
                || (mode == GRM_UPTO && static_cast<int>(i) <= p.markerPoint);
            if (!want)
                continue;
        }
        const double x = px[i], y = py[i];
        if (!(x >= l && x <= rr && y >= t && y <= b)) // also skips NaN
            continue;
        drawMarker(m_dc, p.marker, static_cast<int>(x), static_cast<int>(y), size, size);
    }
}

void Painter::drawBars(const GrPlotRequest& q, const std::vector<double>& px, const std::vector<double>& py)
{
    const Box& P = m_l.plot;
    const bool histogram = r.type == GRT_HISTOGRAM;
    PlotObject* head = findPlotId(r.headPlot);
    const GrPlotProc headProc = head ? callbackOf(head->rec) : nullptr;
    const size_t n = px.size();
    // Positions as integers clamped far outside the area, so that the
    // integer arithmetic of the bar edges cannot overflow.
    auto clampPos = [](double v) { return static_cast<long long>(std::trunc(std::clamp(v, -1e9, 1e9))); };
    // The x spacing one extent makes, for a single point.
    const double single = std::fabs(m_x.offset(q.xMin + (q.xMax - q.xMin)) - m_x.offset(q.xMin));
    long long boundary = 0;
    bool haveBoundary = false;
    COLORREF pending = 0;
    bool havePending = false;
    Box pend;
    auto emit = [&]() {
        if (havePending) {
            const RECT rc = pend.rect();
            FillRect(m_dc, &rc, m_gdi->brush(pending));
        }
        havePending = false;
    };
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(px[i]) || !std::isfinite(py[i]))
            continue;
        const long long xi = clampPos(px[i]);
        long long xn;
        // xn is where the next point lies. The last point mirrors the spacing before it: with 110
        // before 130, xn is 2 * 130 - 110 = 150.
        if (i + 1 < n && std::isfinite(px[i + 1]))
            xn = clampPos(px[i + 1]);
        else if (i > 0 && std::isfinite(px[i - 1]))
            xn = 2 * xi - clampPos(px[i - 1]);
        else // a single point: one extent wide
            xn = xi + (m_x.reversed ? -1 : 1) * std::max<long long>(1, clampPos(single));
        long long start, end;
        if (histogram) {
            // Histogram bars share their edges. Points at 110, 130 and 150 give bars 100 to 120,
            // 120 to 140 and 140 to 160, provided 100 lies inside the plot: each bar starts where
            // the last one ended, so rounding leaves no gap between them.
            if (!haveBoundary) { // half a spacing before the first point, inside the area
                boundary = std::clamp<long long>(xi - (xn - xi) / 2, P.l, P.r);
                haveBoundary = true;
            }
            start = boundary;
            end = (xi + xn) / 2;
            boundary = end;
        } else {
            // Four tenths of the spacing on either side: 20 pixels between points make w = 8, so
            // the bar at 110 runs from 102 to 118. Multiplying before dividing keeps the precision
            // of the integers.
            const long long w = ((xn - xi) * 4) / 10;
            start = xi - w;
            end = xi + w;
        }
        // On a reversed axis the spacing is negative and the edges come out right to left. The
        // shared histogram edge was stored before this swap, so the next bar still starts from the
        // correct side.
        if (m_x.reversed)
            std::swap(start, end);
        const long long yi = clampPos(py[i]);
        // The drawing calls leave out the right column and bottom row, hence end + 1. Bars stand
        // on row P.b + 2, just past the plot, and are cut back below.
        long long l = std::min(start, end + 1), rr = std::max(start, end + 1);
        long long t = std::min<long long>(yi, P.b + 2), b = std::max<long long>(yi, P.b + 2);
        const bool narrow = std::llabs(end - start) < 6;
        if (histogram && !narrow) { // without a pen the right and bottom edges stay open, so bars touch
            --rr;
            --b;
        }
        // Bars wholly outside the plot end here, before the colour callback, which is therefore
        // not asked about them.
        if (rr <= P.l || l > P.r + 1 || b <= P.t || t > P.b + 1)
            continue;
        // An outline cut by the area's edge stays outside the clip region,
        // as a bar partly out of view shows no edge there; a metafile has
        // no clip region, so there the cut is the area itself.
        const int out = !histogram && !narrow && !m_fixed ? 1 : 0;
        l = std::max<long long>(l, P.l - out);
        rr = std::min<long long>(rr, P.r + 1 + out);
        t = std::max<long long>(t, P.t - out);
        b = std::min<long long>(b, P.b + 1 + out);
        COLORREF colour = m_barColour;
        if (on(GRS_BARCALLBACK)) {
            colour = 0;
            if (headProc) {
                GrPlotRequest c {};
                // The point number, counted from 1, is split into two 16-bit halves: 70000 goes
                // out as 4464 with countHigh 1.
                c.count = static_cast<int16_t>((i + 1) & 0xFFFF);
                c.countHigh = static_cast<uint16_t>((i + 1) >> 16);
                headProc(GRQ_BARCOLOR, plotHandle(head->id), &c);
                colour = c.barColour;
            }
        }
        const Box bar {static_cast<int>(l), static_cast<int>(t), static_cast<int>(rr), static_cast<int>(b)};
        const bool outlined = !histogram && !narrow;
        if (outlined) {
            // The waiting fill is drawn first, so bars reach the screen in point order and later
            // ones cover earlier ones.
            emit();
            SelectObject(m_dc, m_gdi->brush(colour));
            SelectObject(m_dc, GetStockObject(BLACK_PEN));
            Rectangle(m_dc, bar.l, bar.t, bar.r, bar.b);
            continue;
        }
        // Unoutlined bars (and narrow ones, drawn in their own colour) are
        // plain fills; bars of one colour over the same columns merge.
        if (havePending && pending == colour && pend.l == bar.l && pend.r == bar.r) {
            pend.t = std::min(pend.t, bar.t);
            pend.b = std::max(pend.b, bar.b);
            continue;
        }
        emit();
        pending = colour;
        pend = bar;
        havePending = true;
    }
    emit();
}

// Asks the callback for the plot's data, turns it into positions, draws it by graph type and hands
// the same request back with GRQ_RELEASE. A reply of zero points returns at once, without a
// release. The axis scales may be replaced for this plot and are put back at the end for the next
// one.
void Painter::drawPlot(PlotObject& p, GrPlotProc proc)
{
    GrPlotRequest q {};
    proc(GRQ_DATA, plotHandle(p.id), &q);
    // The count is read as unsigned, so 40000 points, which a signed 16-bit field shows as -25536,
    // come out right; countHigh supplies the bits above.
    const size_t n = static_cast<uint16_t>(q.count) | (static_cast<size_t>(q.countHigh) << 16);
    if (n == 0)
        return;
    const Scale savedX = m_x, savedY = m_y;
    // An axis of mode GRA_PERPLOT draws each plot against its own range.
    if ((r.axis[0].mode & 0xFF) == GRA_PERPLOT) {
        double v0, v1;
        visibleRange(0, p.rec.rangeX, v0, v1);
        m_x = makeScale(0, v0, v1);
    }
    if ((r.axis[1].mode & 0xFF) == GRA_PERPLOT) {
        double v0, v1;
        visibleRange(1, p.rec.rangeY, v0, v1);
        m_y = makeScale(1, v0, v1);
    }
    // Without stored x values the points are bin centres across the x extent.
    const bool binCentres = !(q.x.type & GR_COMPUTED) && (q.x.base == nullptr || q.x.stride == 0);
    std::vector<double> px(n), py(n);
    long bad = 0;
    for (size_t i = 0; i < n; ++i) {
        // The extent is split into n equal bins and each point sits in the middle of its own: 0 to
        // 10 with 5 points gives 1, 3, 5, 7 and 9.
        const double xv = binCentres ? q.xMin + (q.xMax - q.xMin) * (2.0 * i + 1) / (2.0 * n) : sourceValue(q.x, i);
        const double yv = sourceValue(q.y, i);
        if (!std::isfinite(xv) || !std::isfinite(yv)) {
            ++bad;
            // A bad point keeps its place as NaN, so the indices used for marker selection and bar
            // colours still match the data. Line drawing breaks there, and markers and bars pass
            // it over.
            px[i] = py[i] = std::nan("");
            continue;
        }
        px[i] = m_x.pos(xv);
        py[i] = m_y.pos(yv);
    }
    countSkipped(bad);
    m_barColour = textColour(p.rec.name.colour);
    switch (r.type) {
    case GRT_LINE:
        // GRM_ALL shows markers without a line and GRM_NONE a line without markers; the other
        // modes draw both, markers on top.
        if (p.rec.markerMode != GRM_ALL)
            drawLines(p.rec, px, py);
        if (p.rec.markerMode != GRM_NONE)
            drawMarkers(p.rec, px, py, 8, true);
        break;
    case GRT_HISTOGRAM:
    case GRT_BARS:
        drawBars(q, px, py);
        break;
    case GRT_SCATTERGRAM:
        drawMarkers(p.rec, px, py, 5, false);
        break;
    default:
        break;
    }
    // Comes after drawing because drawBars() still reads the extent from q.
    proc(GRQ_RELEASE, plotHandle(p.id), &q);
    m_x = savedX;
    m_y = savedY;
}

void Painter::drawPlots()
{
    const SavedDc saved(m_dc);
    // The clip rectangle leaves out its right and bottom edges, so 1 is added to include column
    // plot.r and row plot.b. The saved state takes the region away again when the plots are done.
    if (!m_fixed)
        IntersectClipRect(m_dc, m_l.plot.l, m_l.plot.t, m_l.plot.r + 1, m_l.plot.b + 1);
    for (uint32_t cur = r.headPlot; cur != 0;) {
        PlotObject* p = findPlotId(cur);
        if (p == nullptr)
            break;
        cur = p->rec.next; // the callback may not destroy plots, but the walk survives it
        const GrPlotProc proc = callbackOf(p->rec);
        if (p->rec.enabled && p->rec.visible && proc != nullptr)
            drawPlot(*p, proc);
    }
}

LONG Painter::paint(const RECT& rect, const RECT* erase, bool eraseFlag)
{
    // Must stay declared before gdi. Locals are destroyed in reverse order, so the cache deletes
    // its objects first and the caller's own pen, brush and font are selected again last.
    const SavedDc saved(m_dc);
    GdiCache gdi(m_dc);
    m_gdi = &gdi;
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    SetBkMode(m_dc, TRANSPARENT);
    SetROP2(m_dc, R2_COPYPEN);
    SetTextAlign(m_dc, TA_LEFT | TA_TOP);
    m_haveLabel = false;
    resetSkipped();

    // The order matters: layout() measures the caller's font before any text changes it, the
    // ranges are recomputed before ticks() and scales() read them, and scales() needs the plot
    // box.
    layout(rect);
    recomputeRanges(m_g);
    ticks(0, m_tx);
    ticks(1, m_ty);
    scales();

    if (eraseFlag) {
        // Without an erase rectangle the whole graph is filled. The fill stays off the rim, where
        // the sunken edge is drawn at the end.
        const RECT& e = erase ? *erase : rect;
        const RECT fill {e.left + 2, e.top + 2, e.right - 1, e.bottom - 1};
        FillRect(m_dc, &fill, gdi.brush(backColour(r.background)));
    }
    if (on(GRS_FRAME)) {
        gdi.usePen(PS_SOLID, textColour(r.title.colour));
        SelectObject(m_dc, GetStockObject(NULL_BRUSH));
        Rectangle(m_dc, m_l.graph.l, m_l.graph.t, m_l.graph.r + 1, m_l.graph.b + 1);
    }
    drawTitleAndLabels();
    const Box& P = m_l.plot;
    if (on(GRS_AXIS)) {
        gdi.usePen(PS_SOLID, textColour(r.title.colour));
        // The axis lines lie one pixel outside the plot area, below and to the left, so the clip
        // region used for the plots keeps data from painting over them.
        line(P.l, P.b + 1, P.r + 1, P.b + 1);
        line(P.l - 1, P.t, P.l - 1, P.b + 1);
    }
    if (on(GRS_LEGEND))
        drawLegend();
    if (on(GRS_VLINE) || on(GRS_HLINE))
        drawReferenceLines();
    if (ticksOn() || on(GRS_LABELTICS) || on(GRS_GRID)) {
        // The braces end this clip region before the plots are drawn. It reaches from the y tick
        // labels to the right and bottom of the x tick labels, since marks and labels lie outside
        // the plot area.
        const SavedDc clip(m_dc);
        if (!m_fixed)
            IntersectClipRect(m_dc, m_l.yTickLabels.l, P.t, m_l.xTickLabels.r, m_l.xTickLabels.b);
        drawTicks(0, m_tx);
        drawTicks(1, m_ty);
    }
    // In a graph too small for its labels the plot box is inverted; the plots are then left out
    // and their callbacks are not asked for data.
    if (P.r >= P.l && P.b >= P.t)
        drawPlots();
    // Stored in the device context's coordinates, with the right and bottom edges as the last
    // column and row inside the plot.
    r.plotRect[0] = P.l;
    r.plotRect[1] = P.t;
    r.plotRect[2] = P.r;
    r.plotRect[3] = P.b;
    RECT edge = rect;
    KsDrawEdge(m_dc, &edge, EDGE_SUNKEN, BF_RECT);
    // The cache is destroyed when this function returns, so no pointer to it may stay behind.
    m_gdi = nullptr;
    return m_result;
}

LONG Painter::hit(POINT pt) const
{
    const Layout& L = m_l;
    const Box& P = L.plot;
    // The position in this array plus one is the region code returned, so reordering it changes
    // what callers receive: the title is 1, the legend 10, the plot area 11. The first match wins;
    // with ticks on, a point on the y axis line also lies in the y tick band and is reported as 7,
    // not 9.
    const Box parts[] = {L.title, L.xLabel, L.yLabel, L.xTickLabels, L.yTickLabels, L.xTickBand, L.yTickBand,
        Box {P.l, P.b + 1, P.r + 2, P.b + 2}, Box {P.l - 1, P.t, P.l, P.b + 2}, L.legend,
        Box {P.l, P.t, P.r + 1, P.b + 1}};
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i)
        if (parts[i].contains(pt.x, pt.y))
            return static_cast<LONG>(i + 1);
    return GRH_NONE;
}

} // namespace

// Exceptions stop here and become GRE_BADARG, whatever their cause. Unwinding still runs the
// destructors, so the device context is restored and the cached pens and brushes are deleted even
// if a paint breaks off.
LONG paintGraph(HGRGRAPH graph, HDC dc, const RECT* rect, const RECT* erase, LONG eraseFlag)
{
    GraphObject* g = findGraph(graph);
    if (g == nullptr)
        return GRE_NOGRAPH;
    if (dc == nullptr || rect == nullptr)
        return GRE_BADARG;
    try {
        BusyGraph busy(*g);
        Painter painter(*g, dc);
        return painter.paint(*rect, erase, eraseFlag != 0);
    } catch (...) {
        return GRE_BADARG;
    }
}

} // namespace ksgrph

VT_EXPORT LONG GrGraphPaint(HGRGRAPH graph, HDC dc, const RECT* rect, const RECT* erase, LONG eraseFlag)
{
    return ksgrph::paintGraph(graph, dc, rect, erase, eraseFlag);
}

// Lays the graph out afresh for the given rectangle and context and draws nothing; the plotRect
// stored by the last paint is not used. The rectangle must be the one painted with for the answer
// to match the picture. region is written only on success.
VT_EXPORT LONG GrGraphPointHit(HGRGRAPH graph, HDC dc, const RECT* rect, POINT point, LONG* region)
{
    ksgrph::GraphObject* g = ksgrph::findGraph(graph);
    if (g == nullptr)
        return GRE_NOGRAPH;
    if (dc == nullptr || rect == nullptr || region == nullptr)
        return GRE_BADARG;
    try {
        ksgrph::BusyGraph busy(*g);
        const ksgrph::SavedDc saved(dc);
        ksgrph::Painter painter(*g, dc);
        // hit() reads nothing but the boxes filled here, so no ticks or scales are built.
        painter.layout(*rect);
        ksgrph::recomputeRanges(*g);
        *region = painter.hit(point);
        return GRE_OK;
    } catch (...) {
        return GRE_BADARG;
    }
}
