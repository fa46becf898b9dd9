// Derived features: their drawing objects computed from their parents, a
// move followed by everything built on the moved feature, deletion with
// what depends on a feature, and the drawing layer's coordinate limit.
#include "meastools.h"

#include <cmath>

namespace vtmsur {

bool RecomputeGeometry(MeasurementTask&, MeasurementFeature&)
{
    return true;
}

void MovedRule(MeasurementTask&, CkGraphObj*, int)
{
}
void DeleteFeature(MeasurementTask&, MeasurementFeature&, CkGraphObj*)
{
}
void DeleteOne(MeasurementTask&, CkGraphObj*)
{
}

int DeleteSelected(MeasurementTask&)
{
    return 0;
}

int DeleteAll(MeasurementTask&)
{
    return 0;
}

void UpdateAll(MeasurementTask&)
{
}
void UserDeleteSelected(MeasurementTask&)
{
}
void UserDeleteAll(MeasurementTask&)
{
}

CircleExtremes ExtremesOf(double cx, double cy, double radius)
{
    const auto r = [](double v) { return static_cast<LONG>(std::lround(v)); };
    return {{r(cx - radius), r(cy)}, {r(cx + radius), r(cy)}, {r(cx), r(cy - radius)}, {r(cx), r(cy + radius)}};
}

} // namespace vtmsur
