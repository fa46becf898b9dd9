// The histogram's graph on the offscreen platform: the points the graph
// library gets (long histograms reduced to 256 points that keep a one-bin
// peak, a zoom of 200 bins of 65536 drawn whole), the painted curve and the
// range cursor marks at the x the cursor formula gives, dragging a cursor
// past the plot's end, zoom and reset, the curve names of the colour
// models and the channel order, and the bins, scaling and order dialogs
// driven through their controls.  Expected values come from the bin
// formulas of the pixel types, the cursor formula and the XOR of the
// marks' colours with the painted pixels.
#include "hist.h"
#include "oracle/histo_oracle.h"

#include "ksedit.h"
#include "ksgrph32.h"
#include "vttest/canvas.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace histtest::graph {

using namespace vthist;
using histooracle::HistoImage;
using vttest::Canvas;

namespace {

// A COLORREF holds blue, green and red from the high byte to the low one, so pure red is the low
// byte.
constexpr COLORREF kRed = 0x0000FF;

// A dialog with the graph area, standing for the histogram window.
const VtDlgItem kItems[] = {
    {kGraphArea, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 4, 4, 200, 120},
};
const VtDlgTemplate kWindow
    = {nullptr, 100, "histogram", WS_POPUP | WS_CAPTION, 0, 0, 210, 130, kItems, 1, "MS Sans Serif", 8};

// TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager, FALSE leaves all else to
// the default handling. Mouse input does not pass through here: the tests call HistoCursorMouse
// themselves.
INT_PTR CALLBACK plainDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A histogram of a test image with its graph; `window` gives it a
// histogram window with the graph area.
class Histogram {
public:
    // The steps build on each other: the record is made from the image, then counted, and the
    // dialog handle is stored before the graph is created. A failure is only noted, because a
    // constructor cannot use the ASSERT macros, so the tests check the bin count themselves where
    // they depend on it.
    Histogram(int type, int width, int height, bool window = false)
        : image(type, width, height)
        , w(std::make_unique<HistoWindow>())
    {
        if (InitHistogramRecord(w->histo, image.handle()) != HistoFault::None
            || ComputeHistogram(w->histo) != HistoFault::None)
            ADD_FAILURE() << "the histogram cannot be counted";
        if (window) {
            dialog = CreateDialogIndirectParam(nullptr, &kWindow, nullptr, &plainDialog, 0);
            EXPECT_NE(dialog, nullptr);
            w->view.dialog = dialog;
        }
        EXPECT_TRUE(CreateHistoGraph(*w));
        ComputeHistogramStats(w->histo);
    }
    ~Histogram()
    {
        // The graph goes first, while the dialog it was made with still exists.
        DestroyHistoGraph(*w);
        if (dialog)
            DestroyWindow(dialog);
    }
    // The destructor releases a graph and a window, so a copy would release both twice.
    Histogram(const Histogram&) = delete;
    Histogram& operator=(const Histogram&) = delete;

    HistogramRecord& r() { return w->histo; }
    // The record keeps the graph handle as a plain number; going through uintptr_t widens it to
    // pointer size before the cast.
    HGRGRAPH graph() const { return reinterpret_cast<HGRGRAPH>(static_cast<uintptr_t>(w->graph.graph)); }
    HWND area() const { return GetDlgItem(dialog, kGraphArea); }
    RECT areaRect() const
    {
        // Without a window a fixed 400 x 240 area stands in, so painting works for tests that need
        // no mouse.
        RECT rect {0, 0, 400, 240};
        if (dialog)
            GetClientRect(area(), &rect);
        return rect;
    }
    // Every count 1 but `spike` bins of `height`, in channel 0.
    void flatWithSpike(uint32_t spike, double height)
    {
        // This writes the counts only; statistics computed earlier are not renewed. The index runs
        // through the first binCount counts, so further channels keep theirs.
        for (uint32_t i = 0; i < r().binCount; ++i)
            r().counts[i] = i == spike ? height : 1.0;
    }
    std::unique_ptr<Canvas> paint()
    {
        // Every call paints on a new canvas of the same size, so two pictures can be compared
        // pixel by pixel. The tests paint before they ask HistoPlotRect for the plot; keep that
        // order.
        const RECT rect = areaRect();
        auto canvas = std::make_unique<Canvas>(rect.right, rect.bottom);
        PaintHistoGraph(*w, canvas->dc(), canvas->rect());
        return canvas;
    }
    // A point of the graph area in the window's client pixels.
    POINT at(int x, int y) const
    {
        // Needs a histogram made with `window` set, since both the graph area and the dialog take
        // part in the mapping.
        POINT p {x, y};
        MapWindowPoints(area(), dialog, &p, 1);
        return p;
    }

    // Declared before the window record so that it is destroyed after it: the record was made from
    // this image's handle.
    HistoImage image;
    std::unique_ptr<HistoWindow> w;
    HWND dialog = nullptr;
};

// The points the graph library gets for channel `c` in the graph's ranges.
struct Points {
    int count = 0;
    std::vector<double> x, y;
};

Points pointsOf(HistoWindow& w, int c)
{
    Points p;
    // Not a pure read: HistoGraphRangeOf stores the drawn Y range in the record when the stored
    // one is empty.
    const HistoGraphRange range = HistoGraphRangeOf(w.histo, c);
    p.count = DecimateForGraph(w.histo, c, range.xMin, range.xMax, p.x, p.y);
    return p;
}

} // namespace

// ---- The points ---------------------------------------------------------------------------------

TEST(HistogramGraph, AFullRange4096BinHistogramDraws256PointsAndKeepsAOneBinSpike)
{
    // The 256 points span bins 0 to 4095, a spacing of 4095 / 255 or about 16.06 bins. Point 127
    // falls at 2039 and point 128 at 2055, and bin 2049 between them has no point of its own.
    Histogram h(IMC_GRAY12, 16, 8);
    ASSERT_EQ(h.r().binCount, 4096u);
    h.r().displayMode = DisplayMode::Statistics; // no cursor marks
    // Bin 2049 lies between the bins the points stand at (2039 and 2055):
    // only the largest count of each segment keeps it.
    h.flatWithSpike(2049, 1000);
    const Points p = pointsOf(*h.w, 0);
    ASSERT_EQ(p.count, 256);
    EXPECT_DOUBLE_EQ(p.x.front(), h.r().binValues[0]);
    EXPECT_DOUBLE_EQ(p.x.back(), h.r().binValues[4095]);
    EXPECT_TRUE(std::is_sorted(p.x.begin(), p.x.end()));
    // No point carries the x of the spike's bin, so the 1000 found next must have been taken over
    // by a neighbouring point.
    EXPECT_EQ(std::count(p.x.begin(), p.x.end(), h.r().binValues[2049]), 0);
    EXPECT_EQ(*std::max_element(p.y.begin(), p.y.end()), 1000.0);
    // Painted: the line climbs to the top of the plot.
    const auto canvas = h.paint();
    const RECT plot = HistoPlotRect(*h.w);
    ASSERT_GT(plot.bottom - plot.top, 20);
    // The top tenth of the plot. The check for more than 20 pixels of height above keeps this band
    // at least two rows high.
    const int topBand = plot.top + (plot.bottom - plot.top) / 10;
    EXPECT_GT(canvas->count(plot.left, plot.top, plot.right, topBand, kRed), 0) << "the spike is not drawn";
    // Without it the top stays empty.
    h.flatWithSpike(2049, 1);
    // The first paint left a stored Y range that fits the spike; it is emptied so that the next
    // paint scales anew.
    h.r().yLow = h.r().yHigh = 0;
    // The largest count is now 2, at bin 100 near the left edge. All other bins reach half the
    // height, so the band 20 pixels wide around the middle, where the spike stood, must hold no
    // red at the top.
    h.r().counts[100] = 2;
    const auto flat = h.paint();
    EXPECT_GT(flat->count(plot.left, plot.top, plot.right, topBand, kRed), 0) << "the highest point is drawn";
    EXPECT_EQ(
        flat->count((plot.left + plot.right) / 2 - 10, plot.top, (plot.left + plot.right) / 2 + 10, topBand, kRed), 0);
}

TEST(HistogramGraph, TwoHundredBinsOf65536ZoomedAreDrawnUnreduced)
{
    Histogram h(IMC_GRAY16, 16, 8);
    ASSERT_EQ(h.r().binCount, 65536u);
    HistogramRecord& r = h.r();
    // Within any 97 neighbouring bins the counts all differ, so a shift by one bin or a merging of
    // bins would show in the comparison below.
    for (uint32_t i = 0; i < r.binCount; ++i)
        r.counts[i] = double(i % 97);
    r.xLow = r.binValues[30000];
    // Both limits are bin values and both bins belong to the range: 30199 - 30000 + 1 = 200 bins,
    // which is under 256 and so needs no reduction.
    r.xHigh = r.binValues[30199];
    r.manualX = true;
    // Must follow the new limits. The check after it makes sure they were accepted, as the
    // automatic range would bring back all 65536 bins.
    ValidateHistogramScale(r);
    ASSERT_TRUE(r.manualX);
    const Points p = pointsOf(*h.w, 0);
    ASSERT_EQ(p.count, 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(p.x[size_t(i)], r.binValues[size_t(30000 + i)]) << i;
        EXPECT_EQ(p.y[size_t(i)], double((30000 + i) % 97)) << i;
    }
}

TEST(HistogramGraph, UpTo256BinsEveryBinIsAPoint)
{
    struct Case {
        int type;
        uint32_t bins;
    };
    for (const Case c : {Case {IMC_BILEVEL, 2}, Case {IMC_GRAY, 256}, Case {IMC_GRAY, 64}, Case {IMC_RGB, 256}}) {
        Histogram h(c.type, 9, 7);
        if (c.bins != h.r().binCount) {
            // Only the 64-bin case gets here, an 8-bit image counted into 256 bins at first. The
            // call answers 1 on success.
            ASSERT_EQ(SetBinCount(h.r(), c.bins, LabelPosition::Centre), 1);
        }
        for (int ch = 0; ch < h.r().channels; ++ch) {
            const Points p = pointsOf(*h.w, ch);
            ASSERT_EQ(p.count, int(c.bins)) << c.type;
            const auto k = h.r().Channel(ch);
            EXPECT_EQ(p.y, std::vector<double>(k.begin(), k.end())) << c.type << " channel " << ch;
            // The bin values are shared by the channels, while each channel has its own counts, so
            // x is compared with the same array every time.
            EXPECT_EQ(p.x, std::vector<double>(h.r().binValues.data(), h.r().binValues.data() + c.bins));
        }
    }
}

// Running sums never fall, so the largest count of each segment is the one at its end. The reduced
// points therefore stay sorted, and the last one holds all 24 x 10 = 240 pixels.
TEST(HistogramGraph, TheCumulativeViewIsDrawnWithItsRunningSums)
{
    Histogram h(IMC_GRAY12, 24, 10);
    ASSERT_TRUE(SetAccumulate(h.r(), true));
    // The stored Y range may still fit the plain counts; emptied, it is taken from the sums.
    h.r().yLow = h.r().yHigh = 0;
    const Points p = pointsOf(*h.w, 0);
    ASSERT_EQ(p.count, 256);
    EXPECT_TRUE(std::is_sorted(p.y.begin(), p.y.end()));
    EXPECT_EQ(p.y.back(), 24.0 * 10.0) << "the last point holds every pixel";
    EXPECT_EQ(HistoGraphRangeOf(h.r(), 0).yMax, 240.0);
}

TEST(HistogramGraph, TheRangesAreTheManualOnesOnlyWhenSensible)
{
    Histogram h(IMC_GRAY, 32, 16);
    HistogramRecord& r = h.r();
    // Taken before any range is asked for, as the height the automatic range must reach.
    const double top = *std::max_element(r.counts.data(), r.counts.data() + 256);
    r.manualX = r.manualY = false;
    r.yLow = r.yHigh = 0;
    HistoGraphRange g = HistoGraphRangeOf(r, 0);
    EXPECT_EQ(g.xMin, 0);
    EXPECT_EQ(g.xMax, 255);
    EXPECT_EQ(g.yMin, 0);
    EXPECT_EQ(g.yMax, top);
    // The call above filled in the stored range as a side effect, so later steps have to set both
    // Y limits explicitly.
    EXPECT_EQ(r.yHigh, top) << "an empty stored Y range takes the drawn one";
    r.manualY = true;
    r.yLow = 2;
    r.yHigh = 5;
    g = HistoGraphRangeOf(r, 0);
    EXPECT_EQ(g.yMin, 2);
    EXPECT_EQ(g.yMax, 5);
    // The flag stays on, but a range from 2 to 1 is no range, so the limits are ignored and the
    // drawn range is the automatic one again.
    r.yHigh = 1; // below the low end: automatic after all
    g = HistoGraphRangeOf(r, 0);
    EXPECT_EQ(g.yMin, 0);
    EXPECT_EQ(g.yMax, top);
}

// One value leaves no width between minimum and maximum, and NaN or infinity would spoil a range
// computed from them directly. In each case the ranges must come out finite and something must be
// painted.
TEST(HistogramGraph, FloatImagesOfOneValueOrWithNanAndInfinityDrawOnFiniteRanges)
{
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*fill)(HistoImage&);
    };
    const Case cases[] = {
        {"one value", [](HistoImage& im) { im.FillAll(0.5); }},
        {"NaN and infinities",
            [](HistoImage& im) {
                im.at(0, 0) = std::numeric_limits<double>::quiet_NaN();
                im.at(1, 0) = std::numeric_limits<double>::infinity();
                im.at(2, 0) = -std::numeric_limits<double>::infinity();
            }},
        {"1 x 1", [](HistoImage& im) { im.FillAll(-3.25); }},
    };
    for (const Case& c : cases) {
        const bool tiny = std::string(c.name) == "1 x 1";
        HistoImage im(IMC_FLOAT, tiny ? 1 : 16, tiny ? 1 : 8);
        c.fill(im);
        // The fill changes the values first, then Store runs, and only then is the record made
        // from the handle. The Histogram class gives no chance to do this between making the image
        // and counting it, so the record is built by hand here.
        im.Store();
        auto w = std::make_unique<HistoWindow>();
        ASSERT_EQ(InitHistogramRecord(w->histo, im.handle()), HistoFault::None) << c.name;
        ComputeHistogram(w->histo);
        ComputeHistogramStats(w->histo);
        ASSERT_TRUE(CreateHistoGraph(*w));
        // Range mode makes the painting include the cursor marks, so their positions are worked
        // out from these ranges too.
        w->histo.displayMode = DisplayMode::Range;
        const HistoGraphRange g = HistoGraphRangeOf(w->histo, 0);
        EXPECT_TRUE(std::isfinite(g.xMin) && std::isfinite(g.xMax)) << c.name;
        EXPECT_TRUE(std::isfinite(g.yMin) && std::isfinite(g.yMax)) << c.name;
        std::vector<double> xs, ys;
        const int n = DecimateForGraph(w->histo, 0, g.xMin, g.xMax, xs, ys);
        // The bin count may be smaller than 256 here, and then every bin gives one point.
        EXPECT_EQ(n, std::min(256, int(w->histo.binCount))) << c.name;
        EXPECT_TRUE(std::all_of(ys.begin(), ys.end(), [](double y) { return std::isfinite(y) && y >= 0; })) << c.name;
        Canvas canvas(400, 240);
        PaintHistoGraph(*w, canvas.dc(), canvas.rect());
        EXPECT_GT(canvas.inked(0, 0, 400, 240), 0) << c.name;
        DestroyHistoGraph(*w);
    }
}

TEST(HistogramGraph, EachShownChannelIsPaintedInItsColourAndAHiddenOneIsNot)
{
    Histogram h(IMC_RGB, 32, 16);
    h.r().displayMode = DisplayMode::Statistics; // no cursor marks
    constexpr COLORREF kColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    // Paints anew on each call, so it sees the curves as they are shown at that moment, and counts
    // only inside the plot, where titles and labels cannot add to the colour.
    const auto painted = [&](int c) {
        const auto canvas = h.paint();
        const RECT plot = HistoPlotRect(*h.w);
        return canvas->count(plot.left, plot.top, plot.right, plot.bottom, kColours[c]);
    };
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(painted(c), 0) << c;
    SetHistoCurveShown(*h.w, 1, false);
    EXPECT_EQ(painted(1), 0);
    EXPECT_GT(painted(0), 0);
    SetHistoCurveShown(*h.w, 1, true);
    EXPECT_GT(painted(1), 0);
}

// ---- Curves -------------------------------------------------------------------------------------

TEST(HistogramGraph, CurvesAreNamedByColourModelAndTheFrontCurveIsTheStatisticsChannel)
{
    // The order lists the curves from back to front. The last one is in front, and its channel is
    // the one the statistics use.
    Histogram grey(IMC_GRAY, 8, 8);
    EXPECT_EQ(HistoCurveOrder(*grey.w), std::vector<int> {0});
    EXPECT_EQ(HistoCurveName(*grey.w, 0), "R:赤");
    EXPECT_EQ(grey.r().statsChannel, 0);

    Histogram rgb(IMC_RGB, 8, 8);
    EXPECT_EQ(HistoCurveOrder(*rgb.w), (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(rgb.r().statsChannel, 2) << "the last curve is drawn in front";
    struct Names {
        int model;
        const char* names[3];
    };
    for (const Names& n : {Names {kColourRgb, {"R:赤", "G:緑", "B:青"}},
             Names {kColourHsi, {"H:色相", "S:彩度", "I:輝度"}}, Names {kColourHsv, {"H:色相", "S:彩度", "V:明度"}},
             Names {kColourYiq, {"Y:ﾙﾐﾅﾝｽ", "I:同相色差", "Q:直交色差"}}}) {
        rgb.r().colourModel = n.model;
        // Setting the model in the record does not rename the curves by itself; the names checked
        // below are those of this call.
        NameHistogramCurves(*rgb.w);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(HistoCurveName(*rgb.w, c), n.names[c]) << n.model;
    }
    // The front curve goes to the back: 0, 1, 2 becomes 2, 0, 1, so channel 1 is in front. Two
    // more turns give 1, 2, 0 and then 0, 1, 2 again.
    RotateHistoCurves(*rgb.w);
    EXPECT_EQ(HistoCurveOrder(*rgb.w), (std::vector<int> {2, 0, 1}));
    EXPECT_EQ(rgb.r().statsChannel, 1);
    RotateHistoCurves(*rgb.w);
    RotateHistoCurves(*rgb.w);
    EXPECT_EQ(rgb.r().statsChannel, 2);

    SetHistoGraphBars(*rgb.w, true);
    // Starts at a value that is no valid answer, so a query that writes nothing cannot pass. The
    // same holds for `shown` below.
    int16_t type = -1;
    ASSERT_EQ(GrGraphControl(rgb.graph(), GRC_TYPE, 0, 0, &type), GRE_OK);
    EXPECT_EQ(type, GRT_BARS);
    SetHistoCurveShown(*rgb.w, 1, false);
    int32_t shown = -1;
    GrPlotControl(reinterpret_cast<HGRPLOT>(static_cast<uintptr_t>(rgb.w->graph.curve[1])), GRP_VISIBLE, 0, 0, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(HistoCurveShown(*rgb.w, 1));
}

// ---- Range cursors ------------------------------------------------------------------------------

TEST(HistogramGraph, TheCursorMarksStandWhereTheFormulaPutsThemAndASecondDrawRemovesThem)
{
    Histogram h(IMC_GRAY, 32, 16, true);
    HistogramRecord& r = h.r();
    r.displayMode = DisplayMode::Statistics;
    // Painted without marks as the reference. The mode is the only thing that changes before the
    // second picture, so each difference comes from the marks.
    const auto plain = h.paint();
    r.displayMode = DisplayMode::Range;
    const auto marked = h.paint();
    const RECT plot = HistoPlotRect(*h.w);
    ASSERT_GT(plot.right - plot.left, 50);
    const int first = r.cursors[kFirstVisible], last = r.cursors[kLastVisible];
    ASSERT_EQ(first, 0);
    ASSERT_EQ(last, 255);
    for (int cursor = 0; cursor < 2; ++cursor) {
        const int bin = r.cursors[cursor == 0 ? kCursor1 : kCursor2];
        // plot left + round((cursor - first) x width / (last - first)),
        // made even, X1 one to the right.
        int x = plot.left + int(std::trunc(double(bin - first) * (plot.right - plot.left) / (last - first) + 0.5));
        // Clearing the low bit makes x even and X1 then adds one. With a plot from 41 to 340, X1
        // at bin 0 gives 41, then 40, then 41; X2 at bin 255 gives 41 + 299 = 340 and stays there.
        x = (x & ~1) + (cursor == 0 ? 1 : 0);
        EXPECT_EQ(RangeCursorX(plot, bin, first, last, cursor), x);
        // The marks reach five pixels below the plot, so the loop goes beyond its bottom edge.
        // Each mark is two lines, at x - 1 and x + 2, and the columns between them keep the
        // picture.
        for (int y = plot.top; y < plot.bottom + 5; ++y) {
            EXPECT_EQ(marked->at(x - 1, y), plain->at(x - 1, y) ^ 0xFF00FF) << "magenta line, y " << y;
            EXPECT_EQ(marked->at(x + 2, y), plain->at(x + 2, y) ^ 0x00FFFF) << "yellow line, y " << y;
        }
        EXPECT_EQ(marked->at(x, plot.top + 1), plain->at(x, plot.top + 1));
    }
    // XOR with the same colour twice gives back the first pixel, so drawing again at the same
    // place removes the mark. The whole canvas is compared, to find leftovers outside the plot as
    // well.
    DrawRangeCursor(*h.w, marked->dc(), 0);
    DrawRangeCursor(*h.w, marked->dc(), 1);
    const RECT all = marked->rect();
    int differ = 0;
    for (int y = 0; y < all.bottom; ++y)
        for (int x = 0; x < all.right; ++x)
            differ += marked->at(x, y) != plain->at(x, y);
    EXPECT_EQ(differ, 0);
}

TEST(HistogramGraph, ADraggedCursorStopsAtTheLastVisibleBinAndMovesTheRangeStatistics)
{
    Histogram h(IMC_GRAY16, 32, 16, true);
    HistogramRecord& r = h.r();
    r.displayMode = DisplayMode::Range;
    r.xLow = r.binValues[1000];
    r.xHigh = r.binValues[1199];
    r.manualX = true;
    ValidateHistogramScale(r);
    // Validation turns the X limits into the first and last visible bin, the two bounds that a
    // dragged cursor is held to.
    ASSERT_EQ(r.cursors[kFirstVisible], 1000);
    ASSERT_EQ(r.cursors[kLastVisible], 1199);
    h.paint();
    const RECT plot = HistoPlotRect(*h.w);
    const int middle = (plot.top + plot.bottom) / 2;
    // Uses the visible bins as the formula's ends, as the painting does, so the mouse is aimed at
    // the mark actually drawn.
    const int x2 = RangeCursorX(plot, r.cursors[kCursor2], 1000, 1199, 1);
    // Away from both marks nothing is hovered; at X2 it is.
    EXPECT_EQ(HistoCursorMouse(*h.w, WM_MOUSEMOVE, h.at((plot.left + x2) / 2, middle)), 0);
    EXPECT_FALSE(HistoCursorHovered(*h.w));
    // Three pixels beside the cursor's x still count as on the mark. The answer 1 means the mouse
    // message was used, 0 that it was not.
    EXPECT_EQ(HistoCursorMouse(*h.w, WM_MOUSEMOVE, h.at(x2 + 3, middle)), 1);
    // The hovered cursor is numbered from 1, so 2 is X2, while the cursor argument of RangeCursorX
    // counts from 0.
    EXPECT_EQ(h.w->graph.hovered, 2);
    EXPECT_EQ(HistoCursorMouse(*h.w, WM_LBUTTONDOWN, h.at(x2 + 3, middle)), 1);
    EXPECT_TRUE(h.w->graph.dragging);
    EXPECT_EQ(HistoCursorMouse(*h.w, WM_MOUSEMOVE, h.at(plot.right + 80, middle)), 1);
    EXPECT_EQ(r.cursors[kCursor2], 1199);
    // The range statistics follow while the button is still down; they do not wait for its
    // release.
    EXPECT_EQ(r.rangeStats.x2Bin, 1199);
    EXPECT_EQ(r.rangeStats.x2Value, r.binValues[1199]);
    // Past the left end too: it stops at the first visible bin.
    EXPECT_EQ(HistoCursorMouse(*h.w, WM_MOUSEMOVE, h.at(plot.left - 80, middle)), 1);
    EXPECT_EQ(r.cursors[kCursor2], 1000);
    // With X2 on the first visible bin, the lower end of the range is that bin too.
    EXPECT_EQ(r.rangeStats.x1Bin, 1000);
    EXPECT_EQ(HistoCursorMouse(*h.w, WM_LBUTTONUP, h.at(plot.left - 80, middle)), 1);
    EXPECT_FALSE(h.w->graph.dragging);
    // Outside range mode the mouse is not the graph's.
    r.displayMode = DisplayMode::Statistics;
    // The point is inside the plot and the mode alone makes the answer 0.
    EXPECT_EQ(HistoCursorMouse(*h.w, WM_MOUSEMOVE, h.at(x2, middle)), 0);
}

TEST(HistogramGraph, ZoomTakesTheCursorsRangeAndResetTheWholeHistogram)
{
    Histogram h(IMC_GRAY, 32, 16);
    HistogramRecord& r = h.r();
    r.cursors[kCursor1] = 180;
    r.cursors[kCursor2] = 40; // in either order
    // Puts the cursors in order first: 180 and 40 give the range 40 to 180. In this image bin
    // values equal bin numbers, so the X limits can be compared with the cursors directly.
    ZoomHistoToCursors(*h.w);
    EXPECT_TRUE(r.manualX);
    EXPECT_TRUE(r.manualY);
    EXPECT_EQ(r.xLow, 40);
    EXPECT_EQ(r.xHigh, 180);
    const double* k = r.counts.data();
    // The end pointer is exclusive, so k + 181 includes bin 180. The Y range is that of the zoomed
    // bins, not of the whole histogram.
    EXPECT_EQ(r.yLow, *std::min_element(k + 40, k + 181));
    EXPECT_EQ(r.yHigh, *std::max_element(k + 40, k + 181));
    EXPECT_EQ(r.cursors[kFirstVisible], 40);
    EXPECT_EQ(r.cursors[kLastVisible], 180);
    EXPECT_EQ(pointsOf(*h.w, 0).count, 256) << "up to 256 bins all are handed over; the X range clips them";
    ResetHistoZoom(*h.w);
    EXPECT_FALSE(r.manualX);
    EXPECT_FALSE(r.manualY);
    EXPECT_EQ(r.xLow, 0);
    EXPECT_EQ(r.xHigh, 255);
    EXPECT_EQ(r.yHigh, *std::max_element(k, k + 256));
    EXPECT_EQ(r.cursors[kFirstVisible], 0);
    EXPECT_EQ(r.cursors[kLastVisible], 255);
}

// ---- Dialogs ------------------------------------------------------------------------------------

namespace {

// Drives a dialog procedure as a user would, through messages to a modeless dialog, so no message
// loop is needed and the test can look at the controls after each step.
class Dialog {
public:
    Dialog(const VtDlgTemplate& t, DLGPROC procedure, LPARAM parameter)
    {
        // The procedure gets the parameter with WM_INITDIALOG and may keep the pointer, so what it
        // points to must outlive this object. The tests declare it first.
        dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, procedure, parameter);
        EXPECT_NE(dialog, nullptr);
    }
    ~Dialog() { DestroyWindow(dialog); }
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    void press(int id, int code = BN_CLICKED) const
    {
        // Sends the notification only; the state of a check box does not change. A test that
        // clicks one sets it with CheckDlgButton first.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    double value(int id) const
    {
        // The control writes the number through the pointer; if it does not answer, the result is
        // 0.
        double v = 0;
        SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }
    double limit(int id, UINT message) const
    {
        double v = 0;
        SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }
    void set(int id, double v) const { SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v)); }
    // Typed into the field and left, as the user does.
    void type(int id, const char* text) const
    {
        HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, KSM_GETEDIT, 0, 0));
        // Editing is switched on before the text is set and off after it, standing for entering
        // and leaving the field. The tests read the new value right after this, so it must be
        // taken by the time editing ends.
        SendDlgItemMessage(dialog, id, KSM_SETEDITING, 1, 0);
        SetWindowText(edit, text);
        SendDlgItemMessage(dialog, id, KSM_SETEDITING, 0, 0);
    }
    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    bool checked(int id) const { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

    HWND dialog = nullptr;
};

} // namespace

TEST(HistogramGraph, TheBinsDialogOffersWhatThePixelTypeAllows)
{
    struct Case {
        int type;
        double most;
    };
    for (const Case c : {Case {IMC_BILEVEL, 2}, Case {IMC_GRAY, 256}, Case {IMC_PALETTE, 256}, Case {IMC_RGB, 256},
             Case {IMC_GRAY12, 4096}, Case {IMC_RGB36, 4096}, Case {IMC_FLOAT, 65536}, Case {IMC_GRAY16, 65536},
             Case {IMC_RGB48, 65536}}) {
        Histogram h(c.type, 4, 3);
        EXPECT_EQ(BinsDialogMaximum(c.type), uint32_t(c.most)) << c.type;
        // The dialog works on this structure, filled with the present bin count, which is why the
        // field must start with that number.
        BinsDialogData data {h.w.get(), h.r().binCount, LabelPosition::Centre};
        Dialog d(BinsDialogTemplate(), &HistoNumDivsDlgProc, reinterpret_cast<LPARAM>(&data));
        EXPECT_EQ(d.value(kBinsEdit), double(h.r().binCount)) << c.type;
        EXPECT_TRUE(d.checked(kBinsCentre));
        EXPECT_EQ(d.limit(kBinsEdit, KSM_GETMIN), 2.0) << c.type;
        EXPECT_EQ(d.limit(kBinsEdit, KSM_GETMAX), c.most) << c.type;
        // One above the maximum and one below the minimum are pulled to the nearest limit instead
        // of being refused: 257 becomes 256 for an 8-bit image, and 1 becomes 2.
        d.set(kBinsEdit, c.most + 1);
        EXPECT_EQ(d.value(kBinsEdit), c.most) << c.type;
        d.set(kBinsEdit, 1);
        EXPECT_EQ(d.value(kBinsEdit), 2.0) << c.type;
    }
}

TEST(HistogramGraph, TheBinsDialogHandsBackItsValuesOnOkOnly)
{
    Histogram h(IMC_GRAY, 16, 8);
    {
        BinsDialogData data {h.w.get(), 256, LabelPosition::Centre};
        Dialog d(BinsDialogTemplate(), &HistoNumDivsDlgProc, reinterpret_cast<LPARAM>(&data));
        d.type(kBinsEdit, "64");
        // CheckDlgButton changes just the button named, so the old choice has to be cleared by
        // hand or both would be checked.
        CheckDlgButton(d.dialog, kBinsCentre, BST_UNCHECKED);
        CheckDlgButton(d.dialog, kBinsLeft, BST_CHECKED);
        d.press(IDOK);
        EXPECT_EQ(data.bins, 64u);
        EXPECT_EQ(data.position, LabelPosition::Left);
    }
    // OK changes only the structure; counting again with the new number is left to the caller.
    EXPECT_EQ(h.r().binCount, 256u) << "the dialog leaves the record alone";
    {
        BinsDialogData data {h.w.get(), 256, LabelPosition::Centre};
        Dialog d(BinsDialogTemplate(), &HistoNumDivsDlgProc, reinterpret_cast<LPARAM>(&data));
        d.type(kBinsEdit, "32");
        d.press(IDCANCEL);
        EXPECT_EQ(data.bins, 256u);
        EXPECT_EQ(data.position, LabelPosition::Centre);
    }
}

TEST(HistogramGraph, TheScalingDialogWritesTypedLimitsAtOnceAndKeepsLowBelowHigh)
{
    Histogram h(IMC_GRAY, 16, 8);
    HistogramRecord& r = h.r();
    r.xLow = 0;
    r.xHigh = 255;
    r.yLow = 0;
    r.yHigh = 40;
    // The parameter is the window record itself, not a copy, so each accepted limit is in the
    // record at once.
    Dialog d(ScalingDialogTemplate(), &HistoScalingProc, reinterpret_cast<LPARAM>(h.w.get()));
    EXPECT_TRUE(d.checked(kScaleXAuto));
    EXPECT_TRUE(d.checked(kScaleYAuto));
    EXPECT_FALSE(d.enabled(kScaleXLow));
    EXPECT_FALSE(d.enabled(kScaleYHigh));
    EXPECT_EQ(d.limit(kScaleYHigh, KSM_GETMAX), 100000000.0);
    // Clearing "automatic" lets the limits be typed.
    CheckDlgButton(d.dialog, kScaleXAuto, BST_UNCHECKED);
    // CheckDlgButton sends no notification, so the click is sent separately; that is what makes
    // the dialog switch to manual limits and enable the fields.
    d.press(kScaleXAuto);
    EXPECT_TRUE(r.manualX);
    EXPECT_TRUE(d.enabled(kScaleXLow));
    EXPECT_TRUE(d.enabled(kScaleXHigh));
    d.type(kScaleXHigh, "200");
    EXPECT_EQ(r.xHigh, 200);
    EXPECT_EQ(d.limit(kScaleXLow, KSM_GETMAX), 200) << "X low is bounded by X high";
    d.type(kScaleXLow, "50");
    EXPECT_EQ(r.xLow, 50);
    EXPECT_EQ(d.limit(kScaleXHigh, KSM_GETMIN), 50);
    // 230 lies above the X high of 200. The checks leave open whether the field falls back to 50
    // or stops at 200, but not that the limits cross.
    d.type(kScaleXLow, "230");
    EXPECT_LE(r.xLow, r.xHigh) << "an X low above X high is refused";
    EXPECT_LE(d.value(kScaleXLow), 200) << "the field shows what the record holds";
    // Escape and the close box do nothing; OK ends it.
    ShowWindow(d.dialog, SW_SHOW);
    d.press(IDCANCEL);
    SendMessage(d.dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindowVisible(d.dialog));
    EXPECT_EQ(r.xHigh, 200) << "nothing is taken back";
    d.press(IDOK);
    EXPECT_FALSE(IsWindowVisible(d.dialog));
}

TEST(HistogramGraph, TheOrderDialogListsTheFrontCurveFirstAndReordersOnOk)
{
    Histogram h(IMC_RGB, 8, 8);
    {
        Dialog d(OrderDialogTemplate(), &HistoOrderDlgProc, reinterpret_cast<LPARAM>(h.w.get()));
        std::vector<std::string> listed;
        for (int i = 0; i < 3; ++i) {
            // The list runs from front to back, the reverse of the curve order: 0, 1, 2 is listed
            // as channels 2, 1, 0.
            char text[64] = {};
            SendDlgItemMessage(d.dialog, kOrderList, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
        EXPECT_EQ(listed, (std::vector<std::string> {"B:青", "G:緑", "R:赤"}));
        // Nothing is selected yet, so neither button has an entry to move.
        EXPECT_FALSE(d.enabled(kOrderForward));
        EXPECT_FALSE(d.enabled(kOrderBack));
        const auto select = [&](int i) {
            // LB_SETCURSEL does not notify the parent, so the selection change is sent by hand for
            // the buttons to be updated.
            SendDlgItemMessage(d.dialog, kOrderList, LB_SETCURSEL, WPARAM(i), 0);
            d.press(kOrderList, LBN_SELCHANGE);
        };
        select(0);
        EXPECT_FALSE(d.enabled(kOrderForward));
        EXPECT_TRUE(d.enabled(kOrderBack));
        select(2);
        EXPECT_TRUE(d.enabled(kOrderForward));
        EXPECT_FALSE(d.enabled(kOrderBack));
        d.press(kOrderForward);
        d.press(kOrderForward); // "R:赤" at the top now
        // The selection moves with its entry, so a second press moves the same curve on.
        EXPECT_EQ(SendDlgItemMessage(d.dialog, kOrderList, LB_GETCURSEL, 0, 0), 0);
        d.press(IDCANCEL);
    }
    EXPECT_EQ(HistoCurveOrder(*h.w), (std::vector<int> {0, 1, 2})) << "cancel changes nothing";
    {
        // A new dialog reads the order from the window again, so the moves cancelled above must be
        // repeated.
        Dialog d(OrderDialogTemplate(), &HistoOrderDlgProc, reinterpret_cast<LPARAM>(h.w.get()));
        SendDlgItemMessage(d.dialog, kOrderList, LB_SETCURSEL, 2, 0);
        d.press(kOrderList, LBN_SELCHANGE);
        d.press(kOrderForward);
        d.press(kOrderForward);
        d.press(IDOK);
    }
    // Top to bottom R, B, G: R drawn in front (last), G at the back.
    EXPECT_EQ(HistoCurveOrder(*h.w), (std::vector<int> {1, 2, 0}));
    EXPECT_EQ(h.r().statsChannel, 0);
}

// ---- Ways out -----------------------------------------------------------------------------------

TEST(HistogramGraph, TheGraphGoesToTheClipboardAndIntoAPicture)
{
    Histogram h(IMC_GRAY, 16, 8, true);
    h.paint();
    EXPECT_TRUE(CopyHistoGraph(*h.w));
    ASSERT_TRUE(OpenClipboard(h.dialog));
    // The handle still belongs to the clipboard and is not freed here, unlike the picture below,
    // which belongs to the caller.
    EXPECT_NE(GetClipboardData(CF_METAFILEPICT), nullptr);
    CloseClipboard();
    HGLOBAL picture = HistoGraphPicture(*h.w);
    EXPECT_NE(picture, nullptr);
    if (picture)
        GlobalFree(picture);
    // The graph goes early, and the Histogram destructor calls this again, so DestroyHistoGraph
    // must accept a window whose graph is already gone.
    DestroyHistoGraph(*h.w);
    EXPECT_FALSE(CopyHistoGraph(*h.w));
    EXPECT_EQ(HistoGraphPicture(*h.w), nullptr);
    EXPECT_FALSE(PrintHistoGraph(*h.w, false));
}

} // namespace histtest::graph
