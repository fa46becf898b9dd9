// The edge of a button a bar draws itself: one pixel lit on the left and
// top and shaded on the right and bottom while the button stands out, the
// other way round while it is pressed in (or checked).
//
//   pfx::DrawButtonEdge(dc, buttonRect, pressed || checked);
#ifndef KSPFX_BUTTONEDGE_H
#define KSPFX_BUTTONEDGE_H

#include "vtproto/toolproto.h"

namespace pfx {

// The outermost pixels of `r` in the system's button highlight and shadow
// colours; the inside is left as it is.
VTSYS_API void DrawButtonEdge(HDC dc, const RECT& r, bool down);

// The same edge in `light` along the left and top and `dark` along the
// right and bottom of a raised button, the other way round when `down`.
// The corners at the top left and bottom left take the left and top
// colour, those at the right the other.  The pen the device context had is
// selected again; its current position is left at the bottom-left corner.
VTSYS_API void DrawButtonEdge(HDC dc, const RECT& r, bool down, COLORREF light, COLORREF dark);

} // namespace pfx

#endif // KSPFX_BUTTONEDGE_H
