// The filter range dialog: the histogram of one measurement over the
// counted objects with two markers, and the in-range objects highlighted.
#include "blob.h"

namespace blob {

int RunFilterRangeDialog(HWND, CountState&, int, float&, float&)
{
    return 0;
}
void PaintRangePreview(HWND)
{
}

} // namespace blob

VT_EXPORT INT_PTR CALLBACK dlgSelectRange(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
VT_EXPORT int RangeDrawProc(LONG, LONG, LONG, void*)
{
    return 1;
}
