// The re-creation of features read from a measurement file: placed at
// their stored coordinates at once, or drawn again by the user one by one
// with the creation prompt naming each; and the hook that runs after the
// tools made a feature.
#include "meastools.h"

namespace vtmsur {

void StartTemplates(MeasurementTask&, bool)
{
}
void RecreateAutomatically(MeasurementTask&)
{
}
void TemplateStep(MeasurementTask&)
{
}
void AdvanceTemplate(MeasurementTask&)
{
}
void AfterCreation(MeasurementTask&, MeasurementFeature*)
{
}
void FinishTemplates(MeasurementTask&, bool)
{
}
void RefreshTemplatePrompt(MeasurementTask&)
{
}
void ClearTemplates(MeasurementTask& task)
{
    if (ToolState* s = task.state(false)) {
        s->templates.clear();
        s->storedEntries.clear();
    }
}

bool TemplatesIdle(const MeasurementTask& task)
{
    const ToolState* s = const_cast<MeasurementTask&>(task).state(false);
    return !s || (s->recreationMode != 1 && s->templateCount <= 0);
}

void ImportThicknessRecord(MeasurementTask&, const POINT*, int, int)
{
}

} // namespace vtmsur
