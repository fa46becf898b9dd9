// The tools that collect before they make a feature: fit points of the
// best-fit line, circle and arc, the two lines of an angle, the base and
// points of a perpendicular distance, the selection tools (distance,
// angle of existing lines, thicknesses), their previews, and the
// measurement text on the image.
#include "meastools.h"

namespace vtmsur {

MeasurementFeature* CollectRule(MeasurementTask&, CkGraphObj*, MeasurementFeature**)
{
    return nullptr;
}

MeasurementFeature* CreateDerived(MeasurementTask&, int)
{
    return nullptr;
}

void EndPerpendicular(MeasurementTask&)
{
}
void WriteValueText(MeasurementTask&, bool)
{
}
void FitCountLowered(MeasurementTask&, int)
{
}

bool EligibleForTool(int, const MeasurementFeature* feature)
{
    return feature != nullptr;
}

bool DoubleClickRule(MeasurementTask&)
{
    return false;
}

bool RightButtonRule(MeasurementTask&)
{
    return false;
}

void RubberBandUpdate(MeasurementTask&, POINT)
{
}
void RemoveRubberBand(MeasurementTask&)
{
}

} // namespace vtmsur
