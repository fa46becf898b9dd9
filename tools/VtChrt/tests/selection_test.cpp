// Selecting with the mouse on a 2D chart, driven through the chart
// window's mouse messages after a paint on the offscreen platform: what a
// click, a band and a lasso send to the data source, the tolerances, and
// the tooltip texts.  The source logs every selection it is sent.
#include "chart_fixture.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace selection {

struct Series {
    int handle;
    std::vector<double> values;
    std::string name;
};

struct Toggle {
    int handle;
    std::vector<int> points;
    int flags;
    bool operator==(const Toggle& o) const { return handle == o.handle && points == o.points && flags == o.flags; }
};

std::ostream& operator<<(std::ostream& out, const Toggle& t)
{
    out << "{series " << t.handle << ", [";
    for (size_t i = 0; i < t.points.size(); ++i)
        out << (i ? " " : "") << t.points[i];
    return out << "], flags " << t.flags << "}";
}

// The source: its series (the value list of a graph), and what it was sent.
struct Source {
    std::vector<Series> series;
    bool listSeries = true; // answer CDS_LIST_VALUE_SERIES with them
    std::vector<Toggle> toggles;
};

Source g;

const Series* find(int handle)
{
    for (const Series& s : g.series)
        if (s.handle == handle)
            return &s;
    return nullptr;
}

int FakeSource(int code, ChartDataRequest* r)
{
    const Series* s = find(r->series);
    switch (code) {
    case CDS_LIST_VALUE_SERIES:
        if (g.listSeries)
            for (const Series& v : g.series) {
                ChartRequestList(r)->Add(v.handle);
                ChartRequestList(r)->Add(-1);
            }
        r->series = g.listSeries ? static_cast<int>(g.series.size()) : 0;
        return 1;
    case CDS_X_MODE:
        r->value = 2;
        return 1;
    case CDS_POINT_COUNT:
        r->series = s ? static_cast<int>(s->values.size()) : 0;
        return 1;
    case CDS_VALUE:
        r->value = s && r->point >= 0 && r->point < static_cast<int>(s->values.size())
            ? s->values[static_cast<size_t>(r->point)]
            : CHART_NO_VALUE;
        return 1;
    case CDS_X_VALUE:
        r->value = r->point * 0.5; // X of a graph: 0, 0.5, 1, ...
        return 1;
    case CDS_SERIES_NAME:
        ChartCopyText(r, s ? s->name.c_str() : "");
        return 1;
    case CDS_TOGGLE_SELECTION: {
        Toggle t {r->series, {}, r->point};
        if (const ChartIntList* list = ChartRequestList(r))
            for (int i = 0; i < list->Count(); ++i)
                t.points.push_back(list->At(i));
        g.toggles.push_back(t);
        return 1;
    }
    case CDS_DETACH:
        return 1;
    default:
        return 0;
    }
}

class ChartSelection : public chrttest::ChartInProgram {
protected:
    void SetUp() override
    {
        g = Source {};
        ChartInProgram::SetUp();
    }
    void TearDown() override
    {
        shift(false);
        ChartInProgram::TearDown();
    }
    // The Shift key pressed or let go, as the keyboard's state tells it.
    static void shift(bool down)
    {
        if (down)
            vtsys::harness::keyDown(VK_SHIFT);
        else
            vtsys::harness::keyUp(VK_SHIFT);
        vtsys::harness::pumpPending();
    }
    // A chart of `type` over the source's series, shown and painted.
    void open(int type)
    {
        chart = make2D("Selection", type);
        ASSERT_NE(chart, nullptr);
        Chrt2DSetDataSource(chart->chartId, FakeSource);
        chart->SizeTo(520, 400);
        ASSERT_EQ(task->Show2D(chart->chartId, 1), chrt::kOk);
        paint();
    }
    void paint()
    {
        InvalidateRect(chart->hwnd(), nullptr, FALSE);
        UpdateWindow(chart->hwnd());
        ASSERT_TRUE(chart->control().geometry().valid);
    }
    // A scatter of pairs drawn by the control (series i: X handle 10 + i,
    // Y handle 20 + i), the effective lists naming them.
    void scatter(const std::vector<std::vector<std::pair<double, double>>>& pairs)
    {
        g.listSeries = false;
        g.series.clear();
        for (size_t i = 0; i < pairs.size(); ++i) {
            Series xs {10 + static_cast<int>(i), {}, "X" + std::to_string(i + 1)};
            Series ys {20 + static_cast<int>(i), {}, "Y" + std::to_string(i + 1)};
            for (const auto& p : pairs[i]) {
                xs.values.push_back(p.first);
                ys.values.push_back(p.second);
            }
            g.series.push_back(xs);
            g.series.push_back(ys);
        }
        ASSERT_NO_FATAL_FAILURE(open(chrt::CHRT_TYPE_SCAT));
        chrt::ChartControl& c = chart->control();
        c.SetSeriesCount(static_cast<int>(pairs.size()));
        c.dataLayout = 2;
        chart->effX.clear();
        chart->effY.clear();
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Series& xs = g.series[2 * i];
            const Series& ys = g.series[2 * i + 1];
            c.SetSeries(static_cast<int>(i), xs.values.data(), ys.values.data(), static_cast<int>(xs.values.size()));
            chart->effX.push_back({xs.handle, -1, -1});
            chart->effY.push_back({ys.handle, -1, -1});
        }
        // Axes a little wider than the data, fixed.
        c.x.minAuto = c.x.maxAuto = c.y.minAuto = c.y.maxAuto = false;
        c.x.min = c.y.min = 0;
        c.x.max = c.y.max = 12;
        ASSERT_NO_FATAL_FAILURE(paint());
        g.toggles.clear();
    }
    // Where the control draws a value (control coordinates), worked out
    // from its geometry as the graph library places points.
    POINT at(double X, double Y) const
    {
        const auto& geo = chart->control().geometry();
        const double fx = (geo.plot.right - geo.plot.left + 1) / (geo.xr[1] - geo.xr[0]);
        const double fy = (geo.plot.top - geo.plot.bottom + 1) / (geo.yr[1] - geo.yr[0]);
        return POINT {geo.plot.left + static_cast<LONG>(std::trunc((X - geo.xr[0]) * fx)),
            geo.plot.bottom + static_cast<LONG>(std::trunc((Y - geo.yr[0]) * fy))};
    }
    // Mouse messages to the window at control coordinates.
    void send(UINT msg, POINT p, WPARAM keys = 0)
    {
        const RECT area = chart->ChartRect();
        SendMessage(chart->hwnd(), msg, keys, MAKELPARAM(p.x + area.left, p.y + area.top));
    }
    void drag(POINT from, POINT to)
    {
        send(WM_LBUTTONDOWN, from, MK_LBUTTON);
        send(WM_MOUSEMOVE, to, MK_LBUTTON);
        send(WM_LBUTTONUP, to);
    }
    void clickAt(POINT p) { drag(p, p); }
    std::string tipText()
    {
        HWND tip = chart->mouse().tip;
        if (!tip)
            return "(no tooltip)";
        char text[256] = {};
        TOOLINFO ti {};
        ti.cbSize = sizeof ti;
        ti.hwnd = chart->hwnd();
        ti.uId = chrt::DChart2D::kTipTool;
        ti.lpszText = text;
        SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
        return text;
    }
    chrt::DChart2D* chart = nullptr;
};

static POINT offset(POINT p, int dx, int dy)
{
    return POINT {p.x + dx, p.y + dy};
}

// A gesture of 2 pixels or less is a click (one call, for the point hit);
// 3 pixels in either direction is a band (a call for the first and the
// last series).  A click selects a point within 5 pixels; 6 pixels away it
// clears the selection (the last series, an empty list).
TEST_F(ChartSelection, ClicksAndBandsAreToldApartAndClicksHitWithinFivePixels)
{
    ASSERT_NO_FATAL_FAILURE(scatter({{{2, 2}, {10, 10}}, {{10, 2}}}));
    const POINT a = at(2, 2);
    struct Case {
        const char* what;
        POINT from, to;
        std::vector<Toggle> want;
    };
    const std::vector<Case> cases = {
        {"click on the point", a, a, {{10, {0}, 0}}},
        {"5 px right", offset(a, 5, 0), offset(a, 5, 0), {{10, {0}, 0}}},
        {"5 px up", offset(a, 0, -5), offset(a, 0, -5), {{10, {0}, 0}}},
        {"3-4-5 px diagonal", offset(a, 3, 4), offset(a, 3, 4), {{10, {0}, 0}}},
        {"6 px right clears", offset(a, 6, 0), offset(a, 6, 0), {{11, {}, 0}}},
        {"2 px drag is a click", offset(a, 3, 0), offset(a, 5, 0), {{10, {0}, 0}}},
        {"2 px drag upwards is a click", offset(a, 4, -1), offset(a, 4, 1), {{10, {0}, 0}}},
        {"3 px drag across is a band", offset(a, 3, 0), offset(a, 6, 0), {{10, {}, 2}, {11, {}, 1}}},
        {"3 px drag down is a band", offset(a, 4, 0), offset(a, 4, 3), {{10, {}, 2}, {11, {}, 1}}},
        {"3 px band over the point", offset(a, -1, -1), offset(a, 2, 1), {{10, {0}, 2}, {11, {}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.toggles.clear();
        drag(c.from, c.to);
        EXPECT_EQ(g.toggles, c.want);
    }
    // A click off the plot clears too (the last series, an empty list).
    g.toggles.clear();
    clickAt(POINT {2, 2});
    EXPECT_EQ(g.toggles, (std::vector<Toggle> {{11, {}, 0}}));
}

// A band on a scatter selects by X and Y (bounds included); with three
// series, one over the second only sends three calls: the first empty
// (replacing the selection, more to come), the second its points (added,
// more to come), the last empty (added, the end).
TEST_F(ChartSelection, BandOnAScatterSelectsByXAndYAndTellsEverySeriesWhereNeeded)
{
    ASSERT_NO_FATAL_FAILURE(scatter({
        {{1, 1}, {2, 3}, {3, 2}},
        {{5, 5}, {6, 7}, {7, 6}, {6, 9}, {9, 6}, {6.5, 6.5}},
        {{10, 1}, {11, 2}},
    }));
    // The band spans X 4.5 .. 7.5 and Y 4.5 .. 7.5: in it (6, 9) is too
    // high and (9, 6) too far right.
    drag(at(4.5, 7.5), at(7.5, 4.5));
    EXPECT_EQ(g.toggles, (std::vector<Toggle> {{10, {}, 2}, {11, {0, 1, 2, 5}, 3}, {12, {}, 1}}));
    // Dragged the other way round, the same.
    g.toggles.clear();
    drag(at(7.5, 4.5), at(4.5, 7.5));
    EXPECT_EQ(g.toggles, (std::vector<Toggle> {{10, {}, 2}, {11, {0, 1, 2, 5}, 3}, {12, {}, 1}}));
    // Over the first and the last series: the middle one, empty, is not
    // told.
    g.toggles.clear();
    drag(at(0.5, 3.5), at(11.5, 0.5));
    EXPECT_EQ(g.toggles, (std::vector<Toggle> {{10, {0, 1, 2}, 2}, {12, {0, 1}, 1}}));
}

// A band over a histogram selects the values by X only, whatever its
// height; a click on a bar selects all the values of its bin.
TEST_F(ChartSelection, HistogramBandsSelectByValueAndClicksSelectTheWholeBin)
{
    g.series = {{7, {0.5, 3.2, 4.9, 1.7, CHART_NO_VALUE, 3.9, 8.0, 2.2}, "Area"}};
    g.listSeries = false;
    ASSERT_NO_FATAL_FAILURE(open(chrt::CHRT_TYPE_HIST));
    chrt::ChartControl& c = chart->control();
    // The bins as the content gives them: 10 bins of width 1 over 0 .. 10.
    c.SetSeriesCount(1);
    c.plotType = 2;
    std::vector<double> centres, counts(10, 0.0);
    chart->binAll.assign(1, std::vector<std::vector<int>>(10));
    for (int k = 0; k < 10; ++k)
        centres.push_back(k + 0.5);
    const std::vector<double>& v = g.series[0].values;
    for (size_t j = 0; j < v.size(); ++j)
        if (v[j] != CHART_NO_VALUE) {
            const int bin = static_cast<int>(v[j]);
            chart->binAll[0][static_cast<size_t>(bin)].push_back(static_cast<int>(j));
            counts[static_cast<size_t>(bin)] += 1;
        }
    c.SetSeries(0, centres.data(), counts.data(), 10);
    chart->effX = {{7, -1, -1}};
    c.y.minAuto = c.y.maxAuto = false;
    c.y.min = 0;
    c.y.max = 4;
    c.x.minAuto = c.x.maxAuto = false;
    c.x.min = 0;
    c.x.max = 10;
    ASSERT_NO_FATAL_FAILURE(paint());
    g.toggles.clear();

    // X 1.5 .. 4.0, high above the bars (4 pixels tall): 3.2, 1.7, 3.9,
    // 2.2; the missing value (near 0) is in no bin and never selected.
    drag(at(1.5, 3.9), at(4.0, 3.6));
    EXPECT_EQ(g.toggles, (std::vector<Toggle> {{7, {1, 3, 5, 7}, 0}}));
    g.toggles.clear();
    drag(at(-0.0, 0.2), at(0.9, 0.1));
    EXPECT_EQ(g.toggles, (std::vector<Toggle> {{7, {0}, 0}}));
    // Bin 4 (3 .. 4) holds 3.2 and 3.9: a click on the top of its bar.
    g.toggles.clear();
    clickAt(at(3.5, 2));
    EXPECT_EQ(g.toggles, (std::vector<Toggle> {{7, {1, 5}, 0}}));
}

// A graph band lists the indices whose X lies in it; the band's range is
// the tooltip while it is dragged; Shift+drag (a lasso) selects nothing on
// a graph.
TEST_F(ChartSelection, GraphBandsShowTheirRangeAndALassoOnAGraphSelectsNothing)
{
    g.series = {{3, {1, 4, 2, 8, 5, 7, 3, 6, 2, 9, 4}, "Len"}};
    ASSERT_NO_FATAL_FAILURE(open(chrt::CHRT_TYPE_GRAPH));
    chrt::ChartControl& c = chart->control();
    ASSERT_EQ(c.SeriesCount(), 1);
    chart->effX = chart->valueRefs;
    // X axis of a quarter unit a pixel, from 0: pixel 5 of the plot is
    // 1.25, pixel 14 is 3.5.  The plot's width may move with the axis
    // labels: set until it stays.
    for (int round = 0; round < 4; ++round) {
        const auto& geo = c.geometry();
        const int width = geo.plot.right - geo.plot.left + 1;
        c.x.minAuto = c.x.maxAuto = false;
        c.x.min = 0;
        c.x.max = width / 4.0;
        ASSERT_NO_FATAL_FAILURE(paint());
        if (c.geometry().plot.right - c.geometry().plot.left + 1 == width)
            break;
    }
    const auto& geo = c.geometry();
    ASSERT_EQ(geo.xr[0], 0.0);
    ASSERT_EQ(geo.xr[1], (geo.plot.right - geo.plot.left + 1) / 4.0);
    g.toggles.clear();
    const int y = (geo.plot.top + geo.plot.bottom) / 2;
    send(WM_LBUTTONDOWN, {geo.plot.left + 5, y}, MK_LBUTTON);
    send(WM_MOUSEMOVE, {geo.plot.left + 14, y + 40}, MK_LBUTTON);
    EXPECT_TRUE(chart->mouse().dragging);
    EXPECT_EQ(tipText(), "1.2500...3.5000");
    EXPECT_TRUE(chart->mouse().tipActive);
    send(WM_LBUTTONUP, {geo.plot.left + 14, y + 40});
    // X of point k is k / 2: 1.5, 2, 2.5, 3, 3.5.
    EXPECT_EQ(g.toggles, (std::vector<Toggle> {{3, {3, 4, 5, 6, 7}, 0}}));
    EXPECT_FALSE(chart->mouse().dragging);

    // The lasso: Shift held at the press, vertices by left clicks, closed
    // by the right button.
    g.toggles.clear();
    shift(true);
    ASSERT_LT(GetKeyState(VK_SHIFT), 0);
    send(WM_LBUTTONDOWN, {geo.plot.left + 2, geo.plot.top + 2}, MK_LBUTTON | MK_SHIFT);
    send(WM_LBUTTONUP, {geo.plot.left + 2, geo.plot.top + 2}, MK_SHIFT);
    shift(false); // kept for the whole drag
    send(WM_MOUSEMOVE, {geo.plot.right - 2, geo.plot.top + 2});
    send(WM_LBUTTONDOWN, {geo.plot.right - 2, geo.plot.top + 2}, MK_LBUTTON);
    send(WM_LBUTTONUP, {geo.plot.right - 2, geo.plot.top + 2});
    EXPECT_TRUE(chart->mouse().lasso);
    EXPECT_TRUE(chart->mouse().dragging);
    send(WM_MOUSEMOVE, {geo.plot.right - 2, geo.plot.bottom - 2});
    send(WM_RBUTTONDOWN, {geo.plot.right - 2, geo.plot.bottom - 2}, MK_RBUTTON);
    send(WM_RBUTTONUP, {geo.plot.right - 2, geo.plot.bottom - 2});
    EXPECT_FALSE(chart->mouse().dragging);
    EXPECT_TRUE(g.toggles.empty());
}

// Even-odd: the classic crossing test, in data coordinates.
static bool insideEvenOdd(const std::vector<std::pair<double, double>>& poly, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].first, yi = poly[i].second, xj = poly[j].first, yj = poly[j].second;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

static double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len = dx * dx + dy * dy;
    const double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A lasso on a scatter lists the points inside its polygon by the
// alternate rule: a self-crossing star leaves its centre out.  Expected
// from the data and the polygon's vertices taken back to data; points
// within 2 pixels of an edge are not judged.
TEST_F(ChartSelection, LassoOnAScatterSelectsThePointsInsideByTheAlternateRule)
{
    std::vector<std::pair<double, double>> pts;
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (int i = 0; i < 400; ++i)
        pts.push_back({0.5 + 11 * next(), 0.5 + 11 * next()});
    ASSERT_NO_FATAL_FAILURE(scatter({pts}));
    // A five-pointed star drawn in one stroke (vertices two apart), in
    // pixels.
    std::vector<POINT> star;
    for (int k = 0; k < 5; ++k) {
        const double angle = -M_PI / 2 + k * 4 * M_PI / 5;
        star.push_back(at(6 + 5 * std::cos(angle), 6 - 5 * std::sin(angle)));
    }
    shift(true);
    send(WM_LBUTTONDOWN, star[0], MK_LBUTTON | MK_SHIFT);
    send(WM_LBUTTONUP, star[0], MK_SHIFT);
    shift(false);
    for (size_t k = 1; k < star.size(); ++k) {
        send(WM_MOUSEMOVE, star[k]);
        if (k + 1 < star.size()) {
            send(WM_LBUTTONDOWN, star[k], MK_LBUTTON);
            send(WM_LBUTTONUP, star[k]);
        }
    }
    send(WM_RBUTTONDOWN, star.back(), MK_RBUTTON);
    ASSERT_EQ(g.toggles.size(), 1u);
    EXPECT_EQ(g.toggles[0].handle, 10);
    EXPECT_EQ(g.toggles[0].flags, 0);

    // The vertices in data (the geometry's linear maps backwards), and
    // each point judged by the crossing test, its margin to the edges in
    // pixels.
    const auto& geo = chart->control().geometry();
    const double fx = (geo.plot.right - geo.plot.left + 1) / (geo.xr[1] - geo.xr[0]);
    const double fy = (geo.plot.top - geo.plot.bottom + 1) / (geo.yr[1] - geo.yr[0]);
    std::vector<std::pair<double, double>> poly;
    for (const POINT& p : star)
        poly.push_back({geo.xr[0] + (p.x - geo.plot.left) / fx, geo.yr[0] + (p.y - geo.plot.bottom) / fy});
    int judged = 0, inside = 0;
    for (size_t k = 0; k < pts.size(); ++k) {
        const double px = (pts[k].first - geo.xr[0]) * fx, py = (pts[k].second - geo.yr[0]) * fy;
        double margin = HUGE_VAL;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            margin = std::min(margin,
                segmentDistance(px, py, (poly[i].first - geo.xr[0]) * fx, (poly[i].second - geo.yr[0]) * fy,
                    (poly[j].first - geo.xr[0]) * fx, (poly[j].second - geo.yr[0]) * fy));
        if (margin < 2)
            continue;
        ++judged;
        const bool want = insideEvenOdd(poly, pts[k].first, pts[k].second);
        inside += want;
        const auto& got = g.toggles[0].points;
        EXPECT_EQ(std::find(got.begin(), got.end(), static_cast<int>(k)) != got.end(), want)
            << "point " << k << " at " << pts[k].first << ", " << pts[k].second;
    }
    EXPECT_GT(judged, 300);
    EXPECT_GT(inside, 30);
    // The centre of the star is outside by the alternate rule.
    EXPECT_FALSE(insideEvenOdd(poly, 6, 6));
}

// The tooltip while the mouse moves without a button: the point within 5
// pixels, named by the chart type's text; with two or more series the
// series' name first.  Farther away, no tip.
TEST_F(ChartSelection, HoverTipsNameThePointUnderTheMouse)
{
    struct Case {
        const char* what;
        int type;
        int seriesCount;
        double X, Y; // the point hovered
        int dx;      // pixels to the right of it
        std::string want;
    };
    const std::vector<Case> cases = {
        {"graph, one series", chrt::CHRT_TYPE_GRAPH, 1, 1.0, 2.0, 0, "Point=3\nX=1.0000\nY=2.0000"},
        {"graph, two series", chrt::CHRT_TYPE_GRAPH, 2, 1.5, 9.0, 4, "Wid\nPoint=4\nX=1.5000\nY=9.0000"},
        {"graph, 6 px away", chrt::CHRT_TYPE_GRAPH, 1, 1.0, 2.0, 6, ""},
        // 0, 7, 2, 4, 6 in 4 bins over 0..7: 6 and 7 in the last bin,
        // whose centre is 6.125.
        {"histogram", chrt::CHRT_TYPE_HIST, 1, 6.125, 2.0, 0, "Len\nBin=4\nItems=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.series = {{3, {0, 7, 2, 4, 6}, "Len"}};
        if (c.seriesCount == 2)
            g.series.push_back({4, {5, 6, 7, 9, 1}, "Wid"});
        g.listSeries = true;
        ASSERT_NO_FATAL_FAILURE(open(c.type));
        chart->SelectComboItem(1, chrt::CHDSP_MEAS_ALL);
        chart->SetBinCount(4);
        chart->RebuildChart();
        chrt::ChartControl& ctl = chart->control();
        ctl.x.minAuto = ctl.x.maxAuto = ctl.y.minAuto = ctl.y.maxAuto = false;
        ctl.x.min = -1;
        ctl.x.max = c.type == chrt::CHRT_TYPE_HIST ? 8 : 3;
        ctl.y.min = -1;
        ctl.y.max = 12;
        chart->effX = chart->valueRefs;
        ASSERT_NO_FATAL_FAILURE(paint());
        send(WM_MOUSEMOVE, offset(at(c.X, c.Y), c.dx, 0));
        EXPECT_EQ(chart->PointTipText(at(c.X, c.Y).x + c.dx, at(c.X, c.Y).y), c.want);
        if (c.want.empty()) {
            EXPECT_FALSE(chart->mouse().tipActive);
        } else {
            EXPECT_TRUE(chart->mouse().tipActive);
            EXPECT_EQ(tipText(), c.want);
        }
        task->PurgeCharts(true);
    }
    // A scatter's text.
    ASSERT_NO_FATAL_FAILURE(scatter({{{2, 3}, {4.25, 7.5}}}));
    send(WM_MOUSEMOVE, offset(at(4.25, 7.5), 0, 3));
    EXPECT_EQ(tipText(), "Point=2\nX=4.2500\nY=7.5000");
}

// The band is drawn over the chart while it is dragged and gone after.
TEST_F(ChartSelection, TheBandIsDrawnWhileDraggedAndTakenOffAfter)
{
    ASSERT_NO_FATAL_FAILURE(scatter({{{2, 2}}}));
    const RECT area = chart->ChartRect();
    const POINT a = at(5, 8), b = at(9, 4);
    // A pixel on the band's top edge, away from the dots of the pen.
    std::vector<COLORREF> before, during;
    for (LONG x = a.x + 2; x < b.x - 2; ++x)
        before.push_back(vtsys::harness::readPixel(chart->hwnd(), x + area.left, a.y + area.top));
    send(WM_LBUTTONDOWN, a, MK_LBUTTON);
    send(WM_MOUSEMOVE, b, MK_LBUTTON);
    for (LONG x = a.x + 2; x < b.x - 2; ++x)
        during.push_back(vtsys::harness::readPixel(chart->hwnd(), x + area.left, a.y + area.top));
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != during[i];
    EXPECT_GT(changed, static_cast<int>(before.size()) / 4);
    send(WM_LBUTTONUP, b);
    std::vector<COLORREF> after;
    for (LONG x = a.x + 2; x < b.x - 2; ++x)
        after.push_back(vtsys::harness::readPixel(chart->hwnd(), x + area.left, a.y + area.top));
    EXPECT_EQ(after, before);
}

} // namespace selection
