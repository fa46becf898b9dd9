// The edge trace run modally on an image window: the outline grows in red
// on the window as the trace goes, the mouse pointer follows its point,
// and the user ends it with Space or a click, or by anything that takes
// the mouse capture away.
#include "aoi_internal.h"

#include "vtproto/apprequest.h"
#include "vtproto/appmsg.h"

#include <cstdlib>

namespace {

struct WindowTrace {
    HWND window = nullptr;
    bool hadCapture = false;
    bool hasLast = false;
    POINT last {};
    HPEN pen = nullptr;
    AOI_TRACE* user = nullptr;
};

POINT toWindow(HWND window, POINT p)
{
    POINT at = p;
    PointListRequest convert {window, &p, &at, 1};
    aoi::request(REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&convert));
    return at;
}

// A point more than a pixel from the previous one on the screen is joined
// to it by a dashed line; otherwise it is set as one red pixel.
void drawPoint(void* context, const POINT* point)
{
    auto& w = *static_cast<WindowTrace*>(context);
    const POINT at = toWindow(w.window, *point);
    if (HDC dc = GetDC(w.window)) {
        HGDIOBJ old = SelectObject(dc, w.pen);
        if (w.hasLast && (std::abs(at.x - w.last.x) > 1 || std::abs(at.y - w.last.y) > 1)) {
            MoveToEx(dc, w.last.x, w.last.y, nullptr);
            LineTo(dc, at.x, at.y);
        } else {
            SetPixel(dc, at.x, at.y, RGB(255, 0, 0));
        }
        SelectObject(dc, old);
        ReleaseDC(w.window, dc);
    }
    w.last = at;
    w.hasLast = true;
    POINT screen = at;
    ClientToScreen(w.window, &screen);
    SetCursorPos(screen.x, screen.y);
    if (w.user->draw)
        w.user->draw(w.user->context, point);
}

LONG stopAsked(void* context)
{
    auto& w = *static_cast<WindowTrace*>(context);
    if (w.user->stop && w.user->stop(w.user->context))
        return 1;
    MSG msg {};
    // Keys other than Space are taken from the queue and ignored, so that
    // they do not act on the window once the trace is over.
    while (PeekMessage(&msg, w.window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
        if (msg.wParam == VK_SPACE)
            return 1;
    if (PeekMessage(&msg, w.window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE))
        return 1;
    return w.hadCapture && GetCapture() != w.window ? 1 : 0;
}

} // namespace

VT_EXPORT LONG AoiTraceOnWindow(HWND window, AOI_TRACE* trace)
{
    if (!window || !IsWindow(window) || !trace)
        return -1;
    WindowTrace w;
    w.window = window;
    w.hadCapture = GetCapture() == window;
    w.user = trace;
    w.pen = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
    if (trace->count > 0 && trace->points)
        w.last = toWindow(window, trace->points[trace->count - 1]);
    w.hasLast = trace->count > 0 && trace->points;
    SetFocus(window);
    AOI_TRACE run = *trace;
    run.draw = drawPoint;
    run.stop = stopAsked;
    run.context = &w;
    const LONG result = AoiTraceEdge(&run);
    if (result == 0) {
        trace->count = run.count;
        trace->period = run.period;
        trace->countdown = run.countdown;
    }
    // The end of a trace, and a click that found no edge, are heard.
    MessageBeep(0xFFFFFFFF);
    DeleteObject(w.pen);
    return result;
}
