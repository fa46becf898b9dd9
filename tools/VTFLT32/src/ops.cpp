// Image operations and background correction.
#include "flt.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

namespace flt {

namespace {

const VtStringEntry kOpsStrings[] = {
    {10691, "画像演算と背景補正はこの版にはありません"},
};

const StringTable g_opsStrings(kOpsStrings);

} // namespace

int OpenOpsTool(HWND app, int, ProgressCallback)
{
    Message(app, app, 10691, MB_OK | MB_ICONINFORMATION);
    return -1;
}

} // namespace flt
