// The main window of the Count/Size tool (dialog 1000 with its menu).
#include "blob.h"

namespace blob {

void OpenMainWindow()
{
}
void RefreshMainWindowControls(HWND, bool)
{
}
void RefreshMainWindowTotals(HWND, const CountState*)
{
}
void UpdateMenuState(HMENU, const CountState*)
{
}
void StartRangeSelection()
{
}
void RecordEnvironment()
{
}
void DestroyToolWindows()
{
}

} // namespace blob

VT_EXPORT INT_PTR CALLBACK dlgBlob(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
