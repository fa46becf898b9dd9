// Restricted dilation: its dialog, the dilation and its macro commands (32000, 32010).
#include "flt.h"

#include "vtflt32_macro.h"

namespace flt {

int OpenRstrDilateTool(HWND, ProgressCallback)
{
    return -1;
}

} // namespace flt

LONG vtflt32::serveVtFltRstrDilateShow(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltRstrDilate(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

VT_EXPORT INT_PTR CALLBACK dlgRDil(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
