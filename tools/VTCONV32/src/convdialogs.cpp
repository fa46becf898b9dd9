// (being written)
#include "tool.h"

namespace conv {

int ConversionMenu(HINSTANCE, HWND, UINT, CORAREA, int, ProgressCallback)
{
    return -1;
}

} // namespace conv
