// The fill tool.
#include "flt.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

namespace flt {

namespace {

const VtStringEntry kFillStrings[] = {
    {10690, "塗りつぶしはこの版にはありません"},
};

const StringTable g_fillStrings(kFillStrings);

} // namespace

int OpenFillTool(HWND app, UINT, ProgressCallback)
{
    Message(app, app, 10690, MB_OK | MB_ICONINFORMATION);
    return -1;
}

} // namespace flt
