// Focus, activation, capture, key state, the cursor, and the synthetic
// mouse and keyboard input of the harness.
#include "backend.h"
#include "vtsys/harness.h"
#include "wincore.h"
#include "vtbase/text.h"
#include "vtsys/winctrl.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vtsys::core {

namespace {

// Keeps which window has the focus, the activation and the capture as window ids, and turns
// harness calls into posted mouse and key messages. Focus, activation and capture changes store
// the new id first and then send their notifications, whose handlers may change it again, so the
// setters re-check it between steps. Keys have two states: the async table changes when input is
// injected, and a queue's own table when noteKeyRetrieved sees the message. The input lock guards
// the async keys, the cursor fields and the cursor and icon ids.
std::atomic<uint32_t> g_focus {0};
std::atomic<uint32_t> g_active {0};
std::atomic<uint32_t> g_capture {0};
// Not recursive: a function that holds it must not call another one here that takes it, such as
// asyncDown from within setAsync.
std::mutex g_inputLock;
BYTE g_asyncKeys[256] {};
POINT g_cursorPos {0, 0};
HCURSOR g_cursor = nullptr;
int g_cursorShowCount = 0;

// Id 0 stands for no window in the state above. A window already marked Destroyed is filtered out
// here, so the getters answer null for it even while its id is still stored.
WindowPtr liveWindowId(uint32_t id)
{
    auto w = findWindowId(id);
    return w && w->state.load() != WindowState::Destroyed ? w : nullptr;
}

// Climbs from id through parents as long as the window is a child. An owned top-level window
// therefore does not count as part of its owner's subtree.
bool inSubtree(uint32_t root, uint32_t id)
{
    for (auto w = findWindowId(id); w; w = w->isChild() ? findWindowId(w->parent) : nullptr)
        if (w->id == root)
            return true;
    return false;
}

// The window to activate when the active one goes away: its owner when
// that can take it, else the topmost other visible, enabled top-level
// window of the thread.
HWND nextToActivate(const Window& gone)
{
    if (auto o = liveWindowId(gone.owner); o && o->alive() && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
        return o->hwnd();
    for (uint32_t c : desktop()->children) {
        auto w = liveWindowId(c);
        if (!w || w->id == gone.id || !w->alive() || w->messageOnly || w->threadId != gone.threadId)
            continue;
        // Windows owned by the one that goes away are passed over, as are hidden and disabled
        // ones.
        if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) || w->owner == gone.id)
            continue;
        return w->hwnd();
    }
    return nullptr;
}

} // namespace

// Works on the stored ids, and gives up focus and capture held by descendants as well as by w
// itself. This comes before the activation moves on, so the next window's handlers do not find
// either still inside w.
void windowGoingAway(Window& w)
{
    if (const uint32_t f = g_focus.load(); f && inSubtree(w.id, f))
        SetFocus(nullptr);
    if (const uint32_t c = g_capture.load(); c && inSubtree(w.id, c))
        ReleaseCapture();
    if (g_active.load() == w.id) {
        HWND next = nextToActivate(w);
        if (next)
            SetActiveWindow(next);
        else
            SetActiveWindow(nullptr);
    }
}

// Unlike windowGoingAway, a hidden window stays active when no other window can take over, because
// it still exists.
void activateAfterHide(Window& w)
{
    if (g_active.load() != w.id)
        return;
    if (HWND next = nextToActivate(w))
        SetActiveWindow(next);
}

// Brings the queue's key table up to date with the message being retrieved, so GetKeyState answers
// as of that message and not as of input still waiting in the queue. A double click counts as a
// press, since it stands in place of the second button-down.
void noteKeyRetrieved(ThreadQueue& q, const MSG& msg)
{
    auto press = [&](UINT vk, bool down) {
        BYTE& s = q.keyState[vk & 0xff];
        if (down) {
            // Auto-repeat sends further key-downs without a release, and those must not flip the
            // toggle. From 0x00 a press gives 0x81, a repeat leaves 0x81, the release gives 0x01,
            // and the next press and release give 0x80 and 0x00.
            if (!(s & 0x80))
                s ^= 0x01; // toggles on each press
            s |= 0x80;
        } else {
            s &= static_cast<BYTE>(~0x80);
        }
    };
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        press(static_cast<UINT>(msg.wParam), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        press(static_cast<UINT>(msg.wParam), false);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        press(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        press(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        press(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        press(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        press(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        press(VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

} // namespace vtsys::core

using namespace vtsys;
using namespace vtsys::core;

// ---- focus and activation --------------------------------------------------------

VT_EXPORT HWND GetFocus(void)
{
    auto w = liveWindowId(g_focus.load());
    return w ? w->hwnd() : nullptr;
}

// Returns the window that had the focus on entry, or null when hwnd is refused: it must be a live
// window of the calling thread other than the desktop. A null hwnd clears the focus and never
// activates anything, which lets SetActiveWindow call back here without endless recursion.
VT_EXPORT HWND SetFocus(HWND hwnd)
{
    // Taken before the activation below, whose handlers may move the focus; the caller is owed the
    // holder from before the call.
    const HWND before = GetFocus();
    WindowPtr w;
    if (hwnd) {
        w = findWindow(hwnd);
        if (!w || w->state.load() == WindowState::Destroyed || w->isDesktop || w->threadId != GetCurrentThreadId())
            return nullptr;
        HWND root = GetAncestor(hwnd, GA_ROOT);
        // The root must be active before the focus moves in, since SetActiveWindow takes the focus
        // away from a window outside the active one. Message-only windows take the focus without
        // activation.
        if (root && root != GetActiveWindow() && !w->messageOnly) {
            SetActiveWindow(root);
            // The activation handlers may have destroyed the window.
            if (!IsWindow(hwnd))
                return nullptr;
        }
    }
    // Read again because the activation may have cleared the focus or already set it to hwnd. In
    // the latter case the messages have been sent and must not be repeated.
    const HWND old = GetFocus();
    if (old == hwnd)
        return before;
    // Stored before WM_KILLFOCUS goes out, so a handler that calls GetFocus sees the new holder.
    g_focus = idOf(hwnd);
    if (old)
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // If the WM_KILLFOCUS handler moved the focus elsewhere or destroyed hwnd, a WM_SETFOCUS now
    // would tell the window something no longer true.
    if (hwnd && g_focus.load() == idOf(hwnd) && IsWindow(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    // Reports the focus as it stands after the handlers, which may not be hwnd.
    backend::current().focusChanged(GetFocus());
    return before;
}

VT_EXPORT HWND GetActiveWindow(void)
{
    auto w = liveWindowId(g_active.load());
    return w ? w->hwnd() : nullptr;
}

// Activates the top-level window that holds hwnd, or clears the activation for null. Returns the
// previously active window; null can also mean that the window was refused.
VT_EXPORT HWND SetActiveWindow(HWND hwnd)
{
    WindowPtr w;
    if (hwnd) {
        hwnd = GetAncestor(hwnd, GA_ROOT);
        w = findWindow(hwnd);
        if (!w || w->state.load() == WindowState::Destroyed || w->isDesktop)
            return nullptr;
    }
    const HWND old = GetActiveWindow();
    if (old == hwnd)
        return old;
    // Set before the messages, so that GetActiveWindow in their handlers gives the new window and
    // a nested call for the same window ends at the test above.
    g_active = idOf(hwnd);
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
    }
    // The deactivation handlers may have activated another window or destroyed this one; then the
    // activation messages are left out.
    if (hwnd && g_active.load() == idOf(hwnd) && IsWindow(hwnd)) {
        if (auto o = findWindowId(w->owner))
            o->lastActivePopup = hwnd;
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    }
    // The focus stays only inside the active window.
    if (HWND f = GetFocus(); f && GetAncestor(f, GA_ROOT) != GetActiveWindow())
        SetFocus(nullptr);
    backend::current().windowActivated(GetActiveWindow());
    return old;
}

VT_EXPORT BOOL SetForegroundWindow(HWND hwnd)
{
    if (!findWindow(hwnd))
        return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

// There is no separate foreground state: the foreground window is the active one, and null when
// none is active.
VT_EXPORT HWND GetForegroundWindow(void)
{
    return GetActiveWindow();
}

// ---- capture ------------------------------------------------------------------------

VT_EXPORT HWND GetCapture(void)
{
    auto w = liveWindowId(g_capture.load());
    return w ? w->hwnd() : nullptr;
}

// Returns the previous holder. An unknown or destroyed window leaves the capture where it was, and
// taking it again for the same window sends no message.
VT_EXPORT HWND SetCapture(HWND hwnd)
{
    const HWND old = GetCapture();
    auto w = findWindow(hwnd);
    if (!w || w->state.load() == WindowState::Destroyed)
        return old;
    g_capture = w->id;
    if (old && old != hwnd)
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

VT_EXPORT BOOL ReleaseCapture(void)
{
    const HWND old = GetCapture();
    // Cleared before the message goes out: a handler that calls ReleaseCapture again then finds no
    // holder, and the notification is not repeated.
    g_capture = 0;
    if (old)
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// ---- key state ------------------------------------------------------------------------

VT_EXPORT SHORT GetKeyState(int virtualKey)
{
    const BYTE s = currentQueue().keyState[virtualKey & 0xff];
    // The down bit is spread over the high bits so that a held key reads negative. State 0x81
    // (down and toggled) gives 0xFF81, which is -127; 0x01 (up but toggled) gives 1.
    return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

// Sees injected input at once, even while its message still waits in a queue. Only the down bit is
// reported: -32768 when held, else 0.
VT_EXPORT SHORT GetAsyncKeyState(int virtualKey)
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    return (g_asyncKeys[virtualKey & 0xff] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

// Copies the calling thread's table, so the buffer must have room for 256 bytes.
VT_EXPORT BOOL GetKeyboardState(PBYTE state)
{
    if (!state)
        return FALSE;
    const ThreadQueue& q = currentQueue();
    for (int i = 0; i < 256; ++i)
        state[i] = q.keyState[i];
    return TRUE;
}

// ---- cursor -------------------------------------------------------------------------------

VT_EXPORT HCURSOR SetCursor(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    // Called with the input lock held, so the backend must not call back into functions that take
    // it, such as GetCursor or GetCursorPos.
    backend::current().cursorChanged(cursor);
    return old;
}

VT_EXPORT HCURSOR GetCursor(void)
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    return g_cursor;
}

namespace {

// Cursors and icons are ids: the system ones map from their resource id,
// those of modules get one id per (module, name).
uint32_t resourceHandle(HINSTANCE instance, LPCSTR name, uint32_t systemBase)
{
    if (!name)
        return 0;
    // Such a name is a number below 0x10000, so the bits do not overlap the base. Name 32512
    // (0x7F00) gives 0x7F007F00 as a cursor and 0x7F107F00 as an icon.
    if (!instance && IS_INTRESOURCE(name))
        return systemBase | static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
    // Allocated once and never freed, so it can still be used while static objects are being
    // destroyed.
    static std::map<std::pair<uint32_t, std::string>, uint32_t>* ids
        = new std::map<std::pair<uint32_t, std::string>, uint32_t>;
    // Counts up below the system range: 0xFFFFFF ids fit before 0x7F000000 is reached. The lock
    // below guards it together with the map.
    static uint32_t next = 0x7E000001;
    std::lock_guard<std::mutex> lock(g_inputLock);
    auto key = std::make_pair(idOf(instance), nameKey(name));
    auto it = ids->find(key);
    if (it != ids->end())
        return it->second;
    return (*ids)[key] = next++;
}

} // namespace

VT_EXPORT HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    return vtHandleFromId<HCURSOR>(resourceHandle(instance, name, 0x7F000000));
}

VT_EXPORT HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    return vtHandleFromId<HICON>(resourceHandle(instance, name, 0x7F100000));
}

namespace {

// A registered picture with its own copy of the rows.
struct CursorPicture {
    // Its rows member points into rowPointers, whose entries point into rows. The object stays on
    // the heap and its vectors stay unchanged after registration, or those pointers would dangle.
    VtCursorImage image {};
    std::vector<std::string> rows;
    std::vector<const char*> rowPointers;
};

// Guarded by a lock of their own: the screen asks for a picture while
// SetCursor holds the input lock.
std::mutex g_pictureLock;

// The caller must hold g_pictureLock for as long as it uses the map.
std::map<uint32_t, std::unique_ptr<CursorPicture>>& cursorPictures()
{
    static auto* pictures = new std::map<uint32_t, std::unique_ptr<CursorPicture>>;
    return *pictures;
}

} // namespace

VT_EXPORT BOOL vtsysRegisterCursorImage(HINSTANCE module, LPCSTR name, const VtCursorImage* image)
{
    // The system's own cursors keep their shapes.
    if (!module && IS_INTRESOURCE(name))
        return FALSE;
    // The hot spot must lie inside the picture: with a width of 32, hotX may be 0 to 31.
    if (!name || !image || !image->rows || image->width < 1 || image->width > 64 || image->height < 1
        || image->height > 64 || image->hotX < 0 || image->hotX >= image->width || image->hotY < 0
        || image->hotY >= image->height)
        return FALSE;
    // Built apart from the map, so a bad row further down refuses the picture without leaving a
    // half-filled entry.
    auto picture = std::make_unique<CursorPicture>();
    for (int y = 0; y < image->height; ++y) {
        const char* row = image->rows[y];
        if (!row || std::strlen(row) != static_cast<size_t>(image->width))
            return FALSE;
        picture->rows.emplace_back(row);
    }
    // Done only once all rows are in place: a growing vector moves its strings, and the characters
    // of a short string lie inside the string object itself.
    for (const std::string& row : picture->rows)
        picture->rowPointers.push_back(row.c_str());
    picture->image = *image;
    picture->image.rows = picture->rowPointers.data();
    // Uses the same base as LoadCursor, so the picture belongs to the handle LoadCursor returns
    // for this name. It must come before the picture lock: resourceHandle takes the input lock,
    // and SetCursor already takes the two in the order input, then picture. The reverse order
    // could deadlock.
    const uint32_t id = resourceHandle(module, name, 0x7F000000);
    std::lock_guard<std::mutex> lock(g_pictureLock);
    // A cursor keeps its first picture (the screen may be showing it): the
    // same picture again is taken, another one refused.
    auto& slot = cursorPictures()[id];
    if (slot) {
        const VtCursorImage& had = slot->image;
        // Compares the text of the rows and not their addresses, so a caller may pass the same
        // picture from another buffer.
        return had.width == image->width && had.height == image->height && had.hotX == image->hotX
                && had.hotY == image->hotY && slot->rows == picture->rows
            ? TRUE
            : FALSE;
    }
    slot = std::move(picture);
    return TRUE;
}

// The pointer remains good after the lock is released, because registered pictures are neither
// replaced nor removed.
VT_EXPORT const VtCursorImage* vtsysCursorImage(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(g_pictureLock);
    auto it = cursorPictures().find(vtHandleId(cursor));
    return it == cursorPictures().end() ? nullptr : &it->second->image;
}

// A handle is just an id that stays in the table, so there is nothing to free, and loading the
// same name again gives the same handle.
VT_EXPORT BOOL DestroyCursor(HCURSOR)
{
    return TRUE;
}
VT_EXPORT BOOL DestroyIcon(HICON)
{
    return TRUE;
}

// Returns the new count, which starts at 0: a first hide gives -1, and the matching show brings it
// back to 0.
VT_EXPORT int ShowCursor(BOOL show)
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    g_cursorShowCount += show ? 1 : -1;
    return g_cursorShowCount;
}

VT_EXPORT BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> lock(g_inputLock);
    *point = g_cursorPos;
    return TRUE;
}

VT_EXPORT BOOL SetCursorPos(int x, int y)
{
    const ScreenSize s = screenSize();
    std::lock_guard<std::mutex> lock(g_inputLock);
    // Keeps the point on the screen: at a width of 800, x = 900 becomes 799 and x = -5 becomes 0.
    // The screen must measure at least 1 by 1, since clamp needs its lower bound not above the
    // upper.
    g_cursorPos = POINT {std::clamp(x, 0, s.width - 1), std::clamp(y, 0, s.height - 1)};
    return TRUE;
}

VT_EXPORT BOOL ClipCursor(const RECT*)
{
    return TRUE;
}

namespace {
std::atomic<unsigned> g_beeps {0};
} // namespace

VT_EXPORT BOOL MessageBeep(UINT type)
{
    ++g_beeps;
    backend::current().beep(type);
    return TRUE;
}

VT_EXPORT BOOL FlashWindow(HWND hwnd, BOOL invert)
{
    backend::current().flash(hwnd, invert != FALSE);
    return GetActiveWindow() == hwnd ? TRUE : FALSE;
}

// ---- synthetic input --------------------------------------------------------------------------

namespace vtsys::harness {

unsigned beepCount()
{
    return g_beeps.load();
}

void clearBeeps()
{
    g_beeps = 0;
}

// Decides what a press does to the activation, and returns whether the press itself is still to be
// delivered to target.
bool mouseActivate(HWND target, int hitTest, UINT message)
{
    if (!IsWindow(target))
        return false;
    HWND root = GetAncestor(target, GA_ROOT);
    if (!root)
        root = target;
    // A window that a modal dialog disabled takes no part in activation.
    if (!IsWindowEnabled(root))
        return true;
    // A child window hears of every press (an MDI child activates itself
    // there); a top-level window only when it is not the active one.
    LRESULT answer = MA_ACTIVATE;
    const bool child = (GetWindowLong(target, GWL_STYLE) & WS_CHILD) != 0;
    if (child || root != GetActiveWindow())
        answer = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
            MAKELPARAM(static_cast<WORD>(hitTest), static_cast<WORD>(message)));
    // The answer settles two things separately. MA_ACTIVATE activates and delivers, MA_NOACTIVATE
    // only delivers, MA_ACTIVATEANDEAT only activates, and MA_NOACTIVATEANDEAT does neither.
    const bool activate = answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT;
    // Everything is tested again because the handler may have destroyed or disabled the root, or
    // activated it itself.
    if (activate && IsWindow(root) && root != GetActiveWindow() && IsWindowEnabled(root))
        SetActiveWindow(root);
    return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

namespace {

bool asyncDown(UINT vk)
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    return (g_asyncKeys[vk & 0xff] & 0x80) != 0;
}

void setAsync(UINT vk, bool down)
{
    std::lock_guard<std::mutex> lock(g_inputLock);
    BYTE& s = g_asyncKeys[vk & 0xff];
    s = down ? static_cast<BYTE>(s | 0x80) : static_cast<BYTE>(s & ~0x80);
}

UINT genericKey(UINT vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

UINT sideKey(UINT vk)
{
    switch (vk) {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return VK_LCONTROL;
    case VK_MENU:
        return VK_LMENU;
    default:
        return vk;
    }
}

// Keys go to the focus window, else the active window, else the thread.
void postKey(UINT msg, UINT vk, LPARAM lParam, bool noTranslate)
{
    HWND target = GetFocus();
    if (!target)
        target = GetActiveWindow();
    auto w = findWindow(target);
    const DWORD tid = w ? w->threadId : GetCurrentThreadId();
    // With no target the message goes to the calling thread with a null window.
    postToThread(tid, w ? target : nullptr, msg, vk, lParam, noTranslate);
}

// Updates the async table and posts one key message. The message carries the generic code:
// VK_RSHIFT is posted as VK_SHIFT.
void keyEvent(UINT virtualKey, bool down, bool noTranslate)
{
    const UINT vk = genericKey(virtualKey & 0xff);
    // Must be read before setAsync below, or every press would look like a repeat.
    const bool wasDown = asyncDown(vk);
    // For Alt itself the new state counts, as the table still holds the old one.
    const bool altDown = vk == VK_MENU ? down : asyncDown(VK_MENU);
    const bool ctrlDown = asyncDown(VK_CONTROL);
    setAsync(vk, down);
    // Both codes are kept: VK_SHIFT also marks VK_LSHIFT, and VK_RSHIFT also marks VK_SHIFT. For
    // other keys this sets the same entry twice.
    setAsync(virtualKey == vk ? sideKey(vk) : virtualKey, down);
    // The low word is a repeat count of 1; bit 29 says Alt is down, bit 30 that the key was down
    // before, bit 31 that it is being released. A first press gives 0x00000001, a repeat
    // 0x40000001, a release 0xC0000001, and a press with Alt held 0x20000001.
    LPARAM lParam = 1;
    if (altDown)
        lParam |= 1L << 29;
    if (!down || wasDown)
        lParam |= 1L << 30;
    if (!down)
        lParam |= static_cast<LPARAM>(1UL << 31);
    // Alt with Ctrl gives ordinary key messages. The last term is needed for the release of Alt,
    // where altDown is already false but WM_SYSKEYUP is still due.
    const bool sys = (altDown && !ctrlDown) || vk == VK_F10 || (vk == VK_MENU && !ctrlDown);
    const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    postKey(msg, vk, lParam, noTranslate);
}

WPARAM mouseKeys()
{
    WPARAM k = 0;
    if (asyncDown(VK_LBUTTON))
        k |= MK_LBUTTON;
    if (asyncDown(VK_RBUTTON))
        k |= MK_RBUTTON;
    if (asyncDown(VK_MBUTTON))
        k |= MK_MBUTTON;
    if (asyncDown(VK_SHIFT))
        k |= MK_SHIFT;
    if (asyncDown(VK_CONTROL))
        k |= MK_CONTROL;
    return k;
}

// The window under a point given in the client coordinates of `window`:
// the deepest visible, enabled descendant (the capture window takes all).
HWND targetAt(HWND window, POINT screen)
{
    if (HWND cap = GetCapture())
        return cap;
    auto w = findWindow(window);
    if (!w || !w->alive())
        return nullptr;
    HWND cur = window;
    for (;;) {
        POINT client = screen;
        ScreenToClient(cur, &client);
        HWND next = nullptr;
        auto cw = findWindow(cur);
        // The first child in the list that contains the point wins, and the search goes on inside
        // it. Hidden and disabled children are passed over, so a click on one falls to a sibling
        // beneath it or to the parent.
        for (uint32_t c : cw->children) {
            auto child = findWindowId(c);
            if (!child || !child->alive() || !(child->style & WS_VISIBLE) || (child->style & WS_DISABLED))
                continue;
            // A group box only frames its controls: a click in it goes to
            // the control under it, or to the window it stands in.
            if (child->cls && vtbase::equalNoCase(child->cls->name, "BUTTON") && (child->style & 0x0F) == BS_GROUPBOX)
                continue;
            const RECT r = screenRect(*child);
            if (PtInRect(&r, screen)) {
                next = child->hwnd();
                break;
            }
        }
        if (!next)
            return cur;
        cur = next;
    }
}

// Takes client coordinates of window, but the message may go to a descendant or to the capture
// window, in that window's own coordinates.
void postMouse(HWND window, int x, int y, UINT msg, WPARAM extraKeys)
{
    POINT screen {x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    HWND target = targetAt(window, screen);
    auto w = findWindow(target);
    if (!w || (!GetCapture() && (w->style & WS_DISABLED)))
        return;
    // Moves and captured input skip the activation step. A false answer means the press was eaten.
    if (msg != WM_MOUSEMOVE && !GetCapture() && !vtsys::harness::mouseActivate(target, HTCLIENT, msg))
        return;
    // Converted after mouseActivate, whose handlers may have moved the target.
    POINT client = screen;
    ScreenToClient(target, &client);
    // Under capture the point may lie left of or above the target: x = -5 travels as 0xFFFB, so
    // the receiver must read each half as a signed 16-bit value.
    postToThread(w->threadId, target, msg, mouseKeys() | extraKeys,
        MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

// The four tables share one index: 0 left, 1 right, 2 middle. buttonIndex takes any other number
// for the left button.
const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
const UINT kDbl[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
const UINT kVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

int buttonIndex(int button)
{
    return (button >= 0 && button <= 2) ? button : 0;
}

} // namespace

void mouseMove(HWND window, int x, int y, WPARAM keys)
{
    postMouse(window, x, y, WM_MOUSEMOVE, keys);
}

void mouseDown(HWND window, int x, int y, int button)
{
    const int b = buttonIndex(button);
    // Set before posting, because postMouse builds the key flags from the async table and a
    // button-down must include its own button. mouseUp clears it first for the same reason.
    setAsync(kVk[b], true);
    postMouse(window, x, y, kDown[b], 0);
}

void mouseUp(HWND window, int x, int y, int button)
{
    const int b = buttonIndex(button);
    setAsync(kVk[b], false);
    postMouse(window, x, y, kUp[b], 0);
}

// Both messages are posted, so the target of the release is chosen without waiting for the window
// to handle the press.
void click(HWND window, int x, int y, int button)
{
    mouseDown(window, x, y, button);
    mouseUp(window, x, y, button);
}

void doubleClick(HWND window, int x, int y, int button)
{
    const int b = buttonIndex(button);
    click(window, x, y, button);
    POINT screen {x, y};
    ClientToScreen(window, &screen);
    // Looked up after the first click, which may have changed the activation or the windows under
    // the point.
    auto target = findWindow(targetAt(window, screen));
    const bool dbl = target && (target->cls->style & CS_DBLCLKS);
    setAsync(kVk[b], true);
    // A window class without CS_DBLCLKS gets a second plain button-down, giving down, up, down,
    // up.
    postMouse(window, x, y, dbl ? kDbl[b] : kDown[b], 0);
    mouseUp(window, x, y, button);
}

void keyDown(UINT virtualKey)
{
    keyEvent(virtualKey, true, false);
}
void keyUp(UINT virtualKey)
{
    keyEvent(virtualKey, false, false);
}

// Posts for each character what a US keyboard would produce: 'A' becomes Shift down, key down,
// WM_CHAR 'A', key up, Shift up.
void typeText(const std::string& text)
{
    for (unsigned char c : text) {
        UINT vk = 0;
        bool shift = false;
        if (c >= 'a' && c <= 'z') {
            // The key code of a letter is its capital: 'a' (0x61) gives 0x41.
            vk = c - 'a' + 'A';
        } else if (c >= 'A' && c <= 'Z') {
            vk = c;
            shift = true;
        } else if (c >= '0' && c <= '9') {
            vk = c;
        } else {
            // Each string runs parallel to its key table below, so a character added to one needs
            // an entry at the same place in the other.
            static const char* const plain = " \r\n\t;=,-./`[\\]'";
            static const char* const shifted = ":+<_>?~{|}\"";
            static const UINT plainVk[] = {VK_SPACE, VK_RETURN, VK_RETURN, VK_TAB, VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA,
                VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7};
            static const UINT shiftedVk[] = {VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2,
                VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7};
            static const char digitsShifted[] = ")!@#$%^&*(";
            // strchr also finds the terminating null: c = 0 would match at index 15 of plain, one
            // past the last entry of plainVk.
            if (c != 0) {
                if (const char* p = std::strchr(plain, c)) {
                    vk = plainVk[p - plain];
                } else if (const char* s = std::strchr(shifted, c)) {
                    vk = shiftedVk[s - shifted];
                    shift = true;
                } else if (const char* d = std::strchr(digitsShifted, c)) {
                    // The place in the string is the digit: '!' is at 1 and gives '1', ')' is at 0
                    // and gives '0'.
                    vk = static_cast<UINT>('0' + (d - digitsShifted));
                    shift = true;
                }
            }
        }
        // The Return key yields a carriage return, so a newline in the text is typed as one.
        const WPARAM ch = c == '\n' ? '\r' : c;
        if (!vk) {
            // No key for it (bytes of multi-byte characters): the character alone.
            HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
            auto w = findWindow(target);
            postToThread(w ? w->threadId : GetCurrentThreadId(), w ? target : nullptr, WM_CHAR, ch, 1);
            continue;
        }
        // A Shift that the caller already holds is neither pressed again nor released afterwards.
        const bool shiftWasDown = asyncDown(VK_SHIFT);
        if (shift && !shiftWasDown)
            keyEvent(VK_SHIFT, true, true);
        // The last argument marks the key as not to be translated: the character is posted below,
        // and a translated key-down would enter it twice.
        keyEvent(vk, true, true);
        HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
        auto w = findWindow(target);
        postToThread(w ? w->threadId : GetCurrentThreadId(), w ? target : nullptr, WM_CHAR, ch, 1);
        keyEvent(vk, false, true);
        if (shift && !shiftWasDown)
            keyEvent(VK_SHIFT, false, true);
    }
}

} // namespace vtsys::harness
