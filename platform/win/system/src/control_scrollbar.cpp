// Scroll bars: the "SCROLLBAR" control and the scroll bars of windows
// (WS_HSCROLL / WS_VSCROLL), whose state is kept here per window.  A
// scroll bar only keeps and clamps its position; moving it is the
// parent's answer to WM_HSCROLL / WM_VSCROLL, as with the system's.
#include "control_internal.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace vtsys::controls {
namespace {

struct BarState {
    int minPos = 0;
    int maxPos = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    UINT disabledArrows = ESB_ENABLE_BOTH;
};

int maxScrollPos(const BarState& b)
{
    const int top = b.maxPos - std::max<int>(static_cast<int>(b.page) - 1, 0);
    return std::max(b.minPos, top);
}

// Applies a SCROLLINFO; returns the new position.
int applyInfo(BarState& b, const SCROLLINFO& si)
{
    if (si.fMask & SIF_RANGE) {
        b.minPos = si.nMin;
        b.maxPos = std::max(si.nMin, si.nMax);
    }
    if (si.fMask & SIF_PAGE)
        b.page = std::min<UINT>(si.nPage, static_cast<UINT>(b.maxPos - b.minPos + 1));
    if (si.fMask & SIF_POS)
        b.pos = si.nPos;
    b.pos = std::clamp(b.pos, b.minPos, maxScrollPos(b));
    return b.pos;
}

void readInfo(const BarState& b, SCROLLINFO& si)
{
    if (si.fMask & SIF_RANGE) {
        si.nMin = b.minPos;
        si.nMax = b.maxPos;
    }
    if (si.fMask & SIF_PAGE)
        si.nPage = b.page;
    if (si.fMask & SIF_POS)
        si.nPos = b.pos;
    if (si.fMask & SIF_TRACKPOS)
        si.nTrackPos = b.trackPos;
}

// Scroll bars of windows, by window id and bar.
struct WindowBars {
    BarState bar[2];
};
std::mutex g_barsLock;
std::unordered_map<uint32_t, WindowBars>& windowBars()
{
    static auto* m = new std::unordered_map<uint32_t, WindowBars>;
    return *m;
}

BarState* windowBar(HWND hwnd, int nBar)
{
    if (!IsWindow(hwnd) || (nBar != SB_HORZ && nBar != SB_VERT))
        return nullptr;
    auto& m = windowBars();
    if (m.size() > 256) // forget windows that are gone
        for (auto it = m.begin(); it != m.end();)
            it = IsWindow(vtHandleFromId<HWND>(it->first)) ? std::next(it) : m.erase(it);
    return &m[vtHandleId(hwnd)].bar[nBar];
}

void showBarStyle(HWND hwnd, int nBar, bool show)
{
    const DWORD bit = nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    const DWORD style = styleOf(hwnd);
    const DWORD wanted = show ? (style | bit) : (style & ~bit);
    if (wanted != style)
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wanted));
}

// A window's scroll bar shows while its range is more than a page, or
// always with SIF_DISABLENOSCROLL.
void updateVisibility(HWND hwnd, int nBar, const BarState& b, UINT mask)
{
    const bool needed = b.maxPos > b.minPos && (b.page == 0 || b.page <= static_cast<UINT>(b.maxPos - b.minPos));
    if (needed || (mask & SIF_DISABLENOSCROLL))
        showBarStyle(hwnd, nBar, true);
    else
        showBarStyle(hwnd, nBar, false);
}

BarState* controlBar(HWND hwnd)
{
    return hasClass(hwnd, "SCROLLBAR") ? stateOf<BarState>(hwnd) : nullptr;
}

void notifyScroll(HWND hwnd, int code)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    const UINT msg = (styleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    BarState* b = stateOf<BarState>(hwnd);
    SendMessage(parent, msg, MAKEWPARAM(code, b ? b->pos : 0), reinterpret_cast<LPARAM>(hwnd));
}

Answer handleScrollBar(HWND hwnd, BarState* b, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case SBM_SETPOS: {
        const int previous = b->pos;
        b->pos = std::clamp(static_cast<int>(wParam), b->minPos, maxScrollPos(*b));
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    }
    case SBM_GETPOS:
        return b->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int previous = b->pos;
        SCROLLINFO si {sizeof si, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        applyInfo(*b, si);
        return previous;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = b->minPos;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = b->maxPos;
        return 0;
    case SBM_SETSCROLLINFO: {
        const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!si)
            return b->pos;
        const int pos = applyInfo(*b, *si);
        if (wParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si)
            return FALSE;
        readInfo(*b, *si);
        return TRUE;
    }
    case SBM_ENABLE_ARROWS:
        b->disabledArrows = static_cast<UINT>(wParam);
        return TRUE;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        const bool vert = (styleOf(hwnd) & SBS_VERT) != 0;
        switch (wParam) {
        case VK_UP:
            if (vert)
                notifyScroll(hwnd, SB_LINEUP);
            break;
        case VK_LEFT:
            if (!vert)
                notifyScroll(hwnd, SB_LINELEFT);
            break;
        case VK_DOWN:
            if (vert)
                notifyScroll(hwnd, SB_LINEDOWN);
            break;
        case VK_RIGHT:
            if (!vert)
                notifyScroll(hwnd, SB_LINERIGHT);
            break;
        case VK_PRIOR:
            notifyScroll(hwnd, SB_PAGEUP);
            break;
        case VK_NEXT:
            notifyScroll(hwnd, SB_PAGEDOWN);
            break;
        case VK_HOME:
            notifyScroll(hwnd, SB_TOP);
            break;
        case VK_END:
            notifyScroll(hwnd, SB_BOTTOM);
            break;
        default:
            return 0;
        }
        notifyScroll(hwnd, SB_ENDSCROLL);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // Arrows at the two ends (one bar width each), page areas between.
        RECT rc;
        GetClientRect(hwnd, &rc);
        const bool vert = (styleOf(hwnd) & SBS_VERT) != 0;
        const int length = vert ? rc.bottom : rc.right;
        const int thickness = vert ? rc.right : rc.bottom;
        const int at = vert ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        int code;
        if (at < thickness)
            code = SB_LINEUP;
        else if (at >= length - thickness)
            code = SB_LINEDOWN;
        else {
            const int range = std::max(1, b->maxPos - b->minPos);
            const int thumb = thickness + (length - 2 * thickness) * (b->pos - b->minPos) / range;
            code = at < thumb ? SB_PAGEUP : SB_PAGEDOWN;
        }
        notifyScroll(hwnd, code);
        notifyScroll(hwnd, SB_ENDSCROLL);
        return 0;
    }
    }
    return std::nullopt;
}

} // namespace

extern const WNDPROC scrollBarProc = controlProc<BarState, handleScrollBar>;

} // namespace vtsys::controls

using namespace vtsys::controls;

VT_EXPORT BOOL vtsysScrollTarget(int code, int pos, int page, int thumb, int first, int last, BOOL ends, int* out)
{
    switch (code) {
    case SB_LINEUP:
        --pos;
        break;
    case SB_LINEDOWN:
        ++pos;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = thumb;
        break;
    case SB_TOP:
    case SB_BOTTOM:
        if (!ends)
            return FALSE;
        pos = code == SB_TOP ? first : last;
        break;
    default:
        return FALSE;
    }
    if (out)
        *out = pos < first ? first : last < pos ? last : pos;
    return TRUE;
}

VT_EXPORT int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info)
        return 0;
    if (nBar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    std::lock_guard lock(g_barsLock);
    BarState* b = windowBar(hwnd, nBar);
    if (!b)
        return 0;
    const int pos = applyInfo(*b, *info);
    if (info->fMask & (SIF_RANGE | SIF_PAGE))
        updateVisibility(hwnd, nBar, *b, info->fMask);
    return pos;
}

VT_EXPORT BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO info)
{
    if (!info)
        return FALSE;
    if (nBar == SB_CTL)
        return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    std::lock_guard lock(g_barsLock);
    BarState* b = windowBar(hwnd, nBar);
    if (!b)
        return FALSE;
    readInfo(*b, *info);
    return TRUE;
}

VT_EXPORT int SetScrollPos(HWND hwnd, int nBar, int pos, BOOL redraw)
{
    if (nBar == SB_CTL)
        return controlBar(hwnd) ? static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw)) : 0;
    std::lock_guard lock(g_barsLock);
    BarState* b = windowBar(hwnd, nBar);
    if (!b)
        return 0;
    const int previous = b->pos;
    b->pos = std::clamp(pos, b->minPos, maxScrollPos(*b));
    return previous;
}

VT_EXPORT int GetScrollPos(HWND hwnd, int nBar)
{
    SCROLLINFO si {sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, nBar, &si) ? si.nPos : 0;
}

VT_EXPORT BOOL SetScrollRange(HWND hwnd, int nBar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO si {sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    if (nBar == SB_CTL) {
        if (!controlBar(hwnd))
            return FALSE;
        SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(&si));
        return TRUE;
    }
    std::lock_guard lock(g_barsLock);
    BarState* b = windowBar(hwnd, nBar);
    if (!b)
        return FALSE;
    applyInfo(*b, si);
    updateVisibility(hwnd, nBar, *b, si.fMask);
    return TRUE;
}

VT_EXPORT BOOL GetScrollRange(HWND hwnd, int nBar, LPINT minPos, LPINT maxPos)
{
    SCROLLINFO si {sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    const BOOL ok = GetScrollInfo(hwnd, nBar, &si);
    if (minPos)
        *minPos = ok ? si.nMin : 0;
    if (maxPos)
        *maxPos = ok ? si.nMax : 0;
    return ok;
}

VT_EXPORT BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    if (bar == SB_HORZ || bar == SB_BOTH)
        showBarStyle(hwnd, SB_HORZ, show != 0);
    if (bar == SB_VERT || bar == SB_BOTH)
        showBarStyle(hwnd, SB_VERT, show != 0);
    return TRUE;
}

VT_EXPORT BOOL EnableScrollBar(HWND hwnd, UINT sbFlags, UINT arrows)
{
    if (sbFlags == SB_CTL) {
        if (!controlBar(hwnd))
            return FALSE;
        SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
        return TRUE;
    }
    std::lock_guard lock(g_barsLock);
    bool ok = false;
    for (int nBar : {SB_HORZ, SB_VERT}) {
        if (sbFlags != SB_BOTH && static_cast<int>(sbFlags) != nBar)
            continue;
        if (BarState* b = windowBar(hwnd, nBar)) {
            b->disabledArrows = arrows;
            ok = true;
        }
    }
    return ok ? TRUE : FALSE;
}

VT_EXPORT BOOL GetScrollBarInfo(HWND hwnd, LONG idObject, PSCROLLBARINFO psbi)
{
    if (!psbi || psbi->cbSize != sizeof(SCROLLBARINFO) || !IsWindow(hwnd))
        return FALSE;
    const DWORD cb = psbi->cbSize;
    *psbi = SCROLLBARINFO {};
    psbi->cbSize = cb;
    UINT arrows = ESB_ENABLE_BOTH;
    bool visible = true;
    if (idObject == OBJID_CLIENT) {
        BarState* b = controlBar(hwnd);
        if (!b)
            return FALSE;
        std::lock_guard lock(g_barsLock);
        arrows = b->disabledArrows;
        visible = IsWindowVisible(hwnd) != 0;
    } else if (idObject == OBJID_HSCROLL || idObject == OBJID_VSCROLL) {
        const int nBar = idObject == OBJID_HSCROLL ? SB_HORZ : SB_VERT;
        visible = (GetWindowLong(hwnd, GWL_STYLE) & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
        std::lock_guard lock(g_barsLock);
        if (BarState* b = windowBar(hwnd, nBar))
            arrows = b->disabledArrows;
    } else {
        return FALSE;
    }
    if ((arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH)
        psbi->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
    if (!visible)
        psbi->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    return TRUE;
}
