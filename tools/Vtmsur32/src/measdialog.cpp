// The measurement tool's window: the tab control with its pages, the tool
// buttons, the choice of the current measurement, the basic and advanced
// layouts, and the look of the features on every image.
#include "measwindow.h"

namespace vtmsur {

FeaturesPage* FeaturesPageOf(MeasurementTask&)
{
    return nullptr;
}

MeasurementsPage* MeasurementsPageOf(MeasurementTask&)
{
    return nullptr;
}

OptionsPage* OptionsPageOf(MeasurementTask&)
{
    return nullptr;
}

void WindowFeatureAdded(MeasurementTask&, MeasurementFeature&)
{
}

void WindowFeatureChanged(MeasurementTask&, const MeasurementFeature&)
{
}

void WindowFeatureRemoved(MeasurementTask&, int)
{
}

void WindowDocumentChanged(MeasurementTask&)
{
}

void WindowSelectionChanged(MeasurementTask&)
{
}

void WindowToolChanged(MeasurementTask&)
{
}

void WindowOptionsChanged(MeasurementTask&)
{
}

std::unique_ptr<MeasurementPage> MakeInputOutputPage(MeasurementTask&)
{
    return nullptr;
}

} // namespace vtmsur
