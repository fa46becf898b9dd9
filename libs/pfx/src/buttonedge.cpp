// The edge of a button a bar draws itself.
#include "kspfx/buttonedge.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

namespace pfx {

void DrawButtonEdge(HDC dc, const RECT& r, bool down)
{
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN hilite = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, down ? shadow : hilite);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, down ? hilite : shadow);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(shadow);
    DeleteObject(hilite);
}

} // namespace pfx
