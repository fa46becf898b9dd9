// ApplyFilter: the active image, its AOI or each frame of its working range, with undo, new images and redraw.
#include "flt.h"

namespace flt {

void ApplyFilter(HWND, const FilterParams&, ProgressCallback, FilterToolState& state)
{
    state.lastResult = -1;
}

} // namespace flt
