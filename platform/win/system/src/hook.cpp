// Thread hooks: WH_KEYBOARD, WH_CALLWNDPROC, WH_GETMESSAGE and WH_MSGFILTER
// chains.
//
// The newest hook of a kind runs first; each passes the event on with
// CallNextHookEx, which finds the next hook of the same kind that applies
// to the calling thread.
#include "wincore.h"

#include <algorithm>

namespace vtsys::core {

namespace {

// Keeps one process-wide list of hooks, newest first, and runs the first one that fits the event's
// kind and the calling thread. The run functions start a chain through nextHook; the rest of it
// runs only if each hook procedure calls CallNextHookEx with its own handle. The list is guarded
// by g_hookLock, which is released before a procedure is called.
struct Hook {
    uint32_t id = 0;
    int kind = 0;
    HOOKPROC proc = nullptr;
    DWORD threadId = 0; // 0: every thread of the process
};

std::mutex g_hookLock;
std::vector<Hook> g_hooks; // newest first
// Starts at 1 because nextHook takes 0 to mean the start of the list.
uint32_t g_nextHook = 1;

bool applies(const Hook& h, int kind, DWORD tid)
{
    return h.kind == kind && (h.threadId == 0 || h.threadId == tid);
}

// The first applicable hook after `after` (0: from the start).
bool nextHook(int kind, uint32_t after, Hook& out)
{
    const DWORD tid = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(g_hookLock);
    auto it = g_hooks.begin();
    if (after) {
        it = std::find_if(g_hooks.begin(), g_hooks.end(), [&](const Hook& h) { return h.id == after; });
        // A hook removed while its procedure runs has lost its place in the list, so the chain
        // ends here.
        if (it == g_hooks.end())
            return false;
        ++it;
    }
    for (; it != g_hooks.end(); ++it)
        if (applies(*it, kind, tid)) {
            // Copied out, so the procedure can run without the lock and may itself add or remove
            // hooks.
            out = *it;
            return true;
        }
    return false;
}

LRESULT callHook(const Hook& h, int code, WPARAM wParam, LPARAM lParam)
{
    // An exception counts as a result of 0, which also lets callers rely on reaching the code
    // after the call.
    try {
        return h.proc(code, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

} // namespace

bool runKeyboardHooks(WPARAM vk, LPARAM lParam, bool remove)
{
    Hook h;
    if (!nextHook(WH_KEYBOARD, 0, h))
        return false;
    // A nonzero result from the hook is reported as true; false also covers the case where no hook
    // applies.
    return callHook(h, remove ? HC_ACTION : HC_NOREMOVE, vk, lParam) != 0;
}

void runCallWndProcHooks(ThreadQueue& q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool sentByThisThread)
{
    if (q.callWndProcHookDepth > 0)
        return; // what a hook sends does not run the hooks again
    Hook h;
    if (!nextHook(WH_CALLWNDPROC, 0, h))
        return;
    // The fields run in reverse of the usual argument order: lParam first, window last.
    CWPSTRUCT cwp {lParam, wParam, msg, hwnd};
    ++q.callWndProcHookDepth;
    callHook(h, HC_ACTION, sentByThisThread ? 1 : 0, reinterpret_cast<LPARAM>(&cwp));
    // Reached even when the procedure throws, since callHook catches it; otherwise the queue's
    // hooks would stay switched off.
    --q.callWndProcHookDepth;
}

void runGetMessageHooks(MSG& msg, UINT flags)
{
    Hook h;
    if (!nextHook(WH_GETMESSAGE, 0, h))
        return;
    // The hook gets the caller's own message, so its changes to it are seen by the caller.
    callHook(h, HC_ACTION, flags & PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
}

} // namespace vtsys::core

using namespace vtsys::core;

VT_EXPORT HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (!proc || idHook < WH_MSGFILTER || idHook > WH_MOUSE_LL)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_hookLock);
    Hook h;
    h.id = g_nextHook++;
    h.kind = idHook;
    h.proc = proc;
    h.threadId = threadId;
    // Inserting at the front is what makes the newest hook run first.
    g_hooks.insert(g_hooks.begin(), h);
    return vtHandleFromId<HHOOK>(h.id);
}

VT_EXPORT BOOL UnhookWindowsHookEx(HHOOK hook)
{
    const uint32_t id = idOf(hook);
    std::lock_guard<std::mutex> lock(g_hookLock);
    auto it = std::find_if(g_hooks.begin(), g_hooks.end(), [&](const Hook& h) { return h.id == id; });
    if (it == g_hooks.end())
        return FALSE;
    g_hooks.erase(it);
    return TRUE;
}

VT_EXPORT LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    const uint32_t id = idOf(hook);
    int kind = 0;
    {
        // This lock must end before nextHook, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_hookLock);
        auto it = std::find_if(g_hooks.begin(), g_hooks.end(), [&](const Hook& h) { return h.id == id; });
        if (it == g_hooks.end())
            return 0;
        kind = it->kind;
    }
    Hook next;
    if (!nextHook(kind, id, next))
        return 0;
    return callHook(next, code, wParam, lParam);
}

VT_EXPORT BOOL CallMsgFilter(MSG* msg, int code)
{
    if (!msg)
        return FALSE;
    Hook h;
    if (!nextHook(WH_MSGFILTER, 0, h))
        return FALSE;
    return callHook(h, code, 0, reinterpret_cast<LPARAM>(msg)) != 0 ? TRUE : FALSE;
}
