// The measurements page: the measurement table of nominal values,
// tolerances or limits and the pass/fail result of each entry.
#include "measwindow.h"

namespace vtmsur {

std::unique_ptr<MeasurementsPage> MakeMeasurementsPage(MeasurementTask&)
{
    return nullptr;
}

} // namespace vtmsur
