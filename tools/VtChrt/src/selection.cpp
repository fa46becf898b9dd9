// Selecting points with the mouse on a 2D chart (click, band, lasso), the
// tooltips, and the chart control's conversions between pixels and data.
//
// Coordinates.  The chart control is painted into the window's chart area
// (ChartRect); "control coordinates" are window client coordinates less the
// area's corner, the coordinates of the control's geometry().  Pixel and
// data meet as the graph library draws: a value v lands on the column
// left + trunc((v - xr0) * f), f = plot width / (xr1 - xr0), and likewise
// upwards from the plot's bottom row; a pixel converts back to the value at
// its own left (bottom) edge, so data -> pixel -> data -> pixel is stable.
//
// Rubber drawing.  A band or lasso is drawn in XOR with a dotted blue pen
// straight on the window; the previous one is taken off by drawing it once
// more, rather than by a repaint of the chart on every mouse move (a chart
// of a million points would lag behind the pointer).  A paint of the window
// while one is drawn repaints the whole chart area and draws it again.
#include "chart.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace chrt {

namespace {

constexpr double kNoCoordinate = 1e308;
constexpr int kOnPlot = -100;
constexpr int kClickSize = 2;    // a drag of at most this many pixels is a click
constexpr double kHitRadius = 5; // a click or hover this near a point hits it
constexpr int kCellShift = 3;    // the point index's cells: 8 x 8 pixels

bool usable(double v, double hole)
{
    return std::isfinite(v) && v != hole;
}

// The linear maps of a geometry: x = left + (v - xr0) * fx, y = bottom +
// (v - yr0) * fy (fy is negative: values grow upwards).
struct Mapping {
    double x0, fx, y0, fy;
    int left, bottom;
};

Mapping mappingOf(const ChartControl::Geometry& g)
{
    Mapping m {};
    m.left = g.plot.left;
    m.bottom = g.plot.bottom;
    m.x0 = g.xr[0];
    m.y0 = g.yr[0];
    const double xs = g.xr[1] - g.xr[0], ys = g.yr[1] - g.yr[0];
    m.fx = xs != 0 && std::isfinite(xs) ? (g.plot.right - g.plot.left + 1) / xs : 0.0;
    m.fy = ys != 0 && std::isfinite(ys) ? (g.plot.top - g.plot.bottom + 1) / ys : 0.0;
    return m;
}

// A pixel coordinate kept in the int range (far outside the chart).
int pixelOf(double base, double offset)
{
    const double p = base + std::trunc(offset);
    if (!(p > -1e9))
        return -1000000000;
    if (p > 1e9)
        return 1000000000;
    return static_cast<int>(p);
}

std::string formatted(const std::string& fmt, int a, int b)
{
    char text[256];
    std::snprintf(text, sizeof text, fmt.c_str(), a, b);
    return text;
}

std::string formatted(const std::string& fmt, int a, double b, double c)
{
    char text[256];
    std::snprintf(text, sizeof text, fmt.c_str(), a, b, c);
    return text;
}

std::string formatted(const std::string& fmt, double a, double b)
{
    char text[256];
    std::snprintf(text, sizeof text, fmt.c_str(), a, b);
    return text;
}

std::string formatted(const std::string& fmt, double a, double b, double c, double d)
{
    char text[256];
    std::snprintf(text, sizeof text, fmt.c_str(), a, b, c, d);
    return text;
}

// The pixels inside a polygon by the alternate (even-odd) rule, over a box:
// a pixel (x, y) is inside when an odd number of edges cross its row y to
// its right, each crossing worked out as the classic crossing test does,
// so a pixel is inside here exactly when that test says so.
class PolygonMask {
public:
    PolygonMask(const std::vector<POINT>& polygon, const RECT& within)
    {
        if (polygon.size() < 3)
            return;
        LONG l = polygon[0].x, t = polygon[0].y, r = l, b = t;
        for (const POINT& p : polygon) {
            l = std::min(l, p.x);
            r = std::max(r, p.x);
            t = std::min(t, p.y);
            b = std::max(b, p.y);
        }
        m_left = std::max(l, within.left);
        m_top = std::max(t, within.top);
        const LONG right = std::min(r, within.right), bottom = std::min(b, within.bottom);
        if (right < m_left || bottom < m_top)
            return;
        m_width = right - m_left + 1;
        m_height = bottom - m_top + 1;
        m_inside.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
        std::vector<double> cross;
        const size_t n = polygon.size();
        for (LONG row = 0; row < m_height; ++row) {
            const double y = static_cast<double>(m_top + row);
            cross.clear();
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const double xi = polygon[i].x, yi = polygon[i].y, xj = polygon[j].x, yj = polygon[j].y;
                if ((yi > y) != (yj > y))
                    cross.push_back((xj - xi) * (y - yi) / (yj - yi) + xi);
            }
            if (cross.empty())
                continue;
            std::sort(cross.begin(), cross.end());
            // Inside: an odd number of crossings lie to the right (x < c).
            unsigned char* out = &m_inside[static_cast<size_t>(row) * static_cast<size_t>(m_width)];
            size_t passed = 0; // crossings at or left of x
            for (LONG col = 0; col < m_width; ++col) {
                const double x = static_cast<double>(m_left + col);
                while (passed < cross.size() && cross[passed] <= x)
                    ++passed;
                out[col] = static_cast<unsigned char>((cross.size() - passed) & 1);
            }
        }
    }
    bool contains(int x, int y) const
    {
        const long long col = static_cast<long long>(x) - m_left, row = static_cast<long long>(y) - m_top;
        if (col < 0 || row < 0 || col >= m_width || row >= m_height)
            return false;
        return m_inside[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(col)] != 0;
    }

private:
    LONG m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    std::vector<unsigned char> m_inside;
};

} // namespace

// ---- The chart control's conversions ----

int ChartControl::PixelToData(int px, int py, double& X, double& Y) const
{
    X = Y = kNoCoordinate;
    const Geometry& g = m_geometry;
    if (!g.valid)
        return 0;
    const Mapping m = mappingOf(g);
    if (m.fx == 0 || m.fy == 0)
        return 0;
    X = m.x0 + (px - m.left) / m.fx;
    Y = m.y0 + (py - m.bottom) / m.fy;
    const bool on = px >= g.plot.left && px <= g.plot.right && py >= g.plot.top && py <= g.plot.bottom;
    return on ? kOnPlot : 0;
}

bool ChartControl::DataToPixel(double X, double Y, int& px, int& py) const
{
    const Geometry& g = m_geometry;
    if (!g.valid || !std::isfinite(X) || !std::isfinite(Y))
        return false;
    const Mapping m = mappingOf(g);
    px = pixelOf(m.left, (X - m.x0) * m.fx);
    py = pixelOf(m.bottom, (Y - m.y0) * m.fy);
    return true;
}

// The index: every drawn point's pixel (points off the plot are not drawn),
// sorted into cells of 8 x 8 pixels over the plot.  What it was made from
// (the geometry, the counts and a sample of the values) is kept to notice
// a change.
struct ChartControl::PointIndex {
    struct Entry {
        int x, y, series, point;
    };
    RECT plot {};
    double xr[2] {}, yr[2] {};
    std::vector<int> counts;
    std::vector<double> sample;
    int columns = 0, rows = 0;
    std::vector<int> cellStart; // columns * rows + 1
    std::vector<Entry> entries;
};

namespace {

// A few values of every series, to tell a changed chart from the one an
// index was made from.
std::vector<double> sampleOf(const ChartControl& c)
{
    std::vector<double> out;
    for (int s = 0; s < c.SeriesCount(); ++s) {
        const int n = c.PointCount(s);
        const int step = std::max(1, n / 16);
        for (int k = 0; k < n; k += step) {
            out.push_back(c.X(s, k));
            out.push_back(c.Y(s, k));
        }
        if (n > 0) {
            out.push_back(c.X(s, n - 1));
            out.push_back(c.Y(s, n - 1));
        }
    }
    return out;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

void ChartControl::ForgetPointIndex() const
{
    m_pointIndex.reset();
}

void ChartControl::NearestPoint(int px, int py, int& series, int& point, double& distance) const
{
    series = 0;
    point = -1;
    distance = kNoCoordinate;
    const Geometry& g = m_geometry;
    if (!g.valid || m_threeD)
        return;

    const int n = SeriesCount();
    std::vector<int> counts(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s)
        counts[static_cast<size_t>(s)] = PointCount(s);
    std::vector<double> sample = sampleOf(*this);
    const PointIndex* have = m_pointIndex.get();
    const bool current = have && std::memcmp(&have->plot, &g.plot, sizeof g.plot) == 0 && have->xr[0] == g.xr[0]
        && have->xr[1] == g.xr[1] && have->yr[0] == g.yr[0] && have->yr[1] == g.yr[1] && have->counts == counts
        && sameBits(have->sample, sample);
    if (!current) {
        auto index = std::make_shared<PointIndex>();
        PointIndex& ix = *index;
        ix.plot = g.plot;
        std::copy(std::begin(g.xr), std::end(g.xr), ix.xr);
        std::copy(std::begin(g.yr), std::end(g.yr), ix.yr);
        ix.counts = std::move(counts);
        ix.sample = std::move(sample);
        ix.columns = ((g.plot.right - g.plot.left) >> kCellShift) + 1;
        ix.rows = ((g.plot.bottom - g.plot.top) >> kCellShift) + 1;
        const size_t cells = static_cast<size_t>(ix.columns) * static_cast<size_t>(ix.rows);
        std::vector<PointIndex::Entry> drawn;
        std::vector<int> cellOf;
        for (int s = 0; s < n; ++s) {
            const std::vector<double>& xs = xValuesOf(static_cast<size_t>(s));
            const int m = std::min(static_cast<int>(xs.size()), PointCount(s));
            for (int k = 0; k < m; ++k) {
                const double xv = xs[static_cast<size_t>(k)], yv = Y(s, k);
                int x = 0, y = 0;
                if (!usable(xv, holeValue) || !usable(yv, holeValue) || !DataToPixel(xv, yv, x, y))
                    continue;
                if (x < g.plot.left || x > g.plot.right || y < g.plot.top || y > g.plot.bottom)
                    continue;
                drawn.push_back({x, y, s, k});
                cellOf.push_back(((y - g.plot.top) >> kCellShift) * ix.columns + ((x - g.plot.left) >> kCellShift));
            }
        }
        ix.cellStart.assign(cells + 1, 0);
        for (int c : cellOf)
            ++ix.cellStart[static_cast<size_t>(c) + 1];
        for (size_t c = 0; c < cells; ++c)
            ix.cellStart[c + 1] += ix.cellStart[c];
        ix.entries.resize(drawn.size());
        std::vector<int> fill(ix.cellStart.begin(), ix.cellStart.end() - 1);
        for (size_t i = 0; i < drawn.size(); ++i)
            ix.entries[static_cast<size_t>(fill[static_cast<size_t>(cellOf[i])]++)] = drawn[i];
        m_pointIndex = std::move(index);
    }
    const PointIndex& ix = *m_pointIndex;
    if (ix.entries.empty())
        return;

    // Rings of cells around the one under the pixel (the nearest cell when
    // the pixel is off the plot): a point beyond ring r lies at least r
    // cells away, so the search ends once the best is that near.
    const int cx = std::clamp((px - g.plot.left) >> kCellShift, 0, ix.columns - 1);
    const int cy = std::clamp((py - g.plot.top) >> kCellShift, 0, ix.rows - 1);
    double best = HUGE_VAL;
    const PointIndex::Entry* found = nullptr;
    auto visit = [&](int col, int row) {
        const size_t c = static_cast<size_t>(row) * static_cast<size_t>(ix.columns) + static_cast<size_t>(col);
        for (int e = ix.cellStart[c]; e < ix.cellStart[c + 1]; ++e) {
            const PointIndex::Entry& p = ix.entries[static_cast<size_t>(e)];
            const double dx = static_cast<double>(p.x) - px, dy = static_cast<double>(p.y) - py;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < best
                || (d == best && found
                    && (p.series < found->series || (p.series == found->series && p.point < found->point)))) {
                best = d;
                found = &p;
            }
        }
    };
    const int maxRing = std::max({cx, cy, ix.columns - 1 - cx, ix.rows - 1 - cy});
    for (int r = 0; r <= maxRing; ++r) {
        for (int row = cy - r; row <= cy + r; ++row) {
            if (row < 0 || row >= ix.rows)
                continue;
            const bool edgeRow = row == cy - r || row == cy + r;
            for (int col = cx - r; col <= cx + r; col += edgeRow ? 1 : 2 * r) {
                if (col >= 0 && col < ix.columns)
                    visit(col, row);
                if (r == 0)
                    break;
            }
        }
        if (found && best <= static_cast<double>(r << kCellShift))
            break;
    }
    if (!found)
        return;
    series = found->series + 1;
    point = found->point + 1;
    distance = best;
}

// ---- The window's mouse ----

bool DChart2D::HandleChartMouse(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        control().ForgetPointIndex();
        if (m_mouse.drawn) {
            // The whole chart is painted again, then the rubber drawing on
            // it: a part of it left outside the paint would be taken off.
            const RECT area = ChartRect();
            InvalidateRect(hwnd(), &area, FALSE);
            m_mouse.drawn = 0;
            DChartBase::windowProc(msg, wParam, lParam);
            drawRubber(true);
            return true;
        }
        return false;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        // Another window took the mouse: the drag ends without a selection.
        if (m_mouse.dragging && (msg == WM_CANCELMODE || reinterpret_cast<HWND>(lParam) != hwnd()))
            endDrag();
        return false;
    case WM_DESTROY:
        if (m_mouse.dragging)
            endDrag();
        if (m_mouse.tip && IsWindow(m_mouse.tip))
            DestroyWindow(m_mouse.tip);
        m_mouse.tip = nullptr;
        return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
        break;
    default:
        return false;
    }
    const RECT area = ChartRect();
    const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // A drag has the mouse: its moves and its end count wherever they are.
    if (!m_mouse.dragging && !PtInRect(&area, pt))
        return false;
    const int x = pt.x - area.left, y = pt.y - area.top;
    int button = 0;
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)
        button = 1;
    else if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP)
        button = 2;
    else if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP)
        button = 4;
    else
        button = (wParam & MK_LBUTTON ? 1 : 0) | (wParam & MK_RBUTTON ? 2 : 0) | (wParam & MK_MBUTTON ? 4 : 0);
    const int shift = (wParam & MK_SHIFT ? 1 : 0) | (wParam & MK_CONTROL ? 2 : 0);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        OnChartMouseDown(button, shift, x, y);
        break;
    case WM_MOUSEMOVE:
        OnChartMouseMove(button, shift, x, y);
        break;
    default:
        OnChartMouseUp(button, shift, x, y);
        break;
    }
    return true;
}

POINT DChart2D::clientPoint(int x, int y) const
{
    const RECT area = ChartRect();
    return POINT {x + area.left, y + area.top};
}

// The Shift key is read from the keyboard: the lasso is chosen when a drag
// starts and kept for the whole drag.
void DChart2D::OnChartMouseDown(int button, int, int x, int y)
{
    MouseState& m = m_mouse;
    m.lastMouse = clientPoint(x, y);
    if (!m.dragging)
        m.lasso = GetKeyState(VK_SHIFT) < 0;
    const RECT area = ChartRect();
    if (m.lasso) {
        m.buttonDown = true;
        if (button == 1) {
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            if (m.dragging) {
                m.lassoPoints.push_back({x, y});
                drawRubber(true);
            } else {
                m.lassoPoints.clear();
                SetCapture(hwnd());
                RECT screen = area;
                MapWindowPoints(hwnd(), nullptr, reinterpret_cast<POINT*>(&screen), 2);
                ClipCursor(&screen);
                m.dragging = true;
                m.lassoPoints.push_back({x, y});
                m.lassoPoints.push_back({x, y});
                drawRubber(true);
            }
        } else if (m.dragging) {
            // Any other button closes the polygon and selects.
            m.lassoPoints.push_back({x, y});
            m.lassoPoints.push_back(m.lassoPoints.front());
            drawRubber(false);
            m.dragging = false;
            ClipCursor(nullptr);
            ReleaseCapture();
            SelectInLasso();
            m.lassoPoints.clear();
            m.buttonDown = false;
        }
        return;
    }
    m.bandStart = m.bandEnd = POINT {x, y};
    SetCapture(hwnd());
    m.dragging = true;
    drawRubber(true);
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
}

void DChart2D::OnChartMouseMove(int, int, int x, int y)
{
    MouseState& m = m_mouse;
    m.lastMouse = clientPoint(x, y);
    if (!m.dragging) {
        ShowPointTip(x, y);
        return;
    }
    if (m.lasso) {
        if (m.buttonDown)
            m.lassoPoints.push_back({x, y});
        else if (!m.lassoPoints.empty())
            m.lassoPoints.back() = POINT {x, y};
        drawRubber(true);
        ShowTip({});
        return;
    }
    m.bandEnd = POINT {x, y};
    drawRubber(true);
    ShowTip(BandRangeText());
}

void DChart2D::OnChartMouseUp(int, int, int x, int y)
{
    MouseState& m = m_mouse;
    m.lastMouse = clientPoint(x, y);
    m.buttonDown = false;
    if (!m.dragging || m.lasso)
        return;
    m.dragging = false;
    ReleaseCapture();
    drawRubber(false);
    // The band's range goes with the band: a tip left up could lie under
    // the pointer's next place and keep the chart from hearing of it.
    ShowTip({});
    SelectInBand(m.bandStart.x, m.bandStart.y, m.bandEnd.x, m.bandEnd.y);
}

void DChart2D::endDrag()
{
    MouseState& m = m_mouse;
    const bool lasso = m.lasso;
    m.dragging = m.buttonDown = false;
    drawRubber(false);
    m.lassoPoints.clear();
    if (lasso)
        ClipCursor(nullptr);
    if (GetCapture() == hwnd())
        ReleaseCapture();
    ShowTip({});
}

// The rubber drawing taken off the screen (drawn once more in XOR) and,
// with `show`, drawn as the drag is now.
void DChart2D::drawRubber(bool show)
{
    MouseState& m = m_mouse;
    if (!hwnd())
        return;
    HDC dc = GetDC(hwnd());
    if (!dc)
        return;
    const RECT area = ChartRect();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    SetROP2(dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    const ChartControl::Geometry& g = control().geometry();
    auto draw = [&](int kind, POINT a, POINT b, const std::vector<POINT>& points) {
        if (kind == 2) {
            std::vector<POINT> at(points);
            for (POINT& p : at) {
                p.x += area.left;
                p.y += area.top;
            }
            if (at.size() >= 2)
                Polyline(dc, at.data(), static_cast<int>(at.size()));
            return;
        }
        const LONG x0 = std::min(a.x, b.x) + area.left, x1 = std::max(a.x, b.x) + area.left;
        if (chartType == CHRT_TYPE_SCAT) {
            const LONG y0 = std::min(a.y, b.y) + area.top, y1 = std::max(a.y, b.y) + area.top;
            Rectangle(dc, x0, y0, x1 + 1, y1 + 1);
            return;
        }
        // Graph and histogram: two lines across the plot's height.
        const LONG top = area.top + (g.valid ? g.plot.top : 0);
        const LONG bottom = area.top + (g.valid ? g.plot.bottom : area.bottom - area.top - 1);
        MoveToEx(dc, x0, top, nullptr);
        LineTo(dc, x0, bottom + 1);
        if (x1 != x0) {
            MoveToEx(dc, x1, top, nullptr);
            LineTo(dc, x1, bottom + 1);
        }
    };
    if (m.drawn)
        draw(m.drawn, m.drawnStart, m.drawnEnd, m.drawnPoints);
    m.drawn = 0;
    if (show && m.dragging) {
        m.drawn = m.lasso ? 2 : 1;
        m.drawnStart = m.bandStart;
        m.drawnEnd = m.bandEnd;
        m.drawnPoints = m.lassoPoints;
        draw(m.drawn, m.drawnStart, m.drawnEnd, m.drawnPoints);
    }
    RestoreDC(dc, saved);
    DeleteObject(pen);
    ReleaseDC(hwnd(), dc);
}

// ---- Selections ----

// One call per series that has points, and for the first and the last:
// the first replaces the source's selection, the others add to it, and
// all but the last say that more follow.
void DChart2D::sendSelection(const std::vector<ChartSeriesRef>& refs, const std::vector<std::vector<int>>& lists)
{
    const size_t n = refs.size();
    for (size_t i = 0; i < n; ++i) {
        if (lists[i].empty() && i != 0 && i != n - 1)
            continue;
        const int flags = (i > 0 ? CDS_TOGGLE_ADD : 0) | (i + 1 < n ? CDS_TOGGLE_MORE : 0);
        SourceToggleSelection(refs[i], lists[i], flags);
    }
}

namespace {

// The values of series i of the chart, as it holds them (the X values the
// series is drawn against); its own count.
struct SeriesValues {
    std::vector<double> x, y;
};

SeriesValues valuesOf(const ChartControl& c, int s)
{
    SeriesValues v;
    const int n = c.PointCount(s);
    v.x.resize(static_cast<size_t>(n));
    v.y.resize(static_cast<size_t>(n));
    const bool ownX = c.dataLayout == 2 || s == 0 || c.PointCount(0) < n;
    for (int k = 0; k < n; ++k) {
        v.x[static_cast<size_t>(k)] = c.X(ownX ? s : 0, k);
        v.y[static_cast<size_t>(k)] = c.Y(s, k);
    }
    return v;
}

} // namespace

void DChart2D::SelectInBand(int x0, int y0, int x1, int y1)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    const std::vector<ChartSeriesRef> refs = effX, yRefs = effY;
    const std::vector<std::vector<std::vector<int>>> bins = binAll;
    const int n = static_cast<int>(refs.size());
    if (n == 0)
        return;
    ChartControl& c = control();
    std::vector<std::vector<int>> lists(static_cast<size_t>(n));

    if (x1 - x0 > kClickSize || y1 - y0 > kClickSize) {
        double xa = 0, ya = 0, xb = 0, yb = 0;
        c.PixelToData(x0, y0, xa, ya);
        c.PixelToData(x1, y1, xb, yb);
        for (int i = 0; i < n; ++i) {
            std::vector<int>& list = lists[static_cast<size_t>(i)];
            const ChartSeriesRef& ref = refs[static_cast<size_t>(i)];
            if (chartType == CHRT_TYPE_SCAT) {
                // By X and Y: the pair's values as the chart draws them.
                if (static_cast<size_t>(i) >= yRefs.size())
                    continue;
                const int m = std::min(SourcePointCount(ref), SourcePointCount(yRefs[static_cast<size_t>(i)]));
                const SeriesValues v = valuesOf(c, i);
                const int drawn = std::min(m, static_cast<int>(v.y.size()));
                for (int k = 0; k < drawn; ++k) {
                    const double xv = v.x[static_cast<size_t>(k)], yv = v.y[static_cast<size_t>(k)];
                    if (usable(xv, c.holeValue) && usable(yv, c.holeValue) && xa <= xv && xv <= xb && yb <= yv
                        && yv <= ya)
                        list.push_back(k);
                }
            } else if (chartType == CHRT_TYPE_HIST) {
                // By the values' own X only; a missing value is in no bin.
                const int m = SourcePointCount(ref);
                for (int k = 0; k < m; ++k) {
                    const double v = SourceValue(ref, k);
                    if (usable(v, CHART_NO_VALUE) && xa <= v && v <= xb)
                        list.push_back(k);
                }
            } else {
                // Graph: the indices whose X lies in the band, each series
                // against the X values it is drawn with, and only its own.
                const SeriesValues v = valuesOf(c, i);
                const int m = std::min(static_cast<int>(v.x.size()), std::max(0, SourcePointCount(ref)));
                for (int t = 0; t < m; ++t) {
                    const double xv = v.x[static_cast<size_t>(t)];
                    if (xa <= xv && xv <= xb)
                        list.push_back(t);
                }
            }
        }
        sendSelection(refs, lists);
        return;
    }

    // A click: the point within 5 pixels of it, or nothing (which clears).
    double X = 0, Y = 0;
    int series = 0, point = -1;
    double distance = kNoCoordinate;
    if (c.PixelToData(x0, y0, X, Y) == kOnPlot)
        c.NearestPoint(x0, y0, series, point, distance);
    if (series >= 1 && point >= 1 && distance <= kHitRadius) {
        const int s = series - 1;
        if (s >= n)
            return;
        std::vector<int> list;
        if (chartType == CHRT_TYPE_HIST) {
            if (static_cast<size_t>(s) < bins.size()
                && static_cast<size_t>(point - 1) < bins[static_cast<size_t>(s)].size())
                list = bins[static_cast<size_t>(s)][static_cast<size_t>(point - 1)];
        } else {
            list.push_back(point - 1);
        }
        SourceToggleSelection(refs[static_cast<size_t>(s)], list, 0);
        return;
    }
    SourceToggleSelection(refs.back(), {}, 0);
}

void DChart2D::SelectInLasso()
{
    const std::vector<POINT> polygon = m_mouse.lassoPoints;
    if (polygon.size() <= 2)
        return;
    const std::vector<ChartSeriesRef> refs = effX, yRefs = effY;
    const int n = static_cast<int>(refs.size());
    if (n == 0)
        return;
    ChartControl& c = control();
    const ChartControl::Geometry& g = c.geometry();
    if (!g.valid)
        return;
    // Only what is drawn can be inside: the mask spans the polygon within
    // the chart.
    const PolygonMask mask(polygon, RECT {g.chart.left, g.chart.top, g.chart.right - 1, g.chart.bottom - 1});
    std::vector<std::vector<int>> lists(static_cast<size_t>(n));
    bool any = false;
    for (int i = 0; i < n && static_cast<size_t>(i) < yRefs.size(); ++i) {
        const int m
            = std::min(SourcePointCount(refs[static_cast<size_t>(i)]), SourcePointCount(yRefs[static_cast<size_t>(i)]));
        const SeriesValues v = valuesOf(c, i);
        const int drawn = std::min(m, static_cast<int>(v.y.size()));
        std::vector<int>& list = lists[static_cast<size_t>(i)];
        for (int k = 0; k < drawn; ++k) {
            const double xv = v.x[static_cast<size_t>(k)], yv = v.y[static_cast<size_t>(k)];
            int px = 0, py = 0;
            if (xv == CHART_NO_VALUE || yv == CHART_NO_VALUE || !c.DataToPixel(xv, yv, px, py))
                continue;
            if (mask.contains(px, py))
                list.push_back(k);
        }
        any = true;
    }
    // A graph or histogram has no Y series: the lasso selects nothing.
    if (any)
        sendSelection(refs, lists);
}

// ---- Tooltips ----

std::string DChart2D::BandRangeText()
{
    ChartControl& c = control();
    double xa = 0, ya = 0, xb = 0, yb = 0;
    c.PixelToData(m_mouse.bandStart.x, m_mouse.bandStart.y, xa, ya);
    c.PixelToData(m_mouse.bandEnd.x, m_mouse.bandEnd.y, xb, yb);
    const double xLow = std::min(xa, xb), xHigh = std::max(xa, xb);
    const double yHigh = std::max(ya, yb), yLow = std::min(ya, yb);
    if (xLow == kNoCoordinate)
        return {};
    if (chartType == CHRT_TYPE_SCAT) {
        if (xHigh == kNoCoordinate || yHigh == kNoCoordinate || yLow == kNoCoordinate)
            return {};
        return formatted(Text(5528), xLow, yHigh, xHigh, yLow);
    }
    if (xHigh == kNoCoordinate)
        return {};
    return formatted(Text(5529), xLow, xHigh);
}

std::string DChart2D::PointTipText(int x, int y)
{
    ChartControl& c = control();
    double X = 0, Y = 0;
    if (c.PixelToData(x, y, X, Y) != kOnPlot)
        return {};
    int s = 0, p = -1;
    double distance = kNoCoordinate;
    c.NearestPoint(x, y, s, p, distance);
    if (p == -1 || s < 1 || distance > kHitRadius)
        return {};
    const double xv = c.X(c.dataLayout == 2 ? s - 1 : 0, p - 1);
    const double yv = c.Y(s - 1, p - 1);
    if (chartType == CHRT_TYPE_HIST)
        return SeriesName(s - 1, false, false) + "\n" + formatted(Text(5530), p, static_cast<int>(yv));
    std::string text = formatted(Text(chartType == CHRT_TYPE_SCAT ? 5527 : 5525), p, xv, yv);
    if (c.SeriesCount() >= 2)
        text = SeriesName(s - 1, false, false) + "\n" + text;
    return text;
}

void DChart2D::ShowPointTip(int x, int y)
{
    ShowTip(PointTipText(x, y));
}

void DChart2D::EnsureTip()
{
    MouseState& m = m_mouse;
    if (!hwnd())
        return;
    const RECT area = ChartRect();
    TOOLINFO ti {};
    ti.cbSize = sizeof ti;
    ti.hwnd = hwnd();
    ti.uId = kTipTool;
    ti.rect = area;
    if (m.tip && IsWindow(m.tip)) {
        SendMessage(m.tip, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
        return;
    }
    m.tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr, nullptr, nullptr);
    if (!m.tip)
        return;
    SendMessage(m.tip, TTM_SETMAXTIPWIDTH, 0, 32767);
    static char empty[] = "";
    ti.lpszText = empty;
    SendMessage(m.tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessage(m.tip, TTM_ACTIVATE, FALSE, 0);
    m.tipText.clear();
    m.tipActive = false;
}

// The text first, then the mouse move: the tooltip follows the mouse from
// this move on.
void DChart2D::ShowTip(const std::string& text)
{
    EnsureTip();
    MouseState& m = m_mouse;
    if (!m.tip)
        return;
    if (text.empty()) {
        if (m.tipActive)
            SendMessage(m.tip, TTM_ACTIVATE, FALSE, 0);
        m.tipActive = false;
    } else {
        if (text != m.tipText) {
            std::string copy = text;
            TOOLINFO ti {};
            ti.cbSize = sizeof ti;
            ti.hwnd = hwnd();
            ti.uId = kTipTool;
            ti.lpszText = copy.data();
            SendMessage(m.tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
            m.tipText = text;
        }
        if (!m.tipActive)
            SendMessage(m.tip, TTM_ACTIVATE, TRUE, 0);
        m.tipActive = true;
    }
    const POINT at = m.lastMouse;
    MSG move {};
    move.hwnd = hwnd();
    move.message = WM_MOUSEMOVE;
    move.lParam = MAKELPARAM(at.x, at.y);
    SendMessage(m.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

} // namespace chrt
