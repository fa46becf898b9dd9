// The measurement histogram and the scattergram.
#include "blob.h"
#include "macroargs.h"

namespace blob {

void OpenHistogram()
{
}
void OpenScattergram()
{
}
void RefreshHistogram(HWND, CountState*)
{
}
void RefreshScattergram(HWND, CountState*)
{
}
void RefreshGraphWindows()
{
}

} // namespace blob

LONG vtblob32::serveVtBlbShowHistogram(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowScattergram(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
