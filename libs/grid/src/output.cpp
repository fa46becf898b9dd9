// The output text window: a multi-line edit that keeps at most a given
// number of characters by dropping its oldest text.  Lengths and results
// are 16-bit values.
#include "ksgrid32.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr LONG kMaxStops = 100;
constexpr int kDlgCodeAll = 143; // arrows, tabs, all keys and characters, selection
// The dialog's user word keeps the edit control's own procedure.  Its place
// follows the message result and the dialog procedure, each a pointer wide:
// a fixed 8 would overwrite the dialog procedure of a 64-bit dialog.
constexpr int kDialogUserWord = DWLP_USER;

// One tab-stop table for every output window of the process.
std::vector<int>& tabStops()
{
    static std::vector<int> stops {30};
    return stops;
}

LONG textLength(HWND control)
{
    return static_cast<LONG>(SendMessage(control, WM_GETTEXTLENGTH, 0, 0));
}

// Drops the first n characters: selected and replaced by nothing.
void dropFront(HWND control, LONG n)
{
    if (n <= 0)
        return;
    SendMessage(control, EM_SETSEL, 0, n);
    SendMessage(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
}

void applyTabStops(HWND control)
{
    const std::vector<int>& stops = tabStops();
    SendMessage(control, EM_SETTABSTOPS, stops.size(), reinterpret_cast<LPARAM>(stops.data()));
}

LRESULT CALLBACK NewEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent(hwnd);
    const auto editProc = reinterpret_cast<WNDPROC>(parent ? GetWindowLongPtr(parent, kDialogUserWord) : 0);
    if (!editProc)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_GETDLGCODE)
        return kDlgCodeAll;
    if (msg == WM_DESTROY) {
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
        SetWindowLongPtr(parent, kDialogUserWord, 0);
    }
    return CallWindowProc(editProc, hwnd, msg, wParam, lParam);
}

} // namespace

VT_EXPORT HWND OutputCreate(HWND parent, int controlId, LPCSTR initialText)
{
    if (!parent)
        return nullptr;
    RECT rc {};
    GetClientRect(parent, &rc);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_MAXIMIZE | WS_BORDER | WS_HSCROLL | WS_VSCROLL | ES_WANTRETURN
        | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE;
    HWND control = CreateWindowEx(0, "EDIT", "", style, 0, 0, rc.right - rc.left, rc.bottom - rc.top, parent,
        reinterpret_cast<HMENU>(static_cast<intptr_t>(controlId)), nullptr, nullptr);
    if (!control)
        return nullptr;
    applyTabStops(control);
    if (initialText && *initialText) {
        SetWindowText(control, initialText);
        const LONG n = textLength(control);
        SendMessage(control, EM_SETSEL, n > 0 ? n - 1 : 0, n > 0 ? n - 1 : 0);
    }
    const LONG_PTR editProc = SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NewEditProc));
    SetWindowLongPtr(parent, kDialogUserWord, editProc);
    return control;
}

VT_EXPORT LONG OutputControl(HWND control, LONG code, LONG count, void* text)
{
    switch (code) {
    case OUTPUT_APPEND: {
        const char* add = static_cast<const char*>(text);
        if (!control || !add || !*add)
            return 0;
        // The window keeps at most count - 1 characters: the first
        // L + A - count + 1 go.  A text that alone reaches the limit leaves
        // only its own newest part, which is all that is ever inserted, so
        // a huge text costs one pass over it and no more.
        const LONG keep = std::max<LONG>(count - 1, 0);
        const size_t addLength = std::char_traits<char>::length(add);
        if (addLength >= static_cast<size_t>(keep)) {
            SetWindowText(control, add + (addLength - static_cast<size_t>(keep)));
            const LONG end = textLength(control);
            SendMessage(control, EM_SETSEL, end, end);
            return 0;
        }
        const LONG length = textLength(control);
        if (length + static_cast<LONG>(addLength) >= count)
            dropFront(control, length + static_cast<LONG>(addLength) - count + 1);
        const LONG end = textLength(control);
        SendMessage(control, EM_SETSEL, end, end);
        SendMessage(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(add));
        return 0;
    }
    case OUTPUT_CLEAR:
        if (control)
            SetWindowText(control, "");
        return 0;
    case OUTPUT_GETTEXT: {
        // The newest count - 1 characters and a zero; the window keeps its
        // whole text (a short buffer is the caller's limit, not the window's).
        char* buffer = static_cast<char*>(text);
        if (!control || !buffer || count <= 0)
            return 0;
        const LONG length = textLength(control);
        if (length == 0)
            return 0;
        std::string all(static_cast<size_t>(length) + 1, '\0');
        const int got = GetWindowText(control, all.data(), length + 1);
        all.resize(static_cast<size_t>(std::max(got, 0)));
        const size_t copied = std::min(all.size(), static_cast<size_t>(count - 1));
        std::memcpy(buffer, all.data() + (all.size() - copied), copied);
        buffer[copied] = '\0';
        return static_cast<LONG>(copied) & 0xFFFF;
    }
    case OUTPUT_LIMIT: {
        if (!control)
            return 0;
        const LONG length = textLength(control);
        if (length > count)
            dropFront(control, length - count + 1);
        return textLength(control) & 0xFFFF;
    }
    case OUTPUT_TABSTOPS: {
        const WORD* stops = static_cast<const WORD*>(text);
        if (!stops || count < 1 || count > kMaxStops)
            return 0;
        tabStops().assign(stops, stops + count);
        if (control) {
            applyTabStops(control);
            InvalidateRect(control, nullptr, TRUE);
        }
        return 0;
    }
    default:
        return 0;
    }
}
