// The splitter bar between two stacked child windows.
//
// Coordinates: the bar's rectangles (m_startRect, m_lastDrawn) are in the
// parent's client coordinates; mouse messages arrive in the bar's own
// client coordinates (the bar holds the capture while dragging) and are
// mapped to the parent's.
#include "vtutil/splitter.h"

#include <algorithm>

namespace vtutil {

namespace {

constexpr char kSplitterClass[] = "CSplitterBar";

bool registerSplitterClass(WNDPROC procedure)
{
    // Once per process: the class outlives every bar, as the library does.
    static const bool registered = [procedure] {
        WNDCLASS wc {};
        if (GetClassInfo(nullptr, kSplitterClass, &wc))
            return true;
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = procedure;
        wc.hInstance = vtsysModuleFromAddress(reinterpret_cast<const void*>(procedure));
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = kSplitterClass;
        return RegisterClass(&wc) != 0;
    }();
    return registered;
}

// An 8 x 8 checker of black and white: inverting through it leaves every
// other pixel as it was, so the pane beneath stays readable, and a second
// pass restores the picture.
HBRUSH splitterHalftoneBrush()
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(dc, x, y, (x + y) % 2 == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

void invertThroughBrush(HWND window, const RECT& rect, HBRUSH brush)
{
    HDC dc = GetDC(window);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATINVERT);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
}

int rectHeight(const RECT& r)
{
    return r.bottom - r.top;
}

} // namespace

SplitterBar::SplitterBar() = default;

SplitterBar::~SplitterBar()
{
    if (m_window && IsWindow(m_window)) {
        stopDragging();
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

bool SplitterBar::Create(DWORD style, const RECT& rect, HWND parent, int id)
{
    if (m_window || !parent || !registerSplitterClass(&SplitterBar::procedure))
        return false;
    HWND window = CreateWindowEx(0, kSplitterClass, "", style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, this);
    return window != nullptr;
}

void SplitterBar::SetMinimumDistances(int top, int bottom)
{
    m_minTop = top;
    m_minBottom = bottom;
}

void SplitterBar::Attach(HWND upper, HWND lower)
{
    m_upper = upper;
    m_lower = lower;
    if (!m_window || !upper)
        return;
    HWND parent = GetParent(m_window);
    RECT r {};
    GetWindowRect(upper, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    const int half = GetSystemMetrics(SM_CXFRAME) / 2;
    MoveWindow(m_window, r.left, r.bottom - half, r.right - r.left, 2 * half, TRUE);
    Layout();
}

void SplitterBar::Layout()
{
    if (!m_window)
        return;
    HWND parent = GetParent(m_window);
    RECT bar {};
    GetWindowRect(m_window, &bar);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bar), 2);
    const int border = GetSystemMetrics(SM_CXBORDER);
    auto place = [parent](HWND pane, int top, int bottom, bool keepTop) {
        if (!pane)
            return;
        RECT r {};
        GetWindowRect(pane, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        if (keepTop)
            r.bottom = std::max<LONG>(r.top, bottom);
        else
            r.top = std::min<LONG>(r.bottom, top);
        MoveWindow(pane, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    };
    place(m_upper, 0, bar.top + border, true);
    place(m_lower, bar.bottom - border, 0, false);
    InvalidateRect(parent, nullptr, TRUE);
}

void SplitterBar::CancelDrag()
{
    stopDragging();
}

bool SplitterBar::topRange(int& low, int& high) const
{
    RECT client {}, bar {};
    GetClientRect(GetParent(m_window), &client);
    GetClientRect(m_window, &bar);
    low = client.top + m_minTop;
    high = client.bottom - m_minBottom - rectHeight(bar);
    return low <= high;
}

// The bar's top in the parent for the cursor at `cursor` (the bar's client
// coordinates), held within the allowed range: the window layer does not
// confine the cursor everywhere, so the range is kept here as well.
int SplitterBar::barTopAt(LPARAM cursor) const
{
    POINT p {GET_X_LPARAM(cursor), GET_Y_LPARAM(cursor)};
    MapWindowPoints(m_window, GetParent(m_window), &p, 1);
    int low = 0, high = 0;
    topRange(low, high);
    return std::clamp(static_cast<int>(p.y) - m_grab, low, std::max(low, high));
}

RECT SplitterBar::barRectAt(int top) const
{
    return RECT {m_startRect.left, top, m_startRect.right, top + rectHeight(m_startRect)};
}

// The feedback is drawn on the parent and on the windows beside the bar
// that it crosses: each window shows its own surface, so a rectangle drawn
// only on the parent would stay hidden under the panes.
void SplitterBar::invertFeedback(const RECT& rect) const
{
    HWND parent = GetParent(m_window);
    HBRUSH brush = splitterHalftoneBrush();
    invertThroughBrush(parent, rect, brush);
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == m_window || !IsWindowVisible(child))
            continue;
        RECT r {}, crossed {};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        if (!IntersectRect(&crossed, &r, &rect))
            continue;
        RECT local = rect;
        MapWindowPoints(parent, child, reinterpret_cast<POINT*>(&local), 2);
        invertThroughBrush(child, local, brush);
    }
    DeleteObject(brush);
}

void SplitterBar::moveFeedback(const RECT& rect)
{
    if (m_drawn)
        invertFeedback(m_lastDrawn);
    invertFeedback(rect);
    m_lastDrawn = rect;
    m_drawn = true;
}

void SplitterBar::stopDragging()
{
    if (!m_dragging)
        return;
    // Cleared first: releasing the capture reports the change back here.
    m_dragging = false;
    if (GetCapture() == m_window)
        ReleaseCapture();
    ClipCursor(nullptr);
    if (m_drawn)
        invertFeedback(m_lastDrawn);
    m_drawn = false;
    m_clip = RECT {};
    InvalidateRect(m_window, nullptr, TRUE);
}

void SplitterBar::paint()
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(m_window, &ps);
    if (!dc)
        return;
    RECT r {};
    GetClientRect(m_window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w > 0 && h > 0) {
        HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
        HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
        const RECT top {0, 0, w - 1, 1}, left {0, 0, 1, h - 1};
        const RECT right {w - 1, 0, w, h}, bottom {0, h - 1, w, h};
        FillRect(dc, &top, light);
        FillRect(dc, &left, light);
        FillRect(dc, &right, shadow);
        FillRect(dc, &bottom, shadow);
    }
    EndPaint(m_window, &ps);
}

void SplitterBar::pressed(LPARAM where)
{
    HWND parent = GetParent(m_window);
    int low = 0, high = 0;
    if (!topRange(low, high))
        return;
    GetWindowRect(m_window, &m_startRect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&m_startRect), 2);
    m_grab = GET_Y_LPARAM(where);
    SetCapture(m_window);
    m_dragging = true;
    m_drawn = false;
    moveFeedback(barRectAt(barTopAt(where)));

    // The cursor stays within the parent's window, at heights that keep the
    // bar's top in the allowed range.
    RECT frame {};
    GetWindowRect(parent, &frame);
    POINT origin {0, 0};
    ClientToScreen(parent, &origin);
    m_clip.left = frame.left;
    m_clip.right = frame.right;
    m_clip.top = std::max<LONG>(frame.top, origin.y + low + m_grab);
    m_clip.bottom = std::min<LONG>(frame.bottom, origin.y + high + m_grab + 1);
    ClipCursor(&m_clip);
}

void SplitterBar::released(LPARAM where)
{
    const int top = barTopAt(where);
    const RECT start = m_startRect;
    stopDragging();
    HWND parent = GetParent(m_window);
    MoveWindow(m_window, start.left, top, start.right - start.left, rectHeight(start), TRUE);
    Layout();
    SendMessage(parent, kSplitterMoved, 0, 0);
}

LRESULT SplitterBar::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = DefWindowProc(m_window, message, wParam, lParam);
        GetWindowRect(m_window, &m_startRect);
        SetWindowPos(m_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return result;
    }
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_PAINT:
        paint();
        return 0;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == m_window && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_SIZENS));
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_dragging && (wParam & MK_LBUTTON))
            moveFeedback(barRectAt(barTopAt(lParam)));
        return 0;
    case WM_LBUTTONDOWN: {
        RECT client {};
        GetClientRect(m_window, &client);
        const POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (m_dragging || !PtInRect(&client, p))
            break;
        pressed(lParam);
        return 0;
    }
    case WM_LBUTTONUP:
        if (!m_dragging)
            break;
        released(lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the drag ends where it began.
        if (reinterpret_cast<HWND>(lParam) != m_window)
            stopDragging();
        return 0;
    default:
        break;
    }
    return DefWindowProc(m_window, message, wParam, lParam);
}

LRESULT CALLBACK SplitterBar::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* bar = static_cast<SplitterBar*>(create->lpCreateParams);
        bar->m_window = hwnd;
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bar));
    }
    auto* bar = reinterpret_cast<SplitterBar*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!bar)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The parent may be going too: nothing is drawn any more.
        if (bar->m_dragging) {
            bar->m_dragging = false;
            bar->m_drawn = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
            ClipCursor(nullptr);
        }
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        bar->m_window = nullptr;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return bar->Handle(message, wParam, lParam);
}

} // namespace vtutil
