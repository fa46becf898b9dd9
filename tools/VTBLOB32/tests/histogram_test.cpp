// The measurement histogram and the scattergram: the bin rule on its own,
// then both windows inside the program over images of drawn rectangles whose
// areas and centroids are known, read through the plot callbacks the graph
// calls (GraphHistoProc, GraphScatterProc), the statements the windows
// record, the report items' names and choices, and the two macro commands
// from BASIC macros run headless.
#include "batch_run.h"
#include "engine_fixture.h"
#include "histogram.h"
#include "oracle_fixture.h"

#include "ksedit.h"
#include "ksgrph32.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace histogramtest {

using enginetest::Box;
using enginetest::boxes;

// These numbers go straight into the record's xMeasurement and yMeasurement, and the tests find
// the same numbers as item data in the windows' combo boxes.
constexpr int kArea = OPXBLB_M_AREA;
constexpr int kCentreX = OPXBLB_M_CENTRX;
constexpr int kCentreY = OPXBLB_M_CENTRY;
constexpr int kClass = OPXBLB_M_CLASS;
// The three names are compared byte for byte with text read from the combo boxes, the graph labels
// and the report item names, so the encoding of these literals has to match what the program
// returns.
constexpr const char* kAreaName = "面積";
constexpr const char* kCentreXName = "重心X座標";
constexpr const char* kCentreYName = "重心Y座標";

using Plot = LONG(CALLBACK*)(LONG, HGRPLOT, GrPlotRequest*);

// ---- The bin rule ------------------------------------------------------------------------

// The rule written as intervals: with w = (max - min) / (bins - 1), bin k
// holds [min + k w, min + (k + 1) w); bin 0 also holds (min - w, min), since
// the bin number is truncated toward zero.  Below that a value goes to bin 0
// and from bin `bins` on to the last bin, unless the range is restricted.
std::vector<LONG> intervalCounts(const std::vector<double>& values, int bins, double min, double max, bool restricted)
{
    std::vector<LONG> out(static_cast<size_t>(bins), 0);
    // Dividing by bins - 1 makes the last bin start at max instead of ending there: 0..90 in 10
    // bins gives w = 10, and 90 opens bin 9. At least 2 bins are therefore needed, and the callers
    // here pass finite values.
    const double w = (max - min) / (bins - 1);
    for (double v : values) {
        int bin = -1;
        // Both comparisons are strict because truncation toward zero sends the whole open stretch
        // from -1 to 1 to bin 0. For 20..30 in 5 bins, 17.6 is above 17.5 and counts, while 17.5
        // itself would already be bin -1.
        if (v > min - w && v < min + w)
            bin = 0;
        // The bin < 0 test ends the search at the first match and skips it when bin 0 has already
        // taken the value.
        for (int k = 1; k < bins && bin < 0; ++k)
            if (v >= min + k * w && v < min + (k + 1) * w)
                bin = k;
        // What is still unplaced lies a full bin width below min, or at max + w and beyond.
        // Restricted counting leaves bin at -1, so the value is not counted at all and the sum of
        // the bins can be smaller than the number of values.
        if (bin < 0 && !restricted)
            bin = v < min ? 0 : bins - 1;
        if (bin >= 0)
            ++out[static_cast<size_t>(bin)];
    }
    return out;
}

// One row of the bin rule table. counts must have exactly bins entries, since it is compared as a
// whole vector, and its largest entry is also the expected return value of binCounts.
struct BinCase {
    const char* name;
    std::vector<double> values;
    int bins;
    double min, max;
    bool restricted;
    std::vector<LONG> counts;
};

// ---- The tool in the program -------------------------------------------------------------

class GraphWindows : public enginetest::CountTool {
protected:
    // A fatal failure in the base SetUp leaves only that function, so it is asked for explicitly
    // before module is used for the lookups below.
    void SetUp() override
    {
        CountTool::SetUp();
        if (HasFatalFailure())
            return;
        // The entry table gives access to the window handles, the plots and the bin rule inside
        // the module, and h stays null when SetUp stops before this point. TearDown relies on
        // that.
        h = enginetest::testEntries<blob::HistogramEntries>(module, "BlobHistogramEntries");
        ASSERT_NE(h, nullptr);
        // The callbacks are fetched by their exported names, so the tests call the same functions
        // that the graph calls. The cast is unchecked: Plot has to keep the signature and calling
        // convention of the exports.
        histo = reinterpret_cast<Plot>(GetProcAddress(module, "GraphHistoProc"));
        scatter = reinterpret_cast<Plot>(GetProcAddress(module, "GraphScatterProc"));
        ASSERT_NE(histo, nullptr);
        ASSERT_NE(scatter, nullptr);
        // The dialog procedures are not called directly. These two checks just make sure that they
        // are exported under these names.
        ASSERT_NE(GetProcAddress(module, "dlgBlobHisto"), nullptr);
        ASSERT_NE(GetProcAddress(module, "dlgBlobScatter"), nullptr);
    }

    // GoogleTest runs this even after a fatal failure in SetUp, hence the test of h. The windows
    // are destroyed before the base fixture takes down what they were opened on.
    void TearDown() override
    {
        if (h) {
            for (HWND w : {h->histogramWindow(), h->scattergramWindow()})
                if (w)
                    DestroyWindow(w);
        }
        CountTool::TearDown();
    }

    // The rectangles of value 200 on a 0 background, counted.
    blob::CountState* countBoxes(const std::vector<Box>& list, int width = 400, int height = 400)
    {
        // The checks here are EXPECT because ASSERT cannot be used in a function that returns a
        // value. A failed count may therefore hand back null, and each caller asserts on the
        // pointer before using it.
        openImage(width, height, IMC_GRAY, boxes(list, 0));
        EXPECT_EQ(e->countObjects(-1, -1), 0);
        blob::CountState* r = record();
        EXPECT_NE(r, nullptr);
        return r;
    }

    // Rectangles w x h in cells of 40 pixels, one a cell, row by row.
    static std::vector<Box> cells(const std::vector<std::pair<int, int>>& sizes)
    {
        std::vector<Box> list;
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Nine cells make a row, so index 9 starts the second row at left 4, top 44. The gap
            // between cells keeps the rectangles apart, which holds as long as no side comes near
            // 40 pixels; touching ones would no longer be separate objects.
            const int left = int(i % 9) * 40 + 4, top = int(i / 9) * 40 + 4;
            // Box edges are inclusive, hence the - 1: a width of 10 at left 4 covers columns 4 to
            // 13, has its centre at 8.5 and contributes 10 to the area factor.
            list.push_back({left, top, left + sizes[i].first - 1, top + sizes[i].second - 1, 200});
        }
        return list;
    }

    static GrPlotRequest ask(Plot proc, HGRPLOT plot, LONG code)
    {
        GrPlotRequest r {};
        // The ranges and the count start with values no test expects, so a field the callback
        // leaves untouched shows up as -77 or 123 and is not mistaken for a real 0. The data
        // pointers start as null through the braces.
        r.xMin = r.xMax = r.yMin = r.yMax = -77;
        r.y2Min = r.y2Max = -77;
        r.count = 123;
        // The callback takes the request code first and the plot second, the reverse of this
        // helper's parameters.
        proc(code, plot, &r);
        return r;
    }

    // The number of points is split over two fields. The low half goes through uint16_t so that it
    // cannot extend its sign into the high half: countHigh 1 with count 2 makes 65538.
    static LONG points(const GrPlotRequest& r) { return LONG(uint16_t(r.count)) | (LONG(r.countHigh) << 16); }

    static std::vector<LONG> storedCounts(const GrPlotRequest& r)
    {
        std::vector<LONG> out;
        // Any other layout yields an empty vector, so the caller's comparison fails instead of
        // reading memory with the wrong element size.
        if (r.y.type != GR_ULONG || !r.y.base || r.y.stride != 4)
            return out;
        const auto* p = static_cast<const unsigned char*>(r.y.base) + r.y.offset;
        for (LONG i = 0; i < points(r); ++i) {
            uint32_t v = 0;
            // Copying the bytes avoids any assumption about the alignment of base plus offset. The
            // fixed 4 agrees with the stride tested above.
            std::memcpy(&v, p + size_t(i) * 4, 4);
            out.push_back(LONG(v));
        }
        return out;
    }

    // The histogram's counts as the graph's paint asks for them.
    std::vector<LONG> histogramCounts(GrPlotRequest* range = nullptr)
    {
        // The range request goes out before the data request. Changes made to the record since the
        // last call are picked up here without any message to the window, which several tests
        // depend on.
        const GrPlotRequest first = ask(histo, h->histogramPlot(), GRQ_RANGE);
        if (range)
            *range = first;
        return storedCounts(ask(histo, h->histogramPlot(), GRQ_DATA));
    }

    std::string title(HGRGRAPH graph, LONG code = GRC_TITLE)
    {
        // The buffer is zeroed, so a refused request gives an empty string besides the failed
        // expectation.
        char text[200] = {};
        EXPECT_TRUE(h->graphText(graph, code, text, sizeof text));
        return text;
    }

    static std::string comboText(HWND dialog, int id)
    {
        // CB_GETCURSEL gives -1 when nothing is selected, and the result is then an empty string.
        // CB_GETLBTEXT has no length argument, so the entry has to fit into the 256 bytes.
        const LRESULT at = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
        char text[256] = {};
        if (at >= 0)
            SendDlgItemMessage(dialog, id, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(text));
        return text;
    }

    static std::vector<LONG> comboIds(HWND dialog, int id)
    {
        std::vector<LONG> ids;
        // The vector keeps the order of the list, so a position in it is also the index to hand to
        // CB_SETCURSEL. An error count of -1 gives an empty vector.
        const LRESULT n = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            ids.push_back(LONG(SendDlgItemMessage(dialog, id, CB_GETITEMDATA, WPARAM(i), 0)));
        return ids;
    }

    // Takes over the block: the text is copied while the memory is locked, then the block is
    // freed, so a handle may be passed here just once. A null handle becomes a visible marker that
    // matches no expected name.
    static std::string globalText(HGLOBAL block)
    {
        if (!block)
            return "(none)";
        const char* p = static_cast<const char*>(GlobalLock(block));
        std::string s = p ? p : "";
        GlobalUnlock(block);
        GlobalFree(block);
        return s;
    }

    // The pointers are filled in SetUp anew for each test, because GoogleTest builds a fresh
    // fixture object per test.
    const blob::HistogramEntries* h = nullptr;
    Plot histo = nullptr;
    Plot scatter = nullptr;
};

// Ten objects: three of area 4, seven of area 100.
std::vector<std::pair<int, int>> threeAndSeven()
{
    // Laid out by cells, the three small squares and six large ones fill the first row and the
    // tenth starts the second row. With areas 4 to 100 the small ones fall in the first bin and
    // the large ones in the last, whatever the number of bins from 2 up.
    std::vector<std::pair<int, int>> s(3, {2, 2});
    s.insert(s.end(), 7, {10, 10});
    return s;
}

// ---- Tests -------------------------------------------------------------------------------

TEST_F(GraphWindows, BinRuleTruncatesTowardZeroAndKeepsOrDropsWhatLiesOutside)
{
    // Each row can be worked out by hand. In the first, w = 10, so 45 gives 4.5 and lands in bin
    // 4, and 89.9 gives 8.99 and stays in bin 8. In the third, w = 1 and -1 is exactly bin -1, so
    // it reaches bin 0 by the rule for values below the range and not by truncation.
    const std::vector<BinCase> cases = {
        {"ten bins over 0..90: 90 in bin 9, 85 in bin 8", {0, 9.9, 10, 45, 85, 89.9, 90}, 10, 0, 90, false,
            {2, 1, 0, 0, 1, 0, 0, 0, 2, 1}},
        // Class range 20..30, 5 bins: w = 2.5.  17.6 and 19 lie within one
        // bin width below 20 and go to bin 0; 17.4 and 10 lie further below
        // and are dropped, as are 33 and 40 beyond the last bin (which holds
        // 30 up to 32.5).
        {"class range 20..30 with 5 bins", {10, 17.4, 17.6, 19, 20, 21, 23, 26, 29, 30, 31, 33, 40}, 5, 20, 30, true,
            {4, 1, 1, 1, 2}},
        {"unrestricted: below and above go to the first and last bins", {-50, -1, 0, 5, 10, 11, 1000}, 11, 0, 10, false,
            {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3}},
        {"an empty interval puts everything in bin 0", {7, 7, 7}, 4, 7, 7, false, {3, 0, 0, 0}},
        {"not-a-number is dropped, infinity goes to the last bin", {NAN, INFINITY, -INFINITY, 1}, 3, 0, 2, false,
            {1, 1, 1}},
        {"restricted infinities are dropped", {NAN, INFINITY, -INFINITY, 1}, 3, 0, 2, true, {0, 1, 0}},
    };
    for (const BinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The output starts at -1, so a bin that binCounts forgets to zero would show up in the
        // comparison.
        std::vector<LONG> out(static_cast<size_t>(c.bins), -1);
        const LONG largest
            = h->binCounts(c.values.data(), c.values.size(), c.bins, c.min, c.max, c.restricted, out.data());
        EXPECT_EQ(out, c.counts);
        // The return value is the height of the tallest bin, not the number of values counted.
        EXPECT_EQ(largest, *std::max_element(c.counts.begin(), c.counts.end()));
    }
    // The two refusals are kept apart: first no bins but a valid output, then a valid bin count
    // but no output. Each has to give -1 by itself.
    LONG one = -1;
    EXPECT_EQ(h->binCounts(nullptr, 0, 0, 0, 1, false, &one), -1);
    EXPECT_EQ(h->binCounts(nullptr, 0, 1, 0, 1, false, nullptr), -1);
}

TEST_F(GraphWindows, BinCountsAgreeWithTheRuleWrittenAsIntervals)
{
    // The fixed seed repeats the same bins and ranges on each run, so a failing round can be
    // looked up by its number.
    std::mt19937 rng(33);
    for (int round = 0; round < 40; ++round) {
        // The bin count runs from 2 to 100, which keeps bins - 1 above zero in the interval form.
        const int bins = 2 + int(rng() % 99);
        // The remainder is made an int before 1000 is taken off; in the generator's unsigned type
        // the subtraction would wrap instead of going negative.
        const double min = double(int(rng() % 2000) - 1000) / 7.0;
        // The added 1 keeps the interval from being empty. That case has a row of its own in the
        // table of the test before.
        const double max = min + 1 + double(rng() % 5000) / 3.0;
        const bool restricted = round % 2 == 1;
        // The values reach 30 percent of the range beyond both ends. From 5 bins on, a bin is at
        // most 25 percent wide, so some values can lie more than one bin outside, where restricted
        // and unrestricted counting differ.
        std::uniform_real_distribution<double> spread(min - (max - min) * 0.3, max + (max - min) * 0.3);
        std::vector<double> values(500);
        for (double& v : values)
            v = spread(rng);
        std::vector<LONG> out(static_cast<size_t>(bins));
        h->binCounts(values.data(), values.size(), bins, min, max, restricted, out.data());
        EXPECT_EQ(out, intervalCounts(values, bins, min, max, restricted)) << "round " << round;
    }
}

TEST_F(GraphWindows, HistogramOfCountedAreasFeedsTheGraphBinsRangeAndLabel)
{
    blob::CountState* r = countBoxes(cells({{2, 2}, {2, 2}, {2, 2}, {5, 5}, {6, 6}, {10, 10}}));
    ASSERT_NE(r, nullptr);
    // The measurement and the bin count are set before the window opens, since the opening
    // statement that is recorded has to carry them.
    r->xMeasurement = kArea;
    r->histBins = 10;
    h->openHistogram();
    HWND w = h->histogramWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(e->tool().histogram, w);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowHistogram(BLBM_AREA, 10, 1)"));
    EXPECT_EQ(comboText(w, 1702), kAreaName);

    GrPlotRequest range {};
    const std::vector<LONG> counts = histogramCounts(&range);
    // Areas 4, 4, 4, 25, 36, 100 over 4..100 in 10 bins (w = 96 / 9).
    EXPECT_EQ(counts, intervalCounts({4, 4, 4, 25, 36, 100}, 10, 4, 100, false));
    // Worked with w = 96 / 9: 25 is 1.97 widths above 4 and goes to bin 1. 36 sits exactly on the
    // lower edge of bin 3, because 4 + 3 * 96 / 9 = 36, so it also guards against a rounding slip
    // at an edge. 100 opens bin 9.
    EXPECT_EQ(counts, (std::vector<LONG> {3, 1, 0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(points(range), 10);
    // No class range is set, so the x axis spans the smallest to the largest measured area.
    EXPECT_DOUBLE_EQ(range.xMin, 4);
    EXPECT_DOUBLE_EQ(range.xMax, 100);
    EXPECT_DOUBLE_EQ(range.yMin, 0);
    EXPECT_DOUBLE_EQ(range.yMax, 3);
    // The second y axis is not used, but its range must still be written as 0, since ask filled it
    // with -77.
    EXPECT_DOUBLE_EQ(range.y2Min, 0);
    EXPECT_DOUBLE_EQ(range.y2Max, 0);
    const GrPlotRequest data = ask(histo, h->histogramPlot(), GRQ_DATA);
    // The x values are not stored: the graph gets a start and a step and derives them. Ten points
    // from 4 in steps of 96 / 9 end at 100.
    EXPECT_EQ(data.x.type, uint32_t(GR_COMPUTED | GR_DOUBLE));
    EXPECT_DOUBLE_EQ(data.x.start, 4);
    EXPECT_DOUBLE_EQ(data.x.step, 96.0 / 9);
    EXPECT_EQ(data.y2.base, nullptr);
    EXPECT_EQ(data.y2.type, 0u);
    EXPECT_EQ(title(h->histogramGraph(), GRC_XLABEL), kAreaName);
    // A largest count of 3 asks for 3 y tick intervals.
    EXPECT_EQ(h->graphTicks(h->histogramGraph(), GR_AXIS_Y), 3);

    // Copy graph puts the graph's picture on the clipboard.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptying the clipboard first makes sure that a picture found afterwards comes from the
    // command. It must be closed again before the command is sent, because another window cannot
    // open it in the meantime.
    EmptyClipboard();
    CloseClipboard();
    // SendMessage returns after the window has handled the command, so the clipboard can be looked
    // at straight away.
    SendMessage(w, WM_COMMAND, 7005, 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
}

TEST_F(GraphWindows, YTicksFollowTheLargestCountBelowSevenAndReturnToSeven)
{
    blob::CountState* r = countBoxes(cells(threeAndSeven()));
    ASSERT_NE(r, nullptr);
    r->xMeasurement = kArea;
    r->histBins = 10;
    h->openHistogram();
    ASSERT_NE(h->histogramWindow(), nullptr);
    EXPECT_EQ(histogramCounts(), (std::vector<LONG> {3, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
    // The interval count follows the largest bin, here 7, so that the axis is labelled with whole
    // numbers of objects.
    EXPECT_EQ(h->graphTicks(h->histogramGraph(), GR_AXIS_Y), 7);
    // Class range 0..50 leaves the three small ones: largest 3.
    r->classRange[0] = 0;
    // 0..50 in 5 bins makes w = 12.5. Area 4 falls in bin 0, and 100 would be bin 8, past the
    // last, so a class range drops it instead of adding it to bin 4.
    r->classRange[1] = 50;
    r->histBins = 5;
    EXPECT_EQ(histogramCounts(), (std::vector<LONG> {3, 0, 0, 0, 0}));
    EXPECT_EQ(h->graphTicks(h->histogramGraph(), GR_AXIS_Y), 3);
    // Back to all objects: the axis does not keep the 3 intervals.
    r->classRange[0] = r->classRange[1] = 0;
    // A class range with both ends 0 means no restriction, so the seven large objects are counted
    // again.
    r->histBins = 10;
    EXPECT_EQ(histogramCounts(), (std::vector<LONG> {3, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(h->graphTicks(h->histogramGraph(), GR_AXIS_Y), 7);
}

TEST_F(GraphWindows, ClassRangeCountsOnlyWhatTruncatesIntoTheBins)
{
    // Areas 16 (4 x 4), 18 (3 x 6), 20 (4 x 5), 25, 30 (5 x 6), 36, 49 over
    // the class range 20..30 with 5 bins (w = 2.5): 16 lies more than one
    // bin width below and 36, 49 beyond the last bin.
    blob::CountState* r = countBoxes(cells({{4, 4}, {3, 6}, {4, 5}, {5, 5}, {5, 6}, {6, 6}, {7, 7}}));
    ASSERT_NE(r, nullptr);
    r->xMeasurement = kArea;
    r->histBins = 5;
    h->openHistogram();
    ASSERT_NE(h->histogramWindow(), nullptr);
    // The bounds are written straight into the open window's record, and the next request has to
    // use them.
    r->classRange[0] = 20;
    r->classRange[1] = 30;
    GrPlotRequest range {};
    // 18 is 0.8 widths below 20 and truncates into bin 0 beside 20 itself. 25 gives bin 2, and 30
    // gives bin 4.
    EXPECT_EQ(histogramCounts(&range), (std::vector<LONG> {2, 0, 1, 0, 1}));
    // The axis shows the chosen class range and not the measured areas, which run from 16 to 49.
    EXPECT_DOUBLE_EQ(range.xMin, 20);
    EXPECT_DOUBLE_EQ(range.xMax, 30);
    EXPECT_DOUBLE_EQ(range.yMax, 2);
}

TEST_F(GraphWindows, ACacheLeftForOtherBinsOrAnotherMeasurementIsComputedAgain)
{
    blob::CountState* r = countBoxes(cells(threeAndSeven()));
    ASSERT_NE(r, nullptr);
    r->xMeasurement = kArea;
    // Two bins make w the whole range of 96, so 4 lies in bin 0 and 100 opens bin 1. This leaves a
    // cached block of two counts for the next step.
    r->histBins = 2;
    h->openHistogram();
    ASSERT_NE(h->histogramWindow(), nullptr);
    EXPECT_EQ(histogramCounts(), (std::vector<LONG> {3, 7}));
    // Changed behind the window's back: 40 bins are not read from a block of 2.
    r->histBins = 40;
    const std::vector<LONG> counts = histogramCounts();
    // The size is asserted before front and back are used, because a refused layout would give an
    // empty vector.
    ASSERT_EQ(counts.size(), 40u);
    EXPECT_EQ(counts.front(), 3);
    EXPECT_EQ(counts.back(), 7);
    // The x centroids of the ten objects, one a cell of 40 pixels.
    r->xMeasurement = kCentreX;
    // The bin count and the measurement change together, so neither the old counts nor the old
    // range may be reused.
    r->histBins = 9;
    GrPlotRequest range {};
    const std::vector<LONG> byX = histogramCounts(&range);
    EXPECT_DOUBLE_EQ(range.xMin, 4.5);
    // The ninth object is 10 wide and starts at 8 * 40 + 4 = 324, so its centre is 328.5. The
    // tenth is back in the first column at 8.5, which is not the minimum: the 2 wide first object
    // has its centre at 4.5.
    EXPECT_DOUBLE_EQ(range.xMax, 8 * 40 + 4 + 4.5);
    EXPECT_EQ(byX,
        intervalCounts({4.5, 44.5, 84.5, 124 + 4.5, 164 + 4.5, 204 + 4.5, 244 + 4.5, 284 + 4.5, 328.5, 8.5}, 9, 4.5,
            328.5, false));
}

TEST_F(GraphWindows, CountsAreGivenWithTheWindowClosedAndFollowEveryChange)
{
    blob::CountState* r = countBoxes(cells(threeAndSeven()));
    ASSERT_NE(r, nullptr);
    // The returned pointer carries no length, so n has to equal the histBins in force at the call.
    // The counts are copied at once because a later call may replace the block.
    const auto read = [&](size_t n) {
        const LONG* p = h->histogramCounts(*r);
        return p ? std::vector<LONG>(p, p + n) : std::vector<LONG> {};
    };
    r->xMeasurement = kArea;
    r->histBins = 2;
    EXPECT_EQ(read(2), (std::vector<LONG> {3, 7}));
    // The pointer handed out is the record's own cache, so callers do not own it, and asking again
    // with unchanged settings gives the same block.
    EXPECT_EQ(r->histCounts, h->histogramCounts(*r));
    r->histBins = 10;
    EXPECT_EQ(read(10), (std::vector<LONG> {3, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
    r->classRange[0] = 0;
    r->classRange[1] = 50;
    r->histBins = 5;
    EXPECT_EQ(read(5), (std::vector<LONG> {3, 0, 0, 0, 0}));
    // Each row spoils one setting and leaves the other valid, so a null result can be put down to
    // that one setting.
    struct Bad {
        const char* name;
        LONG measurement, bins;
    };
    for (const Bad& b : {Bad {"measurement 56", 56, 5}, Bad {"measurement -1", -1, 5}, Bad {"no bins", kArea, 0},
             Bad {"negative bins", kArea, -3}}) {
        SCOPED_TRACE(b.name);
        r->xMeasurement = b.measurement;
        r->histBins = b.bins;
        // A refused setting gives null, although a valid block was computed just before; stale
        // counts must not be returned.
        EXPECT_EQ(h->histogramCounts(*r), nullptr);
    }
    // Opening and closing the window: the class range and its counts go.
    r->xMeasurement = kArea;
    r->histBins = 5;
    h->openHistogram();
    ASSERT_NE(h->histogramWindow(), nullptr);
    ASSERT_NE(h->histogramCounts(*r), nullptr);
    // DestroyWindow handles the destruction before it returns, so the record can be checked on the
    // next line.
    DestroyWindow(h->histogramWindow());
    EXPECT_EQ(r->classRange[0], 0.0f);
    EXPECT_EQ(r->classRange[1], 0.0f);
    EXPECT_EQ(r->histCounts, nullptr);
    // Without the class range the 5 bins span 4..100 with w = 24, and the seven large objects are
    // back in the last bin. The counts are computed anew although the window is gone.
    EXPECT_EQ(read(5), (std::vector<LONG> {3, 0, 0, 0, 7}));
}

TEST_F(GraphWindows, ChoosingClassTakesTheClassCountAsBinsAndStatementsAreRecorded)
{
    // Class has to be enabled before the objects are counted, so that the combo box offers it and
    // the search for its entry below succeeds.
    defaults().measEnabled[kClass] = 1;
    blob::CountState* r = countBoxes(cells({{4, 4}, {5, 5}, {6, 6}}));
    ASSERT_NE(r, nullptr);
    r->xMeasurement = kArea;
    r->histBins = 10;
    // The class count differs from the 10 bins, so the switch to 4 bins further down can only come
    // from choosing class.
    r->classCount = 4;
    r->classRange[0] = 1;
    r->classRange[1] = 3;
    h->openHistogram();
    HWND w = h->histogramWindow();
    ASSERT_NE(w, nullptr);
    const std::vector<LONG> ids = comboIds(w, 1702);
    const auto at = std::find(ids.begin(), ids.end(), kClass);
    ASSERT_NE(at, ids.end());
    ResetStatementBuffer();
    SendDlgItemMessage(w, 1702, CB_SETCURSEL, WPARAM(at - ids.begin()), 0);
    // CB_SETCURSEL does not notify the parent window, so the test sends the CBN_SELCHANGE that a
    // user's choice would cause.
    SendMessage(w, WM_COMMAND, MAKEWPARAM(1702, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(w, 1702)));
    EXPECT_EQ(r->xMeasurement, kClass);
    EXPECT_EQ(r->histBins, 4);
    // The edit control hands its value over as a double through the pointer, even for a whole bin
    // count. Checking it shows that the control follows the record.
    double shown = 0;
    SendDlgItemMessage(w, 1703, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown, 4.0);
    // The old range 1..3 was set under the area measurement and is cleared when another
    // measurement is chosen.
    EXPECT_EQ(r->classRange[0], 0.0f);
    EXPECT_EQ(r->classRange[1], 0.0f);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowHistogram(BLBM_CLASS, 4, 1)"));
    EXPECT_EQ(points(ask(histo, h->histogramPlot(), GRQ_RANGE)), 4);

    // The bins edit: its value (truncated) becomes the bin count.
    ResetStatementBuffer();
    const double seven = 7.9;
    // Setting the value alone is not the end of an edit. The notification below makes the window
    // read the control, where 7.9 becomes 7 bins.
    SendDlgItemMessage(w, 1703, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&seven));
    SendMessage(w, WM_COMMAND, MAKEWPARAM(1703, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(w, 1703)));
    EXPECT_EQ(r->histBins, 7);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowHistogram(BLBM_CLASS, 7, 1)"));

    // Closing: the class range is cleared and the closing statement recorded.
    r->classRange[0] = 2;
    r->classRange[1] = 5;
    ResetStatementBuffer();
    // The window is closed through its own command here, not by DestroyWindow, and both the entry
    // table and the tool must forget the handle.
    SendMessage(w, WM_COMMAND, 9999, 0);
    EXPECT_EQ(h->histogramWindow(), nullptr);
    EXPECT_EQ(e->tool().histogram, nullptr);
    EXPECT_EQ(r->classRange[0], 0.0f);
    EXPECT_EQ(r->classRange[1], 0.0f);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowHistogram(0, 0, 0)"));
}

TEST_F(GraphWindows, WithoutCountedObjectsNothingOpensAndTheCallbacksGiveNoPoints)
{
    openSquare(); // not counted
    h->openHistogram();
    h->openScattergram();
    EXPECT_EQ(h->histogramWindow(), nullptr);
    EXPECT_EQ(h->scattergramWindow(), nullptr);
    EXPECT_EQ(RecordedText(), "");
    // Both callbacks are called with no plot at all, and for both requests. They have to answer
    // with zero points in place of the 123 that ask put there, and leave the data pointers null.
    for (Plot proc : {histo, scatter})
        for (LONG code : {GRQ_RANGE, GRQ_DATA}) {
            const GrPlotRequest r = ask(proc, nullptr, code);
            EXPECT_EQ(points(r), 0);
            EXPECT_EQ(r.x.base, nullptr);
            EXPECT_EQ(r.y.base, nullptr);
            EXPECT_DOUBLE_EQ(r.y2Min, 0);
            EXPECT_DOUBLE_EQ(r.y2Max, 0);
        }
    const GrPlotRequest r = ask(histo, nullptr, GRQ_RANGE);
    // With nothing to show, the histogram still reports 0..1 on both axes, so the graph does not
    // get an axis of zero length.
    EXPECT_DOUBLE_EQ(r.xMin, 0);
    EXPECT_DOUBLE_EQ(r.xMax, 1);
    EXPECT_DOUBLE_EQ(r.yMin, 0);
    EXPECT_DOUBLE_EQ(r.yMax, 1);
}

// Rectangles of random sizes at random places, one a cell of 40 pixels.
std::vector<Box> randomBoxes(unsigned seed, int count)
{
    // Each draw stands in its own initializer and these are evaluated in order, so a seed stands
    // for one fixed list.
    std::mt19937 rng(seed);
    std::vector<Box> list;
    for (int i = 0; i < count; ++i) {
        // Sides run from 2 to 26, so 37 - w below is at least 11 and never zero as a divisor.
        const int w = 2 + int(rng() % 25), hgt = 2 + int(rng() % 25);
        // A box stays within offsets 2 to 37 of its cell: with w = 26 the largest shift is 10,
        // giving 12 to 37. At least four background pixels remain between neighbours, so each box
        // is counted as one object.
        const int left = (i % 9) * 40 + 2 + int(rng() % (37 - w)), top = (i / 9) * 40 + 2 + int(rng() % (37 - hgt));
        list.push_back({left, top, left + w - 1, top + hgt - 1, 200});
    }
    return list;
}

TEST_F(GraphWindows, ScattergramPairsAndCorrelationAgreeWithNumpy)
{
    // Sixty boxes take seven rows of cells, 280 pixels, and fit into the default image of 400 by
    // 400.
    const std::vector<Box> list = randomBoxes(7, 60);
    blob::CountState* r = countBoxes(list);
    ASSERT_NE(r, nullptr);
    r->xMeasurement = kArea;
    r->yMeasurement = kCentreX;
    h->openScattergram();
    HWND w = h->scattergramWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(e->tool().scattergram, w);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowScattergram(BLBM_AREA, BLBM_CENTRX, 1)"));
    EXPECT_EQ(title(h->scattergramGraph(), GRC_XLABEL), kAreaName);
    EXPECT_EQ(title(h->scattergramGraph(), GRC_YLABEL), kCentreXName);

    const GrPlotRequest range = ask(scatter, h->scattergramPlot(), GRQ_RANGE);
    const GrPlotRequest data = ask(scatter, h->scattergramPlot(), GRQ_DATA);
    ASSERT_EQ(points(data), LONG(list.size()));
    // Unlike the histogram, both axes are stored arrays of doubles. The types are asserted because
    // the loop below reads the pointers as such, and the strides must be 8 for plain indexing to
    // be right.
    ASSERT_EQ(data.x.type, uint32_t(GR_DOUBLE));
    ASSERT_EQ(data.y.type, uint32_t(GR_DOUBLE));
    EXPECT_EQ(data.x.stride, 8);
    EXPECT_EQ(data.y.stride, 8);
    std::vector<std::pair<double, double>> got, want;
    for (LONG i = 0; i < points(data); ++i)
        got.emplace_back(static_cast<const double*>(data.x.base)[i], static_cast<const double*>(data.y.base)[i]);
    std::ostringstream xs, ys;
    for (const Box& b : list) {
        // The expected pair comes from the drawn edges, which are inclusive: hence the + 1 for the
        // sides and the plain mean of left and right for the centre.
        const double area = double(b.right - b.left + 1) * (b.bottom - b.top + 1);
        const double cx = (b.left + b.right) / 2.0;
        want.emplace_back(area, cx);
        // These are whole or half numbers below 1000, so the stream's default six digits write
        // them exactly. The trailing comma is allowed in a Python list.
        xs << area << ',';
        ys << cx << ',';
    }
    // The order in which the objects were counted is not part of the check, so both lists are
    // sorted before they are compared as pairs.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // After sorting, x is ascending, so the ends of the list give its range. y is in no such order
    // and needs the scan below.
    EXPECT_DOUBLE_EQ(range.xMin, want.front().first);
    EXPECT_DOUBLE_EQ(range.xMax, want.back().first);
    double ylo = 1e9, yhi = -1e9;
    for (const auto& p : want) {
        ylo = std::min(ylo, p.second);
        yhi = std::max(yhi, p.second);
    }
    EXPECT_DOUBLE_EQ(range.yMin, ylo);
    EXPECT_DOUBLE_EQ(range.yMax, yhi);

    // The title's figure is r squared of the pairs.
    const std::string head = "相関係数： ";
    const std::string t = title(h->scattergramGraph());
    // rfind with position 0 tests for a prefix. It is asserted because substr and stod below need
    // the text that follows it.
    ASSERT_EQ(t.rfind(head, 0), 0u) << t;
    const double figure = std::stod(t.substr(head.size()));
    int status = 0;
    const std::string py = "/usr/bin/python3 -c 'import numpy as np; x=np.array([" + xs.str() + "]); y=np.array(["
        + ys.str() + "]); print(repr(np.corrcoef(x, y)[0, 1] ** 2))'";
    const std::string answer = oracle::capture(py, status);
    // A failing Python call skips the comparison with numpy. The pairs, ranges and labels have
    // been checked by then.
    if (status != 0)
        GTEST_SKIP() << "numpy is not installed";
    const double numpyFigure = std::stod(answer);
    // A figure of exactly zero would let the tolerance below accept any tiny value, so the sample
    // has to show some correlation.
    EXPECT_GT(numpyFigure, 0.0);
    // The tolerance has an absolute and a relative part, since the figure has been through a
    // printed title and has lost digits.
    EXPECT_NEAR(figure, numpyFigure, 1e-6 + numpyFigure * 1e-6) << t;
}

TEST_F(GraphWindows, ScattergramTitlesForProportionalAndConstantMeasurements)
{
    // On the diagonal: the x and y centroids are equal, r squared is 1.
    std::vector<Box> diagonal;
    for (int i = 0; i < 8; ++i)
        diagonal.push_back({i * 45 + 3, i * 45 + 3, i * 45 + 3 + i % 4 + 2, i * 45 + 3 + i % 4 + 2, 200});
    blob::CountState* r = countBoxes(diagonal);
    ASSERT_NE(r, nullptr);
    r->xMeasurement = kCentreX;
    r->yMeasurement = kCentreY;
    h->openScattergram();
    ASSERT_NE(h->scattergramWindow(), nullptr);
    // The answer is dropped; the request is made so that the callback has run over the current
    // pairs before the title is read.
    ask(scatter, h->scattergramPlot(), GRQ_RANGE);
    EXPECT_EQ(title(h->scattergramGraph()), "相関係数： 1");

    // Every object in one row of equal heights: the y centroids do not vary.
    r->xMeasurement = kArea;
    r->yMeasurement = kCentreY;
    // The window is closed before a new image is counted, and the second count's own record then
    // gets its measurements set separately.
    DestroyWindow(h->scattergramWindow());
    std::vector<Box> row;
    // Widths run from 2 to 9 so that the areas vary, while rows 100 to 105 give each object the
    // same y centroid of 102.5.
    for (int i = 0; i < 8; ++i)
        row.push_back({i * 45 + 3, 100, i * 45 + 3 + i + 1, 105, 200});
    blob::CountState* flat = countBoxes(row);
    ASSERT_NE(flat, nullptr);
    flat->xMeasurement = kArea;
    flat->yMeasurement = kCentreY;
    h->openScattergram();
    ASSERT_NE(h->scattergramWindow(), nullptr);
    const GrPlotRequest range = ask(scatter, h->scattergramPlot(), GRQ_RANGE);
    // The points are still delivered; it is just the figure that is missing. With no spread in y,
    // r squared would be 0 divided by 0, and the title is a single blank.
    EXPECT_EQ(points(range), 8);
    EXPECT_EQ(title(h->scattergramGraph()), " ");
}

TEST_F(GraphWindows, TheSameMeasurementForXAndYMovesYToTheNextEntry)
{
    blob::CountState* r = countBoxes(cells({{4, 4}, {5, 5}, {6, 7}}));
    ASSERT_NE(r, nullptr);
    // The enabled measurements: AREA, CENTRX, CENTRY, DENSITY.
    for (bool last : {false, true}) {
        SCOPED_TRACE(last ? "the last entry wraps to the first" : "the next entry");
        // Both passes first open the window with area twice, because the order of the entries is
        // read from the open combo boxes.
        r->xMeasurement = kArea;
        r->yMeasurement = kArea;
        h->openScattergram();
        HWND w = h->scattergramWindow();
        ASSERT_NE(w, nullptr);
        const std::vector<LONG> ids = comboIds(w, 1804);
        ASSERT_EQ(ids.size(), 4u);
        // Both boxes offer the same entries in the same order. That makes the next entry for y
        // well defined.
        EXPECT_EQ(comboIds(w, 1801), ids);
        std::vector<LONG> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<LONG> {kArea, kCentreX, kCentreY, OPXBLB_M_DENSITY}));
        if (last) {
            DestroyWindow(w);
            // Now both axes hold the last entry. The window was destroyed first, since the clash
            // is resolved on opening.
            r->xMeasurement = r->yMeasurement = ids.back();
            ResetStatementBuffer();
            h->openScattergram();
            w = h->scattergramWindow();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(r->xMeasurement, ids.back());
            EXPECT_EQ(r->yMeasurement, ids.front());
        } else {
            const size_t at = size_t(std::find(ids.begin(), ids.end(), kArea) - ids.begin());
            EXPECT_EQ(r->xMeasurement, kArea);
            // The modulo repeats the wrap the window has to do: after the last position comes 0.
            EXPECT_EQ(r->yMeasurement, ids[(at + 1) % ids.size()]);
        }
        // The choice shown in the y box must have moved along with the record, not just the record
        // itself.
        EXPECT_EQ(SendDlgItemMessage(w, 1801, CB_GETITEMDATA, SendDlgItemMessage(w, 1801, CB_GETCURSEL, 0, 0), 0),
            r->yMeasurement);
        ResetStatementBuffer();
        // Destroying the window directly also records the closing statement. The buffer was reset
        // so that it holds nothing else, and the next pass starts with no window open.
        DestroyWindow(w);
        EXPECT_EQ(h->scattergramWindow(), nullptr);
        EXPECT_EQ(RecordedText(), statement("VtBlbShowScattergram(0, 0, 0)"));
    }
}

TEST_F(GraphWindows, ReportItemsNameTheChoiceAndSwitchItWhileRendered)
{
    blob::CountState* r = countBoxes(cells({{4, 4}, {5, 5}, {6, 7}}));
    ASSERT_NE(r, nullptr);
    r->xMeasurement = kArea;
    r->yMeasurement = kCentreX;
    EXPECT_EQ(h->histogramReportItem("BlbDistr"), nullptr); // closed
    h->openHistogram();
    h->openScattergram();
    ASSERT_NE(h->histogramWindow(), nullptr);
    ASSERT_NE(h->scattergramWindow(), nullptr);
    EXPECT_EQ(globalText(h->histogramItemName()), std::string("BlbDistr ") + kAreaName);
    EXPECT_EQ(globalText(h->scatterItemName()), std::string("BlbScatter ") + kAreaName + ";" + kCentreXName);

    // during is the x measurement expected between the call with a name and the call with null.
    struct Item {
        const char* name;
        LONG during;
    };
    const std::vector<Item> items = {
        {"BlbDistr 重心Y座標", kCentreY},
        {"BlbDistr", kArea},
        {"BlbDistr Chart", kArea},
        {"BlbDistr ｸﾗｽ", kArea}, // not enabled
        {"BlbDistr no such name", kArea},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        // A known and enabled name after the blank switches the measurement. No name, an unknown
        // one or a disabled one leaves area in place, and the graph is returned in each case.
        EXPECT_EQ(h->histogramReportItem(item.name), h->histogramGraph());
        EXPECT_EQ(r->xMeasurement, item.during);
        if (item.during != kArea) {
            // The histogram's label is read after a range request, so that the callback has worked
            // with the switched measurement.
            ask(histo, h->histogramPlot(), GRQ_RANGE);
            EXPECT_EQ(title(h->histogramGraph(), GRC_XLABEL), kCentreYName);
        }
        // The call with null ends the rendering and restores the user's choice. It must be
        // harmless, too, after a name that switched nothing.
        EXPECT_EQ(h->histogramReportItem(nullptr), h->histogramGraph());
        EXPECT_EQ(r->xMeasurement, kArea);
    }

    // The scattergram's item name carries x and y in this order, separated by a semicolon. Here y
    // becomes area, so a swapped or half finished switch would be noticed.
    const std::string both = std::string("BlbScatter ") + kCentreYName + ";" + kAreaName;
    EXPECT_EQ(h->scatterReportItem(both.c_str()), h->scattergramGraph());
    EXPECT_EQ(r->xMeasurement, kCentreY);
    EXPECT_EQ(r->yMeasurement, kArea);
    EXPECT_EQ(title(h->scattergramGraph(), GRC_XLABEL), kCentreYName);
    EXPECT_EQ(h->scatterReportItem(nullptr), h->scattergramGraph());
    EXPECT_EQ(r->xMeasurement, kArea);
    EXPECT_EQ(r->yMeasurement, kCentreX);
    EXPECT_EQ(title(h->scattergramGraph(), GRC_XLABEL), kAreaName);
    EXPECT_EQ(h->scatterReportItem("BlbScatter Chart"), h->scattergramGraph());
    EXPECT_EQ(r->xMeasurement, kArea);
    EXPECT_EQ(r->yMeasurement, kCentreX);
    h->scatterReportItem(nullptr);
}

TEST_F(GraphWindows, ACountRefreshesTheOpenHistogram)
{
    openImage(400, 400, IMC_GRAY, boxes(cells({{4, 4}, {5, 5}})));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState* r = record();
    ASSERT_NE(r, nullptr);
    r->xMeasurement = kArea;
    // Two squares of 16 and 25 pixels make w = 9 with two bins, so each bin holds one.
    r->histBins = 2;
    h->openHistogram();
    ASSERT_NE(h->histogramWindow(), nullptr);
    EXPECT_EQ(histogramCounts(), (std::vector<LONG> {1, 1}));
    // Counting again with the low bound raised past the first square's
    // pixels of 200 leaves nothing; the window's cache goes with the count.
    const CORIMG image = images.back();
    // The open image is rewritten in place with a third square of 36 pixels, and the window stays
    // open through the new count.
    enginetest::writePixels(image, 400, 400, IMC_GRAY, boxes(cells({{4, 4}, {5, 5}, {6, 6}})));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // The record is fetched again after counting, since the old pointer need not be the current
    // one, and the measurement and bins are set again on it.
    r = record();
    ASSERT_NE(r, nullptr);
    r->xMeasurement = kArea;
    r->histBins = 2;
    // This is checked before any request goes out, because the request would fill the cache again.
    EXPECT_EQ(r->histCounts, nullptr);
    // Areas 16, 25 and 36 with two bins make w = 20: 25 is 0.45 widths up and stays in bin 0, and
    // 36 opens bin 1.
    EXPECT_EQ(histogramCounts(), (std::vector<LONG> {2, 1}));
}

// ---- Macro commands ----------------------------------------------------------------------

struct MacroCase {
    const char* name;
    // BASIC lines, each ended with a carriage return and line feed, as they are pasted between the
    // Sub and End Sub lines.
    std::string body;
    // The exact text the case prints, with plain line feeds and without the case's own heading.
    std::string out;
};

// Every case in a Sub of its own, in order, in one headless run; compares
// what each prints.
void runCases(const std::vector<MacroCase>& cases)
{
    // Draws two separate rectangles of value 200 on 0, one of 10 by 10 and one of 4 by 6 pixels.
    // The argument decides whether they are also counted; if so, the output starts with count 2,
    // which the expected text has to include.
    std::string script = "Sub Square(ByVal counted As Integer)\r\n"
                         " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                         " Dim row(0 To 63) As Integer\r\n"
                         " r = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
                         " whole(2) = 64: whole(3) = 64\r\n"
                         " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                         " For y = 0 To 63\r\n"
                         "  For x = 0 To 63\r\n"
                         "   row(x) = 0\r\n"
                         "   If x >= 20 And x <= 29 And y >= 20 And y <= 29 Then row(x) = 200\r\n"
                         "   If x >= 40 And x <= 43 And y >= 40 And y <= 45 Then row(x) = 200\r\n"
                         "  Next x\r\n"
                         "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                         " Next y\r\n"
                         " r = VtDocCloseVri(h)\r\n"
                         " If counted Then\r\n"
                         "  r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
                         "  r = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
                         "  r = VtBlbEnableMeas(BLBM_ALL, 1)\r\n"
                         "  r = VtBlbSetRange(100, 255)\r\n"
                         "  Show \"count\", VtBlbCount()\r\n"
                         " End If\r\n"
                         "End Sub\r\n";
    std::string main = "Sub Main()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        // The Subs are named by index, so a case name may hold blanks or signs that are not
        // allowed in a BASIC name.
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n Print \"[" + std::string(cases[i].name) + "]\"\r\n" + cases[i].body
            + "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("Main", script + main + "End Sub\r\n");
    // A bad exit status does not stop the check, so the sections printed before a failure are
    // still compared.
    EXPECT_EQ(o.status, 0) << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The heading marks where a case's output starts. Case names must differ, or the search
        // would find the wrong section.
        const std::string head = "[" + std::string(cases[i].name) + "]\n";
        const size_t from = o.out.find(head);
        ASSERT_NE(from, std::string::npos) << o.out << o.err;
        // A section ends at the next case's heading, or at the end of the output for the last
        // case. If the next heading is missing, the section runs to the end and the comparison
        // fails there.
        const size_t next
            = i + 1 < cases.size() ? o.out.find("[" + std::string(cases[i + 1].name) + "]\n", from) : std::string::npos;
        const size_t to = next == std::string::npos ? o.out.size() : next;
        EXPECT_EQ(o.out.substr(from + head.size(), to - from - head.size()), cases[i].out) << o.err;
    }
}

TEST(HistogramMacroCommands, GoodTooSmallAndWrongArguments)
{
    // The order matters because the cases share one run: the first needs a program without an
    // image, the second an image that is not counted. The expected codes are -6 without an image,
    // -10 without a count and -7 for an argument out of range. Bins are accepted from 2 to 100,
    // closing gives 0 even with nothing open, and the same measurement for both axes is no error.
    runCases({
        {"no image",
            " Show \"histogram\", VtBlbShowHistogram(BLBM_AREA, 10, 1)\r\n"
            " Show \"scattergram\", VtBlbShowScattergram(BLBM_AREA, BLBM_ASPECT, 1)\r\n"
            " Show \"close histogram\", VtBlbShowHistogram(0, 0, 0)\r\n"
            " Show \"close scattergram\", VtBlbShowScattergram(0, 0, 0)\r\n",
            "histogram -6\nscattergram -6\nclose histogram 0\nclose scattergram 0\n"},
        {"image not counted",
            " Square 0\r\n"
            " Show \"histogram\", VtBlbShowHistogram(BLBM_AREA, 10, 1)\r\n"
            " Show \"scattergram\", VtBlbShowScattergram(BLBM_AREA, BLBM_ASPECT, 1)\r\n",
            "histogram -10\nscattergram -10\n"},
        {"counted",
            " Square 1\r\n"
            " Show \"histogram\", VtBlbShowHistogram(BLBM_AREA, 10, 1)\r\n"
            " Show \"again\", VtBlbShowHistogram(BLBM_CENTRX, 2, 1)\r\n"
            " Show \"most bins\", VtBlbShowHistogram(BLBM_AREA, 100, 1)\r\n"
            " Show \"one bin\", VtBlbShowHistogram(BLBM_AREA, 1, 1)\r\n"
            " Show \"no bins\", VtBlbShowHistogram(BLBM_AREA, 0, 1)\r\n"
            " Show \"101 bins\", VtBlbShowHistogram(BLBM_AREA, 101, 1)\r\n"
            " Show \"measurement 56\", VtBlbShowHistogram(56, 10, 1)\r\n"
            " Show \"measurement -1\", VtBlbShowHistogram(-1, 10, 1)\r\n"
            " Show \"close\", VtBlbShowHistogram(0, 0, 0)\r\n"
            " Show \"close again\", VtBlbShowHistogram(0, 0, 0)\r\n"
            " Show \"show 2 closes\", VtBlbShowHistogram(BLBM_AREA, 10, 2)\r\n"
            " Show \"scattergram\", VtBlbShowScattergram(BLBM_AREA, BLBM_ASPECT, 1)\r\n"
            " Show \"same twice\", VtBlbShowScattergram(BLBM_AREA, BLBM_AREA, 1)\r\n"
            " Show \"x 56\", VtBlbShowScattergram(56, BLBM_AREA, 1)\r\n"
            " Show \"y -1\", VtBlbShowScattergram(BLBM_AREA, -1, 1)\r\n"
            " Show \"close scattergram\", VtBlbShowScattergram(0, 0, 0)\r\n",
            "count 2\nhistogram 0\nagain 0\nmost bins 0\none bin -7\nno bins -7\n101 bins -7\nmeasurement 56 -7\n"
            "measurement -1 -7\nclose 0\nclose again 0\nshow 2 closes 0\nscattergram 0\nsame twice 0\nx 56 -7\n"
            "y -1 -7\nclose scattergram 0\n"},
    });
}

} // namespace histogramtest
