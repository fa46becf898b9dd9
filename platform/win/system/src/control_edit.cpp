// The "EDIT" class: single- and multi-line text with a selection, a text
// limit, read-only mode, one level of undo and the notifications of the
// system's edit control.  Positions are byte offsets into the UTF-8 text;
// the caret never stops inside a multi-byte character.  Lines of a
// multi-line control end with "\r\n" (a lone "\n" is taken as a break too).
#include "control_internal.h"
#include "vtbase/text.h"

#include "vtsys/winbase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace vtsys::controls {
namespace {

constexpr size_t kDefaultLimit = 32767;
constexpr size_t kMaxLimit = 0x7FFFFFFE;

struct EditState {
    std::string text;
    size_t anchor = 0;
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    bool modified = false;
    char passwordChar = 0;
    std::string undoText;
    bool canUndo = false;
    std::vector<int> tabStops;
    int firstVisibleLine = 0;
    WORD leftMargin = 0, rightMargin = 0;

    explicit EditState(const CREATESTRUCT* cs)
    {
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            text = cs->lpszName;
        if (cs && (cs->style & ES_PASSWORD))
            passwordChar = '*';
    }

    size_t selStart() const { return std::min(anchor, caret); }
    size_t selEnd() const { return std::max(anchor, caret); }
};

bool multiLine(HWND hwnd)
{
    return (styleOf(hwnd) & ES_MULTILINE) != 0;
}
bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

size_t nextChar(const std::string& t, size_t pos)
{
    if (pos >= t.size())
        return t.size();
    ++pos;
    while (pos < t.size() && isContinuation(static_cast<unsigned char>(t[pos])))
        ++pos;
    // "\r\n" is one step for the caret.
    if (pos < t.size() && t[pos] == '\n' && t[pos - 1] == '\r')
        ++pos;
    return pos;
}

size_t prevChar(const std::string& t, size_t pos)
{
    if (pos == 0)
        return 0;
    --pos;
    while (pos > 0 && isContinuation(static_cast<unsigned char>(t[pos])))
        --pos;
    if (pos > 0 && t[pos] == '\n' && t[pos - 1] == '\r')
        --pos;
    return pos;
}

// Start offsets of the lines (always at least one).
std::vector<size_t> lineStarts(const std::string& t)
{
    std::vector<size_t> starts {0};
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n')
            starts.push_back(i + 1);
    return starts;
}

size_t lineEnd(const std::string& t, size_t start)
{
    size_t end = t.find('\n', start);
    if (end == std::string::npos)
        return t.size();
    if (end > start && t[end - 1] == '\r')
        --end;
    return end;
}

int lineOf(const std::vector<size_t>& starts, size_t pos)
{
    auto it = std::upper_bound(starts.begin(), starts.end(), pos);
    return static_cast<int>(it - starts.begin()) - 1;
}

void changed(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, EN_UPDATE);
    notifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert` as typing or EM_REPLACESEL does:
// the text limit applies (EN_MAXTEXT when text had to be dropped), the
// case styles are applied and a single-line control keeps one line.
void replaceSelection(HWND hwnd, EditState* s, std::string insert, bool fromUser)
{
    const DWORD style = styleOf(hwnd);
    if (!(style & ES_MULTILINE)) {
        const size_t br = insert.find_first_of("\r\n");
        if (br != std::string::npos)
            insert.erase(br);
    }
    if (style & ES_UPPERCASE)
        for (char& c : insert)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (style & ES_LOWERCASE)
        for (char& c : insert)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t start = s->selStart(), end = s->selEnd();
    const size_t kept = s->text.size() - (end - start);
    bool truncated = false;
    if (kept + insert.size() > s->limit) {
        size_t room = s->limit > kept ? s->limit - kept : 0;
        while (room > 0 && room < insert.size() && isContinuation(static_cast<unsigned char>(insert[room])))
            --room;
        insert.resize(std::min(room, insert.size()));
        truncated = true;
    }
    if (insert.empty() && start == end) {
        if (truncated)
            notifyParent(hwnd, EN_MAXTEXT);
        return;
    }
    s->undoText = s->text;
    s->canUndo = true;
    s->text.replace(start, end - start, insert);
    s->anchor = s->caret = start + insert.size();
    if (fromUser)
        s->modified = true;
    if (truncated)
        notifyParent(hwnd, EN_MAXTEXT);
    changed(hwnd);
}

void setSel(EditState* s, LONG_PTR start, LONG_PTR end)
{
    const LONG_PTR size = static_cast<LONG_PTR>(s->text.size());
    if (start == -1) { // remove the selection, keep the caret
        s->anchor = s->caret;
        return;
    }
    if (start < 0 || start > size)
        start = size;
    if (end < 0 || end > size)
        end = size;
    s->anchor = static_cast<size_t>(start);
    s->caret = static_cast<size_t>(end);
}

void moveCaret(HWND hwnd, EditState* s, size_t to)
{
    s->caret = to;
    if (GetKeyState(VK_SHIFT) >= 0)
        s->anchor = to;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void keyDown(HWND hwnd, EditState* s, WPARAM key)
{
    const std::string& t = s->text;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_LEFT:
        moveCaret(hwnd, s, prevChar(t, s->caret));
        break;
    case VK_RIGHT:
        moveCaret(hwnd, s, nextChar(t, s->caret));
        break;
    case VK_HOME: {
        const auto starts = lineStarts(t);
        moveCaret(hwnd, s, ctrl || !multiLine(hwnd) ? 0 : starts[static_cast<size_t>(lineOf(starts, s->caret))]);
        break;
    }
    case VK_END: {
        const auto starts = lineStarts(t);
        moveCaret(hwnd, s,
            ctrl || !multiLine(hwnd) ? t.size() : lineEnd(t, starts[static_cast<size_t>(lineOf(starts, s->caret))]));
        break;
    }
    case VK_UP:
    case VK_DOWN: {
        if (!multiLine(hwnd)) {
            moveCaret(hwnd, s, key == VK_UP ? prevChar(t, s->caret) : nextChar(t, s->caret));
            break;
        }
        const auto starts = lineStarts(t);
        const int line = lineOf(starts, s->caret);
        const int target = key == VK_UP ? line - 1 : line + 1;
        if (target < 0 || target >= static_cast<int>(starts.size()))
            break;
        const size_t column = s->caret - starts[static_cast<size_t>(line)];
        const size_t begin = starts[static_cast<size_t>(target)];
        size_t pos = std::min(begin + column, lineEnd(t, begin));
        while (pos > begin && isContinuation(static_cast<unsigned char>(t[pos])))
            --pos;
        moveCaret(hwnd, s, pos);
        break;
    }
    case VK_DELETE:
        if (styleOf(hwnd) & ES_READONLY)
            break;
        if (s->anchor == s->caret)
            s->caret = nextChar(t, s->caret);
        replaceSelection(hwnd, s, std::string(), true);
        break;
    default:
        break;
    }
}

void typeChar(HWND hwnd, EditState* s, WPARAM ch)
{
    const DWORD style = styleOf(hwnd);
    if (ch == 1 /* Ctrl+A */) {
        s->anchor = 0;
        s->caret = s->text.size();
        return;
    }
    if (ch == 3) {
        SendMessage(hwnd, WM_COPY, 0, 0);
        return;
    }
    if (style & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    if (ch == 22) {
        SendMessage(hwnd, WM_PASTE, 0, 0);
        return;
    }
    if (ch == 24) {
        SendMessage(hwnd, WM_CUT, 0, 0);
        return;
    }
    if (ch == 26) {
        SendMessage(hwnd, EM_UNDO, 0, 0);
        return;
    }
    if (ch == VK_BACK) {
        if (s->anchor == s->caret)
            s->anchor = prevChar(s->text, s->caret);
        replaceSelection(hwnd, s, std::string(), true);
        return;
    }
    if (ch == '\r' || ch == '\n') {
        if (style & ES_MULTILINE)
            replaceSelection(hwnd, s, "\r\n", true);
        return;
    }
    if (ch == '\t') {
        if (style & ES_MULTILINE)
            replaceSelection(hwnd, s, "\t", true);
        return;
    }
    if (ch < 0x20 || ch == 0x7F)
        return;
    if ((style & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
        MessageBeep(0);
        return;
    }
    std::string insert;
    vtbase::appendUtf8(insert, static_cast<uint32_t>(ch));
    replaceSelection(hwnd, s, insert, true);
}

LRESULT getLine(EditState* s, HWND hwnd, WPARAM line, LPARAM lParam)
{
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer)
        return 0;
    WORD size = 0;
    std::memcpy(&size, buffer, sizeof size);
    const auto starts = lineStarts(s->text);
    size_t index = multiLine(hwnd) ? line : 0;
    if (index >= starts.size())
        return 0;
    const size_t begin = starts[index];
    const size_t n = std::min<size_t>(lineEnd(s->text, begin) - begin, size);
    std::memcpy(buffer, s->text.data() + begin, n); // no terminating zero, as documented
    if (n < size)
        buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

Answer handleEdit(HWND hwnd, EditState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETTEXT: {
        // The system's edit control reports a WM_SETTEXT as a change too.
        s->undoText = s->text;
        s->canUndo = false;
        s->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        s->anchor = s->caret = 0;
        s->modified = false;
        s->firstVisibleLine = 0;
        DefWindowProc(hwnd, msg, wParam, lParam);
        changed(hwnd);
        return TRUE;
    }
    case WM_GETTEXT:
        return copyOut(s->text, reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s->text.size());
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Enter belongs to a multi-line control only with ES_WANTRETURN;
        // otherwise it presses the dialog's default button.
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN
            && (styleOf(hwnd) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_CHAR:
        typeChar(hwnd, s, wParam);
        return 0;
    case WM_KEYDOWN:
        // In a combo box the arrows and F4 work the list.
        if ((wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4) && GetParent(hwnd)
            && hasClass(GetParent(hwnd), "COMBOBOX"))
            return SendMessage(GetParent(hwnd), msg, wParam, lParam);
        keyDown(hwnd, s, wParam);
        return 0;
    case WM_SETFOCUS:
        notifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case EM_GETSEL: {
        const size_t a = s->selStart(), b = s->selEnd();
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
        return (a > 0xFFFF || b > 0xFFFF) ? -1 : MAKELRESULT(a, b);
    }
    case EM_SETSEL:
        setSel(s, static_cast<LONG_PTR>(static_cast<int>(wParam)), static_cast<LONG_PTR>(static_cast<int>(lParam)));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case EM_REPLACESEL:
        replaceSelection(hwnd, s, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
        if (!wParam)
            s->canUndo = false;
        return 0;
    case EM_LIMITTEXT:
        s->limit = wParam == 0 ? kMaxLimit : std::min<size_t>(wParam, kMaxLimit);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(s->limit);
    case EM_GETLINECOUNT:
        return multiLine(hwnd) ? static_cast<LRESULT>(lineStarts(s->text).size()) : 1;
    case EM_LINEINDEX: {
        const auto starts = lineStarts(s->text);
        const int line = static_cast<int>(wParam) == -1 ? lineOf(starts, s->caret) : static_cast<int>(wParam);
        if (!multiLine(hwnd))
            return line == 0 ? 0 : -1;
        return line >= 0 && line < static_cast<int>(starts.size())
            ? static_cast<LRESULT>(starts[static_cast<size_t>(line)])
            : -1;
    }
    case EM_LINEFROMCHAR: {
        const auto starts = lineStarts(s->text);
        const LONG_PTR pos = static_cast<int>(wParam);
        return lineOf(starts, pos < 0 ? s->selStart() : std::min<size_t>(static_cast<size_t>(pos), s->text.size()));
    }
    case EM_LINELENGTH: {
        const auto starts = lineStarts(s->text);
        const int pos = static_cast<int>(wParam);
        if (pos < 0) {
            // The unselected characters of the lines the selection touches.
            const size_t first = starts[static_cast<size_t>(lineOf(starts, s->selStart()))];
            const size_t last = lineEnd(s->text, starts[static_cast<size_t>(lineOf(starts, s->selEnd()))]);
            return static_cast<LRESULT>((last - first) - (s->selEnd() - s->selStart()));
        }
        const size_t begin
            = starts[static_cast<size_t>(lineOf(starts, std::min<size_t>(static_cast<size_t>(pos), s->text.size())))];
        return static_cast<LRESULT>(lineEnd(s->text, begin) - begin);
    }
    case EM_GETLINE:
        return getLine(s, hwnd, wParam, lParam);
    case EM_SETREADONLY: {
        DWORD style = styleOf(hwnd);
        style = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        return TRUE;
    }
    case EM_GETMODIFY:
        return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s->modified = wParam != 0;
        return 0;
    case EM_SETTABSTOPS: {
        if (!multiLine(hwnd))
            return FALSE;
        const int* stops = reinterpret_cast<const int*>(lParam);
        s->tabStops.assign(stops ? stops : nullptr, stops ? stops + wParam : nullptr);
        return TRUE;
    }
    case EM_SCROLLCARET:
        return TRUE;
    case EM_CANUNDO:
        return s->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        if (!s->canUndo || (styleOf(hwnd) & ES_READONLY))
            return FALSE;
        std::swap(s->text, s->undoText);
        s->anchor = s->caret = std::min(s->caret, s->text.size());
        s->modified = true;
        changed(hwnd);
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        s->canUndo = false;
        s->undoText.clear();
        return 0;
    case EM_SETPASSWORDCHAR:
        s->passwordChar = static_cast<char>(wParam);
        return 0;
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(s->passwordChar);
    case EM_GETFIRSTVISIBLELINE:
        return s->firstVisibleLine;
    case EM_LINESCROLL: {
        if (!multiLine(hwnd))
            return FALSE;
        const int lines = static_cast<int>(lineStarts(s->text).size());
        s->firstVisibleLine = std::clamp(s->firstVisibleLine + static_cast<int>(lParam), 0, lines - 1);
        return TRUE;
    }
    case EM_SETMARGINS:
        if (wParam & 1)
            s->leftMargin = LOWORD(lParam);
        if (wParam & 2)
            s->rightMargin = HIWORD(lParam);
        return 0;
    case EM_GETMARGINS:
        return MAKELRESULT(s->leftMargin, s->rightMargin);
    case EM_GETRECT:
        if (lParam)
            GetClientRect(hwnd, reinterpret_cast<RECT*>(lParam));
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        return 0;
    case WM_CLEAR:
        if (!(styleOf(hwnd) & ES_READONLY))
            replaceSelection(hwnd, s, std::string(), true);
        return 0;
    case WM_CUT:
        SendMessage(hwnd, WM_COPY, 0, 0);
        SendMessage(hwnd, WM_CLEAR, 0, 0);
        return 0;
    case WM_COPY: {
        // A password is never copied.
        if (s->passwordChar || s->selStart() == s->selEnd() || !OpenClipboard(hwnd))
            return 0;
        const std::string part = s->text.substr(s->selStart(), s->selEnd() - s->selStart());
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, part.size() + 1);
        if (mem) {
            if (char* p = static_cast<char*>(GlobalLock(mem))) {
                std::memcpy(p, part.c_str(), part.size() + 1);
                GlobalUnlock(mem);
                EmptyClipboard();
                if (!SetClipboardData(CF_TEXT, mem))
                    GlobalFree(mem);
            } else {
                GlobalFree(mem);
            }
        }
        CloseClipboard();
        return 0;
    }
    case WM_PASTE: {
        if ((styleOf(hwnd) & ES_READONLY) || !OpenClipboard(hwnd))
            return 0;
        std::string pasted;
        if (HANDLE mem = GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
                pasted.assign(p, strnlen(p, GlobalSize(mem)));
                GlobalUnlock(mem);
            }
        }
        CloseClipboard();
        if (!pasted.empty())
            replaceSelection(hwnd, s, pasted, true);
        return 0;
    }
    }
    return std::nullopt;
}

} // namespace

extern const WNDPROC editProc = controlProc<EditState, handleEdit>;

} // namespace vtsys::controls
