// Thread hooks: keyboard and call-window-procedure.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the hook and window procedures see, so each test can compare the two lists after
// pumping. Keys are injected through the harness, pass through the installed hooks when retrieved,
// and reach the window procedure only if no hook discards them. The procedures are plain functions
// without a context argument, so the lists, counter and hook handles are globals that the fixture
// resets around every test.
struct KeySeen {
    WPARAM vk;
    LPARAM lParam;
};
std::vector<KeySeen> g_hookKeys;
std::vector<UINT> g_windowKeys;
HHOOK g_first = nullptr;
HHOOK g_second = nullptr;
int g_secondCalls = 0;

LRESULT keyWindowProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // With Alt held, keys arrive as the WM_SYSKEY variants, so both forms count. A press and its
    // release each add one entry.
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP)
        g_windowKeys.push_back(static_cast<UINT>(w));
    return DefWindowProc(h, m, w, l);
}

LRESULT recordingHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION)
        g_hookKeys.push_back(KeySeen {wParam, lParam});
    return CallNextHookEx(g_first, code, wParam, lParam);
}

// Installed last, so called first: swallows F2.
LRESULT swallowingHook(int code, WPARAM wParam, LPARAM lParam)
{
    // Counted before the F2 check, so discarded keys are included.
    ++g_secondCalls;
    // Returning non-zero without calling CallNextHookEx discards the key: neither the older hook
    // nor the window gets it.
    if (code == HC_ACTION && wParam == VK_F2)
        return 1;
    return CallNextHookEx(g_second, code, wParam, lParam);
}

class HookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(vtsys::test::registerTestClass("VtHookTest", keyWindowProc), 0);
        hwnd = vtsys::test::createTestWindow("VtHookTest", "k", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100);
        SetFocus(hwnd);
        vtsys::harness::pumpPending();
        // Cleared after the pump, so nothing recorded during window creation or focusing leaks
        // into the test.
        g_hookKeys.clear();
        g_windowKeys.clear();
        g_secondCalls = 0;
    }
    void TearDown() override
    {
        // A null handle means never installed or already removed by the test itself.
        if (g_first)
            UnhookWindowsHookEx(g_first);
        if (g_second)
            UnhookWindowsHookEx(g_second);
        g_first = g_second = nullptr;
        DestroyWindow(hwnd);
        UnregisterClass("VtHookTest", nullptr);
    }
    HWND hwnd = nullptr;
};

TEST_F(HookTest, KeyboardHookSeesKeysAsTheyLeaveTheQueue)
{
    g_first = SetWindowsHookEx(WH_KEYBOARD, recordingHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_first, nullptr);
    vtsys::harness::keyDown('K');
    vtsys::harness::keyUp('K');
    EXPECT_TRUE(g_hookKeys.empty()) << "the hook runs when the key is retrieved";
    vtsys::harness::pumpPending();
    ASSERT_EQ(g_hookKeys.size(), 2u);
    EXPECT_EQ(g_hookKeys[0].vk, static_cast<WPARAM>('K'));
    EXPECT_EQ(g_hookKeys[0].lParam & (1L << 31), 0);
    EXPECT_NE(g_hookKeys[1].lParam & static_cast<LPARAM>(1UL << 31), 0) << "release has bit 31";
    EXPECT_EQ(g_hookKeys[0].lParam & (1L << 29), 0);
    EXPECT_EQ(g_windowKeys, (std::vector<UINT> {'K', 'K'}));

    // Alt+F5: the F5 press carries the Alt context bit.
    g_hookKeys.clear();
    vtsys::harness::keyDown(VK_MENU);
    vtsys::harness::keyDown(VK_F5);
    vtsys::harness::keyUp(VK_F5);
    vtsys::harness::keyUp(VK_MENU);
    vtsys::harness::pumpPending();
    // Order is Alt down, F5 down, F5 up, Alt up, so index 1 is the F5 press.
    ASSERT_EQ(g_hookKeys.size(), 4u);
    EXPECT_EQ(g_hookKeys[1].vk, static_cast<WPARAM>(VK_F5));
    EXPECT_NE(g_hookKeys[1].lParam & (1L << 29), 0);
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
}

TEST_F(HookTest, HooksChainNewestFirstAndMayDiscard)
{
    g_first = SetWindowsHookEx(WH_KEYBOARD, recordingHook, nullptr, GetCurrentThreadId());
    g_second = SetWindowsHookEx(WH_KEYBOARD, swallowingHook, nullptr, 0);
    vtsys::harness::keyDown(VK_F2);
    vtsys::harness::keyDown(VK_F3);
    vtsys::harness::pumpPending();
    // Both F2 and F3 reach the newest hook, but only F3 is passed on.
    EXPECT_EQ(g_secondCalls, 2);
    ASSERT_EQ(g_hookKeys.size(), 1u) << "the discarded key goes no further";
    EXPECT_EQ(g_hookKeys[0].vk, static_cast<WPARAM>(VK_F3));
    EXPECT_EQ(g_windowKeys, (std::vector<UINT> {VK_F3}));
    // GetKeyState returns a signed 16-bit value whose high bit means down, so a held key reads as
    // negative.
    EXPECT_LT(GetKeyState(VK_F3), 0) << "key state follows retrieved keys";

    ASSERT_TRUE(UnhookWindowsHookEx(g_second));
    // Keeps TearDown from unhooking the same handle again.
    g_second = nullptr;
    vtsys::harness::keyUp(VK_F2);
    vtsys::harness::keyUp(VK_F3);
    vtsys::harness::pumpPending();
    EXPECT_EQ(g_secondCalls, 2);
    // F3 down from before, plus the releases of F2 and F3, as nothing swallows F2 any more.
    EXPECT_EQ(g_windowKeys.size(), 3u);
    EXPECT_FALSE(UnhookWindowsHookEx(vtHandleFromId<HHOOK>(999999)));
}

std::vector<UINT> g_cwpMessages;
std::vector<WPARAM> g_cwpSameThread;
HHOOK g_cwp = nullptr;
LRESULT callWndProcHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // Leaves out system messages, so the lists hold just the ones this test sends.
        if (cwp->message >= WM_USER) {
            g_cwpMessages.push_back(cwp->message);
            // For this hook type wParam is non-zero when the current thread sent the message.
            g_cwpSameThread.push_back(wParam);
        }
    }
    return CallNextHookEx(g_cwp, code, wParam, lParam);
}

TEST_F(HookTest, CallWndProcHookSeesSentMessagesOnly)
{
    g_cwpMessages.clear();
    g_cwpSameThread.clear();
    g_cwp = SetWindowsHookEx(WH_CALLWNDPROC, callWndProcHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_cwp, nullptr);
    SendMessage(hwnd, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_USER + 2, 0, 0);
    vtsys::harness::pumpPending();
    SendMessage(hwnd, WM_USER + 3, 0, 0);
    // WM_USER + 2 was posted and handled by the pump, so it bypasses this hook.
    EXPECT_EQ(g_cwpMessages, (std::vector<UINT> {WM_USER + 1, WM_USER + 3}));
    EXPECT_EQ(g_cwpSameThread, (std::vector<WPARAM> {1, 1}));
    // Removed here because TearDown handles only g_first and g_second; the next send must then
    // leave the count at 2.
    UnhookWindowsHookEx(g_cwp);
    SendMessage(hwnd, WM_USER + 4, 0, 0);
    EXPECT_EQ(g_cwpMessages.size(), 2u);
}

} // namespace
