// The data list: one row per object in range.
#include "blob.h"
#include "macroargs.h"

namespace blob {

void OpenDataList()
{
}
void RefreshDataList()
{
}

} // namespace blob

LONG vtblob32::serveVtBlbShowData(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
