// The re-creation's operations for the in-process tests (recreateentries.h).
#include "recreateentries.h"

#include "meastools.h"

#include "kspfx/export.h"

namespace vtmsur {
namespace {

// Passing true asks the tool to make its task when there is none. The result can still be null, so
// each helper below tests it before use.
MeasurementTask* task()
{
    return tool().task(true);
}

ToolState* state()
{
    MeasurementTask* t = task();
    return t ? t->state(true) : nullptr;
}

MeasurementDocument* document()
{
    MeasurementTask* t = task();
    return t ? t->activeDocument(false) : nullptr;
}

const std::vector<MeasurementRow>* rows()
{
    MeasurementTask* t = task();
    return t ? &t->rows : nullptr;
}

void start(bool interactive)
{
    if (MeasurementTask* t = task())
        StartTemplates(*t, interactive);
}

void skip()
{
    if (MeasurementTask* t = task())
        AdvanceTemplate(*t);
}

void cancel()
{
    if (MeasurementTask* t = task())
        FinishTemplates(*t, false);
}

// With no task there is nothing running, so the answer is true and a caller waiting on it does not
// hang.
bool idle()
{
    MeasurementTask* t = task();
    return !t || TemplatesIdle(*t);
}

// Builds the object for a tool but does not add it to the overlay; draw does that. p[0] is read
// unconditionally, so count must be at least 1, which draw checks first.
CkGraphObj* drawn(CkGraphOverlay* overlay, int tool, const POINT* p, int count)
{
    const CPoint first(p[0].x, p[0].y);
    // With a single point both ends fall on it, and p[1] is not read.
    const CPoint second = count > 1 ? CPoint(p[1].x, p[1].y) : first;
    const auto box = [&](const CRuntimeClass* cls, int shape) {
        CkGraphObj* o = overlay->CreateObj(cls, shape, TRUE);
        if (o) {
            // The object is placed whole first, then its two defining handles are set. A rectangle
            // takes the second point at handle 5, the other classes at handle 2.
            o->MoveObjTo(first, FALSE, FALSE);
            o->MoveHandleTo(1, first, FALSE, FALSE);
            o->MoveHandleTo(cls == RUNTIME_CLASS(CkGraphObjRect) ? 5 : 2, second, FALSE, FALSE);
        }
        return o;
    };
    switch (tool) {
    case kKindPoint:
    case kKindBestFitLine:
    case kKindBestFitCircle:
    case kKindBestFitArc:
    case kKindPerpPoint: {
        // Shape 0 marks a plain point, 16 a perpendicular point and 3 the best-fit tools. All of
        // these use the first point only and ignore the rest.
        const int shape = tool == kKindPoint ? 0 : tool == kKindPerpPoint ? 16 : 3;
        CkGraphObj* o = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoint), shape, TRUE);
        if (o)
            o->MoveObjTo(first, FALSE, FALSE);
        return o;
    }
    case kKindLine:
    case kKindAngle:
    case kKindPerpDistance:
        return box(RUNTIME_CLASS(CkGraphObjLine), 0);
    case kKindRect:
        return box(RUNTIME_CLASS(CkGraphObjRect), 0);
    case kKindCircle:
        return box(RUNTIME_CLASS(CkGraphObjCircle2Point), 0);
    case kKindTrace:
    case kKindPolygon: {
        auto* o = static_cast<CkGraphObjPoly*>(overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 0, TRUE));
        if (o) {
            o->MoveObjTo(first, FALSE, FALSE);
            // The whole array is added, the first point included. Only a polygon is then
            // connected; a trace stays open.
            o->AddPointArray(p, count, FALSE);
            if (tool == kKindPolygon)
                o->SetConnect(TRUE);
        }
        return o;
    }
    default:
        return nullptr;
    }
}

// The order matters: the object is added, its id taken, its creation completed, and only then is a
// feature looked for or made.
MeasurementFeature* draw(int tool, const POINT* points, int count)
{
    MeasurementTask* t = task();
    ToolState* s = state();
    CkGraphOverlay* overlay = t ? ActiveOverlay(*t, true) : nullptr;
    if (!s || !overlay || !points || count < 1)
        return nullptr;
    CkGraphObj* object = drawn(overlay, tool, points, count);
    if (!object)
        return nullptr;
    overlay->AddObj(object);
    // The id is read before CreationDone because the object may be gone afterwards. Looking it up
    // by id tells whether the pointer can still be used.
    const long id = object->GetID();
    // The overlay tells the task of the finished object: with a tool armed
    // its routing hands the object to the creation rule, as after the
    // user's drawing, and the feature is made once.
    object->CreationDone(TRUE);
    if (overlay->GetObjectA(id) == nullptr)
        return nullptr;
    MeasurementDocument* d = DocumentOf(*t, overlay);
    // If completion already led to a feature, that one is returned; running the creation rule
    // again would handle the same object twice.
    if (MeasurementFeature* made = d ? FeatureOfObject(*d, object) : nullptr)
        return made;
    // No feature came of the completion, so the tool is made current and the rule is called
    // directly. The tool is not put back here.
    s->currentTool = tool;
    return CreationRule(*t, object);
}

void thickness(const POINT* points, int count, int number)
{
    if (MeasurementTask* t = task())
        ImportThicknessRecord(*t, points, count, number);
}

CkGraphOverlay* overlay()
{
    MeasurementTask* t = task();
    return t ? ActiveOverlay(*t, false) : nullptr;
}

// The entries are matched by position to the members of RecreateEntries. skip and cancel have the
// same type, so swapping them would compile and go unnoticed.
const RecreateEntries kEntries = {&state, &document, &rows, &start, &skip, &cancel, &idle, &draw, &thickness, &overlay};

} // namespace
} // namespace vtmsur

PFX_TABLE_EXPORT(vtmsur::RecreateEntries, MeasRecreateEntries, vtmsur::kEntries)
