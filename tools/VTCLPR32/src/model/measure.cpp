// Measurements between the edges of a sampler.
#include "caliper.h"

namespace clpr {

std::vector<double> MeasurementValues(
    const CaliperMeasurement& /*measurement*/, const Sampler& /*sampler*/, const CaliperTaskData& /*task*/)
{
    return {};
}

std::string MeasurementTitle(const CaliperMeasurement& /*measurement*/)
{
    return {};
}

} // namespace clpr
