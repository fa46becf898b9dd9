// (being written)
#include "tool.h"

namespace conv {

int RotationMenu(HINSTANCE, HWND, UINT, CORAREA, int, ProgressCallback)
{
    return -1;
}

int OrientCommand(HWND, const Args&, ProgressCallback*)
{
    return -1;
}

int RotateCommand(HWND, const Args&, ProgressCallback*)
{
    return -1;
}

} // namespace conv
