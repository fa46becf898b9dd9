// (being written)
#include "tool.h"

namespace conv {

int TestStripMenu(HINSTANCE, HWND, UINT, CORAREA, int, ProgressCallback)
{
    return -1;
}

} // namespace conv
