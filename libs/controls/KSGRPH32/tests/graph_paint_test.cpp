// Painting into a bitmap and hit testing, checked by the pixels a person
// would look at: axis lines where the layout puts them, markers at the data
// points, nothing outside the plot area, texts where they belong.
#include "graph_internal.h"
#include "graph_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using grtest::Canvas;
using grtest::GraphData;

constexpr COLORREF kGrpRed = RGB(255, 0, 0);

struct GrpPainted {
    RECT plot;
    LONG result;
};

GrpPainted grpPaint(HGRGRAPH g, Canvas& c)
{
    c.clear();
    const RECT rc = c.rect();
    const LONG result = GrGraphPaint(g, c.dc(), &rc, nullptr, 1);
    return {grtest::plotRect(g), result};
}

// Pixels that differ between two paints (the ink of one text).
struct GrpDiff {
    int count = 0;
    int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
};

GrpDiff grpDiff(const Canvas& a, const Canvas& b)
{
    GrpDiff d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y)) {
                ++d.count;
                d.l = std::min(d.l, x);
                d.r = std::max(d.r, x);
                d.t = std::min(d.t, y);
                d.b = std::max(d.b, y);
            }
    return d;
}

// The ink a text block's words leave: the graph painted with and without them.
GrpDiff grpTextInk(HGRGRAPH g, LONG code)
{
    Canvas with(400, 300), without(400, 300);
    grpPaint(g, with);
    GrText saved {}, blank {};
    GrGraphControl(g, code, 0, 0, &saved);
    blank = saved;
    blank.text[0] = '\0';
    GrGraphControl(g, code | GRC_SET, 0, 0, &blank);
    grpPaint(g, without);
    GrGraphControl(g, code | GRC_SET, 0, 0, &saved);
    return grpDiff(with, without);
}

TEST(GrGraphPaint, TemplateGraphShowsTitleAxisLabelsAndAxes)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    Canvas c(400, 300);
    // The caller's pen, brush and text colour are the same after the paint.
    const HPEN pen = CreatePen(PS_DASH, 0, RGB(1, 2, 3));
    const HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    const HGDIOBJ oldPen = SelectObject(c.dc(), pen), oldBrush = SelectObject(c.dc(), brush);
    SetTextColor(c.dc(), RGB(7, 8, 9));
    const GrpPainted p = grpPaint(g, c);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), brush);
    EXPECT_EQ(GetTextColor(c.dc()), RGB(7, 8, 9));
    SelectObject(c.dc(), oldPen);
    SelectObject(c.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    EXPECT_EQ(p.result, 0);
    const RECT& P = p.plot;
    ASSERT_GT(P.left, 10);
    ASSERT_GT(P.top, 5);
    ASSERT_LT(P.right, 400);
    ASSERT_LT(P.bottom, 300);
    ASSERT_GT(P.right - P.left, 200);
    ASSERT_GT(P.bottom - P.top, 100);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    // Axis lines: the row below the plot area and the column left of it.
    EXPECT_EQ(c.count(P.left, P.bottom + 1, P.right + 1, P.bottom + 2, ink), P.right + 1 - P.left);
    EXPECT_EQ(c.count(P.left - 1, P.top, P.left, P.bottom + 2, ink), P.bottom + 1 - P.top);

    const GrpDiff title = grpTextInk(g, GRC_TITLE);
    EXPECT_GT(title.count, 20);
    EXPECT_LT(title.b, P.top);
    EXPECT_NEAR((title.l + title.r) / 2, 200, 8); // centred
    const GrpDiff xl = grpTextInk(g, GRC_XLABEL);
    EXPECT_GT(xl.count, 20);
    EXPECT_GT(xl.t, P.bottom + 1);
    EXPECT_NEAR((xl.l + xl.r) / 2, (P.left + P.right) / 2, 8);
    const GrpDiff yl = grpTextInk(g, GRC_YLABEL);
    EXPECT_GT(yl.count, 20);
    EXPECT_LT(yl.r, P.left);
    EXPECT_GT(yl.b - yl.t, yl.r - yl.l); // standing upright
    // The second y label is kept but never painted.
    EXPECT_EQ(grpTextInk(g, GRC_Y2LABEL).count, 0);
    GrGraphDestroy(g);
}

TEST(GrDrawMarker, CrossDrawsItsTwoStrokes)
{
    Canvas c(200, 200);
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    GrDrawMarker(c.dc(), GR_MARKER_CROSS, 100, 100, 15, 15);
    const COLORREF black = RGB(0, 0, 0);
    // (100,106)-(100,93) and (94,100)-(107,100); a line leaves out its last point.
    for (int y = 94; y <= 106; ++y)
        EXPECT_TRUE(c.is(100, y, black)) << y;
    for (int x = 94; x <= 106; ++x)
        EXPECT_TRUE(c.is(x, 100, black)) << x;
    EXPECT_FALSE(c.is(100, 93, black));
    EXPECT_FALSE(c.is(107, 100, black));
    EXPECT_EQ(c.count(0, 0, 200, 200, black), 13 + 13 - 1);
    // Shape 9 draws the square; the centre dot is part of it.
    c.clear();
    GrDrawMarker(c.dc(), 9, 50, 50, 15, 15);
    EXPECT_TRUE(c.is(43, 57, black));  // (0,0) of the grid: bottom left
    EXPECT_TRUE(c.is(57, 43, black));  // (14,14): top right
    EXPECT_TRUE(c.is(49, 51, black));  // centre dot (6,6)
    EXPECT_FALSE(c.is(50, 50, black)); // inside the dot
}

TEST(GrGraphPaint, ScattergramMarkersSitOnTheDataPoints)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_SCATTERGRAM, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    grtest::setRange(g, 0, 0, 10);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.x = {2, 5, 8};
    d.y = {3, 5, 7};
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    int expected = 0;
    for (size_t i = 0; i < d.x.size(); ++i) {
        const int px = P.left + static_cast<int>(d.x[i] * (P.right - P.left + 1) / 10);
        const int py = P.bottom + static_cast<int>(d.y[i] * (P.top - P.bottom + 1) / 10);
        SCOPED_TRACE(i);
        EXPECT_TRUE(c.is(px - 2, py + 2, kGrpRed));  // the square's bottom-left corner
        EXPECT_TRUE(c.is(px + 2, py - 3, kGrpRed));  // its top edge
        EXPECT_TRUE(c.is(px, py, kGrpRed));          // the centre dot
        EXPECT_FALSE(c.is(px - 1, py - 1, kGrpRed)); // open between dot and edge
        const int here = c.count(px - 4, py - 4, px + 5, py + 5, kGrpRed);
        EXPECT_GE(here, 16);
        expected += here;
    }
    EXPECT_EQ(c.count(0, 0, 400, 300, kGrpRed), expected); // nothing else red
    EXPECT_EQ(d.releases, 1);
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, ReversedAxisPutsTheSmallestValueRight)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_SCATTERGRAM, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    grtest::setRange(g, 0, 0, 10);
    GrGraphControl(g, GRC_AXISMODE | GRC_SET, 0, GRA_FIXED | GRA_REVERSED, nullptr);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.x = {1};
    d.y = {5};
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    const int px = P.right - static_cast<int>(1.0 * (P.right - P.left + 1) / 10);
    const int py = P.bottom + static_cast<int>(5.0 * (P.top - P.bottom + 1) / 10);
    EXPECT_TRUE(c.is(px - 2, py + 2, kGrpRed));
    GrGraphDestroy(g);
}

// Nothing leaves the plot area, and a line to a point far outside it is cut
// at the edge instead of being left out.
TEST(GrGraphPaint, regression_far_points_are_cut_at_the_edge_not_dropped)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    grtest::setRange(g, 0, 0, 10);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.x = {1, 5, 9};
    d.y = {2, 1e9, 2};
    GrPlotControl(grtest::addPlot(g, d), GRP_MARKERMODE | GRC_SET, GRM_NONE << 16, 0, nullptr);
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    const int inside = c.count(P.left, P.top, P.right + 1, P.bottom + 1, kGrpRed);
    EXPECT_EQ(c.count(0, 0, 400, 300, kGrpRed), inside);
    // Both steep lines reach the top row of the area.
    EXPECT_GE(c.count(P.left, P.top, P.right + 1, P.top + 1, kGrpRed), 2);
    // And rise from their points at 1 and 9.
    const int y2 = P.bottom + static_cast<int>(2.0 * (P.top - P.bottom + 1) / 10);
    const int x1 = P.left + static_cast<int>(1.0 * (P.right - P.left + 1) / 10);
    const int x9 = P.left + static_cast<int>(9.0 * (P.right - P.left + 1) / 10);
    EXPECT_TRUE(c.is(x1, y2, kGrpRed));
    EXPECT_TRUE(c.is(x9, y2 - 1, kGrpRed));
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, regression_zoomed_line_far_outside_shows_its_visible_part)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    grtest::setRange(g, 0, 0, 1);
    grtest::setRange(g, 1, 0, 1);
    double view[2] = {0.4999, 0.5001}; // the ends of the line land about a million units away
    GrGraphControl(g, GRC_VIEW | GRC_SET, 0, 0, view);
    GrGraphControl(g, GRC_VIEW | GRC_SET, 1, 0, view);
    GraphData d;
    d.x = {0, 1};
    d.y = {0, 1};
    GrPlotControl(grtest::addPlot(g, d), GRP_MARKERMODE | GRC_SET, GRM_NONE << 16, 0, nullptr);
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    const int cx = (P.left + P.right) / 2, cy = (P.top + P.bottom) / 2;
    EXPECT_GE(c.count(cx - 2, cy - 2, cx + 3, cy + 3, kGrpRed), 1);
    // Corner to corner: one red pixel in (nearly) every column.
    EXPECT_GE(c.count(P.left, P.top, P.right + 1, P.bottom + 1, kGrpRed), (P.right - P.left) * 9 / 10);
    EXPECT_EQ(c.count(0, 0, 400, 300, kGrpRed), c.count(P.left, P.top, P.right + 1, P.bottom + 1, kGrpRed));
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, regression_one_point_histogram_draws_one_bar)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_HISTOGRAM, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.y = {5};
    d.s = 0;
    d.e = 10;
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    // One bin over the whole extent: the bar fills the area's lower half.
    const int mid = P.bottom - (P.bottom - P.top) / 4;
    EXPECT_GE(c.count(P.left, mid, P.right + 1, mid + 1, kGrpRed), (P.right - P.left) * 9 / 10);
    EXPECT_EQ(c.count(P.left, P.top, P.right + 1, P.top + (P.bottom - P.top) / 3, kGrpRed), 0);
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, HistogramBinsTouchAndBarsAreOutlined)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_HISTOGRAM, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.y = std::vector<double>(10, 5.0);
    d.s = 0;
    d.e = 100;
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    RECT P = grpPaint(g, c).plot;
    double x[2] = {};
    GrGraphControl(g, GRC_AXISRANGE, 0, 0, x);
    EXPECT_EQ(x[0], 0.0); // the callback's extent
    EXPECT_EQ(x[1], 100.0);
    const int row = P.bottom - 5;
    // Bin centres 5, 15, ... 95: the bars cover the row without a gap.
    const int first = P.left + static_cast<int>(5.0 * (P.right - P.left + 1) / 100);
    const int last = P.left + static_cast<int>(95.0 * (P.right - P.left + 1) / 100);
    EXPECT_EQ(c.count(first, row, last + 1, row + 1, kGrpRed), last + 1 - first);

    // Bars: 80 % of the spacing, outlined in black.
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_BARS, 0, nullptr);
    P = grpPaint(g, c).plot;
    const int x0 = P.left + static_cast<int>(5.0 * (P.right - P.left + 1) / 100);
    const int x1 = P.left + static_cast<int>(15.0 * (P.right - P.left + 1) / 100);
    const int w = ((x1 - x0) * 4) / 10;
    EXPECT_TRUE(c.is(x0 - w, row, RGB(0, 0, 0)));
    EXPECT_TRUE(c.is(x0, row, kGrpRed));
    EXPECT_TRUE(c.is(x0 + w, row, RGB(0, 0, 0)));
    EXPECT_FALSE(c.is(x0 + w + 2, row, kGrpRed)); // the gap between bars
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, regression_values_that_are_not_numbers_are_skipped_and_counted)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.x = {0, 1, 2, 3, 4, 5};
    d.y = {1, NAN, 3, INFINITY, 5, 6};
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    EXPECT_EQ(grpPaint(g, c).result, 0);
    EXPECT_EQ(ksgrph::skippedValues(), 2);
    EXPECT_GT(c.count(0, 0, 400, 300, kGrpRed), 0);
    // A range answer that is not a number leaves the plot's range as it was.
    GraphData bad;
    bad.x = {NAN, NAN};
    bad.y = {NAN, NAN};
    HGRPLOT p = grtest::addPlot(g, bad);
    double r[2] = {};
    GrPlotControl(p, GRP_RANGE, 0, 0, r);
    EXPECT_TRUE(std::isfinite(r[0]) && std::isfinite(r[1]));
    EXPECT_EQ(grpPaint(g, c).result, 0);
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, regression_axis_range_of_one_value_is_widened)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_SCATTERGRAM, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS | GRS_LABELTICS, 0, nullptr);
    grtest::setRange(g, 0, 3, 3); // drawn as -2 .. 8
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.x = {3};
    d.y = {5};
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    const GrpPainted p = grpPaint(g, c);
    EXPECT_EQ(p.result, 0);
    const RECT& P = p.plot;
    const int px = P.left + static_cast<int>(5.0 * (P.right - P.left + 1) / 10);
    const int py = P.bottom + static_cast<int>(5.0 * (P.top - P.bottom + 1) / 10);
    EXPECT_TRUE(c.is(px - 2, py + 2, kGrpRed));
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, LegendShowsEachPlotsMarkerAndName)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GraphData d1, d2;
    d1.y = {1, 2};
    d2.y = {2, 1};
    HGRPLOT a = grtest::addPlot(g, d1, kGrpRed);
    HGRPLOT b = grtest::addPlot(g, d2, RGB(0, 0, 255));
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    const GrpDiff xl = grpTextInk(g, GRC_XLABEL);
    // Both markers lie below the x label, one per column.
    EXPECT_GT(c.count(0, xl.b + 1, 200, 300, kGrpRed), 10);
    EXPECT_GT(c.count(200, xl.b + 1, 400, 300, RGB(0, 0, 255)), 10);
    // The names: the ink of "Plot" in the legend rows.
    Canvas without(400, 300);
    for (HGRPLOT p : {a, b}) {
        GrText blank {};
        GrPlotControl(p, GRP_NAME, 0, 0, &blank);
        blank.text[0] = '\0';
        GrPlotControl(p, GRP_NAME | GRC_SET, 0, 0, &blank);
    }
    grpPaint(g, without);
    const GrpDiff names = grpDiff(c, without);
    EXPECT_GT(names.count, 20);
    EXPECT_GT(names.t, xl.b);
    (void)P;
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, regression_ten_thousand_plots_paint_and_hit_test)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    grtest::setRange(g, 0, 0, 10000);
    grtest::setRange(g, 1, 0, 10);
    std::vector<GraphData> data(10000);
    for (int i = 0; i < 10000; ++i) {
        data[i].x = {static_cast<double>(i)};
        data[i].y = {static_cast<double>(i % 10)};
        grtest::addPlot(g, data[i]);
    }
    Canvas c(600, 400);
    const GrpPainted p = grpPaint(g, c);
    EXPECT_EQ(p.result, 0);
    // The legend keeps no more than half the graph: the plot area stays.
    EXPECT_GT(p.plot.bottom - p.plot.top, 100);
    int asked = 0;
    for (const GraphData& d : data)
        asked += d.dataCalls;
    EXPECT_EQ(asked, 10000);
    LONG region = -1;
    const RECT rc = c.rect();
    EXPECT_EQ(GrGraphPointHit(g, c.dc(), &rc, POINT {(p.plot.left + p.plot.right) / 2, p.plot.top + 5}, &region), 0);
    EXPECT_EQ(region, GRH_PLOTAREA);
    EXPECT_EQ(GrGraphPointHit(g, c.dc(), &rc, POINT {300, 395}, &region), 0);
    EXPECT_EQ(region, GRH_LEGEND);
    EXPECT_EQ(GrGraphDestroy(g), 0);
}

struct GrpHitCase {
    const char* what;
    int style;
    int dx, dy; // from an anchor
    int anchor; // 0 plot centre, 1 plot left middle, 2 plot bottom middle, 3 plot top left, 4 plot right middle
    LONG region;
};

TEST(GrGraphPointHit, PartsOfTheLayout)
{
    static const GrpHitCase cases[] = {
        {"plot centre", 0x00FF, 0, 0, 0, GRH_PLOTAREA},
        {"plot top left", 0x00FF, 0, 0, 3, GRH_PLOTAREA},
        {"one above the area: title", 0x00FF, 0, -1, 3, GRH_TITLE},
        {"left of the area: y tick band", 0x00FF, -1, 0, 1, GRH_YTICKBAND},
        {"below the area: x tick band", 0x00FF, 0, 1, 2, GRH_XTICKBAND},
        {"y axis line without ticks", GRS_AXIS, -1, 0, 1, GRH_YAXIS},
        {"x axis line without ticks", GRS_AXIS, 0, 1, 2, GRH_XAXIS},
        {"right edge of the area", 0x00FF, 0, 0, 4, GRH_PLOTAREA},
        {"one right of it", 0x00FF, 1, 0, 4, GRH_NONE},
        {"ten right of it", 0x00FF, 10, 0, 4, GRH_NONE},
        {"far left: y label", 0x00FF, -1000, 0, 1, GRH_NONE},
    };
    for (const GrpHitCase& hc : cases) {
        SCOPED_TRACE(hc.what);
        HGRGRAPH g = GrGraphCreate(nullptr);
        GrGraphControl(g, GRC_STYLE | GRC_SET, hc.style, 0, nullptr);
        Canvas c(400, 300);
        const RECT P = grpPaint(g, c).plot;
        const POINT anchors[] = {{(P.left + P.right) / 2, (P.top + P.bottom) / 2}, {P.left, (P.top + P.bottom) / 2},
            {(P.left + P.right) / 2, P.bottom}, {P.left, P.top}, {P.right, (P.top + P.bottom) / 2}};
        POINT pt = anchors[hc.anchor];
        pt.x += hc.dx;
        pt.y += hc.dy;
        LONG region = -1;
        const RECT rc = c.rect();
        EXPECT_EQ(GrGraphPointHit(g, c.dc(), &rc, pt, &region), 0);
        if (hc.dx == -1000) {
            // The y label column lies between the graph's left edge and the tick labels.
            pt.x = P.left / 8 + 2;
            GrGraphPointHit(g, c.dc(), &rc, pt, &region);
            EXPECT_EQ(region, GRH_YLABEL);
        } else {
            EXPECT_EQ(region, hc.region);
        }
        GrGraphDestroy(g);
    }
}

// Zoomed in, a data point's marker lies where the view conversion says, and
// that point hits the plot area; a point just left of the area does not.
TEST(GrGraphPointHit, ZoomedPointsAndTheirMarkers)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_SCATTERGRAM, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    grtest::setRange(g, 0, 0, 1);
    grtest::setRange(g, 1, 0, 1);
    const double views[][2] = {{0.0, 1.0}, {0.25, 0.75}, {0.45, 0.55}};
    GraphData d;
    d.x = {0.5, 0.52};
    d.y = {0.5, 0.5};
    grtest::addPlot(g, d);
    for (const auto& v : views) {
        SCOPED_TRACE(v[0]);
        double view[2] = {v[0], v[1]};
        GrGraphControl(g, GRC_VIEW | GRC_SET, 0, 0, view);
        GrGraphControl(g, GRC_VIEW | GRC_SET, 1, 0, view);
        Canvas c(400, 300);
        const RECT P = grpPaint(g, c).plot;
        for (double x : d.x) {
            double px = x, py = 0.5;
            GrGraphControl(g, GRC_VIEWTOPIXEL, 0, 0, &px);
            GrGraphControl(g, GRC_VIEWTOPIXEL, 1, 0, &py);
            const int mx = P.left + static_cast<int>(px);
            const int my = P.top + static_cast<int>(py);
            // The marker: a 5 x 5 square around the point, within a unit of rounding.
            EXPECT_GE(c.count(mx - 4, my - 4, mx + 5, my + 5, kGrpRed), 16);
            LONG region = -1;
            const RECT rc = c.rect();
            GrGraphPointHit(g, c.dc(), &rc, POINT {mx, my}, &region);
            EXPECT_EQ(region, GRH_PLOTAREA);
            // And back: the pixel gives the view fraction of the point.
            double back = px;
            GrGraphControl(g, GRC_PIXELTOVIEW, 0, 0, &back);
            EXPECT_NEAR(back, x, 1e-12);
        }
        LONG region = -1;
        const RECT rc = c.rect();
        GrGraphPointHit(g, c.dc(), &rc, POINT {P.left - 1, (P.top + P.bottom) / 2}, &region);
        EXPECT_EQ(region, GRH_YAXIS);
        GrGraphPointHit(g, c.dc(), &rc, POINT {P.left - 10, (P.top + P.bottom) / 2}, &region);
        EXPECT_EQ(region, GRH_NONE);
    }
    GrGraphDestroy(g);
}

} // namespace

namespace {

// A plot may hand out more than 65,535 points: the count's high half
// carries the rest.
TEST(GrGraphPaint, MoreThanSixtyFiveThousandPoints)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_HISTOGRAM, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.y.assign(70000, 0.0);
    std::fill(d.y.begin() + 65536, d.y.end(), 10.0);
    d.s = 0;
    d.e = 70000;
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    const int row = (P.top + P.bottom) / 2;
    const int edge = P.left + static_cast<int>(65536.0 * (P.right - P.left + 1) / 70000);
    EXPECT_EQ(c.count(P.left, row, edge - 1, row + 1, kGrpRed), 0);
    EXPECT_GE(c.count(edge + 1, row, P.right, row + 1, kGrpRed), P.right - edge - 3);
    GrGraphDestroy(g);
}

} // namespace

namespace {

TEST(GrGraphPaint, BarColoursComeFromTheHeadPlotsCallback)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_BARS, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS | GRS_BARCALLBACK, 0, nullptr);
    grtest::setRange(g, 0, 0, 4);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.x = {1, 2, 3};
    d.y = {5, 5, 5};
    std::vector<int> asked;
    const COLORREF colours[] = {RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 0, 255)};
    d.extra = [&](LONG code, GrPlotRequest* q) {
        if (code == GRQ_BARCOLOR) {
            asked.push_back(q->count);
            q->barColour = colours[(q->count - 1) % 3];
        }
    };
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    EXPECT_EQ(asked, (std::vector<int> {1, 2, 3}));
    const int row = P.bottom - 10;
    for (int i = 0; i < 3; ++i) {
        const int px = P.left + static_cast<int>(d.x[i] * (P.right - P.left + 1) / 4);
        EXPECT_TRUE(c.is(px, row, colours[i])) << i;
    }
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, ReferenceLinesAreDotted)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS | GRS_HLINE | GRS_VLINE, 0, nullptr);
    grtest::setRange(g, 0, 0, 10);
    grtest::setRange(g, 1, 0, 10);
    double h = 5, v = 2.5;
    GrGraphControl(g, GRC_HLINE | GRC_SET, 0, 0, &h);
    GrGraphControl(g, GRC_VLINE | GRC_SET, 0, 0, &v);
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    const int y = P.bottom + static_cast<int>(5.0 * (P.top - P.bottom + 1) / 10);
    const int x = P.left + static_cast<int>(2.5 * (P.right - P.left + 1) / 10);
    const int across = c.count(P.left + 2, y, P.right - 2, y + 1, ink);
    EXPECT_GT(across, (P.right - P.left) / 5);
    EXPECT_LT(across, (P.right - P.left) * 4 / 5);
    const int down = c.count(x, P.top + 2, x + 1, P.bottom - 2, ink);
    EXPECT_GT(down, (P.bottom - P.top) / 5);
    EXPECT_LT(down, (P.bottom - P.top) * 4 / 5);
    // A value outside the visible range draws no line.
    h = 50;
    GrGraphControl(g, GRC_HLINE | GRC_SET, 0, 0, &h);
    grpPaint(g, c);
    EXPECT_EQ(c.count(P.left + 2, y, P.right - 2, y + 1, ink), c.is(x, y, ink) ? 1 : 0); // where the other line crosses
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, PerPlotAxisDrawsEachPlotAgainstItsOwnRange)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_SCATTERGRAM, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    GrGraphControl(g, GRC_AXISMODE | GRC_SET, 0, GRA_PERPLOT, nullptr);
    grtest::setRange(g, 1, 0, 10);
    GraphData a, b;
    a.x = {0, 5, 10};
    a.y = {1, 3, 9};
    b.x = {100, 150, 200};
    b.y = {1, 5, 9};
    grtest::addPlot(g, a, kGrpRed);
    grtest::addPlot(g, b, RGB(0, 0, 255));
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    const int px = P.left + static_cast<int>(5.0 * (P.right - P.left + 1) / 10);
    const int py = P.bottom + static_cast<int>(5.0 * (P.top - P.bottom + 1) / 10);
    const int py3 = P.bottom + static_cast<int>(3.0 * (P.top - P.bottom + 1) / 10);
    // Both middle points in the middle column, though their x values are 5 and 150.
    EXPECT_TRUE(c.is(px - 2, py + 2, RGB(0, 0, 255)));
    EXPECT_TRUE(c.is(px - 2, py3 + 2, kGrpRed));
    GrGraphDestroy(g);
}

TEST(GrGraphPaint, XLabelTextsAreAskedOfTheHeadPlotPerTick)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS | GRS_LABELTICS | GRS_XLABELPROC, 0, nullptr);
    grtest::setRange(g, 0, 0, 100);
    GrGraphControl(g, GRC_TICKS | GRC_SET, 0, 5, nullptr);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.y = {1};
    std::vector<std::pair<int, double>> asked;
    d.extra = [&](LONG code, GrPlotRequest* q) {
        if (code == GRQ_XLABEL) {
            asked.emplace_back(q->count, q->xMin);
            q->label = "lbl";
        }
    };
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    grpPaint(g, c);
    // Ticks 0, 20, ... 120; 100 lies one unit beyond the area and 120 further.
    const std::vector<std::pair<int, double>> want = {{1, 0}, {3, 20}, {5, 40}, {7, 60}, {9, 80}};
    EXPECT_EQ(asked, want);
    GrGraphDestroy(g);
}

TEST(GrStrings, MarkerNamesAndDocumentName)
{
    HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(&GrGraphCreate));
    char text[64] = "";
    EXPECT_GT(LoadString(module, GR_IDS_MARKER_FIRST + GR_MARKER_STAR - 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "星");
    EXPECT_GT(LoadString(module, GR_IDS_MARKER_FIRST + GR_MARKER_X - 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "x");
    EXPECT_GT(LoadString(module, GR_IDS_DOCUMENT, text, sizeof text), 0);
    EXPECT_STREQ(text, "線ｸﾞﾗﾌ");
}

} // namespace

namespace {

struct GrpMarkerCase {
    int mode;
    int point;
    std::vector<bool> marked; // a marker at point i
    bool lines;
};

// Marker modes of a line plot: which points get a marker, and whether the
// points are joined.
TEST(GrGraphPaint, LineMarkerModes)
{
    static const GrpMarkerCase cases[] = {
        {GRM_NONE, 0, {false, false, false, false, false}, true},
        {GRM_ALL, 0, {true, true, true, true, true}, false},
        {GRM_ONE, 2, {false, false, true, false, false}, true},
        {GRM_UPTO, 2, {true, true, true, false, false}, true},
    };
    for (const GrpMarkerCase& mc : cases) {
        SCOPED_TRACE(mc.mode);
        HGRGRAPH g = GrGraphCreate(nullptr);
        GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
        grtest::setRange(g, 0, 0, 6);
        grtest::setRange(g, 1, 0, 10);
        GraphData d;
        d.x = {1, 2, 3, 4, 5};
        d.y = {5, 5, 5, 5, 5};
        HGRPLOT p = grtest::addPlot(g, d);
        GrPlotControl(p, GRP_MARKERMODE | GRC_SET, (mc.mode << 16) | mc.point, 0, nullptr);
        Canvas c(400, 300);
        const RECT P = grpPaint(g, c).plot;
        const int py = P.bottom + static_cast<int>(5.0 * (P.top - P.bottom + 1) / 10);
        for (int i = 0; i < 5; ++i) {
            const int px = P.left + static_cast<int>(d.x[i] * (P.right - P.left + 1) / 6);
            // The 8 x 8 square's bottom-left corner lies off the line.
            EXPECT_EQ(c.is(px - 4, py + 4, kGrpRed), mc.marked[i]) << i;
        }
        const int between = P.left + static_cast<int>(2.5 * (P.right - P.left + 1) / 6);
        EXPECT_EQ(c.is(between, py, kGrpRed), mc.lines);
        // Line style bit 0x100 draws the line again one unit right and down.
        if (mc.lines) {
            EXPECT_FALSE(c.is(between, py + 1, kGrpRed));
            GrPlotControl(p, GRP_LINESTYLE | GRC_SET, PS_SOLID | GR_LINE_DOUBLE, 0, nullptr);
            grpPaint(g, c);
            EXPECT_TRUE(c.is(between, py + 1, kGrpRed));
        }
        GrGraphDestroy(g);
    }
}

// Two lines per x tick label: "12", CR, LF, "mm" puts "mm" on a second
// line below the first.
TEST(GrGraphPaint, TwoLineTickLabels)
{
    auto paintWith = [](const char* label, Canvas& c) {
        HGRGRAPH g = GrGraphCreate(nullptr);
        GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS | GRS_LABELTICS | GRS_XLABELPROC, 0, nullptr);
        GrGraphControl(g, GRC_LABELLINES | GRC_SET, 0, 2, nullptr);
        grtest::setRange(g, 0, 0, 100);
        GrGraphControl(g, GRC_TICKS | GRC_SET, 0, 2, nullptr); // labels at 0 and 50
        grtest::setRange(g, 1, 0, 10);
        GraphData d;
        d.y = {1};
        d.extra = [label](LONG code, GrPlotRequest* q) {
            if (code == GRQ_XLABEL)
                q->label = label;
        };
        grtest::addPlot(g, d);
        const RECT P = grpPaint(g, c).plot;
        GrGraphDestroy(g);
        return P;
    };
    Canvas two(400, 300), one(400, 300);
    const RECT P = paintWith("12\r\nmm", two);
    paintWith("12 ", one); // the first line as drawn, its space kept
    const GrpDiff d = grpDiff(two, one);
    EXPECT_GT(d.count, 10);
    // "12" under the middle tick, in the picture without the second line.
    const int mid = P.left + (P.right - P.left + 1) / 2;
    int top = -1, bottom = -1;
    for (int y = P.bottom + 3; y < one.height() - 3; ++y)
        if (one.inked(mid - 20, y, mid + 20, y + 1) > 0) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    ASSERT_GT(top, 0);
    // Only the second line differs, and it starts below the first.
    EXPECT_GT(d.t, (top + bottom) / 2);
    int below = 0;
    for (int y = bottom + 1; y < one.height() - 3; ++y)
        for (int x = mid - 20; x < mid + 20; ++x)
            below += two.at(x, y) != one.at(x, y);
    EXPECT_GT(below, 5); // "mm" under "12" at the middle tick
}

} // namespace

namespace {

// The frame moves the title down from 2 to 4 units below the graph's top.
TEST(GrGraphPaint, FrameMovesTheTitleDownByTwo)
{
    auto titleTop = [](int style) {
        HGRGRAPH g = GrGraphCreate(nullptr);
        GrGraphControl(g, GRC_STYLE | GRC_SET, style, 0, nullptr);
        const GrpDiff ink = grpTextInk(g, GRC_TITLE);
        GrGraphDestroy(g);
        return ink.t;
    };
    const int plain = titleTop(GRS_TITLE | GRS_AXIS);
    const int framed = titleTop(GRS_TITLE | GRS_AXIS | GRS_FRAME);
    EXPECT_GT(plain, 2);
    EXPECT_EQ(framed - plain, 2);
}

} // namespace

namespace {

// A bar taller than the area shows no outline where the area cuts it: at
// the top and at the bottom the fill reaches the edge.
TEST(GrGraphPaint, BarsCutByTheAreaShowNoOutlineThere)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_BARS, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS | GRS_LABELS, 0, nullptr);
    grtest::setRange(g, 0, 0, 4);
    grtest::setRange(g, 1, 0, 10);
    GraphData d;
    d.x = {1, 2, 3};
    d.y = {20, 5, 20};
    grtest::addPlot(g, d);
    Canvas c(400, 300);
    const RECT P = grpPaint(g, c).plot;
    const int x1 = P.left + static_cast<int>(1.0 * (P.right - P.left + 1) / 4);
    EXPECT_TRUE(c.is(x1, P.top, kGrpRed));
    ASSERT_LT(P.bottom, 290);
    EXPECT_TRUE(c.is(x1, P.bottom, kGrpRed));
    GrGraphDestroy(g);
}

} // namespace
