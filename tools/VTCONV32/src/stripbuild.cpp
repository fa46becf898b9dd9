// (being written)
#include "strip.h"
#include "tool.h"

namespace conv {

CORIMG BuildTestStrip(HWND, CORAREA, int, int, int, int, int, TestStripRecord&, ProgressCallback, StripEnvironment*)
{
    return -1;
}

} // namespace conv
