// The tools that collect before they make a feature: fit points of the
// best-fit line, circle and arc, the two lines of an angle, the base and
// points of a perpendicular distance, the selection tools (distance,
// angle of existing lines, thicknesses), their previews, and the
// measurement text on the image.
#include "meastools.h"
#include "meastable.h"
#include "measwindow.h"

#include "vtutil/files.h"

#include <algorithm>
#include <cmath>

namespace vtmsur {

namespace {

// Asked by CollectRule when the base line of a perpendicular distance has equal end points. Yes
// keeps that base, No removes the line so that it can be drawn again.
constexpr const char* kZeroBaseCaption = "垂線長";
constexpr const char* kZeroBaseText = "基準線の長さが0です。垂線の方向が決まりません。続けますか?";
// Asked by WriteValueText when it finds no selected feature with a valid value code. Yes leaves
// the tool as it is, No ends it.
constexpr const char* kNoCellCaption = "測定値の表示";
constexpr const char* kNoCellText
    = "図形が選択されていません。Ctrlキーを押しながら図形一覧のセルを選択してください。選択を続けますか?";

// Number of points that completes a fit, taken from the options at each call, so a changed option
// counts from the next point on. 0 means the tool is not a fit, which FitCountLowered relies on.
int fitCount(const ToolState& s, int tool)
{
    switch (tool) {
    case kKindBestFitLine:
        return s.options.linePoints;
    case kKindBestFitCircle:
        return s.options.circlePoints;
    case kKindBestFitArc:
        return s.options.arcPoints;
    default:
        return 0;
    }
}

// Gate of CreateDerived: a kind missing here is refused before any state is touched. A new derived
// kind needs an entry here and, unless a plain line of shape 11 suits it, in classOf.
bool isDerivedTool(int type)
{
    switch (type) {
    case kKindBestFitLine:
    case kKindBestFitCircle:
    case kKindDistance:
    case kKindAngle:
    case kKindLineAngle:
    case kKindBestFitArc:
    case kKindHThickness:
    case kKindVThickness:
    case kKindCThickness:
    case kKindPerpDistance:
        return true;
    default:
        return false;
    }
}

// The class and shape of the object that draws a derived feature.
const CRuntimeClass* classOf(int type, int& shape)
{
    switch (type) {
    case kKindBestFitLine:
        shape = 1;
        return RUNTIME_CLASS(CkGraphObjLine);
    case kKindBestFitCircle:
        shape = 2;
        return RUNTIME_CLASS(CkGraphObjEllipse);
    case kKindAngle:
    case kKindLineAngle:
        shape = 12;
        return RUNTIME_CLASS(CkGraphObjPoly);
    case kKindBestFitArc:
        shape = 4;
        return RUNTIME_CLASS(CkGraphObjPoly);
    // Distance, perpendicular distance and the three thicknesses end here. The shape set here is
    // also stored with the feature by CreateDerived.
    default:
        shape = 11;
        return RUNTIME_CLASS(CkGraphObjLine);
    }
}

void noEndings(CkGraphObj* object)
{
    if (object->GetLineEnding(0) != GLE_NONE || object->GetLineEnding(1) != GLE_NONE) {
        object->SetLineEnding(0, GLE_NONE);
        object->SetLineEnding(1, GLE_NONE);
    }
}

// Creation finished without the notification that would bring the object
// back to the creation rule.
void creationDone(CkGraphObj* object)
{
    // Null is accepted, so CreateDerived can pass its second line without asking whether there is
    // one.
    if (!object)
        return;
    // The style is put back only if it was set on entry; an object that came without notification
    // stays without it.
    const bool notify = (object->GetStyle() & GOS_NOTIFY) != 0;
    if (notify)
        object->ModifyStyle(GOS_NOTIFY, 0);
    object->CreationDone(TRUE);
    if (notify)
        object->ModifyStyle(0, GOS_NOTIFY);
}

// Resolves the collected ids in the order of collection. An id whose feature no longer exists is
// skipped, so the result can be shorter than s.collected and callers must check its size.
std::vector<MeasurementFeature*> collectedFeatures(const ToolState& s, const MeasurementDocument& document)
{
    std::vector<MeasurementFeature*> out;
    for (int id : s.collected)
        if (MeasurementFeature* f = document.FindById(id))
            out.push_back(f);
    return out;
}

// A feature of `kind` from the drawn object; the object goes when the
// feature cannot be made.
MeasurementFeature* featureFromObject(
    MeasurementTask& task, MeasurementDocument& document, CkGraphObj* object, int kind, bool noAutoAdd)
{
    // Only a carrier for the points read from the object; the document makes its own feature from
    // them.
    MeasurementFeature scratch;
    CopyObjectPoints(object, scratch);
    MeasurementFeature* f = document.Add(kind, scratch.points, {}, object->GetShape());
    if (!f) {
        // After a null return the object has been taken off its overlay, so callers return at once
        // and do not touch it again.
        RemoveQuietly(object->GetOwner(), object);
        Warn(task, kTextOutOfMemory);
        return nullptr;
    }
    AddFeature(task, *f, object, kind, noAutoAdd);
    return f;
}

// Returns the band already on the overlay if its id still resolves, whatever class and shape are
// asked for. Calling this again for each further fit point therefore adds no second band.
CkGraphObj* startBand(MeasurementTask& task, CkGraphOverlay* overlay, const CRuntimeClass* cls, int shape)
{
    ToolState* s = task.state(false);
    if (!s || !overlay)
        return nullptr;
    if (CkGraphObj* band = s->rubberBand ? overlay->GetObjectA(s->rubberBand) : nullptr)
        return band;
    CkGraphObj* band = overlay->CreateObj(cls, shape, TRUE);
    if (!band)
        return nullptr;
    // The band is a drawing aid: without these styles it raises no notification, is not hit by the
    // mouse and cannot be deleted by the user.
    band->ModifyStyle(GOS_NOTIFY | GOS_HITTEST | GOS_DELETABLE, 0);
    // RemoveRubberBand checks for this 0 before it removes the object found under the stored id.
    band->SetUserData(0);
    overlay->AddObj(band);
    s->rubberBand = band->GetID();
    return band;
}

} // namespace

// Takes a newly drawn object into the current tool. The result is the feature made from it or,
// when the object completes the set, the derived feature. In a fit that completes, fitPoint
// receives the last point, which the return value no longer shows. Null comes back if the object
// does not suit the tool or a feature could not be made.
MeasurementFeature* CollectRule(MeasurementTask& task, CkGraphObj* object, MeasurementFeature** fitPoint)
{
    if (fitPoint)
        *fitPoint = nullptr;
    ToolState* s = task.state(false);
    CkGraphOverlay* overlay = object ? object->GetOwner() : nullptr;
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    // An object that already draws a feature (a derived feature's own) is
    // not collected.
    if (!s || !document || FeatureOfObject(*document, object))
        return nullptr;
    const int tool = s->currentTool;
    switch (tool) {
    case kKindBestFitLine:
    case kKindBestFitCircle:
    case kKindBestFitArc: {
        if (object->GetShape() != 3 || !object->IsKindOf(RUNTIME_CLASS(CkGraphObjPoint)))
            return nullptr;
        // Kept before the first point becomes a feature; CreateDerived puts it back into
        // currentMeasure when the fit is made.
        if (s->collected.empty())
            s->savedMeasure = s->currentMeasure;
        MeasurementFeature* point = featureFromObject(task, *document, object, kKindBestFitPoint, false);
        if (!point)
            return nullptr;
        s->collected.push_back(point->id);
        // A circle needs three points. Two collected ones and the mouse position are enough for
        // RubberBandUpdate, so the band starts with the second point; a line fit has none.
        if (tool != kKindBestFitLine && s->collected.size() >= 2)
            startBand(task, overlay, RUNTIME_CLASS(CkGraphObjEllipse), kShapeCircleBand);
        // With a count of 4, the first three points return here and the fourth goes on to the fit.
        // A count lowered below the number collected also goes on with the next point.
        if (static_cast<int>(s->collected.size()) < fitCount(*s, tool))
            return point;
        if (fitPoint)
            *fitPoint = point;
        MeasurementFeature* made = CreateDerived(task, tool);
        AfterCreation(task, made);
        return made;
    }
    case kKindAngle: {
        if (object->GetShape() != 0 || !object->IsKindOf(RUNTIME_CLASS(CkGraphObjLine)))
            return nullptr;
        // Endings are cleared before the line becomes a feature, as for the base of a
        // perpendicular distance.
        noEndings(object);
        MeasurementFeature* line = featureFromObject(task, *document, object, kKindLine, true);
        if (!line)
            return nullptr;
        s->collected.push_back(line->id);
        // The first line only waits in collected; the second one makes the angle from both.
        if (s->collected.size() < 2)
            return line;
        MeasurementFeature* made = CreateDerived(task, kKindAngle);
        AfterCreation(task, made);
        return made;
    }
    case kKindPerpDistance: {
        // An empty list means that this object is the base line. Afterwards the base stays at the
        // front and CreateDerived drops the point after each distance, so further points are
        // measured against the same base.
        if (s->collected.empty()) {
            if (!object->IsKindOf(RUNTIME_CLASS(CkGraphObjLine)))
                return nullptr;
            s->savedMeasure = s->currentMeasure;
            noEndings(object);
            const CPoint a = object->GetHandlePoint(1), b = object->GetHandlePoint(2);
            // The tests run from left to right: the question appears only for a zero length and
            // only while TemplatesIdle holds. Otherwise a zero base is accepted without asking.
            if (a == b && TemplatesIdle(task)
                && pfx::Message(task.MainWindow(), task.MainWindow(), kZeroBaseCaption, kZeroBaseText,
                       MB_YESNO | MB_ICONQUESTION)
                    != IDYES) {
                // Drawn again: the line goes and the line tool stays.
                RemoveQuietly(overlay, object);
                overlay->SetTool(RUNTIME_CLASS(CkGraphObjLine), 0);
                return nullptr;
            }
            MeasurementFeature* base = featureFromObject(task, *document, object, kKindReferenceLine, false);
            if (!base)
                return nullptr;
            s->collected.push_back(base->id);
            startBand(task, overlay, RUNTIME_CLASS(CkGraphObjLine), kShapePerpBand);
            // The base is done, so the user now draws points; each one comes back to this case
            // with a list that is not empty.
            overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoint), 16);
            if (s->recreationMode == 1)
                AfterCreation(task, base);
            return base;
        }
        if (!object->IsKindOf(RUNTIME_CLASS(CkGraphObjPoint)))
            return nullptr;
        MeasurementFeature* point = featureFromObject(task, *document, object, kKindPerpPoint, true);
        if (!point)
            return nullptr;
        s->collected.push_back(point->id);
        MeasurementFeature* made = CreateDerived(task, kKindPerpDistance);
        if (s->recreationMode == 1)
            AfterCreation(task, made);
        return made;
    }
    // As a tool of its own a point is only collected. No distance is made here.
    case kKindPerpPoint: {
        MeasurementFeature* point = featureFromObject(task, *document, object, kKindPerpPoint, true);
        if (point)
            s->collected.push_back(point->id);
        return point;
    }
    default:
        return nullptr;
    }
}

// Makes the derived feature of the given type from the collected features, draws it and prepares
// the list for the next one. It works on task.currentDocument and returns null if the type is not
// derived, there are too few parents or an object cannot be made. Callers hand the result to
// AfterCreation themselves.
MeasurementFeature* CreateDerived(MeasurementTask& task, int type)
{
    ToolState* s = task.state(false);
    if (!s || !isDerivedTool(type))
        return nullptr;
    MeasurementDocument* document = task.currentDocument;
    CkGraphOverlay* overlay = OverlayOf(task, document);
    if (!document || !overlay)
        return nullptr;
    // Taken away first, since the final object replaces the preview. A perpendicular series starts
    // a new band near the end.
    RemoveRubberBand(task);
    const bool bestFit = type == kKindBestFitLine || type == kKindBestFitCircle || type == kKindBestFitArc;
    if (bestFit) {
        s->currentMeasure = s->savedMeasure;
        s->savedMeasure = -1;
    } else if (type == kKindPerpDistance) {
        s->currentMeasure = MDATA_PERPDIST;
    }
    const std::vector<MeasurementFeature*> collected = collectedFeatures(*s, *document);
    std::vector<MeasurementFeature*> parents = collected;
    // A fit uses all the collected points. The others use two parents, the first and the last:
    // from A, B, C they take A and C.
    if (!bestFit && !collected.empty())
        parents = {collected.front(), collected.back()};
    // At least two parents are required even if MinSources gives less. The size is tested first,
    // so front() and back() are not called on an empty list. One feature serving as both ends is
    // refused.
    if (static_cast<int>(parents.size()) < std::max(2, MinSources(type)) || parents.front() == parents.back())
        return nullptr;

    int shape = 0;
    const CRuntimeClass* cls = classOf(type, shape);
    CkGraphObj* object = CreateQuietly(overlay, cls, shape);
    // This range test depends on the three thickness kinds having consecutive values, with H first
    // and C last.
    const bool thickness = type >= kKindHThickness && type <= kKindCThickness;
    CkGraphObj* second = thickness && object ? CreateQuietly(overlay, RUNTIME_CLASS(CkGraphObjLine), 11) : nullptr;
    // Its points until the geometry is computed: the parents' centres.
    const std::vector<Point> start
        = {FeatureCentre(overlay, *parents.front()), FeatureCentre(overlay, *parents.back())};
    // The feature is added only once every object it needs exists, so a failed creation leaves no
    // feature without a drawing.
    MeasurementFeature* feature
        = object && (!thickness || second) ? document->Add(type, start, parents, shape) : nullptr;
    if (!feature) {
        // Neither object is on the overlay yet, so they are still owned here and deleted directly.
        // Deleting a null pointer does nothing.
        delete object;
        delete second;
        Warn(task, kTextOutOfMemory);
        return nullptr;
    }
    // Notification stays off while the object is placed, added and recomputed, and comes back
    // after RecomputeGeometry. Otherwise these steps could be reported like changes by the user.
    object->ModifyStyle(GOS_NOTIFY, 0);
    if (cls == RUNTIME_CLASS(CkGraphObjLine))
        PlaceLine(object, start[0], start[1]);
    else if (cls == RUNTIME_CLASS(CkGraphObjPoly)) {
        const POINT raw[2] = {{start[0].x, start[0].y}, {start[1].x, start[1].y}};
        static_cast<CkGraphObjPoly*>(object)->AddPointArray(raw, 2, FALSE);
    }
    overlay->AddObj(object);
    BindObject(object, *feature);
    // The second thickness line belongs to the same feature and is bound as its object 1.
    if (second) {
        second->ModifyStyle(GOS_NOTIFY, 0);
        PlaceLine(second, start[0], start[1]);
        overlay->AddObj(second);
        BindObject(second, *feature, 1);
    }
    RecomputeGeometry(task, *feature);
    object->ModifyStyle(0, GOS_NOTIFY);
    if (second) {
        second->ModifyStyle(0, GOS_NOTIFY);
        // Display mode 1 shows the second line only, 0 the first, 2 both.
        if (s->options.thicknessMode == 1)
            object->ModifyStyle(GOS_VISIBLE, 0);
        else if (s->options.thicknessMode == 0)
            second->ModifyStyle(GOS_VISIBLE, 0);
    }
    creationDone(object);
    creationDone(second);
    if (bestFit || type == kKindAngle || type == kKindLineAngle)
        AddFeature(task, *feature, object, type, false);
    else {
        // Its points are the model's (the line of its measured distance).
        BindObject(object, *feature);
        // AddFeature gets no object here, so the display settings, the label and the deselection
        // are done by the lines that follow.
        AddFeature(task, *feature, nullptr, type, false);
        ApplyDisplaySettings(task, overlay, object);
        ShowFeatureLabel(task, overlay, *feature);
        if (overlay->IsSelected(object))
            overlay->Deselect(object);
    }
    RefreshDerivedObjects(task, *feature);
    // The label was shown above for some types, but its text is renewed here after the geometry,
    // so it is shown again.
    feature->UpdateLabel(true);
    ShowFeatureLabel(task, overlay, *feature);

    if (type == kKindPerpDistance) {
        // Drops the point and keeps the base: {5, 8} becomes {5}, and a next point 9 is measured
        // as {5, 9}. The band has to be started again because it was removed at the top.
        s->collected.pop_back();
        startBand(task, overlay, RUNTIME_CLASS(CkGraphObjLine), kShapePerpBand);
    } else {
        s->collected.clear();
        // Deselect changes the selection list, so the loop walks a copy.
        for (CkGraphObj* o : std::vector<CkGraphObj*>(overlay->GetSelList()))
            overlay->Deselect(o);
        for (MeasurementFeature* f : parents)
            f->selected = false;
    }
    // The fit points are hidden, not deleted, since they remain the parents of the fit.
    if (bestFit && !s->options.showFitPoints) {
        for (MeasurementFeature* p : parents)
            if (CkGraphObj* o = ObjectOfFeature(overlay, *p))
                o->ModifyStyle(GOS_VISIBLE, 0);
    }
    return feature;
}

// Ends a series of perpendicular distances, from RightButtonRule for instance. Distances already
// made stay; only the collected base, the band and the prompt state go.
void EndPerpendicular(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s)
        return;
    RemoveRubberBand(task);
    s->perpSeries = false;
    s->promptShown = false;
    if (TemplatesIdle(task))
        ClosePrompt(task);
    s->collected.clear();
    ResetTool(task);
}

// Writes one line of text per selected feature into a single text object on the active overlay.
// `ask` decides whether an empty selection brings up the question or ends the tool at once.
void WriteValueText(MeasurementTask& task, bool ask)
{
    ToolState* s = task.state(false);
    CkGraphOverlay* overlay = ActiveOverlay(task, false);
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    if (!s || !document)
        return;
    std::string unit = document->GetCalibration().unit;
    if (unit.empty())
        unit = MeasText(kTextPixelUnit);
    std::string text;
    for (int i = 0; i < document->Count(); ++i) {
        const MeasurementFeature& f = *document->FeatureAt(i);
        // The code is used as an index into values below, so features with a code out of range are
        // left out.
        if (!f.selected || f.dataCode < 0 || f.dataCode >= kValueCount)
            continue;
        char number[40] = {};
        ftoa(f.values[static_cast<size_t>(f.dataCode)], number,
            static_cast<WORD>(FTOA_FORMAT(11, 0) | (document->decimalComma ? FTOA_COMMA : 0)));
        // With the unit mm, an area gets mm^2 and an angle the degree text. A count has no unit,
        // so its line ends with the blank after the number.
        std::string u = unit;
        if (f.dataCode == MDATA_AREA)
            u = unit + "^2";
        else if (f.dataCode == MDATA_ANGLE)
            u = MeasText(kTextDegreeUnit);
        else if (f.dataCode == MDATA_COUNT)
            u.clear();
        text += f.name + " = " + number + " " + u + "\r\n";
    }
    if (text.empty()) {
        // Yes returns with selection and tool untouched, so the user can go on selecting.
        if (ask
            && pfx::Message(
                   task.MainWindow(), task.MainWindow(), kNoCellCaption, kNoCellText, MB_YESNO | MB_ICONQUESTION)
                == IDYES)
            return;
        document->Select(-1, false);
        ResetTool(task);
        return;
    }
    // A text object from an earlier call is reused, so writing again replaces its text instead of
    // laying a second one over it.
    CkGraphObj* label = overlay->GetObjectA(GO_NOLABELS, 0, RUNTIME_CLASS(CkGraphObjText), kShapeValueText);
    if (!label) {
        label = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjText), kShapeValueText, TRUE);
        if (!label) {
            Warn(task, kTextOutOfMemory);
            return;
        }
        label->ModifyStyle(0x1800, 0x2300);
        label->ModifyStyle(0, 0x3B00);
        label->SetUserData(0);
        overlay->AddObj(label);
    }
    auto* written = static_cast<CkGraphObjText*>(label);
    written->SetText(text.c_str(), TRUE);
    // The box takes the text's extent: an empty box would show nothing of it.
    written->RectAutoSize(nullptr, TRUE);
    ResetTool(task);
}

// Completes a running fit when its required count drops to what is already collected. With 5
// points collected and the count lowered from 8 to 4, the fit is made at once and uses all 5.
void FitCountLowered(MeasurementTask& task, int tool)
{
    ToolState* s = task.state(false);
    if (!s || tool != s->currentTool)
        return;
    const int count = fitCount(*s, tool);
    // A count of 0 marks a tool that is not a fit; without this test an empty list would pass.
    if (count <= 0 || static_cast<int>(s->collected.size()) < count)
        return;
    AfterCreation(task, CreateDerived(task, tool));
}

// Tells whether an existing feature may be picked as a source for a selection tool. An angle needs
// straight lines, H and V thickness also take a trace, and C thickness takes everything but the
// point kinds. Tools not named here accept any feature.
bool EligibleForTool(int tool, const MeasurementFeature* feature)
{
    if (!feature)
        return false;
    const int k = feature->kind;
    switch (tool) {
    case kKindLineAngle:
        return k == kKindLine || k == kKindBestFitLine || k == kKindDistance || k == kKindReferenceLine;
    case kKindHThickness:
    case kKindVThickness:
        return k == kKindLine || k == kKindTrace || k == kKindBestFitLine || k == kKindDistance
            || k == kKindReferenceLine;
    case kKindCThickness:
        return k != kKindPoint && k != kKindBestFitPoint && k != kKindPerpPoint;
    default:
        return true;
    }
}

// True means that the double click has been used up here, even if it only caused a beep.
bool DoubleClickRule(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    CkGraphOverlay* overlay = ActiveOverlay(task, false);
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    if (!s || !overlay || !document || !s->displayFeatures)
        return false;
    const std::vector<CkGraphObj*>& selection = overlay->GetSelList();
    // Tested before the tool, so the value text can be edited whichever tool is active.
    if (selection.size() == 1 && selection.front()->GetShape() == kShapeValueText
        && selection.front()->IsKindOf(RUNTIME_CLASS(CkGraphObjText))) {
        selection.front()->EditProperties(0);
        return true;
    }
    const int tool = s->currentTool;
    if (tool == -1) {
        if (!s->selectionArrow || selection.empty())
            return false;
        for (CkGraphObj* o : selection) {
            MeasurementFeature* f = FeatureOfObject(*document, o);
            // Selected objects that draw no feature, such as the value text, give no row.
            if (!f)
                continue;
            MeasurementRow row;
            row.document = document;
            row.featureId = f->id;
            row.code = f->dataCode;
            // A distance whose current code has no value for its kind is entered with its centre
            // distance instead.
            if (f->kind == kKindDistance && !KindHasValue(f->kind, row.code))
                row.code = MDATA_CTRDIST;
            row.entry = NewEntry(*f, row.code, s->options); // nominal and default tolerances of a new entry
            task.rows.push_back(row);
        }
        return true;
    }
    if (tool != kKindBestFitLine && tool != kKindBestFitCircle && tool != kKindBestFitArc)
        return false;
    // A double click ends a fit before the count from the options is reached. With 10 points set
    // and 4 collected, the fit is made from the 4. The lower limit is 2 points for a line and 3
    // for a circle or arc.
    const size_t needed = tool == kKindBestFitLine ? 2 : 3;
    if (s->collected.size() < needed) {
        // The points collected so far are kept, so the user can simply add more.
        Beep();
        return true;
    }
    AfterCreation(task, CreateDerived(task, tool));
    return true;
}

// Finishes the two tools that have no fixed end, the perpendicular series and the writing of
// values. For other tools false is returned and nothing is changed.
bool RightButtonRule(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s || !s->displayFeatures)
        return false;
    if (s->currentTool == kKindPerpDistance) {
        EndPerpendicular(task);
        return true;
    }
    if (s->currentTool == kKindWriteValues) {
        WriteValueText(task, true);
        return true;
    }
    return false;
}

void RubberBandUpdate(MeasurementTask& task, POINT windowPoint)
{
    ToolState* s = task.state(false);
    CkGraphOverlay* overlay = ActiveOverlay(task, false);
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    CkGraphObj* band = s && overlay && s->rubberBand ? overlay->GetObjectA(s->rubberBand) : nullptr;
    if (!band || !document)
        return;
    CPoint at(windowPoint.x, windowPoint.y);
    // Feature points are in document coordinates, so the mouse position is converted before it is
    // combined with them.
    overlay->ClientToDoc(at);
    const Point mouse {at.x, at.y};
    const std::vector<MeasurementFeature*> collected = collectedFeatures(*s, *document);
    if (s->currentTool == kKindBestFitCircle || s->currentTool == kKindBestFitArc) {
        std::vector<Point> points;
        for (const MeasurementFeature* f : collected)
            if (!f->points.empty())
                points.push_back(f->points.front());
        // The mouse counts as one more point, so the preview shows the circle that a click here
        // would give.
        points.push_back(mouse);
        double cx = 0, cy = 0, r = 0;
        // With fewer than three points, or if no circle can be fitted, the band keeps its last
        // position.
        if (points.size() < 3 || !FitCircle(points, cx, cy, r))
            return;
        const CircleExtremes e = ExtremesOf(cx, cy, r);
        PlaceBox(band, {e.left.x, e.top.y}, {e.right.x, e.bottom.y});
    } else if (s->currentTool == kKindPerpDistance && !collected.empty() && collected.front()->points.size() >= 2) {
        const MeasurementFeature& base = *collected.front();
        // The band runs from the mouse to the foot of the perpendicular on the base line, which is
        // the distance a click would measure.
        PlaceLine(band, mouse, PerpendicularFoot(base.points[0], base.points[1], mouse));
    }
}

void RemoveRubberBand(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s || !s->rubberBand)
        return;
    CkGraphOverlay* overlay = OverlayOf(task, task.currentDocument);
    // Only an object that still carries the user data 0 from startBand is removed. The stored id
    // is cleared in any case, so the next startBand makes a new band.
    if (CkGraphObj* band = overlay ? overlay->GetObjectA(s->rubberBand) : nullptr; band && band->GetUserData() == 0)
        RemoveQuietly(overlay, band);
    s->rubberBand = 0;
}

} // namespace vtmsur
