// The one-pixel edge of a button a window draws itself.
#include "kspfx/edge.h"

#include <vtsys/wingdi.h>

namespace pfx {

// The pen is changed halfway: left and top get one colour, right and bottom the other.
void DrawButtonEdge(HDC dc, const RECT& r, bool pressed, COLORREF light, COLORREF dark)
{
    HPEN lightPen = CreatePen(PS_SOLID, 1, light);
    HPEN darkPen = CreatePen(PS_SOLID, 1, dark);
    HGDIOBJ old = SelectObject(dc, pressed ? darkPen : lightPen);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, pressed ? lightPen : darkPen);
    LineTo(dc, r.right - 1, r.bottom - 1);
    // LineTo leaves out its end point, so the bottom left pixel keeps the first pen's colour.
    LineTo(dc, r.left, r.bottom - 1);
    // The old pen goes back first, as a selected pen must not be deleted.
    SelectObject(dc, old);
    DeleteObject(lightPen);
    DeleteObject(darkPen);
}

} // namespace pfx
