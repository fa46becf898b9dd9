// The re-creation of features read from a measurement file: placed at
// their stored coordinates at once, or drawn again by the user one by one
// with the creation prompt naming each; and the hook that runs after the
// tools made a feature.
//
// The interactive way runs one template per step, each step started from
// the event loop (a thread timer of the user-interface thread, which the
// program's loops dispatch, the macro wait's nested loop among them), so
// that the user's clicks and every other message are handled between
// steps.
//
// What a re-creation cannot make (a derived feature whose parents were not
// all made, a stored table entry whose feature was not made, a template
// without the points its placement needs) is listed, one line each, on the
// program's output window and on the error output once it has ended.
#include "meastools.h"
#include "measwindow.h"

#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/datacollector.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace vtmsur {

namespace {

constexpr const char* kTextCreatingLoaded = "ロードした図形を作成します..."; // string 10053
constexpr WPARAM kOutputCommand = 26230;                                     // VtOutput: a text onto the output window
constexpr const char* kDataSet = "Measurements";

// The kinds as the lines about what was not made name them.
constexpr const char* kKindNames[kKindCount] = {"point", "line", "rectangle", "circle", "trace", "area", "fit point",
    "best-fit line", "best-fit circle", "distance", "angle of two new lines", "angle of two lines", "best-fit arc",
    "horizontal thickness", "vertical thickness", "curved thickness", "perpendicular base line", "perpendicular point",
    "perpendicular distance", "spot count", "measurement text", "distance line"};

std::string kindName(int type)
{
    return type >= 0 && type < kKindCount ? kKindNames[type] : "type " + std::to_string(type);
}

std::string templateText(const FeatureTemplate& t)
{
    return "the " + kindName(t.type) + " \"" + t.name + "\"";
}

// One line on the output window and on the error output.
void sayNotMade(MeasurementTask& task, const std::string& line)
{
    std::fprintf(stderr, "Measurements: %s\n", line.c_str());
    const std::string text = line + "\r\n";
    MacroCommandArgs args {};
    args.argCount = 2;
    args.values[0] = reinterpret_cast<LONG_PTR>(text.c_str());
    args.values[1] = -1;
    SendMessage(task.MainWindow(), MSG_MACRO_COMMAND, kOutputCommand, reinterpret_cast<LPARAM>(&args));
}

void setStatusText(MeasurementTask& task, const char* text)
{
    pfx::Request(task.MainWindow(), REQ_STATUS_TEXT, reinterpret_cast<LPARAM>(text));
}

int& fitCount(ToolState& s, int tool)
{
    switch (tool) {
    case kKindBestFitLine:
        return s.options.linePoints;
    case kKindBestFitCircle:
        return s.options.circlePoints;
    default:
        return s.options.arcPoints;
    }
}

bool isBestFit(int type)
{
    return type == kKindBestFitLine || type == kKindBestFitCircle || type == kKindBestFitArc;
}

// The run of fit points that starts at `first`: its length, and the type
// of the template after it (-1 when the list ends there).
int fitRun(const ToolState& s, size_t first, int& following)
{
    size_t end = first;
    while (end < s.templates.size() && s.templates[end].type == kKindBestFitPoint)
        ++end;
    following = end < s.templates.size() ? s.templates[end].type : -1;
    return static_cast<int>(end - first);
}

// Whether a template's type is one the measurement tools make (the
// measurement text, 20, is none: it is written from the features).
bool madeByATool(int type)
{
    return type >= kKindPoint && type <= kKindWriteValues;
}

// How many stored coordinates (x and y) a type's placement reads.
size_t coordinatesNeeded(int type)
{
    switch (type) {
    case kKindLine:
    case kKindReferenceLine:
    case kKindTrace:
    case kKindPolygon:
        return 4;
    case kKindSpotCount:
        return 0; // the spots say what they need
    case kKindRect:
    case kKindCircle:
        return 6;
    default:
        return 2;
    }
}

CPoint pointOf(const FeatureTemplate& t, size_t n) // n from 1
{
    return CPoint(t.points[2 * (n - 1)], t.points[2 * (n - 1) + 1]);
}

// A new object that tells the overlay's owner nothing while it is placed:
// moving a handle or adding points may complete it, and the routing would
// hand it to the creation rule a second time.
CkGraphObj* quietObject(CkGraphOverlay* overlay, const CRuntimeClass* cls, int shape)
{
    return CreateQuietly(overlay, cls, shape);
}

// An object added and completed without telling the overlay's owner; it
// notifies afterwards as the overlay's objects of its kind do.
void addQuietly(CkGraphOverlay* overlay, CkGraphObj* object)
{
    object->ModifyStyle(GOS_NOTIFY, 0);
    overlay->AddObj(object);
    object->CreationDone(TRUE);
    const CkGraphObj* kind = overlay->GetDefaultObj(object->GetRuntimeClass(), object->GetShape());
    if (kind && kind->IsStyle(GOS_NOTIFY))
        object->ModifyStyle(0, GOS_NOTIFY);
}

CkGraphObj* makeLine(CkGraphOverlay* overlay, CPoint from, CPoint to)
{
    CkGraphObj* line = quietObject(overlay, RUNTIME_CLASS(CkGraphObjLine), 0);
    if (!line)
        return nullptr;
    line->MoveObjTo(from, FALSE, FALSE);
    line->MoveHandleTo(1, from, FALSE, FALSE);
    line->MoveHandleTo(2, to, FALSE, FALSE);
    return line;
}

// The drawing object of a plain template at its stored coordinates, null
// for the types that have none here.
CkGraphObj* placeObject(CkGraphOverlay* overlay, const FeatureTemplate& t)
{
    switch (t.type) {
    case kKindPoint:
    case kKindBestFitPoint:
    case kKindPerpPoint: {
        CkGraphObj* point = quietObject(overlay, RUNTIME_CLASS(CkGraphObjPoint), t.type == kKindBestFitPoint ? 3 : 0);
        if (point)
            point->MoveObjTo(pointOf(t, 1), FALSE, FALSE);
        return point;
    }
    case kKindLine:
    case kKindReferenceLine: {
        // Without ends, as the creation rule leaves a measured line: set
        // while the line still tells nobody.
        CkGraphObj* line = makeLine(overlay, pointOf(t, 1), pointOf(t, 2));
        if (line) {
            line->SetLineEnding(0, GLE_NONE);
            line->SetLineEnding(1, GLE_NONE);
        }
        return line;
    }
    case kKindRect: {
        CkGraphObj* box = quietObject(overlay, RUNTIME_CLASS(CkGraphObjRect), 0);
        if (box) {
            box->MoveObjTo(pointOf(t, 1), FALSE, FALSE);
            box->MoveHandleTo(1, pointOf(t, 1), FALSE, FALSE);
            box->MoveHandleTo(5, pointOf(t, 3), FALSE, FALSE);
        }
        return box;
    }
    case kKindCircle: {
        CkGraphObj* circle = quietObject(overlay, RUNTIME_CLASS(CkGraphObjCircle2Point), 0);
        if (circle) {
            const CPoint a = pointOf(t, 1), b = pointOf(t, 3);
            const CPoint centre((a.x + b.x) / 2, (a.y + b.y) / 2);
            circle->MoveObjTo(centre, FALSE, FALSE);
            circle->MoveHandleTo(1, centre, FALSE, FALSE);
            circle->MoveHandleTo(2, CPoint(centre.x, a.y), FALSE, FALSE);
        }
        return circle;
    }
    case kKindTrace:
    case kKindPolygon: {
        auto* poly = static_cast<CkGraphObjPoly*>(quietObject(overlay, RUNTIME_CLASS(CkGraphObjPoly), 0));
        if (poly) {
            poly->MoveObjTo(pointOf(t, 1), FALSE, FALSE);
            std::vector<POINT> points(t.points.size() / 2);
            for (size_t i = 0; i < points.size(); ++i)
                points[i] = {t.points[2 * i], t.points[2 * i + 1]};
            poly->AddPointArray(points.data(), static_cast<int>(points.size()), FALSE);
            if (t.type == kKindPolygon)
                poly->SetConnect(TRUE);
        }
        return poly;
    }
    default:
        return nullptr;
    }
}

// The spot count of a template: one closed outline per spot, each taking
// its number of points from the stored coordinates in turn, and the
// rectangle around all of them.  Null when the stored coordinates do not
// hold the points the spots name.
CkGraphObj* placeSpotCount(CkGraphOverlay* overlay, const FeatureTemplate& t, std::vector<long>& spots)
{
    size_t needed = 0;
    for (int n : t.parentIds) {
        if (n <= 0)
            return nullptr;
        needed += static_cast<size_t>(n);
    }
    if (t.parentIds.empty() || t.points.size() / 2 < needed)
        return nullptr;
    LONG left = 1000000, top = 1000000, right = 0, bottom = 0;
    size_t next = 0;
    for (int n : t.parentIds) {
        auto* spot = static_cast<CkGraphObjPoly*>(quietObject(overlay, RUNTIME_CLASS(CkGraphObjPoly), 5));
        if (!spot)
            return nullptr;
        spot->ModifyStyle(GOS_DEFAULT | GOS_LABEL_MASK, GOS_VISIBLE);
        std::vector<POINT> points(static_cast<size_t>(n));
        for (POINT& p : points) {
            p = {t.points[2 * next], t.points[2 * next + 1]};
            ++next;
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
        // A spot's outline is part of the count, not a feature the creation
        // rule would make of it.
        overlay->AddObj(spot);
        spot->MoveObjTo(CPoint(points[0].x, points[0].y), FALSE, FALSE);
        spot->AddPointArray(points.data(), n, FALSE);
        spot->SetConnect(TRUE);
        spot->CreationDone(TRUE);
        spots.push_back(spot->GetID());
    }
    CkGraphObj* box = quietObject(overlay, RUNTIME_CLASS(CkGraphObjRect), 26);
    if (box) {
        box->MoveObjTo(CPoint(left, top), FALSE, FALSE);
        box->MoveHandleTo(1, CPoint(left, top), FALSE, FALSE);
        box->MoveHandleTo(5, CPoint(right, bottom), FALSE, FALSE);
    }
    return box;
}

void CALLBACK stepTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    pfx::Guarded("TemplateStep", 0, [&] {
        MeasurementTask* task = tool().task(false);
        ToolState* s = task ? task->state(false) : nullptr;
        if (s && s->stepTimer == id) {
            s->stepTimer = 0;
            TemplateStep(*task);
        }
        return 0;
    });
}

// The next step, run from the event loop once the messages waiting now
// were handled; a step already waiting serves (it reads the step then).
void postStep(MeasurementTask& task, ToolState& s)
{
    if (s.stepTimer)
        return;
    s.stepTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &stepTimerProc);
    if (!s.stepTimer)
        TemplateStep(task);
}

void stopStep(ToolState& s)
{
    if (s.stepTimer)
        KillTimer(nullptr, s.stepTimer);
    s.stepTimer = 0;
}

// The base line of a perpendicular distance, made as the creation rule
// makes a plain feature (the rule's tools do not place a base by itself).
MeasurementFeature* makeBaseLine(MeasurementTask& task, CkGraphObj* object)
{
    CkGraphOverlay* overlay = object->GetOwner();
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    MeasurementFeature scratch;
    CopyObjectPoints(object, scratch);
    MeasurementFeature* feature
        = document ? document->Add(kKindReferenceLine, scratch.points, {}, object->GetShape()) : nullptr;
    if (!feature) {
        // Nothing measures it: it does not stay on the image.
        if (overlay)
            overlay->RemoveObj(object);
        Warn(task, kTextOutOfMemory);
        return nullptr;
    }
    AddFeature(task, *feature, object, kKindReferenceLine, false);
    AfterCreation(task, feature);
    return feature;
}

// The overlay's objects invalidate nothing one by one while features are
// placed; the whole view is invalidated once at the end, when the overlay
// is still the task's.
class UpdateScope {
public:
    UpdateScope(MeasurementTask& task, CkGraphOverlay* overlay)
        : m_task(task)
        , m_overlay(overlay)
    {
        if (m_overlay)
            m_overlay->BeginUpdate();
    }
    ~UpdateScope()
    {
        for (const auto& [image, overlay] : m_task.overlays)
            if (overlay == m_overlay) {
                overlay->EndUpdate();
                return;
            }
    }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    MeasurementTask& m_task;
    CkGraphOverlay* m_overlay;
};

// The features of the re-creation's document by id, and the templates by
// their stored ids (in list order), so that finding the features a derived
// one or a table entry names does not go through every template and every
// feature each time.  Features are only added while the re-creation ends;
// those it makes are added with `add`.
class CreatedFeatures {
public:
    CreatedFeatures(const MeasurementDocument* document, const std::vector<FeatureTemplate>& templates)
        : m_templates(templates)
    {
        if (document) {
            m_features.reserve(static_cast<size_t>(document->Count()));
            for (int i = 0; i < document->Count(); ++i)
                if (MeasurementFeature* f = document->FeatureAt(i))
                    m_features.emplace(f->id, f); // the first of an id, as FindById finds it
        }
        m_byStoredId.reserve(templates.size());
        for (size_t i = 0; i < templates.size(); ++i)
            m_byStoredId[templates[i].id].push_back(i);
    }

    void add(MeasurementFeature* f)
    {
        if (f)
            m_features.emplace(f->id, f);
    }

    MeasurementFeature* of(const FeatureTemplate& t) const
    {
        if (!t.created)
            return nullptr;
        const auto found = m_features.find(t.created);
        return found == m_features.end() ? nullptr : found->second;
    }

    // The first template before `end` stored with `id` whose feature was
    // made, and that feature; null when there is none.
    const FeatureTemplate* firstMade(int id, size_t end, MeasurementFeature** feature) const
    {
        const auto found = m_byStoredId.find(id);
        if (found == m_byStoredId.end())
            return nullptr;
        for (size_t i : found->second) {
            if (i >= end || i >= m_templates.size())
                break;
            if (MeasurementFeature* f = of(m_templates[i])) {
                *feature = f;
                return &m_templates[i];
            }
        }
        return nullptr;
    }

private:
    const std::vector<FeatureTemplate>& m_templates;
    std::unordered_map<int, MeasurementFeature*> m_features;
    std::unordered_map<int, std::vector<size_t>> m_byStoredId;
};

// The data collector's measurement data set changed.
void tellCollector()
{
    if (HMODULE collector = GetModuleHandle("VTDATA32"))
        if (auto update = reinterpret_cast<DataCollectUpdateProc>(GetProcAddress(collector, "DataCollectUpdate")))
            update(kDataSet, nullptr, 0);
}

// Whether a label of the feature's objects shows another text than the
// feature's (the first object the label, the second of a thickness its
// second label).
bool labelTextDiffers(CkGraphOverlay* overlay, const MeasurementFeature& f)
{
    const int labels = f.kind >= kKindHThickness && f.kind <= kKindCThickness ? 2 : 1;
    for (int which = 0; which < labels; ++which) {
        CkGraphObj* object = ObjectOfFeature(overlay, f, which);
        if (!object) {
            if (which == 0)
                return true;
            continue;
        }
        const CkGraphObjText* label = object->GetLabelObj();
        if (!label || label->GetText() != (which == 0 ? f.label : f.secondLabel))
            return true;
    }
    return false;
}

} // namespace

ToolState::~ToolState()
{
    // The timer's procedure is the library's code, which may go before the
    // step comes.
    stopStep(*this);
}

void StartTemplates(MeasurementTask& task, bool interactive)
{
    ToolState* s = task.state(true);
    if (!s)
        return;
    s->templateCount = static_cast<int>(s->templates.size());
    if (s->templateCount == 0) {
        s->recreationMode = 0;
        return;
    }
    if (s->recreationMode != 1) {
        s->savedFitCounts = {s->options.linePoints, s->options.circlePoints, s->options.arcPoints};
        s->savedAutoAdd = s->autoAdd;
    } else {
        // A file loaded while the user still draws the last one: the counts
        // and auto-add to give back are those from before that one, not
        // what its fit runs set.
        stopStep(*s);
    }
    s->templateStep = 0;
    s->recreationImage = pfx::ActiveImage(task.MainWindow());
    s->autoAdd = false;
    s->fitRunStart = true;
    if (!interactive) {
        s->recreationMode = 0;
        s->templatePrompt = {};
        RecreateAutomatically(task);
        return;
    }
    s->recreationMode = 1;
    s->templatePrompt = {};
    s->templatePrompt.exists = true;
    s->templatePrompt.count = s->templateCount;
    setStatusText(task, kTextCreatingLoaded);
    postStep(task, *s);
}

void RecreateAutomatically(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s)
        return;
    CkGraphOverlay* overlay = ActiveOverlay(task, true);
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    const UpdateScope updating(task, overlay);
    s->placingAll = true;
    int pendingFit = 0; // the best-fit feature a fit run made, waiting for its template
    s->collected.clear();
    s->templateStep = 0;
    std::vector<std::string> notMade;
    for (; document && s->templateStep < s->templateCount; ++s->templateStep) {
        const size_t i = static_cast<size_t>(s->templateStep);
        FeatureTemplate& t = s->templates[i];
        s->currentTemplate = s->templateStep;
        s->currentMeasure = t.measure;
        if (isBestFit(t.type)) {
            s->fitRunStart = true;
            if (MeasurementFeature* fit = pendingFit ? document->FindById(pendingFit) : nullptr) {
                fit->Rename(t.name);
                t.created = fit->id;
            } else {
                notMade.push_back(templateText(t) + " was not made: its fit points did not make it");
            }
            pendingFit = 0;
            continue;
        }
        int tool = t.type;
        switch (t.type) {
        case kKindPoint:
        case kKindLine:
        case kKindRect:
        case kKindCircle:
        case kKindTrace:
        case kKindPolygon:
        case kKindReferenceLine:
        case kKindPerpPoint:
        case kKindSpotCount:
            break;
        case kKindBestFitPoint:
            if (s->fitRunStart) {
                s->fitRunStart = false;
                int following = -1;
                const int run = fitRun(*s, i, following);
                if (isBestFit(following)) {
                    s->currentTool = following;
                    fitCount(*s, following) = run;
                } else {
                    s->currentTool = -1;
                }
            }
            tool = s->currentTool;
            break;
        default:
            // Derived ones are made at the end; the measurement text is none.
            if (!madeByATool(t.type))
                notMade.push_back(templateText(t) + " was not made: no tool makes features of its type");
            continue;
        }
        if (t.points.size() < coordinatesNeeded(t.type)) {
            notMade.push_back(templateText(t) + " was not made: the file gives it too few points");
            continue;
        }
        if (tool < 0) {
            notMade.push_back(templateText(t) + " was not made: no best-fit feature follows its fit points");
            continue;
        }
        std::vector<long> spots;
        CkGraphObj* object = t.type == kKindSpotCount ? placeSpotCount(overlay, t, spots) : placeObject(overlay, t);
        if (!object) {
            notMade.push_back(templateText(t) + " was not made: the file does not give the points of its spots");
            for (long id : spots)
                if (CkGraphObj* spot = overlay->GetObjectA(id))
                    overlay->RemoveObj(spot);
            continue;
        }
        addQuietly(overlay, object);
        const long objectId = object->GetID();
        s->currentTool = tool;
        MeasurementFeature* fitPoint = nullptr;
        MeasurementFeature* made
            = tool == kKindReferenceLine ? makeBaseLine(task, object) : CreationRule(task, object, &fitPoint);
        if (!made) {
            notMade.push_back(templateText(t) + " was not made: no feature could be made of it");
            // Nothing measures it: the object does not stay on the image.
            if (CkGraphObj* left = overlay->GetObjectA(objectId); left && left->GetUserData() == 0)
                overlay->RemoveObj(left);
            for (long id : spots)
                if (CkGraphObj* spot = overlay->GetObjectA(id))
                    overlay->RemoveObj(spot);
            continue;
        }
        if (made->kind == t.type || !fitPoint) {
            made->Rename(t.name);
            t.created = made->id;
            pendingFit = 0;
        } else {
            fitPoint->Rename(t.name);
            t.created = fitPoint->id;
            pendingFit = made->id;
        }
        if (made->kind == kKindSpotCount) {
            made->spotObjectIds = spots;
            for (long id : spots)
                if (CkGraphObj* spot = overlay->GetObjectA(id))
                    spot->SetUserData(static_cast<DWORD>(made->id));
            made->spotCount = static_cast<int>(spots.size());
            made->Recalculate(true);
            made->UpdateLabel(true);
            AfterCreation(task, made);
        } else if (made->kind == kKindReferenceLine) {
            s->collected.push_back(made->id);
            s->perpSeries = true;
        }
    }
    for (const std::string& line : notMade)
        sayNotMade(task, line);
    FinishTemplates(task, true);
}

void TemplateStep(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s || s->recreationMode != 1)
        return;
    if (s->templateStep < 0 || s->templateStep >= s->templateCount
        || s->templateStep >= static_cast<int>(s->templates.size())) {
        FinishTemplates(task, false);
        return;
    }
    const size_t i = static_cast<size_t>(s->templateStep);
    const FeatureTemplate& t = s->templates[i];
    s->currentTemplate = s->templateStep;
    s->currentMeasure = t.measure;
    if (t.type != kKindPerpPoint && t.type != kKindPerpDistance && s->perpSeries)
        EndPerpendicular(task);
    switch (t.type) {
    case kKindPoint:
    case kKindRect:
    case kKindCircle:
    case kKindTrace:
    case kKindPolygon:
    case kKindAngle:
    case kKindSpotCount:
        SelectTool(task, t.type);
        break;
    case kKindLine:
        if (i + 2 < s->templates.size() && s->templates[i + 2].type == kKindAngle) {
            // The angle's tool draws both lines: the step goes to it.
            s->templateStep += 1;
            AdvanceTemplate(task);
        }
        SelectTool(task, kKindLine);
        break;
    case kKindBestFitPoint:
        if (s->fitRunStart) {
            s->fitRunStart = false;
            int following = -1;
            const int run = fitRun(*s, i, following);
            if (isBestFit(following)) {
                s->currentTool = following;
                if (following == kKindBestFitLine)
                    fitCount(*s, following) = run == 2 ? 2 : 1000;
                else
                    fitCount(*s, following) = run == 3 ? 3 : 20;
            }
        }
        AdvanceTemplate(task);
        return;
    case kKindBestFitLine:
    case kKindBestFitCircle:
    case kKindBestFitArc:
        SelectTool(task, t.type);
        s->fitRunStart = true;
        break;
    case kKindReferenceLine:
        s->savedMeasure = -1;
        s->perpSeries = true;
        s->currentTool = kKindPerpDistance;
        ArmTool(task, true, true, true);
        break;
    case kKindPerpPoint:
        s->perpSeries = true;
        s->currentTool = kKindPerpDistance;
        if (CkGraphOverlay* overlay = ActiveOverlay(task, true))
            overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoint), 16);
        break;
    default:
        // Made at the end; the measurement text is none.
        if (!madeByATool(t.type))
            sayNotMade(task, templateText(t) + " was not made: no tool makes features of its type");
        AdvanceTemplate(task);
        return;
    }
    RefreshTemplatePrompt(task);
}

void AdvanceTemplate(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s || s->recreationMode != 1)
        return;
    s->templateStep += 1;
    if (s->templateStep < s->templateCount)
        postStep(task, *s);
    else
        FinishTemplates(task, false);
}

void AfterCreation(MeasurementTask& task, MeasurementFeature* feature)
{
    ToolState* s = task.state(false);
    if (s && s->placingAll)
        s->collectorDue = true;
    else
        tellCollector();
    if (!s || !feature)
        return;
    if (s->recreationMode == 2 && !s->pendingName.empty())
        feature->Rename(s->pendingName);
    if (s->recreationMode == 1 && s->currentTemplate >= 0
        && s->currentTemplate < static_cast<int>(s->templates.size())) {
        FeatureTemplate& t = s->templates[static_cast<size_t>(s->currentTemplate)];
        if (feature->kind != kKindPerpDistance)
            feature->Rename(t.name);
        // Ids are an image's own: one drawn on another image is not this
        // re-creation's.
        t.created = feature->document && feature->document->image == s->recreationImage ? feature->id : 0;
        AdvanceTemplate(task);
    }
}

void FinishTemplates(MeasurementTask& task, bool automatic)
{
    ToolState* s = task.state(false);
    if (!s)
        return;
    stopStep(*s);
    CkGraphOverlay* overlay = ActiveOverlay(task, true);
    // The features made are those of the re-creation's image; derived ones
    // are made on the active image, so only while that is the same.
    MeasurementDocument* document = task.documentOf(s->recreationImage);
    const bool deriving = document && overlay && DocumentOf(task, overlay) == document;
    if (s->perpSeries)
        EndPerpendicular(task);
    s->templateCount = std::min(s->templateStep, static_cast<int>(s->templates.size()));
    std::vector<std::string> notMade;
    CreatedFeatures made(document, s->templates);

    for (int i = 0; i < s->templateCount; ++i) {
        FeatureTemplate& t = s->templates[static_cast<size_t>(i)];
        const bool derived = t.type == kKindDistance || t.type == kKindLineAngle || t.type == kKindHThickness
            || t.type == kKindVThickness || t.type == kKindCThickness
            || (automatic && (t.type == kKindAngle || t.type == kKindPerpDistance));
        if (!derived)
            continue;
        s->currentMeasure = t.measure;
        s->collected.clear();
        bool all = true;
        for (int parent : t.parentIds) {
            MeasurementFeature* found = nullptr;
            made.firstMade(parent, static_cast<size_t>(i), &found);
            if (found)
                s->collected.push_back(found->id);
            else
                all = false;
        }
        if (!all || t.parentIds.empty()) {
            notMade.push_back(templateText(t) + " was not made: not all of the features it is made from were made");
            continue;
        }
        if (!deriving) {
            notMade.push_back(templateText(t) + " was not made: the image of its features is no longer the active one");
            continue;
        }
        MeasurementFeature* product = CreateDerived(task, t.type);
        if (!product) {
            notMade.push_back(templateText(t) + " was not made: it cannot be made from its features");
            continue;
        }
        product->Rename(t.name);
        t.created = product->id;
        made.add(product);
        if (t.type == kKindDistance && product->SetDataCode(t.measure) == kMeasOk)
            product->UpdateLabel(true);
    }
    s->collected.clear();

    for (const StoredEntry& entry : s->storedEntries) {
        MeasurementFeature* feature = nullptr;
        const FeatureTemplate* owner = made.firstMade(entry.featureId, s->templates.size(), &feature);
        if (!owner) {
            notMade.push_back("the measurement-table entry of feature " + std::to_string(entry.featureId)
                + " (measurement " + std::to_string(entry.code) + ") was dropped: its feature was not made");
            continue;
        }
        MeasurementRow row;
        row.document = document;
        row.featureId = feature->id;
        row.code = entry.code;
        row.entry = entry.entry;
        task.rows.push_back(row);
        if (feature->SetDataCode(owner->measure) == kMeasOk)
            feature->UpdateLabel(true);
    }

    // The labels on the image show the stored names and the values the
    // entries chose, as the features have them now.
    if (CkGraphOverlay* shown = document ? OverlayOf(task, document) : nullptr)
        for (const FeatureTemplate& t : s->templates)
            if (MeasurementFeature* f = made.of(t))
                if (labelTextDiffers(shown, *f))
                    ShowFeatureLabel(task, shown, *f);

    if (s->placingAll && s->collectorDue)
        tellCollector();
    s->placingAll = false;
    s->collectorDue = false;

    WriteValueText(task, false);
    s->options.linePoints = s->savedFitCounts[0];
    s->options.circlePoints = s->savedFitCounts[1];
    s->options.arcPoints = s->savedFitCounts[2];
    s->autoAdd = s->savedAutoAdd;
    ClearTemplates(task);
    s->templatePrompt = {};
    ClosePrompt(task);
    setStatusText(task, "");
    SelectArrow(task);
    s->recreationMode = 0;
    s->templateCount = -1;
    s->currentTemplate = -1;
    s->recreationImage = -1;
    if (s->waitId)
        ReleaseMacroWait(task);
    for (const std::string& line : notMade)
        sayNotMade(task, line);
}

void RefreshTemplatePrompt(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s || s->recreationMode != 1 || !s->templatePrompt.exists || s->currentTemplate < 0
        || s->currentTemplate >= static_cast<int>(s->templates.size()))
        return;
    const FeatureTemplate& t = s->templates[static_cast<size_t>(s->currentTemplate)];
    s->templatePrompt.type = t.type;
    s->templatePrompt.name = t.name;
    s->templatePrompt.step = s->templateStep;
    s->templatePrompt.count = s->templateCount;
    ShowLoadingPrompt(task, t.type, t.name, s->templateStep, s->templateCount);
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

void ImportThicknessRecord(MeasurementTask& task, const POINT* points, int count, int number)
{
    if (!points || count < 2)
        return;
    CkGraphOverlay* overlay = ActiveOverlay(task, true);
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    if (!document)
        return;
    const std::string name = "T" + std::to_string(number);
    const auto oneLine = [&](const POINT& from, const POINT& to) {
        CkGraphObj* line = makeLine(overlay, CPoint(from.x, from.y), CPoint(to.x, to.y));
        if (!line) {
            Warn(task, kTextOutOfMemory);
            return false;
        }
        addQuietly(overlay, line);
        line->SetLineEnding(0, GLE_NONE);
        line->SetLineEnding(1, GLE_NONE);
        MeasurementFeature* feature = document->Add(kKindLine, {{from.x, from.y}, {to.x, to.y}});
        if (!feature) {
            // Nothing measures it: it does not stay on the image.
            overlay->RemoveObj(line);
            Warn(task, kTextOutOfMemory);
            return false;
        }
        AddFeature(task, *feature, line, kKindLine, false);
        feature->Rename(name);
        return true;
    };
    if (oneLine(points[0], points[1]) && count >= 4)
        oneLine(points[2], points[3]);
}

} // namespace vtmsur
