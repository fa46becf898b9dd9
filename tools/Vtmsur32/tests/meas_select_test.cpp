// Choosing tools as the tool window's buttons do (no macro runs): the
// statement each records, pressing the current tool again, the selection
// tools with the features selected before, and the zoom the overlays take
// from the program.
#include "meas_mouse_fixture.h"

#include "kspfx/host.h"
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
