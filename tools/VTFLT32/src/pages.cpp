// The pages of the filter sheet (Enhance, Edge, Morph, Special) and Apply from a page.
#include "flt.h"

namespace flt {

void SelectFilter(HWND, FilterParams&, FilterToolState&)
{
}

void ApplyFromPage(HWND, FilterToolState&)
{
}

} // namespace flt

VT_EXPORT INT_PTR CALLBACK TabEnhanceProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
VT_EXPORT INT_PTR CALLBACK TabEdgeProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
VT_EXPORT INT_PTR CALLBACK TabMorphProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
VT_EXPORT INT_PTR CALLBACK TabSpecialProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
