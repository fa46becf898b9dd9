// The "LISTBOX" class: single, multiple and extended selection.  Changes
// made by messages are silent; LBN_SELCHANGE and LBN_DBLCLK (with
// LBS_NOTIFY) report what the user did with mouse or keyboard.
//
// An owner-drawn list box (LBS_OWNERDRAWFIXED / LBS_OWNERDRAWVARIABLE)
// asks its parent for the height of its items when it is created and has
// the parent draw every visible item on its surface when it paints.
#include "control_list.h"

#include "vtsys/wingdi.h"

#include <algorithm>

namespace vtsys::controls {
namespace {

struct ListBoxState {
    ListModel list;
    int anchor = -1;
    int horizontalExtent = 0;
    int columnWidth = 0;
    bool ownerDraw = false;

    explicit ListBoxState(const CREATESTRUCT* cs)
    {
        const DWORD style = cs ? static_cast<DWORD>(cs->style) : 0;
        list.configure(style, LBS_SORT, LBS_HASSTRINGS, LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
        ownerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    }
};

bool multiSel(HWND hwnd)
{
    return (styleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}
bool notifies(HWND hwnd)
{
    return (styleOf(hwnd) & LBS_NOTIFY) != 0;
}

bool isSelected(HWND hwnd, const ListBoxState* s, int i)
{
    return multiSel(hwnd) ? s->list.items[static_cast<size_t>(i)].selected : s->list.current == i;
}

int visibleRows(HWND hwnd, const ListBoxState* s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, static_cast<int>((rc.bottom - rc.top) / std::max(1, s->list.itemHeight)));
}

// A multi-column list fills its columns top to bottom, one after the
// other, and scrolls sideways by whole columns.
bool multiColumn(HWND hwnd)
{
    return (styleOf(hwnd) & LBS_MULTICOLUMN) != 0;
}

int columnWidthOf(HWND hwnd, const ListBoxState* s)
{
    if (s->columnWidth > 0)
        return s->columnWidth;
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, static_cast<int>(rc.right - rc.left));
}

// Whole columns the client area shows (at least one).
int visibleColumns(HWND hwnd, const ListBoxState* s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, static_cast<int>(rc.right - rc.left) / columnWidthOf(hwnd, s));
}

int columnCount(HWND hwnd, const ListBoxState* s)
{
    const int rows = visibleRows(hwnd, s);
    return (s->list.count() + rows - 1) / rows;
}

// The largest first item: the last page (or the last whole columns) shown.
int lastTop(HWND hwnd, const ListBoxState* s)
{
    const int rows = visibleRows(hwnd, s);
    if (multiColumn(hwnd))
        return std::max(0, columnCount(hwnd, s) - visibleColumns(hwnd, s)) * rows;
    return std::max(0, s->list.count() - rows);
}

// The scroll bar of the list's direction follows its first item and
// length; it stays in place, greyed, while there is nothing to scroll.
void updateScrollBar(HWND hwnd, const ListBoxState* s)
{
    const bool columns = multiColumn(hwnd);
    const DWORD bar = columns ? WS_HSCROLL : WS_VSCROLL;
    if (!(styleOf(hwnd) & bar))
        return;
    const int rows = visibleRows(hwnd, s);
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    if (columns) {
        si.nMax = std::max(0, columnCount(hwnd, s) - 1);
        si.nPage = static_cast<UINT>(visibleColumns(hwnd, s));
        si.nPos = std::max(0, s->list.top) / rows;
    } else {
        si.nMax = std::max(0, s->list.count() - 1);
        si.nPage = static_cast<UINT>(rows);
        si.nPos = std::max(0, s->list.top);
    }
    SetScrollInfo(hwnd, columns ? SB_HORZ : SB_VERT, &si, TRUE);
}

// Makes `top` the first item shown, within the list.
void setTop(HWND hwnd, ListBoxState* s, int top)
{
    top = std::clamp(top, 0, lastTop(hwnd, s));
    if (multiColumn(hwnd))
        top -= top % visibleRows(hwnd, s);
    if (top == s->list.top)
        return;
    s->list.top = top;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void ensureVisible(HWND hwnd, ListBoxState* s, int i)
{
    if (i < 0)
        return;
    const int rows = visibleRows(hwnd, s);
    if (multiColumn(hwnd)) {
        const int column = i / rows, first = s->list.top / rows, shown = visibleColumns(hwnd, s);
        if (column < first)
            s->list.top = column * rows;
        else if (column >= first + shown)
            s->list.top = (column - shown + 1) * rows;
        return;
    }
    if (i < s->list.top)
        s->list.top = i;
    else if (i >= s->list.top + rows)
        s->list.top = i - rows + 1;
}

// The scroll bar's request: by items, or by columns in a multi-column list.
void scrollBy(HWND hwnd, ListBoxState* s, int code, int thumb)
{
    const bool columns = multiColumn(hwnd);
    const int rows = visibleRows(hwnd, s);
    const int line = columns ? rows : 1;
    const int page = columns ? visibleColumns(hwnd, s) * rows : rows;
    int top = s->list.top;
    switch (code) {
    case SB_LINEUP:
        top -= line;
        break;
    case SB_LINEDOWN:
        top += line;
        break;
    case SB_PAGEUP:
        top -= page;
        break;
    case SB_PAGEDOWN:
        top += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        top = thumb * line;
        break;
    case SB_TOP:
        top = 0;
        break;
    case SB_BOTTOM:
        top = lastTop(hwnd, s);
        break;
    default:
        return;
    }
    setTop(hwnd, s, top);
}

// The user moved to item i (click or key).
void userSelect(HWND hwnd, ListBoxState* s, int i, bool toggle)
{
    if (!s->list.valid(i) || (styleOf(hwnd) & LBS_NOSEL))
        return;
    if (multiSel(hwnd)) {
        auto& item = s->list.items[static_cast<size_t>(i)];
        if (toggle || (styleOf(hwnd) & LBS_MULTIPLESEL)) {
            item.selected = !item.selected;
        } else {
            for (auto& it : s->list.items)
                it.selected = false;
            item.selected = true;
        }
        s->list.current = i;
        s->anchor = i;
    } else {
        if (s->list.current == i)
            return;
        s->list.current = i;
    }
    ensureVisible(hwnd, s, i);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notifies(hwnd))
        notifyParent(hwnd, LBN_SELCHANGE);
}

int itemAt(HWND hwnd, const ListBoxState* s, LPARAM lParam)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (y < 0)
        return -1;
    const int row = y / std::max(1, s->list.itemHeight);
    if (multiColumn(hwnd)) {
        const int rows = visibleRows(hwnd, s);
        if (x < 0 || row >= rows)
            return -1;
        const int i = s->list.top + x / columnWidthOf(hwnd, s) * rows + row;
        return s->list.valid(i) ? i : -1;
    }
    const int i = s->list.top + row;
    return s->list.valid(i) ? i : -1;
}

LRESULT setSel(HWND hwnd, ListBoxState* s, bool select, LONG_PTR index)
{
    if (!multiSel(hwnd))
        return LB_ERR;
    if (index == -1) {
        for (auto& it : s->list.items)
            it.selected = select;
    } else if (s->list.valid(index)) {
        s->list.items[static_cast<size_t>(index)].selected = select;
        s->list.current = static_cast<int>(index);
    } else {
        return LB_ERR;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// Every visible row through the parent: the selected ones with
// ODS_SELECTED, the caret with ODS_FOCUS while the box has the focus; an
// empty box with the focus gets the focus mark of item -1.
void paintOwnerDrawItems(HWND hwnd, ListBoxState* s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) {
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        const bool focus = GetFocus() == hwnd;
        const UINT disabled = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        const int h = std::max(1, s->list.itemHeight);
        if (s->list.count() == 0 && focus) {
            const RECT rc {client.left, client.top, client.right, client.top + h};
            drawItem(hwnd, ODT_LISTBOX, dc, static_cast<UINT>(-1), ODA_FOCUS, ODS_FOCUS | disabled, rc, 0);
        }
        int y = client.top;
        for (int i = std::max(0, s->list.top); i < s->list.count() && y < client.bottom; ++i, y += h) {
            UINT state = disabled;
            if (isSelected(hwnd, s, i))
                state |= ODS_SELECTED;
            if (focus && i == s->list.current)
                state |= ODS_FOCUS;
            const RECT rc {client.left, y, client.right, y + h};
            drawItem(hwnd, ODT_LISTBOX, dc, static_cast<UINT>(i), ODA_DRAWENTIRE, state, rc,
                s->list.items[static_cast<size_t>(i)].data);
        }
    }
    EndPaint(hwnd, &ps);
}

Answer handleListBox(HWND hwnd, ListBoxState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        if (s->ownerDraw)
            s->list.itemHeight
                = static_cast<int>(measureItem(hwnd, ODT_LISTBOX, 0, static_cast<UINT>(s->list.itemHeight)));
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING: {
        const LRESULT r = msg == LB_ADDSTRING ? s->list.add(lParam)
            : msg == LB_INSERTSTRING          ? s->list.insert(static_cast<int>(wParam), lParam)
                                              : s->list.remove(static_cast<int>(wParam));
        if (r >= 0)
            InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case LB_RESETCONTENT:
        s->list.reset();
        s->anchor = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return s->list.count();
    case LB_GETCURSEL:
        return s->list.current;
    case LB_SETCURSEL: {
        if (multiSel(hwnd))
            return LB_ERR;
        const int i = static_cast<int>(wParam);
        s->list.current = s->list.valid(i) ? i : -1;
        ensureVisible(hwnd, s, s->list.current);
        InvalidateRect(hwnd, nullptr, TRUE);
        return s->list.valid(i) ? i : LB_ERR;
    }
    case LB_GETTEXT:
        return s->list.copyText(static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN:
        return s->list.textLength(static_cast<int>(wParam));
    case LB_FINDSTRING:
        return s->list.find(static_cast<int>(wParam), lParam, false);
    case LB_FINDSTRINGEXACT:
        return s->list.find(static_cast<int>(wParam), lParam, true);
    case LB_SELECTSTRING: {
        const int i = s->list.find(static_cast<int>(wParam), lParam, false);
        if (i < 0)
            return LB_ERR;
        if (multiSel(hwnd))
            setSel(hwnd, s, true, i);
        else
            s->list.current = i;
        ensureVisible(hwnd, s, i);
        InvalidateRect(hwnd, nullptr, TRUE);
        return i;
    }
    case LB_GETITEMDATA: {
        const int i = static_cast<int>(wParam);
        return s->list.valid(i) ? static_cast<LRESULT>(s->list.items[static_cast<size_t>(i)].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        const int i = static_cast<int>(wParam);
        if (!s->list.valid(i))
            return LB_ERR;
        s->list.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    }
    case LB_GETSEL: {
        const int i = static_cast<int>(wParam);
        return s->list.valid(i) ? (isSelected(hwnd, s, i) ? 1 : 0) : LB_ERR;
    }
    case LB_SETSEL:
        return setSel(hwnd, s, wParam != 0, static_cast<int>(lParam));
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!multiSel(hwnd))
            return LB_ERR;
        int first, last;
        bool select = true;
        if (msg == LB_SELITEMRANGE) {
            first = LOWORD(lParam);
            last = HIWORD(lParam);
            select = wParam != 0;
        } else {
            first = static_cast<int>(wParam);
            last = static_cast<int>(lParam);
            if (first > last) { // the documented way to clear a range
                std::swap(first, last);
                select = false;
            }
        }
        for (int i = std::max(0, first); i <= last && i < s->list.count(); ++i)
            s->list.items[static_cast<size_t>(i)].selected = select;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case LB_GETSELCOUNT:
        if (!multiSel(hwnd))
            return LB_ERR;
        return std::count_if(s->list.items.begin(), s->list.items.end(), [](const ListItem& i) { return i.selected; });
    case LB_GETSELITEMS: {
        if (!multiSel(hwnd))
            return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        for (int i = 0; i < s->list.count() && n < static_cast<int>(wParam); ++i)
            if (s->list.items[static_cast<size_t>(i)].selected) {
                if (out)
                    out[n] = i;
                ++n;
            }
        return n;
    }
    case LB_SETTOPINDEX: {
        const int i = static_cast<int>(wParam);
        if (!s->list.valid(i) && !(i == 0 && s->list.count() == 0))
            return LB_ERR;
        s->list.top = i;
        if (multiColumn(hwnd))
            s->list.top -= i % visibleRows(hwnd, s);
        return 0;
    }
    case LB_GETTOPINDEX:
        return s->list.top;
    case LB_GETITEMHEIGHT:
        return s->list.itemHeight;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        s->list.itemHeight = LOWORD(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_SETCARETINDEX:
        if (!s->list.valid(static_cast<int>(wParam)))
            return LB_ERR;
        if (multiSel(hwnd))
            s->list.current = static_cast<int>(wParam);
        ensureVisible(hwnd, s, static_cast<int>(wParam));
        return 0;
    case LB_GETCARETINDEX:
        return s->list.current < 0 ? 0 : s->list.current;
    case LB_SETANCHORINDEX:
        if (!s->list.valid(static_cast<int>(wParam)))
            return LB_ERR;
        s->anchor = static_cast<int>(wParam);
        return 0;
    case LB_GETANCHORINDEX:
        return s->anchor;
    case LB_GETITEMRECT: {
        const int i = static_cast<int>(wParam);
        RECT* r = reinterpret_cast<RECT*>(lParam);
        if (!r || (!s->list.valid(i) && !(i == 0 && s->list.count() == 0)))
            return LB_ERR;
        GetClientRect(hwnd, r);
        int place = i - s->list.top;
        if (multiColumn(hwnd)) {
            const int rows = visibleRows(hwnd, s), width = columnWidthOf(hwnd, s);
            const int column = place >= 0 ? place / rows : -((rows - 1 - place) / rows);
            place -= column * rows;
            r->left = column * width;
            r->right = r->left + width;
        }
        r->top = place * s->list.itemHeight;
        r->bottom = r->top + s->list.itemHeight;
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        const int i = itemAt(hwnd, s, lParam);
        return i < 0 ? MAKELRESULT(s->list.count() > 0 ? s->list.count() - 1 : 0, 1) : MAKELRESULT(i, 0);
    }
    case LB_SETTABSTOPS:
        return TRUE;
    case LB_SETHORIZONTALEXTENT:
        s->horizontalExtent = static_cast<int>(wParam);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return s->horizontalExtent;
    case LB_SETCOLUMNWIDTH:
        s->columnWidth = static_cast<int>(wParam);
        return 0;
    case LB_INITSTORAGE:
        // Items are kept in blocks: room for any number of them.
        return static_cast<LRESULT>(s->list.items.size() + wParam);
    case LB_SETLOCALE:
    case LB_GETLOCALE:
        return 0;
    case LB_DIR:
        return addDirectoryEntries(
            hwnd, LB_ADDSTRING, static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
    case LB_ADDFILE:
        return s->list.add(lParam);
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        const int i = itemAt(hwnd, s, lParam);
        if (i >= 0)
            userSelect(hwnd, s, i, (wParam & MK_CONTROL) != 0);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const int i = itemAt(hwnd, s, lParam);
        if (i >= 0 && notifies(hwnd))
            notifyParent(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_KEYDOWN: {
        const int n = s->list.count();
        if (n == 0)
            return 0;
        int i = s->list.current;
        switch (wParam) {
        case VK_UP:
            i = std::max(0, i - 1);
            break;
        case VK_DOWN:
            i = std::min(n - 1, i + 1);
            break;
        case VK_LEFT:
        case VK_RIGHT:
            if (!multiColumn(hwnd))
                return 0;
            // The item beside, in the next column to that side.
            i = wParam == VK_LEFT ? std::max(0, i - visibleRows(hwnd, s))
                                  : std::min(n - 1, std::max(0, i) + visibleRows(hwnd, s));
            break;
        case VK_HOME:
            i = 0;
            break;
        case VK_END:
            i = n - 1;
            break;
        case VK_PRIOR:
            i = std::max(0, i - visibleRows(hwnd, s));
            break;
        case VK_NEXT:
            i = std::min(n - 1, std::max(0, i) + visibleRows(hwnd, s));
            break;
        case VK_SPACE:
            if (multiSel(hwnd) && i >= 0)
                userSelect(hwnd, s, i, true);
            return 0;
        default:
            return 0;
        }
        if (multiSel(hwnd)) { // arrows move the focus; space selects
            s->list.current = i;
            ensureVisible(hwnd, s, i);
            if (styleOf(hwnd) & LBS_EXTENDEDSEL)
                userSelect(hwnd, s, i, false);
        } else {
            userSelect(hwnd, s, i, false);
        }
        return 0;
    }
    case WM_CHAR: {
        if (wParam < 0x20 || !s->list.hasStrings)
            return 0;
        const char prefix[2] = {static_cast<char>(wParam), 0};
        const int i = s->list.find(s->list.current, reinterpret_cast<LPARAM>(prefix), false);
        if (i >= 0)
            userSelect(hwnd, s, i, false);
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        if ((msg == WM_HSCROLL) == multiColumn(hwnd))
            scrollBy(hwnd, s, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
        return 0;
    case WM_MOUSEWHEEL: {
        // Three items a notch, a column in a multi-column list.
        const int notches = static_cast<short>(HIWORD(wParam)) / 120;
        const int step = multiColumn(hwnd) ? visibleRows(hwnd, s) : 3;
        setTop(hwnd, s, s->list.top - notches * step);
        return 0;
    }
    case WM_SIZE:
        setTop(hwnd, s, s->list.top);
        return 0;
    case WM_SETFOCUS:
        if (s->ownerDraw)
            InvalidateRect(hwnd, nullptr, FALSE);
        if (notifies(hwnd))
            notifyParent(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s->ownerDraw)
            InvalidateRect(hwnd, nullptr, FALSE);
        if (notifies(hwnd))
            notifyParent(hwnd, LBN_KILLFOCUS);
        return 0;
    }
    return std::nullopt;
}

} // namespace

LRESULT listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
        if (ListBoxState* s = stateOf<ListBoxState>(hwnd); s && s->ownerDraw) {
            paintOwnerDrawItems(hwnd, s);
            return 0;
        }
    const LRESULT result = controlProc<ListBoxState, handleListBox>(hwnd, msg, wParam, lParam);
    // Whatever moved the items or the first one shown moves the scroll bar.
    switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_CHAR:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_DIR:
    case LB_ADDFILE:
    case LB_SETCURSEL:
    case LB_SELECTSTRING:
    case LB_SETTOPINDEX:
    case LB_SETCARETINDEX:
    case LB_SETITEMHEIGHT:
    case LB_SETCOLUMNWIDTH:
        if (ListBoxState* s = stateOf<ListBoxState>(hwnd))
            updateScrollBar(hwnd, s);
        break;
    default:
        break;
    }
    return result;
}

} // namespace vtsys::controls
