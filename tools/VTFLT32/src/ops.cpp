// Image operations and background correction.
#include "flt.h"

namespace flt {

int OpenOpsTool(HWND, int, ProgressCallback)
{
    return -1;
}

} // namespace flt
