// The kernel editor and its fill dialog.
#include "flt.h"

namespace flt {

int EditKernelFile(HINSTANCE, FilterToolState&, const char*, bool)
{
    return -1;
}

int NewKernel(HINSTANCE, FilterToolState&, bool)
{
    return -1;
}

} // namespace flt

VT_EXPORT INT_PTR CALLBACK dlgKernel(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
VT_EXPORT INT_PTR CALLBACK dlgKernelFill(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
