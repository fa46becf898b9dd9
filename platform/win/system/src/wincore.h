// Internals of the window core shared by window*.cpp, message*.cpp,
// timer*.cpp, hook*.cpp, input*.cpp and harness*.cpp.
//
// Threading: window records and classes are created, changed and destroyed
// on the thread that owns them (the user-interface thread).  Only what
// other threads need for PostMessage, PostThreadMessage and cross-thread
// SendMessage is guarded: the id -> window map and each thread's queue.
#pragma once

#include "vtsys/winuser.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vtsys::core {

// ---- classes -------------------------------------------------------------

struct WndClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;         // empty with an integer resource
    LPCSTR menuNameRaw = nullptr; // the integer resource, or menuName.c_str()
    std::vector<uint8_t> classExtra;
    int windowCount = 0;
};

// Finds a class by name or MAKEINTATOM for the instance (see RegisterClass).
std::shared_ptr<WndClass> findClass(LPCSTR name, HINSTANCE instance);

// ---- windows -------------------------------------------------------------

enum class WindowState { Alive, Destroying, Destroyed };

struct Window {
    uint32_t id = 0;
    std::shared_ptr<WndClass> cls;
    DWORD threadId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    uint32_t parent = 0;            // the desktop for top-level windows
    uint32_t owner = 0;             // top-level windows only
    std::vector<uint32_t> children; // z-order, topmost first
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    UINT_PTR idOrMenu = 0; // control id of a child, HMENU of a top-level window
    std::string text;
    RECT rect {};       // parent client coordinates (screen for top-level)
    RECT normalRect {}; // the restored rectangle, same coordinates
    POINT minPos {-1, -1};
    POINT maxPos {-1, -1};
    bool restoreToMaximized = false;
    std::vector<uint8_t> extra;
    std::vector<std::pair<std::string, HANDLE>> props;
    std::atomic<WindowState> state {WindowState::Alive};
    bool messageOnly = false;
    bool published = false;
    bool isDesktop = false;
    // Painting (headless: one rectangle per window).
    bool updatePending = false;
    bool erasePending = false;
    RECT updateRect {};
    bool inCreate = true; // WM_SIZE/WM_MOVE after WM_CREATE still owed
    HWND lastActivePopup = nullptr;

    HWND hwnd() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }
    bool alive() const { return state.load() == WindowState::Alive; }
    bool isChild() const { return (style & WS_CHILD) != 0; }
};
using WindowPtr = std::shared_ptr<Window>;

// Local window by handle; null for null, foreign or destroyed handles.
// Thread-safe.  A window being destroyed is still returned (its messages
// still arrive until WM_NCDESTROY).
WindowPtr findWindow(HWND hwnd);
WindowPtr findWindowId(uint32_t id);
// True when the handle names a window of another process of the session.
bool isForeignWindow(HWND hwnd);
WindowPtr desktop();
uint32_t desktopId();
// Every live window, in no particular order (snapshot).
std::vector<WindowPtr> allWindows();

// Window rectangle and client rectangle in screen coordinates.
RECT screenRect(const Window& w);
RECT clientScreenRect(const Window& w);
// Size of the frame around the client area: left, top, right, bottom.
RECT frameInsets(DWORD style, DWORD exStyle, bool menu);
bool hasMenuBar(const Window& w);
BOOL setWindowPos(const WindowPtr& w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Painting: how many windows have a non-empty update region.
extern std::atomic<int> g_windowsToPaint;
void validateWindow(Window& w);

// Calls the window procedure (the WH_CALLWNDPROC hook first when sent).
LRESULT callProcedure(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam, bool fromSend, bool sentByThisThread);

// Kills the timers of a window, drops its posted messages and pending sends.
void forgetWindowMessages(uint32_t id);

// ---- thread queues -------------------------------------------------------

struct PostedMessage {
    MSG msg {};
    bool noTranslate = false; // WM_CHAR already supplied with the key
    DWORD senderProcess = 0;  // another process that posted it, else 0
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool notify = false;            // nobody waits for the result
    DWORD senderProcess = 0;        // another process that sent it, else 0
    std::atomic<bool> done {false}; // result is final (reply or return)
    std::atomic<bool> replied {false};
    DWORD senderThread = 0;
};
using SentPtr = std::shared_ptr<SentMessage>;

struct Timer {
    uint32_t hwnd = 0;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
};

struct ThreadQueue {
    explicit ThreadQueue(DWORD tid);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    void wake();
    void drainWake();

    const DWORD threadId;
    int wakeFd = -1;

    std::mutex m; // guards the members up to `timers`
    std::deque<PostedMessage> posted;
    // Posted messages of other processes waiting in `posted`, per process:
    // a process that posts faster than they are read is held to
    // kMaxForeignPosted (its further posts are dropped).
    struct ForeignPosts {
        size_t waiting = 0;
        bool reported = false; // the drop was reported; again once they all were read
    };
    std::map<DWORD, ForeignPosts> foreignPosted;
    std::deque<SentPtr> sent;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    DWORD changedBits = 0; // QS_ bits since the last GetQueueStatus

    // Owner-thread only.
    MSG lastMsg {};
    bool lastNoTranslate = false;
    DWORD lastSenderProcess = 0; // of lastMsg
    LONG lastMsgTime = 0;
    DWORD lastMsgPos = 0;
    std::vector<SentMessage*> receiving; // sent messages being handled
    bool idleDone = false;
    bool inIdle = false;
    int callWndProcHookDepth = 0;
    BYTE keyState[256] {};
};
using QueuePtr = std::shared_ptr<ThreadQueue>;

ThreadQueue& currentQueue();

// The cross-process layer names the process on whose behalf the next
// SendMessage or PostMessage of this thread is made; that call takes the
// name (so nested calls of the handler count as local again).
void setForwardedSender(DWORD process);
DWORD takeForwardedSender();
// Sets the sender of the message being handled for its lifetime.
class SenderScope {
public:
    explicit SenderScope(DWORD process);
    ~SenderScope();
    SenderScope(const SenderScope&) = delete;
    SenderScope& operator=(const SenderScope&) = delete;

private:
    DWORD m_previous;
};
// The queue of a thread that has one (null otherwise).
QueuePtr queueOf(DWORD threadId);
void wakeAllQueues();

// The most posted messages of one other process that wait in a thread's
// queue; a peer that posts without pause would otherwise grow it without
// end while each read serves a batch of its posts.
constexpr size_t kMaxForeignPosted = 8192;
// Posts to a thread's queue; false when the thread has no queue, or when
// the message comes from another process that has kMaxForeignPosted waiting.
bool postToThread(DWORD threadId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool noTranslate = false);
// Serves the messages sent to this thread by other threads.  Returns true
// when at least one was handled.
bool serveSentMessages(ThreadQueue& q);

// ---- timers and clock (timer.cpp) -----------------------------------------

uint64_t clockNow(); // milliseconds of the harness clock
bool clockIsManual();
// The next due timer of this thread matching the filter, made into a
// WM_TIMER message (and rescheduled when remove).  False when none is due.
bool takeDueTimer(ThreadQueue& q, uint32_t hwndFilter, bool threadOnly, bool remove, MSG& out);
// Milliseconds until the next timer of this thread; -1 for none (or a
// manual clock, whose timers fire only when the test advances it).
int msUntilNextTimer(ThreadQueue& q);
void killWindowTimers(uint32_t hwnd);
bool hasDueTimer(ThreadQueue& q);

// ---- hooks (hook.cpp) -----------------------------------------------------

// Runs the WH_KEYBOARD chain; true when a hook asked to discard the key.
bool runKeyboardHooks(WPARAM vk, LPARAM lParam, bool remove);
void runCallWndProcHooks(ThreadQueue& q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool sentByThisThread);
void runGetMessageHooks(MSG& msg, UINT flags);

// ---- input (input.cpp) ------------------------------------------------------

// Key state as the thread sees it when it takes a key message from the queue.
void noteKeyRetrieved(ThreadQueue& q, const MSG& msg);
void windowGoingAway(Window& w); // focus, activation, capture move away
void activateAfterHide(Window& w);

// ---- screen (window_metrics.cpp) --------------------------------------------

struct ScreenSize {
    int width = 1280;
    int height = 1024;
};
ScreenSize screenSize();
void setScreenSize(int width, int height);
RECT workArea();

// ---- idle -------------------------------------------------------------------

VTSYS_IDLEPROC idleHandler();

// ---- handles ------------------------------------------------------------------

template<typename H> inline H handleOf(uint32_t id)
{
    return vtHandleFromId<H>(id);
}
inline uint32_t idOf(const void* h)
{
    return vtHandleId(h);
}

// Case-insensitive ASCII comparison for class, property and window names.
bool equalNoCase(const std::string& a, const char* b);
// A class or property name that may be MAKEINTATOM: "#<number>" for atoms.
std::string nameKey(LPCSTR name);

} // namespace vtsys::core
