// The mouse tools of the measurement tool: choosing a tool, arming the
// overlay for it, the borrowed area-of-interest tool, and the rules that
// turn a drawn object, a selection or an outline into a feature.
#include "meastools.h"
#include "meastable.h"
#include "measwindow.h"

#include "corimg.h"
#include "opxaoi.h"
#include "spotcount.h"
#include "vtaoi32.h"
#include "vtproto/appmsg.h"

#include <algorithm>
#include <cstring>

namespace vtmsur {

namespace {

constexpr int kTextNeedTwoFeatures = 10057;
constexpr int kTextNeedTwoLines = 10058;
constexpr int kTextNeedTwoOutlines = 10059;
constexpr int kTextNoWidthOfPoints = 10065;
constexpr int kTextNeedOneFeature = 10066;

// The same image tags and capacity that planegeom.h defines for the irregular points; both sets of
// constants have to agree because they address one buffer.
constexpr LONG kTagOutlinePoints = -930;
constexpr LONG kTagOutlineCount = -929;
constexpr int kOutlineLimit = 32000;

constexpr LPARAM kAoiToolEnd = 0xFFFF;
constexpr LPARAM kAoiToolIrregular = 4;
constexpr LPARAM kAoiToolSelect = 0x10004;
constexpr LONG kAoiTraceMode = 5;

// These masks are passed to ModifyStyle, whose first argument names the styles to take away and
// whose second names those to add.
constexpr DWORD kStyleMovable = GOS_MOVABLE | GOS_RESIZABLE;
constexpr DWORD kStyleHitDelete = GOS_HITTEST | GOS_DELETABLE;

// The constant each tool's VtMeasTool statement names.
const char* toolConstant(int type)
{
    switch (type) {
    case kKindPoint:
        return "MEAS_POINT";
    case kKindLine:
        return "MEAS_LENGTH";
    case kKindRect:
        return "MEAS_RECT";
    case kKindCircle:
        return "MEAS_CIRCLE";
    case kKindTrace:
        return "MEAS_TRACE";
    case kKindPolygon:
        return "MEAS_AREA";
    case kKindBestFitLine:
        return "MEAS_BFLINE";
    case kKindBestFitCircle:
        return "MEAS_BFCIRCLE";
    case kKindDistance:
        return "MEAS_DIST";
    case kKindAngle:
        return "MEAS_ANGLE";
    case kKindLineAngle:
        return "MEAS_NEWANGLE";
    case kKindBestFitArc:
        return "MEAS_BFARC";
    case kKindHThickness:
        return "MEAS_HTHICK";
    case kKindVThickness:
        return "MEAS_VTHICK";
    case kKindCThickness:
        return "MEAS_CTHICK";
    case kKindPerpDistance:
        return "MEAS_PERPDIST";
    case kKindSpotCount:
        return "MEAS_COUNT";
    // Tools without a constant, such as kKindWriteValues, give null, and recordTool then writes no
    // statement.
    default:
        return nullptr;
    }
}

// The constant of a VtMeasAdd code.
const char* addConstant(int code)
{
    switch (code) {
    case 20:
        return "MEAS_POINT";
    case 4:
        return "MEAS_LENGTH";
    case 21:
        return "MEAS_RECT";
    case 22:
        return "MEAS_CIRCLE";
    case 7:
        return "MEAS_TRACE";
    case 5:
        return "MEAS_AREA";
    case 23:
        return "MEAS_BFLINE";
    case 24:
        return "MEAS_BFCIRCLE";
    case 25:
        return "MEAS_BFARC";
    case 26:
        return "MEAS_DIST";
    case 6:
        return "MEAS_ANGLE";
    case 27:
        return "MEAS_NEWANGLE";
    case 28:
        return "MEAS_HTHICK";
    case 29:
        return "MEAS_VTHICK";
    // Code 30 from FeatureStatements ends here, as would an unlisted code. A new code therefore
    // needs its own case, or it is recorded as MEAS_CTHICK.
    default:
        return "MEAS_CTHICK";
    }
}

// True for the tools that draw nothing themselves but derive a feature from two existing ones. The
// perpendicular distance is not among them, since it is armed with the line tool.
bool selectionTool(int type)
{
    return type == kKindDistance || type == kKindLineAngle || type == kKindHThickness || type == kKindVThickness
        || type == kKindCThickness;
}

// Objects of these shapes stay where they are under the selection arrow.
bool fixedShape(int shape)
{
    return shape == 1 || shape == 2 || shape == 4 || shape == 11 || shape == 12 || shape == 13 || shape == 26;
}

void recordTool(MeasurementTask& task, int type)
{
    if (const char* name = toolConstant(type))
        RecordStatement(task, std::string("VtMeasTool(") + name + ")");
}

void recordFeature(MeasurementTask& task, const MeasurementFeature* feature)
{
    // The statements are not written out when nothing would record them.
    if (!feature || !feature->document || !RecordsStatements(task))
        return;
    for (const std::string& statement : FeatureStatements(*feature->document, *feature))
        RecordStatement(task, statement);
}

// A request the tool sends itself: the broadcast it causes (event 2025)
// does not reset its own tool.
LRESULT ownRequest(MeasurementTask& task, UINT code, LPARAM argument)
{
    // The flag's former value is kept and put back rather than set to false, so a request sent
    // while another is running does not end the outer one's protection.
    ToolState* s = task.state(false);
    const bool was = s ? s->suppressToolReset : false;
    if (s)
        s->suppressToolReset = true;
    const LRESULT r = pfx::Request(task.MainWindow(), code, argument);
    // The state is looked up again because the request can run other code before it returns, and
    // the earlier pointer may no longer be valid.
    if (ToolState* after = task.state(false))
        after->suppressToolReset = was;
    return r;
}

// The image's irregular outline (the area-of-interest tool's points).
std::vector<POINT> outlineOf(CORIMG image)
{
    // Returns a copy, because the shared buffer is emptied and refilled while the tool is
    // borrowed. A missing buffer or a count of zero gives an empty vector, and a count above the
    // limit is cut to it, so 40000 reads 32000 points.
    POINT* buffer = nullptr;
    LONG count = 0;
    if (image < 0 || CorImgGetData(image, kTagOutlinePoints, &buffer) != 0 || !buffer
        || CorImgGetData(image, kTagOutlineCount, &count) != 0 || count <= 0)
        return {};
    count = std::min<LONG>(count, kOutlineLimit);
    return {buffer, buffer + count};
}

bool hasOutlineBuffer(CORIMG image)
{
    POINT* buffer = nullptr;
    return image >= 0 && CorImgGetData(image, kTagOutlinePoints, &buffer) == 0 && buffer;
}

void emptyOutline(CORIMG image)
{
    if (!hasOutlineBuffer(image))
        return;
    // Only the count is set to zero. The buffer and its address stay on the image, so the
    // area-of-interest tool can go on using them.
    LONG zero = 0;
    CorImgSetLocalData(image, &zero, sizeof zero, kTagOutlineCount, -1);
}

void restoreOutline(CORIMG image, const std::vector<POINT>& saved)
{
    POINT* buffer = nullptr;
    if (image < 0 || CorImgGetData(image, kTagOutlinePoints, &buffer) != 0 || !buffer)
        return;
    // Writes into the buffer the image already has and creates none. An empty saved outline skips
    // the copy but still stores the count 0, which removes points left by the borrowed tool.
    const LONG n = std::min<LONG>(static_cast<LONG>(saved.size()), kOutlineLimit);
    if (n > 0)
        std::memcpy(buffer, saved.data(), static_cast<size_t>(n) * sizeof(POINT));
    CorImgSetLocalData(image, &n, sizeof n, kTagOutlineCount, -1);
}

// The outline of the image's area of interest.
std::vector<POINT> aoiOutlineOf(MeasurementTask& task, CORIMG image)
{
    // The request comes first because it brings the image's area of interest up to date; without
    // it the outline read below could be an older one.
    pfx::Request(task.MainWindow(), REQ_GET_AOI, 0);
    const AOISHAPE shape = image >= 0 ? OpxAoiGetImageAoi(image) : 0;
    if (!shape)
        return {};
    const LONG count = OpxAoiGetInfo(shape, AOI_INFO_COUNT, 0, 0, nullptr);
    // Unlike outlineOf, an outline that reaches the limit is refused instead of cut, as a
    // shortened outline would enclose a different area.
    if (count <= 0 || count >= kOutlineLimit)
        return {};
    std::vector<POINT> points(static_cast<size_t>(count));
    const LONG got = OpxAoiGetInfo(shape, AOI_INFO_POINTS, 0, 0, points.data());
    if (got <= 0)
        return {};
    // The second call may deliver fewer points than the first announced, so the vector is cut to
    // what was filled in.
    points.resize(static_cast<size_t>(std::min(got, count)));
    return points;
}

void clearAoiTool(MeasurementTask& task)
{
    // Ends the tool, clears what it has drawn on the display and chooses the irregular tool again
    // without starting it. Callers copy the outline beforehand and follow up with reselectAoiTool
    // for the next one.
    ownRequest(task, REQ_AOI_TOOL, kAoiToolEnd);
    ownRequest(task, REQ_CLEAR_ATTR, 0);
    ownRequest(task, REQ_AOI_TOOL, kAoiToolIrregular);
}

// The borrowed tool ready for the next outline, or stopped during a
// re-creation.
void reselectAoiTool(MeasurementTask& task)
{
    if (!TemplatesIdle(task)) {
        StopBorrowedAoiTool(task);
        return;
    }
    // The points of the finished outline are dropped before the tool is selected, so the next
    // outline does not begin with them.
    emptyOutline(pfx::ActiveImage(task.MainWindow()));
    ownRequest(task, REQ_AOI_TOOL, kAoiToolSelect);
}

// The features of the selected objects, in selection order.
std::vector<MeasurementFeature*> selectedFeatures(MeasurementTask& task, CkGraphOverlay* overlay)
{
    std::vector<MeasurementFeature*> out;
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    if (!document)
        return out;
    // Two selected objects that belong to the same feature give one entry, so a result of size two
    // means two different features. The callers rely on this when they decide whether a derived
    // feature can be made.
    for (CkGraphObj* o : overlay->GetSelList())
        if (MeasurementFeature* f = FeatureOfObject(*document, o);
            f && std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    return out;
}

void deselectAll(CkGraphOverlay* overlay)
{
    if (!overlay)
        return;
    // The loop runs over a copy, because Deselect changes the selection list it would otherwise be
    // walking.
    const std::vector<CkGraphObj*> selected = overlay->GetSelList();
    for (CkGraphObj* o : selected)
        overlay->Deselect(o);
}

// Arms a tool that works on two existing features. With fewer than two eligible ones it warns and
// resets instead; when exactly two suitable features were already selected, the result is made at
// once, otherwise the selection is emptied and the user picks.
void selectToolNow(MeasurementTask& task, ToolState& s, int type)
{
    const bool recreating = !TemplatesIdle(task);
    CkGraphOverlay* overlay = ActiveOverlay(task, true);
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    int eligible = 0;
    if (document)
        for (int i = 0; i < document->Count(); ++i)
            if (EligibleForTool(type, document->FeatureAt(i)))
                ++eligible;
    if (eligible < 2) {
        int text = kTextNeedTwoFeatures;
        if (type == kKindLineAngle)
            text = kTextNeedTwoLines;
        else if (type == kKindCThickness)
            text = document && document->Count() > 1 ? kTextNoWidthOfPoints : kTextNeedTwoOutlines;
        else if (type != kKindDistance)
            text = kTextNeedTwoOutlines;
        Warn(task, text);
        ResetTool(task);
        return;
    }
    // What was selected before the tool was armed.
    std::vector<MeasurementFeature*> chosen = selectedFeatures(task, overlay);
    s.currentTool = type;
    s.selectionArrow = false;
    // Arming with `clear` empties `collected`, so the ids of the chosen features can only be
    // filled in after this call.
    ArmTool(task, true, true, true);
    if (!recreating)
        recordTool(task, type);
    overlay = ActiveOverlay(task, false);
    // Unsuitable features are dropped before counting: three selected objects, of which one is not
    // eligible, still leave the pair that is needed.
    std::erase_if(chosen, [&](MeasurementFeature* f) { return !EligibleForTool(type, f); });
    s.collected.clear();
    if (chosen.size() == 2 && overlay) {
        for (MeasurementFeature* f : chosen)
            s.collected.push_back(f->id);
        // Its statements are the tool's and the selection's (VtMeasTag):
        // replayed, they make it at once again.
        CreateDerived(task, type);
    } else {
        deselectAll(overlay);
    }
    s.collected.clear();
}

} // namespace

// Entry point for choosing a tool. Choosing the current tool again switches it off, but for most
// tools not during a re-creation, where the same tool may be asked for several times in a row. The
// tool is recorded as a statement only outside a re-creation, so that replayed work is not
// recorded again.
void SelectTool(MeasurementTask& task, int type)
{
    ToolState* state = task.state(true);
    if (!state)
        return;
    ToolState& s = *state;
    const bool recreating = !TemplatesIdle(task);
    // A negative type means no tool.
    if (type < 0) {
        ResetTool(task);
        return;
    }
    if (selectionTool(type)) {
        if (!recreating && s.currentTool == type) {
            ResetTool(task);
            return;
        }
        selectToolNow(task, s, type);
        return;
    }
    switch (type) {
    case kKindPerpDistance:
        // Choosing this tool a second time ends the running series through EndPerpendicular
        // instead of a plain reset, and does so during a re-creation too.
        if (s.currentTool == kKindPerpDistance) {
            EndPerpendicular(task);
            return;
        }
        s.savedMeasure = -1;
        s.perpSeries = true;
        s.currentTool = kKindPerpDistance;
        s.selectionArrow = false;
        ArmTool(task, true, true, true);
        if (!recreating)
            recordTool(task, type);
        return;
    case kKindWriteValues: {
        if (s.currentTool == kKindWriteValues) {
            ResetTool(task);
            return;
        }
        s.currentTool = kKindWriteValues;
        s.selectionArrow = false;
        // Writing values needs at least one feature to write. The tool was already made current
        // above, so the empty case goes through ResetTool to take that back.
        const MeasurementDocument* document = task.activeDocument(false);
        if (document && document->Count() > 0) {
            ArmTool(task, true, true, true);
        } else {
            Warn(task, kTextNeedOneFeature);
            ResetTool(task);
        }
        return;
    }
    case kKindPoint:
    case kKindLine:
    case kKindRect:
    case kKindCircle:
    case kKindTrace:
    case kKindPolygon:
    case kKindBestFitLine:
    case kKindBestFitCircle:
    case kKindBestFitArc:
    case kKindAngle:
    case kKindSpotCount:
        if (!recreating && s.currentTool == type) {
            ResetTool(task);
            return;
        }
        if (type == kKindBestFitLine || type == kKindBestFitCircle || type == kKindBestFitArc)
            s.savedMeasure = -1;
        s.currentTool = type;
        s.selectionArrow = false;
        ArmTool(task, true, true, true);
        if (!recreating)
            recordTool(task, type);
        return;
    // An unknown type leaves the current tool armed.
    default:
        return;
    }
}

void SelectArrow(MeasurementTask& task)
{
    ToolState* s = task.state(true);
    if (!s)
        return;
    // A second choice of the arrow switches it off, except during a re-creation, where it is armed
    // again.
    if (s->selectionArrow && TemplatesIdle(task)) {
        ResetTool(task);
        return;
    }
    s->currentTool = -1;
    s->selectionArrow = true;
    ArmTool(task, true, true, true);
    RecordStatement(task, "VtMeasTool(MEAS_SELECT)");
}

// Returns to no tool and no arrow. ArmTool does the cleaning up, including pending fit points and
// the borrowed tool; nothing is broadcast.
void ResetTool(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s)
        return;
    s->currentTool = -1;
    s->selectionArrow = false;
    ArmTool(task, true, true, false);
}

// True when a reset would find nothing to undo: no tool, no arrow, no pending points, no borrowed
// tool and no rubber band. Without a state the answer is false.
bool ToolDisarmed(MeasurementTask& task)
{
    const ToolState* s = task.state(false);
    return s && s->currentTool < 0 && !s->selectionArrow && !s->selectionArmed && !s->fitPointsPending
        && s->collected.empty() && s->borrowedAoiTool < 0 && s->rubberBand == 0;
}

// A cheaper ResetTool for use after objects were added: it restyles just the objects behind the
// one with the id `lastBefore`, where ArmTool goes through the whole list. It relies on the older
// objects already having their no-tool styles.
void ResetToolAfter(MeasurementTask& task, long lastBefore)
{
    ToolState* s = task.state(false);
    CkGraphOverlay* overlay = ActiveOverlay(task, true);
    // A borrowed tool, a rubber band or collected fit points need the cleaning up that ArmTool
    // does, so these cases take the full reset.
    if (!s || !overlay || s->borrowedAoiTool >= 0 || s->rubberBand != 0
        || (s->fitPointsPending && !s->collected.empty())) {
        ResetTool(task);
        return;
    }
    // New objects are appended: from the end back to the last one before.
    const std::vector<CkGraphObj*>& objects = overlay->GetObjList();
    std::vector<CkGraphObj*> fresh;
    // With the ids 3, 7, 9, 12 and `lastBefore` 7 this collects 12 and 9 and stops at 7. When the
    // id is not in the list, the loop runs to the front and takes every object that is not a
    // label.
    for (size_t i = objects.size(); i-- > 0 && objects[i]->GetID() != lastBefore;)
        if (!objects[i]->IsCategory(CAT_LABEL))
            fresh.push_back(objects[i]);
    for (CkGraphObj* o : fresh)
        o->ModifyStyle(kStyleHitDelete, 0);
    // From here the fields get the values that ArmTool leaves behind when it is called without a
    // tool; a change to one of the two places has to be made in the other as well.
    s->currentTool = -1;
    s->selectionArrow = false;
    s->selectionArmed = false;
    s->collected.clear();
    overlay->SetToolUnknown();
    s->borrowedAoiTool = -1;
    s->fitPointsPending = false;
    s->promptShown = false;
    if (TemplatesIdle(task))
        ClosePrompt(task);
}

// Brings the overlay, the object styles and the prompt in line with `currentTool` and
// `selectionArrow`, which the caller sets first. `clear` drops unfinished work and sets styles and
// prompt anew; without it, collected points survive. `rearm` matters only when no tool is current,
// and `broadcast` announces the change through ownRequest.
void ArmTool(MeasurementTask& task, bool clear, bool rearm, bool broadcast)
{
    ToolState* state = task.state(false);
    if (!state)
        return;
    ToolState& s = *state;
    WindowToolChanged(task);
    CkGraphOverlay* overlay = ActiveOverlay(task, true);
    if (broadcast)
        ownRequest(task, REQ_VIEW_OP_BROADCAST, task.GetClientId());
    if (clear) {
        RemoveRubberBand(task);
        if (s.fitPointsPending) {
            MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
            // The ids are copied and the list is emptied before the first deletion, so the loop
            // does not depend on a list that other code may change while features are being
            // deleted.
            const std::vector<int> ids = s.collected;
            s.collected.clear();
            for (int id : ids)
                if (MeasurementFeature* f = document ? document->FindById(id) : nullptr)
                    DeleteFeature(task, *f, nullptr);
            s.fitPointsPending = false;
        }
        s.collected.clear();
    }
    // Runs before the overlay is tested, so the user's own outline is put back even when no
    // overlay is available.
    if (s.borrowedAoiTool >= 0 && s.borrowedAoiTool != s.currentTool)
        StopBorrowedAoiTool(task);
    if (!overlay)
        return;
    // The list is copied only after the pending fit points are deleted, so it does not keep
    // pointers to objects removed with them.
    const std::vector<CkGraphObj*> objects = overlay->GetObjList();
    MeasurementDocument* document = DocumentOf(task, overlay);
    if (s.currentTool < 0 && s.selectionArrow) {
        // The prompt is closed on the first arming only; arming the arrow again while it is active
        // leaves the prompt alone.
        if (!s.selectionArmed) {
            s.promptShown = false;
            if (TemplatesIdle(task))
                ClosePrompt(task);
        }
        for (CkGraphObj* o : objects) {
            if (o->IsCategory(CAT_LABEL))
                continue;
            // Shapes that stay in place lose the movable and resizable styles, the others gain
            // them. Both can be hit and deleted under the arrow.
            o->ModifyStyle(fixedShape(o->GetShape()) ? kStyleMovable : 0,
                (fixedShape(o->GetShape()) ? 0 : kStyleMovable) | kStyleHitDelete);
        }
        deselectAll(overlay);
        overlay->SetToolSelection();
        s.collected.clear();
        s.selectionArmed = true;
        return;
    }
    if (clear) {
        // Decides what the pointer can hit. For the distance each object that is not a label can
        // be hit, for angle and thickness just the objects of eligible features. Writing values
        // leaves the value texts as they are. Other tools take away hitting and deleting, so
        // existing objects do not get in the way of drawing.
        const int t = s.currentTool;
        for (CkGraphObj* o : objects) {
            if (o->IsCategory(CAT_LABEL))
                continue;
            if (t == kKindDistance) {
                o->ModifyStyle(0, GOS_HITTEST);
            } else if (t == kKindLineAngle || t == kKindHThickness || t == kKindVThickness || t == kKindCThickness) {
                if (document && EligibleForTool(t, FeatureOfObject(*document, o)))
                    o->ModifyStyle(0, GOS_HITTEST);
                else
                    o->ModifyStyle(kStyleHitDelete, 0);
            } else if (t == kKindWriteValues && o->GetShape() == kShapeValueText) {
            } else {
                o->ModifyStyle(kStyleHitDelete, 0);
            }
        }
    }
    s.selectionArmed = false;
    s.selectionArrow = false;
    if (s.currentTool < 0) {
        if (rearm) {
            overlay->SetToolUnknown();
            s.borrowedAoiTool = -1;
            s.fitPointsPending = false;
            s.promptShown = false;
            if (TemplatesIdle(task))
                ClosePrompt(task);
        }
        return;
    }
    // During a re-creation the prompt is marked as shown whatever the option says, although the
    // block below opens or closes a prompt only when the templates are idle.
    if (clear)
        s.promptShown = s.options.showPrompts || !TemplatesIdle(task);
    if (clear && TemplatesIdle(task)) {
        if (s.promptShown)
            ShowCreationPrompt(task, s.currentTool);
        else
            ClosePrompt(task);
    }
    switch (s.currentTool) {
    case kKindPoint:
        deselectAll(overlay);
        overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoint), 0);
        break;
    case kKindLine:
    case kKindAngle:
    case kKindPerpDistance:
        deselectAll(overlay);
        overlay->SetTool(RUNTIME_CLASS(CkGraphObjLine), 0);
        break;
    case kKindRect:
        overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
        break;
    case kKindCircle:
        overlay->SetTool(RUNTIME_CLASS(CkGraphObjCircle2Point), 0);
        break;
    case kKindBestFitLine:
    case kKindBestFitCircle:
    case kKindBestFitArc:
        deselectAll(overlay);
        overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoint), 3);
        // From now on the collected points count as unfinished work: the next call with `clear`
        // deletes their features if no fit has used them up.
        s.fitPointsPending = true;
        break;
    case kKindDistance:
    case kKindLineAngle:
    case kKindHThickness:
    case kKindVThickness:
    case kKindCThickness:
        // The objects are there to be picked as sources, so a click must not drag or resize them.
        if (clear)
            for (CkGraphObj* o : objects)
                if (!o->IsCategory(CAT_LABEL))
                    o->ModifyStyle(kStyleMovable, 0);
        overlay->SetToolSelection();
        break;
    case kKindWriteValues:
        overlay->SetToolUnknown();
        deselectAll(overlay);
        break;
    case kKindTrace:
    case kKindPolygon:
    case kKindSpotCount:
        // The overlay gets no drawing tool here, as the outline is drawn with the main program's
        // area-of-interest tool. OutlineRule later turns the finished outline into a feature.
        overlay->SetToolUnknown();
        StartBorrowedAoiTool(task, s.currentTool);
        break;
    default:
        break;
    }
}

// Takes over the main program's area-of-interest tool and remembers the outline the image had, for
// StopBorrowedAoiTool to put back. Asking again for the tool already borrowed changes nothing.
void StartBorrowedAoiTool(MeasurementTask& task, int tool)
{
    ToolState* s = task.state(false);
    if (!s || s->borrowedAoiTool == tool)
        return;
    const CORIMG image = pfx::ActiveImage(task.MainWindow());
    // The outline is saved on the first borrowing only. If the tool were switched while borrowed,
    // the points in the buffer would be the tool's own, and saving them would lose the user's.
    if (s->borrowedAoiTool < 0) {
        s->savedOutline = outlineOf(image);
        // Records that a buffer existed, not that it held points, so an outline that was empty is
        // also restored as empty.
        s->savedOutlineKept = hasOutlineBuffer(image);
    } else {
        ownRequest(task, REQ_AOI_TOOL, kAoiToolEnd);
    }
    ownRequest(task, REQ_AOI_TOOL, kAoiToolIrregular);
    emptyOutline(image);
    LONG mode = tool == kKindTrace ? 0 : 1;
    AoiIrregular(task.MainWindow(), nullptr, kAoiTraceMode, &mode);
    ownRequest(task, REQ_AOI_TOOL, kAoiToolSelect);
    // Set last and on a freshly fetched state, because the requests above can run code that
    // changes or removes the state.
    if (ToolState* after = task.state(false))
        after->borrowedAoiTool = tool;
}

void StopBorrowedAoiTool(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s || s->borrowedAoiTool < 0)
        return;
    ownRequest(task, REQ_AOI_TOOL, kAoiToolEnd);
    if (ToolState* after = task.state(false)) {
        // The tool has ended by now, so the saved points can go back into the buffer, together
        // with trace mode 1. Without a former buffer there is nothing to restore, but the
        // borrowing ends all the same.
        if (after->savedOutlineKept) {
            restoreOutline(pfx::ActiveImage(task.MainWindow()), after->savedOutline);
            LONG mode = 1;
            AoiIrregular(task.MainWindow(), nullptr, kAoiTraceMode, &mode);
        }
        after->savedOutline.clear();
        after->savedOutlineKept = false;
        after->borrowedAoiTool = -1;
    }
}

MeasurementFeature* CreationRule(MeasurementTask& task, CkGraphObj* object, MeasurementFeature** fitPoint)
{
    // Cleared before the first return, so a caller can test it whatever the outcome.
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
    case kKindPerpDistance: {
        // CollectRule gathers the objects of tools that need several of them and may return null
        // while more are to come; only a finished feature is recorded.
        MeasurementFeature* made = CollectRule(task, object, fitPoint);
        // The angle's first line is made with the angle by the statements
        // of the angle.
        if (made && (tool != kKindAngle || made->kind == kKindAngle))
            recordFeature(task, made);
        return made;
    }
    case kKindLine:
        // A measured length is drawn without arrowheads, whatever line endings the new object came
        // with.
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
        // A temporary feature that serves to read the points and the closed flag from the object;
        // the document then makes the real one from them. A polygon is closed even when its object
        // does not say so.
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
        // A spot count has no number yet at this point. SpotCountFinish fills it in and calls
        // AfterCreation itself once the outlines are attached.
        if (tool != kKindSpotCount) {
            recordFeature(task, feature);
            AfterCreation(task, feature);
        }
        return feature;
    }
    default:
        return nullptr;
    }
}

// Called when an object is selected. Under the arrow it marks the feature, under a deriving tool
// it makes the new feature as soon as two are chosen. The result says whether the selection was
// handled, which includes the cases where it is refused and undone.
bool SelectionRule(MeasurementTask& task, CkGraphObj* object)
{
    ToolState* s = task.state(false);
    CkGraphOverlay* overlay = object ? object->GetOwner() : nullptr;
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    if (!s || !document)
        return false;
    // A hidden object can belong to the overlay without being seen, so its selection is taken
    // back.
    if (!object->IsStyle(GOS_VISIBLE)) {
        overlay->Deselect(object);
        return true;
    }
    MeasurementFeature* feature = FeatureOfObject(*document, object);
    // While VtMeasGetHit waits, only a feature of the kind it asks for (any
    // with the code 100) counts.
    const bool waiting = s->waitId != 0 && s->hitFilter != -2;
    if (waiting && (!feature || !HitWanted(task, *feature))) {
        overlay->Deselect(object);
        return true;
    }
    if (s->currentTool < 0 && s->selectionArrow) {
        if (feature) {
            // The statement names the feature by its position in the document, so replaying it
            // relies on the same features existing in the same order.
            feature->selected = true;
            RecordStatement(task, "VtMeasTag(" + std::to_string(document->IndexOf(feature)) + ", 1)");
        }
    } else if (selectionTool(s->currentTool)) {
        if (!EligibleForTool(s->currentTool, feature)) {
            Beep();
            overlay->Deselect(object);
            return true;
        }
        feature->selected = true;
        const std::vector<MeasurementFeature*> chosen = selectedFeatures(task, overlay);
        if (chosen.size() == 2) {
            // CreateDerived takes its two sources from `collected`, which is filled here in the
            // order of selection. If no feature comes out, recordFeature gets null and writes
            // nothing.
            s->collected.clear();
            for (MeasurementFeature* f : chosen)
                s->collected.push_back(f->id);
            MeasurementFeature* made = CreateDerived(task, s->currentTool);
            recordFeature(task, made);
        }
    } else if (feature) {
        feature->selected = true;
    }
    // Answered at the end, after the selection has taken effect.
    if (waiting && feature)
        AnswerHit(task, document->IndexOf(feature));
    return true;
}

bool DeselectionRule(MeasurementTask& task, CkGraphObj* object)
{
    ToolState* s = task.state(false);
    CkGraphOverlay* overlay = object ? object->GetOwner() : nullptr;
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    if (!s || !document)
        return false;
    MeasurementFeature* feature = FeatureOfObject(*document, object);
    // An object without a feature has nothing to unmark, yet the event still counts as handled.
    if (!feature)
        return true;
    feature->selected = false;
    // Recorded only when no tool is current. Under a deriving tool the selection is a step towards
    // the result, and the result has its own statements.
    if (s->currentTool < 0)
        RecordStatement(task, "VtMeasTag(" + std::to_string(document->IndexOf(feature)) + ", 0)");
    return true;
}

// Called when the borrowed tool has finished an outline. Returns false when the current tool uses
// no outline, and true in the other cases, even if nothing could be made of it.
bool OutlineRule(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s)
        return false;
    const int tool = s->currentTool;
    if (tool == kKindSpotCount) {
        SpotCountFinish(task);
        return true;
    }
    if (tool != kKindTrace && tool != kKindPolygon)
        return false;
    const CORIMG image = pfx::ActiveImage(task.MainWindow());
    // A trace takes the irregular points as drawn, a polygon the outline of the resulting area.
    // Either way a copy is made before clearAoiTool, which would otherwise take the points away.
    const std::vector<POINT> points = tool == kKindTrace ? outlineOf(image) : aoiOutlineOf(task, image);
    CkGraphOverlay* overlay = ActiveOverlay(task, true);
    if (points.empty() || !overlay) {
        Beep();
        clearAoiTool(task);
        reselectAoiTool(task);
        return true;
    }
    clearAoiTool(task);
    auto* poly = static_cast<CkGraphObjPoly*>(overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 0, TRUE));
    if (!poly) {
        Warn(task, kTextOutOfMemory);
        reselectAoiTool(task);
        return true;
    }
    overlay->AddObj(poly);
    // Closed before its points complete it: the feature made at the
    // completion measures the area's whole perimeter.
    poly->SetConnect(tool == kKindPolygon ? TRUE : FALSE);
    poly->AddPointArray(points.data(), static_cast<int>(points.size()), FALSE);
    // The object's creation was told to the owner, which made the feature;
    // an overlay without a window to tell is served here.
    if (MeasurementDocument* document = DocumentOf(task, overlay); document && !FeatureOfObject(*document, poly))
        CreationRule(task, poly);
    // Creating the feature can run other code, so the tool is made ready again only if the state
    // still exists.
    if (task.state(false))
        reselectAoiTool(task);
    return true;
}

void SpotCountFinish(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s)
        return;
    const CORIMG image = pfx::ActiveImage(task.MainWindow());
    CkGraphOverlay* overlay = ActiveOverlay(task, true);
    // The outline the user drew becomes the image's area of interest, where
    // the spots' brightness is picked and the spots are counted.
    pfx::Request(task.MainWindow(), REQ_GET_AOI, 0);
    SpotRange range;
    SpotCountResult result;
    std::string why;
    // The steps stop at the first that fails: without an overlay nothing is picked, and without a
    // range nothing is counted. Finding no spot ends the same way as a failure, with a beep and
    // the tool ready again.
    const bool counted = overlay && PickSpotRange(image, range, &why) == 0
        && CountSpots(image, range, s->options.minimumSize, result, &why) == 0 && result.count > 0;
    // Comes after the count, which works within the area of interest, and before the objects are
    // drawn.
    clearAoiTool(task);
    if (!counted) {
        Beep();
        reselectAoiTool(task);
        return;
    }
    auto* box = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 26, TRUE);
    if (!box) {
        Warn(task, kTextOutOfMemory);
        reselectAoiTool(task);
        return;
    }
    overlay->AddObj(box);
    // The box is placed by its upper left corner and then stretched to the lower right one, so it
    // spans the rectangle CountSpots gathered around the outlines.
    box->MoveObjTo(CPoint(result.left, result.top), FALSE, FALSE);
    box->MoveHandleTo(5, CPoint(result.right, result.bottom), FALSE, FALSE);
    box->CreationDone(TRUE);
    MeasurementDocument* document = DocumentOf(task, overlay);
    MeasurementFeature* feature = document ? FeatureOfObject(*document, box) : nullptr;
    // The feature may already have been made when the box reported its completion; calling the
    // rule again without this test would make a second one.
    if (!feature)
        feature = CreationRule(task, box);
    if (feature) {
        // The box marks where the counted spots lie, so it must not be moved away from them.
        box->ModifyStyle(kStyleMovable, 0);
        for (const std::vector<Point>& outline : result.outlines) {
            // A spot without outline points is not drawn, but it remains part of `result.count`.
            // The same holds for the spots left over when creating an object fails.
            if (outline.empty())
                continue;
            auto* spot = static_cast<CkGraphObjPoly*>(overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 5, TRUE));
            if (!spot)
                break;
            std::vector<POINT> vertices;
            for (const Point& p : outline)
                vertices.push_back({p.x, p.y});
            // A spot's outline is part of the count: no label of its own, not
            // picked, moved or told about, but drawn.
            spot->ModifyStyle(GOS_DEFAULT | GOS_LABEL_MASK, GOS_VISIBLE);
            // The link runs both ways: the object carries the feature's id, and the feature lists
            // the ids of its spot objects.
            spot->SetUserData(static_cast<DWORD>(feature->id));
            overlay->AddObj(spot);
            spot->MoveObjTo(CPoint(vertices[0].x, vertices[0].y), FALSE, FALSE);
            spot->AddPointArray(vertices.data(), static_cast<int>(vertices.size()), FALSE);
            spot->SetConnect(TRUE);
            spot->CreationDone(TRUE);
            feature->spotObjectIds.push_back(spot->GetID());
        }
        // Set before Recalculate, so the values are worked out with the count in place. It is the
        // library's count, not the number of outlines drawn.
        feature->spotCount = result.count;
        feature->Recalculate(true);
        AfterCreation(task, feature);
    }
    if (task.state(false))
        reselectAoiTool(task);
}

// Completes a new feature: ties it to its object, works out its values, chooses the value to show,
// updates the label and, when automatic adding is on, appends a table row. `type` selects the
// tool's preferred measure and may be negative for none.
void AddFeature(MeasurementTask& task, MeasurementFeature& feature, CkGraphObj* object, int type, bool noAutoAdd)
{
    ToolState* s = task.state(false);
    bool sameGeometry = false;
    if (object) {
        BindObject(object, feature);
        // The points are kept for comparison because CopyObjectPoints overwrites them with what
        // the object holds now.
        const std::vector<Point> before = feature.points;
        const bool closedBefore = feature.closed;
        CopyObjectPoints(object, feature);
        sameGeometry = feature.points == before && feature.closed == closedBefore;
    }
    // The values of a plain feature come from its points alone: worked out
    // from the same points (it was just made of its object's), they are
    // not worked out again.
    const bool plain = feature.sources.empty()
        && (feature.kind == kKindPoint || feature.kind == kKindLine || feature.kind == kKindRect
            || feature.kind == kKindCircle || feature.kind == kKindTrace || feature.kind == kKindPolygon);
    if (!plain || !feature.computed || !sameGeometry)
        feature.Recalculate(true);
    // The range test comes before the index, so an unknown type gives -1. A measure the feature's
    // kind does not have is ignored too, and the feature keeps the data code it had.
    const int wanted = s && type >= 0 && type < kKindCount ? s->currentMeasures[static_cast<size_t>(type)] : -1;
    if (wanted >= 0 && KindHasValue(feature.kind, wanted))
        feature.SetDataCode(wanted);
    // Follows the choice of data code, so the label shows the chosen value.
    feature.UpdateLabel(true);
    CkGraphOverlay* overlay = object ? object->GetOwner() : nullptr;
    if (overlay) {
        ApplyDisplaySettings(task, overlay, object);
        ShowFeatureLabel(task, overlay, feature);
        // The new object is not left selected; otherwise it could count as a source for the next
        // derived feature.
        if (overlay->IsSelected(object))
            overlay->Deselect(object);
    }
    if (!noAutoAdd && s && s->autoAdd) {
        // The row refers to its feature by document and id, and takes the data code settled above.
        MeasurementRow row;
        row.document = feature.document;
        row.featureId = feature.id;
        row.code = feature.dataCode;
        row.entry = NewEntry(feature, row.code, s->options); // nominal and default tolerances of a new entry
        task.rows.push_back(row);
    }
    WindowFeatureAdded(task, feature);
}

// Writes the macro statements that make a feature again: its points as text, then one VtMeasAdd.
// The result is empty when the kind has no code or when its sources are incomplete, so no half
// statement is recorded.
std::vector<std::string> FeatureStatements(const MeasurementDocument& document, const MeasurementFeature& feature)
{
    // The VtMeasAdd code of each kind a mouse tool makes, and whether it
    // takes its sources' indexes.
    int code = -1;
    bool fromSources = false;
    std::vector<Point> points;
    switch (feature.kind) {
    case kKindPoint:
        code = 20;
        break;
    case kKindLine:
        code = 4;
        break;
    case kKindRect:
        code = 21;
        break;
    case kKindCircle:
        code = 22;
        break;
    case kKindTrace:
        code = 7;
        break;
    case kKindPolygon:
        code = 5;
        break;
    case kKindBestFitLine:
        code = 23;
        break;
    case kKindBestFitCircle:
        code = 24;
        break;
    case kKindBestFitArc:
        code = 25;
        break;
    case kKindDistance:
        code = 26, fromSources = true;
        break;
    case kKindLineAngle:
        code = 6, fromSources = true;
        break;
    case kKindHThickness:
        code = 28, fromSources = true;
        break;
    case kKindVThickness:
        code = 29, fromSources = true;
        break;
    case kKindCThickness:
        code = 30, fromSources = true;
        break;
    case kKindAngle:
        code = 27;
        break;
    // Kinds without a VtMeasAdd code, such as the spot count and the perpendicular distance, end
    // here and leave no statements.
    default:
        return {};
    }
    if (fromSources) {
        // Here a point does not hold a position: x is the source's index in the document and y is
        // 0. A distance between the features 2 and 5 becomes VtListPts(Pts(0), "2 0 5 0") and
        // VtMeasAdd(MEAS_DIST, 2, Pts(0)).
        for (size_t i = 0; i < 2; ++i) {
            const MeasurementFeature* parent = feature.SourceAt(static_cast<int>(i));
            const int index = parent ? document.IndexOf(parent) : -1;
            if (index < 0)
                return {};
            points.push_back({index, 0});
        }
    } else if (feature.kind == kKindBestFitLine || feature.kind == kKindBestFitCircle
        || feature.kind == kKindBestFitArc) {
        // A fitted feature is described by the points it was fitted to, one from each source, and
        // not by the resulting line, circle or arc.
        for (const MeasurementFeature* fitPoint : feature.sources)
            if (fitPoint && !fitPoint->points.empty())
                points.push_back(fitPoint->points.front());
    } else if (feature.kind == kKindAngle) {
        // The two lines it was drawn with, each by its two ends.
        for (const MeasurementFeature* line : feature.sources)
            if (line && line->points.size() >= 2)
                points.insert(points.end(), line->points.begin(), line->points.begin() + 2);
        // Both lines must supply their two ends; with one of them gone the angle cannot be
        // described.
        if (points.size() != 4)
            return {};
    } else {
        points = feature.points;
    }
    if (points.empty())
        return {};
    std::vector<std::string> lines;
    constexpr size_t kPerLine = 10;
    // The points are split so that no statement grows too long: 23 points give one VtListPts with
    // 10 pairs and two VtMorePts with 10 and 3, followed by a VtMeasAdd that names all 23.
    for (size_t first = 0; first < points.size(); first += kPerLine) {
        std::string pairs;
        for (size_t i = first; i < std::min(points.size(), first + kPerLine); ++i)
            pairs += (i == first ? "" : " ") + std::to_string(points[i].x) + " " + std::to_string(points[i].y);
        lines.push_back(first == 0 ? "VtListPts(Pts(0), \"" + pairs + "\")" : "VtMorePts(\"" + pairs + "\")");
    }
    lines.push_back(std::string("VtMeasAdd(") + addConstant(code) + ", " + std::to_string(points.size()) + ", Pts(0))");
    return lines;
}

} // namespace vtmsur
