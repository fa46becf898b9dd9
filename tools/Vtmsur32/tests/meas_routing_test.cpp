// The measurement tool's client procedure in the program: images closed
// (the last one takes the tool's state along), notifications of another
// tool's overlay, keys told after the fact, the questions of the program
// (closing, help, file input), other tools taking the mouse, clicks beside
// the image, and an image of 10,000 features painted and clicked on.
#include "meas_mouse_fixture.h"

#include "kspfx/host.h"
#include "ksovr50.h"
#include "vtproto/datacollector.h"

#include <gtest/gtest.h>

namespace meastest {
namespace {

using Handler = LONG(WINAPI*)(LONG, DataCollectorRequest*);

class MeasurementRouting : public MeasurementTools {
protected:
    // Whether the tool keeps its (hidden) window state: the data collector
    // is answered only then.
    bool hasState() const
    {
        const auto handler = tool<Handler>("DataCollectorHandler");
        DataCollectorRequest r {};
        r.code = 0;
        r.image = -1;
        return handler && handler(DataCollectorSizes, &r) == 1;
    }
    // The user closes an image window (unchanged: no question).
    void closeWindow(HWND view, CORIMG image)
    {
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        SendMessage(GetParent(view), WM_CLOSE, 0, 0);
        vtsys::harness::pumpPending();
        std::erase(images, image);
    }
};

TEST_F(MeasurementRouting, ClosingTheLastImageDropsTheToolStateClosingAnotherDoesNot)
{
    const HWND first = openImage();
    const CORIMG firstImage = images.back();
    const HWND second = openImage();
    const CORIMG secondImage = images.back();
    ASSERT_EQ(chooseTool(4), 0);
    drag(second, {10, 10}, {60, 10});
    ASSERT_EQ(count(), 1);
    ASSERT_TRUE(hasState());

    // The line tool is armed on the closing image; the other stays open.
    closeWindow(second, secondImage);
    EXPECT_TRUE(hasState()) << "another image is still open";
    EXPECT_EQ(count(), 0) << "the first image has no features";
    // The tool goes on on the image left.
    drag(first, {5, 5}, {5, 55});
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(feature(0).points, (std::vector<int32_t> {5, 5, 5, 55}));

    closeWindow(first, firstImage);
    EXPECT_FALSE(hasState()) << "the last image took the tool's state along";

    // A new image starts without a tool and without features.
    const HWND third = openImage();
    drag(third, {10, 10}, {60, 10});
    EXPECT_LT(count(), 1) << "no tool is armed";
    ASSERT_EQ(chooseTool(20), 0);
    clickAt(third, {7, 8});
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(feature(0).points, (std::vector<int32_t> {7, 8}));
}

TEST_F(MeasurementRouting, NotificationsOfAnotherOverlayAreIgnored)
{
    const HWND view = openImage();
    ASSERT_EQ(chooseTool(20), 0);
    clickAt(view, {10, 10});
    ASSERT_EQ(count(), 1);
    // The distance tool's overlay (kind -859) and a measurement overlay
    // that is not the image's tell of a point created on the same window.
    for (int kind : {-859, -887}) {
        SCOPED_TRACE(kind);
        CkGraphOverlay other(kind, nullptr);
        CkGraphObj* point = other.CreateObj(RUNTIME_CLASS(CkGraphObjPoint), 0, TRUE);
        ASSERT_NE(point, nullptr);
        other.AddObj(point);
        point->MoveObjTo(CPoint(40, 40), FALSE, FALSE);
        OverlayNotify notice {};
        notice.hdr.hwndFrom = view;
        notice.hdr.code = OVN_CREATED;
        notice.pOverlay = &other;
        notice.pObj = point;
        EXPECT_EQ(event(view, 1, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice)), 0);
        EXPECT_EQ(count(), 1);
        notice.hdr.code = OVN_SELECTED;
        EXPECT_EQ(event(view, 1, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice)), 0);
    }
}

TEST_F(MeasurementRouting, TheProgramsEventsAndQuestions)
{
    const HWND view = openImage();
    ASSERT_EQ(stubCommand(14060, {}), 0);

    // A key told after the fact (flag 1) is not taken; Delete as it
    // happens is.
    EXPECT_EQ(event(view, 1, WM_KEYDOWN, VK_DELETE, 0), 0);
    EXPECT_EQ(event(view, 0, WM_KEYDOWN, VK_DELETE, 0), 1);
    EXPECT_EQ(event(view, 0, WM_KEYDOWN, 'A', 0), 0);

    // Closing the program: no re-creation runs, the answer stays.
    int mayClose = 1;
    EXPECT_EQ(event(nullptr, 1, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&mayClose)), 0);
    EXPECT_EQ(mayClose, 1);
    // Features are not kept in image files.
    EXPECT_EQ(event(view, 1, TE_DOC_FILE_IO, 1, 0), 0);
    int topic = 0;
    event(nullptr, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic));
    EXPECT_EQ(topic, 160);
    // Paint after the program painted, and the drawing into a record's
    // device context, without features and with one.
    EXPECT_EQ(event(view, 1, WM_PAINT, 0, 0), 0);
    ASSERT_EQ(chooseTool(4), 0);
    drag(view, {10, 10}, {60, 40});
    EXPECT_EQ(event(view, 1, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(event(view, 1, TE_DRAW_OVERLAY, 0, 0), 0) << "no record";
}

TEST_F(MeasurementRouting, AnotherToolTakingTheMouseDropsTheTool)
{
    const HWND view = openImage();
    ASSERT_EQ(chooseTool(4), 0);
    ASSERT_EQ(CkGraphTool::c_nTool, 2);
    // The broadcast of another tool's slot: the tool is dropped.
    event(view, 1, TE_IMAGE_CHANGED, 9999, 0);
    EXPECT_NE(CkGraphTool::c_nTool, 2);
    drag(view, {10, 10}, {60, 10});
    EXPECT_EQ(count(), 0);
}

TEST_F(MeasurementRouting, ClicksBesideTheImageMakeNoFeature)
{
    // The window is larger than the image of 40 x 30: clicks beside it make
    // nothing (a beep each), a drag that leaves it ends at its edge.
    const HWND view = openImage(40, 30);
    const POINT corner = toClient(view, {39, 29});
    ASSERT_EQ(chooseTool(20), 0);
    vtsys::harness::clearBeeps();
    vtsys::harness::click(view, corner.x + 30, corner.y + 30);
    vtsys::harness::click(view, corner.x + 30, corner.y - 10);
    vtsys::harness::pumpPending();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(vtsys::harness::beepCount(), 2u);
    ASSERT_EQ(chooseTool(4), 0);
    const POINT start = toClient(view, {10, 10});
    vtsys::harness::mouseDown(view, start.x, start.y);
    vtsys::harness::mouseMove(view, corner.x + 50, start.y, MK_LBUTTON);
    vtsys::harness::mouseUp(view, corner.x + 50, start.y);
    vtsys::harness::pumpPending();
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(feature(0).points, (std::vector<int32_t> {10, 10, 39, 10}));
    // On the image the same tools measure.
    drag(view, {10, 20}, {30, 20});
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(feature(1).points, (std::vector<int32_t> {10, 20, 30, 20}));
}

TEST_F(MeasurementRouting, AnImageOf10000FeaturesIsPaintedAndClickedOn)
{
    constexpr int kMany = 10000;
    const HWND view = openImage(200, 150);
    ASSERT_EQ(chooseTool(20), 0);
    // The clicks come faster than the window paints.
    for (int i = 0; i < kMany; ++i) {
        const POINT p = toClient(view, {(i * 7) % 200, (i / 200) * 3 % 150});
        vtsys::harness::click(view, p.x, p.y);
        if (i % 250 == 249)
            vtsys::harness::pumpPending();
    }
    vtsys::harness::pumpPending();
    ASSERT_EQ(count(), kMany);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    vtsys::harness::pumpPending();
    clickAt(view, {123, 45});
    ASSERT_EQ(count(), kMany + 1);
    const Read last = feature(kMany);
    EXPECT_EQ(last.points, (std::vector<int32_t> {123, 45}));
    EXPECT_EQ(
        feature(kMany - 1).points, (std::vector<int32_t> {((kMany - 1) * 7) % 200, ((kMany - 1) / 200) * 3 % 150}));
}

} // namespace
} // namespace meastest
