// The "CODEEDIT" class: a multi-line edit control for program text (the
// macro editor).  It is the "EDIT" control with the styles a source editor
// needs always on (multi-line, Return and Tab go into the text, no length
// limit worth the name) and a caret that scrolls into view.  The screen
// shows it with line numbers and the caret's line marked; headless it is
// the same control, working on its text.
#include "control_internal.h"

#include "vtsys/wingdi.h"

#include <algorithm>

namespace vtsys::controls {

namespace {

constexpr DWORD kAlwaysOn = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL;

// Lines that fit in the client area, at least one.
int visibleLines(HWND hwnd)
{
    RECT rc {};
    GetClientRect(hwnd, &rc);
    int pitch = 16;
    if (HDC dc = GetDC(hwnd)) {
        TEXTMETRIC tm {};
        if (HFONT font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)))
            SelectObject(dc, font);
        if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0)
            pitch = tm.tmHeight;
        ReleaseDC(hwnd, dc);
    }
    return std::max(1, static_cast<int>(rc.bottom - rc.top) / pitch);
}

} // namespace

LRESULT codeEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | static_cast<LONG>(kAlwaysOn));
        break;
    case WM_CREATE: {
        const LRESULT result = editProc(hwnd, message, wParam, lParam);
        editProc(hwnd, EM_LIMITTEXT, 0, 0);
        return result;
    }
    case WM_GETDLGCODE:
        // Every key is the editor's, Tab and Return included.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case EM_SCROLLCARET: {
        DWORD start = 0, end = 0;
        editProc(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const int line = static_cast<int>(editProc(hwnd, EM_LINEFROMCHAR, end, 0));
        const int first = static_cast<int>(editProc(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0));
        const int shown = visibleLines(hwnd);
        int by = 0;
        if (line < first)
            by = line - first;
        else if (line >= first + shown)
            by = line - (first + shown) + 1;
        if (by != 0) {
            editProc(hwnd, EM_LINESCROLL, 0, by);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return TRUE;
    }
    case WM_KEYDOWN:
    case WM_CHAR: {
        // Typing keeps the caret in view, as a source editor does.
        const LRESULT result = editProc(hwnd, message, wParam, lParam);
        codeEditProc(hwnd, EM_SCROLLCARET, 0, 0);
        return result;
    }
    default:
        break;
    }
    return editProc(hwnd, message, wParam, lParam);
}

} // namespace vtsys::controls
