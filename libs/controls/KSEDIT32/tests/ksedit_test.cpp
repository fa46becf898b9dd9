// The numeric edit control: range and value rules, text mode, the inner
// edit and the notifications its parent sees.
#include "ksedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<int, int>> g_notifications; // (id, code)

LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) {
        g_notifications.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class KsEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "KsEditTestParent";
        RegisterClass(&wc);
        m_parent = CreateWindowEx(
            0, "KsEditTestParent", "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        g_notifications.clear();
    }
    void TearDown() override { DestroyWindow(m_parent); }

    HWND create(DWORD style, const char* text = "", int height = 20)
    {
        return CreateWindowEx(0, KSEDIT_CLASS, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 120, height, m_parent,
            vtHandleFromId<HMENU>(101), nullptr, nullptr);
    }
    static double get(HWND c, UINT msg)
    {
        double v = -12345;
        SendMessage(c, msg, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }
    static void set(HWND c, UINT msg, double v) { SendMessage(c, msg, 0, reinterpret_cast<LPARAM>(&v)); }
    static std::string innerText(HWND c)
    {
        HWND edit = reinterpret_cast<HWND>(SendMessage(c, KSM_GETEDIT, 0, 0));
        char buf[512] = "";
        GetWindowText(edit, buf, sizeof buf);
        return buf;
    }

    HWND m_parent = nullptr;
};

TEST_F(KsEditTest, WholeNumbersRoundTowardTheRange)
{
    HWND c = create(0);
    ASSERT_NE(c, nullptr);
    set(c, KSM_SETMIN, 2.7); // rounded down
    set(c, KSM_SETMAX, 9.2); // rounded up
    EXPECT_EQ(get(c, KSM_GETMIN), 2.0);
    EXPECT_EQ(get(c, KSM_GETMAX), 10.0);
    EXPECT_EQ(get(c, KSM_GETVALUE), 2.0); // pulled into the range
    EXPECT_EQ(innerText(c), "2");

    set(c, KSM_SETVALUE, 7.9);
    EXPECT_EQ(get(c, KSM_GETVALUE), 7.0);
    EXPECT_EQ(innerText(c), "7");
    set(c, KSM_SETVALUE, 50);
    EXPECT_EQ(get(c, KSM_GETVALUE), 10.0);
    set(c, KSM_SETVALUE, -50);
    EXPECT_EQ(get(c, KSM_GETVALUE), 2.0);
}

TEST_F(KsEditTest, LimitsPushEachOther)
{
    HWND c = create(0);
    set(c, KSM_SETMIN, 0);
    set(c, KSM_SETMAX, 10);
    set(c, KSM_SETVALUE, 8);
    set(c, KSM_SETMIN, 20); // a maximum below the minimum is raised to it
    EXPECT_EQ(get(c, KSM_GETMAX), 20.0);
    EXPECT_EQ(get(c, KSM_GETVALUE), 20.0);
    set(c, KSM_SETMAX, 5); // a minimum above the maximum is lowered to it
    EXPECT_EQ(get(c, KSM_GETMIN), 5.0);
    EXPECT_EQ(get(c, KSM_GETVALUE), 5.0);
    EXPECT_EQ(innerText(c), "5");
}

TEST_F(KsEditTest, RealModeKeepsFractions)
{
    HWND c = create(KSES_REAL);
    set(c, KSM_SETMIN, -1.5);
    set(c, KSM_SETMAX, 2.25);
    set(c, KSM_SETVALUE, 0.125);
    EXPECT_EQ(get(c, KSM_GETMIN), -1.5);
    EXPECT_EQ(get(c, KSM_GETMAX), 2.25);
    EXPECT_EQ(get(c, KSM_GETVALUE), 0.125);
    EXPECT_EQ(innerText(c), "0.125");
    set(c, KSM_SETSTEP, 0.05);
    EXPECT_EQ(get(c, KSM_GETSTEP), 0.05);
}

TEST_F(KsEditTest, TextModeHoldsText)
{
    HWND c = create(KSES_TEXT, "initial");
    char buf[300];
    EXPECT_EQ(SendMessage(c, KSM_GETVALUE, sizeof buf, reinterpret_cast<LPARAM>(buf)), 7);
    EXPECT_STREQ(buf, "initial");

    SendMessage(c, KSM_SETLIMITTEXT, 400, 0);
    EXPECT_EQ(SendMessage(c, KSM_GETLIMITTEXT, 0, 0), 400);
    const std::string longText(300, 'a');
    SendMessage(c, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(longText.c_str()));
    EXPECT_EQ(innerText(c), longText);
    // Without a size (or above 255) at most 256 bytes come back, terminator included.
    EXPECT_EQ(SendMessage(c, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(buf)), 255);
    EXPECT_EQ(std::string(buf), std::string(255, 'a'));
    EXPECT_EQ(SendMessage(c, KSM_GETVALUE, 10, reinterpret_cast<LPARAM>(buf)), 9);
    EXPECT_STREQ(buf, "aaaaaaaaa");
}

TEST_F(KsEditTest, WindowWordsAndInnerEdit)
{
    HWND c = create(0, "", 40);
    EXPECT_EQ(GetWindowWord(c, KSWW_CAPTIONWIDTH), 0);
    EXPECT_EQ(GetWindowWord(c, KSWW_SPINSIZE), 32); // clamped to 12..32
    HWND small = create(0, "", 8);
    EXPECT_EQ(GetWindowWord(small, KSWW_SPINSIZE), 12);

    HWND edit = reinterpret_cast<HWND>(SendMessage(c, KSM_GETEDIT, 0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetParent(edit), c);
    RECT rc {};
    GetWindowRect(edit, &rc);
    RECT outer {};
    GetWindowRect(c, &outer);
    EXPECT_EQ(rc.right - rc.left, 120 - 32); // the spin buttons take the rest
}

TEST_F(KsEditTest, TypingChangesTheValueAndEndingAnEditClampsIt)
{
    HWND c = create(0);
    set(c, KSM_SETMIN, 0);
    set(c, KSM_SETMAX, 100);
    g_notifications.clear();
    HWND edit = reinterpret_cast<HWND>(SendMessage(c, KSM_GETEDIT, 0, 0));
    // What the inner edit reports while the user works in it.
    SendMessage(c, WM_COMMAND, MAKEWPARAM(1, EN_SETFOCUS), reinterpret_cast<LPARAM>(edit));
    SetWindowText(edit, "250");
    SendMessage(c, WM_COMMAND, MAKEWPARAM(1, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
    EXPECT_EQ(get(c, KSM_GETVALUE), 250.0); // not clamped while typing
    SendMessage(c, WM_COMMAND, MAKEWPARAM(1, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
    EXPECT_EQ(get(c, KSM_GETVALUE), 100.0);
    EXPECT_EQ(innerText(c), "100");

    std::vector<int> codes;
    for (const auto& [id, code] : g_notifications) {
        EXPECT_EQ(id, 101);
        codes.push_back(code);
    }
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), KSN_EDITSTART);
    EXPECT_NE(std::find(codes.begin(), codes.end(), KSN_CHANGED), codes.end());
    EXPECT_EQ(codes.back(), KSN_EDITEND);

    // Text that is no number leaves the value as it was.
    SetWindowText(edit, "abc");
    SendMessage(c, WM_COMMAND, MAKEWPARAM(1, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
    EXPECT_EQ(get(c, KSM_GETVALUE), 100.0);
    EXPECT_EQ(innerText(c), "100");
}

TEST_F(KsEditTest, SpinButtonsStepWithinTheRange)
{
    HWND c = create(0, "", 20);
    set(c, KSM_SETMIN, 0);
    set(c, KSM_SETMAX, 10);
    set(c, KSM_SETSTEP, 4);
    set(c, KSM_SETVALUE, 5);
    g_notifications.clear();
    const int spinX = 120 - 5;
    SendMessage(c, WM_LBUTTONDOWN, 0, MAKELPARAM(spinX, 2)); // up
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(spinX, 2));
    EXPECT_EQ(get(c, KSM_GETVALUE), 9.0);
    SendMessage(c, WM_LBUTTONDOWN, 0, MAKELPARAM(spinX, 2));
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(spinX, 2));
    EXPECT_EQ(get(c, KSM_GETVALUE), 10.0);
    SendMessage(c, WM_LBUTTONDOWN, 0, MAKELPARAM(spinX, 15)); // down
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(spinX, 15));
    EXPECT_EQ(get(c, KSM_GETVALUE), 6.0);
    ASSERT_EQ(g_notifications.size(), 6u);
    EXPECT_EQ(g_notifications[0].second, KSN_SPINPRESSED);
    EXPECT_EQ(g_notifications[1].second, KSN_CHANGED);
}

TEST(KsEditClass, RegisteredAtLoadAndByLoadKSEdit)
{
    WNDCLASS wc {};
    EXPECT_TRUE(GetClassInfo(nullptr, KSEDIT_CLASS, &wc));
    LoadKSEdit(); // a second registration is harmless
    EXPECT_TRUE(GetClassInfo(nullptr, KSEDIT_CLASS, &wc));
}

} // namespace
