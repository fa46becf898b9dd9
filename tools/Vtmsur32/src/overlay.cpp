// The overlay of each image window, which draws the image's measurement
// features, and the binding of features to the objects that draw them.
#include "meastools.h"

#include <vtsys/winuser.h>

namespace vtmsur {

CkGraphOverlay* ActiveOverlay(MeasurementTask&, bool)
{
    return nullptr;
}

CkGraphOverlay* OverlayOfEventWindow(MeasurementTask&)
{
    return nullptr;
}

CkGraphOverlay* OverlayOfImage(MeasurementTask& task, CORIMG image)
{
    const auto it = task.overlays.find(image);
    return it != task.overlays.end() ? it->second : nullptr;
}

MeasurementDocument* DocumentOf(MeasurementTask& task, const CkGraphOverlay* overlay)
{
    for (const auto& [image, o] : task.overlays)
        if (o == overlay)
            return task.documentOf(image);
    return nullptr;
}

CkGraphOverlay* OverlayOf(MeasurementTask& task, const MeasurementDocument* document)
{
    return document ? OverlayOfImage(task, document->image) : nullptr;
}

MeasurementFeature* FeatureOfObject(const MeasurementDocument& document, const CkGraphObj* object)
{
    return object ? document.FindById(static_cast<int>(object->GetUserData())) : nullptr;
}

CkGraphObj* ObjectOfFeature(CkGraphOverlay* overlay, const MeasurementFeature& feature, int which)
{
    if (!overlay || which < 0 || which > 1 || feature.objectIds[which] == 0)
        return nullptr;
    return overlay->GetObjectA(feature.objectIds[which]);
}

void BindObject(CkGraphObj* object, MeasurementFeature& feature, int which)
{
    if (!object || which < 0 || which > 1)
        return;
    object->SetUserData(static_cast<DWORD>(feature.id));
    feature.objectIds[which] = object->GetID();
}

void CopyObjectPoints(const CkGraphObj*, MeasurementFeature&)
{
}

void ShowFeatureLabel(MeasurementTask&, CkGraphOverlay*, MeasurementFeature&)
{
}

void ApplyDisplaySettings(MeasurementTask&, CkGraphOverlay*, CkGraphObj*)
{
}

void MeasurePointConvert(HWND view, POINT* points, int count, BOOL toWindow, UINT flags)
{
    ImageWindowPointConvert(view, points, count, toWindow, flags);
}

void DropAllOverlays(MeasurementTask& task)
{
    for (auto& [image, overlay] : task.overlays)
        delete overlay;
    task.overlays.clear();
}

void Beep()
{
    MessageBeep(MB_ICONWARNING);
}

void Warn(MeasurementTask& task, int textId)
{
    WarnText(task, MeasText(textId));
}

void WarnText(MeasurementTask& task, const std::string& text)
{
    if (pfx::MacroRunning(task.MainWindow()))
        Beep();
    pfx::Message(task.MainWindow(), task.MainWindow(), MeasText(kTextCaption), text, MB_OK | MB_ICONEXCLAMATION);
}

void RecordStatement(MeasurementTask& task, const std::string& statement)
{
    const ToolState* s = task.state(false);
    if ((s && s->macroRunning) || !TemplatesIdle(task))
        return;
    pfx::Record(task.MainWindow(), statement, MACRO_KIND_PLAIN);
}

} // namespace vtmsur
