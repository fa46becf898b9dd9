// Samplers as objects of the image's caliper overlay: one rule makes a
// sampler of an object drawn, pasted or made by a macro, one rule takes it
// away when its object goes; their arrows, tags and edge markers.
#include "window.h"

#include <ksovr50.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace clpr {

namespace {

// Turns overlay objects into samplers, keeps their arrows and edge markers in step with them, and
// takes all of it away again. The link is a tag: its number sits in the object's user data and its
// record in the image state's tag table, where TagOf looks it up. SamplerCreated names, records,
// tags and lists a new sampler; SamplerObjectRemoved undoes this from the object's side.
// BuildMarkers redraws markers from the edge lists, and ToggleMarkerAt adds or removes a single
// one. In each removal the tag is freed before its object leaves the overlay, because freeing it
// reads the object.
HWND activeWindow(CaliperTask& task)
{
    return pfx::ActiveWindow(task.MainWindow());
}

// A new tag for `object`, its number kept as the object's user data.
MarkerTag& newTag(CaliperImageState& state, CkGraphObj* object, int kind, Sampler* sampler)
{
    // Number 0 stands for no tag, as freeTag writes it back. The loop passes over it when the
    // 32-bit counter wraps, and over numbers still in use.
    uint32_t id = ++state.lastTag;
    while (id == 0 || state.tags.count(id))
        id = ++state.lastTag;
    auto tag = std::make_unique<MarkerTag>();
    tag->kind = kind;
    tag->object = object;
    tag->sampler = sampler;
    // The record lives on the heap, so this reference stays good after the pointer moves into the
    // table.
    MarkerTag& made = *tag;
    state.tags.emplace(id, std::move(tag));
    object->SetUserData(id);
    return made;
}

void freeTag(CaliperImageState& state, CkGraphObj* object)
{
    // Nothing is freed unless the tag really belongs to this object, so an object that merely
    // carries the same number cannot erase another's record. Pointers to the tag are dead after
    // the erase.
    if (!TagOf(state, object))
        return;
    state.tags.erase(object->GetUserData());
    object->SetUserData(0);
}

bool nameUsed(const CaliperImageState& state, const std::string& name)
{
    return std::any_of(state.samplers.begin(), state.samplers.end(), [&](const auto& s) { return s->name == name; });
}

// The next default name of `prefix` and its counter, passing over names a
// sampler of the image already has.
std::string nextName(const CaliperImageState& state, const char* prefix, int& counter)
{
    for (;;) {
        // The counter moves on for names it passes over too: at 2, with L3 already taken, the
        // result is L4 and the counter stays at 4.
        const std::string name = prefix + std::to_string(++counter);
        if (!nameUsed(state, name))
            return name;
    }
}

// The defining points of a sampler's outline: a line's ends, a circle's
// bounding corners (handles 1 and 5), a polyline's vertices.
std::vector<CPoint> definingPoints(CkGraphObj& object, int shape)
{
    std::vector<CPoint> points;
    if (shape == kToolLine) {
        points = {object.GetHandlePoint(1), object.GetHandlePoint(2)};
    } else if (shape == kToolCwCircle || shape == kToolCcwCircle) {
        points = {object.GetHandlePoint(1), object.GetHandlePoint(5)};
    } else {
        const int n = object.GetPointCount();
        for (int i = 0; i < n; ++i) {
            CPoint p;
            // A vertex that cannot be read is left out, so the count recorded later is that of the
            // points collected, not GetPointCount.
            if (object.GetPoint(i, p))
                points.push_back(p);
        }
    }
    return points;
}

// The points and the creation statement, ten points a statement.
void recordCreation(CaliperTask& task, int shape, const std::string& name, const std::vector<CPoint>& points)
{
    std::string pairs;
    bool first = true;
    // The first statement opens the point list and the following ones extend it: 23 points give
    // one VtListPts with ten points, then VtMorePts with ten and with three.
    const auto flush = [&] {
        RecordAction(task, first ? "VtListPts(Pts(0), \"" + pairs + "\")" : "VtMorePts(\"" + pairs + "\")");
        first = false;
        pairs.clear();
    };
    for (size_t i = 0; i < points.size(); ++i) {
        pairs += " " + std::to_string(points[i].x) + " " + std::to_string(points[i].y);
        if (i % 10 == 9)
            flush();
    }
    // Writes the remainder. Exactly ten points leave nothing here, while no points at all still
    // write an empty VtListPts, so that the creation statement has a list to refer to.
    if (!pairs.empty() || first)
        flush();
    const char* constant = shape == kToolLine ? "CLPR_LINE"
        : shape == kToolCwCircle              ? "CLPR_CWCIRCLE"
        : shape == kToolCcwCircle             ? "CLPR_CCWCIRCLE"
                                              : "CLPR_POLYLINE";
    RecordAction(task,
        std::string("VtClprCreateSampler(") + constant + ", " + PfxMakeQuoteString(name.c_str()) + ", Pts(0), "
            + std::to_string(points.size()) + ")");
}

// The sampler shape `object` may take, or 0: the shape its tool gave it,
// of the class that draws that shape.
int samplerShape(CkGraphObj& object)
{
    // The shape number alone is not enough: the class must match too, since the handles and
    // vertices read later depend on it.
    const int shape = object.GetShape();
    switch (shape) {
    case kToolLine:
        return object.IsKindOf(RUNTIME_CLASS(CkGraphObjLine)) ? shape : 0;
    case kToolCwCircle:
    case kToolCcwCircle:
        return object.IsKindOf(RUNTIME_CLASS(CkGraphObjEllipse)) ? shape : 0;
    case kToolPolyline:
        return object.IsKindOf(RUNTIME_CLASS(CkGraphObjPoly)) ? shape : 0;
    default:
        return 0;
    }
}

// The marker line of edge `edgeIndex` of detector `detectorIndex` at
// `position` along the sampler.
void makeMarker(
    CaliperTask& task, CaliperImageState& state, Sampler& sampler, int detectorIndex, int edgeIndex, double position)
{
    // Without a path there is nothing to place the line on. The index test also covers detectors
    // that are no longer in the task's list.
    if (!state.overlay || detectorIndex < 0 || static_cast<size_t>(detectorIndex) >= task.detectors.size()
        || sampler.path.empty())
        return;
    const EdgeDetector& detector = *task.detectors[static_cast<size_t>(detectorIndex)];
    const std::array<PointI, 2> ends = MarkerLine(sampler, position, detectorIndex);
    CkGraphObj* line = MakePlacedObject(*state.overlay, RUNTIME_CLASS(CkGraphObjLine), kToolMarker, [&](CkGraphObj& o) {
        o.MoveHandleTo(1, CPoint(ends[0].x, ends[0].y), FALSE, FALSE);
        o.MoveHandleTo(2, CPoint(ends[1].x, ends[1].y), FALSE, FALSE);
        o.SetPenColor(detector.color);
    });
    if (!line)
        return;
    if (task.showLabel) {
        if (CkGraphObjText* label = line->GetLabelObj()) {
            std::string text = detector.label;
            // Edge numbers shown to the user start at 1: label A with edgeIndex 0 reads A1.
            if (task.showNumber)
                text += std::to_string(edgeIndex + 1);
            label->SetText(text.c_str(), TRUE);
            label->SetTextColor(detector.color);
            label->RectAutoSize(nullptr, TRUE);
        }
    } else {
        line->ModifyStyle(0, GOS_LABELHIDDEN);
    }
    // The tag keeps plain pointers to the sampler and the detector, so it must go before either of
    // them does.
    MarkerTag& tag = newTag(state, line, MarkerTag::kMarker, &sampler);
    tag.detector = &detector;
    tag.edgeIndex = edgeIndex;
    // Comes last, once the label has its final text and size.
    line->RepositionLabel();
}

// The overlay objects of `state` in drawing order (defaults left out).
std::vector<CkGraphObj*> objectsOf(CaliperImageState& state)
{
    // The result is a list of its own, so callers can remove objects from the overlay while they
    // walk it.
    std::vector<CkGraphObj*> out;
    if (!state.overlay)
        return out;
    // In one walk: asking by index would walk the list again for each.
    const std::vector<CkGraphObj*>& all = state.overlay->GetObjList();
    out.reserve(all.size());
    for (CkGraphObj* o : all)
        if (!o->IsCategory(CAT_SYSTEM))
            out.push_back(o);
    return out;
}

} // namespace

// Null when the window exists but is hidden, even if create is set. Otherwise create decides
// whether a missing image state or overlay is made.
CkGraphOverlay* ActiveOverlay(CaliperTask& task, bool create)
{
    // Without a window object (none made yet) the overlay is there for the
    // drawing all the same.
    if (WindowOf(task, false) && !WindowVisible(task))
        return nullptr;
    CaliperImageState* state = task.activeState(create);
    return state ? task.overlayOf(*state, activeWindow(task), create) : nullptr;
}

MarkerTag* TagOf(CaliperImageState& state, CkGraphObj* object)
{
    if (!object)
        return nullptr;
    const auto it = state.tags.find(object->GetUserData());
    // The number must be known and its record must point back to this very object. If two objects
    // carry 7, only the one named in record 7 gets the tag.
    return it != state.tags.end() && it->second->object == object ? it->second.get() : nullptr;
}

void RecordAction(CaliperTask& task, const std::string& statement)
{
    // While a command is being carried out nothing is recorded, so its inner steps do not add
    // statements of their own.
    if (task.commandDepth > 0)
        return;
    pfx::Record(task.MainWindow(), statement, MACRO_KIND_RESULT);
}

void PlaceArrow(Sampler& sampler)
{
    if (!sampler.isCircle() || !sampler.arrow || !sampler.outline)
        return;
    CRect r = sampler.outline->GetBoundRect();
    // Puts the corners in order, so that left is not beyond right and top not beyond bottom when
    // the arrow is worked out.
    r.NormalizeRect();
    const auto points
        = ArrowPoints(r.left, r.top, r.right, r.bottom, sampler.startAngle, sampler.shape == kToolCwCircle);
    // The array holds five points and all five are handed on, so ArrowPoints has to yield exactly
    // five.
    POINT all[5];
    for (size_t i = 0; i < points.size(); ++i)
        all[i] = {points[i].x, points[i].y};
    auto* arrow = static_cast<CkGraphObjPoly*>(sampler.arrow);
    // The notify style is off while the points are cleared and refilled, and comes back only if it
    // was set before.
    const bool notifies = arrow->IsStyle(GOS_NOTIFY) != FALSE;
    arrow->ModifyStyle(GOS_NOTIFY, 0);
    arrow->ClearPointArray();
    arrow->AddPointArray(all, 5, FALSE);
    if (notifies)
        arrow->ModifyStyle(0, GOS_NOTIFY);
}

void SetSamplerName(Sampler& sampler, const std::string& name)
{
    // The name is kept even if the outline or its label is missing; only the display is skipped.
    sampler.name = name;
    if (sampler.outline)
        if (CkGraphObjText* label = sampler.outline->GetLabelObj()) {
            label->SetText(name.c_str(), TRUE);
            label->RectAutoSize(nullptr, TRUE);
            sampler.outline->RepositionLabel();
        }
}

// Returns the new sampler, or null if the object does not become one. The image state owns the
// sampler through a pointer of its own, so the result stays valid while the list grows and ends
// when the sampler is erased.
Sampler* SamplerCreated(CaliperTask& task, CaliperImageState& state, CkGraphOverlay& overlay, CkGraphObj* object)
{
    if (!object)
        return nullptr;
    overlay.SetUserData(static_cast<DWORD>(object->GetID()));
    // With no samplers left the serial starts over: the first one made raises it from -1 to 0.
    if (state.samplers.empty())
        state.samplerSerial = -1;
    // Labels come along with their objects; they are no objects of their own.
    if (object->IsCategory(CAT_LABEL))
        return nullptr;
    const int shape = samplerShape(*object);
    if (shape == 0) {
        std::fprintf(stderr,
            "Vistrel Prime: Caliper: an object of shape %d is no sampler: the caliper samples along lines (%d), "
            "circles (%d, %d) and polylines (%d)\n",
            object->GetShape(), kToolLine, kToolCwCircle, kToolCcwCircle, kToolPolyline);
        return nullptr;
    }
    // A line drawn for pattern capture takes no name or number from the counters and is not
    // recorded as a sampler.
    const bool capture = task.patternCapture && shape == kToolLine;
    std::string name = " ";
    if (shape == kToolLine) {
        if (!capture) {
            name = nextName(state, "L", state.lineCount);
            ++state.samplerSerial;
        }
    } else if (shape == kToolPolyline) {
        name = nextName(state, "P", state.polylineCount);
        ++state.samplerSerial;
    } else {
        name = nextName(state, "C", state.circleCount);
        ++state.samplerSerial;
    }
    if (!capture)
        recordCreation(task, shape, name, definingPoints(*object, shape));

    // Owned here until it joins the list, so an early return destroys it.
    auto made = std::make_unique<Sampler>(state, task.dialog, object, shape, name);
    Sampler& sampler = *made;
    if (capture) {
        // The line stays on the image for the pattern page; it is no sampler.
        PatternLineDrawn(task, sampler);
        return nullptr;
    }
    newTag(state, object, MarkerTag::kOutline, &sampler);
    if (sampler.isCircle()) {
        // Provisional points, with the tip to the right for clockwise and to the left otherwise;
        // PlaceArrow replaces them at once. If no arrow can be made, the sampler goes on without
        // one.
        const int tip = shape == kToolCwCircle ? 12 : -12;
        sampler.arrow = MakePlacedObject(overlay, RUNTIME_CLASS(CkGraphObjPoly), 1, [&](CkGraphObj& o) {
            const POINT points[5] = {{0, 0}, {0, -4}, {tip, 0}, {0, 4}, {0, 0}};
            static_cast<CkGraphObjPoly&>(o).AddPointArray(points, 5, FALSE);
        });
        if (sampler.arrow) {
            newTag(state, sampler.arrow, MarkerTag::kArrow, &sampler);
            PlaceArrow(sampler);
        }
    }
    SetSamplerName(sampler, name);
    // From here on indexOf finds the sampler. This has to come before the refresh, which is to
    // work with the complete list and selection.
    state.samplers.push_back(std::move(made));
    state.selectedObject = object;
    WindowRefreshAll(task, true);
    // Goes back to the selection tool unless it is already chosen.
    if (!CkGraphOverlay::IsToolSelected_Selection(overlay.GetToolbarID()))
        ChooseTool(task, &overlay, kToolSelect);
    return &sampler;
}

// Handles the loss of an outline, an arrow or a marker. The object itself is taken off the overlay
// only if remove is set, and the result is true only if a sampler went with it.
bool SamplerObjectRemoved(CaliperTask& task, CaliperImageState& state, CkGraphObj* object, bool remove)
{
    if (!object)
        return false;
    bool went = false;
    if (MarkerTag* tag = TagOf(state, object)) {
        // The pointer in the tag is checked against the list before use, as the sampler may be
        // gone already.
        Sampler* sampler = state.indexOf(tag->sampler) >= 0 ? tag->sampler : nullptr;
        if (tag->kind == MarkerTag::kOutline && sampler) {
            // Markers are found by the sampler's address, so they go while the sampler still
            // exists.
            RemoveMarkers(state, *sampler);
            if (CkGraphObj* arrow = sampler->arrow) {
                // The arrow is detached and its tag freed before it leaves the overlay. Should its
                // removal lead back here, no tag is found and nothing is done twice.
                sampler->arrow = nullptr;
                freeTag(state, arrow);
                if (state.overlay)
                    state.overlay->RemoveObj(arrow);
            }
            // Looked up afresh, after the removals above. The erase destroys the sampler, and its
            // pointer must not be used again.
            const int index = state.indexOf(sampler);
            if (index >= 0)
                state.samplers.erase(state.samplers.begin() + index);
            state.selectedObject = nullptr;
            went = true;
        } else if (tag->kind == MarkerTag::kArrow && sampler) {
            // Losing the arrow alone leaves the sampler in place; PlaceArrow then does nothing for
            // it.
            sampler->arrow = nullptr;
        }
        freeTag(state, object);
    }
    if (remove && state.overlay)
        state.overlay->RemoveObj(object);
    if (went)
        WindowRefreshAll(task, true);
    return went;
}

void RemoveMarkers(CaliperImageState& state, const Sampler& sampler)
{
    // Without an overlay the list is empty, so the overlay pointer is not used inside the loop.
    for (CkGraphObj* o : objectsOf(state)) {
        const MarkerTag* tag = TagOf(state, o);
        if (tag && tag->kind == MarkerTag::kMarker && tag->sampler == &sampler) {
            freeTag(state, o);
            state.overlay->RemoveObj(o);
        }
    }
}

void BuildMarkers(CaliperTask& task, CaliperImageState& state, bool currentOnly)
{
    if (!state.overlay)
        return;
    for (const auto& s : state.samplers) {
        if (currentOnly && s->outline != state.selectedObject)
            continue;
        // Old markers go first, otherwise each rebuild would add a second set over them.
        RemoveMarkers(state, *s);
        // Edge list j is paired with detector j: three lists and two detectors draw the first two
        // lists.
        const size_t lists = std::min(s->edges.size(), task.detectors.size());
        for (size_t j = 0; j < lists; ++j)
            for (size_t k = 0; k < s->edges[j].size(); ++k)
                makeMarker(task, state, *s, static_cast<int>(j), static_cast<int>(k), s->edges[j][k]);
    }
}

// Returns 0 when there is no image state or overlay, otherwise the number the toggle's outcome
// stands for. The statement is recorded before the outcome is known, so a click that changes
// nothing is recorded as well.
int ToggleMarkerAt(CaliperTask& task, PointI point)
{
    CaliperImageState* state = task.activeState(false);
    if (!state || !state->overlay)
        return 0;
    RecordAction(task, "VtClprToggleMarker(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")");
    std::vector<MarkerBox> markers;
    MarkerTag* outline = nullptr;
    // The outline is hit by a small box rather than a single point: a click at 100, 50 tests 100
    // to 105 by 50 to 55.
    const CRect probe(point.x, point.y, point.x + 5, point.y + 5);
    for (CkGraphObj* o : objectsOf(*state)) {
        MarkerTag* tag = TagOf(*state, o);
        if (!tag)
            continue;
        if (tag->kind == MarkerTag::kMarker && o->GetShape() == kToolMarker) {
            const CRect r = o->GetBoundRect();
            markers.push_back({tag, r.left, r.top, r.right, r.bottom});
        } else if (tag->kind == MarkerTag::kOutline && o->Intersects(probe)) {
            outline = tag; // the last one drawn lies on top
        }
    }
    // Gives each detector an edge list before the toggle, including a detector that has found
    // nothing yet. The test keeps this from ever shortening the lists.
    if (outline && state->indexOf(outline->sampler) >= 0 && outline->sampler->edges.size() < task.detectors.size())
        outline->sampler->edges.resize(task.detectors.size());
    const MarkerToggle toggle = ToggleMarker(*state, task, markers, outline, task.selectedDetector, point);
    if (toggle.outcome == MarkerToggle::kRemoved && toggle.marker) {
        // The object is read out first, because freeTag destroys the tag that leads to it.
        CkGraphObj* object = toggle.marker->tag->object;
        freeTag(*state, object);
        state->overlay->RemoveObj(object);
    } else if (toggle.outcome == MarkerToggle::kAdded && toggle.sampler) {
        makeMarker(task, *state, *toggle.sampler, toggle.detectorIndex, toggle.edgeIndex, toggle.position);
    }
    // Measurements are refreshed only if a marker came or went.
    if (toggle.outcome == MarkerToggle::kRemoved || toggle.outcome == MarkerToggle::kAdded)
        WindowRefreshMeasurements(task, false);
    return toggle.result();
}

// Asks before hand-edited markers are lost and returns whether to go on. Without an edited sampler
// the answer is true and no question appears.
bool MarkersQuestion(CaliperTask& task, bool adding)
{
    const CaliperImageState* state = task.activeState(false);
    if (!state
        || std::none_of(state->samplers.begin(), state->samplers.end(), [](const auto& s) { return s->edgesEdited; }))
        return true;
    char text[512];
    std::snprintf(text, sizeof text,
        "１つ以上のｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙ上に置かれたﾏｰｶが変更されました。ｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙ %s "
        "にこのﾂｰﾙを使用すると変更が無効になります。続けてよいですか？　",
        adding ? "追加" : "調整");
    const char* caption = adding ? "ｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを追加" : "ｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを調整";
    // Any answer but IDNO counts as consent.
    return AskUser(task, text, caption, MB_ICONQUESTION | MB_YESNO, 1) != IDNO;
}

} // namespace clpr
