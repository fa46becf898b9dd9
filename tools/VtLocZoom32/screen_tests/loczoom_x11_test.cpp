// The local zoom window on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// opened from its menu beside an image window of grey blocks on a
// gradient, at 400 % with the cross, following the mouse over the image
// window, then near the image's top-left corner (grey above and left of
// the image).  Read back with xwd and kept as loczoom-screens/
// loczoom-400-cross.png and loczoom-corner.png under the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped when
// Xvfb, xwd, xwininfo or openbox is not installed.
#include "tool_screen.h"

#include "model/record.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace loczoomscreen {

using namespace toolscreen;

CORIMG blocksImage()
{
    return greyImage(240, 180, [](int x, int y) {
        const bool block = (x / 40 + y / 40) % 2 == 0 && x % 40 > 8 && y % 40 > 8;
        return block ? 220 : 30 + x / 2;
    });
}

// Pixels of `r` whose red, green and blue are not all equal: the cross.
int colouredPixels(const vttest::XwdPicture& pic, const RECT& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) {
                const uint32_t p = pixelAt(pic, x, y);
                if (((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF))
                    ++n;
            }
    return n;
}

int showZoom(const std::string& display)
{
    ToolScreenBase run(display, std::string(VTLOCZOOM32_BIN_DIR) + "/loczoom-screens");
    if (const int code = run.openWith(&blocksImage, "VtLocZoom32"))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    HWND zoom = FindWindow(nullptr, "ローカルズーム");
    if (!zoom)
        return 6;
    moveTo(zoom, 440, 10);
    RECT outer {};
    GetWindowRect(zoom, &outer);
    SetWindowPos(zoom, nullptr, 0, 0, 260, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND list = GetDlgItem(zoom, 1000);
    SendMessage(list, CB_SETCURSEL, 5, 0); // 400 %
    SendMessage(zoom, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessage(GetDlgItem(zoom, 1001), BM_CLICK, 0, 0);
    auto client = run.lookUp<ToolClientProc>("_Task1ClientProc@24");
    if (!client)
        return 5;

    // The mouse over a block's corner: the view shows the corner magnified,
    // the cross on the pixel under the mouse.
    POINT at {48, 48}, point {};
    PointListRequest toWindow {run.view, &at, &point, 1};
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&toWindow));
    client(run.view, 0, 1, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    vttest::settle(8);
    RECT area {};
    GetWindowRect(GetDlgItem(zoom, 101), &area);
    vttest::XwdPicture shown;
    if (run.shoot("loczoom-400-cross", shown)) {
        if (distinctColours(shown, area) < 3)
            run.fail("the view shows no magnified image");
        if (colouredPixels(shown, area) < 50)
            run.fail("the view shows no cross");
        if (countColour(shown, area, 0xDCDCDC) < 400)
            run.fail("the view shows no magnified block");
    }

    // The real pointer over the image window at image point (100, 60),
    // where the gradient between the blocks is 80: the view follows it.
    at = POINT {100, 60};
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&toWindow));
    ClientToScreen(run.view, &point);
    const std::string move = "DISPLAY=" + display + " xdotool mousemove " + std::to_string(point.x) + " "
        + std::to_string(point.y) + " >/dev/null 2>&1";
    if (std::system(move.c_str()) == 0) {
        vttest::settle(8);
        vttest::XwdPicture followed;
        if (run.shoot("loczoom-pointer", followed) && countColour(followed, area, 0x505050) < 400)
            run.fail("the view does not follow the pointer over the image window");
    } else {
        std::fprintf(stderr, "xdotool is not installed: the real pointer is not tried\n");
    }

    // Near the top-left corner: grey bands above and left of the image.
    at = POINT {3, 3};
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&toWindow));
    client(run.view, 0, 1, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    vttest::settle(8);
    vttest::XwdPicture corner;
    if (run.shoot("loczoom-corner", corner)) {
        const RECT topLeft {area.left, area.top, area.left + 20, area.top + 20};
        if (countColour(corner, topLeft, 0xB0B0B0) < 380)
            run.fail("no grey band above and left of the image");
    }
    SendMessage(zoom, WM_SYSCOMMAND, SC_CLOSE, 0);
    vttest::settle(4);
    if (FindWindow(nullptr, "ローカルズーム"))
        run.fail("the close box leaves the window");
    return run.result();
}

TOOL_SCREEN_TEST(LocZoomOnX11, MagnifiedViewWithTheCross, showZoom)

// The numbers of the recorded statement that starts with `head`
// ("VtLocZoomMove("), the last of them; false when none was recorded.
bool recorded(const std::string& text, const char* head, int& a, int& b)
{
    bool found = false;
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
        found = std::sscanf(text.c_str() + at + std::strlen(head), "%d, %d", &a, &b) == 2 || found;
    return found;
}

// Under the window manager: the user's move and size of the window are
// recorded, and replaying them after the window was closed and opened
// again puts the window where the user left it; the commands' own moves
// are not recorded.
int replayPlace(const std::string& display)
{
    ToolScreenBase run(display, std::string(VTLOCZOOM32_BIN_DIR) + "/loczoom-screens");
    if (const int code = run.openWith(&blocksImage, "VtLocZoom32"))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    HWND zoom = FindWindow(nullptr, "ローカルズーム");
    if (!zoom)
        return 6;
    vttest::settle(8);
    SetRecordingFlag(1);
    ResetStatementBuffer();
    VtLocZoomMove(500, 40);
    VtLocZoomSize(250, 280);
    vttest::settle(8);
    if (RecordedText().find("VtLocZoomMove") != std::string::npos
        || RecordedText().find("VtLocZoomSize") != std::string::npos)
        run.fail("a move or size by command was recorded");
    // The user's: the window placed by the system.
    SetWindowPos(zoom, nullptr, 560, 120, 270, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    vttest::settle(8);
    RECT left {};
    GetWindowRect(zoom, &left);
    int x = 0, y = 0, w = 0, h = 0;
    const std::string text = RecordedText();
    if (!recorded(text, "VtLocZoomMove(", x, y) || !recorded(text, "VtLocZoomSize(", w, h)) {
        run.fail("the user's move and size were not recorded");
        return run.result();
    }
    SendMessage(zoom, WM_SYSCOMMAND, SC_CLOSE, 0);
    vttest::settle(8);
    if (VtLocZoomShow(1) != 0 || VtLocZoomMove(x, y) != 0 || VtLocZoomSize(w, h) != 0)
        run.fail("the recorded statements do not replay");
    vttest::settle(8);
    zoom = FindWindow(nullptr, "ローカルズーム");
    RECT replayed {};
    GetWindowRect(zoom, &replayed);
    if (replayed.left != left.left || replayed.top != left.top || replayed.right != left.right
        || replayed.bottom != left.bottom) {
        std::fprintf(stderr, "left at %d,%d-%d,%d, replayed to %d,%d-%d,%d\n", static_cast<int>(left.left),
            static_cast<int>(left.top), static_cast<int>(left.right), static_cast<int>(left.bottom),
            static_cast<int>(replayed.left), static_cast<int>(replayed.top), static_cast<int>(replayed.right),
            static_cast<int>(replayed.bottom));
        run.fail("the replay does not put the window where the user left it");
    }
    vttest::XwdPicture pic;
    run.shoot("loczoom-replayed", pic);
    return run.result();
}

TOOL_SCREEN_TEST(LocZoomPlaceOnX11, RecordedPlaceReplays, replayPlace)

} // namespace loczoomscreen
