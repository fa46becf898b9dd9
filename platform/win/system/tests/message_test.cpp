// Sending, posting, message loops, quit, idle processing, painting and
// messages between threads.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks how messages reach a window procedure by letting messageProc log what it receives and
// comparing that log with what each test sent or posted. The fixture makes a fresh window for each
// test and points g_seen at its own vector, so the free function can write into the running test.
// Some tests pump the queue and read the log; others call GetMessage or PeekMessage themselves and
// look at the MSG without dispatching it. The thread tests make a second thread post, send to this
// one, or own a window that does not answer.
struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
// Points into the running fixture, and is null outside SetUp and TearDown, when messageProc logs
// nothing.
std::vector<Seen>* g_seen = nullptr;
// A plain bool is enough: WM_FINISH is posted, so the flag is set on the thread that dispatches
// it, the same one whose loop tests it.
bool g_loopDone = false;

constexpr UINT WM_RECURSE = WM_USER + 1;
constexpr UINT WM_RECORD = WM_USER + 2;
constexpr UINT WM_FINISH = WM_USER + 3;
constexpr UINT WM_NESTED = WM_USER + 4;

LRESULT messageProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_RECURSE:
        // Sums depth .. 0 by sending to itself: each level waits for the next.
        return w == 0 ? 0 : static_cast<LRESULT>(w) + SendMessage(h, WM_RECURSE, w - 1, 0);
    case WM_RECORD:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_PAINT:
        if (g_seen)
            g_seen->push_back(Seen {m, w, l});
        // The default handling validates the update region. Without it the window would stay
        // invalid and WM_PAINT would keep coming.
        if (m == WM_PAINT)
            return DefWindowProc(h, m, w, l);
        return 0;
    case WM_FINISH:
        g_loopDone = true;
        return 0;
    case WM_NESTED: {
        // A modal loop of its own that ends with a flag, as tools run them.
        g_loopDone = false;
        PostMessage(h, WM_RECORD, 1, 0);
        PostMessage(h, WM_FINISH, 0, 0);
        MSG msg;
        // The flag is tested before GetMessage, which would otherwise block on the empty queue
        // once WM_FINISH has been handled.
        while (!g_loopDone && GetMessage(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return 77;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(vtsys::test::registerTestClass("VtMessageTest", messageProc), 0);
        hwnd = vtsys::test::createTestWindow("VtMessageTest", "m", WS_OVERLAPPEDWINDOW, 200, 100);
        ASSERT_NE(hwnd, nullptr);
        g_seen = &seen;
        // Creating the window may leave messages behind; they are pumped and dropped so that each
        // test starts with an empty log.
        vtsys::harness::pumpPending();
        seen.clear();
    }
    void TearDown() override
    {
        g_seen = nullptr;
        vtsysSetIdleHandler(nullptr);
        // The window goes before its class, because a class that still has windows cannot be
        // unregistered.
        DestroyWindow(hwnd);
        UnregisterClass("VtMessageTest", nullptr);
        vtsys::test::drainQueue();
    }
    // Reduces the log to the wParam of each WM_RECORD in order of arrival, so stray paint or key
    // messages do not disturb the comparison.
    std::vector<UINT> recorded() const
    {
        std::vector<UINT> out;
        for (auto& s : seen)
            if (s.msg == WM_RECORD)
                out.push_back(static_cast<UINT>(s.wParam));
        return out;
    }
    HWND hwnd = nullptr;
    std::vector<Seen> seen;
};

TEST_F(MessageTest, SendMessageIsSynchronousAndReentrant)
{
    // 10 + 9 + ... + 1 + 0 = 55, reached through eleven nested calls of messageProc.
    EXPECT_EQ(SendMessage(hwnd, WM_RECURSE, 10, 0), 55);
    EXPECT_FALSE(InSendMessage()) << "a send within the thread is a plain call";
}

TEST_F(MessageTest, PostedMessagesArriveInOrder)
{
    for (UINT i = 1; i <= 5; ++i)
        ASSERT_TRUE(PostMessage(hwnd, WM_RECORD, i, 0));
    EXPECT_TRUE(seen.empty()) << "posting does not call the procedure";
    // The high word tells which kinds of message are in the queue now; the low word would tell
    // what was added since the last call.
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_POSTMESSAGE)), QS_POSTMESSAGE);
    vtsys::harness::pumpPending();
    EXPECT_EQ(recorded(), (std::vector<UINT> {1, 2, 3, 4, 5}));
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_POSTMESSAGE)), 0);
}

TEST_F(MessageTest, PeekMessageFiltersAndKeeps)
{
    PostMessage(hwnd, WM_RECORD, 1, 0);
    PostMessage(nullptr, WM_APP, 2, 0);
    MSG msg;
    // The range WM_APP to WM_APP skips the WM_RECORD posted earlier, and PM_NOREMOVE leaves the
    // match for the last peek below.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(msg.hwnd, nullptr);
    // A window filter passes over thread messages, whose hwnd is null, so this takes the
    // WM_RECORD.
    ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_RECORD));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, NestedLoopEndsWithItsFlag)
{
    PostMessage(hwnd, WM_RECORD, 2, 0); // already waiting before the nested loop starts
    EXPECT_EQ(SendMessage(hwnd, WM_NESTED, 0, 0), 77);
    // The 2 was queued before WM_NESTED posted its 1 and WM_FINISH, so the nested loop dispatches
    // 2, then 1, then ends.
    EXPECT_EQ(recorded(), (std::vector<UINT> {2, 1}));
    PostMessage(hwnd, WM_RECORD, 3, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(recorded(), (std::vector<UINT> {2, 1, 3})) << "the outer loop goes on";
}

TEST_F(MessageTest, QuitEndsTheLoopWithItsExitCode)
{
    PostMessage(hwnd, WM_RECORD, 1, 0);
    PostQuitMessage(7);
    // Posted after the quit but still delivered first: WM_QUIT is produced once no posted messages
    // remain.
    PostMessage(hwnd, WM_RECORD, 2, 0);
    MSG msg;
    int loops = 0;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        DispatchMessage(&msg);
        ++loops;
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(loops, 2) << "posted messages come before the quit";
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit is taken once";

    // pumpPending leaves a quit for the loop that owns it.
    PostQuitMessage(3);
    vtsys::harness::pumpPending();
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

std::vector<LONG> g_idleCounts;
HWND g_idleWindow = nullptr;
// Returning TRUE asks for another idle call with the next count; FALSE ends the round.
BOOL idleHandler(LONG count)
{
    g_idleCounts.push_back(count);
    if (count == 2) {
        // Gives the waiting GetMessage something to return, as it would block once idling stops.
        // The wParam carries the calls so far: 103 after the first round, 106 after the second.
        PostMessage(g_idleWindow, WM_RECORD, 100 + static_cast<WPARAM>(g_idleCounts.size()), 0);
        return FALSE;
    }
    return TRUE;
}

TEST_F(MessageTest, IdleHandlerRunsWhenTheQueueEmpties)
{
    g_idleCounts.clear();
    g_idleWindow = hwnd;
    vtsysSetIdleHandler(idleHandler);
    PostMessage(hwnd, WM_RECORD, 1, 0);
    MSG msg;
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_TRUE(g_idleCounts.empty()) << "no idle while messages wait";
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 103u);
    EXPECT_EQ(g_idleCounts, (std::vector<LONG> {0, 1, 2}));
    // After a message was taken the idle processing runs again from 0.
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(g_idleCounts, (std::vector<LONG> {0, 1, 2, 0, 1, 2}));
}

TEST_F(MessageTest, PaintComesOnceAfterInvalidation)
{
    // The first showing causes a paint of its own, which is pumped and cleared before counting
    // starts.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    vtsys::harness::pumpPending();
    seen.clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    RECT r;
    EXPECT_TRUE(GetUpdateRect(hwnd, &r, FALSE));
    vtsys::harness::pumpPending();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_PAINT));
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
    vtsys::harness::pumpPending();
    EXPECT_EQ(seen.size(), 1u);

    // Hidden windows are not painted; UpdateWindow paints at once.
    ShowWindow(hwnd, SW_HIDE);
    InvalidateRect(hwnd, nullptr, FALSE);
    vtsys::harness::pumpPending();
    EXPECT_EQ(seen.size(), 1u);
    ShowWindow(hwnd, SW_SHOWNA);
    // Sends WM_PAINT straight to the procedure, so the second entry appears without pumping.
    UpdateWindow(hwnd);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MessageTest, TranslateMessageMakesCharactersOnce)
{
    // Key messages go to the window with the focus.
    SetFocus(hwnd);
    vtsys::harness::keyDown('A');
    vtsys::harness::keyUp('A');
    vtsys::harness::keyDown(VK_SHIFT);
    vtsys::harness::keyDown('2');
    vtsys::harness::keyUp('2');
    vtsys::harness::keyUp(VK_SHIFT);
    vtsys::harness::typeText("Hi!\n");
    vtsys::harness::pumpPending();
    std::string chars;
    for (auto& s : seen)
        if (s.msg == WM_CHAR)
            chars += static_cast<char>(s.wParam);
    // The unshifted A key gives "a", shift with 2 gives "@", and the typed newline arrives as the
    // carriage return of the Enter key. Key releases and shift add no character.
    EXPECT_EQ(chars, "a@Hi!\r");
}

// ---- threads ---------------------------------------------------------------------------------

TEST_F(MessageTest, PostFromAnotherThreadWakesGetMessage)
{
    std::thread poster([h = hwnd] { PostMessage(h, WM_RECORD, 42, 0); });
    MSG msg;
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_RECORD));
    EXPECT_EQ(msg.wParam, 42u);
    poster.join();

    // Taken here because inside the lambda it would name the posting thread.
    const DWORD mainThread = GetCurrentThreadId();
    std::thread threadPoster([mainThread] { PostThreadMessage(mainThread, WM_APP + 9, 9, 0); });
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 9));
    EXPECT_EQ(msg.hwnd, nullptr);
    threadPoster.join();
}

LRESULT answerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The -1 would show that the message came as a plain call or a posted message, not as a send
    // from another thread.
    if (m == WM_USER + 50)
        return InSendMessage() ? static_cast<LRESULT>(w) * 2 : -1;
    return messageProc(h, m, w, l);
}

TEST_F(MessageTest, SendFromAnotherThreadIsServedByTheOwnerLoop)
{
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(answerProc));
    std::atomic<LRESULT> result {0};
    std::thread sender([&, h = hwnd] {
        result = SendMessage(h, WM_USER + 50, 21, 0);
        // Runs after the send has returned, so the loop below cannot end before the answer is
        // given.
        PostMessage(h, WM_FINISH, 0, 0);
    });
    // Clearing the flag after the thread has started loses nothing, since it is set when this
    // thread dispatches WM_FINISH in the loop below.
    g_loopDone = false;
    MSG msg;
    while (!g_loopDone && GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    sender.join();
    EXPECT_EQ(result.load(), 42) << "the procedure ran on its own thread, inside a send";
}

TEST_F(MessageTest, SendMessageTimeoutGivesUpOnABusyThread)
{
    // A window owned by a thread that does not pump its queue.
    std::atomic<HWND> other {nullptr};
    std::atomic<bool> release {false};
    // The window is created and destroyed inside the thread because it belongs to its creator, and
    // DestroyWindow works from that thread alone.
    std::thread owner([&] {
        other = vtsys::test::createTestWindow("VtMessageTest", "o", WS_POPUP, 10, 10);
        while (!release.load())
            std::this_thread::yield();
        DestroyWindow(other.load());
    });
    while (!other.load())
        std::this_thread::yield();
    // A marker that must survive the timeout; an answered WM_RECURSE of 3 would have given 3 + 2 +
    // 1 = 6.
    DWORD_PTR r = 123;
    EXPECT_EQ(SendMessageTimeout(other.load(), WM_RECURSE, 3, 0, SMTO_NORMAL, 20, &r), 0);
    EXPECT_EQ(r, 123u);
    // Released after the timed send, and joined before the atomics the thread refers to go out of
    // scope.
    release = true;
    owner.join();
}

} // namespace
