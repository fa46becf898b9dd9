// The area-of-interest requests as the outline tracker and tools send them:
// what a drag records, the shape handed out and the shape records.
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "request_fixture.h"
#include "requests/imagewin.h"
#include "model/toolevent.h"

#include "vtfrmwk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests set an area of interest on an image window, send the requests a tool would send, and
// compare the recorded macro text, the window's state and the events that clients receive.
// startRecording turns recording on and empties the buffer, so it has to come after the setup and
// before the request under test. The AOI type is set separately from its rectangle, ellipse or
// points, and decides which of them a request uses.
class AoiRequests : public ImageWindowRequestFixture {
protected:
    void startRecording()
    {
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
};

// The client callback has no parameter for test data, so the count lives in a global that the test
// resets before registering.
int g_aoiEvents = 0;
int WINAPI countAoiEvents(HWND, int, int, UINT event, WPARAM, LPARAM)
{
    if (event == TE_AOI_CHANGED)
        ++g_aoiEvents;
    return 0;
}

TEST_F(AoiRequests, DraggingARectangleRecordsOneMove)
{
    SetWindowAoiType(view, 1);
    SetWindowRect(view, RECT {10, 20, 30, 40});
    const RECT whole {0, 0, kWidth - 1, kHeight - 1};
    ASSERT_NE(VtFrmAttach(view, &whole), 0);
    VtFrmSetMode(view, 2);
    startRecording();
    // The request without a rectangle starts the drag and records nothing yet. The one with a
    // rectangle ends it and records the offset from the old place: 15 - 10 = 5 and 23 - 20 = 3.
    EXPECT_EQ(send(REQ_SET_AOI, 0), 0);
    EXPECT_EQ(GetAoiMoveState(), 2);
    RECT moved {15, 23, 35, 43};
    EXPECT_EQ(send(REQ_SET_AOI, &moved), 0);
    EXPECT_EQ(RecordedText(), "\tret = VtAoiMove(5, 3)\n");
    EXPECT_EQ(GetAoiMoveState(), 1);
    EXPECT_EQ(GetWindowAoiRect(view).left, 15);
    VtFrmDetach(view);
}

TEST_F(AoiRequests, ANewRectangleOrEllipseRecordsTheFourLinesAndCreate)
{
    SetWindowAoiType(view, 1);
    startRecording();
    RECT box {1, 2, 30, 40};
    send(REQ_SET_AOI, &box);
    EXPECT_EQ(RecordedText(),
        "\tvtRect.left = 1\n\tvtRect.top = 2\n\tvtRect.right = 30\n\tvtRect.bottom = 40\n"
        "\tret = VtAoiCreateBox(vtRect)\n");
    SetWindowAoiType(view, 2);
    // Emptied between the two shapes, or the ellipse's text would follow the box's and the exact
    // comparison would fail.
    ResetStatementBuffer();
    send(REQ_SET_AOI, &box);
    EXPECT_EQ(RecordedText(),
        "\tvtRect.left = 1\n\tvtRect.top = 2\n\tvtRect.right = 30\n\tvtRect.bottom = 40\n"
        "\tret = VtAoiCreateEllipse(vtRect)\n");
    EXPECT_EQ(GetWindowEllipse(view).right, 30);
}

// Writes the points (i, i + 1) for both ends inclusive, with a blank after each number, the last
// one too: pointRun(0, 1) gives "0 1 1 2 ".
std::string pointRun(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; ++i)
        s += std::to_string(i) + " " + std::to_string(i + 1) + " ";
    return s;
}

TEST_F(AoiRequests, IrregularOutlinesAreRecordedTenPointsALine)
{
    SetWindowAoiType(view, 3);
    struct Case {
        int points;
        std::string expected;
    };
    // 25 points split into 10, 10 and 5. Exactly 10 must fill one line without an empty VtMorePts
    // after it.
    const Case cases[] = {
        {25,
            "\tret = VtListPts(Pts(0), \"" + pointRun(0, 9) + "\")\n\tret = VtMorePts(\"" + pointRun(10, 19)
                + "\")\n\tret = VtMorePts(\"" + pointRun(20, 24) + "\")\n\tret = VtAoiCreateIrregular(Pts(0), 25)\n"},
        {10, "\tret = VtListPts(Pts(0), \"" + pointRun(0, 9) + "\")\n\tret = VtAoiCreateIrregular(Pts(0), 10)\n"},
    };
    for (const Case& c : cases) {
        std::vector<POINT> points;
        for (int i = 0; i < c.points; ++i)
            points.push_back(POINT {i, i + 1});
        ASSERT_EQ(SetIrregularPoints(view, points.data(), c.points), 0);
        startRecording();
        // The rectangle's values don't show up in the recording: for an irregular AOI the
        // statements come from the stored points.
        RECT any {0, 0, 1, 1};
        send(REQ_SET_AOI, &any);
        EXPECT_EQ(RecordedText(), c.expected) << c.points;
    }
}

TEST_F(AoiRequests, QuietSettingNeverRecordsNorBroadcasts)
{
    g_aoiEvents = 0;
    const int slot = RegisterToolClient(view, CLIENT_TYPE_ALL, countAoiEvents);
    SetWindowAoiType(view, 1);
    startRecording();
    RECT box {3, 4, 5, 6};
    EXPECT_EQ(send(REQ_SET_AOI_QUIET, &box), 0);
    EXPECT_EQ(RecordedText(), "");
    EXPECT_EQ(g_aoiEvents, 0);
    EXPECT_EQ(GetWindowAoiRect(view).right, 5);
    // The same rectangle sent the ordinary way raises the count, which proves the client was
    // registered and the zero above was not an accident.
    send(REQ_SET_AOI, &box);
    EXPECT_EQ(g_aoiEvents, 1);
    UnregisterToolClient(nullptr, slot);
}

TEST_F(AoiRequests, TheShapeIsCachedUntilMarkedStale)
{
    EXPECT_EQ(send(REQ_GET_AOI), 0); // no AOI
    SetWindowAoiType(view, 2);
    SetWindowEllipse(view, RECT {0, 0, 10, 20});
    const LRESULT shape = send(REQ_GET_AOI);
    ASSERT_NE(shape, 0);
    // The answer carries a 32-bit handle id, so it is narrowed before it is turned back into a
    // handle.
    const AOISHAPE handle = vtHandleFromId<AOISHAPE>(static_cast<uint32_t>(shape));
    EXPECT_EQ(OpxAoiGetInfo(handle, AOI_INFO_KIND, 0, 0, nullptr), AOI_KIND_ELLIPSE);
    RECT bounds {};
    OpxAoiGetInfo(handle, AOI_INFO_BOUNDS, 0, 0, &bounds);
    EXPECT_EQ(bounds.bottom - bounds.top + 1, 21); // major axis 21, upright
    EXPECT_EQ(bounds.right - bounds.left + 1, 11);
    EXPECT_EQ(OpxAoiGetImageAoi(record->image), handle);
    // Asking again gives the very same handle until the window is marked, after which a new shape
    // is built.
    EXPECT_EQ(send(REQ_GET_AOI), shape);
    EXPECT_EQ(send(REQ_MARK_WINDOW), 0);
    const LRESULT again = send(REQ_GET_AOI);
    EXPECT_NE(again, 0);
    EXPECT_NE(again, shape);
}

TEST_F(AoiRequests, ShapeRecordsSetAndReadTheWindowsAoi)
{
    std::vector<POINT> points {{5, 6}, {20, 4}, {12, 30}};
    AoiShapeRequest set {nullptr, 3, 0, 0, 0, 0, points.data(), 3};
    EXPECT_EQ(send(REQ_SET_AOI_SHAPE, &set), 0);
    // The type is set by the test after the points, because reading the shape back goes by the
    // window's AOI type.
    SetWindowAoiType(view, 3);
    std::vector<POINT> out(3);
    AoiShapeRequest get {nullptr, 0, 0, 0, 0, 0, out.data(), 0};
    EXPECT_EQ(send(REQ_GET_AOI_SHAPE, &get), 0);
    // The record went out with a null window, meaning the active one, and comes back with that
    // window filled in.
    EXPECT_EQ(get.window, view);
    EXPECT_EQ(get.shape, 3);
    EXPECT_EQ(get.count, 3);
    // The bounds are the extremes over the three points: x runs from 5 to 20 and y from 4 to 30.
    EXPECT_EQ(get.left, 5);
    EXPECT_EQ(get.top, 4);
    EXPECT_EQ(get.right, 20);
    EXPECT_EQ(get.bottom, 30);
    EXPECT_EQ(out[2].y, 30);

    // Request 212 drops the list: the shape then reads as none.
    EXPECT_EQ(send(REQ_CLEAR_ATTR), 0);
    AoiShapeRequest none {nullptr, 0, 0, 0, 0, 0, nullptr, 0};
    send(REQ_GET_AOI_SHAPE, &none);
    EXPECT_EQ(none.shape, 0);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(send(REQ_GET_AOI), 0);

    // A rectangle travels in the four coordinates of the record, with no point list and a count of
    // 0.
    AoiShapeRequest rect {view, 1, 7, 8, 9, 10, nullptr, 0};
    send(REQ_SET_AOI_SHAPE, &rect);
    SetWindowAoiType(view, 1);
    AoiShapeRequest readRect {nullptr, 0, 0, 0, 0, 0, nullptr, 0};
    send(REQ_GET_AOI_SHAPE, &readRect);
    EXPECT_EQ(readRect.shape, 1);
    EXPECT_EQ(readRect.left, 7);
    EXPECT_EQ(readRect.bottom, 10);
}

} // namespace
