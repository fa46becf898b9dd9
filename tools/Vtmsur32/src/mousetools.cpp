// The mouse tools of the measurement tool: choosing a tool, arming the
// overlay for it, the borrowed area-of-interest tool, and the rules that
// turn a drawn object, a selection or an outline into a feature.
#include "meastools.h"

namespace vtmsur {

void SelectTool(MeasurementTask&, int)
{
}
void SelectArrow(MeasurementTask&)
{
}
void ResetTool(MeasurementTask&)
{
}
void ArmTool(MeasurementTask&, bool, bool, bool)
{
}
void StartBorrowedAoiTool(MeasurementTask&, int)
{
}
void StopBorrowedAoiTool(MeasurementTask&)
{
}

MeasurementFeature* CreationRule(MeasurementTask& task, CkGraphObj* object, MeasurementFeature** fitPoint)
{
    if (fitPoint)
        *fitPoint = nullptr;
    ToolState* s = task.state(false);
    CkGraphOverlay* overlay = object ? object->GetOwner() : nullptr;
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    if (!s || !document)
        return nullptr;
    const int tool = s->currentTool;
    switch (tool) {
    case kKindBestFitLine:
    case kKindBestFitCircle:
    case kKindBestFitArc:
    case kKindAngle:
    case kKindPerpPoint:
    case kKindPerpDistance:
        return CollectRule(task, object, fitPoint);
    case kKindLine:
        if (object->GetLineEnding(0) != GLE_NONE || object->GetLineEnding(1) != GLE_NONE) {
            object->SetLineEnding(0, GLE_NONE);
            object->SetLineEnding(1, GLE_NONE);
        }
        [[fallthrough]];
    case kKindPoint:
    case kKindRect:
    case kKindCircle:
    case kKindTrace:
    case kKindPolygon:
    case kKindSpotCount: {
        MeasurementFeature scratch;
        CopyObjectPoints(object, scratch);
        MeasurementFeature* feature
            = document->Add(tool, scratch.points, {}, object->GetShape(), tool == kKindPolygon || scratch.closed);
        if (!feature) {
            // Nothing measures what was drawn: it does not stay on the image.
            overlay->RemoveObj(object);
            Warn(task, kTextOutOfMemory);
            return nullptr;
        }
        AddFeature(task, *feature, object, tool, false);
        if (tool != kKindSpotCount)
            AfterCreation(task, feature);
        return feature;
    }
    default:
        return nullptr;
    }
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

void SpotCountFinish(MeasurementTask&)
{
}

void AddFeature(MeasurementTask& task, MeasurementFeature& feature, CkGraphObj* object, int type, bool noAutoAdd)
{
    ToolState* s = task.state(false);
    if (object) {
        BindObject(object, feature);
        CopyObjectPoints(object, feature);
    }
    feature.Recalculate(true);
    const int wanted = s && type >= 0 && type < kKindCount ? s->currentMeasures[static_cast<size_t>(type)] : -1;
    if (wanted >= 0 && KindHasValue(feature.kind, wanted))
        feature.SetDataCode(wanted);
    feature.UpdateLabel(true);
    CkGraphOverlay* overlay = object ? object->GetOwner() : nullptr;
    if (overlay) {
        ApplyDisplaySettings(task, overlay, object);
        ShowFeatureLabel(task, overlay, feature);
        if (overlay->IsSelected(object))
            overlay->Deselect(object);
    }
    if (!noAutoAdd && s && s->autoAdd) {
        MeasurementRow row;
        row.document = feature.document;
        row.featureId = feature.id;
        row.code = feature.dataCode;
        task.rows.push_back(row);
    }
}

std::vector<std::string> FeatureStatements(const MeasurementDocument&, const MeasurementFeature&)
{
    return {};
}

} // namespace vtmsur
