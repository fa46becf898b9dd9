// The cluster estimate and its window.
#include "blob.h"
#include "macroargs.h"

namespace blob {

void OpenClusterWindow()
{
}
void RefreshClusterWindow()
{
}
WORD SumClusterEstimates(const CountState*, WORD* clusters, WORD* inClusters, double*)
{
    *clusters = 0;
    *inClusters = 0;
    return 0;
}

} // namespace blob

LONG vtblob32::serveVtBlbShowCluster(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
