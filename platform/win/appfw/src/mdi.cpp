// The MDI client window class and the default procedures of MDI frames and
// children.
#include "appfw/mdi.h"
#include "appfw/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Implements the MDI client window and the default message handling for its frame and children.
// Each client owns one heap-allocated state record, kept in its window's extra bytes, which tracks
// the children, the active one and whether that one is maximised. Children report size, title and
// destruction through DefMDIChildProc, frames pass menu choices and focus through DefFrameProc,
// and the client procedure turns both into changes of that record. Most of these steps send
// messages synchronously, so handlers can re-enter the code and alter the record before a call
// returns.
constexpr const char* kMdiClientClass = "MDICLIENT";
// At most this many children are listed in the window menu; one more item
// stands for "More Windows...".
constexpr int kMaxListed = 9;

// Created in WM_NCCREATE and deleted in WM_NCDESTROY by mdiClientProc. The active window is either
// null or meant to be a member of children, and a handle in children may outlive its window until
// prune runs.
struct MdiClientState {
    HWND self = nullptr;
    HMENU windowMenu = nullptr;
    UINT firstId = appfw::AFX_IDW_MDI_FIRST_CHILD;
    std::vector<HWND> children; // creation order: child i has id firstId + i
    HWND active = nullptr;
    bool maximized = false; // the active child is maximised
    int cascadeIndex = 0;
};

// The class name is checked first because slot 0 of the extra bytes holds a state pointer only in
// windows of this class. Window class names ignore case, hence strcasecmp. Callers get null for a
// null handle or a window of another class.
MdiClientState* stateOf(HWND client)
{
    if (!client)
        return nullptr;
    char name[32] = {};
    GetClassName(client, name, sizeof name);
    if (strcasecmp(name, kMdiClientClass) != 0)
        return nullptr;
    return reinterpret_cast<MdiClientState*>(GetWindowLongPtr(client, 0));
}

bool isChildOf(const MdiClientState& s, HWND child)
{
    return child && std::find(s.children.begin(), s.children.end(), child) != s.children.end();
}

// Children in z-order, top first, that can be activated.
std::vector<HWND> zOrder(const MdiClientState& s, bool visibleOnly)
{
    // The handles are copied out before anything is done with them, so callers may activate or
    // restack windows while they walk the result.
    std::vector<HWND> out;
    for (HWND w = GetWindow(s.self, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (isChildOf(s, w) && (!visibleOnly || (IsWindowVisible(w) && IsWindowEnabled(w))))
            out.push_back(w);
    return out;
}

std::string windowTitle(HWND hwnd)
{
    // The buffer has one character more than the text for the terminating null that GetWindowText
    // writes; the final resize drops it again, so an empty title gives an empty string.
    const int n = GetWindowTextLength(hwnd);
    std::string s(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    GetWindowText(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

void removeWindowList(MdiClientState& s, HMENU menu)
{
    if (!menu || !IsMenu(menu))
        return;
    // Our items are the last ones: ids from firstId up to firstId + 9, after
    // one separator.
    bool removed = false;
    // Runs backwards because deleting by position shifts the items after it, and those have
    // already been visited. The upper bound is inclusive: the ten ids cover nine children and the
    // "More Windows..." item.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        const UINT id = GetMenuItemID(menu, i);
        if (id >= s.firstId && id <= s.firstId + kMaxListed) {
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
            removed = true;
        }
    }
    const int n = GetMenuItemCount(menu);
    // The separator goes only if list items were found, so a menu that ends in a separator of its
    // own keeps it when no list was there.
    if (removed && n > 0 && (GetMenuState(menu, static_cast<UINT>(n - 1), MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(menu, static_cast<UINT>(n - 1), MF_BYPOSITION);
}

// Rebuilds the list from nothing each time, so it can be called after any change. With no visible
// child, not even the separator is added.
void buildWindowList(MdiClientState& s)
{
    HMENU menu = s.windowMenu;
    if (!menu || !IsMenu(menu))
        return;
    removeWindowList(s, menu);
    std::vector<HWND> listed;
    for (HWND w : s.children)
        if (IsWindowVisible(w))
            listed.push_back(w);
    if (listed.empty())
        return;
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < listed.size() && i < static_cast<size_t>(kMaxListed); ++i) {
        const std::string text = "&" + std::to_string(i + 1) + " " + windowTitle(listed[i]);
        // The label counts visible children, but the id comes from the position among all
        // children, because DefFrameProc turns an id back into an index. With A, a hidden B and C,
        // the item for C reads "2" and has the id firstId + 2.
        const auto index
            = static_cast<UINT>(std::find(s.children.begin(), s.children.end(), listed[i]) - s.children.begin());
        AppendMenu(
            menu, MF_STRING | (listed[i] == s.active ? MF_CHECKED : MF_UNCHECKED), s.firstId + index, text.c_str());
    }
    if (listed.size() > static_cast<size_t>(kMaxListed))
        AppendMenu(menu, MF_STRING, s.firstId + kMaxListed, "&More Windows...");
}

// Must run after children gains or loses an entry, to restore the rule that the window id minus
// firstId is the index in children.
void renumber(MdiClientState& s)
{
    for (size_t i = 0; i < s.children.size(); ++i)
        SetWindowLong(s.children[i], GWL_ID, static_cast<LONG>(s.firstId + i));
}

// The single place where activation moves from one child to another. A window that is not a child
// of this client is ignored, and a child that is already active is merely raised, which also stops
// recursion when a message sent from here leads back to an activation of the same child.
void activate(MdiClientState& s, HWND child)
{
    if (child && !isChildOf(s, child))
        return;
    HWND old = s.active;
    if (old == child) {
        if (child)
            SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    // Has to be worked out before s.active changes: the maximised state passes on only if there
    // was a live active child to take it from.
    const bool keepMax = s.maximized && old && IsWindow(old) && child;
    // Set before any message goes out, so a handler that asks for the active child gets the new
    // one. DefMDIChildProc relies on this in WM_SETFOCUS, and a size report from the old child no
    // longer touches s.maximized.
    s.active = child;
    if (old && IsWindow(old)) {
        // Both children receive the same pair in WM_MDIACTIVATE, the window left in wParam and the
        // window entered in lParam, and tell from it which of the two they are.
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    }
    if (child) {
        if (keepMax && !IsZoomed(child))
            ShowWindow(child, SW_SHOWMAXIMIZED);
        if (!IsWindowVisible(child))
            ShowWindow(child, SW_SHOWNA);
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(child, WM_NCACTIVATE, TRUE, 0);
        SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        if (keepMax && old && IsWindow(old) && IsZoomed(old))
            ShowWindow(old, SW_RESTORE);
        // The focus follows the active child while the frame has it.
        HWND focus = GetFocus();
        HWND frame = GetParent(s.self);
        // Focus in a window outside the frame stays there, and focus already on a control inside
        // the child is not pulled back to the child itself. IsWindow is asked again because the
        // messages above may have destroyed the child.
        if (IsWindow(child) && (!focus || focus == frame || focus == s.self || IsChild(frame, focus))
            && !IsChild(child, focus) && focus != child)
            SetFocus(child);
    }
    // Read back from the window rather than assumed, since handlers may have resized or destroyed
    // the child in the meantime.
    s.maximized = child && IsWindow(child) && IsZoomed(child);
    buildWindowList(s);
}

// Calling this for a window already removed does nothing. That matters because WM_MDIDESTROY
// removes the child first, and the destruction that follows reports it a second time through
// kChildGoing.
void removeChild(MdiClientState& s, HWND child)
{
    auto it = std::find(s.children.begin(), s.children.end(), child);
    if (it == s.children.end())
        return;
    if (s.active == child) {
        HWND next = nullptr;
        // The successor is the topmost other child that is visible and enabled. If there is none,
        // the child is told that it is being left with no window to follow.
        for (HWND w : zOrder(s, true))
            if (w != child) {
                next = w;
                break;
            }
        if (next) {
            activate(s, next);
        } else {
            s.active = nullptr;
            if (IsWindow(child))
                SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
            s.maximized = false;
        }
    }
    // Searched again because the activation messages above can add or remove children, which would
    // leave the first iterator invalid.
    it = std::find(s.children.begin(), s.children.end(), child);
    if (it != s.children.end())
        s.children.erase(it);
    renumber(s);
    if (s.children.empty())
        s.maximized = false;
    buildWindowList(s);
}

void prune(MdiClientState& s)
{
    // The dead handles are gathered first because removeChild erases from s.children, which must
    // not happen while that vector is being walked. This catches children that went away without a
    // kChildGoing report.
    std::vector<HWND> dead;
    for (HWND w : s.children)
        if (!IsWindow(w))
            dead.push_back(w);
    for (HWND w : dead)
        removeChild(s, w);
}

RECT clientArea(HWND client)
{
    RECT rc {};
    GetClientRect(client, &rc);
    return rc;
}

// Children that take part in tiling and cascading: visible, not minimised.
std::vector<HWND> arranged(const MdiClientState& s, bool skipDisabled)
{
    std::vector<HWND> out;
    for (HWND w : zOrder(s, false))
        if (IsWindowVisible(w) && !IsIconic(w) && (!skipDisabled || IsWindowEnabled(w)))
            out.push_back(w);
    return out;
}

// Tiling and cascading call this first, since a window still zoomed should not be given an
// ordinary size and position.
void restoreMaximized(MdiClientState& s)
{
    if (s.maximized && s.active && IsZoomed(s.active))
        ShowWindow(s.active, SW_RESTORE);
    s.maximized = false;
}

// Rows of tiles, the active window first.  Vertical tiling puts the
// windows side by side (columns), horizontal tiling stacks them (rows).
BOOL tile(MdiClientState& s, UINT how)
{
    restoreMaximized(s);
    std::vector<HWND> wins = arranged(s, (how & MDITILE_SKIPDISABLED) != 0);
    if (wins.empty())
        return FALSE;
    RECT area = clientArea(s.self);
    // Minimised windows keep a row at the bottom.
    for (HWND w : s.children)
        if (IsIconic(w) && IsWindowVisible(w)) {
            area.bottom -= GetSystemMetrics(SM_CYMINIMIZED);
            break;
        }
    const int n = static_cast<int>(wins.size());
    const int width = area.right - area.left, height = area.bottom - area.top;
    const bool horizontal = (how & MDITILE_HORIZONTAL) != 0;
    // The number of groups is the whole part of the square root, so it never exceeds n and each
    // group gets at least one window; the divisions by inGroup below depend on that. Three windows
    // make one group, four make two.
    int groups = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
    groups = std::max(groups, 1);
    int idx = 0;
    for (int g = 0; g < groups; ++g) {
        // Spread the remainder over the last groups.
        const int inGroup = n / groups + (g >= groups - n % groups ? 1 : 0);
        for (int k = 0; k < inGroup; ++k, ++idx) {
            int x, y, cx, cy;
            if (horizontal) {
                // groups are columns of stacked windows
                cx = width / groups;
                x = area.left + g * cx;
                cy = height / inGroup;
                y = area.top + k * cy;
            } else {
                cy = height / groups;
                y = area.top + g * cy;
                cx = width / inGroup;
                x = area.left + k * cx;
            }
            SetWindowPos(wins[static_cast<size_t>(idx)], nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return TRUE;
}

int cascadeStep()
{
    return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
}

BOOL cascade(MdiClientState& s, UINT how)
{
    restoreMaximized(s);
    std::vector<HWND> wins = arranged(s, (how & MDITILE_SKIPDISABLED) != 0);
    if (wins.empty())
        return FALSE;
    const RECT area = clientArea(s.self);
    const int step = cascadeStep();
    const int width = area.right - area.left, height = area.bottom - area.top;
    const int cx = std::max(width * 3 / 4, 1), cy = std::max(height * 3 / 4, 1);
    // Bottom window first, so that the active (top) window ends at the far
    // end of the cascade, in front.
    int i = 0;
    // SWP_NOZORDER keeps the stacking as it is; only the positions follow the order from bottom to
    // top.
    for (auto it = wins.rbegin(); it != wins.rend(); ++it, ++i) {
        int x = i * step, y = i * step;
        // Wraps to the origin once a window would stick out. In an area of 800 by 600 the windows
        // are 600 by 450; with a step of 30, min(200 / 30, 150 / 30) + 1 = 6 places fit, so window
        // 5 sits at 150 and window 6 returns to 0. The inner max calls guard against dividing by
        // zero.
        if (x + cx > width || y + cy > height)
            x = y = (i % std::max(1, std::min((width - cx) / std::max(step, 1), (height - cy) / std::max(step, 1)) + 1))
                * step;
        SetWindowPos(*it, nullptr, area.left + x, area.top + y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

void iconArrange(MdiClientState& s)
{
    const RECT area = clientArea(s.self);
    const int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
    int x = area.left, y = area.bottom - cy;
    for (HWND w : s.children) {
        if (!IsIconic(w))
            continue;
        // Starts a new row above when the next icon would cross the right edge. The test on x lets
        // the first icon of a row stay even if the client is narrower than one icon.
        if (x + cx > area.right && x > area.left) {
            x = area.left;
            y -= cy;
        }
        SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += cx;
    }
}

HWND createChild(MdiClientState& s, const MDICREATESTRUCT* mcs)
{
    if (!mcs || !mcs->szClass)
        return nullptr;
    const RECT area = clientArea(s.self);
    int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
    // One defaulted coordinate replaces both. The offsets run from 0 to 7 steps and then start
    // again, so the ninth such child lies where the first did.
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
        const int step = cascadeStep();
        const int slots = 8;
        x = y = (s.cascadeIndex++ % slots) * step;
    }
    if (cx == CW_USEDEFAULT || cy == CW_USEDEFAULT || cx <= 0 || cy <= 0) {
        cx = std::max((area.right - area.left) * 3 / 4, 1);
        cy = std::max((area.bottom - area.top) * 3 / 4, 1);
    }
    DWORD style = mcs->style | WS_CHILD | WS_CLIPSIBLINGS;
    if (!(GetWindowLong(s.self, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
        style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const bool visible = (style & WS_VISIBLE) != 0;
    const bool wantMax = (style & WS_MAXIMIZE) != 0 || (s.maximized && s.active && IsZoomed(s.active));
    // The window is created hidden and unmaximised, and shown only after it has joined s.children.
    // Activation reports sent before that would be ignored, because the client accepts them only
    // from its known children.
    style &= ~(WS_VISIBLE | WS_MAXIMIZE);
    // This is the index the child will have once appended. The renumber call after push_back
    // corrects it if a handler changed the list during creation.
    const UINT id = s.firstId + static_cast<UINT>(s.children.size());
    HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, s.self,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), reinterpret_cast<HINSTANCE>(mcs->hOwner),
        const_cast<MDICREATESTRUCT*>(mcs));
    if (!child)
        return nullptr;
    s.children.push_back(child);
    renumber(s);
    if (visible) {
        if (wantMax) {
            // The maximised state passes to the new child.
            if (s.active && IsZoomed(s.active))
                ShowWindow(s.active, SW_RESTORE);
            ShowWindow(child, SW_SHOWMAXIMIZED);
        } else {
            ShowWindow(child, SW_SHOWNA);
        }
        // Showing the window runs its handlers, which may destroy it; the return value makes the
        // same check, so the caller does not receive a dead handle.
        if (IsWindow(child))
            activate(s, child);
    }
    buildWindowList(s);
    return IsWindow(child) ? child : nullptr;
}

// Private notifications from DefMDIChildProc to the client.
constexpr UINT kChildGoing = WM_USER + 0x7F01;
// These messages carry the child in wParam. A size report counts only when it comes from the
// active child, as s.maximized describes that one alone.
constexpr UINT kChildSized = WM_USER + 0x7F02;
constexpr UINT kChildRetitled = WM_USER + 0x7F03;

// The first switch handles the lifetime of the state, the second everything that needs it. Most
// requests call prune first, so that they do not work on windows that no longer exist.
LRESULT mdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MdiClientState* s = reinterpret_cast<MdiClientState*>(GetWindowLongPtr(hwnd, 0));
    switch (msg) {
    case WM_NCCREATE: {
        auto* st = new MdiClientState();
        st->self = hwnd;
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (s && cs && cs->lpCreateParams) {
            auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            s->windowMenu = reinterpret_cast<HMENU>(ccs->hWindowMenu);
            // A zero first id keeps the default from the state record.
            if (ccs->idFirstChild)
                s->firstId = ccs->idFirstChild;
        }
        return 0;
    }
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so messages that still arrive find null and go to
        // DefWindowProc.
        SetWindowLongPtr(hwnd, 0, 0);
        delete s;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_MDICREATE:
        prune(*s);
        return reinterpret_cast<LRESULT>(createChild(*s, reinterpret_cast<const MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY: {
        HWND child = reinterpret_cast<HWND>(wParam);
        if (!isChildOf(*s, child))
            return 0;
        // Removal comes before destruction so that the next child is activated while this window
        // can still receive its deactivation messages.
        removeChild(*s, child);
        if (IsWindow(child))
            DestroyWindow(child);
        return 0;
    }
    case WM_MDIACTIVATE: {
        prune(*s);
        HWND child = reinterpret_cast<HWND>(wParam);
        if (isChildOf(*s, child)) {
            if (IsIconic(child))
                ShowWindow(child, SW_RESTORE);
            activate(*s, child);
        }
        return 0;
    }
    case WM_MDIGETACTIVE:
        prune(*s);
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = (s->active && s->maximized) ? TRUE : FALSE;
        return reinterpret_cast<LRESULT>(s->active);
    case WM_MDINEXT: {
        prune(*s);
        HWND from = wParam ? reinterpret_cast<HWND>(wParam) : s->active;
        std::vector<HWND> order = zOrder(*s, true);
        if (order.size() < 2 || !from)
            return 0;
        auto it = std::find(order.begin(), order.end(), from);
        if (it == order.end())
            return 0;
        // With the order A, B, C and A active, "next" raises B and sends A to the back, giving B,
        // C, A. "Previous" raises the last window, A, and so restores A, B, C.
        if (lParam == 0) {
            auto next = std::next(it);
            HWND target = next == order.end() ? order.front() : *next;
            activate(*s, target);
            // The window left goes to the back, so that repeated "next"
            // visits every window.
            SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        } else {
            activate(*s, order.back());
        }
        return 0;
    }
    case WM_MDITILE:
        prune(*s);
        return tile(*s, static_cast<UINT>(wParam));
    case WM_MDICASCADE:
        prune(*s);
        return cascade(*s, static_cast<UINT>(wParam));
    case WM_MDIICONARRANGE:
        prune(*s);
        iconArrange(*s);
        return 0;
    case WM_MDIMAXIMIZE: {
        HWND child = reinterpret_cast<HWND>(wParam);
        if (isChildOf(*s, child)) {
            ShowWindow(child, SW_SHOWMAXIMIZED);
            if (s->active != child)
                activate(*s, child);
            // Set here explicitly because a size report that came while another child was active
            // has been ignored.
            s->maximized = IsZoomed(child) != 0;
        }
        return 0;
    }
    case WM_MDIRESTORE: {
        HWND child = reinterpret_cast<HWND>(wParam);
        if (isChildOf(*s, child)) {
            ShowWindow(child, SW_RESTORE);
            if (child == s->active)
                s->maximized = false;
        }
        return 0;
    }
    case WM_MDISETMENU: {
        HWND frame = GetParent(hwnd);
        HMENU old = frame ? GetMenu(frame) : nullptr;
        HMENU frameMenu = reinterpret_cast<HMENU>(wParam);
        HMENU windowMenu = reinterpret_cast<HMENU>(lParam);
        // The list is taken out of the old menu before the pointer changes, as afterwards nothing
        // would lead back to those items. A null window menu or frame menu leaves the current one
        // in place.
        if (windowMenu && windowMenu != s->windowMenu) {
            removeWindowList(*s, s->windowMenu);
            s->windowMenu = windowMenu;
        }
        if (frameMenu && frame)
            SetMenu(frame, frameMenu);
        buildWindowList(*s);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU: {
        prune(*s);
        buildWindowList(*s);
        HWND frame = GetParent(hwnd);
        return reinterpret_cast<LRESULT>(frame ? GetMenu(frame) : nullptr);
    }
    case WM_SIZE:
        if (s->maximized && s->active && IsZoomed(s->active)) {
            // Maximised children follow the client's size.
            ShowWindow(s->active, SW_RESTORE);
            ShowWindow(s->active, SW_SHOWMAXIMIZED);
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
        if (s->active && IsWindow(s->active) && !IsIconic(s->active))
            SetFocus(s->active);
        return 0;
    case kChildGoing:
        removeChild(*s, reinterpret_cast<HWND>(wParam));
        return 0;
    case kChildSized:
        if (reinterpret_cast<HWND>(wParam) == s->active)
            s->maximized = IsZoomed(s->active) != 0;
        return 0;
    case kChildRetitled:
        buildWindowList(*s);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

HWND clientOfChild(HWND child)
{
    HWND parent = GetParent(child);
    return stateOf(parent) ? parent : nullptr;
}

} // namespace

// May be called repeatedly: an existing registration counts as success. The extra bytes reserved
// here are the slot in which mdiClientProc keeps its state pointer.
VT_EXPORT BOOL vtRegisterMdiClientClass(void)
{
    WNDCLASS wc {};
    if (GetClassInfo(nullptr, kMdiClientClass, &wc))
        return TRUE;
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = mdiClientProc;
    wc.cbWndExtra = static_cast<int>(sizeof(void*));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = kMdiClientClass;
    return RegisterClass(&wc) != 0 ? TRUE : FALSE;
}

VT_EXPORT LRESULT DefFrameProc(HWND frame, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MdiClientState* s = stateOf(mdiClient);
    switch (msg) {
    case WM_COMMAND:
        // Only menu choices have both a zero high word and a zero lParam; accelerators set the
        // high word to 1 and controls pass their handle.
        if (s && HIWORD(wParam) == 0 && lParam == 0) {
            const UINT id = LOWORD(wParam);
            // The check against the number of children keeps the index below within the vector.
            if (id >= s->firstId && id < s->firstId + s->children.size() && id < s->firstId + kMaxListed) {
                HWND child = s->children[id - s->firstId];
                SendMessage(mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
                return 0;
            }
        }
        break;
    case WM_SIZE:
        if (mdiClient && IsWindow(mdiClient)) {
            // A frame without its own layout gives the client its whole area.
            MoveWindow(mdiClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        }
        return 0;
    // Focus travels down in two hops: the frame hands it to the client, whose own WM_SETFOCUS
    // passes it to the active child unless that is minimised.
    case WM_SETFOCUS:
        if (mdiClient && IsWindow(mdiClient))
            SetFocus(mdiClient);
        return 0;
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProc(frame, msg, wParam, lParam);
        return r;
    }
    default:
        break;
    }
    return DefWindowProc(frame, msg, wParam, lParam);
}

VT_EXPORT LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null when the parent is not an MDI client. Reports are then dropped, and closing destroys
    // the window directly.
    HWND client = clientOfChild(child);
    // Tells the MDI client, when there is one, what happened to this child.
    auto tell = [&](UINT what) {
        if (client)
            SendMessage(client, what, reinterpret_cast<WPARAM>(child), 0);
    };
    switch (msg) {
    case WM_SETTEXT: {
        // The default procedure stores the new text first, because the client reads the title back
        // when it rebuilds the window list.
        const LRESULT r = DefWindowProc(child, msg, wParam, lParam);
        tell(kChildRetitled);
        return r;
    }
    case WM_MOUSEACTIVATE:
    case WM_CHILDACTIVATE:
        tell(WM_MDIACTIVATE);
        return msg == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    case WM_SETFOCUS:
        // The question prevents a loop: activation itself sets the focus, and by then the client
        // already names this child as active.
        if (client && reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) != child)
            SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        return 0;
    case WM_CLOSE:
        if (client)
            SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
        else
            DestroyWindow(child);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off: 0xF032 from
        // a double click on the caption becomes 0xF030, SC_MAXIMIZE.
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            tell(WM_MDIMAXIMIZE);
            return 0;
        case SC_RESTORE:
            // A minimised child is restored directly, and its WM_SIZE lets the client work out the
            // maximised state afresh.
            if (client && !IsIconic(child))
                SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
            else
                ShowWindow(child, SW_RESTORE);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(child, SW_SHOWMINNOACTIVE);
            tell(kChildSized);
            return 0;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
            if (client)
                SendMessage(
                    client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), (wParam & 0xFFF0) == SC_PREVWINDOW ? 1 : 0);
            return 0;
        case SC_CLOSE:
            // Goes through WM_CLOSE so that a child with its own handler can still ask the user or
            // refuse.
            SendMessage(child, WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
        }
        break;
    case WM_SIZE: {
        const LRESULT r = DefWindowProc(child, msg, wParam, lParam);
        tell(kChildSized);
        return r;
    }
    case WM_DESTROY:
        // The window still exists at this point, so the client can send it the deactivation
        // messages while choosing a successor.
        tell(kChildGoing);
        return 0;
    default:
        break;
    }
    return DefWindowProc(child, msg, wParam, lParam);
}

// Meant for the message loop before dispatch; TRUE means the key was used up. Ctrl must be down
// and Alt up. Ctrl+Shift+F6, for example, becomes SC_PREVWINDOW, which DefMDIChildProc sends on as
// WM_MDINEXT with lParam 1.
VT_EXPORT BOOL TranslateMDISysAccel(HWND mdiClient, LPMSG msg)
{
    if (!msg || !stateOf(mdiClient))
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000))
        return FALSE;
    HWND active = reinterpret_cast<HWND>(SendMessage(mdiClient, WM_MDIGETACTIVE, 0, 0));
    if (!active || !IsWindowEnabled(active))
        return FALSE;
    UINT cmd = 0;
    if (msg->wParam == VK_F4)
        cmd = SC_CLOSE;
    else if (msg->wParam == VK_F6 || msg->wParam == VK_TAB)
        cmd = (GetKeyState(VK_SHIFT) & 0x8000) ? SC_PREVWINDOW : SC_NEXTWINDOW;
    if (!cmd)
        return FALSE;
    SendMessage(active, WM_SYSCOMMAND, cmd, 0);
    return TRUE;
}

VT_EXPORT HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
    HWND mdiClient, HINSTANCE instance, LPARAM lParam)
{
    MDICREATESTRUCT mcs {};
    mcs.szClass = className;
    mcs.szTitle = title;
    mcs.hOwner = instance;
    mcs.x = x;
    mcs.y = y;
    mcs.cx = width;
    mcs.cy = height;
    mcs.style = style;
    mcs.lParam = lParam;
    // The structure can live on the stack because SendMessage returns only after the client has
    // handled the request. The child sees the same structure through lpCreateParams while it is
    // created, and must copy what it wants to keep.
    return reinterpret_cast<HWND>(SendMessage(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}
