// The tooltip control "tooltips_class32": a popup that shows the text of
// the tool under the mouse once the mouse has rested there.
//
// The control is a small state machine fed with mouse messages, relayed by
// the owner (TTM_RELAYEVENT) or seen through the tool window's procedure
// (TTF_SUBCLASS).  `current` is the tool under the mouse; the show timer
// runs while the mouse is on a tool whose tip is not up; the pop timer
// takes a shown tip down after the automatic-pop delay; the leave timer
// notices a cursor that went off the tool without another message.  The
// tool window may delete tools or destroy the control while it answers a
// notification, so every step after one checks that both still exist.
#include "control_internal.h"

#include "vtsys/winbase.h"
#include "vtsys/wingdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vtsys::controls {
namespace {

// Mouse input reaches relayOne() from a relayed message or from the procedure put on a watched
// window. It hands a signed client point to mouseAt(), which finds the tool and starts or stops
// the timers. The timers come back through handleTip() as WM_TIMER and lead to show(), pop() or
// checkLeave(). The state of one tip lives in its TipState, where tools are referred to by index,
// so each removal has to shift those indexes. The map of watched windows is shared by the tips,
// since several may follow one window.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
// The leave timer repeats at this interval, so a cursor that vanished without a message is noticed
// about a tenth of a second later.
constexpr UINT kLeaveCheckMs = 100;
constexpr int kDefaultInitial = 500;
constexpr int kBorder = 1;       // the frame around the text
constexpr int kPadX = 3;         // text to the frame, left and right
constexpr int kPadY = 2;         // text to the frame, top and bottom
constexpr int kBelowCursor = 20; // from the hot spot to the tip's top

// A tool is identified by the pair hwnd and id. The text has one of three forms: a callback, a
// string resource in hinst, or the tool's own copy in text.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect {};
    HINSTANCE hinst = nullptr;
    bool callback = false;
    UINT resourceId = 0; // text from a string resource when non-zero
    std::string text;
    LPARAM param = 0;
    // Tells removeTool() and WM_DESTROY that this tool may hold an entry in the map of watched
    // windows.
    bool subclassed = false;
};

struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    int current = -1;    // the tool under the mouse
    int suppressed = -1; // clicked: no tip until the mouse leaves it
    bool showing = false;
    bool recentlyShown = false; // a tip went down just now: the next shows sooner
    POINT lastPoint {};         // screen, of the last mouse message
    // Kept apart from lastPoint because a relayed message may carry a point that is not where the
    // cursor really is. checkLeave() compares cursor with cursor, so such a message does not count
    // as movement.
    POINT cursorAtLast {};      // GetCursorPos at the last mouse message
    int initial = kDefaultInitial;
    int autoPop = 10 * kDefaultInitial;
    int reshow = kDefaultInitial / 5;
    // -1 means no limit: the text is then laid out on a single line instead of being wrapped.
    int maxWidth = -1;
    HFONT font = nullptr;
};

bool isResource(LPCSTR text)
{
    // A resource number travels in the pointer itself: MAKEINTRESOURCE(101) is the address 101,
    // below 0x10000. Such a value must never be read as a string.
    return text && text != LPSTR_TEXTCALLBACK && reinterpret_cast<uintptr_t>(text) < 0x10000;
}

// The window whose client coordinates a tool's mouse points are in.
HWND toolWindow(const Tool& t)
{
    return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
}

// Compares the raw hwnd and id, not the window the tool covers. TTM_ADDTOOL refuses a pair that is
// already present, so there is at most one match.
int findTool(const TipState* s, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < s->tools.size(); ++i)
        if (s->tools[i].hwnd == hwnd && s->tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// The first match in the order of adding wins. A TTF_IDISHWND tool matches its whole window
// whatever the point is. A rectangle excludes its right and bottom edges: with left 0 and right
// 50, x = 49 hits and x = 50 does not.
int toolAt(const TipState* s, HWND window, POINT pt)
{
    for (size_t i = 0; i < s->tools.size(); ++i) {
        const Tool& t = s->tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == window)
                return static_cast<int>(i);
        } else if (t.hwnd == window && PtInRect(&t.rect, pt)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Callers pass the older, shorter TOOLINFO as well, so cbSize decides which fields may be touched.
// The lParam field lies beyond the V1 size and is read or written only after takesParam() agrees.
bool sizeAccepted(const TOOLINFO* ti)
{
    return ti && ti->cbSize >= TTTOOLINFOA_V1_SIZE;
}

bool takesParam(const TOOLINFO* ti)
{
    return ti->cbSize >= TTTOOLINFOA_V2_SIZE;
}

// Sets all the text fields together, so that nothing of an earlier form survives a change. A plain
// string is copied and the caller may free its own; a null text becomes an empty one, for which
// show() puts up no tip.
void setText(Tool& t, HINSTANCE hinst, LPCSTR text)
{
    t.hinst = hinst;
    t.callback = text == LPSTR_TEXTCALLBACK;
    t.resourceId = isResource(text) ? static_cast<UINT>(reinterpret_cast<uintptr_t>(text)) : 0;
    t.text = (!t.callback && !t.resourceId && text) ? std::string(text) : std::string();
}

// The index of the tool a caller's TOOLINFO names, -1 when there is none
// or the structure is too small to name one.
int toolOfInfo(const TipState* s, const TOOLINFO* ti)
{
    return sizeAccepted(ti) ? findTool(s, ti->hwnd, ti->uId) : -1;
}

// Takes a caller's rectangle, parameter (from a structure large enough to
// carry one) and text into a tool.
void takeInfo(Tool& t, const TOOLINFO* ti)
{
    t.rect = ti->rect;
    if (takesParam(ti))
        t.param = ti->lParam;
    setText(t, ti->hinst, ti->lpszText);
}

// Text longer than 1023 characters is cut to the buffer. A resource that cannot be loaded gives an
// empty string, which show() treats as nothing to show.
std::string resourceText(HINSTANCE hinst, UINT id)
{
    char buffer[1024] = {};
    const int n = LoadString(hinst, id, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Leaves lpszText alone: whether the caller supplied a buffer there depends on the message, so
// each caller of this function deals with the text itself.
void fillInfo(const Tool& t, TOOLINFO* ti)
{
    ti->uFlags = t.flags;
    ti->hwnd = t.hwnd;
    ti->uId = t.id;
    ti->rect = t.rect;
    ti->hinst = t.hinst;
    if (takesParam(ti))
        ti->lParam = t.param;
}

// ---- Windows watched for TTF_SUBCLASS -----------------------------------

struct Watched {
    // The procedure the window had before it was watched; watchedProc() passes every message on to
    // it.
    WNDPROC previous = nullptr;
    std::vector<HWND> tips;
};
std::map<HWND, Watched>& watched()
{
    static std::map<HWND, Watched> m;
    return m;
}

LRESULT relayOne(HWND tip, HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK watchedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = watched().find(hwnd);
    if (it == watched().end())
        return DefWindowProc(hwnd, msg, wParam, lParam);
    const WNDPROC previous = it->second.previous;
    if ((msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK) || msg == WM_MOUSELEAVE) {
        // A relayed event can send notifications, and their receiver may add or delete tools and
        // so change this map. The loop therefore runs over a copy, and the iterator is not used
        // again after it; previous was also saved beforehand.
        const std::vector<HWND> tips = it->second.tips;
        for (HWND tip : tips)
            if (IsWindow(tip))
                relayOne(tip, hwnd, msg, wParam, lParam);
    }
    // The last message a window gets. The entry must go now, or a later window given the same
    // handle would be taken for one already watched. The saved previous still serves the call
    // below.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        watched().erase(hwnd);
    }
    return CallWindowProc(previous, hwnd, msg, wParam, lParam);
}

// Hooks a window once, however many tips and tools use it. Saving the procedure a second time
// would store watchedProc() as its own predecessor, and forwarding a message would then never end.
void watch(HWND window, HWND tip)
{
    if (!window || !IsWindow(window))
        return;
    auto it = watched().find(window);
    if (it == watched().end()) {
        Watched w;
        w.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC));
        w.tips.push_back(tip);
        // The entry is stored before the procedure is switched, so that watchedProc() finds it
        // from its first message on.
        watched()[window] = w;
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watchedProc));
        return;
    }
    if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
        it->second.tips.push_back(tip);
}

// Drops one tip, and unhooks the window when no tip is left. If the procedure cannot be put back,
// the entry stays with an empty list: watchedProc() still needs its previous, and a later watch()
// adds to it without hooking again.
void unwatch(HWND window, HWND tip)
{
    auto it = watched().find(window);
    if (it == watched().end())
        return;
    auto& tips = it->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    if (!tips.empty())
        return;
    // Put the window's own procedure back, unless someone else has
    // subclassed it since (then our procedure passes everything on).
    if (IsWindow(window) && reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC)) == &watchedProc) {
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
        watched().erase(it);
    }
}

// ---- Showing and hiding --------------------------------------------------

bool stillThere(HWND hwnd, const TipState* s)
{
    // IsWindow() alone is not enough, since a handle can be used again for a new window; the state
    // pointer must match as well.
    return IsWindow(hwnd) && stateOf<TipState>(hwnd) == s;
}

// Sends to the tool's hwnd, its owner, even when the tool itself is the window held in id. Without
// an owner nothing is sent and the result is 0.
LRESULT notifyTool(HWND hwnd, const Tool& t, UINT code)
{
    NMHDR nm {};
    nm.hwndFrom = hwnd;
    nm.idFrom = t.id;
    nm.code = code;
    return t.hwnd ? SendMessage(t.hwnd, WM_NOTIFY, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(&nm)) : 0;
}

// The text of tool `index`, asking the tool window for a callback text.
// False when the control or the tool went while it answered.
bool textOf(HWND hwnd, TipState* s, int index, std::string& out)
{
    // A copy, because the owner may change the list of tools while it handles the notification,
    // and a reference into the vector would then dangle.
    const Tool t = s->tools[static_cast<size_t>(index)];
    if (!t.callback) {
        out = t.resourceId ? resourceText(t.hinst, t.resourceId) : t.text;
        return true;
    }
    NMTTDISPINFO info {};
    info.hdr.hwndFrom = hwnd;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_GETDISPINFO;
    info.hinst = t.hinst;
    info.uFlags = t.flags;
    info.lParam = t.param;
    if (t.hwnd)
        SendMessage(t.hwnd, WM_NOTIFY, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(&info));
    // The same pair must still be at the same index. If an earlier tool was deleted meanwhile,
    // this one has moved down and the caller's index no longer names it.
    if (!stillThere(hwnd, s) || findTool(s, t.hwnd, t.id) != index)
        return false;
    // The owner may fill szText to its last byte, so the end is forced here. It may answer with a
    // resource number, a pointer of its own, or szText; lpszText goes first, and szText is used
    // when that is null. With no answer at all the text is empty, as info starts zeroed.
    info.szText[sizeof info.szText - 1] = '\0';
    if (isResource(info.lpszText))
        out = resourceText(info.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(info.lpszText)));
    else if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK)
        out = info.lpszText;
    else
        out = info.szText;
    return true;
}

// DT_CALCRECT only measures and draws nothing. With a maximum width the text wraps and the height
// grows with the lines. DT_NOPREFIX keeps ampersands as ordinary characters.
SIZE tipSize(HWND hwnd, const TipState* s, const std::string& text)
{
    RECT area {0, 0, s->maxWidth > 0 ? s->maxWidth : 0x7FFF, 0};
    HDC dc = GetDC(hwnd);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, s->font ? static_cast<HGDIOBJ>(s->font) : GetStockObject(DEFAULT_GUI_FONT));
        const UINT how = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &area, how);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
    // Adds frame and padding on both sides: a text of 100 by 13 gives a tip of 100 + 2 * (1 + 3) =
    // 108 by 13 + 2 * (1 + 2) = 19.
    return SIZE {area.right - area.left + 2 * (kBorder + kPadX), area.bottom - area.top + 2 * (kBorder + kPadY)};
}

// Takes the tip down and tells the owner. TTN_POP goes to the tool in current, so code that moves
// on to another tool calls this before it changes current.
void pop(HWND hwnd, TipState* s)
{
    KillTimer(hwnd, kPopTimer);
    if (!s->showing)
        return;
    // Cleared before the notification, so a pop() called from within it returns early and does not
    // send TTN_POP twice.
    s->showing = false;
    s->recentlyShown = true;
    ShowWindow(hwnd, SW_HIDE);
    SetWindowText(hwnd, "");
    if (s->current >= 0 && s->current < static_cast<int>(s->tools.size())) {
        const Tool t = s->tools[static_cast<size_t>(s->current)];
        notifyTool(hwnd, t, TTN_POP);
    }
}

// Runs when the show timer fires. Timers repeat, so it is killed first; otherwise a tool without
// text would be asked again at every interval.
void show(HWND hwnd, TipState* s)
{
    KillTimer(hwnd, kShowTimer);
    if (!s->active || s->current < 0 || s->current >= static_cast<int>(s->tools.size()) || s->showing)
        return;
    const int index = s->current;
    std::string text;
    // Asking for the text may run the owner's code, which can move current to another tool; the
    // text would then belong to the wrong one.
    if (!textOf(hwnd, s, index, text) || text.empty() || s->current != index)
        return;
    const Tool t = s->tools[static_cast<size_t>(index)];
    const SIZE size = tipSize(hwnd, s, text);
    POINT at {s->lastPoint.x, s->lastPoint.y + kBelowCursor};
    if (t.flags & TTF_CENTERTIP) {
        RECT r = t.rect;
        HWND window = toolWindow(t);
        if (t.flags & TTF_IDISHWND)
            GetClientRect(window, &r);
        // The tool's rectangle is in client coordinates, while a popup is placed in screen
        // coordinates. The tip is centred under the rectangle's bottom edge.
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(window, nullptr, corners, 2);
        at = POINT {(corners[0].x + corners[1].x - size.cx) / 2, corners[1].y};
    }
    // On the screen, also at its right and bottom edges.
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (sw > 0 && sh > 0) {
        // On a screen 1920 wide, a tip 120 wide at x = 1900 moves to 1800. The outer max keeps the
        // left edge visible when the tip is wider than the screen.
        at.x = std::max(0, std::min<int>(at.x, sw - size.cx));
        // A tip that would run off the bottom goes above the mouse instead of sliding up under it.
        // With a screen 1080 high, a tip 20 high and the mouse at y = 1070, the top would be 1090,
        // so it becomes 1070 - 20 - 2 = 1048.
        if (at.y + size.cy > sh)
            at.y = std::max<int>(0, s->lastPoint.y - size.cy - 2);
    }
    SetWindowText(hwnd, text.c_str());
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
    // Text, place and size are set and showing is true before TTN_SHOW goes out, while the window
    // is still hidden. The owner can thus query or move the tip, or pop it, which the checks below
    // notice.
    s->showing = true;
    if (notifyTool(hwnd, t, TTN_SHOW) != 0 && !stillThere(hwnd, s))
        return;
    if (!stillThere(hwnd, s) || !s->showing)
        return;
    // SWP_NOMOVE and SWP_NOSIZE keep whatever place and size the owner chose during TTN_SHOW.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(hwnd, nullptr, TRUE);
    // With a delay of 0 no timer is set, and the tip stays until the mouse or a message takes it
    // down.
    if (s->autoPop > 0)
        SetTimer(hwnd, kPopTimer, static_cast<UINT>(s->autoPop), nullptr);
}

// Back to the state with no tool. Only here is recentlyShown cleared, so the shorter reshow delay
// holds between adjoining tools and is lost once the mouse passes over a spot without one.
void leaveTools(HWND hwnd, TipState* s)
{
    KillTimer(hwnd, kShowTimer);
    KillTimer(hwnd, kLeaveTimer);
    pop(hwnd, s);
    s->current = -1;
    s->suppressed = -1;
    s->recentlyShown = false;
}

void mouseAt(HWND hwnd, TipState* s, HWND window, UINT msg, POINT pt)
{
    // WM_MOUSELEAVE carries no position, so it is handled before pt is used. It counts only if it
    // comes from the current tool's window; a late one from a window already left must not disturb
    // the new tool.
    if (msg == WM_MOUSELEAVE) {
        if (s->current >= 0 && toolWindow(s->tools[static_cast<size_t>(s->current)]) == window)
            leaveTools(hwnd, s);
        return;
    }
    POINT screen = pt;
    ClientToScreen(window, &screen);
    s->lastPoint = screen;
    GetCursorPos(&s->cursorAtLast);
    const int hit = toolAt(s, window, pt);
    if (hit < 0) {
        leaveTools(hwnd, s);
        return;
    }
    if (msg != WM_MOUSEMOVE) {
        // A click takes the tip down; the tool stays quiet till left.
        KillTimer(hwnd, kShowTimer);
        pop(hwnd, s);
        // With the clicked tool as current, further moves over it return at the comparison below
        // and start no timer. That is what keeps it quiet.
        s->current = hit;
        s->suppressed = hit;
        SetTimer(hwnd, kLeaveTimer, kLeaveCheckMs, nullptr);
        return;
    }
    // Movement within a tool neither restarts the wait nor brings back a tip that the pop timer
    // took down.
    if (hit == s->current)
        return;
    const bool wasShowing = s->showing;
    pop(hwnd, s);
    s->current = hit;
    s->suppressed = -1;
    SetTimer(hwnd, kLeaveTimer, kLeaveCheckMs, nullptr);
    if (!s->active)
        return;
    // With the default delays, the first tool waits 500 ms; going straight on to a neighbour after
    // a tip was up waits 100 ms. SetTimer() with the same id replaces a wait still running for the
    // previous tool.
    const int wait = (wasShowing || s->recentlyShown) ? s->reshow : s->initial;
    SetTimer(hwnd, kShowTimer, static_cast<UINT>(std::max(1, wait)), nullptr);
}

// The cursor went away without a message on the way (left the window).
void checkLeave(HWND hwnd, TipState* s)
{
    // Some paths reset current without stopping this timer, such as removeTool() and a message
    // relayed while inactive. The timer then ends itself here on its next tick.
    if (s->current < 0 || s->current >= static_cast<int>(s->tools.size())) {
        KillTimer(hwnd, kLeaveTimer);
        return;
    }
    POINT now {};
    GetCursorPos(&now);
    if (now.x == s->cursorAtLast.x && now.y == s->cursorAtLast.y)
        return; // nothing moved since the tool last heard of the mouse
    const Tool& t = s->tools[static_cast<size_t>(s->current)];
    HWND window = toolWindow(t);
    RECT r = t.rect;
    if (t.flags & TTF_IDISHWND)
        GetClientRect(window, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(window, nullptr, corners, 2);
    // Built in screen coordinates to match GetCursorPos(). A tool window hidden under a cursor
    // still inside its rectangle counts as left, too.
    const RECT shown {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    if (!IsWindowVisible(window) || !PtInRect(&shown, now))
        leaveTools(hwnd, s);
}

// Takes down the tool's tip first, while its entry still exists and TTN_POP can name it. Then it
// erases the entry and corrects the stored indexes: when tool 1 goes, a current of 3 becomes 2.
void removeTool(HWND hwnd, TipState* s, int index)
{
    if (index == s->current) {
        KillTimer(hwnd, kShowTimer);
        pop(hwnd, s);
        if (!stillThere(hwnd, s))
            return;
        s->current = -1;
    }
    index = std::min(index, static_cast<int>(s->tools.size()) - 1);
    if (index < 0)
        return;
    const Tool t = s->tools[static_cast<size_t>(index)];
    s->tools.erase(s->tools.begin() + index);
    auto shift = [index](int& i) {
        if (i == index)
            i = -1;
        else if (i > index)
            --i;
    };
    shift(s->current);
    shift(s->suppressed);
    if (t.subclassed) {
        // Another tool of this tip may rely on the same watched window, so the window is released
        // only with the last of them.
        bool stillUsed = false;
        for (const Tool& other : s->tools)
            stillUsed = stillUsed || (other.subclassed && toolWindow(other) == toolWindow(t));
        if (!stillUsed)
            unwatch(toolWindow(t), hwnd);
    }
}

Answer handleTip(HWND hwnd, TipState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY: {
        // Releases the watched windows before the state goes away. Tools sharing a window repeat
        // the call, which finds this tip already taken out.
        for (const Tool& t : s->tools)
            if (t.subclassed)
                unwatch(toolWindow(t), hwnd);
        s->tools.clear();
        s->current = s->suppressed = -1;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        // Lets mouse messages pass to the window of the same thread beneath, so a tip lying over
        // its tool does not cut off the mouse.
        return HTTRANSPARENT;
    case WM_TIMER:
        if (wParam == kShowTimer)
            show(hwnd, s);
        else if (wParam == kPopTimer)
            pop(hwnd, s);
        else if (wParam == kLeaveTimer)
            checkLeave(hwnd, s);
        return 0;
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        if (!s->active && stillThere(hwnd, s))
            leaveTools(hwnd, s);
        return 0;
    case TTM_SETDELAYTIME: {
        // The low word is read as signed, so -1 arrives as negative and selects the default. The
        // largest delay that can be given is 32767 ms.
        const int value = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        switch (wParam) {
        case TTDT_AUTOMATIC: {
            const int base = value < 0 ? kDefaultInitial : value;
            // The other two delays follow from this one: 800 gives an initial wait of 800, a pop
            // after 8000 and a reshow of 160.
            s->initial = base;
            s->autoPop = 10 * base;
            s->reshow = base / 5;
            break;
        }
        case TTDT_INITIAL:
            s->initial = value < 0 ? kDefaultInitial : value;
            break;
        case TTDT_AUTOPOP:
            s->autoPop = value < 0 ? 10 * kDefaultInitial : value;
            break;
        case TTDT_RESHOW:
            s->reshow = value < 0 ? kDefaultInitial / 5 : value;
            break;
        default:
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        switch (wParam) {
        case TTDT_INITIAL:
            return s->initial;
        case TTDT_AUTOPOP:
            return s->autoPop;
        case TTDT_RESHOW:
            return s->reshow;
        default:
            return 0;
        }
    case TTM_ADDTOOL: {
        const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!sizeAccepted(ti))
            return FALSE;
        if ((ti->uFlags & TTF_IDISHWND) && !IsWindow(reinterpret_cast<HWND>(ti->uId)))
            return FALSE;
        if (findTool(s, ti->hwnd, ti->uId) >= 0)
            return FALSE;
        Tool t;
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        takeInfo(t, ti);
        // The window is hooked only when the tool is added; the flag cannot be switched later,
        // because TTM_SETTOOLINFO keeps the old bit.
        if (t.flags & TTF_SUBCLASS) {
            watch(toolWindow(t), hwnd);
            t.subclassed = true;
        }
        s->tools.push_back(std::move(t));
        return TRUE;
    }
    case TTM_DELTOOL: {
        const int index = toolOfInfo(s, reinterpret_cast<const TOOLINFO*>(lParam));
        if (index >= 0)
            removeTool(hwnd, s, index);
        return 0;
    }
    case TTM_NEWTOOLRECT: {
        const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        const int index = toolOfInfo(s, ti);
        if (index >= 0)
            s->tools[static_cast<size_t>(index)].rect = ti->rect;
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        const int index = toolOfInfo(s, ti);
        if (index < 0)
            return 0;
        setText(s->tools[static_cast<size_t>(index)], ti->hinst, ti->lpszText);
        if (index == s->current && s->showing) {
            // The shown tip takes the new text at once.
            std::string text;
            // A callback text runs the owner's code, which may delete the tool or pop the tip, so
            // both are checked before the window is touched.
            if (!textOf(hwnd, s, index, text) || !s->showing)
                return 0;
            RECT now {};
            GetWindowRect(hwnd, &now);
            const SIZE size = tipSize(hwnd, s, text);
            SetWindowText(hwnd, text.c_str());
            SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case TTM_SETTOOLINFO: {
        const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        const int index = toolOfInfo(s, ti);
        if (index < 0)
            return 0;
        Tool& t = s->tools[static_cast<size_t>(index)];
        // TTF_SUBCLASS is kept from the existing tool, so that it goes on matching whether the
        // window was really hooked.
        t.flags = (ti->uFlags & ~TTF_SUBCLASS) | (t.flags & TTF_SUBCLASS);
        takeInfo(t, ti);
        return 0;
    }
    case TTM_GETTOOLINFO:
    case TTM_GETCURRENTTOOL: {
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        // The current tool is reported only while its tip is up, not while the wait is running.
        // TTM_GETCURRENTTOOL with a null structure merely asks whether there is one.
        const int index = msg == TTM_GETCURRENTTOOL ? (s->showing ? s->current : -1) : toolOfInfo(s, ti);
        if (msg == TTM_GETCURRENTTOOL && !ti)
            return index >= 0 ? TRUE : FALSE;
        if (index < 0 || !sizeAccepted(ti))
            return FALSE;
        const Tool& t = s->tools[static_cast<size_t>(index)];
        fillInfo(t, ti);
        // The text goes to the caller's buffer, as for TTM_GETTEXT (at
        // most 80 characters: the size the buffer is given as).
        if (t.callback) {
            ti->lpszText = LPSTR_TEXTCALLBACK;
        } else if (t.resourceId) {
            ti->lpszText = reinterpret_cast<LPSTR>(static_cast<uintptr_t>(t.resourceId));
        } else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK && !isResource(ti->lpszText)) {
            copyOut(t.text, ti->lpszText, 80);
        }
        return TRUE;
    }
    case TTM_GETTEXT: {
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        if (!sizeAccepted(ti) || !ti->lpszText || isResource(ti->lpszText) || ti->lpszText == LPSTR_TEXTCALLBACK)
            return 0;
        const int index = findTool(s, ti->hwnd, ti->uId);
        std::string text;
        if (index < 0 || !textOf(hwnd, s, index, text))
            text.clear();
        // wParam is the size of the caller's buffer, with 0 standing for 80. An unknown tool still
        // writes an empty string, so the buffer is not left with old contents.
        copyOut(text, ti->lpszText, wParam ? static_cast<size_t>(wParam) : 80);
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(s->tools.size());
    case TTM_HITTEST: {
        auto* hit = reinterpret_cast<TTHITTESTINFO*>(lParam);
        if (!hit)
            return FALSE;
        const int index = toolAt(s, hit->hwnd, hit->pt);
        if (index < 0)
            return FALSE;
        if (sizeAccepted(&hit->ti)) {
            fillInfo(s->tools[static_cast<size_t>(index)], &hit->ti);
            const Tool& t = s->tools[static_cast<size_t>(index)];
            // A plain string is reported as null, because this message does not copy text into a
            // buffer of the caller's. The hit itself is TRUE even if cbSize is too small for ti to
            // be filled.
            hit->ti.lpszText = t.callback ? LPSTR_TEXTCALLBACK
                : t.resourceId            ? reinterpret_cast<LPSTR>(static_cast<uintptr_t>(t.resourceId))
                                          : nullptr;
        }
        return TRUE;
    }
    case TTM_RELAYEVENT: {
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        if (!m)
            return 0;
        if ((m->message >= WM_MOUSEFIRST && m->message <= WM_MBUTTONDBLCLK) || m->message == WM_MOUSELEAVE)
            relayOne(hwnd, m->hwnd, m->message, m->wParam, m->lParam);
        return 0;
    }
    case TTM_POP:
        KillTimer(hwnd, kShowTimer);
        pop(hwnd, s);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        const int previous = s->maxWidth;
        s->maxWidth = static_cast<int>(lParam) > 0 ? static_cast<int>(lParam) : -1;
        return previous;
    }
    case TTM_GETMAXTIPWIDTH:
        return s->maxWidth;
    default:
        return std::nullopt;
    }
}

LRESULT relayOne(HWND tip, HWND window, UINT msg, WPARAM, LPARAM lParam)
{
    TipState* s = stateOf<TipState>(tip);
    // The class is checked because the handle comes from a list or a caller, and the state is only
    // a TipState if the window is a tooltip.
    if (!s || !hasClass(tip, TOOLTIPS_CLASS))
        return 0;
    // Client coordinates can be negative, for instance while the mouse is captured. A low word of
    // 0xFFFB must become -5 and not 65531, hence the cast to short.
    const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (!s->active) {
        // Inactive: nothing is followed; the first move once active again
        // starts the wait afresh.
        s->current = -1;
        return 0;
    }
    mouseAt(tip, s, window, msg, pt);
    return 0;
}

} // namespace

extern const WNDPROC tooltipProc = controlProc<TipState, handleTip>;

} // namespace vtsys::controls

// Reads the shown text back from the window title, where show() and TTM_UPDATETIPTEXT put it. The
// result is -1 when the handle is no tooltip or no tip is up.
VT_EXPORT int vtsysTooltipShownText(HWND tooltip, LPSTR buffer, int size)
{
    using namespace vtsys::controls;
    if (!tooltip || !IsWindow(tooltip) || !hasClass(tooltip, TOOLTIPS_CLASS))
        return -1;
    auto* s = stateOf<TipState>(tooltip);
    if (!s || !s->showing)
        return -1;
    char text[1024] = {};
    GetWindowText(tooltip, text, sizeof text);
    const std::string shown(text);
    if (buffer && size > 0)
        copyOut(shown, buffer, static_cast<size_t>(size));
    // The length of the shown text, at most 1023, and not the number of characters copied: a text
    // of 12 characters returns 12 even with a buffer of 5 or with none.
    return static_cast<int>(shown.size());
}
