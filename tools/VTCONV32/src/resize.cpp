// (being written)
#include "tool.h"

namespace conv {

int ResizeMenu(HINSTANCE, HWND, UINT, CORAREA, int, ProgressCallback)
{
    return -1;
}

int ScaleCommand(HWND, const Args&, ProgressCallback*)
{
    return -1;
}

} // namespace conv
