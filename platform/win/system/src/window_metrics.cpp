// The virtual screen, system metrics and colours, rectangle helpers and
// the search for top-level windows.
#include "ipc.h"
#include "wincore.h"

#include <algorithm>
#include <cstring>

namespace vtsys::core {

namespace {

// Answers questions about a virtual screen, its metrics and its colours, offers the rectangle
// helpers, and searches for windows. The screen size lives in two atomics; the work area and the
// size-dependent metrics are computed from them on each call, so a new size takes effect without
// further updates. The rectangle functions touch only what they are given and treat right and
// bottom as exclusive edges. The window search walks the children of one parent and, for a plain
// top-level search without a hit, goes on to ask through ipc.
constexpr int kCaption = 20;
constexpr int kTaskBar = 40;
std::atomic<int> g_screenWidth {1280};
std::atomic<int> g_screenHeight {1024};

} // namespace

ScreenSize screenSize()
{
    return ScreenSize {g_screenWidth.load(), g_screenHeight.load()};
}

// Sizes below 160 by 120 are raised to it, so a request for 100 by 300 gives 160 by 300. The
// minimum height also keeps the work area positive: 120 - 40 leaves 80.
void setScreenSize(int width, int height)
{
    g_screenWidth = std::max(width, 160);
    g_screenHeight = std::max(height, 120);
    // Without a desktop window only the stored size changes. With one, both rectangles are set, so
    // its normal position matches the screen too.
    if (auto d = desktop())
        d->rect = d->normalRect = RECT {0, 0, g_screenWidth.load(), g_screenHeight.load()};
}

// The task bar strip is taken off the bottom: a 1280 by 1024 screen gives {0, 0, 1280, 984}.
RECT workArea()
{
    const ScreenSize s = screenSize();
    return RECT {0, 0, s.width, s.height - kTaskBar};
}

} // namespace vtsys::core

using namespace vtsys;
using namespace vtsys::core;

// An index that is not listed gives 0, which a caller can't tell from a metric that really is 0,
// such as SM_XVIRTUALSCREEN.
VT_EXPORT int GetSystemMetrics(int index)
{
    const ScreenSize s = screenSize();
    const RECT wa = workArea();
    const int frame = 4;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return s.width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return s.height;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
        return 0;
    case SM_CXFULLSCREEN:
        return wa.right - wa.left;
    case SM_CYFULLSCREEN:
        // The client height of a full-screen window: at 1024 lines, 984 of work area less a 20
        // pixel caption gives 964.
        return wa.bottom - wa.top - kCaption;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return 17;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return frame;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
        return 13;
    case SM_CYMENU:
        return 19;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 19;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return 27;
    case SM_CXMINSPACING:
        return 160;
    case SM_CYMINSPACING:
        return 27;
    case SM_CXMAXTRACK:
        // Larger than the screen, so a window can be sized with its frame outside it: 1280 + 8 +
        // 12 = 1300.
        return s.width + 2 * frame + 12;
    case SM_CYMAXTRACK:
        return s.height + 2 * frame + 12;
    case SM_CXMAXIMIZED:
        // A maximized window hangs over the work area by one frame on each side, so 1280 becomes
        // 1288.
        return wa.right - wa.left + 2 * frame;
    case SM_CYMAXIMIZED:
        return wa.bottom - wa.top + 2 * frame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_NETWORK:
        return 1;
    default:
        return 0;
    }
}

// Only the work area query is supported; other actions fail and leave pvParam untouched.
VT_EXPORT BOOL SystemParametersInfo(UINT action, UINT, PVOID pvParam, UINT)
{
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pvParam)
            return FALSE;
        *static_cast<RECT*>(pvParam) = workArea();
        return TRUE;
    default:
        return FALSE;
    }
}

VT_EXPORT DWORD GetSysColor(int index)
{
    // The position in the table is the COLOR_ index, so entries must not be reordered or dropped.
    // COLOR_HIGHLIGHT, 13, picks RGB(0, 120, 215).
    static const COLORREF colours[] = {
        RGB(200, 200, 200),
        RGB(0, 0, 0),
        RGB(153, 180, 209),
        RGB(191, 205, 219),
        RGB(240, 240, 240),
        RGB(255, 255, 255),
        RGB(100, 100, 100),
        RGB(0, 0, 0),
        RGB(0, 0, 0),
        RGB(0, 0, 0),
        RGB(180, 180, 180),
        RGB(244, 247, 252),
        RGB(171, 171, 171),
        RGB(0, 120, 215),
        RGB(255, 255, 255),
        RGB(240, 240, 240),
        RGB(160, 160, 160),
        RGB(109, 109, 109),
        RGB(0, 0, 0),
        RGB(0, 0, 0),
        RGB(255, 255, 255),
        RGB(105, 105, 105),
        RGB(227, 227, 227),
        RGB(0, 0, 0),
        RGB(255, 255, 225),
    };
    // The table has 25 entries, so 0 to 24 are valid. The 0 returned for others is also the value
    // of black.
    if (index < 0 || index >= static_cast<int>(sizeof(colours) / sizeof(colours[0])))
        return 0;
    return colours[index];
}

// ---- rectangles ----------------------------------------------------------------

VT_EXPORT BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT {left, top, right, bottom};
    return TRUE;
}

VT_EXPORT BOOL SetRectEmpty(LPRECT rect)
{
    if (!rect)
        return FALSE;
    *rect = RECT {};
    return TRUE;
}

VT_EXPORT BOOL CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

// Both opposite edges move, so the width changes by twice dx: {10, 10, 20, 20} with 2 and 3
// becomes {8, 7, 22, 23}. Negative amounts shrink, and nothing stops the edges from crossing.
VT_EXPORT BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->top -= dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}

VT_EXPORT BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

VT_EXPORT BOOL IsRectEmpty(const RECT* rect)
{
    // Null, zero-sized and inverted rectangles all count as empty; the functions below rely on
    // this.
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

VT_EXPORT BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Built in a local first, so dst may be the same rectangle as a or b.
    RECT r {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
        std::min(a->bottom, b->bottom)};
    // Rectangles that merely touch don't overlap: {0, 0, 10, 10} and {10, 0, 20, 10} give left =
    // right = 10, so dst is cleared.
    if (IsRectEmpty(&r)) {
        *dst = RECT {};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

VT_EXPORT BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Empty inputs are left out, or their coordinates would stretch the result. {0, 0, 0, 0} with
    // {50, 50, 60, 60} gives the second, not a rectangle from the origin.
    const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT {};
        return FALSE;
    }
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
        std::max(a->bottom, b->bottom)};
    return TRUE;
}

// a minus b, when the result is a rectangle; otherwise a unchanged.
VT_EXPORT BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // A cut leaves a rectangle only if the overlap spans the full width or height and touches
        // an outer edge. {0, 0, 10, 10} minus {0, 0, 10, 4} gives {0, 4, 10, 10}; a band from 3 to
        // 6 would leave two pieces, so r stays as a.
        if (i.left == a->left && i.right == a->right) {
            if (i.top == a->top)
                r.top = i.bottom;
            else if (i.bottom == a->bottom)
                r.bottom = i.top;
        } else if (i.top == a->top && i.bottom == a->bottom) {
            if (i.left == a->left)
                r.left = i.right;
            else if (i.right == a->right)
                r.right = i.left;
        }
    }
    // Reached when b covers all of a, as top then moves down to bottom, or when a was empty from
    // the start.
    if (IsRectEmpty(&r)) {
        *dst = RECT {};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

// Two null pointers do not count as equal.
VT_EXPORT BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

VT_EXPORT BOOL PtInRect(const RECT* rect, POINT p)
{
    // Left and top belong to the rectangle, right and bottom don't: {0, 0, 10, 10} holds (9, 9)
    // but not (10, 5). Neighbours sharing an edge thus never both claim a point.
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

// ---- search --------------------------------------------------------------------

namespace {

// A null criterion accepts any window, so with both null each window matches. A class can be given
// as an atom or as a name.
bool matches(const Window& w, LPCSTR className, LPCSTR windowName)
{
    if (className) {
        if (IS_INTRESOURCE(className)) {
            if (w.cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)))
                return false;
        } else if (!equalNoCase(w.cls->name, className)) {
            return false;
        }
    }
    // The window text as the window itself keeps it.
    return !windowName || equalNoCase(w.text, windowName);
}

} // namespace

VT_EXPORT HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName)
{
    // HWND_MESSAGE is a marker, not a window to look up. Both it and a null parent search the
    // desktop's children, and the flag decides which kind is accepted.
    const bool messageOnly = parent == HWND_MESSAGE;
    WindowPtr p = (parent && !messageOnly) ? findWindow(parent) : desktop();
    if (!p)
        return nullptr;
    // Walks a copy, so the iterators stay valid even if the parent's child list changes during the
    // search.
    const std::vector<uint32_t> children = p->children;
    auto it = children.begin();
    if (childAfter) {
        // The search resumes after childAfter, so passing the last hit back steps through all
        // matches. A handle that is not a child of this parent ends the search with null.
        it = std::find(children.begin(), children.end(), idOf(childAfter));
        if (it == children.end())
            return nullptr;
        ++it;
    }
    for (; it != children.end(); ++it) {
        auto w = findWindowId(*it);
        // An id in the copied list may no longer lead to a living window; such entries are passed
        // over.
        if (!w || !w->alive() || w->messageOnly != messageOnly)
            continue;
        if (matches(*w, className, windowName))
            return w->hwnd();
    }
    // Asked only when the local search found nothing and the caller gave neither parent nor
    // childAfter. An atom is not passed on, but a null class is, and needs its own test because
    // IS_INTRESOURCE is true for null.
    if (!parent && !childAfter && (!className || !IS_INTRESOURCE(className)))
        if (const uint32_t id = ipc::findWindow(className, windowName))
            return vtHandleFromId<HWND>(id);
    return nullptr;
}

VT_EXPORT HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    // Two null handles select the top-level search from its start, the one case in which
    // FindWindowEx may also ask through ipc.
    return FindWindowEx(nullptr, nullptr, className, windowName);
}
