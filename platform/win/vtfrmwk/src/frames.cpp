// Outline trackers of image windows: one per window, created by VtFrmAttach.
// Everything runs on the user-interface thread; the table is still locked
// so that a stray call from another thread cannot corrupt it.
#include "tracker.h"

#include "vtsys/winuser.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace vtfrmwk {

LONG ViewMapping::scale(LONG v) const
{
    const LONG m = std::max<LONG>(mul, 1), d = std::max<LONG>(div, 1);
    int64_t p = int64_t(v) * m;
    // Floor division keeps pixels left of the origin on the right side.
    return static_cast<LONG>(p >= 0 ? p / d : -((-p + d - 1) / d));
}

LONG ViewMapping::unscale(LONG v) const
{
    const LONG m = std::max<LONG>(mul, 1), d = std::max<LONG>(div, 1);
    int64_t p = int64_t(v) * d;
    return static_cast<LONG>(p >= 0 ? p / m : -((-p + m - 1) / m));
}

RECT ViewMapping::toWindow(const RECT& r) const
{
    RECT w {toWindowX(r.left), toWindowY(r.top), toWindowX(r.right + 1) - 1, toWindowY(r.bottom + 1) - 1};
    // Reduced views still show a pixel-wide outline for a one-pixel area.
    w.right = std::max(w.right, w.left);
    w.bottom = std::max(w.bottom, w.top);
    return w;
}

RECT normalised(const RECT& r)
{
    return RECT {
        std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

namespace {

struct Table {
    std::recursive_mutex lock;
    std::map<uint32_t, Tracker> trackers;
};

Table& table()
{
    static Table* t = new Table;
    return *t;
}

Tracker* find(HWND window)
{
    auto& t = table().trackers;
    auto it = t.find(vtHandleId(window));
    return it == t.end() ? nullptr : &it->second;
}

void erase(Tracker& t)
{
    if (t.visible)
        drawOutline(t.window, t.drawn, t.drawnKind, t.map.display);
    t.visible = false;
}

void show(Tracker& t)
{
    if (t.visible || !t.hasRect)
        return;
    t.drawn = t.map.toWindow(t.rect);
    t.drawnKind = t.kind;
    drawOutline(t.window, t.drawn, t.drawnKind, t.map.display);
    t.visible = true;
}

// Replaces the rectangle, keeping what is on the screen in step.
bool setRect(Tracker& t, const RECT& r, bool had = true)
{
    RECT n = normalised(r);
    if (t.hasRect == had && had && n.left == t.rect.left && n.top == t.rect.top && n.right == t.rect.right
        && n.bottom == t.rect.bottom)
        return false;
    bool wasVisible = t.visible;
    erase(t);
    t.rect = n;
    t.hasRect = had;
    if (wasVisible || t.drag != Drag::None)
        show(t);
    return true;
}

POINT clientPoint(LPARAM lParam)
{
    return POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

POINT cursorPoint(HWND window)
{
    POINT p {};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    return p;
}

bool inDisplay(const Tracker& t, POINT p)
{
    return p.x >= t.map.display.left && p.x <= t.map.display.right && p.y >= t.map.display.top
        && p.y <= t.map.display.bottom;
}

// Image point under a window point, kept inside the image.
POINT imagePoint(const Tracker& t, POINT p)
{
    POINT q {t.map.toImageX(p.x), t.map.toImageY(p.y)};
    if (t.imageRect.right >= t.imageRect.left) {
        q.x = std::clamp(q.x, t.imageRect.left, t.imageRect.right);
        q.y = std::clamp(q.y, t.imageRect.top, t.imageRect.bottom);
    }
    return q;
}

bool beginDrag(Tracker& t, POINT windowPoint)
{
    t.anchor = imagePoint(t, windowPoint);
    t.startRect = t.rect;
    t.startHadRect = t.hasRect;
    if (t.mode == FRM_MODE_FOLLOW) {
        t.drag = t.hasRect ? Drag::Move : Drag::None;
        return false;
    }
    RECT w = t.map.toWindow(t.rect);
    // Inside wins over the handles' slack, which reaches into small outlines.
    if (t.hasRect && windowPoint.x >= w.left && windowPoint.x <= w.right && windowPoint.y >= w.top
        && windowPoint.y <= w.bottom) {
        t.drag = Drag::Move;
        return false;
    }
    int h = t.hasRect && t.visible ? hitHandle(w, windowPoint) : 0;
    if (h) {
        t.drag = Drag::Resize;
        t.handle = h;
        return false;
    }
    // Outside the outline: a new one starts at the point.
    t.drag = Drag::Create;
    setRect(t, RECT {t.anchor.x, t.anchor.y, t.anchor.x, t.anchor.y});
    return true;
}

// Follows the mouse to the window point; true when the outline changed.
bool trackTo(Tracker& t, POINT windowPoint)
{
    POINT p = imagePoint(t, windowPoint);
    RECT r = t.startRect;
    switch (t.drag) {
    case Drag::None:
        return false;
    case Drag::Move: {
        const LONG dx = p.x - t.anchor.x, dy = p.y - t.anchor.y;
        r = RECT {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        break;
    }
    case Drag::Create:
        r = RECT {t.anchor.x, t.anchor.y, p.x, p.y};
        break;
    case Drag::Resize:
        if (t.handle == 1 || t.handle == 7 || t.handle == 8)
            r.left = p.x;
        if (t.handle == 3 || t.handle == 4 || t.handle == 5)
            r.right = p.x;
        if (t.handle == 1 || t.handle == 2 || t.handle == 3)
            r.top = p.y;
        if (t.handle == 5 || t.handle == 6 || t.handle == 7)
            r.bottom = p.y;
        break;
    }
    return setRect(t, r);
}

bool endDrag(Tracker& t, HWND window, POINT windowPoint, bool cancel)
{
    if (t.drag == Drag::None)
        return false;
    bool changed;
    if (cancel) {
        changed = setRect(t, t.startRect, t.startHadRect);
    } else {
        trackTo(t, windowPoint);
        RECT s = t.startRect;
        changed = !t.startHadRect || s.left != t.rect.left || s.top != t.rect.top || s.right != t.rect.right
            || s.bottom != t.rect.bottom;
    }
    t.drag = Drag::None;
    if (GetCapture() == window)
        ReleaseCapture();
    // The paste rectangle is not the area of interest: its owner reads it.
    if (!cancel && changed && t.kind != FRM_KIND_PASTE)
        SendMessage(window, FRM_NOTIFY_FRAME_TO_AOI, 0, 0);
    return changed;
}

LRESULT option(Tracker& t, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        t.drag = Drag::None;
        return 0;
    case WM_LBUTTONDOWN: {
        POINT p = clientPoint(lParam);
        if (t.mode == FRM_MODE_NORMAL || !inDisplay(t, p))
            return 0;
        bool changed = beginDrag(t, p);
        if (t.drag != Drag::None)
            SetCapture(window);
        return changed ? 1 : 0;
    }
    case WM_MOUSEMOVE:
        if (t.drag == Drag::None || !(wParam & MK_LBUTTON))
            return 0;
        // The paste rectangle moves through VtFrmTrackMove, which its owner
        // calls on the same mouse move and which must see the change.
        if (t.mode == FRM_MODE_FOLLOW && t.kind == FRM_KIND_PASTE)
            return 0;
        return trackTo(t, clientPoint(lParam)) ? 1 : 0;
    case WM_LBUTTONUP:
        return endDrag(t, window, clientPoint(lParam), false) ? 1 : 0;
    case WM_KEYDOWN:
        if (wParam != VK_ESCAPE)
            return 0;
        return endDrag(t, window, POINT {}, true) ? 1 : 0;
    case WM_CANCELMODE:
        return endDrag(t, window, POINT {}, true) ? 1 : 0;
    case WM_SETCURSOR: {
        if (t.mode == FRM_MODE_NORMAL || !t.visible)
            return 0;
        POINT p = cursorPoint(window);
        RECT w = t.map.toWindow(t.rect);
        int h = hitHandle(w, p);
        if (h) {
            static const LPCSTR cursors[9] = {nullptr, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENWSE,
                IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE};
            SetCursor(LoadCursor(nullptr, cursors[h]));
            return 1;
        }
        if (p.x >= w.left && p.x <= w.right && p.y >= w.top && p.y <= w.bottom) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace

} // namespace vtfrmwk

using namespace vtfrmwk;

#define WITH_TRACKER(window, fallback)                                                                                 \
    std::lock_guard guard_(table().lock);                                                                              \
    Tracker* t = find(window);                                                                                         \
    if (!t)                                                                                                            \
        return fallback;

VT_EXPORT int VtFrmAttach(HWND window, const RECT* imageRect)
{
    try {
        if (!window)
            return 0;
        std::lock_guard g(table().lock);
        Tracker fresh;
        fresh.window = window;
        if (imageRect)
            fresh.imageRect = normalised(*imageRect);
        table().trackers[vtHandleId(window)] = fresh;
        return 1;
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int VtFrmDetach(HWND window)
{
    try {
        std::lock_guard g(table().lock);
        auto& all = table().trackers;
        auto it = all.find(vtHandleId(window));
        if (it == all.end())
            return 0;
        if (it->second.drag != Drag::None && GetCapture() == window)
            ReleaseCapture();
        // The window may already be gone: nothing is drawn at detach.
        all.erase(it);
        return 1;
    } catch (...) {
        return 0;
    }
}

VT_EXPORT LRESULT VtFrmOption(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        WITH_TRACKER(window, 0);
        return option(*t, window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int VtFrmDraw(
    HWND window, LONG left, LONG top, LONG right, LONG bottom, LONG originX, LONG originY, LONG zoomMul, LONG zoomDiv)
{
    try {
        WITH_TRACKER(window, 0);
        bool wasVisible = t->visible;
        erase(*t);
        t->map.display = RECT {left, top, right, bottom};
        t->map.originX = originX;
        t->map.originY = originY;
        t->map.mul = std::max<LONG>(zoomMul, 1);
        t->map.div = std::max<LONG>(zoomDiv, 1);
        if (wasVisible)
            show(*t);
        return 1;
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int VtFrmShow(HWND window)
{
    try {
        WITH_TRACKER(window, 0);
        show(*t);
        return t->visible ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int VtFrmHide(HWND window)
{
    try {
        WITH_TRACKER(window, 0);
        bool was = t->visible;
        erase(*t);
        return was ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int VtFrmIsVisible(HWND window)
{
    WITH_TRACKER(window, 0);
    return t->visible ? 1 : 0;
}

VT_EXPORT int VtFrmPaintDone(HWND window, HWND other)
{
    // The outline was not on the screen during the paint, so the paint
    // could not have damaged it: nothing to put right.
    (void)other;
    WITH_TRACKER(window, 0);
    return 1;
}

VT_EXPORT int VtFrmSetRect(HWND window, const RECT* rect)
{
    try {
        if (!rect)
            return 0;
        WITH_TRACKER(window, 0);
        setRect(*t, *rect);
        return 1;
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int VtFrmGetRect(HWND window, RECT* rect)
{
    if (!rect)
        return 0;
    WITH_TRACKER(window, 0);
    *rect = t->hasRect ? t->rect : RECT {0, 0, 0, 0};
    return t->hasRect ? 1 : 0;
}

VT_EXPORT int VtFrmSetMode(HWND window, int mode)
{
    if (mode < FRM_MODE_NORMAL || mode > FRM_MODE_FOLLOW)
        return 0;
    WITH_TRACKER(window, 0);
    t->mode = mode;
    return 1;
}

VT_EXPORT int VtFrmGetMode(HWND window)
{
    WITH_TRACKER(window, 0);
    return t->mode;
}

VT_EXPORT int VtFrmSetKind(HWND window, int kind)
{
    try {
        if (kind < 1)
            return 0;
        WITH_TRACKER(window, 0);
        bool wasVisible = t->visible;
        erase(*t);
        t->kind = kind;
        if (wasVisible)
            show(*t);
        return 1;
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int VtFrmGetKind(HWND window)
{
    WITH_TRACKER(window, 0);
    return t->kind;
}

VT_EXPORT int VtFrmTrackMove(HWND window)
{
    try {
        WITH_TRACKER(window, 0);
        POINT p = cursorPoint(window);
        if (t->drag == Drag::None) {
            // The owner may have taken the button press itself: in follow
            // mode the drag starts at the first move with the button down.
            if (t->mode != FRM_MODE_FOLLOW || GetKeyState(VK_LBUTTON) >= 0 || !t->hasRect)
                return 0;
            beginDrag(*t, p);
            return 0;
        }
        return trackTo(*t, p) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int VtFrmUpdate(HWND window, LPARAM reserved)
{
    // A repaint of the window follows; the view hides and shows the outline
    // around it, so the tracker only confirms it knows the window.
    (void)reserved;
    WITH_TRACKER(window, 0);
    return 1;
}
