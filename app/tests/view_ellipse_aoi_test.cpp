// The ellipse AOI tool as the user reaches it: the tool chosen on the tools
// toolbar, then mouse gestures on an image window.  Each gesture ends in the
// image's AOI, the rectangle of request 66 that the other tools hear of and
// the statements recorded; the statements replay headless to the same
// ellipse.
#include "batch_run.h"
#include "frame_fixture.h"
#include "model/aoistate.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "model/toolevent.h"
#include "ui/imagewin.h"
#include "ui/toolbar.h"
#include "ui/zoom.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

#include "corimg.h"
#include "vtaoi32.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Each point the gesture tables use lies inside this 64 by 48 image. The replay macro creates its
// image from the same two constants, so recorded coordinates mean the same there.
constexpr int kEllToolWidth = 64;
constexpr int kEllToolHeight = 48;

// What request 66 told the other tools last (TE_AOI_CHANGED with a rectangle).
struct EllToolHeard {
    // Counts only matching announcements since the last reset, so a test must clear it before the
    // gesture it wants to measure.
    int count = 0;
    // No gesture here ends in a rectangle of -1 values, so a failed comparison shows at once that
    // nothing was heard.
    RECT last {-1, -1, -1, -1};
};
// Global because the listener is a plain function with no argument for the fixture. It outlives
// each test, so SetUp, kMark and the case loop all reset it.
EllToolHeard g_ellToolHeard;

// Runs when a tool event reaches the registered client. It copies the rectangle out during the
// call, so the tests never hold on to the sender's pointer, and a null lParam is not counted.
int WINAPI ellToolListener(HWND, int, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    if (event == TE_AOI_CHANGED && wParam == REQ_SET_AOI && lParam) {
        ++g_ellToolHeard.count;
        g_ellToolHeard.last = *reinterpret_cast<const RECT*>(lParam);
    }
    return 0;
}

// All but kMark send a message to the window. kMark only clears what was recorded and heard, so
// one step list can hold a preparing gesture and the measured one.
enum EllToolAction { kDown, kMove, kUp, kCancel, kLoseCapture, kMark };

// One mouse message at an image point; `shift` holds Shift down.
struct EllToolStep {
    // The defaults let steps without a position, such as {kMark} or {kCancel}, be written with the
    // action alone.
    EllToolAction action;
    int x = 0, y = 0;
    bool shift = false;
};

// Rectangles are compared as text so that a failure prints all four numbers, for instance
// "10,8,30,20".
std::string ellToolRectText(const RECT& r)
{
    std::ostringstream s;
    s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return s.str();
}

// Builds the exact text the recorder must produce, tabs and line ends included, since the tests
// compare the whole buffer. The order left, top, right, bottom matters for the same reason.
std::string ellToolCreateStatements(const RECT& r)
{
    return "\tvtRect.left = " + std::to_string(r.left) + "\n\tvtRect.top = " + std::to_string(r.top)
        + "\n\tvtRect.right = " + std::to_string(r.right) + "\n\tvtRect.bottom = " + std::to_string(r.bottom)
        + "\n\tret = VtAoiCreateEllipse(vtRect)\n";
}

// Every test starts with the ellipse tool chosen on an open image window, no shape drawn, a
// listener registered and recording on with an empty buffer.
class EllipseToolGestures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper ends only that helper; this wrapper makes it end SetUp
        // as well.
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        view = OpenImageWindow(nullptr, CorImgCreate(kEllToolWidth, kEllToolHeight, IMC_GRAY, 0), "ellipse", 0);
        ASSERT_NE(view, nullptr);
        record = GetImageWindowRecord(view);
        ASSERT_NE(record, nullptr);
        SendMessage(frame, WM_COMMAND, TOOL_CMD_ELLIPSE, 0);
        // These two checks prove that the toolbar command attached the tool. Without them a later
        // gesture could fail for a reason far from its cause.
        ASSERT_EQ(GetWindowAoiType(view), 2);
        ASSERT_GE(AoiEllipse(frame, nullptr, AOI_CMD_SLOT, nullptr), 0);
        g_ellToolHeard = EllToolHeard {};
        // A client that follows the active window: one bound to the window would
        // take the window from the tool.
        listener = RegisterToolClient(view, CLIENT_TYPE_FOLLOWS, ellToolListener);
        // Recording starts last and the buffer is then emptied, so nothing from opening the window
        // or choosing the tool shows up in a test's statements.
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after SetUp stopped on a fatal assertion, which is why the
        // listener is checked before use. Recording goes off first so that stopping the tool
        // cannot add statements.
        SetRecordingFlag(0);
        if (listener >= 0)
            UnregisterToolClient(nullptr, listener);
        AoiEllipse(frame, nullptr, AOI_CMD_STOP, nullptr);
        ClearToolEventTable();
        closeMainFrame(frame);
    }
    // Converts through the window's own record, so the steps can be written in image pixels
    // whatever the zoom. The packing is that of a mouse message: x in the low word, y in the high
    // word.
    LPARAM at(int x, int y) const
    {
        POINT image {x, y}, window {};
        ImageToWindowPoint(record, &image, &window);
        return MAKELPARAM(window.x, window.y);
    }
    // SendMessage returns only after the window has handled the message, so each step takes full
    // effect before the next and no message pump is needed.
    void run(const std::vector<EllToolStep>& steps)
    {
        for (const EllToolStep& s : steps) {
            // Shift travels only as a flag in the message here; the keyboard state is not touched.
            // The test that sends input through the queue covers the real key.
            const WPARAM keys = s.shift ? MK_SHIFT : 0;
            switch (s.action) {
            case kDown:
                SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON | keys, at(s.x, s.y));
                break;
            case kMove:
                SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON | keys, at(s.x, s.y));
                break;
            case kUp:
                // The left button flag is absent because the button is already up when this
                // message arrives.
                SendMessage(view, WM_LBUTTONUP, keys, at(s.x, s.y));
                break;
            case kCancel:
                SendMessage(view, WM_CANCELMODE, 0, 0);
                break;
            case kLoseCapture:
                // Sent directly, with no window named as the new owner of the capture, to imitate
                // a drag interrupted from outside.
                SendMessage(view, WM_CAPTURECHANGED, 0, 0);
                break;
            case kMark:
                ResetStatementBuffer();
                g_ellToolHeard = EllToolHeard {};
                break;
            }
        }
    }
    HWND frame = nullptr;
    HWND view = nullptr;
    ImageWindowRecord* record = nullptr;
    // Stays -1 until registration succeeds, which tells TearDown whether there is a client to
    // remove.
    int listener = -1;
};

// An ellipse from (10, 10) to (30, 30) drawn first, then the buffer of
// statements and what was heard cleared.
const std::vector<EllToolStep> kEllToolFirst
    = {{kDown, 10, 10}, {kMove, 20, 20}, {kMove, 30, 30}, {kUp, 30, 30}, {kMark}};

// The first ellipse ends with kMark, so only the steps given here count towards the recorded text
// and the number of announcements.
std::vector<EllToolStep> ellToolAfterFirst(std::vector<EllToolStep> steps)
{
    std::vector<EllToolStep> all = kEllToolFirst;
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

TEST_F(EllipseToolGestures, EachGestureEndsInItsRectangleAndStatements)
{
    struct Case {
        const char* name;
        std::vector<EllToolStep> steps;
        RECT expected;       // the image's ellipse afterwards
        int heard;           // request 66 with a rectangle
        // A "-" stands for no statement at all, which differs from the empty string. Any other
        // text must match as it stands.
        std::string records; // "" : the create statements of `expected`
    };
    // While drawing with Shift the height sets the size: (10, 10) to (40, 20) is 10 high, so the
    // circle ends at (20, 20). When resizing with Shift the width sets it: the top-right corner
    // pulled to x 34 gives a width of 24, so the top becomes 30 - 24 = 6. A side keeps the centre
    // line: a width of 28 about y 20 gives 6 to 34. For a move, the distance counts from the first
    // motion: (21, 21) to (26, 24) is (5, 3).
    const Case cases[] = {
        {"drawn left to right, top to bottom", {{kDown, 10, 8}, {kMove, 20, 12}, {kMove, 30, 20}, {kUp, 30, 20}},
            {10, 8, 30, 20}, 1, ""},
        {"drawn right to left, bottom to top", {{kDown, 40, 30}, {kMove, 30, 20}, {kMove, 12, 6}, {kUp, 12, 6}},
            {12, 6, 40, 30}, 1, ""},
        {"one move only", {{kDown, 5, 5}, {kMove, 25, 15}, {kUp, 25, 15}}, {5, 5, 25, 15}, 1, ""},
        {"Shift: a circle as high as the drag", {{kDown, 10, 10}, {kMove, 40, 20, true}, {kUp, 40, 20, true}},
            {10, 10, 20, 20}, 1, ""},
        {"Shift, up and left", {{kDown, 40, 30}, {kMove, 30, 25, true}, {kMove, 20, 10, true}, {kUp, 20, 10, true}},
            {20, 10, 40, 30}, 1, ""},
        {"moved by its inside; the first small motion does not count",
            ellToolAfterFirst({{kDown, 20, 20}, {kMove, 21, 21}, {kMove, 26, 24}, {kUp, 26, 24}}), {15, 13, 35, 33}, 1,
            "\tret = VtAoiMove(5, 3)\n"},
        {"bottom-right corner", ellToolAfterFirst({{kDown, 30, 30}, {kMove, 31, 31}, {kMove, 36, 34}, {kUp, 36, 34}}),
            {10, 10, 35, 33}, 1, ""},
        {"bottom-right corner with Shift",
            ellToolAfterFirst(
                {{kDown, 30, 30, true}, {kMove, 31, 31, true}, {kMove, 36, 34, true}, {kUp, 36, 34, true}}),
            {10, 10, 35, 35}, 1, ""},
        {"top-left corner", ellToolAfterFirst({{kDown, 10, 10}, {kMove, 10, 10}, {kMove, 4, 6}, {kUp, 4, 6}}),
            {4, 6, 30, 30}, 1, ""},
        {"top-right corner with Shift",
            ellToolAfterFirst({{kDown, 30, 10, true}, {kMove, 30, 10, true}, {kMove, 34, 8, true}, {kUp, 34, 8, true}}),
            {10, 6, 34, 30}, 1, ""},
        {"right side with Shift stays round",
            ellToolAfterFirst({{kDown, 30, 20, true}, {kMove, 30, 20, true}, {kMove, 38, 20, true}, {kUp, 38, 20}}),
            {10, 6, 38, 34}, 1, ""},
        {"bottom side", ellToolAfterFirst({{kDown, 20, 30}, {kMove, 20, 30}, {kMove, 21, 37}, {kUp, 21, 37}}),
            {10, 10, 30, 37}, 1, ""},
        {"a click outside every band changes nothing",
            ellToolAfterFirst({{kDown, 50, 44}, {kMove, 55, 46}, {kUp, 55, 46}}), {10, 10, 30, 30}, 0, "-"},
        {"the capture lost mid-drag leaves the ellipse as before",
            ellToolAfterFirst(
                {{kDown, 20, 20}, {kMove, 20, 20}, {kMove, 28, 27}, {kLoseCapture}, {kMove, 30, 30}, {kUp, 30, 30}}),
            {10, 10, 30, 30}, 0, "-"},
        {"a cancelled drag leaves the ellipse as before",
            ellToolAfterFirst({{kDown, 30, 30}, {kMove, 30, 30}, {kMove, 40, 40}, {kCancel}, {kUp, 40, 40}}),
            {10, 10, 30, 30}, 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Choosing the tool again starts without a shape.
        AoiEllipse(frame, nullptr, AOI_CMD_HIDE, nullptr);
        // Cleared after the old shape is hidden, so nothing that hiding records or announces
        // counts. Cases without kMark have no other reset.
        ResetStatementBuffer();
        g_ellToolHeard = EllToolHeard {};
        run(c.steps);
        EXPECT_EQ(ellToolRectText(GetWindowEllipse(view)), ellToolRectText(c.expected));
        EXPECT_EQ(g_ellToolHeard.count, c.heard);
        // When nothing should be heard there is no rectangle to compare; the stored one still
        // holds its -1 values.
        if (c.heard) {
            EXPECT_EQ(ellToolRectText(g_ellToolHeard.last), ellToolRectText(c.expected));
        }
        const std::string expected = c.records.empty() ? ellToolCreateStatements(c.expected)
            : c.records == "-"                         ? ""
                                                       : c.records;
        EXPECT_EQ(RecordedText(), expected);
        EXPECT_EQ(GetCapture(), nullptr) << "the capture is given back";
        // The same state is expected after finished, cancelled and ignored gestures, because each
        // case leaves an ellipse on the window.
        EXPECT_EQ(AoiEllipse(frame, nullptr, AOI_CMD_DRAGSTATE, nullptr), 2);
    }
}

TEST_F(EllipseToolGestures, AnEllipseSetElsewhereBecomesTheToolsShape)
{
    run(kEllToolFirst);
    // As a macro's VtAoiCreateEllipse sets it.
    RECT set {30, 20, 50, 40};
    // The call is synchronous, so passing the address of a local rectangle is enough. The buffer
    // is cleared next, leaving only what the gestures record.
    SendMessage(frame, MSG_APP_REQUEST, REQ_SET_AOI, reinterpret_cast<LPARAM>(&set));
    ResetStatementBuffer();
    // The old shape's inside is now outside every band: nothing happens.
    run({{kDown, 14, 14}, {kMove, 15, 15}, {kMove, 18, 18}, {kUp, 18, 18}});
    EXPECT_EQ(ellToolRectText(GetWindowEllipse(view)), "30,20,50,40");
    EXPECT_EQ(RecordedText(), "");
    // The new one moves by its inside.
    run({{kDown, 40, 30}, {kMove, 40, 30}, {kMove, 37, 32}, {kUp, 37, 32}});
    // The press and first motion are both at (40, 30), so the move to (37, 32) is (-3, 2): left 30
    // becomes 27 and top 20 becomes 22.
    EXPECT_EQ(ellToolRectText(GetWindowEllipse(view)), "27,22,47,42");
    EXPECT_EQ(RecordedText(), "\tret = VtAoiMove(-3, 2)\n");
}

TEST_F(EllipseToolGestures, TheRecordedStatementsReplayHeadlessToTheSameEllipse)
{
    struct Case {
        const char* name;
        std::vector<EllToolStep> steps;
        const char* expected;
    };
    const Case cases[] = {
        {"right to left, bottom to top", {{kDown, 40, 30}, {kMove, 12, 6}, {kUp, 12, 6}}, "12,6,40,30"},
        {"a circle", {{kDown, 5, 9}, {kMove, 30, 20, true}, {kUp, 30, 20, true}}, "5,9,16,20"},
        {"a resized one", ellToolAfterFirst({{kDown, 30, 30}, {kMove, 30, 30}, {kMove, 44, 40}, {kUp, 44, 40}}),
            "10,10,44,40"},
    };
    // The cases are gathered into one macro and run once at the end, with the expected output
    // built in step beside it.
    std::string body = "Sub Main()\r\n Dim four(0 To 3) As Long, k As Integer, doc As Long\r\n";
    std::string expected;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AoiEllipse(frame, nullptr, AOI_CMD_HIDE, nullptr);
        ResetStatementBuffer();
        run(c.steps);
        // Fatal, because replaying statements of a wrong ellipse would say nothing about the
        // replay.
        ASSERT_EQ(ellToolRectText(GetWindowEllipse(view)), c.expected);
        const std::string recorded = RecordedText();
        ASSERT_NE(recorded.find("VtAoiCreateEllipse(vtRect)"), std::string::npos) << recorded;
        // A new image for each case keeps an earlier ellipse from passing as the replayed one.
        body += " doc = VtWsCreate(" + std::to_string(kEllToolWidth) + ", " + std::to_string(kEllToolHeight)
            + ", 72, IMC_GRAY)\r\n";
        // Recorded lines end in a bare line feed and start with a tab; the macro gets them with
        // the tab removed and its own line ends. Each line must hold something besides tabs, or
        // substr throws.
        std::istringstream lines(recorded);
        for (std::string line; std::getline(lines, line);)
            body += " " + line.substr(line.find_first_not_of('\t')) + "\r\n";
        const std::string label = "case" + std::to_string(n++);
        body += " Show \"" + label + "\", VtAoiGet(101, 0, four(0))\r\n"
            + " Print four(0) & \",\" & four(1) & \",\" & four(2) & \",\" & four(3)\r\n"
            + " Show \"kind\", VtAoiGet(106, 0, k): Show \"k\", k\r\n";
        // The macro reports an ellipse as kind 3, while GetWindowAoiType gives 2 for it; the two
        // numberings must not be mixed.
        expected += label + " 0\n" + c.expected + "\nkind 0\nk 3\n";
    }
    body += "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected) << body;
}

TEST_F(EllipseToolGestures, TheCursorNamesTheBandUnderThePointer)
{
    struct Case {
        int x, y;
        LPCSTR cursor; // null: not one of the tool's
    };
    // The pointer is moved first and the queue emptied, so the window knows the position before
    // WM_SETCURSOR asks it to choose a cursor.
    auto cursorAt = [this](int x, int y) {
        POINT image {x, y}, window {};
        ImageToWindowPoint(record, &image, &window);
        vtsys::harness::mouseMove(view, window.x, window.y);
        vtsys::harness::pumpPending();
        SendMessage(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    // No shape yet: the tool's own cursor everywhere.
    EXPECT_EQ(cursorAt(40, 30), LoadCursor(nullptr, IDC_CROSS));
    run(kEllToolFirst); // (10, 10) to (30, 30): bands 5 pixels either side of the quarter lines
    // The points lie 2 pixels outside the ellipse's box, within the 5 pixel bands. Opposite
    // corners share a cursor, while (50, 44) is beyond every band.
    const Case cases[] = {
        {20, 20, IDC_SIZEALL},
        {20, 8, IDC_SIZENS},
        {20, 32, IDC_SIZENS},
        {8, 20, IDC_SIZEWE},
        {32, 20, IDC_SIZEWE},
        {8, 8, IDC_SIZENWSE},
        {32, 8, IDC_SIZENESW},
        {8, 32, IDC_SIZENESW},
        {32, 32, IDC_SIZENWSE},
        {50, 44, nullptr},
    };
    // Outside the bands any cursor but these five passes, so the test does not fix which one is
    // shown there.
    const LPCSTR ours[] = {IDC_SIZEALL, IDC_SIZENS, IDC_SIZEWE, IDC_SIZENWSE, IDC_SIZENESW};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const HCURSOR shown = cursorAt(c.x, c.y);
        if (c.cursor) {
            EXPECT_EQ(shown, LoadCursor(nullptr, c.cursor));
        } else {
            for (LPCSTR id : ours)
                EXPECT_NE(shown, LoadCursor(nullptr, id));
        }
    }
}

TEST_F(EllipseToolGestures, ShiftHeldOnTheKeyboardDrawsACircleThroughTheQueue)
{
    // Hides the fixture's function of the same name, because the harness takes x and y apart
    // instead of packed.
    auto at = [this](int x, int y) {
        POINT image {x, y}, window {};
        ImageToWindowPoint(record, &image, &window);
        return window;
    };
    const POINT from = at(40, 30), mid = at(30, 28), to = at(10, 20);
    // Shift goes down before the mouse input and comes up only after the queue is emptied, so it
    // is held while the drag is handled. The second pump handles the release before the results
    // are read.
    vtsys::harness::keyDown(VK_SHIFT);
    vtsys::harness::mouseDown(view, from.x, from.y);
    vtsys::harness::mouseMove(view, mid.x, mid.y);
    vtsys::harness::mouseMove(view, to.x, to.y);
    vtsys::harness::mouseUp(view, to.x, to.y);
    vtsys::harness::pumpPending();
    vtsys::harness::keyUp(VK_SHIFT);
    vtsys::harness::pumpPending();
    // Right goes to left + (20 - 30): a circle of 10 left of the start.
    EXPECT_EQ(ellToolRectText(GetWindowEllipse(view)), "30,20,40,30");
    EXPECT_EQ(RecordedText(), ellToolCreateStatements(RECT {30, 20, 40, 30}));
    EXPECT_EQ(GetCapture(), nullptr);
}

// The outline is on the window where the shape is, the rubber ellipse
// follows the pointer during a drag, and a moved shape leaves nothing behind.
TEST_F(EllipseToolGestures, TheOutlineIsDrawnWhereTheShapeIsAndMovesWithIt)
{
    ShowWindow(frame, SW_SHOW);
    ASSERT_TRUE(IsWindowVisible(view));
    // The window is fully painted before the background is sampled; otherwise the reference colour
    // could come from an unpainted window.
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    vtsys::harness::pumpPending();
    auto window = [this](int x, int y) {
        POINT image {x, y}, w {};
        ImageToWindowPoint(record, &image, &w);
        return w;
    };
    // This point lies outside every shape the test draws, as none reaches below y 30.
    const POINT away = window(2, 45);
    const COLORREF background = vtsys::harness::readPixel(view, away.x, away.y);
    ASSERT_NE(background, CLR_INVALID);
    // Either the black or the white ring stands out from the image.
    auto outlined = [&](int x, int y) {
        // Looks at two neighbouring image columns, x and x + 1, so a ring drawn one pixel off
        // still counts. That is why the right end at 30 is probed from 29.
        const POINT p = window(x, y), q = window(x + 1, y);
        return vtsys::harness::readPixel(view, p.x, p.y) != background
            || vtsys::harness::readPixel(view, q.x, q.y) != background;
    };
    run(kEllToolFirst); // (10, 10) to (30, 30)
    UpdateWindow(view);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(outlined(10, 20)) << "left end";
    EXPECT_TRUE(outlined(29, 20)) << "right end";
    EXPECT_FALSE(outlined(20, 20)) << "inside";

    // Dragged by its inside 15 to the right: the rubber ellipse is there
    // before the button goes up.
    run({{kDown, 20, 20}, {kMove, 20, 20}, {kMove, 35, 20}});
    // The left end moves from 10 to 25. Nothing is pumped or updated between the move and this
    // check, so the rubber ellipse must be drawn while the move itself is handled.
    EXPECT_TRUE(outlined(25, 20)) << "rubber ellipse's left end";
    // A repaint in the middle of the drag keeps the rubber ellipse, and
    // the next move leaves no trace of it.
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(outlined(25, 20)) << "rubber ellipse after a repaint";
    run({{kMove, 40, 20}, {kUp, 40, 20}});
    UpdateWindow(view);
    vtsys::harness::pumpPending();
    // The whole drag runs from x 20 to 40, so the box moves by 20, not by the 15 reached before
    // the repaint.
    EXPECT_EQ(ellToolRectText(GetWindowEllipse(view)), "30,10,50,30");
    EXPECT_TRUE(outlined(30, 20)) << "new left end";
    EXPECT_FALSE(outlined(10, 20)) << "the old left end is gone";
    EXPECT_FALSE(outlined(25, 20)) << "the rubber ellipse is gone";
}

} // namespace
