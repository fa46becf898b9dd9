// The measurement page: the measurements of the current sampler and their statistics.
#include "window.h"

namespace clpr {

std::unique_ptr<MeasurementPage> MakeMeasurementPage(CaliperTask&)
{
    return nullptr;
}

} // namespace clpr
