// The counting options dialog with its sample area.
#include "blob.h"

namespace blob {

void OpenOptions(HWND)
{
}

} // namespace blob

VT_EXPORT INT_PTR CALLBACK dlgCountOptions(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
