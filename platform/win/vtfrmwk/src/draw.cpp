// The outline is inverted onto the window (raster operation "not"), so the
// same drawing erases it again without any saved pixels.
#include "tracker.h"

#include "vtsys/wingdi.h"
#include "vtsys/winuser.h"

namespace vtfrmwk {

namespace {
constexpr int kHandleSize = 5;
}

RECT handleBox(const RECT& w, int handle)
{
    // Handles sit just outside the outline so they never invert its pixels
    // a second time.
    const LONG midX = w.left + (w.right - w.left) / 2, midY = w.top + (w.bottom - w.top) / 2;
    LONG x = 0, y = 0;
    switch (handle) {
    case 1:
        x = w.left - kHandleSize;
        y = w.top - kHandleSize;
        break;
    case 2:
        x = midX - kHandleSize / 2;
        y = w.top - kHandleSize;
        break;
    case 3:
        x = w.right + 1;
        y = w.top - kHandleSize;
        break;
    case 4:
        x = w.right + 1;
        y = midY - kHandleSize / 2;
        break;
    case 5:
        x = w.right + 1;
        y = w.bottom + 1;
        break;
    case 6:
        x = midX - kHandleSize / 2;
        y = w.bottom + 1;
        break;
    case 7:
        x = w.left - kHandleSize;
        y = w.bottom + 1;
        break;
    case 8:
        x = w.left - kHandleSize;
        y = midY - kHandleSize / 2;
        break;
    default:
        break;
    }
    return RECT {x, y, x + kHandleSize - 1, y + kHandleSize - 1};
}

int hitHandle(const RECT& w, POINT p)
{
    for (int h = 1; h <= 8; ++h) {
        RECT b = handleBox(w, h);
        // A little slack around each handle makes it easier to grab.
        if (p.x >= b.left - 2 && p.x <= b.right + 2 && p.y >= b.top - 2 && p.y <= b.bottom + 2)
            return h;
    }
    return 0;
}

void drawOutline(HWND window, const RECT& w, int kind, const RECT& clip)
{
    HDC dc = GetDC(window);
    if (!dc)
        return;
    SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right + 1, clip.bottom + 1);
    SetROP2(dc, R2_NOT);
    // The paste rectangle is dotted; outlines of the area of interest are
    // solid with grab handles.
    HPEN pen = CreatePen(kind == FRM_KIND_PASTE ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, w.left, w.top, w.right + 1, w.bottom + 1);
    if (kind != FRM_KIND_PASTE) {
        for (int h = 1; h <= 8; ++h) {
            RECT b = handleBox(w, h);
            PatBlt(dc, b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1, DSTINVERT);
        }
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    RestoreDC(dc, -1);
    ReleaseDC(window, dc);
}

} // namespace vtfrmwk
