// The features page: the feature table, one row per feature with its name
// and values, and under it the statistics table of every value.
#include "measwindow.h"

namespace vtmsur {

std::unique_ptr<FeaturesPage> MakeFeaturesPage(MeasurementTask&)
{
    return nullptr;
}

} // namespace vtmsur
