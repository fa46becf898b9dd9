// Smoothing, derivatives and the edges each detector finds on a profile.
#include "caliper.h"

namespace clpr {

std::vector<double> Smooth(const std::vector<double>& profile, const std::vector<double>& /*kernel*/)
{
    return profile;
}

void Derivatives(Sampler& /*sampler*/)
{
}

EdgeList FindEdges(Sampler& /*sampler*/, const EdgeDetector& /*detector*/, int /*detectorIndex*/)
{
    return {};
}

void FindAllEdges(Sampler& /*sampler*/, const CaliperTaskData& /*task*/)
{
}

} // namespace clpr
