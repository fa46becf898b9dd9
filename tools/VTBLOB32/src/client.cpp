// The tool's client procedure: image-window events, picking objects, the
// object popup, the end of a range selection, closing and exit.
#include "blob.h"

VT_EXPORT int WINAPI BlobClientProc(HWND, int, int, UINT, WPARAM, LPARAM)
{
    return 0;
}
