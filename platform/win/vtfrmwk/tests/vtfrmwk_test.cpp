/*
 * Exercises the outline tracker through its exported calls on a small window, checking stored
 * rectangles, return values and window pixels. The fixture attaches an image to a fresh window; a
 * test then sets zoom, rectangle and mode and shows the outline before it sends mouse input. The
 * drag tests call VtFrmOption directly so that its answer can be checked, while the paste test
 * queues mouse events that reach it through viewProc. The tracker's notification comes back to
 * viewProc either way and is counted in g_frameToAoi.
 */
#include "vtfrmwk.h"

#include "vtsys/harness.h"
#include "vtsys/wingdi.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A global because the window procedure has no access to the fixture; SetUp resets it for each
// test.
int g_frameToAoi = 0;

// A view in miniature: mouse messages go to the tracker as the image
// windows pass them.
LRESULT CALLBACK viewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case FRM_NOTIFY_FRAME_TO_AOI:
        ++g_frameToAoi;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        // The tracker's answer is dropped here, so a test that needs it calls send() instead.
        VtFrmOption(hwnd, msg, wParam, lParam);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

class VtFrm : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = viewProc;
        wc.lpszClassName = "FrmTestView";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // Runs before each test; once the class exists a repeated registration fails, and the
        // unchecked result lets the existing class serve.
        RegisterClass(&wc);
        m_window = CreateWindowEx(0, "FrmTestView", "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 240, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        // Edges are inclusive, so this is an image of 200 by 150 pixels.
        RECT image {0, 0, 199, 149};
        ASSERT_EQ(VtFrmAttach(m_window, &image), 1);
        VtFrmSetKind(m_window, FRM_KIND_RECT);
        // Passed by hand, since viewProc does not forward WM_CREATE and the window is attached
        // only after its creation.
        VtFrmOption(m_window, WM_CREATE, 0, 0);
        // Reset last, so that nothing notified during the setup is counted.
        g_frameToAoi = 0;
    }
    void TearDown() override
    {
        // Detached first, while the window handle is still valid.
        VtFrmDetach(m_window);
        DestroyWindow(m_window);
    }
    // Display area at (10, 10) of the client, origin (0, 0).
    void zoom(LONG mul, LONG div) { VtFrmDraw(m_window, 10, 10, 250, 200, 0, 0, mul, div); }
    // Bypasses viewProc and returns the tracker's own answer; x and y are client pixels, not image
    // pixels.
    LRESULT send(UINT msg, int x, int y, WPARAM keys = 0) { return VtFrmOption(m_window, msg, keys, MAKELPARAM(x, y)); }
    RECT rect()
    {
        RECT r {};
        VtFrmGetRect(m_window, &r);
        return r;
    }
    HWND m_window = nullptr;
};

void expectRect(const RECT& r, LONG l, LONG t, LONG rr, LONG b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

TEST_F(VtFrm, StateIsKeptPerWindow)
{
    RECT r {40, 30, 10, 20};
    EXPECT_EQ(VtFrmSetRect(m_window, &r), 1);
    // The corners were given swapped, and the tracker stores them ordered.
    expectRect(rect(), 10, 20, 40, 30);
    EXPECT_EQ(VtFrmSetMode(m_window, FRM_MODE_FOLLOW), 1);
    EXPECT_EQ(VtFrmGetMode(m_window), FRM_MODE_FOLLOW);
    // A refused mode answers 0 and must leave the previous one in place.
    EXPECT_EQ(VtFrmSetMode(m_window, 7), 0);
    EXPECT_EQ(VtFrmGetMode(m_window), FRM_MODE_FOLLOW);
    EXPECT_EQ(VtFrmSetKind(m_window, FRM_KIND_PASTE), 1);
    EXPECT_EQ(VtFrmGetKind(m_window), FRM_KIND_PASTE);
    EXPECT_EQ(VtFrmIsVisible(m_window), 0);

    // A handle that was not attached: each call answers 0 instead of creating state for it.
    HWND other = vtHandleFromId<HWND>(0x7ffffff0);
    EXPECT_EQ(VtFrmGetKind(other), 0);
    EXPECT_EQ(VtFrmSetRect(other, &r), 0);
    EXPECT_EQ(VtFrmShow(other), 0);
    EXPECT_EQ(VtFrmTrackMove(other), 0);
}

// One zoom with a mouse delta in window pixels and the image delta expected from it, window * div
// / mul: at 2/1, 10 becomes 5; at 1/4, 3 becomes 12.
struct ZoomCase {
    LONG mul, div;
    int windowDx, windowDy;
    LONG imageDx, imageDy;
};

class VtFrmZoom : public VtFrm, public ::testing::WithParamInterface<ZoomCase> { };

TEST_P(VtFrmZoom, DragMovesTheRectByTheMouseDeltaInImageUnits)
{
    const ZoomCase c = GetParam();
    zoom(c.mul, c.div);
    RECT r {20, 20, 29, 29};
    VtFrmSetRect(m_window, &r);
    VtFrmSetMode(m_window, FRM_MODE_TRACK);
    VtFrmShow(m_window);
    // A point well inside the outline, in window coordinates.
    int x = 10 + int(25 * c.mul / c.div), y = 10 + int(25 * c.mul / c.div);
    // Grabbing the existing rectangle answers 0, whereas a press that begins a new one answers 1.
    EXPECT_EQ(send(WM_LBUTTONDOWN, x, y, MK_LBUTTON), 0);
    EXPECT_EQ(send(WM_MOUSEMOVE, x + c.windowDx, y + c.windowDy, MK_LBUTTON), 1);
    expectRect(rect(), 20 + c.imageDx, 20 + c.imageDy, 29 + c.imageDx, 29 + c.imageDy);
    EXPECT_EQ(send(WM_LBUTTONUP, x + c.windowDx, y + c.windowDy), 1);
    // Checked without pumping messages, so the notification has to arrive during the button-up
    // call.
    EXPECT_EQ(g_frameToAoi, 1);
    EXPECT_EQ(VtFrmIsVisible(m_window), 1);
}

INSTANTIATE_TEST_SUITE_P(Zooms, VtFrmZoom,
    ::testing::Values(ZoomCase {1, 1, 7, -3, 7, -3}, ZoomCase {2, 1, 10, 6, 5, 3}, // zoom 2
        ZoomCase {1, 4, 3, 2, 12, 8}));                                            // zoom -4

TEST_F(VtFrm, DragOutsideDrawsANewRectangleAndEscapeRestoresTheOldOne)
{
    zoom(2, 1);
    RECT r {5, 5, 9, 9};
    VtFrmSetRect(m_window, &r);
    VtFrmSetMode(m_window, FRM_MODE_TRACK);
    VtFrmShow(m_window);
    EXPECT_EQ(send(WM_LBUTTONDOWN, 10 + 80, 10 + 60, MK_LBUTTON), 1); // image (40, 30)
    send(WM_MOUSEMOVE, 10 + 100, 10 + 90, MK_LBUTTON);                // image (50, 45)
    expectRect(rect(), 40, 30, 50, 45);
    // Cancelling brings back the rectangle from before the press and sends no notification.
    EXPECT_EQ(VtFrmOption(m_window, WM_KEYDOWN, VK_ESCAPE, 0), 1);
    expectRect(rect(), 5, 5, 9, 9);
    EXPECT_EQ(g_frameToAoi, 0);
    // Dragging stops at the image's edge.
    send(WM_LBUTTONDOWN, 10 + 80, 10 + 60, MK_LBUTTON);
    // No move precedes this release, so the button-up itself must apply its point: (250 - 10) / 2
    // = 120 and (200 - 10) / 2 = 95.
    send(WM_LBUTTONUP, 250, 200);
    expectRect(rect(), 40, 30, 120, 95);
    EXPECT_EQ(g_frameToAoi, 1);
}

TEST_F(VtFrm, HandleResizesOneCorner)
{
    zoom(1, 1);
    RECT r {20, 20, 59, 49};
    VtFrmSetRect(m_window, &r);
    VtFrmSetMode(m_window, FRM_MODE_TRACK);
    VtFrmShow(m_window);
    // The bottom-right handle lies just outside the outline's corner.
    int hx = 10 + 59 + 3, hy = 10 + 49 + 3;
    EXPECT_EQ(send(WM_LBUTTONDOWN, hx, hy, MK_LBUTTON), 0);
    send(WM_LBUTTONUP, hx + 10, hy + 5);
    // The corner lands on the pointer itself, so the 3 pixels between corner and grab point are
    // added: window x 72 + 10 = 82 is image x 72.
    expectRect(rect(), 20, 20, 69 + 3, 54 + 3);
}

TEST_F(VtFrm, OrdinaryModeIgnoresTheMouse)
{
    zoom(1, 1);
    RECT r {20, 20, 30, 30};
    VtFrmSetRect(m_window, &r);
    VtFrmSetMode(m_window, FRM_MODE_NORMAL);
    VtFrmShow(m_window);
    // The point is outside the rectangle, where tracking mode would start a new one and answer 1.
    EXPECT_EQ(send(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON), 0);
    EXPECT_EQ(send(WM_MOUSEMOVE, 120, 120, MK_LBUTTON), 0);
    expectRect(rect(), 20, 20, 30, 30);
}

TEST_F(VtFrm, PasteRectangleFollowsTheMouseThroughTrackMove)
{
    zoom(2, 1);
    RECT r {10, 10, 19, 19};
    VtFrmSetRect(m_window, &r);
    VtFrmSetMode(m_window, FRM_MODE_FOLLOW);
    VtFrmSetKind(m_window, FRM_KIND_PASTE);
    VtFrmShow(m_window);
    // Image point (25, 25) is outside the rectangle, which still follows: the delta counts here,
    // not a hit on the outline.
    vtsys::harness::mouseDown(m_window, 60, 60);
    vtsys::harness::pumpPending();
    vtsys::harness::mouseMove(m_window, 80, 70, MK_LBUTTON); // 20, 10 window pixels: 10, 5 image pixels
    vtsys::harness::pumpPending();
    EXPECT_EQ(VtFrmTrackMove(m_window), 1);
    expectRect(rect(), 20, 15, 29, 24);
    EXPECT_EQ(VtFrmTrackMove(m_window), 0) << "no move since the last call";
    vtsys::harness::mouseUp(m_window, 80, 70);
    vtsys::harness::pumpPending();
    EXPECT_EQ(g_frameToAoi, 0) << "the paste rectangle is not the area of interest";
}

// Row by row, so pixel (x, y) is at index y * width + x.
std::vector<COLORREF> snapshot(HWND w, int width, int height)
{
    std::vector<COLORREF> px;
    HDC dc = GetDC(w);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px.push_back(GetPixel(dc, x, y));
    ReleaseDC(w, dc);
    return px;
}

TEST_F(VtFrm, OutlineDrawnThenHiddenRestoresTheWindow)
{
    HDC probe = GetDC(m_window);
    if (!probe)
        GTEST_SKIP() << "no window surfaces in this build";
    // Paint something that is not uniform under the outline.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            SetPixel(probe, x, y, RGB(x * 2, y * 2, (x ^ y) & 0xFF));
    ReleaseDC(m_window, probe);

    zoom(2, 1);
    RECT r {5, 8, 30, 40};
    VtFrmSetRect(m_window, &r);
    // Taken after the rectangle is set but before it is shown, as the reference for both restore
    // checks.
    const std::vector<COLORREF> before = snapshot(m_window, 120, 120);
    EXPECT_EQ(VtFrmShow(m_window), 1);
    const std::vector<COLORREF> shown = snapshot(m_window, 120, 120);
    EXPECT_NE(shown, before);
    // The top-left corner of the outline sits on the first window pixel of
    // image pixel (5, 8): (10 + 10, 10 + 16).
    HDC dc = GetDC(m_window);
    EXPECT_NE(GetPixel(dc, 20, 26), before[26 * 120 + 20]);
    EXPECT_EQ(GetPixel(dc, 25, 30), before[30 * 120 + 25]) << "the inside is untouched";
    ReleaseDC(m_window, dc);
    EXPECT_EQ(VtFrmHide(m_window), 1);
    EXPECT_EQ(VtFrmIsVisible(m_window), 0);
    EXPECT_EQ(snapshot(m_window, 120, 120), before);
    // Moving a visible outline leaves no trace behind.
    VtFrmShow(m_window);
    RECT moved {8, 2, 20, 50};
    // The old outline must be erased at its old place before the new one is drawn. Drawing
    // inverts, so a missed erase would leave the first outline behind after the hide. The new
    // bottom row, 10 + 51 * 2 - 1 = 111, is still inside the snapshot.
    VtFrmSetRect(m_window, &moved);
    VtFrmHide(m_window);
    EXPECT_EQ(snapshot(m_window, 120, 120), before);
}

} // namespace
