// Shared pieces of the standard controls: per-window state kept in the
// first slot of the extra window bytes, notifications to the parent and
// the registration of the control classes.
#pragma once

#include "vtsys/winctrl.h"

#include <string>

namespace vtsys::controls {

// Registers "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"
// and the dialog class "#32770" as global classes, once per process.  Every
// entry point that creates a dialog calls it; the window core calls it
// before looking up a class by name.
void registerStandardClasses();

// Extra window bytes every control class reserves: one pointer to the
// control's state, owned by the window and freed at WM_NCDESTROY.
constexpr int kControlExtraBytes = sizeof(void*);

template <typename State>
State* stateOf(HWND hwnd)
{
    return reinterpret_cast<State*>(GetWindowLongPtr(hwnd, 0));
}

template <typename State>
void attachState(HWND hwnd, State* state)
{
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
}

template <typename State>
void freeState(HWND hwnd)
{
    delete stateOf<State>(hwnd);
    SetWindowLongPtr(hwnd, 0, 0);
}

inline DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// WM_COMMAND(MAKEWPARAM(id, code), control) to the control's parent.
inline void notifyParent(HWND control, int code)
{
    HWND parent = GetParent(control);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                    reinterpret_cast<LPARAM>(control));
}

// Copies text into a caller's buffer of `size` bytes (WM_GETTEXT rules):
// returns the number of characters copied, without the terminating zero.
int copyOut(const std::string& text, char* buffer, size_t size);

bool hasClass(HWND hwnd, const char* className);

// Window procedures of the classes.
LRESULT buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT listBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT comboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT scrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT dialogClassProc(HWND, UINT, WPARAM, LPARAM);

// Fills a list (LB_DIR) or combo box (CB_DIR) from a path pattern by
// sending `addMessage` with each name; returns the index of the last name
// added, or -1 when the folder cannot be read.
LRESULT addDirectoryEntries(HWND box, UINT addMessage, UINT attributes, const char* pattern);

} // namespace vtsys::controls
