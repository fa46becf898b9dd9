// Geometry of real image windows under a main frame: synchronised viewing,
// maximising, the zoom and hand tools, the AOI status texts, the frame's
// size limits and the rendering of small images.
#include "dib_reader.h"
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "model/record.h"
#include "model/render.h"
#include "model/programinfo.h"
#include "model/settings.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "model/toolevent.h"
#include "ui/zoom.h"

#include <appfw/frame.h>
#include <corimg.h>
#include <vtsys/harness.h>
#include <vtutil/placement.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Messages the tools toolbar hears, caught on their way to the bar.
std::vector<WPARAM> g_syncStates;
// The toolbar's own window procedure, saved by listenToToolbar when it subclasses the bar. It is
// null outside tests that listen, and listeningBarProc must not run before it is set.
WNDPROC g_barProc = nullptr;

// Notes the state carried in wParam and then hands the message on in any case, so the bar still
// acts on it as usual.
LRESULT CALLBACK listeningBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TOOLBAR_MSG_SYNC_STATE)
        g_syncStates.push_back(wParam);
    return CallWindowProc(g_barProc, bar, message, wParam, lParam);
}

// The view's parent is its MDI child frame, and that frame's parent is the MDI client. Mapping two
// points converts both corners of the screen rectangle at once, giving the coordinates that
// SetWindowPos takes for the frame.
RECT frameRectInClient(HWND view)
{
    HWND frame = GetParent(view);
    RECT r {};
    GetWindowRect(frame, &r);
    MapWindowPoints(nullptr, GetParent(frame), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE frameSize(HWND view)
{
    const RECT r = frameRectInClient(view);
    return SIZE {r.right - r.left, r.bottom - r.top};
}

// Each test starts with a shown main frame of 1100 x 850, recording switched on and an empty
// statement buffer. Synchronised viewing, the settings and the recorder are state outside the
// fixture, so SetUp and TearDown put them in a known condition.
class GeomImageWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper leaves only that helper. The wrapper ends SetUp as well,
        // and the test body is then not run.
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        MoveWindow(frame, 0, 0, 1100, 850, TRUE);
        ShowWindow(frame, SW_SHOW);
        RegisterImageDocumentTemplates();
        BindStatusBar(frame);
        CreateStatusBar(frame);
        ProgramSettings& prefs = programSettings();
        // These preferences are shared by the whole program, so they are set here rather than left
        // as an earlier test had them.
        prefs.prfWsZoomFit = 0;
        prefs.prfWsTopLeft = 0;
        prefs.prfCalCurPos = 0;
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        // Emptied last, so that nothing recorded while the frame was set up shows in a test's
        // expected text.
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        // ToggleSyncView only flips the state, so the check is needed: an unconditional call would
        // switch synchronisation on for the next test.
        if (IsSyncViewOn())
            ToggleSyncView();
        SetRecordingFlag(0);
        ClearToolEventTable();
        closeMainFrame(frame);
        // Closing the main frame must take the image windows with it; tests that leave theirs open
        // rely on this.
        EXPECT_EQ(GetImageWindowCount(), 0);
        // Cleared only after the frame has closed, because a message that reaches the subclassed
        // bar during closing still goes through this pointer.
        g_barProc = nullptr;
        g_syncStates.clear();
    }
    // A grey image whose pixel (x, y) holds (x + 3 * y) & 255.
    static HWND open(int width, int height)
    {
        // The slanted pattern wraps at 256: pixel (10, 100) holds 310 & 255 = 54. The image handle
        // goes on to the new window and is not freed here.
        const int image = CorImgCreate(width, height, IMC_GRAY, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<BYTE>((x + 3 * y) & 255);
        }
        CorImgCloseArea(area);
        return OpenImageWindow(nullptr, image, nullptr, 0);
    }
    // Gives null when the frame's window object is not an MDI frame.
    HWND mdiClient() const
    {
        auto* main = dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(frame));
        return main ? main->mdiClient() : nullptr;
    }
    // Call this before the first toggle whose message matters. States heard earlier are dropped,
    // so a test sees just what follows. Callers wrap it in ASSERT_NO_FATAL_FAILURE, since the
    // assertion below returns from this function alone.
    void listenToToolbar()
    {
        HWND bar = CreateToolsToolbar(frame);
        ASSERT_NE(bar, nullptr);
        g_syncStates.clear();
        // SetWindowLongPtr returns the procedure it replaces, which is the one listeningBarProc
        // has to call.
        g_barProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listeningBarProc)));
    }
    static std::string recorded() { return RecordedText(); }
    // The search resumes one character after each hit, so overlapping matches count: "aa" is found
    // twice in "aaa".
    static int count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    static ImageWindowRecord* rec(HWND view) { return GetImageWindowRecord(view); }
    HWND frame = nullptr;
};

// ---- Synchronised viewing ------------------------------------------------------

TEST_F(GeomImageWindows, SyncViewGivesEveryWindowTheActiveZoomOriginAndFrameSize)
{
    ASSERT_NO_FATAL_FAILURE(listenToToolbar());
    HWND a = open(900, 700);
    HWND b = open(900, 700);
    HWND c = open(900, 700);
    ASSERT_TRUE(a && b && c);
    // The three windows begin with different sizes, so equal sizes later can only come from the
    // synchronisation.
    SetWindowPos(GetParent(b), nullptr, 0, 0, 500, 420, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(GetParent(a), nullptr, 0, 0, 260, 220, SWP_NOMOVE | SWP_NOZORDER);
    SetActiveImageWindow(a);
    SetZoomFactor(a, 2);
    // The far end: the larger windows can show it only once they have the
    // active window's size.
    ScrollImageWindow(a, 30000, 30000, 1);
    const POINT origin {rec(a)->originX, rec(a)->originY};
    // At zoom 2 a frame 260 wide shows fewer than 130 of the 900 columns, so its origin can go
    // beyond 770. The frame 500 wide shows up to about 250 columns and would stop well short of
    // that.
    ASSERT_GT(origin.x, 700);
    ASSERT_GT(origin.y, 500);
    const SIZE size = frameSize(a);

    ToggleSyncView();
    EXPECT_EQ(IsSyncViewOn(), 1);
    // Switching on must tell the bar once, with state 1; a repeated message would make the vector
    // longer.
    EXPECT_EQ(g_syncStates, std::vector<WPARAM> {1});
    for (HWND v : {a, b, c}) {
        SCOPED_TRACE(rec(v)->docId);
        EXPECT_EQ(rec(v)->zoom, 2);
        EXPECT_EQ(rec(v)->originX, origin.x);
        EXPECT_EQ(rec(v)->originY, origin.y);
        EXPECT_EQ(frameSize(v).cx, size.cx);
        EXPECT_EQ(frameSize(v).cy, size.cy);
    }

    // A zoom command of any window reaches all of them.
    SendMessage(c, WM_COMMAND, 813, 0);
    for (HWND v : {a, b, c})
        EXPECT_EQ(rec(v)->zoom, -2);
    // So does scrolling.
    SendMessage(b, WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    SendMessage(b, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    SendMessage(b, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    SendMessage(b, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    for (HWND v : {a, c}) {
        EXPECT_EQ(rec(v)->originX, rec(b)->originX);
        EXPECT_EQ(rec(v)->originY, rec(b)->originY);
    }
    // Without this check the comparisons above would also pass if nothing had scrolled and all
    // origins were 0.
    EXPECT_NE(rec(b)->originY, 0);

    ToggleSyncView();
    EXPECT_EQ(g_syncStates, (std::vector<WPARAM> {1, 0}));
    // With synchronisation off, the same kind of command changes c alone and the other two keep
    // -2.
    SendMessage(c, WM_COMMAND, 814, 0);
    EXPECT_EQ(rec(c)->zoom, 1);
    EXPECT_EQ(rec(a)->zoom, -2);
    EXPECT_EQ(rec(b)->zoom, -2);
}

// The window given the size passes it on without switching the
// synchronisation off and on again, which the toolbar would hear and which
// would give every window the active one's geometry again.
TEST_F(GeomImageWindows, ResizingUnderSyncViewGivesTheOthersTheSameSizeQuietly)
{
    ASSERT_NO_FATAL_FAILURE(listenToToolbar());
    HWND a = open(900, 700);
    HWND b = open(900, 700);
    HWND c = open(900, 700);
    SetActiveImageWindow(c);
    ToggleSyncView();
    // Switching on has already told the toolbar, so both the heard states and the recorded text
    // are emptied before the resize under test.
    g_syncStates.clear();
    ResetStatementBuffer();

    // The resized window a is not the active one, c is. The size must therefore come from the
    // window that was changed.
    SetWindowPos(GetParent(a), nullptr, 0, 0, 333, 244, SWP_NOMOVE | SWP_NOZORDER);
    const SIZE size = frameSize(a);
    EXPECT_EQ(size.cx, 333);
    for (HWND v : {b, c}) {
        EXPECT_EQ(frameSize(v).cx, size.cx);
        EXPECT_EQ(frameSize(v).cy, size.cy);
    }
    EXPECT_TRUE(g_syncStates.empty());
    EXPECT_EQ(IsSyncViewOn(), 1);
    EXPECT_EQ(count(recorded(), "VtWsZoom"), 0) << recorded();
}

// ---- Maximising ----------------------------------------------------------------

TEST_F(GeomImageWindows, MaximisingANormalFrameFitsItToTheImage)
{
    HWND view = open(300, 200);
    HWND child = GetParent(view);
    SetWindowPos(child, nullptr, 10, 10, 150, 120, SWP_NOZORDER);
    // A frame 150 wide cannot show 300 columns, so there is a scroll range to lose. If it were 0
    // already, the zeros expected below would prove nothing.
    ASSERT_GT(rec(view)->maxOriginX, 0);
    ResetStatementBuffer();

    SendMessage(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    vtsys::harness::pumpPending();
    // The command is answered by resizing the frame, so Windows never regards it as maximised.
    EXPECT_FALSE(IsZoomed(child));
    EXPECT_EQ(rec(view)->maxOriginX, 0);
    EXPECT_EQ(rec(view)->maxOriginY, 0);
    RECT client {};
    GetClientRect(view, &client);
    EXPECT_GE(client.right, 300);
    EXPECT_GE(client.bottom, 200);
    const RECT r = frameRectInClient(view);
    // The frame grows from its upper left corner and keeps the position it was given.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    RECT mdi {};
    GetClientRect(mdiClient(), &mdi);
    EXPECT_LT(r.right - r.left, mdi.right);
    EXPECT_EQ(count(recorded(), "VtDocMaximize()"), 1) << recorded();
}

// The image exceeds the MDI client in both directions, as the main frame is just 1100 x 850.
// Fitting the frame to the image is impossible, so it moves from (40, 30) to the client's corner
// and covers the client instead.
TEST_F(GeomImageWindows, MaximisingOverAnImageLargerThanTheClientFillsTheClient)
{
    HWND view = open(3000, 2500);
    HWND child = GetParent(view);
    SetWindowPos(child, nullptr, 40, 30, 150, 120, SWP_NOZORDER);
    SendMessage(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT mdi {};
    GetClientRect(mdiClient(), &mdi);
    const RECT r = frameRectInClient(view);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // The frame reaches one pixel past the client on the right and at the bottom.
    EXPECT_EQ(r.right, mdi.right + 1);
    EXPECT_EQ(r.bottom, mdi.bottom + 1);
    EXPECT_FALSE(IsZoomed(child));
}

TEST_F(GeomImageWindows, MaximisingAMinimisedFrameRestoresItAndFitsIt)
{
    HWND view = open(300, 200);
    HWND child = GetParent(view);
    SetWindowPos(child, nullptr, 10, 10, 150, 120, SWP_NOZORDER);
    SendMessage(child, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(IsIconic(child));
    ResetStatementBuffer();

    SendMessage(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(IsIconic(child));
    EXPECT_FALSE(IsZoomed(child));
    EXPECT_EQ(rec(view)->maxOriginX, 0);
    EXPECT_EQ(rec(view)->maxOriginY, 0);
    const std::string text = recorded();
    EXPECT_NE(text.find("VtDocMaximize()"), std::string::npos) << text;
    EXPECT_NE(text.find("VtDocRestore()"), std::string::npos) << text;
    // Compares the first restore with the last maximise: replaying the text has to bring the
    // window back before it is fitted.
    EXPECT_LT(text.find("VtDocRestore()"), text.rfind("VtDocMaximize()")) << text;
}

// ---- Zoom tool -------------------------------------------------------------------

TEST_F(GeomImageWindows, ZoomToolClicksZoomAroundThePointAndRecordTheNewPercent)
{
    HWND view = open(400, 300);
    SetWindowPos(GetParent(view), nullptr, 0, 0, 250, 200, SWP_NOMOVE | SWP_NOZORDER);
    SetActiveImageWindow(view);
    ASSERT_GE(StartZoomTool(), 0);
    ResetStatementBuffer();

    // The image pixel under the click stays in view.
    const POINT click {180, 140};
    POINT under {};
    // Must be worked out before the click, because the mapping depends on the zoom and origin that
    // the click changes.
    WindowToImagePoint(rec(view), &click, &under);
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(click.x, click.y));
    EXPECT_EQ(rec(view)->zoom, 2);
    EXPECT_EQ(recorded(), "\tret = VtWsZoom(200)\n");
    RECT client {};
    GetClientRect(view, &client);
    POINT shown {};
    ImageToWindowPoint(rec(view), &under, &shown);
    EXPECT_TRUE(PtInRect(&client, shown)) << shown.x << "," << shown.y;
    // With the origin left at 0, image column 180 would land at 360 in the window at zoom 2,
    // outside a frame 250 wide. The tool therefore has to scroll too.
    EXPECT_GT(rec(view)->originX, 0);

    ResetStatementBuffer();
    // Two reducing clicks lead from 2 through 1 to -2, that is 200, 100 and 50 percent. Each click
    // records its own statement.
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(click.x, click.y));
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(click.x, click.y));
    EXPECT_EQ(rec(view)->zoom, -2);
    EXPECT_EQ(recorded(), "\tret = VtWsZoom(100)\n\tret = VtWsZoom(50)\n");
}

// The table ends at 16 (1600 percent) and at -10 (10 percent). A magnifying click at the first and
// a reducing click at the second must leave the zoom alone and also record nothing.
TEST_F(GeomImageWindows, ZoomToolAtTheEndsOfTheTableDoesNothing)
{
    HWND view = open(100, 80);
    SetActiveImageWindow(view);
    ASSERT_GE(StartZoomTool(), 0);
    const struct {
        int zoom;
        WPARAM keys;
    } cases[] = {{16, MK_LBUTTON}, {-10, MK_LBUTTON | MK_SHIFT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        SetZoomFactor(view, c.zoom);
        // Emptied after the zoom is set, so the expected empty text concerns the click alone.
        ResetStatementBuffer();
        SendMessage(view, WM_LBUTTONDOWN, c.keys, MAKELPARAM(20, 20));
        EXPECT_EQ(rec(view)->zoom, c.zoom);
        EXPECT_EQ(recorded(), "");
    }
}

// A positive factor multiplies, so 4 reads as 400 percent. A negative one divides, so -4 is 100 /
// 4 = 25 percent and -10 is 10 percent.
TEST_F(GeomImageWindows, ZoomToolStatusTellsThePercent)
{
    HWND view = open(100, 80);
    SetActiveImageWindow(view);
    ASSERT_GE(StartZoomTool(), 0);
    const struct {
        int zoom;
        const char* text;
    } cases[] = {
        {1, "Zoom 100 %: the left button magnifies, Shift+left button reduces"},
        {4, "Zoom 400 %: the left button magnifies, Shift+left button reduces"},
        {-4, "Zoom 25 %: the left button magnifies, Shift+left button reduces"},
        {-10, "Zoom 10 %: the left button magnifies, Shift+left button reduces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        SetZoomFactor(view, c.zoom);
        // Cleared so that the text compared below must come from the mouse move and not from an
        // earlier case.
        SetStatusText(0, "");
        SendMessage(view, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(GetStatusText(0), c.text);
    }
}

// ---- Hand tool -------------------------------------------------------------------

TEST_F(GeomImageWindows, HandDragPansRecordsOneRelativeMoveAndItsReplayAgrees)
{
    HWND view = open(900, 700);
    SetWindowPos(GetParent(view), nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    SetActiveImageWindow(view);
    // With a last argument of 1 the position is absolute, so the drag starts from origin (200,
    // 150).
    ScrollImageWindow(view, 200, 150, 1);
    ASSERT_GE(StartHandTool(), 0);
    ResetStatementBuffer();

    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(GetStatusText(0), "Move the image with the left button held down");
    SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 90)); // image right 30, up 10
    // The image follows the mouse, so the origin moves the opposite way: 200 - 30 = 170 and 150 +
    // 10 = 160.
    EXPECT_EQ(rec(view)->originX, 170);
    EXPECT_EQ(rec(view)->originY, 160);
    SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 60));
    // Moves take effect at once but are not recorded singly; the statement is written when the
    // button is released.
    EXPECT_EQ(recorded(), "");
    SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(110, 60));
    // Measured from the press at (100, 100) the mouse has gone 10 right and 40 up, which gives 200
    // - 10 = 190 and 150 + 40 = 190. The recorded pan holds this net change of the origin.
    EXPECT_EQ(rec(view)->originX, 190);
    EXPECT_EQ(rec(view)->originY, 190);
    EXPECT_EQ(recorded(), "\tret = VtWsPan(-10, 40)\n");

    // VtWsPan(dx, dy) is replayed as a relative scroll by -dx, -dy.
    ScrollImageWindow(view, 200, 150, 1);
    // With a last argument of 0 the values are a relative move in the direction of the image. From
    // (200, 150) again, 10 and -40 lead to the same (190, 190) as the drag.
    SyncScrollAllWindows(view, 10, -40, 0);
    EXPECT_EQ(rec(view)->originX, 190);
    EXPECT_EQ(rec(view)->originY, 190);
}

// Every small mouse step counts: at a high zoom a slow drag moves the image
// as far as a fast one.
TEST_F(GeomImageWindows, SlowHandDragAtHighZoomMovesAsFarAsAFastOne)
{
    HWND view = open(400, 300);
    SetActiveImageWindow(view);
    SetZoomFactor(view, 4);
    ScrollImageWindow(view, 100, 100, 1);
    ASSERT_GE(StartHandTool(), 0);
    ResetStatementBuffer();
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    // Eight steps of one screen pixel, right and up. At zoom 4 each is a quarter of an image pixel
    // and would be lost if steps were rounded one by one. Together they make 8 / 4 = 2 pixels, so
    // the origin goes from (100, 100) to (98, 102).
    for (int x = 51; x <= 58; ++x)
        SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 50 - (x - 50)));
    SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(58, 42));
    EXPECT_EQ(rec(view)->originX, 98);
    EXPECT_EQ(rec(view)->originY, 102);
    EXPECT_EQ(recorded(), "\tret = VtWsPan(-2, 2)\n");
}

TEST_F(GeomImageWindows, HandDragUnderSyncViewMovesAllWindowsAndRecordsOnce)
{
    HWND a = open(900, 700);
    HWND b = open(900, 700);
    SetWindowPos(GetParent(b), nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    // The small window b is active when synchronisation starts, so a takes on its size and both
    // have room to scroll. Window a is made active only afterwards, for the drag.
    SetActiveImageWindow(b);
    ToggleSyncView();
    SetActiveImageWindow(a);
    ASSERT_GE(StartHandTool(), 0);
    ResetStatementBuffer();
    SendMessage(a, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    // The mouse moves 40 left and 25 up, so the origin goes from 0 to (40, 25).
    SendMessage(a, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 75));
    SendMessage(a, WM_LBUTTONUP, 0, MAKELPARAM(60, 75));
    EXPECT_EQ(rec(a)->originX, 40);
    EXPECT_EQ(rec(a)->originY, 25);
    EXPECT_EQ(rec(b)->originX, 40);
    EXPECT_EQ(rec(b)->originY, 25);
    EXPECT_EQ(recorded(), "\tret = VtWsPan(40, 25)\n");
}

// ---- AOI status ---------------------------------------------------------------

TEST_F(GeomImageWindows, AoiStatusTexts)
{
    HWND view = open(64, 48);
    ImageWindowRecord* r = rec(view);
    const struct {
        int aoiType;
        RECT rect;
        const char* aoi;
        const char* size;
    } cases[] = {
        {1, {10, 20, 49, 29}, "10,20:49,29", "Width, height: 40,10"},
        {1, {0, 0, 0, 0}, "0,0:0,0", "Width, height: 1,1"},
        {0, {10, 20, 49, 29}, "", "Width, height: 64,48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aoi);
        r->aoiType = c.aoiType;
        r->aoiRect = c.rect;
        ShowAoiStatus(r);
        EXPECT_EQ(GetStatusText(3), c.aoi);
        EXPECT_EQ(GetStatusText(4), c.size);
    }
    // A null record must empty both fields rather than leave the last window's values standing.
    ShowAoiStatus(nullptr);
    EXPECT_EQ(GetStatusText(3), "");
    EXPECT_EQ(GetStatusText(4), "");
    r->aoiType = 0;
}

// ---- Size limits of the frame --------------------------------------------------

TEST_F(GeomImageWindows, FrameSizeLimitsFollowTheImageAtItsZoom)
{
    // Outside GUI style 1 the expected maximum is one pixel smaller in both directions.
    const int less = GetGuiStyle() == 1 ? 0 : 1;
    const int borderX = 2 * GetSystemMetrics(SM_CXFRAME), borderY = 2 * GetSystemMetrics(SM_CYFRAME);
    // The smallest height allows for the horizontal scroll bar, which can be needed at that size;
    // the largest does not.
    const int bottomY = borderY + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYHSCROLL) + 1;
    // At its largest the frame shows the whole image and so no scroll bar.
    const int largestBottomY = borderY + GetSystemMetrics(SM_CYCAPTION) + 1;
    // The far corner is the image size at the zoom plus 32 for a ruler: 2 * 300 + 32 = 632 and 2 *
    // 200 + 32 = 432. Reduced sizes are rounded down, so 21 rows at -4 give 5, or 37 with the
    // ruler.
    const struct {
        int width, height, zoom;
        bool rulers;
        int x, y; // the image's far corner in the window
    } cases[] = {
        {300, 200, 1, false, 300, 200},
        {300, 200, 2, true, 632, 432},
        {300, 20, -4, false, 75, 5},
        {300, 21, -4, true, 107, 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.zoom);
        HWND view = open(c.width, c.height);
        SetZoomFactor(view, c.zoom);
        if (c.rulers)
            SetRulersVisible(view, 1);
        ScrollImageWindow(view, 5, 5, 1);
        // Read back instead of assuming (5, 5), because an image that fits its window may not
        // scroll that far.
        const POINT origin {rec(view)->originX, rec(view)->originY};
        MINMAXINFO info {};
        // The message is sent directly with a zeroed structure, so the values checked are those
        // the frame filled in itself.
        SendMessage(GetParent(view), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        // Never narrower than a readable caption.
        const LONG maxX = std::max(c.x + borderX - less, MinimumImageFrameWidth());
        const LONG maxY = c.y + largestBottomY - less;
        EXPECT_EQ(info.ptMaxTrackSize.x, maxX);
        EXPECT_EQ(info.ptMaxTrackSize.y, maxY);
        EXPECT_EQ(info.ptMaxSize.x, maxX);
        EXPECT_EQ(info.ptMaxSize.y, maxY);
        // At least 32 rows stay visible, or the whole image if it is lower: a corner at 5 counts
        // as 5, one at 432 as 32.
        EXPECT_EQ(info.ptMinTrackSize.y, std::min(c.y, 32) + bottomY);
        // The origin is back where it was.
        EXPECT_EQ(rec(view)->originX, origin.x);
        EXPECT_EQ(rec(view)->originY, origin.y);
        VtDocClose(view);
    }
}

// ---- Scroll bars ------------------------------------------------------------------

TEST_F(GeomImageWindows, ScrollBarsShowOnlyWhereTheImageDoesNotFit)
{
    const int barW = GetSystemMetrics(SM_CXVSCROLL), barH = GetSystemMetrics(SM_CYHSCROLL);
    const int less = GetGuiStyle() == 1 ? 0 : 1;
    // Windows keeps WS_HSCROLL and WS_VSCROLL in the style only while the bar is shown, so the bit
    // tells its state.
    const auto shown = [](HWND view, DWORD bit) { return (GetWindowLong(view, GWL_STYLE) & bit) != 0; };
    // The room a 400 x 300 frame has for its image without scroll bars.
    HWND probe = open(2000, 2000);
    SetWindowPos(GetParent(probe), nullptr, 10, 10, 400, 300, SWP_NOZORDER);
    RECT client {};
    GetClientRect(probe, &client);
    // The room is found by adding both bars to the client size, which holds only if both are
    // present on the probe.
    ASSERT_TRUE(shown(probe, WS_HSCROLL) && shown(probe, WS_VSCROLL));
    const int roomW = client.right + barW, roomH = client.bottom + barH;
    VtDocClose(probe);

    // In the last two cases the image would fit if the other bar were absent. With a bar 17 high
    // and room for 300 rows, an image of 300 - 8 = 292 rows fits until the horizontal bar leaves
    // just 283. The plain "wider" and "taller" cases stay 20 pixels clear of that.
    const struct {
        const char* what;
        int width, height;
        bool horizontal, vertical;
    } cases[] = {
        {"fits", roomW - 40, roomH - 40, false, false},
        {"fits exactly", roomW, roomH, false, false},
        {"wider", roomW + 50, roomH - barH - 20, true, false},
        {"taller", roomW - barW - 20, roomH + 50, false, true},
        {"both", roomW + 50, roomH + 50, true, true},
        // The horizontal bar takes the last rows, which then need the other.
        {"wider, one bar makes the other needed", roomW + 50, roomH - barH / 2, true, true},
        {"taller, one bar makes the other needed", roomW - barW / 2, roomH + 50, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND view = open(c.width, c.height);
        SetWindowPos(GetParent(view), nullptr, 10, 10, 400, 300, SWP_NOZORDER);
        EXPECT_EQ(shown(view, WS_HSCROLL), c.horizontal);
        EXPECT_EQ(shown(view, WS_VSCROLL), c.vertical);
        // Read after the resize, since the frame may have shrunk to the image and bars may have
        // come or gone.
        GetClientRect(view, &client);
        // A shown bar has exactly the range the image overhangs the view by.
        int low = 0, high = 0;
        GetScrollRange(view, SB_HORZ, &low, &high);
        EXPECT_EQ(rec(view)->maxOriginX, std::max(c.width - static_cast<int>(client.right), 0));
        EXPECT_EQ(rec(view)->maxOriginY, std::max(c.height - static_cast<int>(client.bottom), 0));
        if (c.horizontal) {
            EXPECT_EQ(high, rec(view)->maxOriginX);
        }
        // Where the image fits the frame hugs it (one row more, one column
        // less outside the 3D style), with no room kept for a bar.
        if (!c.horizontal && c.width < roomW - (c.vertical ? barW : 0)) {
            EXPECT_EQ(client.right, c.width - less);
        }
        if (!c.vertical && c.height < roomH - (c.horizontal ? barH : 0)) {
            EXPECT_EQ(client.bottom, c.height + 1 - less);
        }
        VtDocClose(view);
    }
}

TEST_F(GeomImageWindows, ZoomingOutHidesTheBarsTheImageNoLongerNeeds)
{
    HWND view = open(900, 700);
    SetWindowPos(GetParent(view), nullptr, 0, 0, 400, 300, SWP_NOZORDER);
    ASSERT_TRUE(GetWindowLong(view, GWL_STYLE) & WS_HSCROLL);
    ASSERT_TRUE(GetWindowLong(view, GWL_STYLE) & WS_VSCROLL);
    ScrollImageWindow(view, 100, 100, 1);
    // At a quarter size the image is 225 x 175 and fits the frame, so both bars go. With nothing
    // left to scroll, the origin of (100, 100) must fall back to 0.
    SetZoomFactor(view, -4);
    EXPECT_FALSE(GetWindowLong(view, GWL_STYLE) & WS_HSCROLL);
    EXPECT_FALSE(GetWindowLong(view, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(rec(view)->originX, 0);
    EXPECT_EQ(rec(view)->originY, 0);
    // Going back to full size must bring both bars back, so hiding them is not final.
    SetZoomFactor(view, 1);
    EXPECT_TRUE(GetWindowLong(view, GWL_STYLE) & WS_HSCROLL);
    EXPECT_TRUE(GetWindowLong(view, GWL_STYLE) & WS_VSCROLL);
    VtDocClose(view);
}

// ---- Rendering ---------------------------------------------------------------------

// A 5 x 3 grey image (10 * y + x) and a 3 x 2 colour image (x, y, x + y) * 40.
int greyImage()
{
    // Each pixel has its own value, up to 24 at (4, 2), so swapped or shifted coordinates show up
    // in a comparison. The caller frees the image.
    const int image = CorImgCreate(5, 3, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            static_cast<BYTE*>(CorImgGetRowPtr(area, y))[x] = static_cast<BYTE>(10 * y + x);
    CorImgCloseArea(area);
    return image;
}

// The three channels lie side by side in the order red, green, blue, each starting at 15. Pixel
// (2, 1) holds 95, 55 and 135. The channels vary differently over the image, so exchanged channels
// are noticed. The caller frees the image.
int colourImage()
{
    const int image = CorImgCreate(3, 2, IMC_RGB, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 2; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 3; ++x) {
            row[3 * x] = static_cast<BYTE>(40 * x + 15);
            row[3 * x + 1] = static_cast<BYTE>(40 * y + 15);
            row[3 * x + 2] = static_cast<BYTE>(40 * (x + y) + 15);
        }
    }
    CorImgCloseArea(area);
    return image;
}

// Opens an area of one pixel, as the rectangle includes its last column and row. Row 0 is then the
// row of that pixel, whatever y is. A grey value is repeated in the three channels, and the colour
// is built before the area closes.
COLORREF expectedColour(int image, int x, int y)
{
    LONG type = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    const RECT one {x, y, x, y};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &one);
    const auto* p = static_cast<const BYTE*>(CorImgGetRowPtr(area, 0));
    const COLORREF c = type == IMC_RGB ? RGB(p[0], p[1], p[2]) : RGB(p[0], p[0], p[0]);
    CorImgCloseArea(area);
    return c;
}

TEST(RenderSmallImages, BitmapsShowTheImagePixels)
{
    for (int image : {greyImage(), colourImage()}) {
        LONG type = 0;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        SCOPED_TRACE(type);
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        HBITMAP bitmap = CreateBitmapFromImage(area, type);
        // The area is closed before the bitmap is looked at, so the bitmap has to hold its own
        // pixels.
        CorImgCloseArea(area);
        ASSERT_NE(bitmap, nullptr);
        BITMAP info {};
        ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, size[0]);
        EXPECT_EQ(info.bmHeight, size[1]);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int y = 0; y < size[1]; ++y)
            for (int x = 0; x < size[0]; ++x)
                EXPECT_EQ(GetPixel(dc, x, y), expectedColour(image, x, y)) << x << "," << y;
        // A bitmap cannot be deleted while it is selected into a device context, so the former one
        // goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        CorImgFree(image);
    }
}

TEST(RenderSmallImages, CopyImageAreaKeepsTypeAndPixelsOfTheRectangle)
{
    for (int image : {greyImage(), colourImage()}) {
        LONG type = 0;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        SCOPED_TRACE(type);
        // Right and bottom are included, so this is two pixels wide and one high: (1, 1) and (2,
        // 1), which hold 11 and 12 in the grey image.
        const RECT rect {1, 1, 2, 1};
        const int copy = CopyImageArea(image, &rect);
        ASSERT_GE(copy, 0);
        LONG copyType = -1;
        CorImgControl(copy, COR_CTL_TYPE, 0, 0, &copyType);
        EXPECT_EQ(copyType, type);
        WORD size[2] = {};
        CorImgControl(copy, COR_CTL_SIZE, 0, 0, size);
        EXPECT_EQ(size[0], 2);
        EXPECT_EQ(size[1], 1);
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(expectedColour(copy, x, 0), expectedColour(image, 1 + x, 1));
        CorImgFree(copy);
        const RECT outside {10, 10, 12, 12};
        // The rectangle lies beyond both images. The result is an error code in place of an image
        // number, so there is nothing to free.
        EXPECT_EQ(CopyImageArea(image, &outside), COR_ERR_BAD_RECT);
        CorImgFree(image);
    }
}

TEST(RenderSmallImages, ScreenDibsByDepth)
{
    const int grey = greyImage();
    const int colour = colourImage();
    // Rows are padded to a multiple of four bytes: 5 grey bytes take 8, 3 * 3 colour bytes take
    // 12, and 3 palette bytes take 4. A grey image stays at 8 bits even on a 32-bit screen.
    const struct {
        int image, depth, bits, rowBytes;
    } cases[] = {
        {grey, 32, 8, 8},
        {grey, 8, 8, 8},
        {colour, 32, 24, 12},
        {colour, 24, 24, 12},
        {colour, 8, 8, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << " at depth " << c.depth);
        CORAREA area = CorImgOpenArea(c.image, COR_ACCESS_READ, nullptr);
        HGLOBAL memory = RenderDibForScreen(area, c.depth);
        CorImgCloseArea(area);
        ASSERT_NE(memory, nullptr);
        const Dib d = readDib(memory);
        WORD size[2] = {};
        CorImgControl(c.image, COR_CTL_SIZE, 0, 0, size);
        EXPECT_EQ(d.header.biBitCount, c.bits);
        EXPECT_EQ(d.header.biWidth, size[0]);
        EXPECT_EQ(d.header.biHeight, size[1]);
        EXPECT_EQ(d.header.biSizeImage, static_cast<DWORD>(c.rowBytes * size[1]));
        // Every pixel, bottom row first, in the colours of the image.
        for (int y = 0; y < size[1]; ++y) {
            // A DIB with positive height stores its bottom row first. In an image three rows high,
            // y = 0 is therefore the third stored row, 16 bytes in at 8 bytes a row.
            const BYTE* row = d.bits.data() + (size[1] - 1 - y) * c.rowBytes;
            for (int x = 0; x < size[0]; ++x) {
                const COLORREF want = expectedColour(c.image, x, y);
                COLORREF got;
                if (c.bits == 24) {
                    // A 24-bit DIB keeps its pixels as blue, green, red, the reverse of the
                    // image's order.
                    got = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                } else {
                    // At 8 bits the byte is an index into the colour table, also for grey, so the
                    // comparison covers the table as well.
                    const RGBQUAD q = d.table[row[x]];
                    got = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
                }
                // Eight levels lie 255 / 7, about 36.4, apart, so the nearest is at most 18.2
                // away, hence 19. Four levels lie 85 apart, at most 42.5 away, hence 43.
                if (c.image == colour && c.bits == 8) {
                    // 3-3-2: the nearest of 8 red, 8 green and 4 blue levels.
                    EXPECT_LE(std::abs(GetRValue(got) - GetRValue(want)), 19) << x << "," << y;
                    EXPECT_LE(std::abs(GetGValue(got) - GetGValue(want)), 19) << x << "," << y;
                    EXPECT_LE(std::abs(GetBValue(got) - GetBValue(want)), 43) << x << "," << y;
                } else {
                    EXPECT_EQ(got, want) << x << "," << y;
                }
            }
        }
    }
    CorImgFree(grey);
    CorImgFree(colour);
}

TEST(RenderSmallImages, ReportMetafileDrawsTheImageWithItsExtents)
{
    // The extents are in hundredths of a millimetre: 1000 dots a metre make a pixel 1 mm, so 5 x 3
    // pixels are 500 x 300. Negative extents in an anisotropic picture give a ratio and no size; 3
    // x 2 halved in whole numbers gives 1 and 1.
    const struct {
        int image;
        LONG dotsPerMetre, xExt, yExt;
    } cases[] = {
        {greyImage(), 1000, 500, 300}, // 5 x 3 pixels at 1 mm
        {colourImage(), 0, -1, -1},    // no resolution: the halved aspect ratio
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dotsPerMetre);
        if (c.dotsPerMetre)
            CorImgControl(c.image, COR_CTL_SET_RESOLUTION, 0, c.dotsPerMetre, nullptr);
        HGLOBAL memory = CreateReportMetafile(c.image, 0);
        ASSERT_NE(memory, nullptr);
        METAFILEPICT pict {};
        // The structure is copied out before the memory is unlocked and freed. Freeing it does not
        // free the metafile it names, which is deleted separately at the end.
        std::memcpy(&pict, GlobalLock(memory), sizeof pict);
        GlobalUnlock(memory);
        GlobalFree(memory);
        EXPECT_EQ(pict.mm, MM_ANISOTROPIC);
        EXPECT_EQ(pict.xExt, c.xExt);
        EXPECT_EQ(pict.yExt, c.yExt);
        ASSERT_NE(pict.hMF, nullptr);

        WORD size[2] = {};
        CorImgControl(c.image, COR_CTL_SIZE, 0, 0, size);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made compatible with the screen, because a new memory context holds a monochrome bitmap
        // and a target made from it would lose the colours.
        HBITMAP target = CreateCompatibleBitmap(screen, size[0], size[1]);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, target);
        EXPECT_TRUE(PlayMetaFile(dc, pict.hMF));
        for (int y = 0; y < size[1]; ++y)
            for (int x = 0; x < size[0]; ++x)
                EXPECT_EQ(GetPixel(dc, x, y), expectedColour(c.image, x, y)) << x << "," << y;
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        DeleteMetaFile(pict.hMF);
        CorImgFree(c.image);
    }
}

} // namespace

// Over the image the zoom tool shows its magnifier and the hand tool its
// hand: the program's own cursors, each with the picture the screen shows.
TEST_F(GeomImageWindows, ZoomAndHandToolsShowTheirOwnCursorsWithPictures)
{
    HWND view = open(400, 300);
    SetWindowPos(GetParent(view), nullptr, 0, 0, 250, 200, SWP_NOMOVE | SWP_NOZORDER);
    SetActiveImageWindow(view);
    // The mouse is really moved first, and then WM_SETCURSOR is sent as Windows does for a move
    // over the client area. This makes the view choose its cursor for the tool now active, which
    // GetCursor then reads.
    auto cursorOverImage = [view] {
        vtsys::harness::mouseMove(view, 60, 50);
        vtsys::harness::pumpPending();
        SendMessage(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    struct Case {
        const char* tool;
        int (*start)();
        LPCSTR cursor;
    };
    const Case cases[] = {
        {"zoom", &StartZoomTool, "ZoomCursor"},
        {"hand", &StartHandTool, "HANDCURSOR"},
    };
    for (const Case& c : cases) {
        ASSERT_GE(c.start(), 0) << c.tool;
        const HCURSOR shown = cursorOverImage();
        // LoadCursor returns the same shared handle for the same resource, so comparing handles is
        // enough to tell which cursor is shown.
        EXPECT_EQ(shown, LoadCursor(AppInstance(), c.cursor)) << c.tool;
        const VtCursorImage* picture = vtsysCursorImage(shown);
        ASSERT_NE(picture, nullptr) << c.tool << ": the screen would show the arrow";
        EXPECT_EQ(picture->width, 16) << c.tool;
        EXPECT_EQ(picture->height, 16) << c.tool;
    }
}
