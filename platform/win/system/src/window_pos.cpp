// Window geometry: positions, sizes, z-order, showing, minimising and
// maximising, placement, coordinate mapping and hit testing.
#include "backend.h"
#include "wincore.h"

#include <algorithm>

namespace vtsys::core {

// Each window stores its rectangle relative to its parent's client area, or to the screen if it is
// top-level; screen and client rectangles are worked out on demand by climbing the parents and
// taking off the frame insets. Minimising, maximising and restoring change the style bits first
// and then pass through setWindowPos, which consults the window procedure, stores the rectangle,
// restacks, tells the backend and reports the change. Painting state is one bounding rectangle per
// window plus a shared count of windows waiting, raised by InvalidateRect and lowered by validate.
// Messages are sent in the middle of many operations, so the code checks again that the window
// still exists afterwards.
RECT frameInsets(DWORD style, DWORD exStyle, bool menu)
{
    int b = 0;
    // One kind of border is chosen, a sizing frame before a dialog frame before a thin border; the
    // edge styles below are added on top. WS_CAPTION contains WS_DLGFRAME, so a captioned window
    // without a sizing frame gets the dialog frame width.
    if (style & WS_THICKFRAME)
        b = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        b = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        b = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE)
        b += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        b += GetSystemMetrics(SM_CXBORDER);
    RECT r {b, b, b, b};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Both must be set, or a window with just a
    // thin border would be given a caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    if (menu)
        r.top += GetSystemMetrics(SM_CYMENU);
    return r;
}

namespace {

// Scroll bars are added here and not in frameInsets, because AdjustWindowRectEx shares that
// function and leaves scroll bars out.
RECT clientInsets(const Window& w)
{
    RECT r = frameInsets(w.style, w.exStyle, hasMenuBar(w));
    if (w.style & WS_VSCROLL)
        r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (w.style & WS_HSCROLL)
        r.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return r;
}

// Screen position of the client origin of a window (the desktop's is 0,0).
POINT clientOrigin(const Window& w)
{
    if (w.isDesktop)
        return POINT {0, 0};
    const RECT r = screenRect(w);
    const RECT in = clientInsets(w);
    return POINT {r.left + in.left, r.top + in.top};
}

// Climbs from the window towards the desktop and fails at the first hidden one. A window that is
// not a child ends the climb, and so does a parent that cannot be found; both count as visible.
bool visibleChain(const Window& w)
{
    const Window* cur = &w;
    // Holds the reference to the parent for as long as cur points at it.
    WindowPtr hold;
    while (cur && !cur->isDesktop) {
        if (!(cur->style & WS_VISIBLE))
            return false;
        if (!cur->isChild())
            return true;
        hold = findWindowId(cur->parent);
        cur = hold.get();
    }
    return true;
}

void invalidateWhole(Window& w)
{
    InvalidateRect(w.hwnd(), nullptr, TRUE);
}

} // namespace

RECT screenRect(const Window& w)
{
    if (w.isDesktop) {
        const ScreenSize s = screenSize();
        return RECT {0, 0, s.width, s.height};
    }
    RECT r = w.rect;
    // A child's rectangle is shifted by its parent's client origin, and clientOrigin calls back
    // here for the parent, so the recursion climbs to the top-level window. With a parent at
    // 100,100 and insets of 4 left and 23 top, a child at 10,10 lies at 114,133. Without a parent
    // the rectangle stays unshifted.
    if (w.isChild())
        if (auto p = findWindowId(w.parent)) {
            const POINT o = clientOrigin(*p);
            OffsetRect(&r, o.x, o.y);
        }
    return r;
}

RECT clientScreenRect(const Window& w)
{
    const RECT r = screenRect(w);
    if (w.isDesktop)
        return r;
    // A minimised window has an empty client area, placed at its top left corner.
    if (w.style & WS_MINIMIZE)
        return RECT {r.left, r.top, r.left, r.top};
    const RECT in = clientInsets(w);
    RECT c {r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    // A window smaller than its frame would give a negative size: 5 wide with insets of 4 on each
    // side makes -3, which becomes 0.
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
}

// Moves, sizes, restacks, shows or hides; the work of SetWindowPos.
BOOL setWindowPos(const WindowPtr& w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    const HWND hwnd = w->hwnd();
    if (cx < 0)
        cx = 0;
    if (cy < 0)
        cy = 0;
    const RECT old = w->rect;
    // A move or resize to the present values is turned into its "no" flag, and showing a visible
    // window or hiding a hidden one is dropped, so later steps see only real changes.
    if (!(flags & SWP_NOMOVE) && x == old.left && y == old.top)
        flags |= SWP_NOMOVE;
    if (!(flags & SWP_NOSIZE) && cx == old.right - old.left && cy == old.bottom - old.top)
        flags |= SWP_NOSIZE;
    if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE))
        flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE))
        flags &= ~SWP_HIDEWINDOW;

    // Callers that pass SWP_NOMOVE or SWP_NOSIZE usually give zeros, so the present geometry is
    // filled in for whoever reads the message.
    WINDOWPOS pos {hwnd, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        pos.x = old.left;
        pos.y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = old.right - old.left;
        pos.cy = old.bottom - old.top;
    }
    // With nothing left to do no message is sent. SWP_FRAMECHANGED alone is enough to carry on,
    // which moveTo relies on after a style change.
    const UINT quiet = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    const bool anything = (flags & quiet) != quiet || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED));
    if (!anything)
        return TRUE;
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The procedure may have destroyed the window while handling the message.
    if (w->state.load() == WindowState::Destroyed)
        return FALSE;
    // The procedure may have changed the request.
    if (!(pos.flags & SWP_NOMOVE) && pos.x == old.left && pos.y == old.top)
        pos.flags |= SWP_NOMOVE;
    if (!(pos.flags & SWP_NOSIZE) && pos.cx == old.right - old.left && pos.cy == old.bottom - old.top)
        pos.flags |= SWP_NOSIZE;

    // The move comes before the resize because the new right and bottom are measured from the
    // moved corner. From 10,10,110,60, a move to 20,20 with size 50 by 50 gives first 20,20,120,70
    // and then 20,20,70,70.
    RECT r = old;
    if (!(pos.flags & SWP_NOMOVE))
        OffsetRect(&r, pos.x - old.left, pos.y - old.top);
    if (!(pos.flags & SWP_NOSIZE)) {
        r.right = r.left + pos.cx;
        r.bottom = r.top + pos.cy;
    }
    w->rect = r;
    // The normal rectangle follows the window only while it is neither minimised nor maximised.
    // This is why minimize and maximize must set their style bit before they move the window.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        w->normalRect = r;

    if (!(pos.flags & SWP_NOZORDER))
        if (auto p = findWindowId(w->parent)) {
            // The children list runs from front to back, the order in which hit testing searches
            // it.
            auto& sib = p->children;
            auto it = std::find(sib.begin(), sib.end(), w->id);
            if (it != sib.end()) {
                // The window's own id is taken out before the insertion point is looked up, since
                // erasing would invalidate that iterator. Moving A behind B in A, B, C goes
                // through B, C to B, A, C.
                sib.erase(it);
                const uintptr_t after = reinterpret_cast<uintptr_t>(pos.hwndInsertAfter);
                if (pos.hwndInsertAfter == HWND_BOTTOM) {
                    sib.push_back(w->id);
                } else if (after == 0 || pos.hwndInsertAfter == HWND_TOPMOST || pos.hwndInsertAfter == HWND_NOTOPMOST) {
                    sib.insert(sib.begin(), w->id);
                } else {
                    auto at = std::find(sib.begin(), sib.end(), idOf(pos.hwndInsertAfter));
                    // A window to insert after that is not among the siblings puts this one at the
                    // front.
                    sib.insert(at == sib.end() ? sib.begin() : at + 1, w->id);
                }
            }
            if (pos.hwndInsertAfter == HWND_TOPMOST)
                w->exStyle |= WS_EX_TOPMOST;
            else if (pos.hwndInsertAfter == HWND_NOTOPMOST)
                w->exStyle &= ~WS_EX_TOPMOST;
        }
    if (pos.flags & SWP_SHOWWINDOW) {
        w->style |= WS_VISIBLE;
        backend::current().windowShown(hwnd, true);
    } else if (pos.flags & SWP_HIDEWINDOW) {
        w->style &= ~WS_VISIBLE;
        backend::current().windowShown(hwnd, false);
    }
    // Comes after the new rectangle is stored, as screenRect reads it from the window. A pure
    // restack, show or frame change does not report a move.
    if ((pos.flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        backend::current().windowMoved(hwnd, screenRect(*w));
    w->inCreate = false;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // A plain move needs no repaint; a new size, a changed frame or becoming visible does.
    // IsWindow is asked again because the handler of the message just sent may have destroyed the
    // window.
    if (!(pos.flags & SWP_NOREDRAW) && (!(pos.flags & SWP_NOSIZE) || (pos.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED))))
        if (IsWindow(hwnd))
            invalidateWhole(*w);
    if (pos.flags & SWP_HIDEWINDOW)
        activateAfterHide(*w);
    return TRUE;
}

} // namespace vtsys::core

using namespace vtsys;
using namespace vtsys::core;

namespace {

// Lookup for calls that may not act on the desktop or on a destroyed window. Functions that accept
// the desktop, such as GetClientRect, use findWindow directly.
WindowPtr liveWindow(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w || w->isDesktop || w->state.load() == WindowState::Destroyed)
        return nullptr;
    return w;
}

// The result is in the coordinates in which the window's own rectangle is kept: the parent's
// client coordinates for a child, the screen's for a top-level window. A missing parent gives an
// empty rectangle.
RECT parentClientRect(const Window& w)
{
    if (!w.isChild())
        return workArea();
    auto p = findWindowId(w.parent);
    if (!p)
        return RECT {};
    RECT rc;
    GetClientRect(p->hwnd(), &rc);
    return rc;
}

// Maximised rectangle: the parent's client area (the work area for a
// top-level window), with the side frames pushed outside so that the
// client area fills it; WM_GETMINMAXINFO may change it.
RECT maximizedRect(const WindowPtr& w)
{
    const RECT area = parentClientRect(*w);
    const RECT in = frameInsets(w->style, w->exStyle, false);
    // With an area of 0,0,1000,700 and side frames of 4, the proposal is 1008 by 708 at -4,-4, so
    // the window covers -4,-4,1004,704. The caption is not counted and stays inside the area.
    const int b = in.left;
    MINMAXINFO mmi {};
    mmi.ptMaxSize = POINT {area.right - area.left + 2 * b, area.bottom - area.top + 2 * b};
    mmi.ptMaxPosition = POINT {-b, -b};
    mmi.ptMinTrackSize = POINT {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(w->hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // Kept so that GetWindowPlacement can report the position, which is relative to the area's
    // corner.
    w->maxPos = mmi.ptMaxPosition;
    return RECT {area.left + mmi.ptMaxPosition.x, area.top + mmi.ptMaxPosition.y,
        area.left + mmi.ptMaxPosition.x + mmi.ptMaxSize.x, area.top + mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

RECT minimizedRect(const WindowPtr& w)
{
    const int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
    // A position of -1,-1 means that none was chosen; one coordinate other than -1 is enough to
    // use it. Otherwise a top-level window is parked far off the screen and a child goes to the
    // bottom left corner of its parent's client area.
    if (w->minPos.x != -1 || w->minPos.y != -1)
        return RECT {w->minPos.x, w->minPos.y, w->minPos.x + cx, w->minPos.y + cy};
    if (!w->isChild())
        return RECT {-32000, -32000, -32000 + cx, -32000 + cy};
    const RECT area = parentClientRect(*w);
    return RECT {area.left, area.bottom - cy, area.left + cx, area.bottom};
}

// SWP_FRAMECHANGED makes setWindowPos go through with its messages and repaint even if the
// rectangle happens to stay the same, since the callers may have just changed the style.
void moveTo(const WindowPtr& w, const RECT& r, UINT extra)
{
    setWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
        SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | extra);
}

// keepNormal is set by SetWindowPlacement, which has already stored the normal rectangle and the
// restore flag that would otherwise be recorded here.
void minimize(const WindowPtr& w, bool keepNormal)
{
    if (w->style & WS_MINIMIZE)
        return;
    if (!keepNormal) {
        w->restoreToMaximized = (w->style & WS_MAXIMIZE) != 0;
        // A maximised window's present rectangle is not its normal one, so the value saved when it
        // was maximised is left alone.
        if (!(w->style & WS_MAXIMIZE))
            w->normalRect = w->rect;
    }
    w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
    moveTo(w, minimizedRect(w), 0);
}

void maximize(const WindowPtr& w, bool keepNormal)
{
    if (w->style & WS_MAXIMIZE)
        return;
    // A minimised window's rectangle is just its parking place and must not be saved as the normal
    // one.
    if (!keepNormal && !(w->style & WS_MINIMIZE))
        w->normalRect = w->rect;
    const RECT r = maximizedRect(w);
    w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
    moveTo(w, r, 0);
}

// With both bits cleared first, setWindowPos treats the result as the normal rectangle again.
void restore(const WindowPtr& w)
{
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    moveTo(w, w->normalRect, 0);
}

void showAndActivate(const WindowPtr& w, bool activate)
{
    const HWND hwnd = w->hwnd();
    // WM_SHOWWINDOW is sent only on the way from hidden to visible. Its handler may destroy the
    // window, hence the check before going on.
    if (!(w->style & WS_VISIBLE)) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!IsWindow(hwnd))
            return;
        setWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // Child and message-only windows are never activated here. Existence is tested again because
    // showing the window sent further messages.
    if (activate && !w->isChild() && !w->messageOnly && IsWindow(hwnd))
        SetActiveWindow(hwnd);
}

} // namespace

VT_EXPORT BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    auto w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    // Read before anything changes, because the result tells whether the window was visible before
    // the call.
    const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    switch (cmdShow) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (IsWindow(hwnd))
            setWindowPos(
                w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        // The geometry is changed before the window is shown, so a hidden window appears directly
        // in its final place. The other show commands keep the same order.
        minimize(w, false);
        // SW_SHOWMINIMIZED activates the minimised window; SW_MINIMIZE instead passes activation
        // on if this window held it.
        showAndActivate(w, cmdShow == SW_SHOWMINIMIZED);
        if (cmdShow == SW_MINIMIZE && GetActiveWindow() == hwnd)
            activateAfterHide(*w);
        break;
    case SW_SHOWMAXIMIZED:
        maximize(w, false);
        showAndActivate(w, true);
        break;
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_SHOWNOACTIVATE:
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
            restore(w);
        showAndActivate(w, cmdShow != SW_SHOWNOACTIVATE);
        break;
    case SW_RESTORE:
        if ((w->style & WS_MINIMIZE) && w->restoreToMaximized) {
            // The window still has its minimised rectangle, and with this bit gone maximize could
            // no longer tell. Passing true for keepNormal stops it from saving that rectangle as
            // the normal one.
            w->style &= ~WS_MINIMIZE;
            maximize(w, true);
        } else if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            restore(w);
        }
        showAndActivate(w, true);
        break;
    case SW_SHOW:
        showAndActivate(w, true);
        break;
    case SW_SHOWNA:
        showAndActivate(w, false);
        break;
    default:
        return wasVisible;
    }
    return wasVisible;
}

VT_EXPORT BOOL IsWindowVisible(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (!w || w->state.load() == WindowState::Destroyed)
        return FALSE;
    return visibleChain(*w) ? TRUE : FALSE;
}

VT_EXPORT BOOL IsIconic(HWND hwnd)
{
    auto w = findWindow(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

VT_EXPORT BOOL IsZoomed(HWND hwnd)
{
    auto w = findWindow(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

VT_EXPORT BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    const BOOL ok = setWindowPos(w, insertAfter, x, y, cx, cy, flags);
    // Activation goes by the caller's flags, not by those the window procedure may have altered.
    // It also happens when setWindowPos found nothing to change.
    if (ok && !(flags & SWP_NOACTIVATE) && !w->isChild() && (w->style & WS_VISIBLE) && IsWindow(hwnd))
        SetActiveWindow(hwnd);
    return ok;
}

VT_EXPORT BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(
        hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

VT_EXPORT BOOL BringWindowToTop(HWND hwnd)
{
    // SWP_NOACTIVATE is left out, so a visible top-level window is activated as well as raised.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

VT_EXPORT BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    auto w = findWindow(hwnd);
    if (!w || !rect || w->state.load() == WindowState::Destroyed)
        return FALSE;
    *rect = screenRect(*w);
    return TRUE;
}

VT_EXPORT BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    auto w = findWindow(hwnd);
    if (!w || !rect || w->state.load() == WindowState::Destroyed)
        return FALSE;
    // Only the size: where the window lies does not matter.
    if (w->isDesktop) {
        const RECT c = clientScreenRect(*w);
        *rect = RECT {0, 0, c.right - c.left, c.bottom - c.top};
        return TRUE;
    }
    if (w->style & WS_MINIMIZE) {
        *rect = RECT {0, 0, 0, 0};
        return TRUE;
    }
    const RECT in = clientInsets(*w);
    const LONG width = (w->rect.right - w->rect.left) - in.left - in.right;
    const LONG height = (w->rect.bottom - w->rect.top) - in.top - in.bottom;
    *rect = RECT {0, 0, std::max<LONG>(0, width), std::max<LONG>(0, height)};
    return TRUE;
}

VT_EXPORT BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    auto w = findWindow(hwnd);
    if (!w || !point)
        return FALSE;
    const RECT c = clientScreenRect(*w);
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}

// The way back of ClientToScreen: the point less where the client area's
// origin lies on the screen.
VT_EXPORT BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    POINT origin {0, 0};
    if (!point || !ClientToScreen(hwnd, &origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

VT_EXPORT int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    // A null window stands for the screen and keeps an origin of 0,0. With origins at 100,50 and
    // 30,20 each point moves by 70,30.
    POINT a {0, 0}, b {0, 0};
    if (from && !ClientToScreen(from, &a))
        return 0;
    if (to && !ClientToScreen(to, &b))
        return 0;
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The horizontal shift goes in the low word and the vertical one in the high word. Two windows
    // with the same origin also give 0, so that result does not by itself mean failure.
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

namespace {

// The deepest visible, enabled window under a screen point inside w.
HWND deepestAt(const WindowPtr& w, POINT screen)
{
    // The first child from the front that contains the point is followed down, and siblings behind
    // it are not tried. Hidden and disabled children are passed over, so the point can fall
    // through to a sibling behind or to w itself.
    for (uint32_t c : w->children) {
        auto cw = findWindowId(c);
        if (!cw || !cw->alive() || cw->messageOnly || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED))
            continue;
        const RECT r = screenRect(*cw);
        if (PtInRect(&r, screen))
            return cw->isDesktop ? nullptr : deepestAt(cw, screen);
    }
    return w->hwnd();
}

} // namespace

// Picks the frontmost visible top-level window and lets deepestAt go down from it. A disabled
// top-level window still counts here, unlike a disabled child. Where no window lies the result is
// null, not the desktop.
VT_EXPORT HWND WindowFromPoint(POINT point)
{
    auto d = desktop();
    for (uint32_t c : d->children) {
        auto w = findWindowId(c);
        if (!w || !w->alive() || w->messageOnly || !(w->style & WS_VISIBLE))
            continue;
        const RECT r = screenRect(*w);
        if (PtInRect(&r, point))
            return deepestAt(w, point);
    }
    return nullptr;
}

// Takes a point in the parent's client coordinates and looks at direct children only, hidden and
// disabled ones included. Outside the client area the result is null; inside it but on no child,
// it is the parent.
VT_EXPORT HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    auto p = findWindow(parent);
    if (!p)
        return nullptr;
    RECT client;
    GetClientRect(parent, &client);
    if (!PtInRect(&client, point))
        return nullptr;
    POINT screen = point;
    ClientToScreen(parent, &screen);
    for (uint32_t c : p->children) {
        auto cw = findWindowId(c);
        if (!cw || !cw->alive() || cw->messageOnly)
            continue;
        const RECT r = screenRect(*cw);
        if (PtInRect(&r, screen))
            return cw->hwnd();
    }
    return parent;
}

VT_EXPORT BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    auto w = liveWindow(hwnd);
    if (!w || !placement)
        return FALSE;
    placement->length = sizeof(WINDOWPLACEMENT);
    // The flag is reported only while the window is minimised, the one state in which SW_RESTORE
    // looks at it.
    placement->flags = ((w->style & WS_MINIMIZE) && w->restoreToMaximized) ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
        : (w->style & WS_MAXIMIZE)                ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    placement->ptMinPosition = w->minPos;
    placement->ptMaxPosition = w->maxPos;
    // In the normal state the live rectangle is the answer; otherwise it is the one saved before
    // the state changed.
    placement->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
    return TRUE;
}

VT_EXPORT BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    auto w = liveWindow(hwnd);
    if (!w || !placement)
        return FALSE;
    // Stored before the switch, because the branches move to it or, through keepNormal, leave it
    // untouched for a later restore.
    w->normalRect = placement->rcNormalPosition;
    if (placement->flags & WPF_SETMINPOSITION)
        w->minPos = placement->ptMinPosition;
    w->restoreToMaximized = (placement->flags & WPF_RESTORETOMAXIMIZED) != 0;
    switch (placement->showCmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        // minimize returns at once for a window already minimised, so the move is made here to
        // apply a new minimised position. The maximised case below does the same.
        if (w->style & WS_MINIMIZE)
            moveTo(w, minimizedRect(w), 0);
        else
            minimize(w, true);
        showAndActivate(w, placement->showCmd == SW_SHOWMINIMIZED);
        break;
    case SW_SHOWMAXIMIZED:
        if (w->style & WS_MAXIMIZE)
            moveTo(w, maximizedRect(w), 0);
        else
            maximize(w, true);
        showAndActivate(w, true);
        break;
    case SW_HIDE:
        // A minimised or maximised window keeps its state and place while hidden; the new normal
        // rectangle waits for a restore.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            moveTo(w, w->normalRect, 0);
        ShowWindow(hwnd, SW_HIDE);
        break;
    default:
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
            restore(w);
        else
            moveTo(w, w->normalRect, 0);
        showAndActivate(w, placement->showCmd != SW_SHOWNA && placement->showCmd != SW_SHOWNOACTIVATE);
        break;
    }
    return TRUE;
}

VT_EXPORT BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // Grows a wanted client rectangle to the window that would hold it. With a border of 3 and a
    // caption of 22, 0,0,200,100 becomes -3,-25,203,103.
    const RECT in = frameInsets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

VT_EXPORT BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// ---- painting ---------------------------------------------------------------------

namespace vtsys::core {
// Number of windows whose updatePending is set. It goes up only when the flag is first raised and
// down only when it is cleared, so the two must change together.
std::atomic<int> g_windowsToPaint {0};
} // namespace vtsys::core

VT_EXPORT BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        // The whole screen: every top-level window.
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
            InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    auto w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT r = client;
    // The request is clipped to the client area. If nothing remains, as for a minimised window,
    // the call succeeds without making a paint due.
    if (rect && !IntersectRect(&r, rect, &client))
        return TRUE;
    if (IsRectEmpty(&r))
        return TRUE;
    const bool newlyPending = !w->updatePending;
    if (w->updatePending) {
        // Only a bounding rectangle is kept: 0,0,10,10 and 50,50,60,60 join to 0,0,60,60,
        // including the untouched space between them.
        UnionRect(&w->updateRect, &w->updateRect, &r);
    } else {
        w->updateRect = r;
        w->updatePending = true;
        g_windowsToPaint++;
    }
    // Once asked for, erasing stays due until validation; a later call without erase does not
    // cancel it.
    if (erase)
        w->erasePending = true;
    backend::current().windowInvalidated(hwnd, rect);
    // The window's thread was woken when its paint became due; it finds
    // the paint still due whenever it next asks for a message.
    if (newlyPending)
        if (auto q = queueOf(w->threadId))
            q->wake();
    return TRUE;
}

namespace {

// May be called on a window with nothing pending, as the count is lowered only if the flag was
// set.
void validate(Window& w)
{
    if (w.updatePending) {
        w.updatePending = false;
        g_windowsToPaint--;
    }
    w.erasePending = false;
    w.updateRect = RECT {};
}

} // namespace

namespace vtsys::core {
void validateWindow(Window& w)
{
    validate(w);
}
} // namespace vtsys::core

VT_EXPORT BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    auto w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    if (!rect) {
        validate(*w);
        return TRUE;
    }
    // Rectangles only: validation that covers the update rectangle clears it.
    RECT rest;
    // SubtractRect trims only when the rest is still a rectangle. From 0,0,100,100, taking
    // 0,0,100,40 leaves 0,40,100,100, but taking 0,0,40,40 leaves the whole. It returns zero when
    // nothing remains, which leads to the branch below.
    if (w->updatePending && SubtractRect(&rest, &w->updateRect, rect)) {
        if (IsRectEmpty(&rest))
            validate(*w);
        else
            w->updateRect = rest;
    } else if (w->updatePending) {
        validate(*w);
    }
    return TRUE;
}

VT_EXPORT BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    auto w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->updatePending ? w->updateRect : RECT {};
    return w->updatePending ? TRUE : FALSE;
}

VT_EXPORT BOOL UpdateWindow(HWND hwnd)
{
    auto w = liveWindow(hwnd);
    if (!w)
        return FALSE;
    // Sent directly, so the painting is finished when the call returns.
    if (w->updatePending && IsWindowVisible(hwnd))
        SendMessage(hwnd, WM_PAINT, 0, 0);
    if (w->updatePending && IsWindow(hwnd))
        validate(*w); // headless: nothing would be drawn anyway
    // Works on a copy of the list, since paint handlers may create or destroy children. Each id is
    // looked up again for the same reason.
    for (uint32_t c : std::vector<uint32_t>(w->children))
        if (auto cw = findWindowId(c); cw && cw->alive())
            UpdateWindow(cw->hwnd());
    return TRUE;
}

VT_EXPORT BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
    if (!hwnd)
        hwnd = GetDesktopWindow();
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (w->isDesktop)
            InvalidateRect(nullptr, nullptr, (flags & RDW_ERASE) != 0);
        else
            InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
        // EnumChildWindows reaches all descendants, and each is invalidated whole, since the given
        // rectangle is in the coordinates of hwnd.
        if (flags & RDW_ALLCHILDREN)
            EnumChildWindows(
                hwnd,
                [](HWND c, LPARAM erase) -> BOOL {
                    InvalidateRect(c, nullptr, static_cast<BOOL>(erase));
                    return TRUE;
                },
                (flags & RDW_ERASE) != 0);
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(hwnd, rect);
    // Runs after the invalidation, so one call with both flags marks the window and paints it at
    // once.
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && !w->isDesktop)
        UpdateWindow(hwnd);
    return TRUE;
}

VT_EXPORT HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    auto w = liveWindow(hwnd);
    if (!w || !ps)
        return nullptr;
    *ps = PAINTSTRUCT {};
    // The rectangle and the erase flag must be read before validate clears them.
    ps->rcPaint = w->updatePending ? w->updateRect : RECT {};
    const bool erase = w->erasePending;
    // Validated before any drawing, so that an invalidation made while painting counts as new and
    // brings another paint.
    validate(*w);
    ps->hdc = backend::current().getDC(hwnd, false);
    // A zero answer means the procedure did not erase the background, and fErase then leaves that
    // to the caller.
    if (erase)
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
    backend::current().beginPaint(hwnd, *ps);
    return ps->hdc;
}

VT_EXPORT BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    backend::current().endPaint(hwnd, *ps);
    if (ps->hdc)
        backend::current().releaseDC(hwnd, ps->hdc);
    return TRUE;
}

VT_EXPORT BOOL LockWindowUpdate(HWND)
{
    return TRUE;
}

VT_EXPORT HDC GetDC(HWND hwnd)
{
    return backend::current().getDC(hwnd, false);
}
VT_EXPORT HDC GetWindowDC(HWND hwnd)
{
    return backend::current().getDC(hwnd, true);
}
VT_EXPORT int ReleaseDC(HWND hwnd, HDC hdc)
{
    // A null context has nothing to give back and is reported as released without asking the
    // backend.
    return hdc ? backend::current().releaseDC(hwnd, hdc) : 1;
}
