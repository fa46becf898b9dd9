// A main window that answers the requests of the drawings (active window,
// point conversion at a zoom and scroll, client registration, the end of a
// click wait), two image windows, and helpers that hand mouse events to the
// client procedure as the main program does.
#ifndef VTOVRL32_TESTS_DRAW_FIXTURE_H
#define VTOVRL32_TESTS_DRAW_FIXTURE_H

#include "vtovrl32.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Points compare and print by value in the expectations.
inline bool operator==(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// Both operators stay in the global namespace, where POINT is declared, because gtest finds them
// by argument-dependent lookup and would miss them inside drawtest.
inline std::ostream& operator<<(std::ostream& out, POINT p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

namespace drawtest {

struct FakeProgram {
    HWND active = nullptr;
    // Must not be 0, since converting back to the image divides by it. With zoom 2 and scroll x
    // 10, image x 30 becomes 30 * 2 - 10 = 50, and window x 50 or 51 both give 30 again.
    LONG zoom = 1; // window = image * zoom - scroll
    POINT scroll {0, 0};
    std::vector<int> registeredTypes;
    std::vector<LPARAM> unregistered;
    // Answer to each registration; nothing here advances it, and mouse() passes the same 7 as a
    // literal, so change both together.
    int nextSlot = 7;
    int waitEnds = 0; // MSG_MACRO_MESSAGE with wParam -1
};

// Lets the plain window procedure reach the running test's state. It is dereferenced without a
// null check, so it has to be set for as long as the main window exists.
inline FakeProgram* g_program = nullptr;

inline LRESULT CALLBACK fakeMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_MACRO_MESSAGE) {
        // The cast keeps the low 32 bits, so -1 is recognised whether or not it was sign-extended
        // to the width of WPARAM.
        if (static_cast<LONG>(wParam) == -1)
            ++g_program->waitEnds;
        return 0;
    }
    if (msg != MSG_APP_REQUEST)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    FakeProgram& p = *g_program;
    switch (wParam) {
    case REQ_REGISTER_CLIENT:
        p.registeredTypes.push_back(reinterpret_cast<ClientRegistration*>(lParam)->type);
        return p.nextSlot;
    case REQ_UNREGISTER_CLIENT:
        p.unregistered.push_back(lParam);
        return 0;
    case REQ_ACTIVE_WINDOW:
        return reinterpret_cast<LRESULT>(p.active);
    case REQ_POINTS_TO_WINDOW:
    case REQ_POINTS_TO_IMAGE: {
        // The caller owns both arrays; the request code decides which one is read and which is
        // overwritten. A count of 0 touches neither.
        auto* r = reinterpret_cast<PointListRequest*>(lParam);
        for (int i = 0; i < r->count; ++i) {
            if (wParam == REQ_POINTS_TO_WINDOW)
                r->windowPoints[i]
                    = POINT {r->imagePoints[i].x * p.zoom - p.scroll.x, r->imagePoints[i].y * p.zoom - p.scroll.y};
            else
                r->imagePoints[i] = POINT {
                    (r->windowPoints[i].x + p.scroll.x) / p.zoom, (r->windowPoints[i].y + p.scroll.y) / p.zoom};
        }
        return 0;
    }
    default:
        return 0;
    }
}

struct NotifyLog {
    std::vector<std::pair<WPARAM, LPARAM>> commands;
};
inline NotifyLog* g_notify = nullptr;

inline LRESULT CALLBACK notifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && g_notify)
        g_notify->commands.emplace_back(wParam, lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline constexpr COLORREF kRed = RGB(255, 0, 0);

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_program = &program;
        g_notify = &log;
        // One structure serves three registrations because RegisterClass copies it; fields not
        // reassigned, such as the black brush, carry over to the next class.
        WNDCLASS wc {};
        wc.lpfnWndProc = fakeMainProc;
        wc.lpszClassName = "OverlayTestMain";
        RegisterClass(&wc);
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "OverlayTestImage";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RegisterClass(&wc);
        wc.lpfnWndProc = notifyProc;
        wc.lpszClassName = "OverlayTestNotify";
        RegisterClass(&wc);
        main = CreateWindowEx(0, "OverlayTestMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        image = makeImageWindow();
        other = makeImageWindow();
        // A failure here skips the test body, but gtest still runs TearDown.
        ASSERT_TRUE(main && image && other);
        program.active = image;
        // Comes last because requests sent to main from now on are answered from program,
        // including its active window.
        InterfaceFunction(nullptr, main, 0, 0, 0, TOOL_CODE_AUTOSTART, nullptr);
    }

    void TearDown() override
    {
        // The overlay is reset while the windows and g_program still exist, so that requests sent
        // during the reset can be answered.
        OverlaySetPickSource(nullptr);
        OverlayResetState();
        DestroyWindow(image);
        DestroyWindow(other);
        DestroyWindow(main);
        g_program = nullptr;
        g_notify = nullptr;
    }

    static HWND makeImageWindow()
    {
        // Without caption or border the client area is the whole 200 by 150 window, so mouse and
        // pixel positions count from its corner.
        return CreateWindowEx(
            0, "OverlayTestImage", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    }

    // The main program's notification (flag 1) of a mouse event at a window point.
    static int mouse(HWND window, UINT event, LONG x, LONG y)
    {
        return OverlayClientProc(window, 7, 1, event, 0, MAKELPARAM(x, y));
    }

    // A drag from one window point to another: over, down, moves, up.
    static void drag(HWND window, POINT from, POINT to)
    {
        mouse(window, WM_MOUSEMOVE, from.x, from.y);
        mouse(window, WM_LBUTTONDOWN, from.x, from.y);
        // An intermediate move at the midpoint: from (10, 10) to (50, 31) it is (30, 20), halves
        // being dropped.
        mouse(window, WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2);
        mouse(window, WM_MOUSEMOVE, to.x, to.y);
        mouse(window, WM_LBUTTONUP, to.x, to.y);
    }

    static std::vector<POINT> pointsOf(SHORT id)
    {
        SHORT count = 0;
        // The count is fetched first to size the buffer. An id that is refused gives an empty
        // list, just like a drawing without points.
        if (_VtDrawGet(DRAW_GET_COUNT, id, &count) != 0)
            return {};
        std::vector<POINT> points(static_cast<size_t>(count));
        _VtDrawGet(DRAW_GET_POINTS, id, points.data());
        return points;
    }

    static SHORT attribute(SHORT attr, SHORT id)
    {
        // A value preset to show up in the caller's comparison if the call fails without writing;
        // EXPECT_EQ records the failure but does not stop the test.
        SHORT value = -99;
        EXPECT_EQ(_VtDrawGet(attr, id, &value), 0);
        return value;
    }

    static COLORREF pixel(HWND window, int x, int y)
    {
        HDC dc = GetDC(window);
        // A point outside the client area gives CLR_INVALID rather than a colour.
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return c;
    }

    FakeProgram program;
    NotifyLog log;
    HWND main = nullptr;
    HWND image = nullptr;
    HWND other = nullptr;
};

} // namespace drawtest

#endif
