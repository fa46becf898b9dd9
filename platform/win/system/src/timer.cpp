// The harness clock and timers.
//
// Timers belong to the queue of the thread that owns their window (or that
// set them).  A due timer is not a queued message: GetMessage makes one
// WM_TIMER from it when nothing else is waiting, however many periods have
// passed, and the next one falls due a full period after that.
#include "vtsys/harness.h"
#include "wincore.h"

#include <algorithm>
#include <ctime>

namespace vtsys::core {

namespace {

// Keeps the clock and the per-thread timer lists that the message loop draws WM_TIMER from. Times
// are in milliseconds from clockNow, which reads either the monotonic clock or a manual value that
// tests advance. SetTimer stores a due time in the owning thread's queue and wakes it;
// msUntilNextTimer tells a waiting thread how long to wait, and takeDueTimer turns a due timer
// into a message. Each timer list is guarded by its queue's mutex, while the clock state is
// atomic.
std::atomic<bool> g_manual {false};
std::atomic<uint64_t> g_manualNow {0};
// Shared by all threads and starting at 1, so a new timer without a window does not get 0,
// SetTimer's failure value.
std::atomic<UINT_PTR> g_nextThreadTimer {1};

// Unaffected by changes to the wall clock. 12 s and 345678901 ns give 12345.
uint64_t monotonicMs()
{
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

} // namespace

uint64_t clockNow()
{
    return g_manual.load() ? g_manualNow.load() : monotonicMs();
}
bool clockIsManual()
{
    return g_manual.load();
}

// Picks the timer that has been due longest; on a tie the one earlier in the list wins. With
// remove false the timer stays due and is found again.
bool takeDueTimer(ThreadQueue& q, uint32_t hwndFilter, bool threadOnly, bool remove, MSG& out)
{
    const uint64_t now = clockNow();
    std::lock_guard<std::mutex> lock(q.m);
    Timer* best = nullptr;
    for (auto& t : q.timers) {
        if (t.due > now)
            continue;
        if (threadOnly && t.hwnd)
            continue;
        // A window filter also lets through timers of that window's children.
        if (hwndFilter && t.hwnd != hwndFilter
            && !(t.hwnd && IsChild(vtHandleFromId<HWND>(hwndFilter), vtHandleFromId<HWND>(t.hwnd))))
            continue;
        if (!best || t.due < best->due)
            best = &t;
    }
    if (!best)
        return false;
    out = MSG {vtHandleFromId<HWND>(best->hwnd), WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc),
        static_cast<DWORD>(now), POINT {}};
    // Counted from now, not from the old due time: a 100 ms timer due at 1000 but taken at 1350 is
    // next due at 1450, and the missed periods are dropped.
    if (remove)
        best->due = now + best->elapse;
    return true;
}

bool hasDueTimer(ThreadQueue& q)
{
    const uint64_t now = clockNow();
    std::lock_guard<std::mutex> lock(q.m);
    return std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.due <= now; });
}

// Returns -1 when there is nothing to wait for by time, 0 when a timer is already due, and
// otherwise the milliseconds left, capped to fit an int.
int msUntilNextTimer(ThreadQueue& q)
{
    const uint64_t now = clockNow();
    std::lock_guard<std::mutex> lock(q.m);
    if (q.timers.empty())
        return -1;
    uint64_t next = UINT64_MAX;
    for (auto& t : q.timers)
        next = std::min(next, t.due);
    if (next <= now)
        return 0;
    // A manual clock moves only when the test advances it (which wakes us).
    if (g_manual.load())
        return -1;
    return static_cast<int>(std::min<uint64_t>(next - now, 0x7fffffff));
}

// Finds the queue through the window, so it must run while findWindowId still knows the id;
// otherwise it does nothing.
void killWindowTimers(uint32_t hwnd)
{
    auto w = findWindowId(hwnd);
    QueuePtr q = w ? queueOf(w->threadId) : nullptr;
    if (!q)
        return;
    std::lock_guard<std::mutex> lock(q->m);
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
        q->timers.end());
}

} // namespace vtsys::core

using namespace vtsys;
using namespace vtsys::core;

VT_EXPORT UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    QueuePtr q;
    if (hwnd) {
        auto w = findWindow(hwnd);
        if (!w || !w->alive() || w->isDesktop)
            return 0;
        q = queueOf(w->threadId);
    } else {
        q = queueOf(GetCurrentThreadId());
    }
    if (!q)
        return 0;
    elapseMs = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const uint32_t hid = idOf(hwnd);
    const uint64_t due = clockNow() + elapseMs;
    {
        std::lock_guard<std::mutex> lock(q->m);
        // Setting an existing timer again restarts its period instead of adding a second one.
        // Without a window and with id 0 there is nothing to match, so a new timer is always made.
        for (auto& t : q->timers)
            if (t.hwnd == hid && t.id == id && (hid || id)) {
                t.elapse = elapseMs;
                t.proc = proc;
                t.due = due;
                q->wake();
                return hid ? (id ? id : 1) : id;
            }
        Timer t;
        t.hwnd = hid;
        // A new timer without a window gets its id from the counter, whatever the caller passed,
        // so the return value is the one to keep for KillTimer.
        t.id = hid ? id : g_nextThreadTimer.fetch_add(1);
        t.elapse = elapseMs;
        t.proc = proc;
        t.due = due;
        q->timers.push_back(t);
        id = t.id;
    }
    // The owning thread may be waiting on an older, longer timeout and has to work it out anew.
    q->wake();
    return hid ? (id ? id : 1) : id;
}

VT_EXPORT BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    QueuePtr q;
    if (hwnd) {
        auto w = findWindow(hwnd);
        if (!w)
            return FALSE;
        q = queueOf(w->threadId);
    } else {
        q = queueOf(GetCurrentThreadId());
    }
    if (!q)
        return FALSE;
    const uint32_t hid = idOf(hwnd);
    std::lock_guard<std::mutex> lock(q->m);
    auto it
        = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hid && t.id == id; });
    if (it == q->timers.end())
        return FALSE;
    q->timers.erase(it);
    return TRUE;
}

VT_EXPORT DWORD GetTickCount(void)
{
    // Wraps to 0 after 2^32 ms, about 49.7 days; unsigned subtraction of two values still gives
    // the right interval across the wrap.
    return static_cast<DWORD>(clockNow());
}

VT_EXPORT UINT GetDoubleClickTime(void)
{
    return 500;
}

VT_EXPORT void Sleep(DWORD milliseconds)
{
    // Under the manual clock the time asked for passes at once by advancing the clock, which may
    // make timers due.
    if (g_manual.load()) {
        vtsys::harness::advanceClock(milliseconds);
        timespec ts {0, 1000000}; // let other threads run
        ::nanosleep(&ts, nullptr);
        return;
    }
    timespec ts {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the remaining time back into ts, so the loop sleeps only the
    // rest.
    while (::nanosleep(&ts, &ts) != 0) { }
}

namespace vtsys::harness {

void useManualClock(bool manual)
{
    // Starts at the current real time, so that switching over makes no jump. The value is stored
    // before the flag, or a reader could see the manual clock with an old time.
    if (manual && !core::g_manual.load())
        core::g_manualNow = core::monotonicMs();
    core::g_manual = manual;
    core::wakeAllQueues();
}

void advanceClock(DWORD milliseconds)
{
    if (!core::g_manual.load())
        return;
    core::g_manualNow += milliseconds;
    // Waiting threads do not time out by themselves under a manual clock, so they must be woken to
    // notice timers now due.
    core::wakeAllQueues();
}

} // namespace vtsys::harness
