// What the local zoom records: the user's zoom and cross choices, moves
// and sizes of the window and its close box; moves and sizes by command
// are not recorded.  A recorded session replays to the window the user
// left, in the program and as a BASIC macro run headless.
#include "batch_run.h"
#include "loczoom_fixture.h"

#include <sstream>

namespace loczoomtest {
namespace {

class LocZoomRecording : public LocZoomInProgram {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start()); }
    void TearDown() override { finish(); }
    static RECT outer()
    {
        RECT r {};
        GetWindowRect(zoomWindow(), &r);
        return r;
    }
    // The user's own move or size: the system places the outer window.
    static void userPlaces(int x, int y, int width, int height, UINT flags)
    {
        SetWindowPos(zoomWindow(), nullptr, x, y, width, height, flags | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    static void userChoosesZoom(int entry)
    {
        HWND list = GetDlgItem(zoomWindow(), 1000);
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        SendMessage(zoomWindow(), WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    static void userClicksCross()
    {
        HWND box = GetDlgItem(zoomWindow(), 1001);
        SendMessage(box, BM_CLICK, 0, 0);
    }
};

// The statements of a recorded text, without the "ret = " in front.
std::vector<std::string> statements(const std::string& recorded)
{
    std::vector<std::string> out;
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("Vt");
        if (at != std::string::npos)
            out.push_back(line.substr(at));
    }
    return out;
}

TEST_F(LocZoomRecording, MovesAndSizesByCommandRecordNothingTheUsersNextOnesDo)
{
    ASSERT_EQ(VtLocZoomShow(1), 0);
    takeRecorded();
    ASSERT_EQ(VtLocZoomMove(120, 90), 0);
    ASSERT_EQ(VtLocZoomSize(300, 260), 0);
    ASSERT_EQ(VtLocZoomMove(120, 90), 0); // no move at all: still nothing to swallow the user's next one
    EXPECT_EQ(outer().left, 120);
    EXPECT_EQ(outer().right - outer().left, 300);
    EXPECT_EQ(takeRecorded(), "");

    userPlaces(200, 150, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(statements(takeRecorded()), std::vector<std::string> {"VtLocZoomMove(200, 150)"});
    userPlaces(0, 0, 280, 240, SWP_NOMOVE);
    EXPECT_EQ(statements(takeRecorded()), std::vector<std::string> {"VtLocZoomSize(280, 240)"});
    ASSERT_EQ(VtLocZoomMove(10, 20), 0);
    EXPECT_EQ(takeRecorded(), "");
    userPlaces(30, 40, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(statements(takeRecorded()), std::vector<std::string> {"VtLocZoomMove(30, 40)"});
}

// The close box closes the window (it exists no more) and records the
// statement that does the same.
TEST_F(LocZoomRecording, CloseBoxEndsTheWindow)
{
    int16_t n = -1;
    ASSERT_EQ(VtLocZoomGet(102, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(zoomWindow(), nullptr); // asking made no window
    ASSERT_EQ(VtLocZoomShow(1), 0);
    EXPECT_EQ(exists(), 1);
    takeRecorded();
    SendMessage(zoomWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(zoomWindow(), nullptr);
    EXPECT_EQ(exists(), 0);
    EXPECT_EQ(statements(takeRecorded()), std::vector<std::string> {"VtLocZoomShow(0)"});
}

// A session of the user's, replayed: the window lands where the user left
// it, at the size the user gave it.
TEST_F(LocZoomRecording, RecordedSessionReplaysToTheWindowTheUserLeft)
{
    // Opened from the menu.
    auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
    ASSERT_NE(zoomWindow(), nullptr);
    userChoosesZoom(6);
    userClicksCross();
    userPlaces(210, 160, 0, 0, SWP_NOSIZE);
    userPlaces(0, 0, 290, 250, SWP_NOMOVE);
    const RECT left = outer();
    SendMessage(zoomWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    const std::vector<std::string> session = statements(takeRecorded());
    const std::vector<std::string> expected = {"VtLocZoomShow(1)", "VtLocZoomSet(VT_LZ_ZOOM, 800)",
        "VtLocZoomSet(VT_LZ_CROSS, 1)", "VtLocZoomMove(210, 160)", "VtLocZoomSize(290, 250)", "VtLocZoomShow(0)"};
    EXPECT_EQ(session, expected);
    ASSERT_EQ(session.size(), expected.size());

    // In the program: every statement but the closing one, by its command.
    for (const std::string& s : session) {
        int a = 0, b = 0;
        if (std::sscanf(s.c_str(), "VtLocZoomShow(%d)", &a) == 1 && a == 1) {
            EXPECT_EQ(VtLocZoomShow(1), 0);
        } else if (std::sscanf(s.c_str(), "VtLocZoomMove(%d, %d)", &a, &b) == 2) {
            EXPECT_EQ(VtLocZoomMove(a, b), 0);
        } else if (std::sscanf(s.c_str(), "VtLocZoomSize(%d, %d)", &a, &b) == 2) {
            EXPECT_EQ(VtLocZoomSize(a, b), 0);
        }
    }
    const RECT replayed = outer();
    EXPECT_EQ(replayed.left, left.left);
    EXPECT_EQ(replayed.top, left.top);
    EXPECT_EQ(replayed.right, left.right);
    EXPECT_EQ(replayed.bottom, left.bottom);

    // Headless: the statements as a macro, each answering 0, the zoom and
    // cross read back before the window closes.
    std::string body = "Sub Replay()\r\n Dim ret As Long, n As Integer\r\n";
    for (size_t i = 0; i + 1 < session.size(); ++i)
        body += " ret = " + session[i] + "\r\n Print \"ret \" & CStr(ret)\r\n";
    body += " ret = VtLocZoomGet(VT_LZ_ZOOM, n)\r\n Print \"zoom \" & CStr(n)\r\n"
            " ret = VtLocZoomGet(VT_LZ_CROSS, n)\r\n Print \"cross \" & CStr(n)\r\n"
            " ret = "
        + session.back()
        + "\r\n Print \"ret \" & CStr(ret)\r\n"
          " ret = VtLocZoomGet(102, n)\r\n Print \"exists \" & CStr(n)\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "ret 0\nret 0\nret 0\nret 0\nret 0\nzoom 800\ncross 1\nret 0\nexists 0\n") << o.err;
}

} // namespace
} // namespace loczoomtest
