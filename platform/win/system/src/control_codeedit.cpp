// The "CODEEDIT" class: a multi-line edit control for program text (the
// macro editor).  It is the "EDIT" control with the styles a source editor
// needs always on (multi-line, Return and Tab go into the text, no length
// limit worth the name) and a caret that scrolls into view.  The screen
// shows it with line numbers and the caret's line marked; headless it is
// the same control, working on its text.
#include "control_internal.h"

#include "vtsys/wingdi.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace vtsys::controls {

namespace {

constexpr DWORD kAlwaysOn = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
constexpr int kTabColumns = 4;
constexpr const char* kCellProperty = "VtCodeEditCell";
constexpr const char* kOriginProperty = "VtCodeEditOrigin";
constexpr const char* kMarksProperty = "VtCodeEditMarks";
constexpr const char* kTabProperty = "VtCodeEditTab";
constexpr const char* kFontProperty = "VtCodeEditFont";

// Marks by 0-based line; owned by the window (freed with it).
using Marks = std::map<int, unsigned>;

Marks* marksOf(HWND hwnd, bool make)
{
    auto* marks = static_cast<Marks*>(GetProp(hwnd, kMarksProperty));
    if (!marks && make) {
        marks = new Marks;
        SetProp(hwnd, kMarksProperty, marks);
    }
    return marks;
}

int tabColumns(HWND hwnd)
{
    const auto set = static_cast<int>(reinterpret_cast<intptr_t>(GetProp(hwnd, kTabProperty)));
    return set >= 1 && set <= 8 ? set : kTabColumns;
}

struct Cell {
    int width = 8, height = 16, originX = 0;
};

Cell cellOf(HWND hwnd)
{
    Cell c;
    const auto packed = reinterpret_cast<uintptr_t>(GetProp(hwnd, kCellProperty));
    if (packed) {
        c.width = std::max(1, static_cast<int>(LOWORD(packed)));
        c.height = std::max(1, static_cast<int>(HIWORD(packed)));
    }
    c.originX = static_cast<int>(reinterpret_cast<intptr_t>(GetProp(hwnd, kOriginProperty)));
    return c;
}

// Lines that fit in the client area, at least one.
int visibleLines(HWND hwnd)
{
    RECT rc {};
    GetClientRect(hwnd, &rc);
    return std::max(1, static_cast<int>(rc.bottom - rc.top) / cellOf(hwnd).height);
}

// The text position under a point of the client area; tabs take the
// columns up to the next multiple of four, as the screen shows them.
size_t positionAt(HWND hwnd, int x, int y)
{
    const Cell c = cellOf(hwnd);
    const int lines = static_cast<int>(editProc(hwnd, EM_GETLINECOUNT, 0, 0));
    const int first = static_cast<int>(editProc(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0));
    const int line = std::clamp(first + std::max(0, y) / c.height, 0, std::max(0, lines - 1));
    const size_t start = static_cast<size_t>(editProc(hwnd, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    const size_t length = static_cast<size_t>(editProc(hwnd, EM_LINELENGTH, start, 0));
    const int length32 = GetWindowTextLength(hwnd);
    std::string text(static_cast<size_t>(length32) + 1, '\0');
    GetWindowText(hwnd, text.data(), length32 + 1);
    // Half a character decides between the two sides of it.
    const int wanted = (std::max(0, x - c.originX) + c.width / 2) / c.width;
    int column = 0;
    size_t at = start;
    while (at < start + length && at < text.size()) {
        const int tab = tabColumns(hwnd);
        const int next = text[at] == '\t' ? (column / tab + 1) * tab : column + 1;
        if (next > wanted)
            break;
        column = next;
        ++at;
        // A character of several bytes is one column.
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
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
    case CEM_SETCELLSIZE:
        SetProp(hwnd, kCellProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(wParam & 0xFFFFFFFF)));
        SetProp(hwnd, kOriginProperty, reinterpret_cast<HANDLE>(static_cast<intptr_t>(lParam)));
        return 0;
    case WM_LBUTTONDOWN: {
        editProc(hwnd, message, wParam, lParam);
        const size_t at = positionAt(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        editProc(hwnd, EM_SETSEL, at, static_cast<LPARAM>(at));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        const int delta = static_cast<short>(HIWORD(wParam));
        editProc(hwnd, EM_LINESCROLL, 0, -3 * delta / 120);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case CEM_SETLINEMARK: {
        const unsigned mask = LOWORD(lParam), bits = HIWORD(lParam) & mask;
        Marks* marks = marksOf(hwnd, bits != 0);
        if (!marks)
            return 0;
        const int line = static_cast<int>(wParam);
        const unsigned now = ((*marks)[line] & ~mask) | bits;
        if (now)
            (*marks)[line] = now;
        else
            marks->erase(line);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case CEM_GETLINEMARK: {
        const Marks* marks = marksOf(hwnd, false);
        if (!marks)
            return 0;
        const auto it = marks->find(static_cast<int>(wParam));
        return it == marks->end() ? 0 : static_cast<LRESULT>(it->second);
    }
    case CEM_CLEARMARKS:
        if (Marks* marks = marksOf(hwnd, false)) {
            for (auto it = marks->begin(); it != marks->end();)
                if ((it->second &= ~static_cast<unsigned>(wParam)) == 0)
                    it = marks->erase(it);
                else
                    ++it;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case CEM_SETTABWIDTH:
        if (wParam < 1 || wParam > 8)
            return FALSE;
        SetProp(hwnd, kTabProperty, reinterpret_cast<HANDLE>(static_cast<intptr_t>(wParam)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case CEM_GETTABWIDTH:
        return tabColumns(hwnd);
    case WM_SETFONT:
        // The font is the caller's; the control only shows its text in it.
        SetProp(hwnd, kFontProperty, reinterpret_cast<HANDLE>(wParam));
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(GetProp(hwnd, kFontProperty));
    case WM_NCDESTROY:
        RemoveProp(hwnd, kCellProperty);
        RemoveProp(hwnd, kOriginProperty);
        RemoveProp(hwnd, kTabProperty);
        RemoveProp(hwnd, kFontProperty);
        delete static_cast<Marks*>(RemoveProp(hwnd, kMarksProperty));
        break;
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
