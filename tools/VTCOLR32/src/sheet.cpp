// The colour channel property sheet.
#include "colr.h"
#include "sheet.h"

namespace vtcolr {

void OpenSheet(HWND, ProgressCallback)
{
}
void CloseSheet()
{
}
int SheetEvent(UINT, WPARAM, LPARAM)
{
    return 0;
}

} // namespace vtcolr
