// The filter sheet window: its buttons, its window procedure and the client procedure.
#include "flt.h"

#include <vtsys/winuser.h>

namespace flt {

bool CreateFilterSheet(HWND, HINSTANCE, FilterToolState&)
{
    return false;
}

void CloseFilterSheet(FilterToolState&)
{
}

void UpdateUndoButton(FilterToolState&)
{
}

} // namespace flt

VT_EXPORT LRESULT CALLBACK PropSheetWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

VT_EXPORT int WINAPI filterClientProc(HWND, int, int, UINT, WPARAM, LPARAM)
{
    return 0;
}
