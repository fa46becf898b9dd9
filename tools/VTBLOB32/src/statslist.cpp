// The statistics list: the statistics of every measured measurement.
#include "blob.h"
#include "macroargs.h"

namespace blob {

void OpenStatisticsList()
{
}
void RefreshStatisticsList()
{
}

} // namespace blob

LONG vtblob32::serveVtBlbShowStatistics(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
