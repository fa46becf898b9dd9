// Control bars in the frame's layout, status bar panes and the saved bar
// state.
#include "appfw/app.h"
#include "appfw/bars.h"

#include <gtest/gtest.h>

using namespace appfw;

namespace {

// Builds a real frame with a tool bar on top, a status bar at the bottom and the MDI client
// between them, and checks layout, pane text, button commands and the bar state kept in the
// profile. SetUp makes all of it anew for each test, and rectIn converts window positions to the
// parent's client coordinates so that edges can be compared directly. The ids given at creation,
// 1000 and 961, are how the check command and the saved state find a bar.
RECT rectIn(HWND parent, HWND w)
{
    RECT r {};
    GetWindowRect(w, &r);
    // A null source window means screen coordinates; the RECT is passed as its two corner points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class BarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.setAppName("Test");
        app.setRegistryKey("Kestrane Systems");
        const RECT rc {0, 0, 800, 600};
        ASSERT_TRUE(frame.createFrame("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, &rc));
        app.setMainWindow(&frame);
        ASSERT_TRUE(tools.create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 1000));
        ASSERT_TRUE(status.create(&frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 961));
        const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
        ASSERT_TRUE(status.setIndicators(panes, 3));
        // Needs setIndicators first, which creates the panes. Pane 0 keeps its defaults and takes
        // the width left over by 80 and 40.
        status.setPaneInfo(1, 20000, SBPS_NORMAL, 80);
        status.setPaneInfo(2, 20001, SBPS_NORMAL, 40);
    }
    // Runs before the members are destroyed, so app lets go of the frame while it still exists.
    void TearDown() override { app.setMainWindow(nullptr); }

    // Declared first and so destroyed last, after the frame and the bars.
    Application app;
    MdiFrameWnd frame;
    ToolBar tools;
    StatusBar status;
};

} // namespace

TEST_F(BarsTest, FramePlacesBarsAlongTheEdgesAndTheClientInBetween)
{
    const RECT client = frame.clientRect();
    const RECT t = rectIn(frame.hwnd(), tools.hwnd());
    const RECT s = rectIn(frame.hwnd(), status.hwnd());
    const RECT m = rectIn(frame.hwnd(), frame.mdiClient());
    EXPECT_EQ(t.top, 0);
    EXPECT_EQ(s.bottom, client.bottom);
    EXPECT_EQ(s.right - s.left, client.right);
    EXPECT_EQ(m.top, t.bottom);
    EXPECT_EQ(m.bottom, s.top);

    // Hiding the status bar gives its row to the client; the command
    // brings it back.
    SendMessage(frame.hwnd(), WM_COMMAND, ID_VIEW_STATUS_BAR, 0); // no bar with that id: nothing
    EXPECT_TRUE(status.isVisible());
    EXPECT_TRUE(frame.onBarCheck(961));
    EXPECT_FALSE(status.isVisible());
    EXPECT_EQ(rectIn(frame.hwnd(), frame.mdiClient()).bottom, client.bottom);
    EXPECT_TRUE(frame.onBarCheck(961));
    // Compared with the position measured before hiding, so toggling twice must restore the layout
    // exactly.
    EXPECT_EQ(rectIn(frame.hwnd(), frame.mdiClient()).bottom, s.top);
}

TEST_F(BarsTest, PanesStretchTheFirstAndKeepFixedWidths)
{
    ASSERT_EQ(status.paneCount(), 3);
    const RECT client = status.clientRect();
    const RECT r0 = status.itemRect(0), r1 = status.itemRect(1), r2 = status.itemRect(2);
    EXPECT_EQ(r1.right - r1.left, 80);
    EXPECT_EQ(r2.right - r2.left, 40);
    EXPECT_EQ(r1.left, r0.right + StatusBar::kGap);
    EXPECT_LE(r2.right, client.right);
    EXPECT_GE(r2.right, client.right - StatusBar::kGap - 1);
    EXPECT_EQ(status.commandToIndex(20001), 2);
    EXPECT_EQ(status.commandToIndex(5), -1);

    // A hidden pane has no width and the next one moves left.
    status.setPaneInfo(1, 20000, SBPS_NOBORDERS, 0);
    const RECT hidden = status.itemRect(1);
    EXPECT_EQ(hidden.right, hidden.left);
    EXPECT_EQ(status.itemRect(2).right - status.itemRect(2).left, 40);
    // The hidden pane uses up no gap either: pane 2 starts exactly where it stood.
    EXPECT_EQ(status.itemRect(2).left, hidden.left);
    // One pixel further in lies pane 2; the zero-width pane must never be hit.
    EXPECT_EQ(status.hitTest(POINT {hidden.left + 1, 5}), 2);
}

TEST_F(BarsTest, PaneTextByCallAndByMessage)
{
    EXPECT_TRUE(status.setPaneText(1, "12, 34"));
    EXPECT_EQ(status.paneText(1), "12, 34");
    EXPECT_FALSE(status.setPaneText(7, "x"));
    SendMessage(status.hwnd(), SB_SETTEXT, 2, reinterpret_cast<LPARAM>("px"));
    char buf[16] = {};
    // The low word of the result is the text length, 2 for "px"; the text itself goes into buf.
    EXPECT_EQ(LOWORD(SendMessage(status.hwnd(), SB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf))), 2);
    EXPECT_STREQ(buf, "px");
    frame.setMessageText("Ready");
    EXPECT_EQ(status.paneText(0), "Ready");

    // The minimum height raises the bar.
    const int before = status.windowRect().bottom - status.windowRect().top;
    SendMessage(status.hwnd(), SB_SETMINHEIGHT, 40, 0);
    EXPECT_GT(status.windowRect().bottom - status.windowRect().top, before);
}

TEST_F(BarsTest, ToolBarButtonSendsItsCommandToTheFrame)
{
    const UINT ids[] = {3001, ID_SEPARATOR, 3002};
    tools.setButtons(ids, 3);
    EXPECT_EQ(tools.commandToIndex(3002), 2);
    const RECT b = tools.itemRect(2);
    EXPECT_GT(b.left, tools.itemRect(0).right);
    // Watch the frame's window procedure for the command.
    static UINT got = 0;
    got = 0;
    static WNDPROC old = nullptr;
    old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(frame.hwnd(), GWLP_WNDPROC));
    SetWindowLongPtr(
        frame.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COMMAND)
                got = LOWORD(w);
            return CallWindowProc(old, h, m, w, l);
        }));
    // Press and release fall on the same button. No message loop runs before got is read, so the
    // command has to arrive by a direct send.
    SendMessage(tools.hwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(b.left + 2, b.top + 2));
    SendMessage(tools.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(b.left + 2, b.top + 2));
    SetWindowLongPtr(frame.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    EXPECT_EQ(got, 3002u);
}

TEST_F(BarsTest, BarStateRoundTripsThroughTheProfile)
{
    // Names the sides the bar may dock to before it is moved to one of them.
    tools.enableDocking(CBRS_ALIGN_ANY);
    frame.dockControlBar(&tools, CBRS_ALIGN_LEFT);
    frame.showControlBar(&status, false);
    frame.saveBarState("DockState");
    EXPECT_EQ(app.getProfileInt("DockState-Summary", "Bars", 0), 2);

    // Both settings are reversed first, so loading has to change them back rather than find them
    // already right.
    frame.dockControlBar(&tools, CBRS_ALIGN_TOP);
    frame.showControlBar(&status, true);
    frame.loadBarState("DockState");
    EXPECT_EQ(tools.dockSide(), CBRS_ALIGN_LEFT);
    EXPECT_FALSE(status.isVisible());
    const RECT t = rectIn(frame.hwnd(), tools.hwnd());
    EXPECT_EQ(t.left, 0);
    EXPECT_EQ(rectIn(frame.hwnd(), frame.mdiClient()).left, t.right);
}

TEST_F(BarsTest, DamagedBarStateIsIgnoredPieceByPiece)
{
    // Three bars are announced. The unknown id is skipped; for bar 1000 the bad side is ignored,
    // but its Visible value still applies, so the bar stays on top and is hidden. The status bar
    // is not mentioned and stays as it was.
    app.writeProfileInt("Bad-Summary", "Bars", 3);
    app.writeProfileInt("Bad-Bar0", "BarID", 4242); // no such bar
    app.writeProfileInt("Bad-Bar1", "BarID", 1000);
    app.writeProfileInt("Bad-Bar1", "Docking", 12345); // not a side
    app.writeProfileInt("Bad-Bar1", "Visible", 0);
    // Bar2 missing entirely.
    frame.loadBarState("Bad");
    EXPECT_EQ(tools.dockSide(), CBRS_ALIGN_TOP);
    EXPECT_FALSE(tools.isVisible());
    EXPECT_TRUE(status.isVisible());

    // Announces 1073741824 bars without a single entry, so the stored count cannot be trusted as a
    // loop limit.
    app.writeProfileInt("Huge-Summary", "Bars", 1 << 30);
    frame.loadBarState("Huge"); // must not loop for ages
    EXPECT_TRUE(status.isVisible());
}
