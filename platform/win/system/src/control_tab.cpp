// The tab control "SysTabControl32": a row (or rows) of tabs over a pane
// in which the parent shows the page of the selected tab.
//
// Items keep their text and its measured width; where the tabs lie is
// worked out from those widths and the client width whenever it is asked
// for (item rectangles, hit tests, the display area), so that a change of
// size, font, items or selection can never leave a stale layout behind.
// The layout is a pure function of widths, width and selection, which is
// also what lets TCM_ADJUSTRECT go from a display area to the window that
// holds it: the rows are those the tabs take at the larger width.
//
// The parent hears of the user's changes only (TCN_SELCHANGING, which it
// may refuse, then TCN_SELCHANGE); TCM_SETCURSEL is silent.  The parent may
// delete items or destroy the control while it answers, so every step
// after a notification checks that the control and the item still exist.
#include "control_internal.h"

#include "vtsys/wingdi.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vtsys::controls {
namespace {

constexpr int kPadX = 6;      // text to the tab's edges
constexpr int kPadY = 4;      // text to the row's edges
constexpr int kMinWidth = 24; // the narrowest tab
constexpr int kEdge = 2;      // room for the selected tab, drawn larger
constexpr int kPaneInset = 4; // pane edge to display area

struct TabItem {
    std::string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
    int textWidth = 0; // of the text shown (prefix ampersands taken out)
};

struct TabState {
    std::vector<TabItem> items;
    int sel = -1;
    int focus = -1;
    int first = 0; // first tab shown of a single line that does not fit
    HFONT font = nullptr;
    int fontHeight = 13;
    int fixedWidth = 0;  // TCM_SETITEMSIZE, for TCS_FIXEDWIDTH
    int fixedHeight = 0; // TCM_SETITEMSIZE: the row height when set
    int minWidth = -1;   // TCM_SETMINTABWIDTH; -1 the default
    HANDLE imageList = nullptr;
    DWORD extendedStyle = 0;
};

struct Layout {
    std::vector<RECT> rects;
    int rows = 1;
    int header = 0;      // rows and the edge above them
    bool arrows = false; // a single line that does not fit
    int first = 0;
    int arrowsLeft = 0; // x where the scroll arrows begin
    int rowHeight = 0;
};

// What a tab shows: "&&" is an ampersand, a single one marks the mnemonic.
std::string shownText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

void measureFont(HWND hwnd, TabState* s)
{
    if (const int height = MeasureDC(hwnd, s->font).fontHeight(); height > 0)
        s->fontHeight = height;
}

void measureItems(HWND hwnd, TabState* s, size_t from, size_t to)
{
    const MeasureDC dc(hwnd, s->font);
    if (!dc)
        return;
    for (size_t i = from; i < to && i < s->items.size(); ++i)
        s->items[i].textWidth = dc.textWidth(shownText(s->items[i].text));
}

int tabWidth(DWORD style, const TabState* s, const TabItem& item)
{
    if ((style & TCS_FIXEDWIDTH) && s->fixedWidth > 0)
        return s->fixedWidth;
    const int least = s->minWidth >= 0 ? s->minWidth : kMinWidth;
    return std::max(least, item.textWidth + 2 * kPadX);
}

int rowHeightOf(const TabState* s)
{
    return s->fixedHeight > 0 ? s->fixedHeight : s->fontHeight + 2 * kPadY;
}

int arrowWidth()
{
    return std::max(8, GetSystemMetrics(SM_CXVSCROLL));
}

// Tabs of a single line from `first` on, and where scrolling stops: the
// last tab may not start a line that leaves room unused at its end.
int lastFirst(const std::vector<int>& widths, int visible)
{
    int room = visible, f = static_cast<int>(widths.size());
    while (f > 0 && room - widths[static_cast<size_t>(f - 1)] >= 0)
        room -= widths[static_cast<size_t>(--f)];
    return std::min(f, std::max(0, static_cast<int>(widths.size()) - 1));
}

Layout layoutFor(DWORD style, const TabState* s, int width)
{
    Layout l;
    l.rowHeight = rowHeightOf(s);
    const size_t n = s->items.size();
    std::vector<int> widths(n);
    for (size_t i = 0; i < n; ++i)
        widths[i] = tabWidth(style, s, s->items[i]);
    l.rects.assign(n, RECT {});
    const int limit = width - kEdge;
    if (style & TCS_MULTILINE) {
        // Rows as the tabs fill them; a tab wider than the line has a row of its own.
        std::vector<std::vector<size_t>> rows(1);
        int x = kEdge;
        for (size_t i = 0; i < n; ++i) {
            if (!rows.back().empty() && x + widths[i] > limit) {
                rows.emplace_back();
                x = kEdge;
            }
            rows.back().push_back(i);
            x += widths[i];
        }
        l.rows = static_cast<int>(rows.size());
        const bool stretch = l.rows > 1 && !(style & TCS_RAGGEDRIGHT);
        int selRow = l.rows - 1;
        for (int r = 0; r < l.rows; ++r)
            for (size_t i : rows[static_cast<size_t>(r)])
                if (static_cast<int>(i) == s->sel)
                    selRow = r;
        for (int r = 0; r < l.rows; ++r) {
            const auto& row = rows[static_cast<size_t>(r)];
            int used = 0;
            for (size_t i : row)
                used += widths[i];
            const int extra = stretch ? std::max(0, limit - kEdge - used) : 0;
            // The selected row next to the pane, the others above it in turn.
            const int shownRow = (r + l.rows - 1 - selRow) % l.rows;
            const int top = kEdge + shownRow * l.rowHeight;
            x = kEdge;
            for (size_t k = 0; k < row.size(); ++k) {
                const int share = extra / static_cast<int>(row.size())
                    + (static_cast<int>(k) < extra % static_cast<int>(row.size()) ? 1 : 0);
                const int w = widths[row[k]] + share;
                l.rects[row[k]] = RECT {x, top, x + w, top + l.rowHeight};
                x += w;
            }
        }
    } else {
        int total = 0;
        for (int w : widths)
            total += w;
        l.arrows = n > 1 && kEdge + total > limit;
        l.arrowsLeft = width - 2 * arrowWidth();
        if (l.arrows)
            l.first = std::clamp(s->first, 0, lastFirst(widths, l.arrowsLeft - kEdge));
        int x = kEdge;
        for (int i = 0; i < l.first; ++i)
            x -= widths[static_cast<size_t>(i)];
        for (size_t i = 0; i < n; ++i) {
            l.rects[i] = RECT {x, kEdge, x + widths[i], kEdge + l.rowHeight};
            x += widths[i];
        }
    }
    l.header = kEdge + l.rows * l.rowHeight;
    return l;
}

int clientWidth(HWND hwnd)
{
    RECT rc {};
    GetClientRect(hwnd, &rc);
    return rc.right - rc.left;
}

Layout layoutOf(HWND hwnd, const TabState* s)
{
    return layoutFor(styleOf(hwnd), s, clientWidth(hwnd));
}

bool validIndex(const TabState* s, WPARAM index)
{
    return index < s->items.size();
}

// The tab under a point, -1 for none; tabs hidden under the scroll arrows
// are not there.
int hitTest(const Layout& l, POINT pt)
{
    if (l.arrows && pt.x >= l.arrowsLeft)
        return -1;
    for (size_t i = 0; i < l.rects.size(); ++i) {
        const RECT& r = l.rects[i];
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Scrolls a single line so that the tab is shown whole (as far as it fits).
void ensureVisible(HWND hwnd, TabState* s, int index)
{
    const DWORD style = styleOf(hwnd);
    if (style & TCS_MULTILINE || index < 0 || index >= static_cast<int>(s->items.size()))
        return;
    const Layout l = layoutFor(style, s, clientWidth(hwnd));
    if (!l.arrows) {
        s->first = 0;
        return;
    }
    s->first = std::min(l.first, index);
    const int visible = l.arrowsLeft - kEdge;
    int shown = 0;
    for (int i = s->first; i <= index; ++i)
        shown += tabWidth(style, s, s->items[static_cast<size_t>(i)]);
    while (s->first < index && shown > visible)
        shown -= tabWidth(style, s, s->items[static_cast<size_t>(s->first++)]);
}

// The user's choice of a tab: the parent may refuse it.
void userSelect(HWND hwnd, TabState* s, int index)
{
    if (index < 0 || index >= static_cast<int>(s->items.size()) || index == s->sel)
        return;
    if (notifyParentBare(hwnd, TCN_SELCHANGING) != 0 || !stillThere(hwnd, s))
        return;
    if (index >= static_cast<int>(s->items.size()))
        return; // the parent took the item away meanwhile
    s->sel = index;
    s->focus = index;
    ensureVisible(hwnd, s, index);
    InvalidateRect(hwnd, nullptr, FALSE);
    notifyParentBare(hwnd, TCN_SELCHANGE);
}

void fillItem(TabItem& item, const TCITEM* in)
{
    if (in->mask & TCIF_TEXT)
        item.text = in->pszText ? in->pszText : "";
    if (in->mask & TCIF_IMAGE)
        item.image = in->iImage;
    if (in->mask & TCIF_PARAM)
        item.param = in->lParam;
    if (in->mask & TCIF_STATE)
        item.state = (item.state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
}

// Indexes past a removed item move down; the removed selection is none.
int afterRemoval(int index, int removed)
{
    if (index == removed)
        return -1;
    return index > removed ? index - 1 : index;
}

void adjustRect(HWND hwnd, const TabState* s, BOOL larger, RECT* rc)
{
    const DWORD style = styleOf(hwnd);
    if (larger) {
        const int width = rc->right - rc->left + 2 * kPaneInset;
        const Layout l = layoutFor(style, s, width);
        rc->left -= kPaneInset;
        rc->right += kPaneInset;
        rc->bottom += kPaneInset;
        rc->top -= l.header + kPaneInset;
    } else {
        const Layout l = layoutFor(style, s, rc->right - rc->left);
        rc->left += kPaneInset;
        rc->right -= kPaneInset;
        rc->bottom -= kPaneInset;
        rc->top += l.header + kPaneInset;
    }
}

void press(HWND hwnd, TabState* s, LPARAM lParam)
{
    if (!IsWindowEnabled(hwnd))
        return;
    if (!(styleOf(hwnd) & TCS_FOCUSNEVER) && GetFocus() != hwnd) {
        SetFocus(hwnd);
        if (!stillThere(hwnd, s))
            return;
    }
    const POINT pt {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const Layout l = layoutOf(hwnd, s);
    if (l.arrows && pt.x >= l.arrowsLeft && pt.y >= kEdge && pt.y < kEdge + l.rowHeight) {
        // The left arrow shows earlier tabs, the right one later tabs.
        const bool later = pt.x >= l.arrowsLeft + arrowWidth();
        s->first = std::max(0, l.first + (later ? 1 : -1));
        s->first = layoutOf(hwnd, s).first;
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    userSelect(hwnd, s, hitTest(l, pt));
}

Answer handleTab(HWND hwnd, TabState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        measureFont(hwnd, s);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        measureFont(hwnd, s);
        measureItems(hwnd, s, 0, s->items.size());
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        press(hwnd, s, lParam);
        return 0;
    case WM_KEYDOWN: {
        if (!notifyKeyDown<NMTCKEYDOWN>(hwnd, s, TCN_KEYDOWN, wParam, lParam))
            return 0;
        const int from = s->sel >= 0 ? s->sel : s->focus;
        if (wParam == VK_LEFT && from > 0)
            userSelect(hwnd, s, from - 1);
        else if (wParam == VK_RIGHT)
            userSelect(hwnd, s, from + 1);
        return 0;
    }
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(s->items.size());
    case TCM_INSERTITEM: {
        const auto* in = reinterpret_cast<const TCITEM*>(lParam);
        if (!in || static_cast<int>(wParam) < 0)
            return -1;
        const size_t at = std::min<size_t>(wParam, s->items.size());
        TabItem item;
        fillItem(item, in);
        s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        measureItems(hwnd, s, at, at + 1);
        const int index = static_cast<int>(at);
        if (s->items.size() == 1) {
            s->sel = 0;
            s->focus = 0;
        } else {
            if (s->sel >= index)
                ++s->sel;
            if (s->focus >= index)
                ++s->focus;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return index;
    }
    case TCM_SETITEM: {
        const auto* in = reinterpret_cast<const TCITEM*>(lParam);
        if (!in || !validIndex(s, wParam))
            return FALSE;
        fillItem(s->items[wParam], in);
        measureItems(hwnd, s, wParam, wParam + 1);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TCM_GETITEM: {
        auto* out = reinterpret_cast<TCITEM*>(lParam);
        if (!out || !validIndex(s, wParam))
            return FALSE;
        const TabItem& item = s->items[wParam];
        if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0)
            copyOut(item.text, out->pszText, static_cast<size_t>(out->cchTextMax));
        if (out->mask & TCIF_IMAGE)
            out->iImage = item.image;
        if (out->mask & TCIF_PARAM)
            out->lParam = item.param;
        if (out->mask & TCIF_STATE)
            out->dwState = item.state & out->dwStateMask;
        return TRUE;
    }
    case TCM_DELETEITEM: {
        if (!validIndex(s, wParam))
            return FALSE;
        const int index = static_cast<int>(wParam);
        s->items.erase(s->items.begin() + index);
        s->sel = afterRemoval(s->sel, index);
        s->focus = afterRemoval(s->focus, index);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->sel = s->focus = -1;
        s->first = 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case TCM_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || !validIndex(s, wParam))
            return FALSE;
        *out = layoutOf(hwnd, s).rects[wParam];
        return TRUE;
    }
    case TCM_GETCURSEL:
        return s->sel;
    case TCM_SETCURSEL: {
        if (!validIndex(s, wParam))
            return -1;
        const int previous = s->sel;
        s->sel = static_cast<int>(wParam);
        s->focus = s->sel;
        ensureVisible(hwnd, s, s->sel);
        InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    }
    case TCM_GETCURFOCUS:
        return s->focus;
    case TCM_SETCURFOCUS:
        if (!validIndex(s, wParam))
            return 0;
        if (styleOf(hwnd) & TCS_BUTTONS) {
            s->focus = static_cast<int>(wParam);
            InvalidateRect(hwnd, nullptr, FALSE);
        } else {
            userSelect(hwnd, s, static_cast<int>(wParam));
        }
        return 0;
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        const int i = hitTest(layoutOf(hwnd, s), info->pt);
        info->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
        return i;
    }
    case TCM_ADJUSTRECT:
        if (lParam)
            adjustRect(hwnd, s, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
        return 0;
    case TCM_GETROWCOUNT:
        return layoutOf(hwnd, s).rows;
    case TCM_SETITEMSIZE: {
        const LRESULT previous = MAKELONG(static_cast<WORD>(s->fixedWidth), static_cast<WORD>(rowHeightOf(s)));
        s->fixedWidth = std::max(0, static_cast<int>(static_cast<SHORT>(LOWORD(lParam))));
        s->fixedHeight = std::max(0, static_cast<int>(static_cast<SHORT>(HIWORD(lParam))));
        InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    }
    case TCM_SETMINTABWIDTH: {
        const int previous = s->minWidth >= 0 ? s->minWidth : kMinWidth;
        s->minWidth = static_cast<int>(lParam) < 0 ? -1 : static_cast<int>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    }
    case TCM_SETIMAGELIST:
        return exchangeImageList(s->imageList, lParam);
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->imageList);
    case TCM_HIGHLIGHTITEM:
        if (!validIndex(s, wParam))
            return FALSE;
        if (LOWORD(lParam))
            s->items[wParam].state |= TCIS_HIGHLIGHTED;
        else
            s->items[wParam].state &= ~static_cast<DWORD>(TCIS_HIGHLIGHTED);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case TCM_SETEXTENDEDSTYLE: {
        const DWORD previous = s->extendedStyle;
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~0u;
        s->extendedStyle = (s->extendedStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        return previous;
    }
    case TCM_GETEXTENDEDSTYLE:
        return s->extendedStyle;
    case TCM_SETITEMEXTRA:
        return s->items.empty() && wParam <= sizeof(LPARAM) ? TRUE : FALSE;
    case TCM_DESELECTALL:
        return 0;
    case TCM_VTGETSCROLL: {
        const Layout l = layoutOf(hwnd, s);
        return MAKELONG(static_cast<WORD>(l.first), l.arrows ? 1 : 0);
    }
    }
    return std::nullopt;
}

} // namespace

extern const WNDPROC tabControlProc = controlProc<TabState, handleTab>;

} // namespace vtsys::controls
