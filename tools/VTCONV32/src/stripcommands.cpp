// (being written)
#include "strip.h"
#include "tool.h"

namespace conv {

int TestStripCommand(HWND, int, const Args&, ProgressCallback*)
{
    return -1;
}

} // namespace conv
