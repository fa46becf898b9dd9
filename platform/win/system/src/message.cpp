// Message queues: posting, sending (also between threads and, through the
// ipc seam, between processes), retrieval, dispatch, idle and the wait.
#include "backend.h"
#include "ipc.h"
#include "wincore.h"
#include "vtsys/winshare.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vtsys::core {

// ---- queues --------------------------------------------------------------------

ThreadQueue::ThreadQueue(DWORD tid)
    : threadId(tid)
{
    // The eventfd keeps a counter and reads as ready while it is above zero, so a wake that
    // arrives before the thread starts waiting is not lost. It has to be non-blocking because
    // drainWake reads until a read fails.
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

ThreadQueue::~ThreadQueue()
{
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void ThreadQueue::wake()
{
    // The constructor does not check eventfd, so the descriptor may be negative. Waking, draining
    // and closing all skip that case.
    if (wakeFd < 0)
        return;
    // An eventfd takes writes of exactly eight bytes and adds the value to its counter. Several
    // wakes before a drain therefore merge into one readiness.
    const uint64_t one = 1;
    ssize_t rc;
    do {
        rc = ::write(wakeFd, &one, sizeof(one));
    } while (rc < 0 && errno == EINTR);
}

void ThreadQueue::drainWake()
{
    if (wakeFd < 0)
        return;
    uint64_t value;
    // The first successful read returns the whole counter and resets it to zero. The next one
    // fails with EAGAIN and ends the loop. Three wakes thus cost one successful read, not three.
    while (::read(wakeFd, &value, sizeof(value)) > 0) { }
}

namespace {

// Maps thread ids to queues for calls that come from other threads. The entries are weak, so the
// registry never keeps the queue of an ended thread alive; m guards the map, while each queue has
// its own mutex for its contents.
struct QueueRegistry {
    std::mutex m;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> byThread;
};

QueueRegistry& registry()
{
    static QueueRegistry* r = new QueueRegistry; // outlives thread-exit cleanup
    return *r;
}

// Owns the queue on behalf of its thread. At thread exit the destructor takes the id out of the
// registry. Another thread still holding a QueuePtr keeps the object and its descriptor valid
// until it lets go.
struct QueueHolder {
    QueuePtr q;
    ~QueueHolder()
    {
        if (!q)
            return;
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.m);
        r.byThread.erase(q->threadId);
    }
};

thread_local QueueHolder t_queue;

DWORD currentThreadId()
{
    // The kernel's thread id is fetched once per thread and then cached, since nearly every call
    // in this API compares it with a window's owner.
    thread_local DWORD tid = static_cast<DWORD>(::syscall(SYS_gettid));
    return tid;
}

VTSYS_IDLEPROC g_idle = nullptr;

bool isKeyMessage(UINT m)
{
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

bool inRange(UINT m, UINT lo, UINT hi)
{
    // A pair of zeros means no filter, as in GetMessage. Otherwise both ends are included: lo
    // 0x100 and hi 0x108 accept 0x100 and 0x108 but not 0x109.
    return (lo == 0 && hi == 0) || (m >= lo && m <= hi);
}

// hwnd filter as GetMessage takes it: null any, -1 thread messages only,
// else the window and its descendants.
bool windowMatches(HWND filter, HWND hwnd)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
        return hwnd == nullptr;
    // A thread message has a null hwnd, so it never matches a filter that names a window.
    return hwnd == filter || (hwnd && IsChild(filter, hwnd));
}

// A visible window of this thread that needs painting, parents first.
HWND windowToPaint(const Window& w, DWORD tid, HWND filter)
{
    // Walks the tree depth first and tests each child before its descendants. A hidden or dead
    // window cuts off its whole subtree, while a window of another thread is still descended into,
    // because its children may belong to tid. The root w itself is not tested.
    for (uint32_t c : w.children) {
        auto cw = findWindowId(c);
        if (!cw || !cw->alive() || !(cw->style & WS_VISIBLE))
            continue;
        if (cw->threadId == tid && cw->updatePending && windowMatches(filter, cw->hwnd()))
            return cw->hwnd();
        if (HWND h = windowToPaint(*cw, tid, filter))
            return h;
    }
    return nullptr;
}

DWORD cursorPosPacked()
{
    POINT p {};
    GetCursorPos(&p);
    // Each coordinate is cut to 16 bits, so readers have to sign-extend: x = -5 is stored as
    // 0xFFFB and becomes -5 again through the SHORT casts in postToThread.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

} // namespace

ThreadQueue& currentQueue()
{
    // The queue is made on first use, and only then can other threads find it. The reference
    // returned stays good until the calling thread ends.
    if (!t_queue.q) {
        t_queue.q = std::make_shared<ThreadQueue>(currentThreadId());
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.m);
        r.byThread[t_queue.q->threadId] = t_queue.q;
    }
    return *t_queue.q;
}

QueuePtr queueOf(DWORD threadId)
{
    // The calling thread gets its queue created on demand. For another thread the result is null
    // if it has not made a queue yet or has ended, and posts and sends to it then fail.
    if (threadId == currentThreadId())
        return (currentQueue(), t_queue.q);
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.m);
    auto it = r.byThread.find(threadId);
    return it == r.byThread.end() ? nullptr : it->second.lock();
}

// The queues of the threads still running, taken out of the registry so
// that the caller can work on them without holding its lock.
static std::vector<QueuePtr> liveQueues()
{
    std::vector<QueuePtr> all;
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.m);
    for (auto& [tid, weak] : r.byThread)
        if (auto q = weak.lock())
            all.push_back(q);
    return all;
}

void wakeAllQueues()
{
    const std::vector<QueuePtr> all = liveQueues();
    for (auto& q : all)
        q->wake();
}

VTSYS_IDLEPROC idleHandler()
{
    return g_idle;
}

bool postToThread(DWORD threadId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool noTranslate)
{
    // Holding the shared pointer keeps the queue valid to the end of the call even if the target
    // thread exits meanwhile.
    QueuePtr q = queueOf(threadId);
    if (!q)
        return false;
    PostedMessage pm;
    pm.msg = MSG {hwnd, msg, wParam, lParam, static_cast<DWORD>(clockNow()), POINT {}};
    const DWORD packed = cursorPosPacked();
    // Goes through the packed form and back, so the point stored in the message agrees with what
    // GetMessagePos later reports for it.
    pm.msg.pt = POINT {static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))};
    pm.noTranslate = noTranslate;
    pm.senderProcess = takeForwardedSender();
    {
        std::lock_guard<std::mutex> lock(q->m);
        // Messages from another process are counted per sender, and a post is refused once
        // kMaxForeignPosted of them wait. Posts from within this process carry sender 0 and have
        // no such limit.
        if (pm.senderProcess) {
            auto& posts = q->foreignPosted[pm.senderProcess];
            if (posts.waiting >= kMaxForeignPosted) {
                // The warning is printed once per backlog. When the sender's count falls to zero,
                // forgetForeignPost erases the entry together with this flag, so a later flood is
                // reported again.
                if (!posts.reported) {
                    posts.reported = true;
                    std::fprintf(stderr,
                        "vtsys: process %u posts faster than its messages are read; its messages beyond %zu "
                        "waiting are dropped\n",
                        static_cast<unsigned>(pm.senderProcess), kMaxForeignPosted);
                }
                return false;
            }
            ++posts.waiting;
        }
        q->posted.push_back(pm);
        // Sorts the message into the same classes as GetQueueStatus does for waiting messages. The
        // two chains must stay in step, or the "changed" and "present" halves of the status would
        // disagree.
        if (isKeyMessage(msg) || msg == WM_CHAR)
            q->changedBits |= QS_KEY;
        else if (msg == WM_MOUSEMOVE)
            q->changedBits |= QS_MOUSEMOVE;
        else if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)
            q->changedBits |= QS_MOUSEBUTTON;
        else
            q->changedBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    // Woken after the lock is released, so that the target does not run straight into a mutex
    // still held here.
    q->wake();
    return true;
}

// One posted message of another process has left the queue.
static void forgetForeignPost(ThreadQueue& q, DWORD sender)
{
    // The caller must hold the queue's mutex. Each removal of a foreign post has to come through
    // here exactly once, or the sender's count would drift and its quota would fill up for good.
    if (!sender)
        return;
    auto it = q.foreignPosted.find(sender);
    if (it != q.foreignPosted.end() && --it->second.waiting == 0)
        q.foreignPosted.erase(it);
}

void forgetWindowMessages(uint32_t id)
{
    const HWND hwnd = vtHandleFromId<HWND>(id);
    // Senders are collected first and released after the loop, because waking them goes through
    // queueOf, which takes the registry lock. No queue mutex is held at that point.
    std::vector<SentPtr> dropped;
    const std::vector<QueuePtr> all = liveQueues();
    for (auto& q : all) {
        std::lock_guard<std::mutex> lock(q->m);
        // The counts are settled while the messages can still be read; the erase below destroys
        // the sender ids they depend on.
        for (const PostedMessage& p : q->posted)
            if (p.msg.hwnd == hwnd)
                forgetForeignPost(*q, p.senderProcess);
        q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(),
                            [&](const PostedMessage& p) { return p.msg.hwnd == hwnd; }),
            q->posted.end());
        for (auto it = q->sent.begin(); it != q->sent.end();) {
            if ((*it)->hwnd == hwnd) {
                dropped.push_back(*it);
                it = q->sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Senders waiting on a window that is gone get 0.
    for (auto& s : dropped) {
        // Set before the wake: a sender that wakes up looks at done and would go back to waiting
        // if it were still false.
        s->done = true;
        if (auto sq = queueOf(s->senderThread))
            sq->wake();
    }
}

bool serveSentMessages(ThreadQueue& q)
{
    bool any = false;
    for (;;) {
        // Takes one message at a time and runs the procedure without the lock. The procedure may
        // post to this very queue or serve sent messages again from a nested wait, and either
        // would deadlock on the mutex if it were held.
        SentPtr s;
        {
            std::lock_guard<std::mutex> lock(q.m);
            if (q.sent.empty())
                break;
            s = q.sent.front();
            q.sent.pop_front();
        }
        any = true;
        LRESULT r = 0;
        // A window that vanished after the send is skipped, but the message is still completed
        // with 0 so that its sender does not wait for ever.
        if (auto w = findWindow(s->hwnd); w && w->state.load() != WindowState::Destroyed) {
            // A stack, because a procedure that waits can serve further sends. InSendMessageEx and
            // ReplyMessage look at its top, the innermost message. The raw pointer stays valid
            // because s holds the message until after the pop.
            q.receiving.push_back(s.get());
            SenderScope sender(s->senderProcess);
            r = callProcedure(w, s->msg, s->wParam, s->lParam, true, false);
            q.receiving.pop_back();
        }
        // If the procedure called ReplyMessage, the sender already has its answer and may have
        // read it, so the procedure's return value must not replace it.
        if (!s->replied.load())
            s->result = r;
        // The result is written before done, since the sender reads it as soon as it sees done.
        s->done = true;
        if (!s->notify)
            if (auto sq = queueOf(s->senderThread))
                sq->wake();
    }
    return any;
}

thread_local DWORD t_forwardedSender = 0;
thread_local DWORD t_currentSender = 0;

void setForwardedSender(DWORD process)
{
    t_forwardedSender = process;
}

DWORD takeForwardedSender()
{
    // Reading clears the mark, so it applies to a single post or send. Anything the thread sends
    // afterwards on its own account is not credited to the other process.
    const DWORD process = t_forwardedSender;
    t_forwardedSender = 0;
    return process;
}

// Scopes nest: a send made inside a procedure installs its own sender, and the destructor brings
// back the outer one, so vtsysMessageSenderProcess is right again when the inner call returns or
// throws.
SenderScope::SenderScope(DWORD process)
    : m_previous(t_currentSender)
{
    t_currentSender = process;
}
SenderScope::~SenderScope()
{
    t_currentSender = m_previous;
}

} // namespace vtsys::core

using namespace vtsys;
using namespace vtsys::core;

namespace {

// Waits for anything that concerns this thread: its wake-up descriptor,
// the cross-process channel, the next timer (real clock only).
void waitForWork(ThreadQueue& q, int maxMs = -1)
{
    int fds[2];
    // The wait ends on whichever comes first: a wake of this queue, the cross-process channel if
    // there is one, or the timeout. A negative timeout means no limit, so maxMs = 20 wins over
    // both "no timer" (-1) and a timer due in 50 ms, but not over one due in 5 ms.
    int n = 0;
    fds[n++] = q.wakeFd;
    const int ipcFd = ipc::incomingFd();
    if (ipcFd >= 0)
        fds[n++] = ipcFd;
    int timeout = msUntilNextTimer(q);
    if (maxMs >= 0 && (timeout < 0 || maxMs < timeout))
        timeout = maxMs;
    backend::current().waitForEvents(fds, n, timeout);
}

bool queueHasWork(ThreadQueue& q)
{
    {
        std::lock_guard<std::mutex> lock(q.m);
        // Looks at everything regardless of any filter and takes nothing out. A true answer
        // therefore does not promise that a filtered GetMessage will find a message.
        if (!q.posted.empty() || !q.sent.empty() || q.quitPosted)
            return true;
    }
    // The global count is a cheap test that avoids walking the window tree when no window at all
    // needs painting.
    if (g_windowsToPaint.load() > 0 && windowToPaint(*desktop(), q.threadId, nullptr))
        return true;
    return hasDueTimer(q);
}

// Finds the next message for GetMessage/PeekMessage.  Sent messages are
// delivered on the way; posted messages come before WM_QUIT, WM_PAINT and
// WM_TIMER.
bool retrieve(ThreadQueue& q, HWND filter, UINT lo, UINT hi, UINT flags, MSG& out)
{
    const bool remove = (flags & PM_REMOVE) != 0;
    ipc::serviceIncoming();
    serveSentMessages(q);
    for (;;) {
        bool found = false;
        PostedMessage pm;
        {
            std::lock_guard<std::mutex> lock(q.m);
            for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
                // Messages that do not match are passed over and keep their place, so a filtered
                // call can take a later message ahead of earlier ones.
                if (!inRange(it->msg.message, lo, hi) || !windowMatches(filter, it->msg.hwnd))
                    continue;
                pm = *it;
                if (remove) {
                    forgetForeignPost(q, pm.senderProcess);
                    q.posted.erase(it);
                }
                found = true;
                break;
            }
        }
        if (!found)
            break;
        if (remove
            && (isKeyMessage(pm.msg.message)
                || (pm.msg.message >= WM_LBUTTONDOWN && pm.msg.message <= WM_MBUTTONDBLCLK)))
            noteKeyRetrieved(q, pm.msg);
        // The hooks run after the lock is released. The key has already left the queue, so taking
        // it simply means searching again; with a mere peek the hooks are not asked here.
        if (remove && isKeyMessage(pm.msg.message) && runKeyboardHooks(pm.msg.wParam, pm.msg.lParam, true))
            continue; // a keyboard hook took the key
        out = pm.msg;
        if (remove) {
            q.lastNoTranslate = pm.noTranslate;
            q.lastSenderProcess = pm.senderProcess;
        }
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(q.m);
        // WM_QUIT is a flag, not a queue entry, and is returned whatever range or window was asked
        // for. A peek without PM_REMOVE leaves the flag set, so the quit is seen again next time.
        if (q.quitPosted) {
            out = MSG {nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(clockNow()), POINT {}};
            if (remove)
                q.quitPosted = false;
            q.lastNoTranslate = false;
            q.lastSenderProcess = 0;
            return true;
        }
    }
    if (inRange(WM_PAINT, lo, hi) && g_windowsToPaint.load() > 0)
        if (HWND h = windowToPaint(*desktop(), q.threadId, filter)) {
            // Made up on the spot and not removed from anywhere. The same window is offered again
            // on each call until its updatePending is cleared, which DispatchMessage ensures after
            // the procedure has run.
            out = MSG {h, WM_PAINT, 0, 0, static_cast<DWORD>(clockNow()), POINT {}};
            q.lastNoTranslate = false;
            q.lastSenderProcess = 0;
            return true;
        }
    if (inRange(WM_TIMER, lo, hi)) {
        // The filter value -1 is not a real handle, so it must not reach idOf. It is passed on as
        // the separate threadOnly flag, with window id 0.
        const bool threadOnly = filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
        if (takeDueTimer(q, (filter && !threadOnly) ? idOf(filter) : 0, threadOnly, remove, out)) {
            q.lastNoTranslate = false;
            q.lastSenderProcess = 0;
            return true;
        }
    }
    return false;
}

void noteRetrieved(ThreadQueue& q, MSG& m, UINT flags)
{
    // A peek that leaves the message in place must not alter what GetMessageTime, GetMessagePos,
    // TranslateMessage and DispatchMessage know of the last message. Clearing idleDone allows a
    // new round of idle work after each message taken.
    if (flags & PM_REMOVE) {
        q.lastMsg = m;
        q.lastMsgTime = static_cast<LONG>(m.time);
        q.lastMsgPos = static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
        q.idleDone = false;
    }
    runGetMessageHooks(m, flags);
}

// Sends to a window of another thread of this process and waits, serving
// what is sent to this thread meanwhile.  timeoutMs < 0: no limit.
bool sendToThread(
    const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs, LRESULT* result, bool notify)
{
    QueuePtr target = queueOf(w->threadId);
    if (!target)
        return false;
    // Shared between sender and receiver: after a timeout the sender returns while the receiver
    // may still be inside the procedure and will write to this object later.
    auto s = std::make_shared<SentMessage>();
    s->hwnd = w->hwnd();
    s->msg = msg;
    s->wParam = wParam;
    s->lParam = lParam;
    s->notify = notify;
    s->senderThread = GetCurrentThreadId();
    s->senderProcess = takeForwardedSender();
    {
        std::lock_guard<std::mutex> lock(target->m);
        target->sent.push_back(s);
        target->changedBits |= QS_SENDMESSAGE;
    }
    target->wake();
    if (notify)
        return true;
    ThreadQueue& me = currentQueue();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (!s->done.load()) {
        // Drained before the queue and done are checked. A wake that comes after the drain leaves
        // the descriptor ready, so the wait below returns at once; draining after the checks could
        // swallow it and leave the thread asleep.
        me.drainWake();
        // Serving our own queue while waiting is what prevents a deadlock when two threads send to
        // each other at the same time.
        serveSentMessages(me);
        ipc::serviceIncoming();
        if (s->done.load())
            break;
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                      .count();
            if (left <= 0) {
                // Time is up. If the message is still queued it is withdrawn, so it is not
                // delivered after the caller was told it failed. If the receiver has already taken
                // it, the procedure runs on and its result is ignored, unless it finished just in
                // time.
                std::lock_guard<std::mutex> lock(target->m);
                auto it = std::find(target->sent.begin(), target->sent.end(), s);
                if (it != target->sent.end())
                    target->sent.erase(it);
                return s->done.load() ? (*result = s->result, true) : false;
            }
            wait = static_cast<int>(left);
        }
        int fds[2];
        int n = 0;
        fds[n++] = me.wakeFd;
        if (const int ipcFd = ipc::incomingFd(); ipcFd >= 0)
            fds[n++] = ipcFd;
        backend::current().waitForEvents(fds, n, wait);
    }
    if (result)
        *result = s->result;
    return true;
}

bool isBroadcast(HWND hwnd)
{
    return hwnd == HWND_BROADCAST;
}

std::vector<HWND> topLevelWindows()
{
    // The handles are copied before anything is delivered, because a procedure may create, destroy
    // or reorder windows and would upset a walk done during delivery.
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        out.push_back(h);
    return out;
}

// HWND_BROADCAST: `deliver` takes the message to every top-level window.
BOOL broadcast(BOOL (*deliver)(HWND, UINT, WPARAM, LPARAM), UINT msg, WPARAM wParam, LPARAM lParam)
{
    for (HWND h : topLevelWindows())
        deliver(h, msg, wParam, lParam);
    return TRUE;
}

// A window that is not ours may be another process's: its queue is reached
// through the cross-process channel.
BOOL postToForeign(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return isForeignWindow(hwnd) && ipc::postMessage(idOf(hwnd), msg, wParam, lParam) ? TRUE : FALSE;
}

} // namespace

VT_EXPORT DWORD GetCurrentThreadId(void)
{
    return currentThreadId();
}
VT_EXPORT DWORD GetCurrentProcessId(void)
{
    return static_cast<DWORD>(::getpid());
}

VT_EXPORT DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    auto w = findWindow(hwnd);
    if (!w) {
        if (processId)
            *processId = 0;
        return 0;
    }
    if (processId)
        *processId = GetCurrentProcessId();
    // A window with no thread recorded is reported as belonging to the calling thread, since 0
    // would mean that the handle is invalid.
    return w->threadId ? w->threadId : currentThreadId();
}

VT_EXPORT void vtsysSetIdleHandler(VTSYS_IDLEPROC handler)
{
    g_idle = handler;
}

VT_EXPORT LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (isBroadcast(hwnd)) {
        for (HWND h : topLevelWindows())
            SendMessage(h, msg, wParam, lParam);
        return 0;
    }
    auto w = findWindow(hwnd);
    if (!w) {
        LRESULT r = 0;
        if (isForeignWindow(hwnd) && ipc::sendMessage(idOf(hwnd), msg, wParam, lParam, 0, &r))
            return r;
        return 0;
    }
    if (w->state.load() == WindowState::Destroyed)
        return 0;
    // Within the owning thread the procedure is called directly, past the queue and ahead of
    // everything posted. The desktop is handled the same way from any thread.
    if (w->isDesktop || w->threadId == GetCurrentThreadId()) {
        SenderScope sender(takeForwardedSender());
        return callProcedure(w, msg, wParam, lParam, true, true);
    }
    LRESULT r = 0;
    // Should the owning thread have no queue, nothing is sent and r keeps its 0, which the caller
    // cannot tell from a real answer of 0.
    sendToThread(w, msg, wParam, lParam, -1, &r, false);
    return r;
}

VT_EXPORT LRESULT SendMessageTimeout(
    HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs, PDWORD_PTR result)
{
    LRESULT r = 0;
    bool ok = false;
    if (isBroadcast(hwnd)) {
        // The limit applies to each window in turn, so the whole broadcast can take up to the
        // number of windows times timeoutMs. Single failures are not reported.
        for (HWND h : topLevelWindows())
            SendMessageTimeout(h, msg, wParam, lParam, 0, timeoutMs, nullptr);
        ok = true;
    } else if (auto w = findWindow(hwnd)) {
        if (w->state.load() == WindowState::Destroyed) {
            ok = false;
        } else if (w->isDesktop || w->threadId == GetCurrentThreadId()) {
            // Sender 0 hides an outer foreign sender for the length of this call: the message
            // comes from this process even when it is sent while handling one from another.
            SenderScope sender(0);
            r = callProcedure(w, msg, wParam, lParam, true, true);
            ok = true;
        } else {
            // sendToThread takes a signed limit in which negative means none. Without the clamp
            // 0xFFFFFFFF would turn into -1 and wait for ever; clamped, it waits about 24.8 days.
            ok = sendToThread(
                w, msg, wParam, lParam, static_cast<int>(std::min<UINT>(timeoutMs, 0x7fffffff)), &r, false);
        }
    } else if (isForeignWindow(hwnd)) {
        // 0 means "no limit" to the channel; here it means "at once".
        ok = ipc::sendMessage(idOf(hwnd), msg, wParam, lParam, std::max<UINT>(timeoutMs, 1), &r);
    }
    if (ok && result)
        *result = static_cast<DWORD_PTR>(r);
    return ok ? 1 : 0;
}

VT_EXPORT BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (isBroadcast(hwnd))
        return broadcast(SendNotifyMessage, msg, wParam, lParam);
    auto w = findWindow(hwnd);
    if (!w)
        return postToForeign(hwnd, msg, wParam, lParam);
    if (w->state.load() == WindowState::Destroyed)
        return FALSE;
    // For a window of its own thread the call is synchronous and returns after the procedure has
    // run. For other threads it just queues the message and nobody waits for the result.
    if (w->threadId == GetCurrentThreadId()) {
        SenderScope sender(0);
        callProcedure(w, msg, wParam, lParam, true, true);
        return TRUE;
    }
    return sendToThread(w, msg, wParam, lParam, -1, nullptr, true) ? TRUE : FALSE;
}

VT_EXPORT BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return PostThreadMessage(GetCurrentThreadId(), msg, wParam, lParam);
    if (isBroadcast(hwnd))
        return broadcast(PostMessage, msg, wParam, lParam);
    auto w = findWindow(hwnd);
    if (!w)
        return postToForeign(hwnd, msg, wParam, lParam);
    if (w->state.load() == WindowState::Destroyed || w->isDesktop)
        return FALSE;
    return postToThread(w->threadId, hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

VT_EXPORT BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return postToThread(threadId, nullptr, msg, wParam, lParam) ? TRUE : FALSE;
}

VT_EXPORT void PostQuitMessage(int exitCode)
{
    ThreadQueue& q = currentQueue();
    {
        std::lock_guard<std::mutex> lock(q.m);
        // Calling this again before the quit is retrieved replaces the exit code and still yields
        // a single WM_QUIT. Messages already posted are delivered first.
        q.quitPosted = true;
        q.quitCode = exitCode;
    }
    q.wake();
}

VT_EXPORT BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    ThreadQueue& q = currentQueue();
    // The screen's own events first: input it turns into messages is then
    // in the queue for this call.
    backend::current().pumpEvents();
    // The descriptor is cleared before the queue is searched, so a message posted during the
    // search still ends the next wait.
    q.drainWake();
    MSG m {};
    if (!retrieve(q, hwnd, filterMin, filterMax, removeFlags, m))
        return FALSE;
    noteRetrieved(q, m, removeFlags);
    // Copied after noteRetrieved, because the hooks receive m by reference and may change it.
    if (msg)
        *msg = m;
    return TRUE;
}

VT_EXPORT BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return -1;
    // -1 asks for thread messages and is no window, so it is exempt from the lookup. Callers
    // looping on a nonzero result must treat -1 separately, as it counts as true.
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !findWindow(hwnd))
        return -1;
    ThreadQueue& q = currentQueue();
    for (;;) {
        backend::current().pumpEvents();
        q.drainWake();
        MSG m {};
        if (retrieve(q, hwnd, filterMin, filterMax, PM_REMOVE, m)) {
            noteRetrieved(q, m, PM_REMOVE);
            *msg = m;
            return m.message == WM_QUIT ? FALSE : TRUE;
        }
        // Idle work runs once per message taken, when nothing is left to retrieve. inIdle stops a
        // GetMessage called from within the handler from starting idle work again.
        if (!q.idleDone && !q.inIdle && g_idle) {
            q.inIdle = true;
            LONG count = 0;
            try {
                // The handler gets 0, 1, 2 and so on, and is called until it returns zero or work
                // turns up. g_idle is read anew each time because the handler may unset it.
                while (g_idle && g_idle(count++))
                    if (queueHasWork(q))
                        break;
            } catch (...) {
            }
            q.inIdle = false;
            q.idleDone = true;
            // Searches once more before sleeping, since the idle work may itself have posted
            // messages or made windows need painting.
            continue;
        }
        waitForWork(q);
    }
}

VT_EXPORT BOOL WaitMessage(void)
{
    ThreadQueue& q = currentQueue();
    q.drainWake();
    serveSentMessages(q);
    if (!queueHasWork(q))
        waitForWork(q);
    return TRUE;
}

VT_EXPORT BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    ThreadQueue& q = currentQueue();
    // All four fields are compared, so the flag applies to the message retrieved last and not to
    // some other key message the caller passes in.
    if (q.lastNoTranslate && q.lastMsg.message == msg->message && q.lastMsg.wParam == msg->wParam
        && q.lastMsg.hwnd == msg->hwnd && q.lastMsg.lParam == msg->lParam)
        return FALSE; // the character came with the key
    const UINT vk = static_cast<UINT>(msg->wParam);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    int ch = -1;
    if (vk >= 'A' && vk <= 'Z') {
        // Control wins over Shift and Caps Lock and gives the control codes 1 to 26: Ctrl+C is 'C'
        // - 'A' + 1 = 3.
        if (ctrl)
            ch = static_cast<int>(vk - 'A' + 1);
        else
            ch = static_cast<int>((shift != caps) ? vk : vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        // The table is indexed by the digit and follows the US layout: Shift+2 gives shifted[2],
        // which is '@'.
        ch = shift ? shifted[vk - '0'] : static_cast<int>(vk);
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        ch = static_cast<int>('0' + (vk - VK_NUMPAD0));
    } else {
        switch (vk) {
        case VK_SPACE:
            ch = ' ';
            break;
        case VK_RETURN:
            ch = '\r';
            break;
        case VK_BACK:
            ch = 8;
            break;
        case VK_TAB:
            ch = 9;
            break;
        case VK_ESCAPE:
            ch = 27;
            break;
        case VK_MULTIPLY:
            ch = '*';
            break;
        case VK_ADD:
            ch = '+';
            break;
        case VK_SUBTRACT:
            ch = '-';
            break;
        case VK_DECIMAL:
            ch = '.';
            break;
        case VK_DIVIDE:
            ch = '/';
            break;
        case VK_OEM_1:
            ch = shift ? ':' : ';';
            break;
        case VK_OEM_PLUS:
            ch = shift ? '+' : '=';
            break;
        case VK_OEM_COMMA:
            ch = shift ? '<' : ',';
            break;
        case VK_OEM_MINUS:
            ch = shift ? '_' : '-';
            break;
        case VK_OEM_PERIOD:
            ch = shift ? '>' : '.';
            break;
        case VK_OEM_2:
            ch = shift ? '?' : '/';
            break;
        case VK_OEM_3:
            ch = shift ? '~' : '`';
            break;
        case VK_OEM_4:
            ch = shift ? '{' : '[';
            break;
        case VK_OEM_5:
            ch = shift ? '|' : '\\';
            break;
        case VK_OEM_6:
            ch = shift ? '}' : ']';
            break;
        case VK_OEM_7:
            ch = shift ? '"' : '\'';
            break;
        default:
            break;
        }
    }
    // Keys without a character, such as arrows and function keys, leave ch at -1 and post nothing.
    if (ch < 0)
        return FALSE;
    PostedMessage pm;
    pm.msg = MSG {msg->hwnd, msg->message == WM_SYSKEYDOWN ? static_cast<UINT>(WM_SYSCHAR) : static_cast<UINT>(WM_CHAR),
        static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt};
    {
        // The character comes next, before anything posted after the key.
        std::lock_guard<std::mutex> lock(q.m);
        q.posted.push_front(pm);
    }
    q.wake();
    return TRUE;
}

VT_EXPORT LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    // A timer set with a callback carries its address in lParam and bypasses the window procedure,
    // so it works with a null hwnd too. Exceptions end here and do not reach the caller's message
    // loop.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        try {
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        } catch (...) {
        }
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    auto w = findWindow(msg->hwnd);
    // A procedure runs in the thread that owns its window; a message passed in from any other
    // thread is dropped with 0.
    if (!w || w->state.load() == WindowState::Destroyed || w->threadId != GetCurrentThreadId())
        return 0;
    ThreadQueue& q = currentQueue();
    // MSG has no room for the sending process, so it is taken from the queue if this is the
    // message retrieved last. For a message built by the caller the sender is 0.
    const bool last = q.lastMsg.hwnd == msg->hwnd && q.lastMsg.message == msg->message
        && q.lastMsg.wParam == msg->wParam && q.lastMsg.lParam == msg->lParam;
    LRESULT r = 0;
    {
        SenderScope sender(last ? q.lastSenderProcess : 0);
        r = callProcedure(w, msg->message, msg->wParam, msg->lParam, false, true);
    }
    if (msg->message == WM_PAINT && w->updatePending) {
        // Nothing is drawn without a display; a procedure that did not
        // validate must not be asked to paint the same region for ever.
        validateWindow(*w);
    }
    return r;
}

VT_EXPORT LONG GetMessageTime(void)
{
    return currentQueue().lastMsgTime;
}
VT_EXPORT DWORD GetMessagePos(void)
{
    return currentQueue().lastMsgPos;
}

VT_EXPORT BOOL InSendMessage(void)
{
    // True while a message sent from another thread or process is being served. A direct send
    // within the thread does not enter the stack.
    return currentQueue().receiving.empty() ? FALSE : TRUE;
}

VT_EXPORT DWORD InSendMessageEx(LPVOID)
{
    ThreadQueue& q = currentQueue();
    if (q.receiving.empty())
        return ISMEX_NOSEND;
    const SentMessage* s = q.receiving.back();
    DWORD r = s->notify ? ISMEX_NOTIFY : ISMEX_SEND;
    if (s->replied.load())
        r |= ISMEX_REPLIED;
    return r;
}

VT_EXPORT DWORD vtsysMessageSenderProcess(void)
{
    return t_currentSender;
}

VT_EXPORT BOOL ReplyMessage(LRESULT result)
{
    ThreadQueue& q = currentQueue();
    if (q.receiving.empty())
        return FALSE;
    SentMessage* s = q.receiving.back();
    // Nobody waits for a notification, and a second reply would come after the sender has gone on,
    // so both are refused.
    if (s->notify || s->replied.load())
        return FALSE;
    // The order matters: the sender may read the result as soon as done is set. The procedure then
    // carries on in parallel, and serveSentMessages discards its return value.
    s->result = result;
    s->replied = true;
    s->done = true;
    if (auto sq = queueOf(s->senderThread))
        sq->wake();
    return TRUE;
}

VT_EXPORT DWORD GetQueueStatus(UINT flags)
{
    ThreadQueue& q = currentQueue();
    DWORD now = 0, changed = 0;
    {
        std::lock_guard<std::mutex> lock(q.m);
        for (auto& p : q.posted) {
            const UINT m = p.msg.message;
            if (isKeyMessage(m) || m == WM_CHAR)
                now |= QS_KEY;
            else if (m == WM_MOUSEMOVE)
                now |= QS_MOUSEMOVE;
            else if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST)
                now |= QS_MOUSEBUTTON;
            else
                now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        }
        if (q.quitPosted)
            now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        if (!q.sent.empty())
            now |= QS_SENDMESSAGE;
        changed = q.changedBits;
        // Reading clears all the changed bits, including those that flags leaves out of the
        // answer. GetInputState comes through here and clears them as well.
        q.changedBits = 0;
    }
    if (g_windowsToPaint.load() > 0 && windowToPaint(*desktop(), q.threadId, nullptr))
        now |= QS_PAINT;
    if (hasDueTimer(q))
        now |= QS_TIMER;
    // The low word tells what arrived since the last call, the high word what is waiting now. A
    // key posted and already retrieved shows QS_KEY in the low word alone.
    return MAKELONG(static_cast<WORD>(changed & flags), static_cast<WORD>(now & flags));
}

VT_EXPORT BOOL GetInputState(void)
{
    return (HIWORD(GetQueueStatus(QS_INPUT)) != 0) ? TRUE : FALSE;
}

VT_EXPORT UINT RegisterWindowMessage(LPCSTR name)
{
    // Registered messages are global atoms, so two processes that register
    // the same name agree on its number and can send it to each other.
    if (!name || !*name)
        return 0;
    ATOM atom = GlobalFindAtom(name);
    if (!atom)
        atom = GlobalAddAtom(name);
    // Atoms made from strings start at 0xC000, which keeps registered messages clear of the system
    // and WM_USER ranges. A smaller number, or 0 from a failed add, is reported as failure.
    return atom >= 0xC000 ? atom : 0;
}
