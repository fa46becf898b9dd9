// Morphology passes on planes, shared by the morphology entries, the
// flattening and the restricted dilation.
#pragma once

#include "fltcore.h"

#include <utility>

namespace opxflt {

// A line of n pixels (the pixel at `anchor` of it over the target), along a
// row or a column: minimum (erosion) or maximum (dilation).  False when
// cancelled.
template<typename T> bool morphLine(Plane<T>& p, bool max, bool vertical, int n, int anchor, Progress* progress);
// The 3 x 3 cross.
template<typename T> bool morphCross(Plane<T>& p, bool max, Progress* progress);
// One element of the OPXFLT_ELEM_ codes (unknown codes change nothing).
template<typename T> bool morphElement(Plane<T>& p, bool max, int element, Progress* progress);
// Any flat element given as offsets (dx, dy) from the pixel.
template<typename T>
bool morphCells(Plane<T>& p, bool max, const std::vector<std::pair<int, int>>& cells, Progress* progress);

} // namespace opxflt
