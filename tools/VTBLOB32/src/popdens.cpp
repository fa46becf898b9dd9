// Population density: the objects counted in the sites of an outline file.
#include "blob.h"
#include "macroargs.h"

namespace blob {

void LoadSitesFromMenu(HWND)
{
}
void LoadSites(CountState*, const char*)
{
}
void RefreshPopDensity()
{
}
int PopSummary(CountState*, int, float*)
{
    return -1000;
}
int PopSiteCount(CountState*, LONG*)
{
    return kNoWindow;
}
int PopTableValues(CountState*, int, LONG, LONG, float*, size_t)
{
    return -1000;
}

} // namespace blob

LONG vtblob32::serveVtBlbShowPopDens(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSavePopDensities(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
