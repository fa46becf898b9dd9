// Timers on the harness clock.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Timers run on a manual clock, so due times can be checked to the millisecond without real
// waiting. Advancing the clock only makes a timer due; the queue must then be pumped, or read with
// GetMessage, before its message is seen. Window timers are recorded through a global pointer to
// the running fixture's vector, thread timers by a callback with a vector of its own.
std::vector<UINT_PTR>* g_ticks = nullptr;

LRESULT timerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_TIMER && g_ticks)
        g_ticks->push_back(w);
    return DefWindowProc(h, m, w, l);
}

std::vector<UINT_PTR> g_callbackTicks;
void timerCallback(HWND hwnd, UINT msg, UINT_PTR id, DWORD)
{
    // A timer set without a window reports a null window handle.
    if (msg == WM_TIMER && hwnd == nullptr)
        g_callbackTicks.push_back(id);
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::harness::useManualClock(true);
        // Registration has to succeed for every test, which works because TearDown unregisters the
        // class.
        ASSERT_NE(vtsys::test::registerTestClass("VtTimerTest", timerProc), 0);
        hwnd = vtsys::test::createTestWindow("VtTimerTest", "t", WS_POPUP, 10, 10);
        g_ticks = &ticks;
        // Handles the messages left by window creation, so that the tests start from an empty
        // queue.
        vtsys::harness::pumpPending();
    }
    void TearDown() override
    {
        // The vector dies with the fixture, so the global pointer is cleared first.
        g_ticks = nullptr;
        DestroyWindow(hwnd);
        // A class can be unregistered only once its windows are gone, hence after DestroyWindow.
        UnregisterClass("VtTimerTest", nullptr);
        vtsys::harness::useManualClock(false);
    }
    HWND hwnd = nullptr;
    std::vector<UINT_PTR> ticks;
};

TEST_F(TimerTest, FiresOnlyAfterTheClockIsAdvanced)
{
    const DWORD start = GetTickCount();
    EXPECT_EQ(SetTimer(hwnd, 5, 100, nullptr), 5u);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(ticks.empty());
    vtsys::harness::advanceClock(99);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(ticks.empty());
    vtsys::harness::advanceClock(1);
    // The unsigned difference stays correct even if the tick count wraps past zero in between.
    EXPECT_EQ(GetTickCount() - start, 100u);
    vtsys::harness::pumpPending();
    EXPECT_EQ(ticks, (std::vector<UINT_PTR> {5}));

    // However long the wait, one message; the next falls due a period later.
    vtsys::harness::advanceClock(1000);
    vtsys::harness::pumpPending();
    EXPECT_EQ(ticks.size(), 2u);
    vtsys::harness::advanceClock(100);
    vtsys::harness::pumpPending();
    EXPECT_EQ(ticks.size(), 3u);

    EXPECT_TRUE(KillTimer(hwnd, 5));
    // The second call finds no such timer and returns FALSE.
    EXPECT_FALSE(KillTimer(hwnd, 5));
    vtsys::harness::advanceClock(1000);
    vtsys::harness::pumpPending();
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimerTest, ResettingATimerRestartsItsPeriod)
{
    SetTimer(hwnd, 1, 100, nullptr);
    vtsys::harness::advanceClock(80);
    // Set at 0, the timer was due at 100; setting it again at 80 moves that to 180. Nothing has
    // fired at 160, and the last 20 ms bring the one tick.
    SetTimer(hwnd, 1, 100, nullptr);
    vtsys::harness::advanceClock(80);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(ticks.empty());
    vtsys::harness::advanceClock(20);
    vtsys::harness::pumpPending();
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerTest, ThreadTimerCallsItsProcedure)
{
    g_callbackTicks.clear();
    // Without a window the system picks the id, so the returned value is the one to compare and to
    // kill.
    const UINT_PTR id = SetTimer(nullptr, 0, 50, timerCallback);
    ASSERT_NE(id, 0u);
    vtsys::harness::advanceClock(50);
    vtsys::harness::pumpPending();
    EXPECT_EQ(g_callbackTicks, (std::vector<UINT_PTR> {id}));
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(TimerTest, TimersDieWithTheirWindow)
{
    SetTimer(hwnd, 9, 10, nullptr);
    DestroyWindow(hwnd);
    vtsys::harness::advanceClock(100);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(ticks.empty());
}

TEST_F(TimerTest, GetMessageWaitsForTheClockNotForTheDeadline)
{
    SetTimer(hwnd, 3, 60000, nullptr);
    // Another thread moves the manual clock; the waiting loop must notice.
    std::thread advancer([] { vtsys::harness::advanceClock(60000); });
    MSG msg;
    // GetMessage returns 0 for WM_QUIT and -1 for an error, so only a positive result means that
    // the message was filled in.
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 3u);
    advancer.join();
    KillTimer(hwnd, 3);
}

TEST(ManualClock, SleepAdvancesTheManualClock)
{
    vtsys::harness::useManualClock(true);
    const DWORD start = GetTickCount();
    Sleep(5000);
    EXPECT_EQ(GetTickCount() - start, 5000u);
    vtsys::harness::useManualClock(false);
}

} // namespace
