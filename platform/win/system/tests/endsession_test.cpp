// The desktop's request to end the session (vtsysQueryEndSession, which
// the display backend calls when the session manager asks before a
// log-out): every top-level window of the thread is asked in turn with
// WM_QUERYENDSESSION, the first refusal keeps the session, and each window
// asked hears the outcome through WM_ENDSESSION.
#include "test_support.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace endsession {

struct SessionHeard {
    int asked = 0;
    std::vector<WPARAM> ended;
    LPARAM askedWith = 0;
};
std::map<HWND, SessionHeard>* g_sessionHeard = nullptr;
HWND g_sessionRefuser = nullptr;

LRESULT sessionProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_QUERYENDSESSION && g_sessionHeard) {
        ++(*g_sessionHeard)[h].asked;
        (*g_sessionHeard)[h].askedWith = l;
        return h == g_sessionRefuser ? 0 : TRUE;
    }
    if (m == WM_ENDSESSION && g_sessionHeard) {
        (*g_sessionHeard)[h].ended.push_back(w);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class EndSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(vtsys::test::registerTestClass("VtEndSessionTest", sessionProc, 0), 0);
        g_sessionHeard = &heard;
        for (int i = 0; i < 3; ++i)
            windows.push_back(CreateWindowEx(
                0, "VtEndSessionTest", "w", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr));
    }
    void TearDown() override
    {
        for (HWND h : windows)
            DestroyWindow(h);
        g_sessionHeard = nullptr;
        g_sessionRefuser = nullptr;
        UnregisterClass("VtEndSessionTest", nullptr);
    }
    std::map<HWND, SessionHeard> heard;
    std::vector<HWND> windows;
};

TEST_F(EndSession, EveryWindowAgreesAndHearsTheEnd)
{
    EXPECT_EQ(vtsysQueryEndSession(), TRUE);
    for (HWND h : windows) {
        EXPECT_EQ(heard[h].asked, 1);
        EXPECT_EQ(heard[h].askedWith, static_cast<LPARAM>(ENDSESSION_LOGOFF));
        EXPECT_EQ(heard[h].ended, std::vector<WPARAM> {TRUE});
    }
}

TEST_F(EndSession, OneRefusalKeepsTheSession)
{
    g_sessionRefuser = windows[1];
    EXPECT_EQ(vtsysQueryEndSession(), FALSE);
    // Those asked hear that the session goes on; a window after the refusal
    // is not asked at all.
    int asked = 0;
    for (HWND h : windows) {
        asked += heard[h].asked;
        if (heard[h].asked)
            EXPECT_EQ(heard[h].ended, std::vector<WPARAM> {FALSE});
        else
            EXPECT_TRUE(heard[h].ended.empty());
    }
    EXPECT_GE(asked, 1);
    EXPECT_EQ(heard[windows[1]].asked, 1);
}

} // namespace endsession
