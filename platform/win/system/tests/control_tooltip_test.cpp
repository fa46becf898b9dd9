// The tooltip control without a display: tools added, changed and deleted;
// the text of a tool that asks its window; the tip that shows after the
// initial delay while the mouse rests on a tool, heard through relayed
// messages or by watching the tool window; what takes it down.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tooltip_test {

std::vector<UINT> g_codes;     // notifications heard by the tool window
std::string g_callbackText;    // the answer to TTN_GETDISPINFO
bool g_answerInBuffer = false; // in szText rather than lpszText
std::vector<UINT> g_ownMouse;  // mouse messages the tool window itself saw
bool g_deleteOnAsk = false;    // the tool window deletes the tool when asked
HWND g_tipToDeleteFrom = nullptr;

LRESULT ownerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(l);
        g_codes.push_back(nm->code);
        if (nm->code == TTN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMTTDISPINFO*>(l);
            if (g_deleteOnAsk) {
                TOOLINFO ti {};
                ti.cbSize = sizeof ti;
                ti.hwnd = h;
                ti.uId = nm->idFrom;
                SendMessage(g_tipToDeleteFrom, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
                return 0;
            }
            if (g_answerInBuffer) {
                std::strncpy(info->szText, g_callbackText.c_str(), sizeof info->szText - 1);
            } else {
                static std::string kept;
                kept = g_callbackText + " #" + std::to_string(nm->idFrom);
                info->lpszText = kept.data();
            }
        }
        return 0;
    }
    if (m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK)
        g_ownMouse.push_back(m);
    return DefWindowProc(h, m, w, l);
}

std::string shown(HWND tip)
{
    char buffer[256] = {};
    const int n = vtsysTooltipShownText(tip, buffer, sizeof buffer);
    return n < 0 ? std::string("<none>") : std::string(buffer);
}

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::harness::useManualClock(true);
        ASSERT_NE(vtsys::test::registerTestClass("VtTipOwner", ownerProc), 0);
        owner = vtsys::test::createTestWindow("VtTipOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300);
        ASSERT_NE(owner, nullptr);
        tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(GetWindow(tip, GW_OWNER), owner);
        g_codes.clear();
        g_ownMouse.clear();
        g_callbackText = "asked";
        g_answerInBuffer = false;
        g_deleteOnAsk = false;
        g_tipToDeleteFrom = tip;
    }
    void TearDown() override
    {
        if (IsWindow(tip))
            DestroyWindow(tip);
        DestroyWindow(owner);
        UnregisterClass("VtTipOwner", nullptr);
        vtsys::harness::useManualClock(false);
    }

    TOOLINFO info(UINT_PTR id, RECT rect = {}, LPSTR text = nullptr, UINT flags = 0)
    {
        TOOLINFO ti {};
        ti.cbSize = sizeof ti;
        ti.uFlags = flags;
        ti.hwnd = owner;
        ti.uId = id;
        ti.rect = rect;
        ti.lpszText = text;
        return ti;
    }
    BOOL add(TOOLINFO ti) { return static_cast<BOOL>(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti))); }
    std::string textOf(UINT_PTR id)
    {
        char buffer[128] = "unchanged";
        TOOLINFO ti = info(id, {}, buffer);
        SendMessage(tip, TTM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(&ti));
        return buffer;
    }
    void relay(UINT msg, int x, int y)
    {
        MSG m {};
        m.hwnd = owner;
        m.message = msg;
        m.lParam = MAKELPARAM(x, y);
        SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }
    void wait(DWORD ms)
    {
        vtsys::harness::advanceClock(ms);
        vtsys::harness::pumpPending();
    }

    HWND owner = nullptr;
    HWND tip = nullptr;
};

TEST_F(TooltipTest, ToolsAreAddedChangedAndDeleted)
{
    char first[] = "First tool";
    char second[] = "Second";
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_TRUE(add(info(1, {0, 0, 20, 20}, first)));
    EXPECT_TRUE(add(info(2, {20, 0, 40, 20}, second)));
    EXPECT_FALSE(add(info(2, {40, 0, 60, 20}, second))) << "the same window and id twice";
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    // The text was copied: changing the caller's buffer leaves the tool's.
    first[0] = 'X';
    EXPECT_EQ(textOf(1), "First tool");
    EXPECT_EQ(textOf(2), "Second");
    EXPECT_EQ(textOf(9), "") << "an unknown tool gives an empty text";

    char renamed[] = "Renamed";
    TOOLINFO update = info(2, {}, renamed);
    SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&update));
    EXPECT_EQ(textOf(2), "Renamed");

    TOOLINFO moved = info(2, {100, 50, 130, 70});
    SendMessage(tip, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&moved));
    TOOLINFO got = info(2);
    got.lParam = 77;
    ASSERT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.rect.left, 100);
    EXPECT_EQ(got.rect.top, 50);
    EXPECT_EQ(got.rect.right, 130);
    EXPECT_EQ(got.rect.bottom, 70);
    EXPECT_EQ(got.lParam, 0) << "the tool was added with lParam 0";

    TTHITTESTINFO hit {};
    hit.hwnd = owner;
    hit.pt = POINT {110, 60};
    hit.ti.cbSize = sizeof hit.ti;
    ASSERT_TRUE(SendMessage(tip, TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, 2u);
    hit.pt = POINT {30, 10}; // where tool 2 was before it moved
    EXPECT_FALSE(SendMessage(tip, TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    hit.pt = POINT {5, 5};
    ASSERT_TRUE(SendMessage(tip, TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, 1u);

    TOOLINFO gone = info(1);
    SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&gone));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    TOOLINFO query = info(1);
    EXPECT_FALSE(SendMessage(tip, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&query)));
}

TEST_F(TooltipTest, AToolInfoTooSmallIsRefusedAndTheShortFormIsTaken)
{
    char text[] = "Sized";
    TOOLINFO small = info(1, {0, 0, 10, 10}, text);
    small.cbSize = TTTOOLINFOA_V1_SIZE - 1;
    EXPECT_FALSE(add(small));
    small.cbSize = 0;
    EXPECT_FALSE(add(small));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 0);

    // The form without lParam: added, and its lParam neither read nor written.
    TOOLINFO shortForm = info(1, {0, 0, 10, 10}, text);
    shortForm.cbSize = TTTOOLINFOA_V1_SIZE;
    shortForm.lParam = 1234;
    EXPECT_TRUE(add(shortForm));
    TOOLINFO full = info(1);
    full.lParam = 99;
    ASSERT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&full)));
    EXPECT_EQ(full.lParam, 0) << "lParam beyond cbSize was read";
    TOOLINFO shortQuery = info(1);
    shortQuery.cbSize = TTTOOLINFOA_V1_SIZE;
    shortQuery.lParam = 55;
    ASSERT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&shortQuery)));
    EXPECT_EQ(shortQuery.lParam, 55) << "lParam beyond cbSize was written";

    // A query too small is refused and leaves the caller's fields alone.
    TOOLINFO tooSmall = info(1);
    tooSmall.cbSize = 8;
    tooSmall.rect = RECT {-1, -1, -1, -1};
    EXPECT_FALSE(SendMessage(tip, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&tooSmall)));
    EXPECT_EQ(tooSmall.rect.left, -1);
    // And so are changes through one.
    char other[] = "Other";
    TOOLINFO badUpdate = info(1, {}, other);
    badUpdate.cbSize = 8;
    SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&badUpdate));
    SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&badUpdate));
    EXPECT_EQ(textOf(1), "Sized");
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(TooltipTest, RestingOnARelayedToolShowsItsTextAfterTheInitialDelay)
{
    char text[] = "Open an image";
    ASSERT_TRUE(add(info(7, {10, 10, 40, 40}, text)));
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(300, 0));
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 300);

    relay(WM_MOUSEMOVE, 20, 20);
    wait(299);
    EXPECT_EQ(shown(tip), "<none>");
    EXPECT_FALSE(IsWindowVisible(tip));
    relay(WM_MOUSEMOVE, 22, 21); // still on the same tool: the wait goes on
    wait(1);
    EXPECT_EQ(shown(tip), "Open an image");
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(g_codes, (std::vector<UINT> {TTN_SHOW}));

    // Near the cursor: below the point of the last move, on the screen.
    POINT cursor {22, 21};
    ClientToScreen(owner, &cursor);
    RECT placed {};
    GetWindowRect(tip, &placed);
    EXPECT_GT(placed.top, cursor.y);
    EXPECT_LT(placed.top, cursor.y + 40);
    EXPECT_LE(placed.left, cursor.x + 5);
    EXPECT_GE(placed.right, cursor.x);
    EXPECT_GT(placed.right - placed.left, 10) << "sized to the text";

    TOOLINFO current {};
    current.cbSize = sizeof current;
    ASSERT_TRUE(SendMessage(tip, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&current)));
    EXPECT_EQ(current.uId, 7u);

    // Off the tool: it goes, and TTN_POP tells the tool window.
    relay(WM_MOUSEMOVE, 100, 100);
    EXPECT_EQ(shown(tip), "<none>");
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(g_codes, (std::vector<UINT> {TTN_SHOW, TTN_POP}));
    wait(1000);
    EXPECT_EQ(shown(tip), "<none>");
}

TEST_F(TooltipTest, WhatTakesTheTipDown)
{
    char a[] = "A";
    char b[] = "B";
    ASSERT_TRUE(add(info(1, {0, 0, 50, 50}, a)));
    ASSERT_TRUE(add(info(2, {50, 0, 100, 50}, b)));
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(100, 0));
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 1000);
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 20);

    // A click: down at once, and not again while the mouse stays on the tool.
    relay(WM_MOUSEMOVE, 10, 10);
    wait(100);
    ASSERT_EQ(shown(tip), "A");
    relay(WM_LBUTTONDOWN, 10, 10);
    EXPECT_EQ(shown(tip), "<none>");
    relay(WM_LBUTTONUP, 10, 10);
    relay(WM_MOUSEMOVE, 12, 10);
    wait(500);
    EXPECT_EQ(shown(tip), "<none>");

    // Onto the next tool: its own tip after the shorter delay.
    relay(WM_MOUSEMOVE, 60, 10);
    wait(20);
    EXPECT_EQ(shown(tip), "B");

    // TTM_POP.
    SendMessage(tip, TTM_POP, 0, 0);
    EXPECT_EQ(shown(tip), "<none>");

    // The automatic pop after its delay.
    relay(WM_MOUSEMOVE, 10, 20);
    wait(20);
    ASSERT_EQ(shown(tip), "A");
    wait(999);
    EXPECT_EQ(shown(tip), "A");
    wait(1);
    EXPECT_EQ(shown(tip), "<none>");

    // Deactivated: it goes, and none shows until activated again.
    relay(WM_MOUSEMOVE, 100, 100);
    relay(WM_MOUSEMOVE, 60, 20);
    wait(100);
    ASSERT_EQ(shown(tip), "B");
    SendMessage(tip, TTM_ACTIVATE, FALSE, 0);
    EXPECT_EQ(shown(tip), "<none>");
    relay(WM_MOUSEMOVE, 10, 10);
    wait(500);
    EXPECT_EQ(shown(tip), "<none>");
    SendMessage(tip, TTM_ACTIVATE, TRUE, 0);
    relay(WM_MOUSEMOVE, 60, 10);
    wait(100);
    EXPECT_EQ(shown(tip), "B");

    // A tool deleted while its tip shows takes the tip with it.
    TOOLINFO gone = info(2);
    SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&gone));
    EXPECT_EQ(shown(tip), "<none>");
}

TEST_F(TooltipTest, ACallbackToolAsksItsWindowEachTime)
{
    ASSERT_TRUE(add(info(5, {0, 0, 30, 30}, LPSTR_TEXTCALLBACK)));
    TOOLINFO got = info(5);
    ASSERT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.lpszText, LPSTR_TEXTCALLBACK);

    struct Case {
        bool inBuffer;
        const char* answer;
        const char* expected;
    };
    const Case cases[] = {
        {false, "first", "first #5"},
        {false, "second", "second #5"},
        {true, "in the buffer", "in the buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        g_callbackText = c.answer;
        g_answerInBuffer = c.inBuffer;
        g_codes.clear();
        relay(WM_MOUSEMOVE, 5, 5);
        wait(500);
        EXPECT_EQ(shown(tip), c.expected);
        EXPECT_EQ(g_codes, (std::vector<UINT> {TTN_GETDISPINFO, TTN_SHOW}));
        EXPECT_EQ(textOf(5), c.expected);
        relay(WM_MOUSEMOVE, 200, 200);
    }
    EXPECT_EQ(TTN_NEEDTEXT, TTN_GETDISPINFO);

    // A tool window that deletes the tool while it is asked: nothing shows.
    g_deleteOnAsk = true;
    relay(WM_MOUSEMOVE, 5, 5);
    wait(500);
    EXPECT_EQ(shown(tip), "<none>");
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(TooltipTest, ASubclassedToolWatchesItsWindowItself)
{
    HWND child = CreateWindowEx(
        0, "VtTipOwner", "child", WS_CHILD | WS_VISIBLE, 150, 10, 80, 30, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    char text[] = "A whole window";
    TOOLINFO ti = info(reinterpret_cast<UINT_PTR>(child), {}, text, TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP);
    ASSERT_TRUE(add(ti));

    vtsys::harness::mouseMove(child, 5, 5);
    vtsys::harness::pumpPending();
    EXPECT_EQ(g_ownMouse, (std::vector<UINT> {WM_MOUSEMOVE})) << "the window still hears its mouse";
    wait(499);
    EXPECT_EQ(shown(tip), "<none>");
    wait(1);
    EXPECT_EQ(shown(tip), "A whole window");

    // Centred below the window.
    RECT windowRect {}, placed {};
    GetWindowRect(child, &windowRect);
    GetWindowRect(tip, &placed);
    EXPECT_EQ(placed.top, windowRect.bottom);
    EXPECT_NEAR((placed.left + placed.right) / 2, (windowRect.left + windowRect.right) / 2, 1);

    // A click on it takes the tip down.
    vtsys::harness::click(child, 5, 5);
    vtsys::harness::pumpPending();
    EXPECT_EQ(shown(tip), "<none>");

    // Once the tool is deleted, the window's messages reach only the window.
    SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtr(child, GWLP_WNDPROC)), nullptr);
    g_ownMouse.clear();
    vtsys::harness::mouseMove(child, 20, 5);
    vtsys::harness::pumpPending();
    wait(1000);
    EXPECT_EQ(shown(tip), "<none>");
    EXPECT_EQ(g_ownMouse, (std::vector<UINT> {WM_MOUSEMOVE}));
    DestroyWindow(child);
}

TEST_F(TooltipTest, TheMaximumWidthWrapsTheTip)
{
    char text[] = "a rather long description of what this button does";
    ASSERT_TRUE(add(info(1, {0, 0, 30, 30}, text)));
    EXPECT_EQ(SendMessage(tip, TTM_GETMAXTIPWIDTH, 0, 0), -1);
    relay(WM_MOUSEMOVE, 5, 5);
    wait(500);
    ASSERT_EQ(shown(tip), text);
    RECT oneLine {};
    GetWindowRect(tip, &oneLine);
    relay(WM_MOUSEMOVE, 200, 200);

    EXPECT_EQ(SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 80), -1);
    EXPECT_EQ(SendMessage(tip, TTM_GETMAXTIPWIDTH, 0, 0), 80);
    relay(WM_MOUSEMOVE, 5, 5);
    wait(500);
    ASSERT_EQ(shown(tip), text);
    RECT wrapped {};
    GetWindowRect(tip, &wrapped);
    EXPECT_LE(wrapped.right - wrapped.left, 80 + 2 * 4);
    EXPECT_LT(wrapped.right - wrapped.left, oneLine.right - oneLine.left);
    EXPECT_GT(wrapped.bottom - wrapped.top, 2 * (oneLine.bottom - oneLine.top) - 8) << "several lines";
}

} // namespace tooltip_test
