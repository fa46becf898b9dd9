// The chart control: its model, its pictures (checked pixel by pixel, the
// big-series reduction against KSGRPH32 drawing every point), the picture
// on the clipboard, and the appearance file.
#include "appearance.h"
#include "chart.h"

#include "ksgrph32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using chrt::ChartControl;

// Most picture tests give a chart one series in this ink colour through oneSeries, paint it into a
// Canvas, and collect the ink pixels with find and boxOf, so no other part of the chart may use
// this colour. Big series are painted twice, by the control and by paintAllPoints, whose callback
// reads the points through the global g_all, and the two bitmaps must match. The appearance tests
// start from the state dressUp sets and compare fields or saved bytes after a save or load. Their
// files share one temp folder per process, so file names must not clash between tests.
constexpr COLORREF kInk = RGB(200, 0, 0);

// A 32-bit bitmap that a picture is painted into and read back from.
class Canvas {
public:
    Canvas(int w, int h)
        : width(w)
        , height(h)
    {
        dc = CreateCompatibleDC(nullptr);
        const BITMAPINFO info = vtsysTopDown32(w, h);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        const RECT all {0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
    // first. The pixel memory behind bits goes with the bitmap.
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    RECT rect() const { return RECT {0, 0, width, height}; }
    COLORREF at(int x, int y) const
    {
        // GDI may batch drawing calls; without the flush the memory could be read before the
        // drawing has reached it.
        GdiFlush();
        // Rows are width pixels long with no padding, since 32-bit pixels are already aligned, and
        // row 0 is the top one. There is no range check: x and y must lie inside the canvas.
        const uint32_t p = bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        // The bitmap holds 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the bytes are swapped
        // here: kInk is stored as 0x00C80000 and comes back as 0x000000C8.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of colour c.
    std::vector<POINT> find(COLORREF c) const
    {
        // The result is ordered top row first and left to right within a row; the peak test relies
        // on that order.
        std::vector<POINT> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) == c)
                    out.push_back(POINT {x, y});
        return out;
    }
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
};

// The count is set before the look because looks[0] need not exist until then. The number of
// points is taken from y, so x must be at least as long.
void oneSeries(ChartControl& c, const std::vector<double>& x, const std::vector<double>& y)
{
    c.legendShown = false;
    c.SetSeriesCount(1);
    c.looks[0].style1[1] = static_cast<int>(kInk);
    c.SetSeries(0, x.data(), y.data(), static_cast<int>(y.size()));
}

struct Box {
    // These values stand for an empty box: the first point replaces all four. With no points r - l
    // is hugely negative, so a size check fails instead of passing by chance.
    int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
};

Box boxOf(const std::vector<POINT>& pts)
{
    Box b;
    for (const POINT& p : pts) {
        // The explicit int lets a LONG coordinate and an int member go into the same min or max
        // call.
        b.l = std::min<int>(b.l, p.x);
        b.r = std::max<int>(b.r, p.x);
        b.t = std::min<int>(b.t, p.y);
        b.b = std::max<int>(b.b, p.y);
    }
    return b;
}

TEST(ChartControlModel, OutOfRangeSeriesAndPointsReadAsMissingAndWritesAreIgnored)
{
    ChartControl c(false);
    c.SetSeriesCount(2);
    c.SetPointCount(1, 3);
    EXPECT_EQ(c.PointCount(1), 3);
    EXPECT_EQ(c.X(1, 2), 3.0); // new points are numbered from 1
    EXPECT_EQ(c.Y(1, 2), CHART_NO_VALUE);
    // Index 3 is one past the last of three points, and series 2 is one past the last of two.
    c.SetY(1, 3, 5.0);
    c.SetY(2, 0, 5.0);
    c.SetX(-1, 0, 5.0);
    EXPECT_EQ(c.Y(1, 3), CHART_NO_VALUE);
    EXPECT_EQ(c.Y(2, 0), CHART_NO_VALUE);
    EXPECT_EQ(c.PointCount(-1), 0);
    c.SetSeriesCount(-4);
    EXPECT_EQ(c.SeriesCount(), 0);
    c.SetSeriesCount(10000);
    EXPECT_EQ(c.SeriesCount(), 10000);
    // The looks and labels may outnumber the series, hence "at least" and not "equal".
    EXPECT_GE(c.looks.size(), 10000u);
    EXPECT_GE(c.seriesLabels.size(), 10000u);
}

// A line from the lowest to the highest point of an automatic range runs
// corner to corner of the plot area, one pixel per column.
TEST(ChartControlPicture, DiagonalLineRunsCornerToCornerOfThePlotArea)
{
    ChartControl c(false);
    oneSeries(c, {0.0, 1.0}, {0.0, 1.0});
    Canvas canvas(400, 300);
    c.Paint(canvas.dc, canvas.rect());
    const std::vector<POINT> ink = canvas.find(kInk);
    // Stops here on a blank picture, whose empty box would make the checks below meaningless.
    ASSERT_FALSE(ink.empty());
    const Box b = boxOf(ink);
    EXPECT_GT(b.r - b.l, 250);
    EXPECT_GT(b.b - b.t, 180);
    // Every inked pixel lies on the diagonal of that box (within a pixel),
    // rising to the right.
    for (const POINT& p : ink) {
        // Pixel y grows downwards, so the line starts at b.b and climbs to b.t. In a box with
        // l=50, r=350, t=20, b=260 the pixel column 200 is expected at 260 - 150 * 240 / 300 =
        // 140.
        const double expected = b.b - (p.x - b.l) * double(b.b - b.t) / (b.r - b.l);
        EXPECT_NEAR(p.y, expected, 1.5) << p.x;
    }
    EXPECT_EQ(canvas.at(b.l, b.b), kInk);
    EXPECT_EQ(canvas.at(b.r, b.t), kInk);
}

TEST(ChartControlPicture, BlackIsAColourAndOnlyAnUnsetColourTakesThePalettes)
{
    const COLORREF firstOfPalette = RGB(0, 0, 255);
    const std::vector<double> x {0.0, 1.0}, y {0.0, 1.0};
    ChartControl c(false);
    c.legendShown = false;
    c.SetSeriesCount(1);
    // A new series already carries the first palette colour, before any look is set.
    EXPECT_EQ(c.looks[0].style1[1], static_cast<int>(firstOfPalette));
    c.SetSeries(0, x.data(), y.data(), 2);
    // Colour 0 is black and must be kept, so no palette pixel may appear; CHART_UNSET must bring
    // the palette colour back.
    for (const int colour : {0, CHART_UNSET}) {
        c.looks[0].style1[1] = colour;
        Canvas canvas(400, 300);
        c.Paint(canvas.dc, canvas.rect());
        EXPECT_EQ(canvas.find(firstOfPalette).empty(), colour == 0) << colour;
    }
}

TEST(ChartControlPicture, PeakInTheMiddleIsTheTopOfTheLine)
{
    ChartControl c(false);
    oneSeries(c, {0.0, 1.0, 2.0}, {0.0, 10.0, 0.0});
    Canvas canvas(400, 300);
    c.Paint(canvas.dc, canvas.rect());
    const std::vector<POINT> ink = canvas.find(kInk);
    const Box b = boxOf(ink);
    int topX = -1;
    // Pixels come left to right within a row, so topX ends as the rightmost pixel of the top row.
    // The tolerance of 2 covers a peak several pixels wide.
    for (const POINT& p : ink)
        if (p.y == b.t)
            topX = p.x;
    EXPECT_NEAR(topX, (b.l + b.r) / 2.0, 2.0);
}

TEST(ChartControlPicture, SuspendedChartPaintsNothing)
{
    ChartControl c(false);
    oneSeries(c, {0.0, 1.0}, {0.0, 1.0});
    c.Suspend(true);
    Canvas canvas(200, 150);
    c.Paint(canvas.dc, canvas.rect());
    EXPECT_TRUE(canvas.find(kInk).empty());
    // All 30000 pixels must still be white, which also rules out a frame, axes or labels.
    EXPECT_EQ(canvas.find(RGB(255, 255, 255)).size(), 200u * 150u);
}

// A hole breaks the line: the columns around it stay empty, both sides
// are drawn.
TEST(ChartControlPicture, HoleValueLeavesAGap)
{
    ChartControl c(false);
    std::vector<double> x, y;
    for (int i = 0; i <= 20; ++i) {
        x.push_back(i);
        // The zigzag between 4 and 6 keeps ink in the columns on both sides; only point 10 is
        // missing.
        y.push_back(i == 10 ? CHART_NO_VALUE : (i % 2 ? 4.0 : 6.0));
    }
    oneSeries(c, x, y);
    Canvas canvas(420, 300);
    c.Paint(canvas.dc, canvas.rect());
    const std::vector<POINT> ink = canvas.find(kInk);
    const Box b = boxOf(ink);
    // The end points are not holes, so the ink box spans x from 0 to 20 and one twentieth of it is
    // one step in x.
    const double column = (b.r - b.l) / 20.0;
    int inGap = 0, left = 0, right = 0;
    for (const POINT& p : ink) {
        const double at = (p.x - b.l) / column;
        // The line should stop at 9 and start again at 11. The 0.2 of a step left out at either
        // side allows for line width and rounding.
        if (at > 9.2 && at < 10.8)
            ++inGap;
        if (at < 9)
            ++left;
        if (at > 11)
            ++right;
    }
    EXPECT_EQ(inGap, 0);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

// The oracle: KSGRPH32 itself handed every point, in a graph set up as the
// chart control sets up a chart with one series, no header, no legend.
struct AllPoints {
    const std::vector<double>* x;
    const std::vector<double>* y;
};
// The callback's parameters carry no pointer of ours, so the points reach it through this global.
// It points at local vectors of paintAllPoints and is valid only until that function returns.
AllPoints g_all;

LONG CALLBACK allPoints(LONG code, HGRPLOT, GrPlotRequest* r)
{
    if (code != GRQ_DATA)
        return 0;
    *r = GrPlotRequest {};
    const size_t n = g_all.y->size();
    // The count is split into two 16-bit halves: 100000 is 0x186A0, so countHigh is 1 and count
    // holds the bits 0x86A0, which read as a signed number are -31072.
    r->count = static_cast<int16_t>(n & 0xFFFF);
    r->countHigh = static_cast<uint16_t>(n >> 16);
    // The first and last x serve as the limits, so x must be ascending and neither end may be a
    // hole, whose x is NaN by now.
    r->xMin = g_all.x->front();
    r->xMax = g_all.x->back();
    r->x = {GR_DOUBLE, g_all.x->data(), 0, sizeof(double), 0, 0};
    r->y = {GR_DOUBLE, g_all.y->data(), 0, sizeof(double), 0, 0};
    return 0;
}

void paintAllPoints(Canvas& canvas, const std::vector<double>& x, const std::vector<double>& y)
{
    // Works on copies, because holes are overwritten with NaN and the caller's vectors must stay
    // as they are.
    std::vector<double> px = x, py = y;
    // Row 0 is x and row 1 is y, each as lowest, highest. Starting from inverted infinities lets
    // the first real point set both ends.
    double range[2][2] = {{HUGE_VAL, -HUGE_VAL}, {HUGE_VAL, -HUGE_VAL}};
    for (size_t i = 0; i < py.size(); ++i) {
        if (py[i] == CHART_NO_VALUE) {
            px[i] = py[i] = std::nan("");
            // A hole must not enter the range, or its marker value would be treated as a reading
            // and could stretch the axis.
            continue;
        }
        range[0][0] = std::min(range[0][0], px[i]);
        range[0][1] = std::max(range[0][1], px[i]);
        range[1][0] = std::min(range[1][0], py[i]);
        range[1][1] = std::max(range[1][1], py[i]);
    }
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, GRS_AXIS | GRS_MAJORTICS | GRS_LABELTICS | GRS_FRAME, 0, nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_LINE, 0, nullptr);
    GrGraphControl(g, GRC_BACKGROUND | GRC_SET, 0, static_cast<LONG_PTR>(RGB(255, 255, 255)), nullptr);
    for (int code : {GRC_TITLE, GRC_XLABEL, GRC_YLABEL, GRC_LEGEND}) {
        GrText t {};
        t.colour = 0xFFFFFFFF;
        GrGraphControl(g, code | GRC_SET, 0, 0, &t);
    }
    for (int axis : {GR_AXIS_X, GR_AXIS_Y}) {
        GrGraphControl(g, GRC_AXISMODE | GRC_SET, axis, GRA_FIXED, nullptr);
        // The row is picked by the axis code, so this relies on GR_AXIS_X being 0 and GR_AXIS_Y
        // being 1.
        GrGraphControl(g, GRC_AXISRANGE | GRC_SET, axis, 0, range[axis]);
    }
    HGRPLOT p = GrPlotCreate(g, nullptr);
    GrPlot rec {};
    // The record is read, changed and written back, so fields not named here keep the library's
    // values.
    GrPlotControl(p, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr);
    // The line is drawn in the colour of the plot's name; this is the only place the oracle gets
    // its ink.
    rec.name.colour = kInk;
    rec.lineStyle = PS_SOLID;
    rec.markerMode = GRM_NONE;
    rec.autoX = rec.autoY = 0;
    GrPlotControl(p, GRP_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&rec), nullptr);
    GrPlotControl(p, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&allPoints));
    // Must be set before the paint, during which the callback needs the points.
    g_all = {&px, &py};
    const RECT r = canvas.rect();
    GrGraphPaint(g, canvas.dc, &r, nullptr, 1);
    GrGraphDestroy(g);
}

struct BigSeriesCase {
    const char* name;
    int points;
    int holeEvery; // 0: none
    int width, height;
};

class ChartControlBigSeries : public ::testing::TestWithParam<BigSeriesCase> { };

// The reduced picture of a big series is the picture of all its points.
TEST_P(ChartControlBigSeries, ReducedPictureEqualsEveryPointDrawn)
{
    const BigSeriesCase& k = GetParam();
    std::vector<double> x(static_cast<size_t>(k.points)), y(x.size());
    uint32_t seed = 12345;
    double walk = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        // A generator of its own with a fixed seed gives the same series on every run; unsigned
        // overflow wraps by definition. The top 24 bits become a step from -0.5 up to but not
        // including 0.5: the first seed is 87628868, which gives 342300 / 16777216 - 0.5, about
        // -0.48.
        seed = seed * 1664525u + 1013904223u;
        walk += (static_cast<double>(seed >> 8) / double(1 << 24) - 0.5);
        x[i] = 0.25 * static_cast<double>(i);
        y[i] = walk + 40.0 * std::sin(static_cast<double>(i) * 0.0007);
        // With holeEvery 9001 the holes are points 7, 9008, 18009 and so on, twelve in 100000.
        // Neither the first nor the last point is one, as allPoints requires.
        if (k.holeEvery && i % static_cast<size_t>(k.holeEvery) == 7)
            y[i] = CHART_NO_VALUE;
    }
    ChartControl c(false);
    oneSeries(c, x, y);
    Canvas ours(k.width, k.height), oracle(k.width, k.height);
    c.Paint(ours.dc, ours.rect());
    paintAllPoints(oracle, x, y);
    int differ = 0, inked = 0;
    for (int py = 0; py < k.height; ++py)
        for (int px = 0; px < k.width; ++px) {
            inked += oracle.at(px, py) == kInk;
            // Every pixel counts, not just the ink, so axes, tics and labels of the oracle must
            // match the control's too.
            differ += ours.at(px, py) != oracle.at(px, py);
        }
    // Two blank pictures would also be equal.
    EXPECT_GT(inked, k.width / 4); // the oracle drew the series
    EXPECT_EQ(differ, 0);
}

// The cases put well over 100 points on each pixel column: 100000 on 800 pixels, 30000 on 120. The
// names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ChartControlBigSeries,
    ::testing::Values(BigSeriesCase {"Walk100k", 100000, 0, 800, 600},
        BigSeriesCase {"Walk100kWithHoles", 100000, 9001, 800, 600}, BigSeriesCase {"NarrowWalk", 30000, 0, 120, 90}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartControlPicture, ThreeDChartPaintsAnEmptyFrame)
{
    ChartControl c(true);
    Canvas canvas(300, 200);
    c.Paint(canvas.dc, canvas.rect());
    // Only asks that something other than white was painted, though the chart has no series.
    EXPECT_LT(canvas.find(RGB(255, 255, 255)).size(), 300u * 200u);
}

TEST(ChartControlClipboard, PictureOfTheGivenSizeIsOnTheClipboard)
{
    ChartControl c(false);
    oneSeries(c, {0.0, 1.0}, {0.0, 1.0});
    ASSERT_TRUE(c.CopyToClipboard(nullptr, 320, 240));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard owns this handle: it is not freed here, and must be read before
    // CloseClipboard.
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    BITMAPINFOHEADER head {};
    ASSERT_GE(GlobalSize(dib), sizeof head);
    const auto* p = static_cast<const unsigned char*>(GlobalLock(dib));
    std::memcpy(&head, p, sizeof head);
    EXPECT_EQ(head.biWidth, 320);
    EXPECT_EQ(head.biHeight, 240);
    EXPECT_EQ(head.biBitCount, 32);
    // The pixels follow the header directly, with no colour table: 40 + 320 * 240 * 4 = 307240
    // bytes.
    ASSERT_EQ(GlobalSize(dib), sizeof head + 320u * 240u * 4u);
    int inked = 0;
    for (size_t i = 0; i < 320u * 240u; ++i) {
        uint32_t v;
        std::memcpy(&v, p + sizeof head + 4 * i, 4);
        // Red sits in bits 16 to 23 of a pixel, so the ink is 0xC80000; the mask drops the unused
        // top byte. Row order does not matter for a count.
        inked += (v & 0xFFFFFF) == ((200u << 16) | 0u);
    }
    GlobalUnlock(dib);
    CloseClipboard();
    EXPECT_GT(inked, 100);
}

// ---- The appearance file ----

std::string temp(const char* name)
{
    // The process id keeps test runs at the same time apart. Only this folder is created, not a
    // subfolder contained in name.
    const auto dir = std::filesystem::temp_directory_path() / ("vtchrt_control_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void write(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line ends and control characters as given. The stream is a temporary, so
    // the file is closed before the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void dressUp(ChartControl& c)
{
    // The tab, equals sign, backslash and non-ASCII letters must survive a format that itself uses
    // = between key and value and backslash for escapes.
    c.header = "Länge\tund = Breite \\ 長さ";
    c.headerShown = true;
    c.legendShown = false;
    c.plotType = 5;
    c.object5[0] = 3;
    c.object5[1] = -2;
    c.view3d[0] = 10;
    c.view3d[1] = 45;
    c.view3d[2] = 30;
    c.x.min = -1.5e-300;
    // 0.1 has no exact binary form, so the file must carry enough digits to give back the
    // identical double; the test compares with ==.
    c.x.max = 0.1;
    c.x.minAuto = false;
    // Written raw, this line break would split the entry in two.
    c.x.title = "X title\nsecond";
    c.x.titleShown = true;
    c.x.attr18 = 2;
    c.x.attr19 = 1;
    c.y.maxAuto = false;
    c.y.max = 1e300;
    c.y.attr17 = 2;
    c.y.parts = 7;
    c.SetSeriesCount(3);
    c.looks[2].style1[1] = 0xFF00FF;
    c.looks[2].style3[2] = -9;
}

TEST(ChartAppearanceFile, SavedAppearanceLoadsBackWhole)
{
    ChartControl a(false), b(false);
    dressUp(a);
    const std::string path = temp("round.txt");
    ASSERT_TRUE(a.SaveAppearance(path.c_str()));
    ASSERT_TRUE(b.LoadAppearance(path.c_str()));
    EXPECT_EQ(b.header, a.header);
    EXPECT_TRUE(b.headerShown);
    EXPECT_FALSE(b.legendShown);
    EXPECT_EQ(b.plotType, 5);
    EXPECT_EQ(b.object5[1], -2);
    EXPECT_EQ(b.view3d[2], 30);
    EXPECT_EQ(b.x.min, -1.5e-300);
    EXPECT_EQ(b.x.max, 0.1);
    EXPECT_FALSE(b.x.minAuto);
    EXPECT_TRUE(b.x.maxAuto);
    EXPECT_EQ(b.x.title, "X title\nsecond");
    EXPECT_EQ(b.x.attr18, 2);
    EXPECT_EQ(b.x.attr19, 1);
    EXPECT_EQ(b.y.max, 1e300);
    EXPECT_EQ(b.y.attr17, 2);
    EXPECT_EQ(b.y.parts, 7);
    ASSERT_GE(b.looks.size(), 3u);
    EXPECT_EQ(b.looks[2].style1[1], 0xFF00FF);
    EXPECT_EQ(b.looks[2].style3[2], -9);
    // Written again, the same bytes.
    const std::string again = temp("again.txt");
    ASSERT_TRUE(b.SaveAppearance(again.c_str()));
    // Comparing the bytes also covers saved fields that have no check of their own above, such as
    // object5[0].
    EXPECT_EQ(read(again), read(path));
}

struct BadFile {
    const char* name;
    const char* bytes;
};

class ChartAppearanceRefused : public ::testing::TestWithParam<BadFile> { };

// A file that is not a whole, good appearance file changes nothing.
TEST_P(ChartAppearanceRefused, NothingChanges)
{
    ChartControl c(false);
    // Starting from unusual values makes a reset to the defaults show up as a change too.
    dressUp(c);
    const std::string before = temp("before.txt");
    ASSERT_TRUE(c.SaveAppearance(before.c_str()));
    const std::string path = temp("bad.txt");
    write(path, GetParam().bytes);
    EXPECT_FALSE(c.LoadAppearance(path.c_str()));
    const std::string after = temp("after.txt");
    ASSERT_TRUE(c.SaveAppearance(after.c_str()));
    // Two saved files compare everything the format holds at once. Both saves are asserted, since
    // read gives an empty string for a missing file.
    EXPECT_EQ(read(after), read(before));
}

// Several cases put good lines before the bad one, so a loader that applied lines as it read them
// would fail: BadLineAfterGoodOnes would leave header as "new". In LookBeyondCount looks=1 admits
// only look.0.
INSTANTIATE_TEST_SUITE_P(Cases, ChartAppearanceRefused,
    ::testing::Values(BadFile {"Empty", ""}, BadFile {"OtherFile", "[Something else]\nheader=x\n"},
        BadFile {"LaterVersion", "[VtChrt appearance 2]\nheader=x\n"},
        BadFile {"BadLineAfterGoodOnes", "[VtChrt appearance 1]\nheader=new\nplotType=2\nnonsense\n"},
        BadFile {"UnknownKey", "[VtChrt appearance 1]\nheader=new\ncolour=3\n"},
        BadFile {"KeyTwice", "[VtChrt appearance 1]\nheader=a\nheader=b\n"},
        BadFile {"PlotTypeUnknown", "[VtChrt appearance 1]\nplotType=3\n"},
        BadFile {"NumberWithTail", "[VtChrt appearance 1]\nx.min=1.5kg\n"},
        BadFile {"NotFinite", "[VtChrt appearance 1]\ny.max=inf\n"},
        BadFile {"TooFewInts", "[VtChrt appearance 1]\nview3d=1,2\n"},
        BadFile {"TooManyInts", "[VtChrt appearance 1]\nobject5=1,2,3\n"},
        BadFile {"IntTooBig", "[VtChrt appearance 1]\nx.parts=99999999999\n"},
        BadFile {"FlagNotZeroOrOne", "[VtChrt appearance 1]\nlegendShown=yes\n"},
        BadFile {"LookBeyondCount", "[VtChrt appearance 1]\nlooks=1\nlook.1=0,0,0,0,0,0\n"},
        BadFile {"LookBeforeCount", "[VtChrt appearance 1]\nlook.0=0,0,0,0,0,0\nlooks=1\n"},
        BadFile {"TooManyLooks", "[VtChrt appearance 1]\nlooks=10001\n"},
        BadFile {"BadEscape", "[VtChrt appearance 1]\nheader=a\\qb\n"},
        BadFile {"ControlCharacter", "[VtChrt appearance 1]\nheader=a\x01z\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartAppearanceFile, MissingFileAndUnwritableFolderAreRefused)
{
    ChartControl c(false);
    dressUp(c);
    EXPECT_FALSE(c.LoadAppearance(temp("no-such-file.txt").c_str()));
    EXPECT_FALSE(c.LoadAppearance(nullptr));
    EXPECT_EQ(c.plotType, 5);
    // temp does not create the inner folder, so the save has nowhere to write.
    const std::string inMissingFolder = temp("no-such-folder/look.txt");
    EXPECT_FALSE(c.SaveAppearance(inMissingFolder.c_str()));
    EXPECT_FALSE(std::filesystem::exists(inMissingFolder));
    // A failed save leaves the old file whole.
    const std::string path = temp("kept.txt");
    write(path, "old");
    // A folder already has the target's name, so no file can be written there.
    std::filesystem::create_directory(temp("kept.txt.d"));
    EXPECT_FALSE(c.SaveAppearance(temp("kept.txt.d").c_str()));
    EXPECT_EQ(read(path), "old");
}

TEST(ChartAppearanceFile, KeysTheFileLacksKeepTheirValues)
{
    ChartControl c(false);
    dressUp(c);
    const std::string path = temp("partial.txt");
    // Windows line ends, a comment and a blank line are all accepted, and the carriage return must
    // not end up in the header.
    write(path, "[VtChrt appearance 1]\r\n; a comment\r\n\r\nheader=only this\r\n");
    ASSERT_TRUE(c.LoadAppearance(path.c_str()));
    EXPECT_EQ(c.header, "only this");
    EXPECT_EQ(c.plotType, 5);
    EXPECT_EQ(c.x.title, "X title\nsecond");
}

} // namespace
