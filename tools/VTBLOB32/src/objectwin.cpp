// The object window: one object's measurements; the data list's rows and
// their order; locating objects on the image window.
#include "blob.h"

namespace blob {

void OpenObjectWindow(LONG, LONG)
{
}
void RefreshObjectWindow()
{
}
int ShowObject(LONG, LONG, int, int, int, int)
{
    return 0;
}
int SortObjectRows(CountState*)
{
    return 0;
}
void FillDataListRows(HWND, int)
{
}

} // namespace blob
