// Choosing tools as the tool window's buttons do (no macro runs): the
// statement each records, pressing the current tool again, the selection
// tools with the features selected before, and the zoom the overlays take
// from the program.
#include "meas_mouse_fixture.h"

#include "kspfx/host.h"
#include "measoracle.h"
#include "meastools.h"
#include "ui/zoom.h"

#include <gtest/gtest.h>

#include <sstream>

namespace meastest {
namespace {

// The tool built into this test program (not the module the program
// loads), so that its tool state is at hand.
class ToolButtons : public MeasurementTools {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Measurements"));
        view = openImage();
        ASSERT_EQ(vtmsur::tool().enterMenu(pfx::MenuCall {nullptr, frame, 0, 0, 0, 1, nullptr}), 0);
        task = vtmsur::tool().task(false);
        ASSERT_NE(task, nullptr);
        ASSERT_NE(task->state(false), nullptr);
        takeStatements();
    }
    void TearDown() override
    {
        vtmsur::tool().dropTask();
        MeasurementTools::TearDown();
    }
    vtmsur::ToolState& state() { return *task->state(true); }
    int features() { return task->activeDocument(false) ? task->activeDocument(false)->Count() : 0; }

    HWND view = nullptr;
    vtmsur::MeasurementTask* task = nullptr;
};

TEST_F(ToolButtons, EachToolRecordsItsConstantAndPressingItAgainResets)
{
    struct Case {
        int type;
        const char* statement;
    };
    const Case cases[] = {
        {vtmsur::kKindPoint, "VtMeasTool(MEAS_POINT)"},
        {vtmsur::kKindLine, "VtMeasTool(MEAS_LENGTH)"},
        {vtmsur::kKindRect, "VtMeasTool(MEAS_RECT)"},
        {vtmsur::kKindCircle, "VtMeasTool(MEAS_CIRCLE)"},
        {vtmsur::kKindTrace, "VtMeasTool(MEAS_TRACE)"},
        {vtmsur::kKindPolygon, "VtMeasTool(MEAS_AREA)"},
        {vtmsur::kKindBestFitLine, "VtMeasTool(MEAS_BFLINE)"},
        {vtmsur::kKindBestFitCircle, "VtMeasTool(MEAS_BFCIRCLE)"},
        {vtmsur::kKindBestFitArc, "VtMeasTool(MEAS_BFARC)"},
        {vtmsur::kKindAngle, "VtMeasTool(MEAS_ANGLE)"}, // tool 10: the angle of two new lines
        {vtmsur::kKindSpotCount, "VtMeasTool(MEAS_COUNT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        vtmsur::SelectTool(*task, c.type);
        EXPECT_EQ(state().currentTool, c.type);
        EXPECT_EQ(takeStatements(), std::vector<std::string> {c.statement});
        vtmsur::SelectTool(*task, c.type);
        EXPECT_EQ(state().currentTool, -1) << "the same button again resets";
        EXPECT_TRUE(takeStatements().empty());
    }
    vtmsur::SelectTool(*task, vtmsur::kKindPerpDistance);
    EXPECT_EQ(takeStatements(), std::vector<std::string> {"VtMeasTool(MEAS_PERPDIST)"});
    EXPECT_TRUE(state().perpSeries);
    vtmsur::ResetTool(*task);

    // The selection arrow, pressed twice.
    vtmsur::SelectArrow(*task);
    EXPECT_TRUE(state().selectionArrow);
    EXPECT_EQ(takeStatements(), std::vector<std::string> {"VtMeasTool(MEAS_SELECT)"});
    vtmsur::SelectArrow(*task);
    EXPECT_FALSE(state().selectionArrow);
    EXPECT_TRUE(takeStatements().empty());
}

TEST_F(ToolButtons, SelectingAndDeselectingWithTheArrowIsRecorded)
{
    vtmsur::SelectTool(*task, vtmsur::kKindLine);
    drag(view, {10, 10}, {110, 10});
    drag(view, {10, 60}, {110, 60});
    ASSERT_EQ(features(), 2);
    vtmsur::SelectArrow(*task);
    takeStatements();
    clickAt(view, {60, 60});
    EXPECT_TRUE(task->activeDocument(false)->FeatureAt(1)->selected);
    EXPECT_EQ(takeStatements(), std::vector<std::string> {"VtMeasTag(1, 1)"});
    clickAt(view, {60, 120});
    EXPECT_FALSE(task->activeDocument(false)->FeatureAt(1)->selected);
    EXPECT_EQ(takeStatements(), std::vector<std::string> {"VtMeasTag(1, 0)"});

    // While a hit is asked for lines only (VtMeasGetHit's code of the line,
    // 4, not its type), a line answers it; wait ids are negative.
    state().hitFilter = 4;
    state().waitId = -32000;
    clickAt(view, {60, 10});
    EXPECT_EQ(state().waitId, 0);
    EXPECT_EQ(state().hitResult, 0);
    state().hitFilter = -2;
}

TEST_F(ToolButtons, SelectionToolsNeedTwoFeaturesAndTakeTheTwoSelected)
{
    // Without features: the message, no tool, nothing recorded.
    vtsys::harness::clearShownMessageBoxes();
    vtmsur::SelectTool(*task, vtmsur::kKindDistance);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(state().currentTool, -1);
    EXPECT_TRUE(takeStatements().empty());

    // Two lines drawn; tool 11, the angle of existing lines, records its
    // own constant.
    vtmsur::SelectTool(*task, vtmsur::kKindLine);
    drag(view, {10, 10}, {110, 10});
    drag(view, {10, 20}, {110, 70});
    ASSERT_EQ(features(), 2);
    takeStatements();
    vtmsur::SelectTool(*task, vtmsur::kKindLineAngle);
    EXPECT_EQ(state().currentTool, vtmsur::kKindLineAngle);
    EXPECT_EQ(takeStatements(), std::vector<std::string> {"VtMeasTool(MEAS_NEWANGLE)"});
    vtmsur::ResetTool(*task);

    // Both lines selected before the distance tool is chosen: the tool
    // statement comes first, then the distance is made at once.
    vtmsur::SelectArrow(*task);
    CkGraphOverlay* overlay = vtmsur::ActiveOverlay(*task, false);
    ASSERT_NE(overlay, nullptr);
    vtmsur::MeasurementDocument& d = *task->activeDocument(false);
    overlay->Select(vtmsur::ObjectOfFeature(overlay, *d.FeatureAt(0)), FALSE);
    overlay->Select(vtmsur::ObjectOfFeature(overlay, *d.FeatureAt(1)), TRUE);
    takeStatements();
    vtmsur::SelectTool(*task, vtmsur::kKindDistance);
    const std::vector<std::string> recorded = takeStatements();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front(), "VtMeasTool(MEAS_DIST)");
    EXPECT_TRUE(state().collected.empty());
    ASSERT_EQ(features(), 3);
    EXPECT_EQ(d.FeatureAt(2)->kind, vtmsur::kKindDistance);
    // The tool's statement alone: after the selection's, it makes the
    // distance again (a VtMeasAdd too would make it twice).
    EXPECT_EQ(recorded, std::vector<std::string> {"VtMeasTool(MEAS_DIST)"});
}

TEST_F(ToolButtons, ADistanceMadeAtOnceReplaysHeadlessToOneDistance)
{
    // Two lines drawn, both selected with the arrow (the second with Ctrl),
    // then the distance tool: its statement comes first and the distance
    // is made at once; the session replayed makes the same features, the
    // distance once.
    vtmsur::SelectTool(*task, vtmsur::kKindLine);
    drag(view, {10, 10}, {110, 10});
    drag(view, {10, 60}, {110, 90});
    vtmsur::SelectArrow(*task);
    clickAt(view, {60, 10});
    vtsys::harness::keyDown(VK_CONTROL);
    clickAt(view, {60, 75});
    vtsys::harness::keyUp(VK_CONTROL);
    vtmsur::SelectTool(*task, vtmsur::kKindDistance);
    ASSERT_EQ(features(), 3);
    EXPECT_EQ(task->activeDocument(false)->FeatureAt(2)->kind, vtmsur::kKindDistance);
    const std::vector<std::string> session = takeStatements();
    ASSERT_FALSE(session.empty());
    EXPECT_EQ(session.back(), "VtMeasTool(MEAS_DIST)");
    // The lines' ends as drawn, the distance between their centres.
    const batch_run::Outcome o = replay(session, 200, 150);
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> lines;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find(" [")));
    EXPECT_EQ(lines, (std::vector<std::string> {"4 L1", "4 L2", "26 D1"})) << o.out << o.err;
    const vtmsur::MeasurementFeature& distance = *task->activeDocument(false)->FeatureAt(2);
    std::string expected = "26 D1 [";
    for (const auto& p : distance.points)
        expected += (expected.back() == '[' ? "" : " ") + std::to_string(p.x) + " " + std::to_string(p.y);
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "] %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", distance.values[2],
        distance.values[3], distance.values[9], distance.values[10], distance.values[11], distance.values[12],
        distance.values[13], distance.values[14]);
    EXPECT_NE(o.out.find(expected + numbers), std::string::npos) << expected + numbers << o.out;
}

TEST_F(ToolButtons, TheDeleteKeyTakesTheSelectedLineWithItsDistanceOnce)
{
    vtmsur::SelectTool(*task, vtmsur::kKindLine);
    drag(view, {10, 10}, {110, 10});
    drag(view, {10, 60}, {110, 90});
    vtmsur::SelectArrow(*task);
    clickAt(view, {60, 10});
    vtsys::harness::keyDown(VK_CONTROL);
    clickAt(view, {60, 75});
    vtsys::harness::keyUp(VK_CONTROL);
    vtmsur::SelectTool(*task, vtmsur::kKindDistance);
    ASSERT_EQ(features(), 3);
    CkGraphOverlay* overlay = vtmsur::ActiveOverlay(*task, false);
    ASSERT_NE(overlay, nullptr);
    vtmsur::MeasurementDocument& d = *task->activeDocument(false);
    const long first = vtmsur::ObjectOfFeature(overlay, *d.FeatureAt(0))->GetID();
    const long distance = vtmsur::ObjectOfFeature(overlay, *d.FeatureAt(2))->GetID();

    // The first line selected with the arrow, the Delete key pressed on the
    // image window and the question answered yes: the line goes with the
    // distance measured from it; the other line stays.
    // (Beside the distance, which joins the lines' centres.)
    vtmsur::SelectArrow(*task);
    clickAt(view, {30, 10});
    takeStatements();
    int asked = 0;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox&) {
        ++asked;
        return IDYES;
    });
    SendMessage(view, WM_KEYDOWN, VK_DELETE, 0);
    vtsys::harness::pumpPending();
    vtsys::harness::setMessageBoxResponder(nullptr);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(features(), 1);
    EXPECT_EQ(overlay->GetObjectA(first), nullptr);
    EXPECT_EQ(overlay->GetObjectA(distance), nullptr);
    EXPECT_EQ(takeStatements(), std::vector<std::string> {"VtMeasDelete(MEAS_TAG)"});

    // The overlay's own Delete (its notification for each selected object)
    // deletes the feature once, and the overlay lets go of the object the
    // tool removed.
    // The arrow stays on after the deletion.
    EXPECT_TRUE(state().selectionArrow);
    clickAt(view, {30, 66});
    ASSERT_EQ(overlay->GetSelList().size(), 1u);
    EXPECT_TRUE(overlay->OnDelButton());
    EXPECT_EQ(features(), 0);
    EXPECT_TRUE(overlay->GetSelList().empty());
    EXPECT_EQ(overlay->GetObjCount(GO_ALL), 0);
    EXPECT_EQ(takeStatements(), (std::vector<std::string> {"VtMeasTag(0, 1)", "VtMeasDelete(0)"}));
}

TEST_F(ToolButtons, DraggingALineRecomputesTheDistanceAndTheThicknessOnIt)
{
    using vtmsur::MeasurementFeature;
    vtmsur::SelectTool(*task, vtmsur::kKindLine);
    drag(view, {20, 40}, {120, 40}); // the base
    drag(view, {50, 10}, {110, 10}); // the roof
    vtmsur::SelectTool(*task, vtmsur::kKindPoint);
    clickAt(view, {70, 120}); // the spot
    ASSERT_EQ(features(), 3);
    vtmsur::MeasurementDocument& d = *task->activeDocument(false);
    // The distance of the base and the spot, then the thickness between the
    // distance and the roof, each from the two selected with the arrow.
    const auto deriveFrom = [&](POINT a, POINT b, int type) {
        vtmsur::SelectArrow(*task);
        clickAt(view, a);
        vtsys::harness::keyDown(VK_CONTROL);
        clickAt(view, b);
        vtsys::harness::keyUp(VK_CONTROL);
        vtmsur::SelectTool(*task, type);
    };
    deriveFrom({30, 40}, {70, 120}, vtmsur::kKindDistance);
    ASSERT_EQ(features(), 4);
    deriveFrom({70, 80}, {100, 10}, vtmsur::kKindCThickness);
    ASSERT_EQ(features(), 5);
    const MeasurementFeature* distance = d.FeatureAt(3);
    const MeasurementFeature* thickness = d.FeatureAt(4);
    ASSERT_EQ(distance->kind, vtmsur::kKindDistance);
    ASSERT_EQ(thickness->kind, vtmsur::kKindCThickness);

    // The base dragged by the mouse under the arrow.
    struct Move {
        int dx, dy;
    };
    const Move moves[] = {{0, -10}, {20, 10}, {-10, 25}};
    measoracle::Oracle oracle("derived.py");
    std::vector<size_t> toSpot, toRoof;
    int x0 = 20, y0 = 40, x1 = 120, y1 = 40;
    for (const Move& m : moves) {
        x0 += m.dx, x1 += m.dx, y0 += m.dy, y1 += m.dy;
        toSpot.push_back(oracle.Ask("segpoint " + std::to_string(x0) + " " + std::to_string(y0) + " "
            + std::to_string(x1) + " " + std::to_string(y1) + " 70 120"));
        // The distance's line starts at the base's centre: the roof is
        // nearest to that end.
        toRoof.push_back(
            oracle.Ask("segpoint 50 10 110 10 " + std::to_string((x0 + x1) / 2) + " " + std::to_string((y0 + y1) / 2)));
    }
    RUN_MEAS_ORACLE(oracle);
    vtmsur::SelectArrow(*task);
    POINT grip {30, 40};
    for (size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(i);
        const POINT to {grip.x + moves[i].dx, grip.y + moves[i].dy};
        clickAt(view, grip);
        drag(view, grip, to);
        grip = to;
        EXPECT_EQ(d.FeatureAt(0)->points.front().y, 40 + (i == 0 ? -10 : i == 1 ? 0 : 25));
        const std::vector<double> spot = oracle.Answer(toSpot[i]);
        EXPECT_NEAR(distance->values[vtmsur::MDATA_MINDIST], spot[0], 1e-6);
        EXPECT_NEAR(distance->values[vtmsur::MDATA_MAXDIST], spot[1], 1e-6);
        EXPECT_NEAR(distance->values[vtmsur::MDATA_CTRDIST], spot[2], 1e-6);
        EXPECT_NEAR(thickness->values[vtmsur::MDATA_MINDIST], oracle.Answer(toRoof[i])[0], 1e-6);
    }
}

TEST_F(ToolButtons, AFitThatFailsAfterADragLeavesTheCircleWhereItWas)
{
    // Three fit points, shown (hidden ones cannot be taken by the mouse).
    state().options.circlePoints = 3;
    state().options.showFitPoints = true;
    vtmsur::SelectTool(*task, vtmsur::kKindBestFitCircle);
    for (POINT p : {POINT {30, 30}, POINT {80, 20}, POINT {110, 60}})
        clickAt(view, p);
    ASSERT_EQ(features(), 4);
    const vtmsur::MeasurementFeature* circle = task->activeDocument(false)->FeatureAt(3);
    ASSERT_EQ(circle->kind, vtmsur::kKindBestFitCircle);
    CkGraphOverlay* overlay = vtmsur::ActiveOverlay(*task, false);
    CkGraphObj* drawn = vtmsur::ObjectOfFeature(overlay, *circle);
    ASSERT_NE(drawn, nullptr);
    const CRect before = drawn->GetBoundRect();
    const double radius = circle->values[vtmsur::MDATA_RADIUS];
    std::vector<std::string> said;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        said.push_back(box.text);
        return IDOK;
    });
    ::testing::internal::CaptureStderr();
    // The second fit point dragged onto the first: no circle passes
    // through two points and the third, even moved by a pixel.
    // (The circle runs through its points: the point is brought to the
    // front, so that the press takes it and not the circle.)
    vtmsur::SelectArrow(*task);
    overlay->Select(vtmsur::ObjectOfFeature(overlay, *task->activeDocument(false)->FeatureAt(1)), TRUE);
    overlay->MoveToFront();
    // One step of the mouse: each step of a drag refits the circle.
    const POINT from = toClient(view, {80, 20}), to = toClient(view, {30, 30});
    vtsys::harness::mouseDown(view, from.x, from.y);
    vtsys::harness::mouseMove(view, to.x, to.y, MK_LBUTTON);
    vtsys::harness::mouseUp(view, to.x, to.y);
    vtsys::harness::pumpPending();
    const std::string err = ::testing::internal::GetCapturedStderr();
    vtsys::harness::setMessageBoxResponder(nullptr);
    EXPECT_EQ(task->activeDocument(false)->FeatureAt(1)->points.front().x, 30) << "the point was dragged";
    EXPECT_EQ(drawn->GetBoundRect(), before);
    EXPECT_NEAR(circle->values[vtmsur::MDATA_RADIUS], radius, 1e-9);
    const std::string all = err + (said.empty() ? std::string() : said.front());
    EXPECT_NE(all.find("fit"), std::string::npos) << all;
}

TEST_F(ToolButtons, ThePageAndLayoutComeBackAfterTheToolWasPutAway)
{
    // VtMeasShow(0) drops the state; the next showing finds the page and
    // the layout as they were.
    struct Place {
        int page, layout;
    };
    for (const Place p : {Place {3, 1}, Place {0, 0}}) {
        SCOPED_TRACE(p.page);
        state().page = p.page;
        state().layout = p.layout;
        task->OnShowTaskDlg(FALSE);
        ASSERT_EQ(task->state(false), nullptr);
        task->OnShowTaskDlg(TRUE);
        EXPECT_EQ(state().page, p.page);
        EXPECT_EQ(state().layout, p.layout);
    }
}

TEST_F(ToolButtons, TheMeasurementTextShowsEveryRowOfTheSelectedValues)
{
    vtmsur::SelectTool(*task, vtmsur::kKindLine);
    drag(view, {10, 10}, {110, 10});
    drag(view, {10, 60}, {110, 90});
    // The measurement text armed, both lines picked, the right button.
    vtmsur::SelectTool(*task, vtmsur::kKindWriteValues);
    CkGraphOverlay* overlay = vtmsur::ActiveOverlay(*task, false);
    ASSERT_NE(overlay, nullptr);
    const vtmsur::MeasurementDocument& d = *task->activeDocument(false);
    for (int i = 0; i < 2; ++i)
        overlay->Select(vtmsur::ObjectOfFeature(overlay, *d.FeatureAt(i)), TRUE);
    const POINT c = toClient(view, {150, 100});
    vtsys::harness::mouseDown(view, c.x, c.y, 1);
    vtsys::harness::mouseUp(view, c.x, c.y, 1);
    vtsys::harness::pumpPending();
    auto* text = static_cast<CkGraphObjText*>(overlay->GetObjectA(GO_NOLABELS, 0, RUNTIME_CLASS(CkGraphObjText), 33));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "L1 = 100 ﾋﾟｸｾﾙ\r\nL2 = 104.403065 ﾋﾟｸｾﾙ\r\n");
    // Its box holds both rows of the 16-pixel font: not an empty box that
    // shows nothing of them.
    const CRect box = text->GetBoundRect();
    EXPECT_GT(box.Width(), 0);
    EXPECT_GE(box.Height(), 2 * 16);
}

TEST_F(ToolButtons, TheOverlayTakesTheWindowsZoom)
{
    // The window's zoom step: z > 0 is z times, z < 0 one z-th (integer
    // percent); without a window full size.
    struct Case {
        int step;
        double percent;
    };
    const Case cases[] = {{4, 400}, {1, 100}, {-4, 25}, {-2, 50}, {2, 200}};
    vtmsur::SelectTool(*task, vtmsur::kKindPoint);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        SetZoomFactor(view, c.step);
        vtsys::harness::pumpPending();
        CkGraphOverlay* overlay = vtmsur::ActiveOverlay(*task, false);
        ASSERT_NE(overlay, nullptr);
        EXPECT_DOUBLE_EQ(overlay->GetZoom(), c.percent);
        // A click lands on the image point under the mouse at every zoom.
        const int before = features();
        clickAt(view, {12, 8});
        ASSERT_EQ(features(), before + 1);
        EXPECT_EQ(task->activeDocument(false)->FeatureAt(before)->points.front().x, 12);
        EXPECT_EQ(task->activeDocument(false)->FeatureAt(before)->points.front().y, 8);
    }
    EXPECT_EQ(pfx::WindowZoomPercent(frame, nullptr), 100);
}

TEST_F(ToolButtons, AnOverlayAttachedBeforeItsWindowIsBoundAtTheFirstEvent)
{
    // An image that carries the tool's overlay before any window shows it.
    const CORIMG image = CorImgCreateEx(120, 90, 1, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    images.push_back(image);
    auto* overlay = new CkGraphOverlay(vtmsur::kOverlayKind, nullptr);
    task->overlays[image] = overlay;
    task->documentFor(image, true);
    void* pointer = overlay;
    ASSERT_EQ(CorImgSetLocalData(image, &pointer, sizeof pointer, vtmsur::kOverlayTag, -1), 0);
    ASSERT_EQ(overlay->GetOwnerHwnd(), nullptr);

    const HWND later = OpenImageWindow(nullptr, image, nullptr, 0);
    vtsys::harness::pumpPending();
    ASSERT_NE(later, nullptr);
    // The first event of that window binds the overlay to it.
    task->ClientProc(later, 0, 1, WM_PAINT, 0, 0);
    EXPECT_EQ(overlay->GetOwnerHwnd(), later);
    // And the tools draw on it.
    vtmsur::SelectTool(*task, vtmsur::kKindLine);
    drag(later, {10, 10}, {60, 40});
    ASSERT_EQ(task->documentOf(image)->Count(), 1);
    EXPECT_EQ(task->documentOf(image)->FeatureAt(0)->points.back().x, 60);
}

} // namespace
} // namespace meastest
