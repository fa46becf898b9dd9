// Until the distance tool keeps its distances, it has no task: nothing to
// report and nothing to collect.
#include "distances.h"

namespace vtmsur {

bool ActiveImageDistances(DistanceList& list)
{
    list = DistanceList {};
    return false;
}

} // namespace vtmsur
