// Window records: the id table, creation and destruction, the default
// window procedure, window words, properties, the tree and window text.
#include "backend.h"
#include "ipc.h"
#include "wincore.h"
#include "vtsys/wingdi.h"

#include <algorithm>
#include <vector>
#include <cstring>
#include <functional>

namespace vtsys::core {

namespace {

// Never destroyed: windows may still be looked up while other statics of
// the process are being torn down.
struct WindowTable {
    // Guards every field below it. Functions whose names end in Locked expect the caller to hold
    // it. It is not recursive, so code under the lock must not call findWindowId(), desktop() or
    // anything else that takes it again.
    std::mutex m;
    std::unordered_map<uint32_t, WindowPtr> byId;
    // Starts at 1 so that an id can never be 0, which stands for no window in findWindowId() and
    // in the parent and owner fields.
    uint32_t nextIndex = 1;
    // The high bits of every id this process hands out. It is asked for once and then kept, so ids
    // stay comparable for the life of the process.
    uint32_t slot = 0;
    bool slotKnown = false;
    WindowPtr desktop;
};

WindowTable& table()
{
    static WindowTable* t = new WindowTable;
    return *t;
}

// All local bits set. With 20 local bits this is 0xFFFFF, so ordinary windows use 1 to 0xFFFFE and
// the desktop of each process has the same low part under its own slot.
constexpr uint32_t kDesktopIndex = (1u << ipc::kLocalIdBits) - 1;
// The value of HWND_BROADCAST. No window may have it as an id, because a handle with this value
// would be taken for the broadcast target.
constexpr uint32_t kBroadcastId = 0xffff;

uint32_t processSlotLocked(WindowTable& t)
{
    if (!t.slotKnown) {
        t.slot = ipc::processSlot();
        t.slotKnown = true;
    }
    return t.slot;
}

// Local ids run 1 .. 2^20-2 and wrap, skipping ids still in use; the last
// index is the desktop's.
uint32_t allocateIdLocked(WindowTable& t)
{
    const uint32_t slot = processSlotLocked(t);
    // The usable indexes number one less than kDesktopIndex, so the loop goes through the whole
    // range before it gives up and returns 0. CreateWindowEx() fails on that 0.
    for (uint32_t tries = 0; tries < kDesktopIndex; ++tries) {
        const uint32_t index = t.nextIndex++;
        if (t.nextIndex >= kDesktopIndex)
            t.nextIndex = 1;
        // With 20 local bits, slot 3 and index 5 give 0x300005. The slot part lets
        // isForeignWindow() tell the owning process from the handle alone.
        const uint32_t id = (slot << ipc::kLocalIdBits) | index;
        // An id stays in byId until the end of finishDestroy(), so a window that is still handling
        // its last messages keeps its id to itself.
        if (id == kBroadcastId || t.byId.count(id))
            continue;
        return id;
    }
    return 0;
}

// Builds the desktop record on first use and returns the same one afterwards. It never goes
// through CreateWindowEx(): no messages are sent and the backend is not told. Its parent stays 0,
// which is what ends every walk up the tree.
WindowPtr makeDesktopLocked(WindowTable& t)
{
    if (t.desktop)
        return t.desktop;
    auto d = std::make_shared<Window>();
    d->id = (processSlotLocked(t) << ipc::kLocalIdBits) | kDesktopIndex;
    d->isDesktop = true;
    d->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    auto cls = std::make_shared<WndClass>();
    cls->name = "#32769";
    cls->atom = 32769;
    d->cls = cls;
    d->proc = DefWindowProc;
    // No WM_SIZE or WM_MOVE is owed to the desktop, since the creation sequence that would send
    // them does not run for it.
    d->inCreate = false;
    const ScreenSize s = screenSize();
    d->rect = RECT {0, 0, s.width, s.height};
    d->normalRect = d->rect;
    t.byId[d->id] = d;
    t.desktop = d;
    return d;
}

LRESULT guardedCall(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    try {
        return proc(hwnd, msg, wParam, lParam);
    } catch (...) {
        // A procedure must not throw across the message dispatch; the
        // message counts as unhandled.
        return 0;
    }
}

// Storage of the extra bytes; see the layout note in vtsys/winuser.h.
bool extraSpan(const Window& w, int offset, size_t size, size_t& at)
{
    // The caller's offsets count in the class's declared bytes, while the storage may hold four
    // more. Once cbWndExtra is 4 or larger, slot 0 takes eight bytes so that it can hold a
    // pointer, and what follows moves up by four. The result goes to `at`; false means that the
    // offset and size do not fit.
    const int cb = w.cls->cbWndExtra;
    if (offset < 0)
        return false;
    const bool widened = cb >= 4;
    const size_t o = static_cast<size_t>(offset);
    if (size == 8) {
        if (!widened)
            return false;
        if (o == 0) {
            at = 0;
            return true;
        }
        // Offsets 1 to 3 fall inside the widened slot 0 and are refused for pointer-sized access.
        // The end is checked against the declared size: with 12 extra bytes offset 4 is accepted
        // and maps to storage 8 to 15, with 8 extra bytes it is refused.
        if (o < 4 || o + 8 > static_cast<size_t>(cb))
            return false;
        at = o + 4;
        return true;
    }
    if (o + size > static_cast<size_t>(cb))
        return false;
    // With 8 declared bytes, a 4-byte value at offset 4 lies at storage 8 and ends at 12, the size
    // that CreateWindowEx() allocates. Classes with fewer than 4 bytes are not widened and keep
    // their offsets.
    at = (widened && o >= 4) ? o + 4 : o;
    return true;
}

// Reports the creation or destruction of a child to its ancestors, from the parent upwards. The
// climb ends after the first ancestor that is not itself a child or that has WS_EX_NOPARENTNOTIFY,
// and before the desktop.
void sendParentNotify(const WindowPtr& w, UINT event)
{
    if (!w->isChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY))
        return;
    WindowPtr child = w;
    // Each ancestor is looked up by id after the previous handler has returned, so one destroyed
    // in the meantime simply ends the walk. The message names the window `w` at every level, not
    // the ancestor in between.
    for (WindowPtr p = findWindowId(w->parent); p && !p->isDesktop; p = findWindowId(p->parent)) {
        SendMessage(p->hwnd(), WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(w->idOrMenu)),
            reinterpret_cast<LPARAM>(w->hwnd()));
        if (!p->isChild() || (p->exStyle & WS_EX_NOPARENTNOTIFY))
            break;
        child = p;
    }
}

// Takes the id out of the parent's child list and leaves w.parent as it was; SetParent() sets the
// new parent itself. It looks the parent up through the table, so the caller must not hold the
// table's mutex.
void unlinkFromParent(Window& w)
{
    if (auto p = findWindowId(w.parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w.id), c.end());
    }
}

} // namespace

WindowPtr findWindowId(uint32_t id)
{
    if (!id)
        return nullptr;
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.m);
    auto it = t.byId.find(id);
    if (it == t.byId.end()) {
        // The desktop is made on first need, so a lookup of its id may come before it exists. The
        // low bits alone are not enough: another process's desktop has the same ones under a
        // different slot, hence the comparison with the whole id.
        if (!t.desktop && (id & kDesktopIndex) == kDesktopIndex)
            return makeDesktopLocked(t)->id == id ? t.desktop : nullptr;
        return nullptr;
    }
    return it->second;
}

WindowPtr findWindow(HWND hwnd)
{
    return findWindowId(idOf(hwnd));
}

// Decides from the slot in the id, without asking whether the window still exists; IsWindow() asks
// the ipc layer for that. The id of a destroyed local window still has this process's slot and
// therefore does not count as foreign.
bool isForeignWindow(HWND hwnd)
{
    const uint32_t id = idOf(hwnd);
    if (!id || id == kBroadcastId)
        return false;
    auto& t = table();
    uint32_t slot;
    {
        std::lock_guard<std::mutex> lock(t.m);
        slot = processSlotLocked(t);
        if (t.byId.count(id))
            return false;
    }
    const uint32_t other = ipc::slotOfWindowId(id);
    return other != 0 && other != slot;
}

WindowPtr desktop()
{
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.m);
    return makeDesktopLocked(t);
}

uint32_t desktopId()
{
    return desktop()->id;
}

// Copies the pointers under the lock, so that callers can send messages or destroy windows while
// they go through the result. Message-only windows and windows that are being destroyed are
// included; callers that want others must check.
std::vector<WindowPtr> allWindows()
{
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.m);
    std::vector<WindowPtr> out;
    out.reserve(t.byId.size());
    for (auto& [id, w] : t.byId)
        if (!w->isDesktop)
            out.push_back(w);
    return out;
}

LRESULT callProcedure(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam, bool fromSend, bool sentByThisThread)
{
    // A window in the Destroying state still gets its messages, which WM_DESTROY and WM_NCDESTROY
    // depend on. After finishDestroy() has set Destroyed nothing reaches the procedure any more.
    if (!w || w->state.load() == WindowState::Destroyed)
        return 0;
    if (fromSend)
        runCallWndProcHooks(currentQueue(), w->hwnd(), msg, wParam, lParam, sentByThisThread);
    // Read after the hooks have run, so a procedure that a hook installs already receives this
    // message.
    WNDPROC proc = w->proc ? w->proc : DefWindowProc;
    return guardedCall(proc, w->hwnd(), msg, wParam, lParam);
}

namespace {

// Stores the title and passes it on to the backend. A window that is not yet published has no
// title to update elsewhere: text set during WM_NCCREATE goes out later with publishWindow(). A
// null text becomes an empty one.
void setWindowTextDirect(Window& w, const char* text)
{
    w.text = text ? text : "";
    backend::current().windowTextChanged(w.hwnd(), w.text);
    if (w.published)
        ipc::updateWindowTitle(w.id, w.text.c_str());
}

// The normal place of a new top-level window whose position was left to
// the system: a cascade over the work area.
POINT cascadePosition()
{
    // Counts over all calls; each eighth window starts again at the corner. If the step were 25,
    // the positions would run 0, 25, 50 up to 175 and then return to 0, the same in x and y.
    static int next = 0;
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXFRAME) + 2;
    const int n = next++ % 8;
    return POINT {step * n, step * n};
}

// Marks the window and all its descendants before the first WM_DESTROY is sent. A handler that
// calls DestroyWindow() on any of them then gets FALSE instead of starting a second destruction.
void markDestroying(const WindowPtr& w)
{
    w->state = WindowState::Destroying;
    for (uint32_t c : w->children)
        if (auto child = findWindowId(c))
            markDestroying(child);
}

// Sends WM_DESTROY from the top down: a parent hears it while its children still exist.
void sendDestroy(const WindowPtr& w)
{
    callProcedure(w, WM_DESTROY, 0, 0, true, true);
    // A copy, because handlers may change the list. Children that a handler has created meanwhile
    // are still Alive; they are passed over here and left to finishDestroy().
    const auto children = w->children;
    for (uint32_t c : children)
        if (auto child = findWindowId(c); child && child->state.load() == WindowState::Destroying)
            sendDestroy(child);
}

// Sends WM_NCDESTROY from the bottom up and takes each record apart after its last message. It
// must follow markDestroying() and sendDestroy() for the same window.
void finishDestroy(const WindowPtr& w)
{
    // Each child's own finishDestroy() removes it from w->children, so the loop needs a copy.
    const auto children = w->children;
    for (uint32_t c : children) {
        auto child = findWindowId(c);
        if (!child || child->state.load() == WindowState::Destroyed)
            continue;
        if (child->state.load() == WindowState::Alive) { // created during WM_DESTROY
            markDestroying(child);
            sendDestroy(child);
        }
        finishDestroy(child);
    }
    callProcedure(w, WM_NCDESTROY, 0, 0, true, true);
    // Set only after WM_NCDESTROY has returned, since callProcedure() drops messages for a
    // Destroyed window. From here on no cleanup step can call back into the window's procedure.
    w->state = WindowState::Destroyed;
    killWindowTimers(w->id);
    forgetWindowMessages(w->id);
    if (w->published)
        ipc::unpublishWindow(w->id);
    w->published = false;
    backend::current().windowDestroyed(w->hwnd());
    if (w->updatePending) {
        w->updatePending = false;
    }
    // Looks up the parent through the table and so has to come before the lock below is taken.
    unlinkFromParent(*w);
    w->cls->windowCount--;
    // Cleared after WM_NCDESTROY, so handlers can still read and remove their properties in that
    // message.
    w->props.clear();
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.m);
    // Last of all, so the id cannot be given to a new window while timers, queued messages and the
    // backend still refer to this one. The caller's pointer keeps the record itself in memory.
    t.byId.erase(w->id);
}

} // namespace

} // namespace vtsys::core

using namespace vtsys;
using namespace vtsys::core;

// ---- creation and destruction ----------------------------------------------

VT_EXPORT HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    auto cls = findClass(className, instance);
    if (!cls)
        return nullptr;
    WindowPtr desk = desktop();
    WindowPtr parentWnd;
    bool messageOnly = false;
    // A message-only window hangs under the desktop like a top-level one and is told apart only by
    // its flag. As `parent` is cleared, WS_CHILD together with HWND_MESSAGE fails at the parent
    // check below.
    if (parent == HWND_MESSAGE) {
        messageOnly = true;
        parent = nullptr;
    }
    if (parent) {
        // Only windows of this process are found, so a foreign parent makes the creation fail. A
        // parent that is being destroyed is accepted; finishDestroy() picks up children made at
        // that stage.
        parentWnd = findWindow(parent);
        if (!parentWnd || parentWnd->state.load() == WindowState::Destroyed)
            return nullptr;
    }
    if ((style & WS_CHILD) && !parentWnd)
        return nullptr; // a child needs a parent
    ThreadQueue& q = currentQueue();

    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->threadId = q.threadId;
    w->exStyle = exStyle;
    w->proc = cls->proc;
    w->instance = instance;
    w->messageOnly = messageOnly;
    const bool child = (style & WS_CHILD) != 0;
    if (!child && !(style & WS_POPUP))
        style |= WS_CAPTION | WS_CLIPSIBLINGS; // overlapped windows always have a caption
    // The show bits are held back from the record and applied by ShowWindow() at the end. During
    // WM_NCCREATE and WM_CREATE the window's own style therefore lacks them, while the
    // CREATESTRUCT has them.
    const DWORD showBits = style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->style = style & ~showBits;
    if (child) {
        w->parent = parentWnd->id;
        w->idOrMenu = reinterpret_cast<UINT_PTR>(menu);
    } else {
        w->parent = desk->id;
        // A parent given for a window without WS_CHILD becomes its owner, not its place in the
        // tree. If a button inside a dialog is passed, the climb ends at the dialog.
        if (parentWnd && !parentWnd->isDesktop) {
            // The owner of a top-level window is the parent's top-level window.
            WindowPtr root = parentWnd;
            while (root->isChild()) {
                auto p = findWindowId(root->parent);
                if (!p)
                    break;
                root = p;
            }
            w->owner = root->id;
        }
        w->idOrMenu = reinterpret_cast<UINT_PTR>(menu);
    }
    // Zero-filled, with the four additional bytes that extraSpan() counts on: 8 declared bytes
    // give 12, 2 declared bytes stay 2. Both places must change together.
    w->extra.assign(static_cast<size_t>(cls->cbWndExtra) + (cls->cbWndExtra >= 4 ? 4 : 0), 0);

    // Position and size left to the system.
    if (x == CW_USEDEFAULT) {
        // CW_USEDEFAULT in x decides for both coordinates, and the y passed in is ignored. The
        // width does the same for the height below.
        if (child) {
            x = y = 0;
        } else {
            const POINT p = cascadePosition();
            x = p.x;
            y = p.y;
        }
    }
    if (width == CW_USEDEFAULT) {
        if (child) {
            width = height = 0;
        } else {
            const RECT wa = workArea();
            // Three quarters of the work area: 1280 by 1024 would give 960 by 768.
            width = (wa.right - wa.left) * 3 / 4;
            height = (wa.bottom - wa.top) * 3 / 4;
        }
    }
    w->rect = RECT {x, y, x + width, y + height};
    w->normalRect = w->rect;

    {
        auto& t = table();
        std::lock_guard<std::mutex> lock(t.m);
        // The id is chosen and entered under one lock, so two threads cannot get the same one. If
        // none is left, nothing needs undoing yet: the class count, the parent's list and the
        // backend are untouched.
        w->id = allocateIdLocked(t);
        if (!w->id)
            return nullptr;
        t.byId[w->id] = w;
    }
    // From here on a failure has to go through DestroyWindow(), which takes back this count, the
    // link in the tree and the table entry.
    cls->windowCount++;
    if (auto p = findWindowId(w->parent)) {
        if (child)
            p->children.push_back(w->id); // later children go below: creation order is tab order
        else
            p->children.insert(p->children.begin(), w->id);
    }
    backend::current().windowCreated(w->hwnd());
    const HWND hwnd = w->hwnd();

    CREATESTRUCT cs {};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parentWnd ? parentWnd->hwnd() : nullptr;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    // The caller's style plus the caption bits added above, and with the show bits still in it.
    // The name and class pointers are the caller's own and hold only while this call runs.
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // Destroys the window only if it is still Alive, because the handler that refused may have
    // destroyed it already.
    auto fail = [&]() -> HWND {
        if (w->state.load() == WindowState::Alive)
            DestroyWindow(hwnd);
        return nullptr;
    };

    // Overlapped windows and those with a sizing frame get this even before WM_NCCREATE, so a
    // procedure must cope with a message that arrives before it has set up its data.
    if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
        MINMAXINFO mmi {};
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    // DefWindowProc() stores the window's text in this message. A procedure that answers it
    // without passing it on leaves the text empty; one that returns 0 cancels the creation.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
        return fail();
    // A handler can destroy the window and still return success, so the state is checked again
    // after each of the two messages.
    if (w->state.load() != WindowState::Alive)
        return nullptr;
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
        return fail();
    if (w->state.load() != WindowState::Alive)
        return nullptr;
    // Cleared before sending, so code reached from these handlers no longer sees the two messages
    // as owed. WM_SIZE has the client size; WM_MOVE has the client origin in the parent's client
    // coordinates, or the screen's for a top-level window.
    if (w->inCreate) {
        w->inCreate = false;
        RECT rc;
        GetClientRect(hwnd, &rc);
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
        POINT origin {0, 0};
        ClientToScreen(hwnd, &origin);
        if (auto p = findWindowId(w->parent); p && !p->isDesktop)
            ScreenToClient(p->hwnd(), &origin);
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if (!IsWindow(hwnd))
        return nullptr;
    sendParentNotify(w, WM_CREATE);
    // Other processes learn of the window only now, so one whose WM_NCCREATE or WM_CREATE failed
    // was never announced. Children and message-only windows are not published.
    if (!child && !messageOnly) {
        w->published = true;
        ipc::publishWindow(w->id, cls->name.c_str(), w->text.c_str());
    }
    // Maximize wins when both bits are given.
    if (showBits & WS_MAXIMIZE)
        ShowWindow(hwnd, (showBits & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
    else if (showBits & WS_MINIMIZE)
        ShowWindow(hwnd, (showBits & WS_VISIBLE) ? SW_SHOWMINNOACTIVE : SW_MINIMIZE);
    if ((showBits & WS_VISIBLE) && IsWindow(hwnd) && !(w->style & WS_VISIBLE))
        ShowWindow(hwnd, SW_SHOW);
    // A window created minimized but without WS_VISIBLE must end up hidden, whatever the minimize
    // call did to its visibility.
    if ((showBits & WS_MINIMIZE) && !(showBits & WS_VISIBLE) && IsWindow(hwnd))
        ShowWindow(hwnd, SW_HIDE);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

VT_EXPORT BOOL DestroyWindow(HWND hwnd)
{
    WindowPtr w = findWindow(hwnd);
    // A repeated call from a WM_DESTROY or WM_NCDESTROY handler ends here, as the state is no
    // longer Alive.
    if (!w || w->isDesktop || w->state.load() != WindowState::Alive)
        return FALSE;
    if (w->threadId != GetCurrentThreadId())
        return FALSE; // only the owning thread destroys a window

    // The parent is told while the window is still fully usable. Its handler may destroy the
    // window itself; the goal is then reached and the result is TRUE.
    sendParentNotify(w, WM_DESTROY);
    if (w->state.load() != WindowState::Alive)
        return TRUE;
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        backend::current().windowShown(hwnd, false);
    }
    // Owned windows go first, as Win32 does.
    if (!w->isChild()) {
        // Goes through a snapshot and checks the state again each time, as destroying one owned
        // window may already have taken others with it.
        for (auto& other : allWindows())
            if (other->owner == w->id && other->state.load() == WindowState::Alive)
                DestroyWindow(other->hwnd());
    }
    // The order of these four calls matters: the whole subtree stops being alive before focus and
    // capture move, then WM_DESTROY goes down the tree and WM_NCDESTROY comes up.
    markDestroying(w);
    windowGoingAway(*w);
    sendDestroy(w);
    finishDestroy(w);
    return TRUE;
}

// A window counts as existing until WM_NCDESTROY has been handled. For a foreign id the ipc layer
// gives the answer.
VT_EXPORT BOOL IsWindow(HWND hwnd)
{
    if (!hwnd)
        return FALSE;
    if (auto w = findWindow(hwnd))
        return w->state.load() != WindowState::Destroyed;
    if (isForeignWindow(hwnd))
        return ipc::isWindowAlive(idOf(hwnd)) ? TRUE : FALSE;
    return FALSE;
}

VT_EXPORT BOOL IsWindowUnicode(HWND)
{
    return FALSE;
}

// ---- default procedure ---------------------------------------------------------

VT_EXPORT LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowPtr w = findWindow(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            setWindowTextDirect(*w, cs->lpszName);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        setWindowTextDirect(*w, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        if (!buf || wParam == 0)
            return 0;
        // wParam counts the terminator as well. For the text "Hello" and a buffer of 4, three
        // characters and the zero are written and 3 is returned.
        const size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked off: 0xF063
        // is handled as SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 says that Alt is down. The close request is posted to the top-level window, so
        // the key message is finished before WM_SYSCOMMAND leads to WM_CLOSE and, by default, to
        // DestroyWindow().
        if (wParam == VK_F4 && (lParam & (1L << 29))) {
            HWND root = GetAncestor(hwnd, GA_ROOT);
            PostMessage(root ? root : hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_ERASEBKGND: {
        // The class brush fills the client area (a system colour index + 1
        // or a brush); a class without one leaves it as it was.
        auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtr(hwnd, GCLP_HBRBACKGROUND));
        if (brush && wParam) {
            RECT rc {};
            GetClientRect(hwnd, &rc);
            FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        }
        return 1;
    }
    // BeginPaint() is what validates the update region. Without this pair an unhandled WM_PAINT
    // would be produced again and again.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // WM_MOVE and WM_SIZE are derived here from the position change. A procedure that handles this
    // message without passing it on does not get them from this path.
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        if (!(pos->flags & SWP_NOMOVE)) {
            POINT origin {0, 0};
            ClientToScreen(hwnd, &origin);
            if (auto p = findWindowId(w->parent); p && !p->isDesktop)
                ScreenToClient(p->hwnd(), &origin);
            SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        }
        if (!(pos->flags & SWP_NOSIZE)) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            const WPARAM type = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                : (w->style & WS_MAXIMIZE)               ? SIZE_MAXIMIZED
                                                         : SIZE_RESTORED;
            SendMessage(hwnd, WM_SIZE, type, MAKELPARAM(rc.right, rc.bottom));
        }
        return 0;
    }
    case WM_ACTIVATE:
        // Focus that is already on this window or on one of its descendants stays there; otherwise
        // activation would take it away from a control.
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
            HWND focus = GetFocus();
            if (!focus || (focus != hwnd && !IsChild(hwnd, focus)))
                SetFocus(hwnd);
        }
        return 0;
    case WM_SETCURSOR:
        // The window's own class cursor comes first and only in the client area. In all other
        // cases a child leaves the choice to its parent.
        if (LOWORD(lParam) == HTCLIENT && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        if (w->isChild())
            if (auto p = findWindowId(w->parent))
                return SendMessage(p->hwnd(), WM_SETCURSOR, wParam, lParam);
        return FALSE;
    case WM_NCHITTEST: {
        const POINT pt {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT client = clientScreenRect(*w);
        if (PtInRect(&client, pt))
            return HTCLIENT;
        const RECT outer = screenRect(*w);
        if (!PtInRect(&outer, pt))
            return HTNOWHERE;
        // WS_CAPTION is made up of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole
        // mask keeps a window with a plain border from reporting a caption.
        if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y < client.top)
            return HTCAPTION;
        return HTBORDER;
    }
    case WM_MOUSEACTIVATE:
        if (w->isChild())
            if (auto p = findWindowId(w->parent)) {
                // The parent can decide with any answer other than 0, for example to keep a click
                // from activating the window. Zero leaves the default to the child.
                const LRESULT r = SendMessage(p->hwnd(), WM_MOUSEACTIVATE, wParam, lParam);
                if (r)
                    return r;
            }
        return MA_ACTIVATE;
    case WM_RBUTTONUP: {
        POINT pt {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_RBUTTONUP has client coordinates, WM_CONTEXTMENU expects screen coordinates.
        ClientToScreen(hwnd, &pt);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        if (w->isChild())
            if (auto p = findWindowId(w->parent))
                return SendMessage(p->hwnd(), msg, wParam, lParam);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_NOTIFYFORMAT:
        return 1; // NFR_ANSI
    default:
        return 0;
    }
}

// Lets a subclass procedure call the one it replaced. Unlike callProcedure() it runs no hooks and
// does not look at the window's state, but exceptions are stopped in the same way.
VT_EXPORT LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    return guardedCall(proc, hwnd, msg, wParam, lParam);
}

// ---- window words ----------------------------------------------------------------

namespace {

// Named values have negative indexes and ignore `size`; any other index is an offset into the
// extra bytes. `ok` turns false when the offset does not fit, which sets that case apart from a
// stored 0.
LONG_PTR readWindowValue(const Window& w, int index, size_t size, bool& ok)
{
    ok = true;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w.proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w.instance);
    case GWLP_HWNDPARENT:
        if (w.isChild())
            return static_cast<LONG_PTR>(w.parent);
        return static_cast<LONG_PTR>(w.owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w.idOrMenu);
    case GWL_STYLE:
        // The cast through LONG extends the sign: a style with WS_POPUP, 0x80000000, comes back as
        // a negative value, as the 32-bit call returns it.
        return static_cast<LONG_PTR>(static_cast<LONG>(w.style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w.exStyle));
    case GWLP_USERDATA:
        return w.userData;
    default:
        break;
    }
    size_t at = 0;
    if (!extraSpan(w, index, size, at)) {
        ok = false;
        return 0;
    }
    if (size == 8) {
        LONG_PTR v = 0;
        std::memcpy(&v, w.extra.data() + at, 8);
        return v;
    }
    if (size == 4) {
        LONG v = 0;
        std::memcpy(&v, w.extra.data() + at, 4);
        return v;
    }
    WORD v = 0;
    std::memcpy(&v, w.extra.data() + at, 2);
    return v;
}

LONG_PTR writeWindowValue(const WindowPtr& w, int index, LONG_PTR value, size_t size)
{
    bool ok = false;
    // Fetches the value to return and checks the index at the same time. The extraSpan() call
    // further down can therefore not fail.
    const LONG_PTR old = readWindowValue(*w, index, size, ok);
    if (!ok)
        return 0;
    const HWND hwnd = w->hwnd();
    switch (index) {
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        if (w->isChild()) {
            SetParent(hwnd, vtHandleFromId<HWND>(static_cast<uint32_t>(value)));
        } else {
            auto owner = findWindowId(static_cast<uint32_t>(value));
            // An unknown window or the desktop as the new owner clears the owner.
            w->owner = owner && !owner->isDesktop ? owner->id : 0;
        }
        return old;
    case GWLP_ID:
        w->idOrMenu = static_cast<UINT_PTR>(value);
        return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // A WM_STYLECHANGING handler may edit styleNew. What it leaves there is stored and then
        // reported in WM_STYLECHANGED, not the value passed in.
        STYLESTRUCT ss {static_cast<DWORD>(old), static_cast<DWORD>(value)};
        const WPARAM which = static_cast<WPARAM>(static_cast<LONG_PTR>(index));
        SendMessage(hwnd, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&ss));
        if (index == GWL_STYLE)
            w->style = ss.styleNew;
        else
            w->exStyle = ss.styleNew;
        SendMessage(hwnd, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&ss));
        return old;
    }
    case GWLP_USERDATA:
        w->userData = value;
        return old;
    default:
        break;
    }
    size_t at = 0;
    extraSpan(*w, index, size, at);
    if (size == 4 && at == 0 && w->cls->cbWndExtra >= 4) {
        // A 32-bit write of slot 0 sets the whole widened slot, so that a
        // later pointer-sized read gives the same value.
        const LONG_PTR wide = static_cast<LONG>(value);
        // For example, writing -1 with SetWindowLong() at offset 0 fills all eight bytes, and
        // GetWindowLongPtr() then reads -1 rather than 0xFFFFFFFF.
        std::memcpy(w->extra.data(), &wide, 8);
        return old;
    }
    if (size == 8) {
        std::memcpy(w->extra.data() + at, &value, 8);
    } else if (size == 4) {
        const LONG v = static_cast<LONG>(value);
        std::memcpy(w->extra.data() + at, &v, 4);
    } else {
        const WORD v = static_cast<WORD>(value);
        std::memcpy(w->extra.data() + at, &v, 2);
    }
    return old;
}

// A value of `size` bytes of a window that is not destroyed (an index of
// the GWL_ and GWLP_ values or an offset into its extra bytes), 0 for any
// other window.
LONG_PTR liveWindowValue(HWND hwnd, int index, size_t size)
{
    auto w = findWindow(hwnd);
    if (!w || w->state.load() == WindowState::Destroyed)
        return 0;
    bool ok = false;
    return readWindowValue(*w, index, size, ok);
}

// Sets such a value of a window that is neither destroyed nor the desktop
// (the styles as their 32 bits); the value before, 0 for any other window.
LONG_PTR setLiveWindowValue(HWND hwnd, int index, LONG_PTR value, size_t size)
{
    auto w = findWindow(hwnd);
    if (!w || w->state.load() == WindowState::Destroyed || w->isDesktop)
        return 0;
    // A style with the top bit set arrives negative from SetWindowLong(). Cutting it to 32 bits
    // makes 0x80000000 the same value whether it came as a LONG or as a LONG_PTR.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        value = static_cast<LONG_PTR>(static_cast<DWORD>(value));
    return writeWindowValue(w, index, value, size);
}

} // namespace

// Returns the low 32 bits only; a pointer-sized value needs GetWindowLongPtr().
VT_EXPORT LONG GetWindowLong(HWND hwnd, int index)
{
    return static_cast<LONG>(liveWindowValue(hwnd, index, 4));
}

VT_EXPORT LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    return liveWindowValue(hwnd, index, 8);
}

VT_EXPORT WORD GetWindowWord(HWND hwnd, int index)
{
    return static_cast<WORD>(liveWindowValue(hwnd, index, 2));
}

VT_EXPORT LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(setLiveWindowValue(hwnd, index, value, 4));
}

VT_EXPORT LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    return setLiveWindowValue(hwnd, index, value, 8);
}

VT_EXPORT WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
    auto w = findWindow(hwnd);
    // Negative indexes are refused, so a 16-bit write cannot cut a named value such as the style
    // or the procedure down to a word.
    if (!w || w->state.load() == WindowState::Destroyed || index < 0)
        return 0;
    return static_cast<WORD>(writeWindowValue(w, index, value, 2));
}

// ---- properties ---------------------------------------------------------------------

namespace {

// The property a window keeps under a name (a string, or an atom as
// MAKEINTATOM gives it), the end of its list when it has none.
auto findProp(Window& w, LPCSTR name)
{
    // Names and atoms become one kind of key, "#<number>" for an atom, so a linear search covers
    // both. Case is ignored: "Icon" and "ICON" are the same property.
    const std::string key = nameKey(name);
    return std::find_if(
        w.props.begin(), w.props.end(), [&](const auto& prop) { return equalNoCase(prop.first, key.c_str()); });
}

} // namespace

VT_EXPORT BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data)
{
    auto w = findWindow(hwnd);
    if (!w || !name || w->state.load() == WindowState::Destroyed)
        return FALSE;
    if (auto it = findProp(*w, name); it != w->props.end())
        it->second = data;
    else
        w->props.emplace_back(nameKey(name), data);
    return TRUE;
}

VT_EXPORT HANDLE GetProp(HWND hwnd, LPCSTR name)
{
    auto w = findWindow(hwnd);
    if (!w || !name)
        return nullptr;
    const auto it = findProp(*w, name);
    return it == w->props.end() ? nullptr : it->second;
}

VT_EXPORT HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
    auto w = findWindow(hwnd);
    if (!w || !name)
        return nullptr;
    const auto it = findProp(*w, name);
    if (it == w->props.end())
        return nullptr;
    HANDLE v = it->second;
    w->props.erase(it);
    return v;
}

VT_EXPORT int EnumProps(HWND hwnd, PROPENUMPROC proc)
{
    auto w = findWindow(hwnd);
    if (!w || !proc)
        return -1;
    const auto props = w->props; // the callback may remove properties
    int last = -1;
    for (auto& [k, v] : props) {
        // Atoms are kept as text, so "#123" is handed to the callback as MAKEINTATOM(123), the
        // form in which it was set. The string pointer belongs to the copy and ends with this
        // call.
        LPCSTR name = k.c_str();
        if (!k.empty() && k[0] == '#')
            name = MAKEINTATOM(std::atoi(k.c_str() + 1));
        last = proc(hwnd, name, v);
        if (!last)
            break;
    }
    return last;
}

// ---- the tree ----------------------------------------------------------------------

VT_EXPORT HWND GetDesktopWindow(void)
{
    return desktop()->hwnd();
}

// For a child this is its place in the tree, for a popup its owner. An overlapped window gives
// null even if it has an owner; GetAncestor() with GA_PARENT gives the tree parent instead.
VT_EXPORT HWND GetParent(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w || w->isDesktop)
        return nullptr;
    if (w->isChild()) {
        auto p = findWindowId(w->parent);
        return p ? p->hwnd() : nullptr;
    }
    if (w->style & WS_POPUP)
        return w->owner ? vtHandleFromId<HWND>(w->owner) : nullptr;
    return nullptr;
}

VT_EXPORT HWND SetParent(HWND hwnd, HWND newParent)
{
    auto w = findWindow(hwnd);
    if (!w || w->isDesktop || w->state.load() != WindowState::Alive)
        return nullptr;
    WindowPtr np = newParent ? findWindow(newParent) : desktop();
    if (!np || np->state.load() == WindowState::Destroyed)
        return nullptr;
    // Walks from the new parent up to the desktop, whose parent 0 ends the loop. It starts at the
    // new parent itself, so a window cannot become its own parent either.
    for (WindowPtr a = np; a; a = findWindowId(a->parent)) // no cycles
        if (a->id == w->id)
            return nullptr;
    auto old = findWindowId(w->parent);
    const HWND oldHandle = old ? old->hwnd() : nullptr;
    // The same parent again changes nothing, not even the z-order.
    if (old && old->id == np->id)
        return oldHandle;
    unlinkFromParent(*w);
    w->parent = np->id;
    np->children.insert(np->children.begin(), w->id);
    // Only the tree changes here, not the style: a window that keeps WS_CHILD is not published
    // when it moves under the desktop. The branches below keep `published` in step with what other
    // processes were told.
    const bool topLevel = np->isDesktop && !w->isChild() && !w->messageOnly;
    if (topLevel && !w->published) {
        w->published = true;
        ipc::publishWindow(w->id, w->cls->name.c_str(), w->text.c_str());
    } else if (!topLevel && w->published) {
        w->published = false;
        ipc::unpublishWindow(w->id);
    }
    // The rectangle is relative to the parent, so the same numbers now mean another place on the
    // screen.
    backend::current().windowMoved(hwnd, screenRect(*w));
    return oldHandle;
}

VT_EXPORT HWND GetWindow(HWND hwnd, UINT cmd)
{
    auto w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_OWNER)
        return w->owner ? vtHandleFromId<HWND>(w->owner) : nullptr;
    // This command, the owner and the enabled popup are answered from the window itself. The
    // remaining commands need its position among its siblings.
    if (cmd == GW_CHILD) {
        for (uint32_t c : w->children)
            if (auto cw = findWindowId(c); cw && !cw->messageOnly)
                return cw->hwnd();
        return nullptr;
    }
    if (cmd == GW_ENABLEDPOPUP) {
        // Owned windows are not kept in a list, so all windows are searched; with several
        // candidates any of them may be returned.
        for (auto& o : allWindows())
            if (o->owner == w->id && o->alive() && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                return o->hwnd();
        return nullptr;
    }
    auto p = findWindowId(w->parent);
    if (!p)
        return nullptr;
    const auto& sib = p->children;
    auto it = std::find(sib.begin(), sib.end(), w->id);
    if (it == sib.end())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.empty() ? nullptr : vtHandleFromId<HWND>(sib.front());
    case GW_HWNDLAST:
        return sib.empty() ? nullptr : vtHandleFromId<HWND>(sib.back());
    case GW_HWNDNEXT:
        return (it + 1) != sib.end() ? vtHandleFromId<HWND>(*(it + 1)) : nullptr;
    case GW_HWNDPREV:
        return it != sib.begin() ? vtHandleFromId<HWND>(*(it - 1)) : nullptr;
    default:
        return nullptr;
    }
}

VT_EXPORT HWND GetTopWindow(HWND hwnd)
{
    return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD);
}

VT_EXPORT HWND GetAncestor(HWND hwnd, UINT flags)
{
    auto w = findWindow(hwnd);
    if (!w || w->isDesktop)
        return nullptr;
    if (flags == GA_PARENT) {
        auto p = findWindowId(w->parent);
        return p ? p->hwnd() : nullptr;
    }
    WindowPtr root = w;
    while (root->isChild()) {
        auto p = findWindowId(root->parent);
        if (!p || p->isDesktop)
            break;
        root = p;
    }
    // Goes on from the top-level window along the owners. For a button in a dialog owned by a main
    // window, GA_ROOT gives the dialog and GA_ROOTOWNER the main window.
    if (flags == GA_ROOTOWNER) {
        while (root->owner) {
            auto o = findWindowId(root->owner);
            if (!o)
                break;
            root = o;
        }
    }
    return (flags == GA_ROOT || flags == GA_ROOTOWNER) ? root->hwnd() : nullptr;
}

VT_EXPORT BOOL IsChild(HWND parent, HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w || !parent)
        return FALSE;
    const uint32_t pid = idOf(parent);
    // A window is not its own child. The climb stops at the first window without WS_CHILD, so a
    // popup is not a child of its owner.
    while (w && w->isChild()) {
        if (w->parent == pid)
            return TRUE;
        w = findWindowId(w->parent);
    }
    return FALSE;
}

VT_EXPORT HWND GetLastActivePopup(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (w->lastActivePopup && IsWindow(w->lastActivePopup) && IsWindowVisible(w->lastActivePopup))
        return w->lastActivePopup;
    return hwnd;
}

namespace {

// Returns handles instead of walking the live list, so callbacks may create, destroy or reorder
// windows. Callers check each handle again before they use it.
std::vector<HWND> childHandles(const Window& w)
{
    std::vector<HWND> out;
    for (uint32_t c : w.children)
        if (auto cw = findWindowId(c); cw && cw->alive() && !cw->messageOnly)
            out.push_back(cw->hwnd());
    return out;
}

// Visits each window before its own children. False means that a callback asked to stop, and it is
// passed up through all levels.
bool enumDescendants(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    auto w = findWindow(parent);
    if (!w)
        return true;
    for (HWND c : childHandles(*w)) {
        if (!IsWindow(c))
            continue;
        if (!proc(c, lParam))
            return false;
        // The children are read only after the callback for `c`. If it destroyed that window, the
        // lookup finds nothing and the enumeration goes on with the next sibling.
        if (!enumDescendants(c, proc, lParam))
            return false;
    }
    return true;
}

} // namespace

VT_EXPORT BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    for (HWND h : childHandles(*desktop()))
        if (IsWindow(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

VT_EXPORT BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    return enumDescendants(parent ? parent : GetDesktopWindow(), proc, lParam) ? TRUE : FALSE;
}

VT_EXPORT BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    for (HWND h : childHandles(*desktop())) {
        // Looked up again for every handle, since an earlier callback may have destroyed the
        // window.
        auto w = findWindow(h);
        if (w && w->threadId == threadId && w->alive() && !proc(h, lParam))
            return FALSE;
    }
    return TRUE;
}

VT_EXPORT BOOL vtsysQueryEndSession(void)
{
    std::vector<HWND> asked;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&asked));
    BOOL mayEnd = TRUE;
    std::vector<HWND> told;
    for (HWND h : asked) {
        if (!IsWindow(h))
            continue;
        // Noted before its answer is known, so the window that refuses also gets WM_ENDSESSION. If
        // A agrees and B refuses, both are told FALSE, while C was never asked and hears nothing.
        told.push_back(h);
        if (SendMessage(h, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF)) == 0) {
            mayEnd = FALSE;
            break;
        }
    }
    for (HWND h : told)
        if (IsWindow(h))
            SendMessage(h, WM_ENDSESSION, static_cast<WPARAM>(mayEnd), static_cast<LPARAM>(ENDSESSION_LOGOFF));
    return mayEnd;
}

VT_EXPORT int GetDlgCtrlID(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w || !w->isChild())
        return 0;
    return static_cast<int>(w->idOrMenu);
}

// ---- text -------------------------------------------------------------------------

VT_EXPORT BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (isForeignWindow(hwnd))
        return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
    if (!findWindow(hwnd))
        return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

VT_EXPORT int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    // Set before the window is looked up, so a failed call leaves an empty string and not old
    // buffer contents.
    buffer[0] = 0;
    if (!findWindow(hwnd))
        return 0;
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

VT_EXPORT int GetWindowTextLength(HWND hwnd)
{
    if (!findWindow(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- enable -------------------------------------------------------------------------

VT_EXPORT BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto w = findWindow(hwnd);
    if (!w || w->state.load() == WindowState::Destroyed)
        return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        backend::current().windowEnabled(hwnd, true);
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Sent while the window is still enabled, so that it can let go of the mouse before the
        // style bit changes.
        SendMessage(hwnd, WM_CANCELMODE, 0, 0);
        w->style |= WS_DISABLED;
        // A disabled window must not keep the keyboard, nor may any control inside it. The focus
        // is dropped before WM_ENABLE, so the handler already finds it gone.
        HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus)))
            SetFocus(nullptr);
        backend::current().windowEnabled(hwnd, false);
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

// Looks at the window's own bit only; a control in a disabled parent still reports TRUE.
VT_EXPORT BOOL IsWindowEnabled(HWND hwnd)
{
    auto w = findWindow(hwnd);
    return w && w->alive() && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- menus (storage only) -----------------------------------------------------------

namespace vtsys::core {
// idOrMenu is a control id for a child and a menu handle otherwise, so the style has to be checked
// before the field is read as a menu. GetMenu() and SetMenu() refuse children for the same reason.
bool hasMenuBar(const Window& w)
{
    return !w.isChild() && w.idOrMenu != 0;
}
} // namespace vtsys::core

VT_EXPORT BOOL SetMenu(HWND hwnd, HMENU menu)
{
    auto w = findWindow(hwnd);
    if (!w || w->isChild() || w->state.load() == WindowState::Destroyed)
        return FALSE;
    const bool hadMenu = w->idOrMenu != 0;
    w->idOrMenu = reinterpret_cast<UINT_PTR>(menu);
    backend::current().menuChanged(hwnd);
    // Replacing one menu with another leaves the client area as it is. Only adding the first menu
    // or removing the last one sends WM_SIZE.
    if (hadMenu != (menu != nullptr)) {
        // The client area changes with the menu bar.
        RECT rc;
        GetClientRect(hwnd, &rc);
        SendMessage(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
    }
    return TRUE;
}

VT_EXPORT HMENU GetMenu(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w || w->isChild())
        return nullptr;
    return reinterpret_cast<HMENU>(w->idOrMenu);
}

VT_EXPORT BOOL DrawMenuBar(HWND hwnd)
{
    if (auto w = findWindow(hwnd)) {
        backend::current().menuChanged(hwnd);
        return TRUE;
    }
    return FALSE;
}
