// Drawing the counted objects and their labels over image windows.
#include "blob.h"

namespace blob {

void DrawAll(HWND, CORIMG, const RECT*)
{
}
void DrawObjects(HWND, CountState*, const RECT*)
{
}
void DrawLabels(HWND, CountState*)
{
}
void RedrawActiveObjects()
{
}

} // namespace blob

VT_EXPORT int ShowBlobLine(LONG, LONG, LONG, void*)
{
    return 1;
}
