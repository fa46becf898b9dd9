// The one-pixel edge of a button a window draws itself.
#ifndef KSPFX_EDGE_H
#define KSPFX_EDGE_H

#include <vtsys/wintypes.h>

namespace pfx {

// A one-pixel edge on the border pixels of `r`: `light` along the left and
// top and `dark` along the right and bottom of a raised button, the other
// way round when `pressed`.  The corners at the top left and bottom left
// take the left and top colour, those at the right the other.  The pen the
// device context had is selected again; its current position is left at the
// bottom-left corner.
VTSYS_API void DrawButtonEdge(HDC dc, const RECT& r, bool pressed, COLORREF light, COLORREF dark);

} // namespace pfx

#endif
