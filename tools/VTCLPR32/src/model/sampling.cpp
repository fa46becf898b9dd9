// Sampling a path on the image into an intensity profile.
#include "caliper.h"

namespace clpr {

std::vector<double> GaussianKernel(int /*taps*/)
{
    return {};
}

std::vector<PointF> PathPoints(int /*shape*/, const std::vector<PointF>& /*vertices*/, double /*startAngle*/)
{
    return {};
}

bool ReadProfile(Sampler& /*sampler*/, const ImageView& /*image*/, const CaliperTaskData& /*task*/)
{
    return false;
}

PointF PointAt(const Sampler& /*sampler*/, double /*position*/)
{
    return {};
}

} // namespace clpr
