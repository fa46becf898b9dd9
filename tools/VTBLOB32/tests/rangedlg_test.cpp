// The filter range dialog (150) opened from the measurement dialog's range
// button: the axis it chooses, the markers dragged with the mouse where the
// dialog shows them, the cumulative mode, Cancel, and the question before
// highlighting very many objects.
#include "measdlg_fixture.h"

#include <algorithm>
#include <map>

namespace {

using namespace measfx;

// Where the dialog shows its two markers: each is a magenta and a yellow
// line drawn in XOR mode, the yellow one 3 pixels right of the low marker
// and 2 right of the high one.  Found as columns that differ from their
// neighbours on both sides by yellow (0xFFFF00) over many rows.
struct RangeMarkers {
    int low = -1, high = -1; // marker x
    int top = -1, bottom = -1;
    bool found() const { return low >= 0 && high > low && bottom > top; }
    int y() const { return (top + bottom) / 2; }
};

RangeMarkers findRangeMarkers(HWND dialog)
{
    RangeMarkers m;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!vtsys::harness::windowImageBGRA(dialog, px, w, h))
        return m;
    std::map<int, std::vector<int>> rows; // column -> rows where it shows yellow
    for (int y = 0; y < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            const uint32_t p = px[at] & 0xFFFFFF;
            if ((p ^ (px[at - 1] & 0xFFFFFF)) == 0xFFFF00 && (p ^ (px[at + 1] & 0xFFFFFF)) == 0xFFFF00)
                rows[x].push_back(y);
        }
    std::vector<std::pair<size_t, int>> columns;
    for (const auto& [x, list] : rows)
        columns.push_back({list.size(), x});
    std::sort(columns.rbegin(), columns.rend());
    if (columns.size() < 2 || columns[1].first < 20)
        return m;
    const int a = std::min(columns[0].second, columns[1].second);
    const int b = std::max(columns[0].second, columns[1].second);
    m.low = a - 3;
    m.high = b - 2;
    const auto& list = rows[a];
    m.top = *std::min_element(list.begin(), list.end());
    m.bottom = *std::max_element(list.begin(), list.end()) - 5;
    return m;
}

void dragRangeMarker(HWND dialog, int fromX, int toX, int y)
{
    vtsys::harness::mouseMove(dialog, fromX, y);
    vtsys::harness::mouseDown(dialog, fromX, y);
    for (int step = 1; step <= 4; ++step)
        vtsys::harness::mouseMove(dialog, fromX + (toX - fromX) * step / 4, y, MK_LBUTTON);
    vtsys::harness::mouseUp(dialog, toX, y);
    vtsys::harness::pumpPending();
    UpdateWindow(dialog);
    vtsys::harness::pumpPending();
}

void setRangeField(HWND dialog, int id, double value)
{
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    vtsys::harness::pumpPending();
    UpdateWindow(dialog);
    vtsys::harness::pumpPending();
}

// The axis of values a..b: lower and upper bounds and the width of one of
// the 500 bins.
struct RangeAxis {
    double lower, upper, width;
};

RangeAxis rangeAxisOf(double minimum, double maximum)
{
    if (minimum == maximum)
        maximum = maximum == 0 ? 0.1 : maximum * 1.1;
    const double l = measAxisLower(minimum, maximum), u = measAxisUpper(minimum, maximum);
    return {l, u, (u - l) * 0.002};
}

class FilterRangeDialog : public MeasDialogFixture {
protected:
    // Opens the range dialog for `id` with the stored range [lo, hi] from
    // the measurement dialog, runs `act` in it, and closes the measurement
    // dialog after it.
    void openRange(int id, float lo, float hi, std::function<void(HWND)> act)
    {
        record->filterRange[id][0] = lo;
        record->filterRange[id][1] = hi;
        runMeasDialog(
            [&](HWND dialog) {
                measPickRow(dialog, kMeasFilterList, measRowOf(dialog, kMeasFilterList, id));
                measPress(dialog, kMeasSetRange);
                lowAfter = measField(dialog, kMeasLowEdit);
                highAfter = measField(dialog, kMeasHighEdit);
            },
            [&](HWND dialog) {
                rangeShown = true;
                act(dialog);
            });
    }

    bool rangeShown = false;
    double lowAfter = 0, highAfter = 0;
};

// Four squares of 10 x 10: every area is 100, so the axis runs from
// lower(100, 110) to upper(100, 110) and the markers dragged to the ends
// stand on its first bin and on its last.
TEST_F(FilterRangeDialog, EqualValuesGiveTheAxisOfTheValueAndATenthMore)
{
    ASSERT_NO_FATAL_FAILURE(openSquares(80, 60, {{5, 5, 10}, {30, 5, 10}, {5, 30, 10}, {30, 30, 10}}, {kMeasArea}));
    const RangeAxis axis = rangeAxisOf(100, 100);
    ASSERT_DOUBLE_EQ(axis.lower, 100);
    ASSERT_DOUBLE_EQ(axis.upper, 120);
    double lo = 0, hi = 0;
    int total = -1;
    openRange(kMeasArea, 105, 110, [&](HWND dialog) {
        total = measStaticNumber(dialog, kRangeTotal);
        const RangeMarkers m = findRangeMarkers(dialog);
        ASSERT_TRUE(m.found());
        dragRangeMarker(dialog, m.low, 0, m.y());
        const RangeMarkers after = findRangeMarkers(dialog);
        ASSERT_TRUE(after.found());
        dragRangeMarker(dialog, after.high, after.high + 400, after.y());
        lo = measField(dialog, kRangeMin);
        hi = measField(dialog, kRangeMax);
        EXPECT_EQ(measStaticNumber(dialog, kRangeIn), 4);
        EXPECT_EQ(measStaticNumber(dialog, kRangeOut), 0);
        measPress(dialog, IDOK);
    });
    ASSERT_TRUE(rangeShown);
    EXPECT_EQ(total, 4);
    EXPECT_NEAR(lo, axis.lower, 1e-9);
    EXPECT_NEAR(hi, axis.lower + 499 * axis.width, 1e-9);
    // OK hands the pair to the measurement dialog, which stores it.
    EXPECT_NEAR(lowAfter, axis.lower, 1e-4);
    EXPECT_NEAR(record->filterRange[kMeasArea][0], static_cast<float>(axis.lower), 1e-4);
    EXPECT_NEAR(record->filterRange[kMeasArea][1], static_cast<float>(axis.lower + 499 * axis.width), 1e-3);
    EXPECT_EQ(measCountOf(recorded(), "VtBlbSetFilterRange(BLBM_AREA, "), 1) << recorded();
}

// Squares without holes: all values 0 give the axis 0 .. 0.1.
TEST_F(FilterRangeDialog, AllValuesZeroGiveTheAxisZeroToATenth)
{
    ASSERT_NO_FATAL_FAILURE(openSquares(80, 60, {{5, 5, 10}, {30, 5, 6}}, {kMeasArea, kMeasHoles}));
    double lo = -1, hi = -1;
    openRange(kMeasHoles, 0.02f, 0.05f, [&](HWND dialog) {
        const RangeMarkers m = findRangeMarkers(dialog);
        ASSERT_TRUE(m.found());
        dragRangeMarker(dialog, m.low, 0, m.y());
        const RangeMarkers after = findRangeMarkers(dialog);
        ASSERT_TRUE(after.found());
        dragRangeMarker(dialog, after.high, after.high + 400, after.y());
        lo = measField(dialog, kRangeMin);
        hi = measField(dialog, kRangeMax);
        measPress(dialog, IDCANCEL);
    });
    ASSERT_TRUE(rangeShown);
    EXPECT_NEAR(lo, 0.0, 1e-12);
    EXPECT_NEAR(hi, 499 * 0.1 * 0.002, 1e-12);
}

// The low marker dragged past the high one stops on the bin below it.
TEST_F(FilterRangeDialog, TheLowMarkerStopsOneBinBelowTheHighMarker)
{
    ASSERT_NO_FATAL_FAILURE(openSquares(80, 60, {{5, 5, 10}, {30, 5, 6}, {5, 30, 8}}, {kMeasArea}));
    const RangeAxis axis = rangeAxisOf(36, 100);
    // The high marker's bin: the first k with hi <= L + k w.
    // Off the ticks, whose grid lines would hide the marker from findRangeMarkers.
    const double hiValue = 67;
    int highBin = 499;
    for (int k = 1; k <= 499; ++k)
        if (hiValue <= axis.lower + k * axis.width) {
            highBin = k;
            break;
        }
    double lo = 0, hi = 0;
    openRange(kMeasArea, 43, static_cast<float>(hiValue), [&](HWND dialog) {
        const RangeMarkers m = findRangeMarkers(dialog);
        ASSERT_TRUE(m.found());
        dragRangeMarker(dialog, m.low, m.high + 60, m.y());
        lo = measField(dialog, kRangeMin);
        hi = measField(dialog, kRangeMax);
        const RangeMarkers after = findRangeMarkers(dialog);
        // Two separate markers again, side by side.
        EXPECT_LE(after.high - after.low, 4);
        measPress(dialog, IDCANCEL);
    });
    EXPECT_NEAR(lo, axis.lower + (highBin - 1) * axis.width, 1e-9);
    EXPECT_DOUBLE_EQ(hi, hiValue);
}

// RangeMarkers closer than 10 pixels near the plot's left edge: a press between
// them takes the high marker, which the drag then moves.
TEST_F(FilterRangeDialog, APressOnCloseMarkersNearTheLeftEdgeTakesTheHighMarker)
{
    ASSERT_NO_FATAL_FAILURE(openSquares(80, 60, {{5, 5, 10}, {30, 5, 6}, {5, 30, 8}}, {kMeasArea}));
    const RangeAxis axis = rangeAxisOf(36, 100);
    double lo = 0, hi = 0;
    openRange(kMeasArea, 0, 1e9f, [&](HWND dialog) {
        // Far apart first, to see where the plot lies.
        const RangeMarkers wide = findRangeMarkers(dialog);
        ASSERT_TRUE(wide.found());
        setRangeField(dialog, kRangeMin, axis.lower);
        setRangeField(dialog, kRangeMax, axis.lower + axis.width / 2);
        dragRangeMarker(dialog, wide.low + 2, wide.low + 120, wide.y());
        lo = measField(dialog, kRangeMin);
        hi = measField(dialog, kRangeMax);
        measPress(dialog, IDCANCEL);
    });
    EXPECT_DOUBLE_EQ(lo, axis.lower);
    EXPECT_GT(hi, axis.lower + 100 * axis.width);
}

// Cancel takes back nothing it had given: the range and the record's flags
// stay as they were after dragging and toggling.
TEST_F(FilterRangeDialog, CancelKeepsTheRangeAndTheFlagsAfterDraggingAndToggling)
{
    ASSERT_NO_FATAL_FAILURE(openSquares(80, 60, {{5, 5, 10}, {30, 5, 6}, {5, 30, 8}}, {kMeasArea, kMeasBoxX}));
    record->cumulative = 0;
    record->displayFilled = 0;
    bool moved = false;
    openRange(kMeasArea, 40, 70, [&](HWND dialog) {
        const RangeMarkers m = findRangeMarkers(dialog);
        ASSERT_TRUE(m.found());
        dragRangeMarker(dialog, m.high, m.high + 80, m.y());
        moved = measField(dialog, kRangeMax) > 70;
        measToggle(dialog, kRangeCumulative);
        measToggle(dialog, kRangeFilled);
        measPress(dialog, kRangeAuto);
        measPress(dialog, IDCANCEL);
    });
    EXPECT_TRUE(moved);
    EXPECT_EQ(record->filterRange[kMeasArea][0], 40.0f);
    EXPECT_EQ(record->filterRange[kMeasArea][1], 70.0f);
    EXPECT_DOUBLE_EQ(lowAfter, 40.0);
    EXPECT_DOUBLE_EQ(highAfter, 70.0);
    EXPECT_EQ(record->cumulative, 0);
    EXPECT_EQ(record->displayFilled, 0);
    EXPECT_EQ(measCountOf(recorded(), "VtBlbSetFilterRange"), 0) << recorded();
}

TEST_F(FilterRangeDialog, OkHandsBackTheFlags)
{
    ASSERT_NO_FATAL_FAILURE(openSquares(80, 60, {{5, 5, 10}, {30, 5, 6}}, {kMeasArea}));
    openRange(kMeasArea, 40, 70, [&](HWND dialog) {
        measToggle(dialog, kRangeCumulative);
        measToggle(dialog, kRangeFilled);
        measPress(dialog, IDOK);
    });
    EXPECT_EQ(record->cumulative, 1);
    EXPECT_EQ(record->displayFilled, 1);
    // The interval came back unchanged: nothing to store or record.
    EXPECT_EQ(record->filterRange[kMeasArea][0], 40.0f);
    EXPECT_EQ(measCountOf(recorded(), "VtBlbSetFilterRange"), 0) << recorded();
}

// Cumulative applies the other enabled filters first: the squares narrower
// than the box-width range leave the histogram and the counts.
TEST_F(FilterRangeDialog, CumulativeHidesObjectsRejectedByAnotherEnabledFilter)
{
    ASSERT_NO_FATAL_FAILURE(
        openSquares(80, 60, {{5, 5, 10}, {30, 5, 6}, {5, 30, 8}, {30, 30, 4}, {50, 5, 12}}, {kMeasArea, kMeasBoxX}));
    record->filterRange[kMeasBoxX][0] = 7;
    record->filterRange[kMeasBoxX][1] = 11;
    int before = -1, after = -1, inAfter = -1, back = -1;
    std::string percent;
    openRange(kMeasArea, 0, 1e9f, [&](HWND dialog) {
        before = measStaticNumber(dialog, kRangeTotal);
        measToggle(dialog, kRangeCumulative);
        after = measStaticNumber(dialog, kRangeTotal);
        inAfter = measStaticNumber(dialog, kRangeIn);
        char text[32] = {};
        GetDlgItemText(dialog, kRangePercent, text, sizeof text);
        percent = text;
        measToggle(dialog, kRangeCumulative);
        back = measStaticNumber(dialog, kRangeTotal);
        measPress(dialog, IDCANCEL);
    });
    EXPECT_EQ(before, 5);
    EXPECT_EQ(after, 2); // the 10 x 10 and the 8 x 8 squares
    EXPECT_EQ(inAfter, 2);
    EXPECT_EQ(percent, "100%");
    EXPECT_EQ(back, 5);
}

// Auto trims the sparse tails: with three areas of 100 and single areas of
// 36 and 144 the axis is 30 .. 230 (bins of 0.4), the tallest bar 3 makes
// the count axis 5, and bins holding one object beside empty ones are cut,
// leaving the bin of 100 and the one above it.
TEST_F(FilterRangeDialog, AutoKeepsTheDenseBinsAndCutsTheSparseTails)
{
    ASSERT_NO_FATAL_FAILURE(
        openSquares(90, 60, {{2, 2, 10}, {20, 2, 10}, {40, 2, 10}, {2, 30, 6}, {20, 30, 12}}, {kMeasArea}));
    double lo = 0, hi = 0;
    int in = -1, out = -1;
    std::string percent;
    openRange(kMeasArea, 0, 1e9f, [&](HWND dialog) {
        measPress(dialog, kRangeAuto);
        lo = measField(dialog, kRangeMin);
        hi = measField(dialog, kRangeMax);
        in = measStaticNumber(dialog, kRangeIn);
        out = measStaticNumber(dialog, kRangeOut);
        char text[32] = {};
        GetDlgItemText(dialog, kRangePercent, text, sizeof text);
        percent = text;
        measPress(dialog, IDCANCEL);
    });
    EXPECT_NEAR(lo, 100.0, 1e-9);
    EXPECT_NEAR(hi, 100.4, 1e-9);
    EXPECT_EQ(in, 3);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(percent, "60%");
}

TEST_F(FilterRangeDialog, ResetBringsBackTheRangeItOpenedWith)
{
    ASSERT_NO_FATAL_FAILURE(openSquares(80, 60, {{5, 5, 10}, {30, 5, 6}, {5, 30, 8}}, {kMeasArea}));
    double lo = 0, hi = 0;
    openRange(kMeasArea, 40, 70, [&](HWND dialog) {
        measPress(dialog, kRangeAuto);
        measPress(dialog, kRangeReset);
        lo = measField(dialog, kRangeMin);
        hi = measField(dialog, kRangeMax);
        measPress(dialog, IDCANCEL);
    });
    EXPECT_DOUBLE_EQ(lo, 40);
    EXPECT_DOUBLE_EQ(hi, 70);
}

// The image window shows the objects while the dialog is open: those inside
// the interval in the range colour, the others in black; outlined, or filled
// with Display filled.
TEST_F(FilterRangeDialog, TheImageShowsInRangeObjectsInTheRangeColourOutlinedOrFilled)
{
    ASSERT_NO_FATAL_FAILURE(openSquares(80, 60, {{10, 10, 10}, {40, 10, 6}}, {kMeasArea}));
    // Image points to window points as the program converts them: the
    // top-left corners and the centre of the large square.
    POINT at[3] = {{10, 10}, {40, 10}, {14, 14}};
    POINT shown[3] = {};
    PointListRequest convert {view, at, shown, 3};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&convert));
    const auto colourAt = [&](int i) {
        UpdateWindow(view);
        vtsys::harness::pumpPending();
        return vtsys::harness::readPixel(view, shown[i].x, shown[i].y);
    };
    COLORREF large = 0, small = 0, centre = 0, centreFilled = 0, smallFilled = 0;
    openRange(kMeasArea, 50, 200, [&](HWND dialog) {
        large = colourAt(0);
        small = colourAt(1);
        centre = colourAt(2);
        measToggle(dialog, kRangeFilled);
        centreFilled = colourAt(2);
        smallFilled = colourAt(1);
        measPress(dialog, IDCANCEL);
    });
    ASSERT_TRUE(rangeShown);
    EXPECT_EQ(large, RGB(255, 0, 0));
    EXPECT_EQ(small, RGB(0, 0, 0));
    EXPECT_EQ(centre, RGB(255, 255, 255)); // outlines leave the inside as the image shows it
    EXPECT_EQ(centreFilled, RGB(255, 0, 0));
    EXPECT_EQ(smallFilled, RGB(0, 0, 0));
}

// More than 500 objects in view: the user is asked first, and Cancel opens
// nothing.
TEST_F(FilterRangeDialog, MoreThanFiveHundredVisibleObjectsAskFirstAndCancelOpensNothing)
{
    std::vector<MeasSquare> dots;
    for (int y = 1; y < 80; y += 3)
        for (int x = 1; x < 100; x += 3)
            dots.push_back({x, y, 1});
    ASSERT_NO_FATAL_FAILURE(openSquares(100, 80, dots, {kMeasArea}));
    std::vector<std::string> asked;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        asked.push_back(box.caption + "|" + box.text);
        return IDCANCEL;
    });
    openRange(kMeasArea, 0, 1e9f, [&](HWND dialog) { measPress(dialog, IDOK); });
    EXPECT_FALSE(rangeShown);
    ASSERT_EQ(asked.size(), 1u);
    const std::string expected = "測定ﾚﾝｼﾞを編集します|" + std::to_string(dots.size()) + " 個のｵﾌﾞｼﾞｪｸﾄ";
    EXPECT_EQ(asked[0].rfind(expected, 0), 0u) << asked[0];
    EXPECT_EQ(record->filterRange[kMeasArea][1], 1e9f);
    EXPECT_EQ(measCountOf(recorded(), "VtBlbSetFilterRange"), 0) << recorded();
}

} // namespace
