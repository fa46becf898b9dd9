// The profile page offscreen as a child of the main frame: the profile of
// the current sampler (against the numpy oracle) with its derivatives when
// "caliper.dbg" is in the current folder, the y range by the options, the
// labels at the edges, the axis titles, the chart emptied without a
// sampler, and the chart keeping its margins when the page is resized.
#include "page_fixture.h"
#include "profile_oracle.h"
#include "profilechart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace clprtest {
namespace {

// Holds one profile page per test. chart() and the page's methods dereference the page pointer, so
// make() has to run first in a test; the reference chart() returns belongs to that page.
class ProfilePageTest : public CaliperPage {
protected:
    void TearDown() override
    {
        // The page was made from the fixture's task and its window is a child of the main frame,
        // so it is destroyed before the base class takes its own setup down.
        page.reset();
        CaliperPage::TearDown();
    }
    const clpr::ProfileChart& chart() const { return clpr::ShownProfileChart(*page); }
    HWND make()
    {
        page = clpr::MakeProfilePage(*task);
        return makePage(*page);
    }

    std::unique_ptr<clpr::ProfilePage> page;
};

// Seventeen significant digits carry a double through text unchanged, so the oracle works on the
// exact readings. A space leads the numbers, which lets the result follow a keyword directly:
// "deriv" with 1 and 2.5 becomes "deriv 1 2.5".
std::string numbers(const std::vector<double>& v)
{
    std::string s;
    char b[40];
    for (double x : v) {
        std::snprintf(b, sizeof b, " %.17g", x);
        s += b;
    }
    return s;
}

// A difference in length ends only this helper, not the calling test, and keeps the loop from
// indexing past the shorter list. An oracle answer of "none" arrives as NaN and fails the
// comparison, since NaN is near nothing.
void expectNear(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << "at " << i;
}

TEST_F(ProfilePageTest, TheSeriesIsTheProfileAlongTheCurrentSampler)
{
    struct Case {
        int x0, y0, x1, y1, thickness, smoothing;
    };
    const Case cases[] = {
        {5, 7, 50, 30, 1, 1},   // slanted, no smoothing
        {2, 40, 60, 3, 3, 1},   // three readings across
        {0, 10, 63, 10, 1, 9},  // smoothed with nine taps
        {40, 2, 70, 44, 2, 39}, // leaving the image on the right
    };
    ASSERT_NE(make(), nullptr);
    int index = 0;
    for (const Case& c : cases) {
        // The trace shows the index before it is raised, so trace 0 belongs to the sampler named
        // L1.
        SCOPED_TRACE(index);
        // Both options are set before the sampler is drawn and its profile recomputed, so the two
        // steps see the values of this case.
        task->thickness = c.thickness;
        task->smoothing = c.smoothing;
        ASSERT_GE(drawLine(("L" + std::to_string(++index)).c_str(), c.x0, c.y0, c.x1, c.y1), 0);
        page->RecomputeProfiles(true);
        std::string why;
        const auto read
            = AskProfileOracle({"read " + std::to_string(kImageWidth) + " " + std::to_string(kImageHeight) + " "
                                   + std::to_string(c.x0) + " " + std::to_string(c.y0) + " " + std::to_string(c.x1)
                                   + " " + std::to_string(c.y1) + " " + std::to_string(c.thickness) + " 0"},
                why);
        ASSERT_TRUE(why.empty()) << why;
        // The expected profile takes two runs: the raw readings along the line first, then those
        // readings smoothed. Indexing read[0] is sound because an empty `why` means one question
        // got one answer line.
        const auto smooth = AskProfileOracle({"smooth " + std::to_string(c.smoothing) + numbers(read[0])}, why);
        ASSERT_TRUE(why.empty()) << why;
        ASSERT_EQ(chart().series.size(), 1u);
        EXPECT_EQ(chart().name, "L" + std::to_string(index));
        expectNear(chart().series[0], smooth[0]);
        ASSERT_EQ(chart().x.size(), smooth[0].size());
        // The x values count readings, not pixels or distance: 0, 1, 2 and so on, for slanted
        // lines too.
        for (size_t i = 0; i < chart().x.size(); ++i)
            EXPECT_DOUBLE_EQ(chart().x[i], static_cast<double>(i));
    }
}

TEST_F(ProfilePageTest, TheDebugFileAddsTheTwoDerivatives)
{
    // The current folder is shared by the whole process, so it is kept here and put back before
    // the scratch folder is removed.
    const std::filesystem::path before = std::filesystem::current_path();
    char folder[] = "/tmp/clpr-dbg-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::filesystem::current_path(folder);
    ASSERT_NE(make(), nullptr);
    ASSERT_EQ(drawLine("L1", 3, 4, 60, 40), 0);

    page->RecomputeProfiles(true);
    EXPECT_EQ(chart().series.size(), 1u);

    // The file is closed without a byte written: its presence alone switches the derivatives on.
    // The page already exists at this point, and the recompute after the removal drops them again,
    // so the file is looked for at recompute time.
    std::FILE* f = std::fopen("caliper.dbg", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    page->RecomputeProfiles(true);
    ASSERT_EQ(chart().series.size(), 3u);
    std::string why;
    // The question is built from the series on the chart. One line answers with both derivatives
    // end to end: for 5 readings it holds 10 numbers, the first 5 for series 1 and the last 5 for
    // series 2.
    const auto d = AskProfileOracle({"deriv" + numbers(chart().series[0])}, why);
    ASSERT_TRUE(why.empty()) << why;
    const size_t n = chart().series[0].size();
    ASSERT_EQ(d[0].size(), 2 * n);
    expectNear(chart().series[1], std::vector<double>(d[0].begin(), d[0].begin() + static_cast<std::ptrdiff_t>(n)));
    expectNear(chart().series[2], std::vector<double>(d[0].begin() + static_cast<std::ptrdiff_t>(n), d[0].end()));

    std::filesystem::remove("caliper.dbg");
    page->RecomputeProfiles(true);
    EXPECT_EQ(chart().series.size(), 1u);
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

TEST_F(ProfilePageTest, TheYRangeFollowsTheScalingAndTheCalibrationOptions)
{
    struct Case {
        int autoScale, applyICal;
        double intensity[2], calibrated[2];
        double low, high;
    };
    // The lower bound is the smaller end of the range in use, and the upper one lies 1% of the
    // span above the larger end. For 300 and 100 that is 100 and 300 + 0.01 * 200 = 302; for 0 and
    // 255 it is 255 + 2.55 = 257.55.
    const Case cases[] = {
        {0, 0, {0, 255}, {10, 20}, 0, 257.55},   // an 8-bit image
        {0, 1, {0, 255}, {300, 100}, 100, 302},  // a calibrated range upside down
        {0, 1, {0, 255}, {-50, 50}, -50, 51},    // calibrated below zero
        {0, 0, {0, 65535}, {0, 1}, 0, 66190.35}, // the raw range when not applied
        {0, 0, {255, 0}, {0, 1}, 0, 257.55},     // swapped raw range
    };
    ASSERT_NE(make(), nullptr);
    ASSERT_EQ(drawLine("L1", 3, 4, 60, 40), 0);
    task->refreshAll(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        task->autoScale = c.autoScale;
        task->applyICal = c.applyICal;
        // The ranges are written straight into the sampler after refreshAll, and Refresh then has
        // to take them as they stand. Both are set in each case, so using the wrong one shows in
        // the bounds.
        current()->intensityRange = {c.intensity[0], c.intensity[1]};
        current()->profileRange = {c.calibrated[0], c.calibrated[1]};
        page->Refresh();
        EXPECT_FALSE(chart().autoScale);
        EXPECT_DOUBLE_EQ(chart().yLow, c.low);
        EXPECT_NEAR(chart().yHigh, c.high, 1e-9);
    }
    task->autoScale = 1;
    page->Refresh();
    EXPECT_TRUE(chart().autoScale);
}

TEST_F(ProfilePageTest, EachEdgeHasALabelInItsDetectorsColour)
{
    ASSERT_NE(make(), nullptr);
    ASSERT_EQ(drawLine("L1", 3, 4, 60, 40), 0);
    task->refreshAll(true);
    clpr::Sampler& s = *current();
    clpr::EdgeDetector b;
    b.name = "edge";
    b.label = "B";
    b.color = 0x00C000;
    clpr::EdgeDetector c = b;
    c.label = "C";
    c.color = 0xFF0000;
    s.detectors = {b, c};
    // One list of edge positions per detector, in the order of the detectors: three for B, one for
    // C.
    s.edges = {{3.7, 10.2, 20.9}, {0.0}};
    struct Case {
        int showLabel, showNumber;
        std::vector<std::string> texts;
    };
    // Numbering starts again at 1 with each detector, hence C1 after B3. With the labels off the
    // number option alone shows nothing.
    const Case cases[] = {
        {1, 0, {"B", "B", "B", "C"}},
        {1, 1, {"B1", "B2", "B3", "C1"}},
        {0, 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.showLabel * 10 + k.showNumber);
        task->showLabel = k.showLabel;
        task->showNumber = k.showNumber;
        page->Refresh();
        ASSERT_EQ(chart().labels.size(), k.texts.size());
        // A label sits on the whole reading below its edge: 3.7 gives 3 and 20.9 gives 20, so the
        // position is cut off, not rounded.
        const int points[] = {3, 10, 20, 0};
        const uint32_t colours[] = {0x00C000, 0x00C000, 0x00C000, 0xFF0000};
        for (size_t i = 0; i < k.texts.size(); ++i) {
            EXPECT_EQ(chart().labels[i].text, k.texts[i]);
            EXPECT_EQ(chart().labels[i].point, points[i]);
            EXPECT_EQ(chart().labels[i].colour, colours[i]);
        }
    }
}

TEST_F(ProfilePageTest, TheAxesAreTitledAndTheFontsFollowTheCharacterSet)
{
    ASSERT_NE(make(), nullptr);
    ASSERT_EQ(drawLine("L1", 3, 4, 60, 40), 0);
    task->refreshAll(true);
    for (int applied : {0, 1}) {
        // The image has no spatial calibration: pixels either way.
        task->applySCal = applied;
        page->Refresh();
        EXPECT_EQ(chart().xTitle, "Distance (Pixels)");
        EXPECT_EQ(chart().yTitle, "Intensity");
    }
    // Each entry is a face name and a size joined by a comma. Character sets 134 and 136 share one
    // face, and 0 and 1 share another.
    const struct {
        int charset;
        const char *small, *large;
    } fonts[] = {{128, "MS PGothic,9", "MS PGothic,10"}, {134, "SimSun,9", "SimSun,10"}, {136, "SimSun,9", "SimSun,10"},
        {0, "Arial,8", "Arial,10"}, {1, "Arial,8", "Arial,10"}};
    for (const auto& f : fonts) {
        EXPECT_STREQ(clpr::ChartFontsFor(f.charset).small, f.small);
        EXPECT_STREQ(clpr::ChartFontsFor(f.charset).large, f.large);
    }
}

TEST_F(ProfilePageTest, WithoutACurrentSamplerTheChartStaysEmpty)
{
    ASSERT_NE(make(), nullptr);
    page->RecomputeProfiles(false);
    EXPECT_TRUE(chart().series.empty());
    ASSERT_EQ(drawLine("L1", 3, 4, 60, 40), 0);
    page->RecomputeProfiles(false);
    ASSERT_EQ(chart().series.size(), 1u);
    // Only the selection is cleared; the sampler itself is not removed. The chart held a series
    // just before, so this shows that it is emptied, name included, and not merely left unfilled.
    state()->selectedObject = nullptr;
    page->RecomputeProfiles(false);
    EXPECT_TRUE(chart().series.empty());
    EXPECT_TRUE(chart().name.empty());
}

TEST_F(ProfilePageTest, TheChartKeepsItsMarginsWhenThePageIsResized)
{
    const HWND window = make();
    ASSERT_NE(window, nullptr);
    const HWND chartWindow = GetDlgItem(window, 1031);
    ASSERT_NE(chartWindow, nullptr);
    // Gives the gaps between chart and page in the order left, top, right, bottom. GetWindowRect
    // answers in screen coordinates, so both corners are converted to the page's client area
    // before they are compared with its size.
    auto margins = [&] {
        RECT client {}, control {};
        GetClientRect(window, &client);
        GetWindowRect(chartWindow, &control);
        POINT corner {control.right, control.bottom};
        POINT topLeft {control.left, control.top};
        ScreenToClient(window, &corner);
        ScreenToClient(window, &topLeft);
        return std::vector<long> {topLeft.x, topLeft.y, client.right - corner.x, client.bottom - corner.y};
    };
    // The flags make the call ignore the position and the window order, so only the size changes.
    // The reference margins are taken after this first resize, which means both measurements
    // follow a resize.
    SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    const std::vector<long> first = margins();
    SetWindowPos(window, nullptr, 0, 0, 640, 420, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(margins(), first);
    RECT control {};
    GetWindowRect(chartWindow, &control);
    // Equal margins alone could hide a chart of no useful width; more than 500 is also wider than
    // the whole page was at 300, so the chart must have grown.
    EXPECT_GT(control.right - control.left, 500);
}

} // namespace
} // namespace clprtest
