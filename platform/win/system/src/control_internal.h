// Shared pieces of the standard controls: per-window state kept in the
// first slot of the extra window bytes, notifications to the parent and
// the registration of the control classes.
#pragma once

#include "vtsys/winctrl.h"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace vtsys::controls {

// Registers "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"
// and the dialog class "#32770" as global classes, once per process.  Every
// entry point that creates a dialog calls it; the window core calls it
// before looking up a class by name.
void registerStandardClasses();

// Extra window bytes every control class reserves: one pointer to the
// control's state, owned by the window and freed at WM_NCDESTROY.
constexpr int kControlExtraBytes = sizeof(void*);

template<typename State> State* stateOf(HWND hwnd)
{
    return reinterpret_cast<State*>(GetWindowLongPtr(hwnd, 0));
}

template<typename State> void attachState(HWND hwnd, State* state)
{
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
}

template<typename State> void freeState(HWND hwnd)
{
    delete stateOf<State>(hwnd);
    SetWindowLongPtr(hwnd, 0, 0);
}

// Controls are drawn by the display backend from their state; their own
// WM_PAINT only validates the update region so that it stops coming.
inline void validatePaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
}

// What a control's handler answers a message: the result, or none for a
// message it leaves (after what it did, if anything) to DefWindowProc.
using Answer = std::optional<LRESULT>;

// The life of a control's state, the same for every class: made at
// WM_NCCREATE (from the CREATESTRUCT when State is built from one), freed
// at WM_NCDESTROY.  Messages that come while there is no state go to
// DefWindowProc; WM_PAINT only validates; every other message goes to
// `handle(hwnd, state, msg, wParam, lParam)`, and to DefWindowProc when
// the handler answers none.  The class's own messages (WM_USER up) take
// addresses in their parameters, so from another process they are answered
// 0 unread.  A class whose procedure is no more than this one defines it as
// `extern const WNDPROC nameProc = controlProc<State, handler>;`.
template<typename State, auto handle> LRESULT controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if constexpr (std::is_constructible_v<State, const CREATESTRUCT*>)
            attachState(hwnd, new State(reinterpret_cast<const CREATESTRUCT*>(lParam)));
        else
            attachState(hwnd, new State);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    State* state = stateOf<State>(hwnd);
    if (!state)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg >= WM_USER && vtsysMessageSenderProcess() != 0)
        return 0;
    switch (msg) {
    case WM_NCDESTROY:
        freeState<State>(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        validatePaint(hwnd);
        return 0;
    default:
        if (const Answer answer = handle(hwnd, state, msg, wParam, lParam))
            return *answer;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

inline DWORD styleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

// WM_COMMAND(MAKEWPARAM(id, code), control) to the control's parent.
inline void notifyParent(HWND control, int code)
{
    HWND parent = GetParent(control);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// WM_NOTIFY with a bare NMHDR of `code` to the control's parent: the
// parent's answer, 0 without a parent.
inline LRESULT notifyParentBare(HWND control, UINT code)
{
    HWND parent = GetParent(control);
    if (!parent)
        return 0;
    NMHDR nm {};
    nm.hwndFrom = control;
    nm.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    nm.code = code;
    return SendMessage(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Whether the control lives on with the same state: a parent told of a
// change may have destroyed it.
template<typename State> bool stillThere(HWND hwnd, const State* s)
{
    return IsWindow(hwnd) && stateOf<State>(hwnd) == s;
}

// Tells the control's parent of a key pressed on it (TCN_KEYDOWN,
// TVN_KEYDOWN: a KeyDown record of the header, the key and WM_KEYDOWN's
// flags).  Whether the control is to act on the key: it lives on with the
// same state and is enabled.
template<typename KeyDown, typename State>
bool notifyKeyDown(HWND hwnd, const State* s, UINT code, WPARAM vk, LPARAM flags)
{
    KeyDown nm {};
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    nm.hdr.code = code;
    nm.wVKey = static_cast<WORD>(vk);
    nm.flags = static_cast<UINT>(flags);
    if (HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    return stillThere(hwnd, s) && IsWindowEnabled(hwnd);
}

// Copies text into a caller's buffer of `size` bytes (WM_GETTEXT rules):
// returns the number of characters copied, without the terminating zero.
int copyOut(const std::string& text, char* buffer, size_t size);

bool hasClass(HWND hwnd, const char* className);

// A control's window context with its font selected (the default GUI font
// while it has none), for measuring text; released at the end of its life.
class MeasureDC {
public:
    MeasureDC(HWND hwnd, HFONT font);
    ~MeasureDC();
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    // False when the window gave no context: nothing can be measured.
    explicit operator bool() const { return m_dc != nullptr; }
    // The font's height in pixels, 0 when it cannot be measured.
    int fontHeight() const;
    // The width of text in pixels, 0 when it cannot be measured.
    int textWidth(const std::string& text) const;

private:
    HWND m_hwnd;
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

// The answer to a control's "set image list" message (tabs, tree views):
// the control keeps the new list and answers the one it had.
inline LRESULT exchangeImageList(HANDLE& kept, LPARAM lParam)
{
    return reinterpret_cast<LRESULT>(std::exchange(kept, reinterpret_cast<HANDLE>(lParam)));
}

// Window procedures of the classes.
extern const WNDPROC buttonProc;
LRESULT staticProc(HWND, UINT, WPARAM, LPARAM);
extern const WNDPROC editProc;
LRESULT codeEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT listBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT comboBoxProc(HWND, UINT, WPARAM, LPARAM);
extern const WNDPROC scrollBarProc;
LRESULT dialogClassProc(HWND, UINT, WPARAM, LPARAM);
extern const WNDPROC upDownProc;
extern const WNDPROC tabControlProc;
extern const WNDPROC tooltipProc;
extern const WNDPROC treeViewProc;

// Fills a list (LB_DIR) or combo box (CB_DIR) from a path pattern by
// sending `addMessage` with each name; returns the index of the last name
// added, or -1 when the folder cannot be read.
LRESULT addDirectoryEntries(HWND box, UINT addMessage, UINT attributes, const char* pattern);

} // namespace vtsys::controls
