// The magnified view of the local zoom: which image pixels fill a view
// area at a zoom about a centre, and the drawing of them (grey where the
// wanted part lies outside the image, the cross on the centre pixel).
#ifndef VTLOCZOOM32_VIEW_H
#define VTLOCZOOM32_VIEW_H

#include "corimg.h"
#include "vtsys/wintypes.h"

#include <array>

namespace loczoom {

// The zoom percentages the window offers, in the order of its list.
inline constexpr std::array<int, 8> kPercentages = {10, 25, 50, 100, 200, 400, 800, 1600};
// The list entry of a percentage, -1 when it is none of them.
int EntryOfPercent(int percent);

// Grey of the view where no image pixel is shown.
inline constexpr COLORREF kGrey = 0xB0B0B0;

// The image pixels a view of `areaWidth` x `areaHeight` shows at `percent`
// about image point `centre`: the wanted rectangle, its part inside the
// image (`visible`) and the offset of that part in image pixels.  The
// rectangles are half-open (right and bottom exclusive).
struct Geometry {
    RECT wanted {};
    RECT visible {};
    POINT offset {};
    bool empty() const { return visible.right <= visible.left || visible.bottom <= visible.top; }
};
Geometry Recompute(int areaWidth, int areaHeight, int percent, POINT centre, int imageWidth, int imageHeight);

// Where the visible part goes in `area` (half-open, window coordinates).
RECT Destination(const RECT& area, const Geometry& g, int percent);
// The display factor of a percentage: the whole magnification from 100 %,
// minus the reduction below it (25 % gives -4).
int DisplayFactor(int percent);

// Draws the view of `image` (its current frame) into `area` of `dc`; a
// negative image fills the area grey.  The cross is a dotted line pair
// through the centre pixel, drawn by XOR with pen colour 0xFF0000.
void DrawView(HDC dc, const RECT& area, CORIMG image, const Geometry& g, int percent, POINT centre, bool cross);

} // namespace loczoom

#endif // VTLOCZOOM32_VIEW_H
