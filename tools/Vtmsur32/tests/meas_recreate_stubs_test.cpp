// The re-creation where it rests on the mouse tools, the derived features
// and the routing: best-fit features from stored fit points, the tools
// armed step by step, derived features made at a cancel, the selection
// arrow at the end, and the program's exit refused meanwhile.
#include "recreate_kit.h"

#include "vtproto/toolproto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace recreatetest;
using namespace vtmsur;

using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

// A best-fit circle stores no coordinates and no parent ids; its sources come from the run of fit
// point templates just before it, in template order.
TEST_F(RecreationInProgram, ThreeFitPointsThenABestFitCircleGiveTheCircleThroughThem)
{
    const std::vector<int> a = {40, 50}, b = {100, 30}, c = {90, 110};
    s->templates = {Template(kKindBestFitPoint, 1, "Rim 1", a), Template(kKindBestFitPoint, 2, "Rim 2", b),
        Template(kKindBestFitPoint, 3, "Rim 3", c), Template(kKindBestFitCircle, 4, "Bore", {})};
    measoracle::Oracle oracle("recreate.py");
    // The question is put before the oracle runs, and the index it returns fetches the matching
    // answer afterwards. The three points are not on one line, so exactly one circle passes
    // through them.
    const size_t circle = oracle.Ask("circumcircle 40 50 100 30 90 110");
    RUN_MEAS_ORACLE(oracle);

    // The automatic way is over when start returns, so the features can be looked up at once
    // without pumping the event loop.
    e->start(false);
    const MeasurementFeature* bore = named("Bore");
    ASSERT_NE(bore, nullptr);
    EXPECT_EQ(bore->kind, kKindBestFitCircle);
    ASSERT_EQ(bore->sources.size(), 3u);
    const char* rims[] = {"Rim 1", "Rim 2", "Rim 3"};
    const std::vector<int> points[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rims[i]);
        const MeasurementFeature* rim = named(rims[i]);
        ASSERT_NE(rim, nullptr);
        EXPECT_EQ(rim->kind, kKindBestFitPoint);
        EXPECT_EQ(coordinates(*rim), points[i]);
        EXPECT_EQ(bore->sources[static_cast<size_t>(i)], rim);
    }
    // The fit keeps its centre rounded half away from zero and draws the
    // circle between its extreme points, rounded the same way: the radius
    // measured is the drawn circle's.
    const std::vector<double> expected = oracle.Answer(circle);
    // Taking the sign off first makes halves symmetric: -2.5 becomes -3, where floor(v + 0.5)
    // alone would give -2.
    const auto rounded = [](double v) { return std::copysign(std::floor(std::fabs(v) + 0.5), v); };
    EXPECT_EQ(bore->fit.centreX, rounded(expected[0]));
    EXPECT_EQ(bore->fit.centreY, rounded(expected[1]));
    const double cx = rounded(expected[0]);
    // Worked through: the exact circle has its centre near (79.35, 68.04) and a radius near 43.29.
    // The centre becomes (79, 68), the extremes 122.29 and 35.71 become 122 and 36, and half their
    // difference is 43. The exact radius is therefore only met to within half a pixel.
    EXPECT_NEAR(bore->values[MDATA_RADIUS], (rounded(cx + expected[2]) - rounded(cx - expected[2])) / 2, 1e-9);
    EXPECT_NEAR(bore->values[MDATA_RADIUS], expected[2], 0.5);
    EXPECT_EQ(s->options.circlePoints, 3) << "the count the run set is given back";
}

TEST_F(RecreationInProgram, TheAutomaticWayMakesDistancesAnglesAndPerpendicularsAtTheEnd)
{
    // The last list of a derived template holds the ids of its parents, not their positions in the
    // vector. Top and Side meet at (20, 20) at a right angle; Tip at y 90 lies 60 above Base at y
    // 150.
    s->templates = {Template(kKindLine, 1, "Top", {20, 20, 120, 20}), Template(kKindLine, 2, "Side", {20, 20, 20, 120}),
        Template(kKindDistance, 3, "Gap", {}, {1, 2}), Template(kKindAngle, 4, "Corner", {}, {1, 2}),
        Template(kKindReferenceLine, 5, "Base", {0, 150, 190, 150}), Template(kKindPerpPoint, 6, "Tip", {60, 90}),
        Template(kKindPerpDistance, 7, "Drop", {}, {5, 6})};
    e->start(false);
    const MeasurementFeature* gap = named("Gap");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->kind, kKindDistance);
    const MeasurementFeature* corner = named("Corner");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->kind, kKindAngle);
    EXPECT_NEAR(corner->values[MDATA_ANGLE], 90, 1e-9);
    const MeasurementFeature* drop = named("Drop");
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->kind, kKindPerpDistance);
    EXPECT_NEAR(drop->values[MDATA_PERPDIST], 60, 1e-9);
}

TEST_F(RecreationInProgram, TheStepsArmTheToolsInTurn)
{
    s->templates = {Template(kKindPoint, 1, "P", {1, 1}), Template(kKindRect, 2, "R", {0, 0, 9, 0, 9, 9, 0, 9}),
        Template(kKindCircle, 3, "C", {0, 0, 9, 0, 9, 9, 0, 9}), Template(kKindSpotCount, 4, "S", {}, {})};
    e->start(true);
    // A step is armed from the event loop, not inside start or skip, so the loop has to be pumped
    // before the current tool is looked at.
    ASSERT_TRUE(pumpToStep(0));
    ASSERT_EQ(s->currentTool, kKindPoint);
    const int types[] = {kKindPoint, kKindRect, kKindCircle, kKindSpotCount};
    for (int step = 1; step < 4; ++step) {
        e->skip();
        ASSERT_TRUE(pumpToStep(step));
        EXPECT_EQ(s->currentTool, types[step]) << step;
    }
}

TEST_F(RecreationInProgram, CancelMakesDerivedFeaturesFromTheTemplatesReachedAndArmsTheSelectionArrow)
{
    // Steps count from 0 and ids from 1. Height, at index 2, is no step of its own, so the wait
    // goes from step 1 to step 3. Cancelling there leaves out index 3 and everything after it, Too
    // late included.
    s->templates = {Template(kKindLine, 1, "Top", {0, 0, 9, 0}), Template(kKindLine, 2, "Bottom", {0, 9, 9, 9}),
        Template(kKindDistance, 3, "Height", {}, {1, 2}, MDATA_CTRDIST), Template(kKindPoint, 4, "Unmade", {1, 1}),
        Template(kKindDistance, 5, "Too late", {}, {1, 4})};
    e->start(true);
    ASSERT_TRUE(pumpToStep(0));
    // The lines are drawn away from their stored places on purpose: the centres (70, 20) and (70,
    // 80) are 60 apart, while the stored lines would give 9.
    const POINT top[] = {{20, 20}, {120, 20}}, bottom[] = {{20, 80}, {120, 80}};
    ASSERT_NE(e->draw(kKindLine, top, 2), nullptr);
    ASSERT_TRUE(pumpToStep(1));
    ASSERT_NE(e->draw(kKindLine, bottom, 2), nullptr);
    ASSERT_TRUE(pumpToStep(3));
    e->cancel();
    const MeasurementFeature* height = named("Height");
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->kind, kKindDistance);
    EXPECT_EQ(height->dataCode, MDATA_CTRDIST);
    EXPECT_NEAR(height->values[MDATA_CTRDIST], 60, 1e-9);
    EXPECT_EQ(named("Too late"), nullptr);
    // The two drawn lines and Height.
    EXPECT_EQ(features().size(), 3u);
    EXPECT_TRUE(s->selectionArrow);
    EXPECT_EQ(s->currentTool, -1);
}

TEST_F(RecreationInProgram, TwoFitPointsMakeTheBestFitLineAtTheSecondClick)
{
    s->templates = {Template(kKindBestFitPoint, 1, "FP a", {0, 0}), Template(kKindBestFitPoint, 2, "FP b", {9, 9}),
        Template(kKindBestFitLine, 3, "Axis", {})};
    e->start(true);
    // Fit points are no steps, so the first one to wait is the best-fit line at index 2.
    ASSERT_TRUE(pumpToStep(2));
    const POINT first[] = {{10, 10}}, second[] = {{90, 50}};
    // A run of two fit points sets the line tool's count to 2, so the first click only collects a
    // point and the second completes the fit.
    e->draw(kKindBestFitLine, first, 1);
    e->draw(kKindBestFitLine, second, 1);
    const MeasurementFeature* axis = named("Axis");
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->kind, kKindBestFitLine);
    EXPECT_TRUE(e->idle());
}

TEST_F(RecreationInProgram, FiveFitPointsWaitForTheDoubleClick)
{
    s->templates.clear();
    for (int i = 0; i < 5; ++i)
        s->templates.push_back(Template(kKindBestFitPoint, i + 1, "FP", {i, i}));
    s->templates.push_back(Template(kKindBestFitLine, 9, "Slope", {}));
    e->start(true);
    ASSERT_TRUE(pumpToStep(5));
    for (int i = 0; i < 5; ++i) {
        // The clicks run from (10, 10) to (90, 38) on one straight line; the stored fit points
        // only give the length of the run.
        const POINT p[] = {{10 + 20 * i, 10 + 7 * i}};
        e->draw(kKindBestFitLine, p, 1);
    }
    EXPECT_TRUE(s->fitPointsPending);
    EXPECT_EQ(named("Slope"), nullptr) << "five points are fewer than the count of 1000";
    const auto proc = tool<ClientProc>("MeasurementClientProc");
    ASSERT_NE(proc, nullptr);
    proc(window, 0, 0, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 50));
    const MeasurementFeature* slope = named("Slope");
    ASSERT_NE(slope, nullptr);
    // The double click ends the collecting and adds no sixth point, although it has a position of
    // its own.
    EXPECT_EQ(slope->sources.size(), 5u);
    EXPECT_TRUE(e->idle());
}

TEST_F(RecreationInProgram, TheProgramMayNotCloseDuringAnInteractiveRecreation)
{
    const auto proc = tool<ClientProc>("MeasurementClientProc");
    ASSERT_NE(proc, nullptr);
    // The procedure answers through this variable and writes to it only to refuse, so it must hold
    // 1 before the call.
    int mayClose = 1;
    proc(window, 0, 0, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&mayClose));
    EXPECT_EQ(mayClose, 1) << "nothing runs: the answer stays";

    s->templates = {Template(kKindPoint, 1, "P", {1, 1})};
    e->start(true);
    ASSERT_TRUE(pumpToStep(0));
    ASSERT_FALSE(e->idle());
    proc(window, 0, 0, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&mayClose));
    EXPECT_EQ(mayClose, 0);
    e->cancel();
    // Set again because the refusal left 0 here, and an idle tool does not write 1 back.
    mayClose = 1;
    proc(window, 0, 0, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&mayClose));
    EXPECT_EQ(mayClose, 1);
}

} // namespace
