// Edge markers set and removed by hand.
#include "caliper.h"

namespace clpr {

int NearestSample(const Sampler& /*sampler*/, PointF /*point*/, double /*tolerance*/)
{
    return -1;
}

bool AddEdge(Sampler& /*sampler*/, int /*detectorIndex*/, double /*position*/)
{
    return false;
}

bool RemoveEdge(Sampler& /*sampler*/, int /*detectorIndex*/, int /*edgeIndex*/)
{
    return false;
}

} // namespace clpr
