// The fill tool.
#include "flt.h"

namespace flt {

int OpenFillTool(HWND, UINT, ProgressCallback)
{
    return -1;
}

} // namespace flt
