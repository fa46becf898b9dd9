// The live preview of the sheet's pages: the sample, its drag and its drawing.
#include "flt.h"

namespace flt {

void ResetPreview(HWND, FilterToolState&, bool)
{
}

void RenderPreview(HWND, const FilterParams&, FilterToolState&)
{
}

void ClearPreview(HWND, FilterToolState&)
{
}

void FreePreview(FilterToolState&)
{
}

bool PreviewMouse(HWND, UINT, WPARAM, LPARAM, FilterToolState&)
{
    return false;
}

void PaintPreview(HWND, HDC, FilterToolState&)
{
}

} // namespace flt
