// The data-collector source of the tool.
#include "blob.h"

namespace blob {

bool RegisterDataCollectorSets()
{
    return true;
}
LONG TellDataCollectorRow(const CountState*, LONG, LONG)
{
    return 0;
}

} // namespace blob
