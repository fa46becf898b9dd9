// The Kernels page: the kernel list, Edit, New and Delete.
#include "flt.h"

namespace flt {

void FillKernelList(HWND, FilterToolState&)
{
}

} // namespace flt

VT_EXPORT INT_PTR CALLBACK TabKernelsProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
