// The mouse tools of the measurement tool: choosing a tool, arming the
// overlay for it, the borrowed area-of-interest tool, and the rules that
// turn a drawn object, a selection or an outline into a feature.
#include "meastools.h"

namespace vtmsur {

void SelectTool(MeasurementTask&, int) {}
void SelectArrow(MeasurementTask&) {}
void ResetTool(MeasurementTask&) {}
void ArmTool(MeasurementTask&, bool, bool, bool) {}
void StartBorrowedAoiTool(MeasurementTask&, int) {}
void StopBorrowedAoiTool(MeasurementTask&) {}

MeasurementFeature* CreationRule(MeasurementTask&, CkGraphObj*, MeasurementFeature**)
{
    return nullptr;
}

bool SelectionRule(MeasurementTask&, CkGraphObj*)
{
    return false;
}

bool DeselectionRule(MeasurementTask&, CkGraphObj*)
{
    return false;
}

bool OutlineRule(MeasurementTask&)
{
    return false;
}

void SpotCountFinish(MeasurementTask&) {}

void AddFeature(MeasurementTask&, MeasurementFeature&, CkGraphObj*, int, bool) {}

std::vector<std::string> FeatureStatements(const MeasurementDocument&, const MeasurementFeature&)
{
    return {};
}

} // namespace vtmsur
