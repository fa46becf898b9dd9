// The edge of a button a bar draws itself.
#include "kspfx/buttonedge.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

namespace pfx {

void DrawButtonEdge(HDC dc, const RECT& r, bool down)
{
    DrawButtonEdge(dc, r, down, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

// Raised, the left and top lines are light and the right and bottom ones dark; `down` swaps the
// pens.
void DrawButtonEdge(HDC dc, const RECT& r, bool down, COLORREF light, COLORREF dark)
{
    HPEN lightPen = CreatePen(PS_SOLID, 1, light);
    HPEN darkPen = CreatePen(PS_SOLID, 1, dark);
    HGDIOBJ old = SelectObject(dc, down ? darkPen : lightPen);
    // The right and bottom of a RECT lie outside it, hence the - 1.
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, down ? lightPen : darkPen);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    // The pens must be out of the device context before they are deleted.
    SelectObject(dc, old);
    DeleteObject(lightPen);
    DeleteObject(darkPen);
}

} // namespace pfx
