// A 2D chart's content: the histogram's bins (against numpy.histogram),
// the X axis texts, and what graphs, histograms and scatter plots hold
// after a rebuild from a table source: series, legend and header, block
// series, markers on selected values, predefined types; then pictures of
// markers and scatter points where the plot's scale puts them.
#include "chart_fixture.h"
#include "model/histogram.h"
#include "oracle/histogram_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace content {

// ---- The bins ----

std::vector<int64_t> countsOf(const std::vector<double>& v, double min, double max, int bins)
{
    // The rule may hold another number of bins than was asked for: 0 and -5 bins both become one.
    // The vector is therefore sized by r.count and not by bins, or CountIntoBins would have no
    // room for its count.
    const chrt::BinRule r = chrt::MakeBinRule(min, max, bins);
    std::vector<int64_t> counts(static_cast<size_t>(r.count), 0);
    chrt::CountIntoBins(r, v.data(), v.size(), counts.data());
    return counts;
}

TEST(HistogramBins, EdgeCasesOfTheBinRule)
{
    const double none = CHART_NO_VALUE;
    // With automatic set, the range is taken from the values and min and max are ignored;
    // otherwise these two are the range as given.
    struct Case {
        const char* name;
        std::vector<double> values;
        bool automatic;
        double min, max;
        int bins;
        std::vector<int64_t> counts;
    };
    // The second case traced: the range 2 to 4 in 4 bins gives a width of 0.5. 2 falls into bin 0,
    // 2.6 into bin 1, nothing into bin 2, 3.99 into bin 3, and 4 joins it as the maximum; 4.01 is
    // above the range and skipped. In the reversed range the whole width is 0.1, so the two bins
    // meet at 5.05: 5 and 5.02 lie in the first, 5.09 in the second.
    const std::vector<Case> cases = {
        // [0, 5) and [5, 10]: 10 counts in the last bin, as the maximum.
        {"MaximumInTheLastBin", {0, 5, 10}, true, 0, 0, 2, {1, 2}},
        // 1 and 1.8 lie below the range: skipped, not put into the first
        // bin; 4 is the maximum.
        {"BelowAManualRangeSkipped", {1, 1.8, 2, 2.6, 3.99, 4, 4.01}, false, 2, 4, 4, {1, 1, 0, 2}},
        // Width 0.1: every value is the maximum.
        {"AllEqualInTheLastBin", {7, 7, 7}, true, 0, 0, 5, {0, 0, 0, 0, 3}},
        // The missing value neither moves the range nor counts.
        {"MissingValueLeftOut", {100, none, 150, 200}, true, 0, 0, 2, {1, 2}},
        // No bins asked: one.
        {"NoBinsMeansOne", {1, 2, 3}, true, 0, 0, 0, {3}},
        {"NegativeBinsMeanOne", {1, 2, 3}, true, 0, 0, -5, {3}},
        // Not numbers are skipped.
        {"NotNumbersSkipped", {0, NAN, 1, INFINITY, -INFINITY, 10}, false, 0, 10, 2, {2, 1}},
        // A reversed manual range: width 0.1 from the minimum.
        {"ReversedRange", {5, 5.02, 5.09, 4, 6}, false, 5, 1, 2, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double lo = c.min, hi = c.max;
        if (c.automatic) {
            // WidenRange moves the limits outwards from what it is given, so the start is a
            // reversed range far outside the data: the first value that counts then sets both
            // ends.
            lo = 1e32;
            hi = -1e32;
            chrt::WidenRange(c.values.data(), c.values.size(), lo, hi);
        }
        EXPECT_EQ(countsOf(c.values, lo, hi, c.bins), c.counts);
    }
    // The range is also checked by itself, with the maximum in the middle of the list and a
    // missing value before it.
    double lo = 1e32, hi = -1e32;
    const std::vector<double> v = {100, none, 200, 130};
    chrt::WidenRange(v.data(), v.size(), lo, hi);
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(hi, 200);
}

// A centre is the minimum plus (k + 0.5) widths. For 7 to 7 the range is taken as 0.1 wide, so two
// bins are 0.05 each and their centres 7.025 and 7.075. No bins asked gives one bin, with its
// centre at 1.5 for 1 to 2.
TEST(HistogramBins, CentresLieHalfABinIn)
{
    struct Case {
        double min, max;
        int bins;
        std::vector<double> centres;
    };
    for (const Case& c : std::vector<Case> {{0, 10, 2, {2.5, 7.5}}, {2, 4, 4, {2.25, 2.75, 3.25, 3.75}},
             {7, 7, 2, {7.025, 7.075}}, {1, 2, 0, {1.5}}}) {
        const std::vector<double> got = chrt::BinCentres(chrt::MakeBinRule(c.min, c.max, c.bins));
        ASSERT_EQ(got.size(), c.centres.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.centres[i]) << c.bins << " bins, centre " << i;
    }
}

TEST(HistogramBins, CountsOfSpreadValuesAreNumpysHistogram)
{
    // The values of tests/oracle/histogram_counts.py.
    std::vector<double> v(historacle::kValues);
    // The product is cut to 32 bits, which spreads the index over the whole range; dividing by
    // 2^32 gives 0 up to but not including 1, and the result lies from -50 to below 150. The
    // values depend only on i, so the counts can be compared exactly. Changing this formula makes
    // the oracle's tables useless.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<double>(static_cast<uint32_t>(i * 2654435761u)) / 4294967296.0 * 200.0 - 50.0;
    double lo = 1e32, hi = -1e32;
    chrt::WidenRange(v.data(), v.size(), lo, hi);
    // counts points to a table of as many numbers as there are bins; the comparison below reads
    // exactly that many from it.
    struct Case {
        int bins;
        const int* counts;
    };
    for (const Case& c :
        {Case {10, historacle::kCounts10}, Case {100, historacle::kCounts100}, Case {1000, historacle::kCounts1000}}) {
        SCOPED_TRACE(c.bins);
        const std::vector<int64_t> got = countsOf(v, lo, hi, c.bins);
        EXPECT_EQ(got, std::vector<int64_t>(c.counts, c.counts + c.bins));
        // The lists of value indices hold the same numbers, in value order.
        std::vector<std::vector<int>> bins;
        // The same rule is used for sorting as for counting, so both must agree on the edges and
        // on the maximum going into the last bin.
        chrt::SortIntoBins(chrt::MakeBinRule(lo, hi, c.bins), v.data(), v.size(), bins);
        ASSERT_EQ(bins.size(), static_cast<size_t>(c.bins));
        for (int k = 0; k < c.bins; ++k) {
            EXPECT_EQ(static_cast<int>(bins[static_cast<size_t>(k)].size()), c.counts[k]);
            // Ascending indices mean that the values of a bin keep the order they have in the
            // series.
            EXPECT_TRUE(std::is_sorted(bins[static_cast<size_t>(k)].begin(), bins[static_cast<size_t>(k)].end()));
        }
    }
}

// The step is 8 times the count over the width, cut to a whole number, plus 1: 400 labels over 200
// pixels give 16 + 1 = 17, and 25 give 1 + 1 = 2. A width of 0 is taken as 1, so 50 labels give
// 401 and nothing is divided by zero.
TEST(PointLabels, StepAndTheDotRule)
{
    struct Step {
        int count, width, step;
    };
    for (const Step& s : std::vector<Step> {{400, 200, 17}, {10, 200, 1}, {25, 200, 2}, {0, 200, 1}, {50, 0, 401}})
        EXPECT_EQ(chrt::PointLabelStep(s.count, s.width), s.step) << s.count << " over " << s.width;

    std::vector<std::string> labels;
    for (int i = 0; i < 400; ++i)
        labels.push_back("p" + std::to_string(i));
    labels[35] = ""; // 36 keeps its text: the label before it is empty
    labels[50] = ""; // stays empty
    // The thinning works in place, so the full list is kept apart to compare with.
    std::vector<std::string> thinned = labels;
    chrt::ThinPointLabels(thinned, 17);
    for (int i = 0; i < 400; ++i) {
        // Multiples of 17 keep their text. 36 is not one of them and keeps its text only because
        // 35 is empty, while 51 = 3 * 17 would keep it in either case. An empty label stays empty
        // and does not become a dot.
        const std::string want = i == 35 || i == 50 ? std::string()
            : i % 17 == 0 || i == 36 || i == 51     ? labels[static_cast<size_t>(i)]
                                                    : std::string(".");
        EXPECT_EQ(thinned[static_cast<size_t>(i)], want) << "label " << i;
    }
}

// ---- A table source ----

struct Series {
    // Lets the tests write a series as a brace list and leave out what they do not need. The order
    // matters there: to give parts or a colour, the selection and the texts before them must be
    // filled with {}.
    Series(int h, std::vector<double> v, std::string n, std::vector<int> sel = {}, std::vector<std::string> t = {},
        std::vector<int> p = {}, int c = CHART_UNSET)
        : handle(h)
        , values(std::move(v))
        , name(std::move(n))
        , selected(std::move(sel))
        , texts(std::move(t))
        , parts(std::move(p))
        , colour(c)
    {
    }
    int handle;
    std::vector<double> values;
    std::string name;
    std::vector<int> selected;      // point numbers
    std::vector<std::string> texts; // a label series' texts
    std::vector<int> parts;         // block series' handles (CDS_LIST_PARTS)
    int colour;
};

// The whole data of a test's source. The lists hold handles, not positions in series. A series may
// be left out of both lists and still be found by its handle, which is how the block series are
// kept from being offered as measurements.
struct Table {
    std::vector<Series> series; // handles looked up here
    std::vector<int> valueList, labelList;
    int xMode = 0, hasBlocks = 0, firstPoint = 0;
};

// Global because the source is a plain function that receives just a code and a request. Tests
// change it between rebuilds, and ChartContent::SetUp empties it so that nothing is left from the
// test before.
Table g;

// Answers null for an unknown handle, which TableSource turns into empty answers. The pointer
// leads into g.series and is good only until that vector is changed.
const Series* find(int handle)
{
    for (const Series& s : g.series)
        if (s.handle == handle)
            return &s;
    return nullptr;
}

// Answers the chart's requests from g. A request is a record used both ways: series brings a
// handle in and, for counts, flags and colours, takes the result out. The return is 1 for a code
// handled here, even if the result is empty, and 0 for the others.
int TableSource(int code, ChartDataRequest* r)
{
    // Looked up before the switch, because some branches overwrite series. For codes where series
    // is not a handle, s is not used.
    const Series* s = find(r->series);
    switch (code) {
    case CDS_HAS_BLOCKS:
        r->series = g.hasBlocks;
        return 1;
    case CDS_LIST_VALUE_SERIES:
    case CDS_LIST_LABEL_SERIES:
        for (int h : code == CDS_LIST_VALUE_SERIES ? g.valueList : g.labelList) {
            ChartRequestList(r)->Add(h);
            ChartRequestList(r)->Add(-1);
        }
        return 1;
    case CDS_LIST_PARTS:
        // Parts are listed just in the two modes that separate blocks. An entry is three numbers
        // here, handle, -1 and block number from 0, and not the pair used for value and label
        // series.
        if (s && (r->blockMode == CHRT_BLOCKS_ALL_SEPARATE || r->blockMode == CHRT_BLOCKS_ALL_SEP_BY_VAL))
            for (size_t k = 0; k < s->parts.size(); ++k) {
                ChartRequestList(r)->Add(s->parts[k]);
                ChartRequestList(r)->Add(-1);
                ChartRequestList(r)->Add(static_cast<int>(k));
            }
        return 1;
    case CDS_POINT_COUNT:
        r->series = s ? static_cast<int>(s->values.size()) : 0;
        return 1;
    case CDS_VALUE:
        // Points outside the series read as missing, so asking beyond a shorter series is
        // harmless.
        r->value = s && r->point >= 0 && static_cast<size_t>(r->point) < s->values.size()
            ? s->values[static_cast<size_t>(r->point)]
            : CHART_NO_VALUE;
        return 1;
    case CDS_IS_SELECTED:
        r->value = s && std::find(s->selected.begin(), s->selected.end(), r->point) != s->selected.end() ? 1 : 0;
        return 1;
    case CDS_SERIES_NAME:
        ChartCopyText(r, s ? s->name.c_str() : "");
        return 1;
    case CDS_VALUE_TEXT: {
        // Here list names the label series and point the row; the value series in the request
        // plays no part in choosing the text.
        const Series* label = find(r->list);
        ChartCopyText(r,
            label && r->point >= 0 && static_cast<size_t>(r->point) < label->texts.size()
                ? label->texts[static_cast<size_t>(r->point)].c_str()
                : "");
        return 1;
    }
    case CDS_FIRST_POINT:
        r->value = g.firstPoint;
        return 1;
    case CDS_X_MODE:
        r->value = g.xMode;
        return 1;
    case CDS_X_VALUE:
        // The X value is the point's number counted from 1, whatever the series, so tests can
        // expect 1, 2, 3 without giving X data.
        r->value = r->point + 1.0;
        return 1;
    case CDS_SERIES_COLOR:
        // part is a position in valueList, not a handle, so it is range-checked first and then
        // translated. If it does not fit, series is left as it came, and the code still counts as
        // answered.
        if (r->part >= 0 && static_cast<size_t>(r->part) < g.valueList.size())
            if (const Series* v = find(g.valueList[static_cast<size_t>(r->part)]))
                r->series = v->colour;
        return 1;
    default:
        return 0;
    }
}

// A 32-bit picture a control paints into.
class Canvas {
public:
    Canvas(int w, int h)
        : width(w)
        , height(h)
    {
        dc = CreateCompatibleDC(nullptr);
        // A top-down picture has its first row at the top, which lets at() find a pixel as y *
        // width + x without turning the rows round.
        const BITMAPINFO info = vtsysTopDown32(w, h);
        // bits receives the address of the bitmap's own memory. It lives as long as the bitmap and
        // is not to be freed separately.
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        clear();
    }
    ~Canvas()
    {
        // The DC's first bitmap is put back before the deletion, because GDI does not delete a
        // bitmap that is still selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void clear()
    {
        const RECT all {0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void paint(chrt::ChartControl& c)
    {
        clear();
        c.Paint(dc, RECT {0, 0, width, height});
        // GDI may hold drawing calls back in a batch. They must be carried out before the pixels
        // are read directly through bits.
        GdiFlush();
    }
    COLORREF at(int x, int y) const
    {
        // Points outside count as white, the background, so near() can search right up to the
        // border without checks of its own.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return RGB(255, 255, 255);
        const uint32_t p = bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        // The picture stores a pixel as 0x00RRGGBB and a COLORREF is 0x00BBGGRR, so red and blue
        // change places here; otherwise the comparisons with RGB() would fail.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of colour c within `r` pixels of (x, y).
    int near(int x, int y, int r, COLORREF c) const
    {
        // The search area is a square of 2r + 1 pixels a side: 25 pixels for r = 2, 49 for r = 3.
        // The limits in the picture tests are to be read against these sizes.
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                n += at(x + dx, y + dy) == c;
        return n;
    }
    std::vector<uint32_t> pixels() const
    {
        return std::vector<uint32_t>(bits, bits + static_cast<size_t>(width) * static_cast<size_t>(height));
    }
    const int width, height;

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
};

// Where the plot's scale puts a data point: the plot area's edges are the
// geometry's ranges, and the pixel is the edge plus the truncated offset.
POINT pixelOf(const chrt::ChartControl& c, double x, double y)
{
    const chrt::ChartControl::Geometry& g = c.geometry();
    // Both edges belong to the plot area, hence the + 1.
    const double fx = (g.plot.right - g.plot.left + 1) / (g.xr[1] - g.xr[0]);
    // Negative, since pixel rows grow downwards and Y values upwards: top 10 and bottom 109 give
    // -98 pixels over the whole range. Added to the bottom edge, a larger y therefore lies higher.
    const double fy = (g.plot.top - g.plot.bottom + 1) / (g.yr[1] - g.yr[0]);
    return POINT {g.plot.left + static_cast<LONG>(std::trunc((x - g.xr[0]) * fx)),
        g.plot.bottom + static_cast<LONG>(std::trunc((y - g.yr[0]) * fy))};
}

class ChartContent : public chrttest::ChartInProgram {
protected:
    void SetUp() override
    {
        ChartInProgram::SetUp();
        // Done after the base class has made the task; a test then fills the table before it
        // rebuilds a chart.
        g = Table {};
    }
    // Makes a chart of the given type that reads from TableSource. The source is bound but no
    // rebuild is asked for here, so tests set their choices first and then call RebuildChart. It
    // answers null if the chart could not be made, which the tests check.
    chrt::DChart2D* chart(int type)
    {
        chrt::DChart2D* c = make2D("content", type);
        if (c)
            Chrt2DSetDataSource(c->chartId, TableSource);
        return c;
    }
    static std::vector<double> ys(const chrt::ChartControl& c, int s)
    {
        std::vector<double> v;
        for (int p = 0; p < c.PointCount(s); ++p)
            v.push_back(c.Y(s, p));
        return v;
    }
    static std::vector<double> xs(const chrt::ChartControl& c, int s)
    {
        std::vector<double> v;
        for (int p = 0; p < c.PointCount(s); ++p)
            v.push_back(c.X(s, p));
        return v;
    }
    // The shown markers as (series, point, text).
    struct Shown {
        // Both numbers count from 1 in a marker, while the table's selections count from 0: point
        // 1 of the first series appears as {1, 2}.
        int series, point;
        std::string text;
        bool operator==(const Shown& o) const { return series == o.series && point == o.point && text == o.text; }
    };
    // Hidden markers are left out, because the control may keep one as a pattern for new ones; a
    // test that cares about it looks at markers itself.
    static std::vector<Shown> shown(const chrt::ChartControl& c)
    {
        std::vector<Shown> out;
        for (const chrt::ChartControl::Marker& m : c.markers)
            if (m.shown)
                out.push_back({m.series, m.point, m.text});
        return out;
    }
};

TEST_F(ChartContent, ChosenMeasurementsAndTheSelectionTheyReplace)
{
    g.series = {{1, {1, 2}, "A"}, {2, {3}, "B"}, {3, {4, 5, 6}, "C"}};
    g.valueList = {1, 2, 3};
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_GRAPH);
    ASSERT_NE(c, nullptr);
    struct Case {
        const char* name;
        int choice;
        std::vector<int> selectedBefore, handles, selectedAfter;
    };
    // A choice from 0 up is a position in valueList, so 1 gives handle 2. -3 takes all and -4 the
    // earlier selection in its own order: from {2, 9, -1, 0} the positions 2 and 0 give handles 3
    // and 1, and the two that do not fit are passed over but stay in the selection. A choice that
    // gives nothing leaves the selection as it was.
    const std::vector<Case> cases = {
        {"One", 1, {0, 2}, {2}, {1}},
        {"All", -3, {1}, {1, 2, 3}, {0, 1, 2}},
        {"SelectedInListOrder", -4, {2, 9, -1, 0}, {3, 1}, {2, 9, -1, 0}},
        {"NothingKeepsTheSelection", -1, {2}, {}, {2}},
        {"BeyondTheListKeepsTheSelection", 3, {1}, {}, {1}},
        {"BelowMinusFour", -5, {1}, {}, {1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One chart serves all cases, so both the choice and the selection are set before each
        // rebuild; the selection is also a result and would otherwise carry over.
        c->measChoice1 = k.choice;
        c->selectedMeasurements = k.selectedBefore;
        c->RebuildChart();
        std::vector<int> handles;
        for (const ChartSeriesRef& r : c->effX)
            handles.push_back(r.handle);
        EXPECT_EQ(handles, k.handles);
        EXPECT_EQ(c->selectedMeasurements, k.selectedAfter);
        // Nothing chosen: the empty chart, one series of no points.
        EXPECT_EQ(c->control().SeriesCount(), k.handles.empty() ? 1 : static_cast<int>(k.handles.size()));
        // The empty chart still has one series, so code that reads series 0 finds it, only without
        // points.
        if (k.handles.empty()) {
            EXPECT_EQ(c->control().PointCount(0), 0);
            EXPECT_EQ(c->control().firstPoint, 2);
        }
    }
}

TEST_F(ChartContent, GraphLegendAndHeaderByTheNumberOfSeries)
{
    g.series = {{1, {1, 2}, "Area"}, {2, {3, 4}, "Perimeter"}, {3, {5}, "Length"}};
    g.valueList = {1, 2, 3};
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_GRAPH);
    ASSERT_NE(c, nullptr);
    // The reference is taken once and read after every rebuild: a rebuild fills the same control
    // again.
    const chrt::ChartControl& control = c->control();

    // With one series its name stands in the header and the legend is off; with several it is the
    // other way round, as the next block shows.
    c->measChoice1 = 1;
    c->RebuildChart();
    EXPECT_EQ(control.header, "Perimeter");
    EXPECT_TRUE(control.headerShown);
    EXPECT_FALSE(control.legendShown);
    EXPECT_EQ(ys(control, 0), (std::vector<double> {3, 4}));

    c->measChoice1 = -3;
    c->RebuildChart();
    EXPECT_FALSE(control.headerShown);
    EXPECT_TRUE(control.legendShown);
    ASSERT_EQ(control.SeriesCount(), 3);
    // Only the first three labels are compared, so the test does not depend on whether the control
    // keeps more of them than it has series.
    EXPECT_EQ(std::vector<std::string>(control.seriesLabels.begin(), control.seriesLabels.begin() + 3),
        (std::vector<std::string> {"Area", "Perimeter", "Length"}));
    // Shared X (point numbers) read along the longest series.
    EXPECT_EQ(xs(control, 2), (std::vector<double> {1}));
    EXPECT_EQ(ys(control, 2), (std::vector<double> {5}));

    // The legend switched off hides legend and header.
    c->rangeSettings.showLegend = 0;
    c->RebuildChart();
    EXPECT_FALSE(control.headerShown);
    EXPECT_FALSE(control.legendShown);
    c->rangeSettings.showLegend = 1; // the window keeps it as the next charts' setting

    // Nothing chosen: the empty chart names nothing, no legend entry shows.
    c->measChoice1 = -3;
    c->RebuildChart();
    // Makes sure that the legend is on before the choice is taken away, so that the last check
    // shows a change and not a state left from earlier.
    ASSERT_TRUE(control.legendShown);
    c->measChoice1 = -1;
    c->RebuildChart();
    EXPECT_FALSE(control.legendShown);
}

TEST_F(ChartContent, SeparateBlocksDrawTheFirstChosenMeasurementOneSeriesPerBlock)
{
    // Measurement 1 has the blocks 11 to 13, whose series are in the table but not in valueList.
    // The blocks 21 and 22 of measurement 2 have no series at all. Although all measurements are
    // chosen, three series must come out, one for each block of the first.
    g.series = {{1, {1, 2, 3}, "Area", {}, {}, {11, 12, 13}}, {2, {3}, "Perimeter", {}, {}, {21, 22}},
        {11, {1}, "Area b1"}, {12, {2, 2}, "Area b2"}, {13, {3, 3, 3}, "Area b3"}};
    g.valueList = {1, 2};
    g.hasBlocks = 1;
    struct Case {
        int mode;
        const char* word;     // the block word of the series names
        const char* modeWord; // the chart's mode in a display name
    };
    for (const Case& k : {Case {CHRT_BLOCKS_ALL_SEPARATE, "ﾌﾞﾛｯｸ", " [ﾌﾞﾛｯｸ別]"},
             Case {CHRT_BLOCKS_ALL_SEP_BY_VAL, "ｵﾌﾞｼﾞｪｸﾄ", " [by obj]"}}) {
        SCOPED_TRACE(k.mode);
        chrt::DChart2D* c = chart(chrt::CHRT_TYPE_GRAPH);
        ASSERT_NE(c, nullptr);
        // The mode must be set before the rebuild, since the source lists blocks only for the
        // separating modes.
        c->blockMode = k.mode;
        c->measChoice1 = -3;
        c->RebuildChart();
        const chrt::ChartControl& control = c->control();
        ASSERT_EQ(control.SeriesCount(), 3);
        EXPECT_EQ(ys(control, 1), (std::vector<double> {2, 2}));
        EXPECT_EQ(ys(control, 2), (std::vector<double> {3, 3, 3}));
        const std::string w = k.word;
        EXPECT_EQ(std::vector<std::string>(control.seriesLabels.begin(), control.seriesLabels.begin() + 3),
            (std::vector<std::string> {w + " 1", w + " 2", w + " 3"}));
        EXPECT_TRUE(control.legendShown);
        EXPECT_TRUE(control.headerShown);
        // The header is the first block series' name followed by the mode. SeriesName counts
        // series from 0 but writes block numbers from 1, so index 1 gives "Area b2" and block 2;
        // index 3 is past the last and gives an empty text.
        EXPECT_EQ(control.header, std::string("Area b1") + k.modeWord);
        EXPECT_EQ(c->SeriesName(1, true, false), std::string("Area b2") + k.modeWord + " " + w + " 2");
        EXPECT_EQ(c->SeriesName(3, true, false), "");
    }
}

TEST_F(ChartContent, LabelledPointsAreThinnedToThePlotsWidth)
{
    Series values {1, std::vector<double>(400, 1.0), "Area"};
    Series labels {5, {}, "Name"};
    for (int i = 0; i < 400; ++i)
        labels.texts.push_back("n" + std::to_string(i));
    g.series = {values, labels};
    g.valueList = {1};
    g.labelList = {5};
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_GRAPH);
    ASSERT_NE(c, nullptr);
    chrt::ChartControl& control = c->control();
    Canvas canvas(320, 200);
    // Without a painted picture the control has no valid geometry, and the step expected here is
    // worked out from the plot's width.
    canvas.paint(control); // the plot's width, as the rebuild reads it
    ASSERT_TRUE(control.geometry().valid);
    const int W = control.geometry().plot.right - control.geometry().plot.left + 1;
    // The same rule as in PointLabelStep, worked out apart from it: a plot of 250 pixels would
    // give 3200 / 250 = 12, plus 1 = 13. The width is measured and not written down because it
    // depends on the axis texts.
    const int step = static_cast<int>(8 * 400 / W + 1);

    // The second choice is a position in labelList, so 0 means handle 5. The list has one entry,
    // which is why 1 further down is beyond it and gives no texts.
    c->measChoice2 = 0;
    c->RebuildChart();
    EXPECT_EQ(control.x.attr19, 1);
    EXPECT_EQ(control.x.attr18, 2);
    ASSERT_EQ(control.x.pointLabels.size(), 400u);
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(
            control.x.pointLabels[static_cast<size_t>(i)], i % step == 0 ? labels.texts[static_cast<size_t>(i)] : ".")
            << "label " << i << ", step " << step;

    // No label measurement: numbers; a label beyond the list: no texts.
    c->measChoice2 = -2;
    c->RebuildChart();
    EXPECT_EQ(control.x.attr19, 0);
    EXPECT_EQ(control.x.attr18, 1);
    EXPECT_TRUE(control.x.pointLabels.empty());
    c->measChoice2 = 1;
    c->RebuildChart();
    EXPECT_TRUE(control.x.pointLabels.empty());
}

TEST_F(ChartContent, SelectedValuesGetSelectionMarkersThatARebuildReplaces)
{
    // The fourth item is the selection, counted from 0: points 1 and 3 of A and point 0 of B. The
    // markers checked below count both series and points from 1.
    g.series = {{1, {1, 2, 3, 4}, "A", {1, 3}}, {2, {5, 6}, "B", {0}}};
    g.valueList = {1, 2};
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_GRAPH);
    ASSERT_NE(c, nullptr);
    c->measChoice1 = -3;
    c->RebuildChart();
    const chrt::ChartControl& control = c->control();
    EXPECT_EQ(shown(control), (std::vector<Shown> {{1, 2, "l"}, {1, 4, "l"}, {2, 1, "l"}}));
    for (const chrt::ChartControl::Marker& m : control.markers) {
        EXPECT_EQ(m.font, "Wingdings");
        EXPECT_EQ(m.colour2, 0xFF0000);
        EXPECT_EQ(m.attach, 2);
    }
    // A new selection: the first marker stays as the hidden pattern.
    g.series[0].selected = {0};
    g.series[1].selected.clear();
    // Reading the points again is enough to renew the markers; no full rebuild is needed after a
    // change of selection.
    c->ReadPoints();
    EXPECT_EQ(shown(control), (std::vector<Shown> {{1, 1, "l"}}));
    EXPECT_EQ(control.markers.size(), 2u);
    EXPECT_FALSE(control.markers[0].shown);
}

TEST_F(ChartContent, HistogramCountsAndMarksTheSelectedValuesPerBin)
{
    // Both series share the range 0 to 10, so two bins are 5 wide. In the first, 0 and 2 fall into
    // bin 0 and 5, 10 and 7 into bin 1, while the missing value at index 3 counts nowhere. The
    // lists below hold value indices: {1, 2, 5} are the values 5, 10 and 7.
    g.series = {{1, {0, 5, 10, CHART_NO_VALUE, 2, 7}, "Area", {1, 2, 4}}, {2, {1, 9}, "Len", {1}}};
    g.valueList = {1, 2};
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_HIST);
    ASSERT_NE(c, nullptr);
    c->measChoice1 = -3;
    c->bins = 2;
    c->RebuildChart();
    const chrt::ChartControl& control = c->control();
    EXPECT_EQ(c->binCentres, (std::vector<double> {2.5, 7.5}));
    EXPECT_EQ(c->rangeSettings.xMin, 0);
    EXPECT_EQ(c->rangeSettings.xMax, 10);
    ASSERT_EQ(control.SeriesCount(), 2);
    EXPECT_EQ(ys(control, 0), (std::vector<double> {2, 3}));
    EXPECT_EQ(ys(control, 1), (std::vector<double> {1, 1}));
    EXPECT_EQ(xs(control, 1), (std::vector<double> {2.5, 7.5}));
    EXPECT_EQ(c->binAll[0][1], (std::vector<int> {1, 2, 5}));
    EXPECT_EQ(c->binSelected[0][0], (std::vector<int> {4}));
    EXPECT_EQ(c->binSelected[0][1], (std::vector<int> {1, 2}));
    // A marker's text is the number of selected values in its bin. The first bin of the second
    // series has none selected and so gets no marker, rather than one that says 0.
    EXPECT_EQ(shown(control), (std::vector<Shown> {{1, 1, "1"}, {1, 2, "2"}, {2, 2, "1"}}));
    EXPECT_EQ(control.markers[0].colour1, 0xFF0000);
    EXPECT_EQ(control.markers[0].colour2, 0xFFFFFF);
    EXPECT_EQ(control.markers[0].border2, 3);
    EXPECT_EQ(control.dataLayout, 1);

    // A manual range: values below it are skipped, not put into bin 1.
    c->rangeSettings.xAuto = 0;
    c->rangeSettings.xMin = 2;
    c->rangeSettings.xMax = 4;
    c->bins = 4;
    g.series[0].values = {1, 1.8, 4, 2.1};
    // The range 2 to 4 in 4 bins is 0.5 wide: 2.1 goes into the first bin, 4 as the maximum into
    // the last, and 1 and 1.8 are left out. The axis takes the manual range as well.
    c->RebuildChart();
    EXPECT_EQ(ys(control, 0), (std::vector<double> {1, 0, 0, 1}));
    EXPECT_FALSE(control.x.minAuto);
    EXPECT_EQ(control.x.min, 2);
    EXPECT_EQ(control.x.max, 4);
}

TEST_F(ChartContent, PredefinedThreeDTypeOnATwentyBinHistogram)
{
    g.series = {{1, {0, 1, 2, 3}, "Area"}};
    g.valueList = {1};
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_HIST);
    ASSERT_NE(c, nullptr);
    c->bins = 20;
    c->RebuildChart();
    // Applied after the rebuild, because the depth is worked out from the number of bins.
    chrt::ApplyPredefinedType(*c, 4);
    const chrt::ChartControl& control = c->control();
    EXPECT_EQ(control.view3d[0], 4); // 70 / 20 + 1
    EXPECT_EQ(control.view3d[1], 45);
    EXPECT_EQ(control.view3d[2], 30);
    EXPECT_EQ(control.plotType, 5);
    // Two bins: 70 / 2 + 1; a graph 10; no series 0.
    c->bins = 2;
    c->RebuildChart();
    chrt::ApplyPredefinedType(*c, 5);
    EXPECT_EQ(control.view3d[0], 36);
    EXPECT_EQ(control.plotType, 2);
    chrt::ApplyPredefinedType(*c, 0);
    EXPECT_EQ(control.view3d[0], 0);
    EXPECT_EQ(control.plotType, 1);
    // A graph has no bins to divide by and gets the fixed depth 10.
    chrt::DChart2D* graph = chart(chrt::CHRT_TYPE_GRAPH);
    ASSERT_NE(graph, nullptr);
    graph->RebuildChart();
    chrt::ApplyPredefinedType(*graph, 3);
    EXPECT_EQ(graph->control().view3d[0], 10);
    // With an empty list the rebuild leaves no measurement, and the depth goes to 0 even though a
    // 3D type is applied.
    g.valueList.clear();
    graph->RebuildChart();
    chrt::ApplyPredefinedType(*graph, 3);
    EXPECT_EQ(graph->control().view3d[0], 0);
}

TEST_F(ChartContent, ScatterPairsTheShorterCountAndNeedsBothSides)
{
    // X has ten values and Y seven, so seven pairs are drawn and the last three X values drop out.
    // The selected X value at index 2 is inside the pairs and gets the marker of point 3.
    g.series = {{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "X", {2}}, {2, {10, 20, 30, 40, 50, 60, 70}, "Y"}};
    g.valueList = {1, 2};
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_SCAT);
    ASSERT_NE(c, nullptr);
    // In a scatter plot the first choice is the X measurement and the second the Y measurement,
    // both as positions in valueList.
    c->measChoice1 = 0;
    c->measChoice2 = 1;
    c->RebuildChart();
    const chrt::ChartControl& control = c->control();
    EXPECT_TRUE(control.scatter);
    EXPECT_EQ(control.dataLayout, 2);
    ASSERT_EQ(control.SeriesCount(), 1);
    EXPECT_EQ(xs(control, 0), (std::vector<double> {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ys(control, 0), (std::vector<double> {10, 20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(shown(control), (std::vector<Shown> {{1, 3, "l"}}));
    EXPECT_EQ(control.x.title, "X");
    EXPECT_EQ(control.y.title, "Y");
    EXPECT_EQ(control.y.attr17, 2);
    EXPECT_EQ(control.y.attr20, 2);
    EXPECT_FALSE(control.legendShown);

    // Without Y (or without X): the empty chart.
    for (const int missing : {1, 2}) {
        SCOPED_TRACE(missing);
        (missing == 1 ? c->measChoice1 : c->measChoice2) = -1;
        c->RebuildChart();
        EXPECT_EQ(control.SeriesCount(), 1);
        EXPECT_EQ(control.PointCount(0), 0);
        EXPECT_EQ(control.firstPoint, 2);
        EXPECT_TRUE(shown(control).empty());
        // Both choices are put back, so the next pass lacks just the one side it is about.
        c->measChoice1 = 0;
        c->measChoice2 = 1;
    }
}

// ---- Pictures ----

TEST_F(ChartContent, ScatterPointsAndSelectionDotsLieWhereTheScalePutsThem)
{
    // Two plain colours that are easy to tell apart from each other and from the white ground:
    // green is given to the series, blue is that of the selection markers.
    const COLORREF green = RGB(0, 160, 0), blue = RGB(0, 0, 255);
    g.series = {{1, {0, 10, 4, 7}, "X", {2}, {}, {}, static_cast<int>(green)}, {2, {0, 10, 8, 2}, "Y"}};
    g.valueList = {1, 2};
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_SCAT);
    ASSERT_NE(c, nullptr);
    c->measChoice1 = 0;
    c->measChoice2 = 1;
    c->RebuildChart();
    chrt::ChartControl& control = c->control();
    Canvas canvas(400, 300);
    // The control has to be painted before pixelOf is used, because that reads the geometry of the
    // last picture.
    canvas.paint(control);
    ASSERT_TRUE(control.geometry().valid);
    // No lines: between the points the plot stays white.
    const POINT a = pixelOf(control, 4, 8), b = pixelOf(control, 7, 2);
    // The middle between two points that follow each other in the data, where a connecting line
    // would pass.
    EXPECT_EQ(canvas.near((a.x + b.x) / 2, (a.y + b.y) / 2, 2, green), 0);
    // Each point's marker in the series' colour, the selected one under a
    // blue dot.
    const POINT d = pixelOf(control, 7, 2);
    EXPECT_GT(canvas.near(d.x, d.y, 3, green), 4) << d.x << "," << d.y;
    EXPECT_EQ(canvas.near(d.x, d.y, 4, blue), 0);
    // Point a is the selected one, index 2 with X 4 and Y 8. More than 12 of the 25 pixels around
    // it must be blue, so the dot has to cover the centre and not just touch it.
    EXPECT_GT(canvas.near(a.x, a.y, 2, blue), 12) << a.x << "," << a.y;
    // Away from every point: nothing of either colour.
    const POINT e = pixelOf(control, 2, 6);
    EXPECT_EQ(canvas.near(e.x, e.y, 4, green) + canvas.near(e.x, e.y, 4, blue), 0);
}

TEST_F(ChartContent, CountMarkersStandOverTheirBars)
{
    // The range 1 to 9 in two bins is 4 wide: 1, 1 and 2 fall into the first and the three 9s into
    // the second, so both bars are 3 high. Of the selected values one lies in the first bin and
    // two in the second.
    g.series = {{1, {1, 1, 2, 9, 9, 9}, "A", {0, 3, 4}, {}, {}, static_cast<int>(RGB(0, 160, 0))}};
    g.valueList = {1};
    chrt::DChart2D* c = chart(chrt::CHRT_TYPE_HIST);
    ASSERT_NE(c, nullptr);
    c->bins = 2;
    c->styleRecord.chartType = 2; // bars
    c->RebuildChart();
    chrt::ChartControl& control = c->control();
    Canvas canvas(400, 300);
    canvas.paint(control);
    ASSERT_TRUE(control.geometry().valid);
    // Over each bar's top: the count's frame in blue on white.
    for (const chrt::ChartControl::Marker& m : control.markers) {
        if (!m.shown)
            continue;
        // A marker counts bins from 1 and binCentres from 0, hence the - 1.
        const POINT top = pixelOf(control, c->binCentres[static_cast<size_t>(m.point - 1)], 3); // both bins hold 3
        int framed = 0, white = 0;
        // The area searched is the 30 rows above the bar's top, 25 pixels wide. It ends before the
        // top row, so the bar itself is not counted.
        for (int y = top.y - 30; y < top.y; ++y)
            for (int x = top.x - 12; x <= top.x + 12; ++x) {
                framed += canvas.at(x, y) == RGB(0, 0, 255);
                white += canvas.at(x, y) == RGB(255, 255, 255);
            }
        EXPECT_GT(framed, 20) << "marker over bin " << m.point;
        EXPECT_GT(white, 20) << "marker over bin " << m.point;
    }
}

// The reduced scatter (one series of many points) paints the picture of
// the same points drawn whole (as many short series of the same colour,
// which are not reduced).
TEST(ScatterPicture, ReducedPointsPaintThePictureOfAllPoints)
{
    // 60000 points in series of 200 make 300 short series, against one long series; kPoints must
    // stay a multiple of kShort, or points would be missing from the second picture.
    constexpr int kPoints = 60000, kShort = 200, kW = 320, kH = 240;
    std::vector<double> x(kPoints), y(kPoints);
    uint32_t s = 12345;
    for (int i = 0; i < kPoints; ++i) {
        // The generator starts from a fixed number and wraps at 32 bits, so every run draws the
        // same points. Its upper 24 bits over 2^24 give a number from 0 to below 1.
        s = s * 1664525u + 1013904223u;
        x[static_cast<size_t>(i)] = (s >> 8) / 16777216.0 * 100.0;
        s = s * 1664525u + 1013904223u;
        // Dense in the middle, sparse at the edges.
        y[static_cast<size_t>(i)] = std::pow((s >> 8) / 16777216.0, 3.0) * 50.0;
    }
    // Draws all the points, split into series of perSeries, with a control of its own and returns
    // the pixels. Everything but the split must be equal between the two calls, or the pictures
    // would differ for another reason.
    auto picture = [&](int perSeries) {
        chrt::ChartControl c(false);
        c.scatter = true;
        c.dataLayout = 2;
        // A legend would list 300 series in one picture and one in the other, and so change the
        // plot's size.
        c.legendShown = false;
        const int n = kPoints / perSeries;
        c.SetSeriesCount(n);
        for (int k = 0; k < n; ++k) {
            c.SetSeries(k, &x[static_cast<size_t>(k * perSeries)], &y[static_cast<size_t>(k * perSeries)], perSeries);
            // The colour is set for each series, since different series would otherwise not have
            // to share one.
            c.looks[static_cast<size_t>(k)].style1[1] = static_cast<int>(RGB(0, 0, 200));
        }
        Canvas canvas(kW, kH);
        canvas.paint(c);
        return canvas.pixels();
    };
    const std::vector<uint32_t> reduced = picture(kPoints), whole = picture(kShort);
    EXPECT_EQ(reduced, whole);
    long inked = 0;
    // The mask drops the unused top byte of the pixel; 0x0000C8 is the colour RGB(0, 0, 200) as
    // the picture stores it.
    for (uint32_t p : reduced)
        inked += (p & 0xFFFFFF) == 0x0000C8;
    // Two blank pictures would be equal too, so a good number of coloured pixels is required as
    // well.
    EXPECT_GT(inked, 1000);
}

} // namespace content
