// The VtMeas macro commands: each acts on the features of the active
// image through its overlay and the mouse tools (a feature a command adds
// is made as though drawn or selected), and on the tool's hidden state,
// and answers as the command table of the macro language says; every
// refusal is said on the error output in words.  Commands from a macro
// record nothing.  A bad index or an unsuitable source stops at the
// command's boundary with -7: no fault of the features ends the program.
//
// VtMeasGetHit and an interactive VtMeasLoad wait for the user in the
// program's nested message loop (a wait id from MSG_NEXT_UNIQUE_ID, the
// wait through MSG_MACRO_MESSAGE); AnswerHit, CancelHit and
// ReleaseMacroWait end it.
#include "iopage.h"
#include "measdialog.h"
#include "meastools.h"
#include "measpage.h"
#include "msrfilecmds.h"
#include "optionspage.h"
#include "outlinefiles.h"

#include "kspfx/macroargs.h"
#include "vtmcall32.h"
#include "vtmsur32_macro.h"

#include "vtproto/appmsg.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// Asked before a command waits for the user, since without a screen nobody could end the wait.
extern "C" int vtsysIsHeadless(void);

namespace vtmsur {

namespace {

// The refusals are negative so that commands which answer an index, such as VtMeasAdd and
// VtMeasGetHit, can use 0 and above for success.
constexpr LONG kUnknown = -5;
constexpr LONG kNoSet = -6;
constexpr LONG kBad = -7;
constexpr LONG kNoMemory = -8;
constexpr LONG kNoFeatures = -10;
constexpr LONG kCancelled = -12;

// Travels through hitType in the same int as the kinds, so no kind may have this number.
constexpr int kAnyKind = 100;
// Takes the place of a feature index in VtMeasDelete, which is why it is negative.
constexpr int kDeleteSelected = -2;

// Says the reason and hands back the answer in one step, so that a handler can refuse with a
// single return.
LONG refuse(const char* command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(command, code, why);
}

MeasurementTask& taskOf()
{
    // beginCommand made the task and its state before any handler runs.
    return *tool().task(true);
}

// The reference holds only while the state lives. After a wait for the user or after the tool is
// put away, the state has to be fetched again through the task and tested for null.
ToolState& stateOf()
{
    return *taskOf().state(true);
}

// One command served: the macro mark set while it runs, and a fault of the
// features answered at the boundary.
template<typename Body> LONG serve(const char* command, Body&& body)
{
    // The body runs between setting and clearing the macro mark. Handlers may throw standard
    // exceptions freely: they end here as refusals, and the mark is cleared on that path too.
    ToolState& s = stateOf();
    s.macroRunning = true;
    // Copied at every command, so the handlers see the template mode as it stands at their start.
    s.templateMode = tool().templateMode();
    LONG answer = 0;
    try {
        answer = body();
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise turn a lack of
        // memory into -7.
        answer = refuse(command, kNoMemory, "there is no memory for the features");
    } catch (const std::exception& e) {
        answer = refuse(command, kBad, std::string("the features refuse the arguments: ") + e.what());
    }
    // The state is looked up again because the body may have removed it, as VtMeasShow 0 does; the
    // reference taken at the top would then dangle.
    if (ToolState* after = taskOf().state(false))
        after->macroRunning = false;
    return answer;
}

// A text into the output text of argument 2, cut to what it holds.
LONG outputText(const MacroCall& call, const std::string& text, const char* command)
{
    char* out = call.request && call.request->argCount > 2 ? MacroArgText(call.request, 2) : nullptr;
    if (!out)
        return refuse(command, kBad, "no output text is given");
    const LONG room = call.request->sizes[2];
    // The size counts the closing null: an output of 16 bytes receives at most 15 bytes of text.
    const size_t n = room > 0 ? std::min(text.size(), static_cast<size_t>(room) - 1) : text.size();
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return 0;
}

LONG outputShort(const MacroCall& call, int value, const char* command)
{
    // The output is 16 bits wide, so what is passed here has to lie within -32768 to 32767.
    const int16_t v = static_cast<int16_t>(value);
    return pfx::WriteArgOutput(call, 2, &v, sizeof v, command) ? 0 : kBad;
}

LONG noWindow(const char* command)
{
    return refuse(command, kNoWindow, "the measurement tool window is not shown");
}

// The document of the active image, -6 said when there is none.
MeasurementDocument* currentSet(const char* command, bool create = false)
{
    // A null result has already been explained on the error output. The caller only returns -6;
    // refusing again would report the same thing twice.
    MeasurementDocument* d = taskOf().activeDocument(create);
    if (!d)
        refuse(command, kNoSet,
            create ? "no measurement document can be made for the active image"
                   : "the active image has no measurements");
    return d;
}

// Indexes count from 0: an image with 3 features takes 0 to 2. As with currentSet, the refusal is
// already said when null comes back, and the caller just returns -7.
MeasurementFeature* featureAt(MeasurementDocument& d, int index, const char* command)
{
    MeasurementFeature* f = d.FeatureAt(index);
    if (!f)
        refuse(command, kBad,
            "there is no feature " + std::to_string(index) + " (the image has " + std::to_string(d.Count()) + ")");
    return f;
}

// Rows of the table keep the id and not the index, because an index shifts when an earlier feature
// is deleted.
MeasurementFeature* featureById(MeasurementDocument& d, int id)
{
    for (int i = 0; i < d.Count(); ++i)
        if (d.FeatureAt(i)->id == id)
            return d.FeatureAt(i);
    return nullptr;
}

// Rows whose feature went with a deletion leave the table too.
void dropOrphanRows(MeasurementTask& t)
{
    // Has to run after the deletion, as it looks each feature up in its document. A row without a
    // document is dropped before the pointer would be followed.
    std::erase_if(
        t.rows, [](const MeasurementRow& r) { return !r.document || !featureById(*r.document, r.featureId); });
}

// The tool of a VtMeasTool code (FeatureType), -1 for a code no tool has.
int toolOfCode(int code)
{
    // The kinds singled out exist as features but cannot be chosen as a tool. For the others the
    // kind number doubles as the tool number that SelectTool takes.
    const int kind = KindOfMacroConstant(code);
    if (kind < 0 || kind == kKindBestFitPoint || kind == kKindReferenceLine || kind == kKindPerpPoint
        || kind == kKindDistanceLine)
        return -1;
    return kind;
}

// ---- VtMeasAdd ----

struct AddKind {
    // The number the macro passes. It differs from kind, the tool's own number, which sets
    // currentTool and indexes currentMeasures.
    int code;
    int kind;
    int minCount; // points (or feature indexes) it takes
    int maxCount;
    // When set, the x of each pair in the point list is a feature index and the y is not used.
    bool fromFeatures;
};

// The codes of VtMeasAdd.  The best-fit line takes 2 to 1000 points (its
// fit-point limit), the arc 3 to 20, the circle exactly 3.
constexpr AddKind kAddKinds[] = {
    {20, kKindPoint, 1, 1, false},
    {4, kKindLine, 2, 2, false},
    {21, kKindRect, 2, 2, false},
    {22, kKindCircle, 2, 2, false},
    {7, kKindTrace, 2, 0x7FFFFFFF, false},
    {5, kKindPolygon, 2, 0x7FFFFFFF, false},
    {23, kKindBestFitLine, 2, 1000, false},
    {24, kKindBestFitCircle, 3, 3, false},
    {25, kKindBestFitArc, 3, 20, false},
    {26, kKindDistance, 2, 2, true},
    {6, kKindLineAngle, 2, 2, true},
    {27, kKindAngle, 3, 4, false},
    {28, kKindHThickness, 2, 2, true},
    {29, kKindVThickness, 2, 2, true},
    {30, kKindCThickness, 2, 2, true},
};

// A distance counts as a line here, so it can serve as a side of an angle or as the start of a
// thickness.
bool lineSource(const MeasurementFeature& f)
{
    return f.kind == kKindLine || f.kind == kKindBestFitLine || f.kind == kKindDistance;
}

// The callers pass shape 3 for the points of a fit and 0 for a point that is a feature of its own.
CkGraphObj* pointObject(CkGraphOverlay& overlay, Point at, int shape)
{
    return MakePlacedObject(overlay, RUNTIME_CLASS(CkGraphObjPoint), shape,
        [&](CkGraphObj& o) { o.MoveObjTo(CPoint(at.x, at.y), FALSE, FALSE); });
}

// The order matters: the rectangle is first placed at one corner, and then its handle 5 is pulled
// to the other, which gives it its size.
CkGraphObj* boxObject(CkGraphOverlay& overlay, Point from, Point to)
{
    return MakePlacedObject(overlay, RUNTIME_CLASS(CkGraphObjRect), 0, [&](CkGraphObj& o) {
        o.MoveObjTo(CPoint(from.x, from.y), FALSE, FALSE);
        o.MoveHandleTo(5, CPoint(to.x, to.y), FALSE, FALSE);
    });
}

// The objects a command drew: those that became no feature leave the
// overlay again (a refused creation leaves nothing on the image).
void removeUnbound(CkGraphOverlay& overlay, const MeasurementDocument& d, const std::vector<long>& ids)
{
    // The objects are looked up by id and not kept as pointers, because one may already have left
    // the overlay while the creation rule ran.
    for (const long id : ids)
        if (CkGraphObj* o = overlay.GetObjectA(id); o && !FeatureOfObject(d, o))
            overlay.RemoveObj(o);
}

// Arguments are checked before the image is touched. Then the kind's tool is made current, the
// feature is built through the same rules as a drawn one, the tool is reset, and the index of the
// new feature is the answer.
LONG addFeature(const MacroCall& call)
{
    const char* command = "VtMeasAdd";
    const int code = MacroArg16(call, 0);
    const int32_t count = MacroArg32(call, 1);
    const AddKind* k
        = std::find_if(std::begin(kAddKinds), std::end(kAddKinds), [&](const AddKind& a) { return a.code == code; });
    if (k == std::end(kAddKinds))
        return refuse(command, kUnknown, "the kind " + std::to_string(code) + " makes no feature");
    // Code 25 with 2 points, for example, is refused with "takes 3 to 20 points, not 2".
    if (count < k->minCount || count > k->maxCount)
        return refuse(command, kBad,
            "the kind " + std::to_string(code) + " takes "
                + (k->minCount == k->maxCount ? std::to_string(k->minCount)
                                              : std::to_string(k->minCount) + " to " + std::to_string(k->maxCount))
                + " points, not " + std::to_string(count));
    // The argument slot carries the address of the macro's array of 32-bit integers, read as x and
    // y in turn.
    const auto* raw = call.request && call.request->argCount > 2
        ? reinterpret_cast<const int32_t*>(call.request->values[2])
        : nullptr;
    const LONG room = call.request && call.request->argCount > 2 ? call.request->sizes[2] : 0;
    // The size is in bytes and a point takes 8: for 3 points 24 bytes are enough, while 20 bytes
    // hold only 2 and are refused. Feature indexes are passed as pairs too and need the same room.
    if (!raw || (room > 0 && room / 8 < count))
        return refuse(command, kBad, "the point list holds fewer than " + std::to_string(count) + " points");
    std::vector<Point> p(static_cast<size_t>(count));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = {raw[2 * i], raw[2 * i + 1]};

    MeasurementTask& t = taskOf();
    // The image's calibration is read before the features measure.
    t.activeDocument(true);
    // The document is taken from the overlay, so that the objects drawn below and the features
    // made of them belong to the same image.
    CkGraphOverlay* ov = ActiveOverlay(t, true);
    MeasurementDocument* d = ov ? DocumentOf(t, ov) : nullptr;
    if (!d)
        return refuse(command, kNoSet, "the active image cannot hold features");
    ToolState& s = stateOf();
    // With no tool armed before, only the objects this command makes need
    // the unarmed styles afterwards.
    const bool disarmed = ToolDisarmed(t);
    // Must be read before anything is drawn: ResetToolAfter uses it to tell this command's objects
    // from the earlier ones. An overlay without objects gives 0.
    const long lastBefore = ov->GetObjList().empty() ? 0 : ov->GetObjList().back()->GetID();
    MeasurementFeature* made = nullptr;
    if (k->fromFeatures) {
        // Both sources are found and checked before the state changes, so a refusal in this branch
        // leaves the current tool as it was.
        MeasurementFeature* a = featureAt(*d, p[0].x, command);
        if (!a)
            return kBad;
        MeasurementFeature* b = featureAt(*d, p[1].x, command);
        if (!b)
            return kBad;
        if (a == b)
            return refuse(command, kBad, "a feature cannot be measured against itself");
        if (k->kind == kKindLineAngle && (!lineSource(*a) || !lineSource(*b)))
            return refuse(command, kBad, "an angle takes two lines");
        if (k->kind == kKindCThickness && (IsPointLike(a->kind) || IsPointLike(b->kind)))
            return refuse(command, kBad, "a curved thickness takes no points");
        // Only the first source is restricted, so the order of the two indexes matters: a trace
        // and then a point is accepted, a point and then a trace is not.
        if ((k->kind == kKindHThickness || k->kind == kKindVThickness) && !(lineSource(*a) || a->kind == kKindTrace))
            return refuse(command, kBad, "a thickness starts from a line or a trace");
        s.currentTool = k->kind;
        // CreateDerived takes its sources from the state, as after two clicks of the user. The
        // list is emptied afterwards so that the next tool does not start with them.
        s.collected = {a->id, b->id};
        made = CreateDerived(t, k->kind);
        s.collected.clear();
    } else {
        // The tool of the kind becomes current with its measurement; each
        // object goes through the creation rule as though drawn with it.
        s.currentTool = k->kind;
        // Each kind keeps its own current measurement, and the creation rule is to see the one
        // that belongs to this tool.
        s.currentMeasure = s.currentMeasures[static_cast<size_t>(k->kind)];
        std::vector<long> drawn;
        const auto create = [&](CkGraphObj* object) -> MeasurementFeature* {
            if (!object)
                return nullptr;
            // Noted before the creation rule runs, because the rule may answer null and the object
            // must then still be found for removal.
            drawn.push_back(object->GetID());
            return CreationRule(t, object);
        };
        // The fit's point limit is set to the number given, so that the fit is completed by the
        // last point and not earlier or later: with 5 points for a line the limit becomes 5.
        if (k->kind == kKindBestFitLine || k->kind == kKindBestFitCircle || k->kind == kKindBestFitArc) {
            (k->kind == kKindBestFitLine            ? s.options.linePoints
                    : k->kind == kKindBestFitCircle ? s.options.circlePoints
                                                    : s.options.arcPoints)
                = count;
            // Points the user had collected for a fit of his own would otherwise count towards
            // this one.
            s.collected.clear();
            s.savedMeasure = -1;
            s.fitPointsPending = true;
            // Each point goes through the rule separately and overwrites the result, so the answer
            // to the last point decides whether a feature was made.
            for (const Point& q : p)
                made = create(pointObject(*ov, q, 3));
        } else if (k->kind == kKindAngle) {
            // With 3 points the middle one is the shared vertex: the sides are p0-p1 and p1-p2.
            // With 4 they are p0-p1 and p2-p3. The first side alone makes no angle, so its result
            // is not kept.
            s.collected.clear();
            create(PlacedSegment(*ov, RUNTIME_CLASS(CkGraphObjLine), p[0], p[1]));
            made = create(
                PlacedSegment(*ov, RUNTIME_CLASS(CkGraphObjLine), count == 3 ? p[1] : p[2], count == 3 ? p[2] : p[3]));
        } else if (k->kind == kKindPoint) {
            made = create(pointObject(*ov, p[0], 0));
        } else if (k->kind == kKindLine) {
            made = create(PlacedSegment(*ov, RUNTIME_CLASS(CkGraphObjLine), p[0], p[1]));
        } else if (k->kind == kKindRect) {
            made = create(boxObject(*ov, p[0], p[1]));
        } else if (k->kind == kKindCircle) {
            // Centred at the midpoint (integer halves), the rim handle
            // straight above or below it at the first point's height.
            const Point c {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
            // The points (10, 20) and (50, 60) give the centre (30, 40) and the rim point (30,
            // 20), hence a radius of 20: half the height of the box, whatever its width.
            made = create(PlacedSegment(*ov, RUNTIME_CLASS(CkGraphObjCircle2Point), c, {c.x, p[0].y}));
        } else {
            made = create(PlacedPolyline(*ov, p, k->kind == kKindPolygon));
        }
        // Done before the tool is reset, while the list of drawn ids is at hand. Objects that did
        // become features are spared.
        if (!made)
            removeUnbound(*ov, *d, drawn);
    }
    // The tool goes as with VtMeasTool(-1): collected fit points that made
    // no fit go with it.
    if (disarmed)
        ResetToolAfter(t, lastBefore);
    else
        ResetTool(t);
    // Resetting the tool can take features away, so the pointer is not followed but looked up in
    // the document first. The index is then taken from the list as it stands after the reset.
    if (!made || d->IndexOf(made) < 0)
        return refuse(command, kNoFeatures, "no feature could be made of the points");
    // The statistics are computed where they are read: each feature added
    // is not a pass over all the others.
    return d->IndexOf(made);
}

// The indexes of the features whose objects are selected on the overlay,
// in list order.
std::vector<int16_t> selectedFeatures(CkGraphOverlay& ov, const MeasurementDocument& d)
{
    std::vector<int16_t> selected;
    for (int i = 0; i < d.Count(); ++i) {
        const MeasurementFeature& f = *d.FeatureAt(i);
        // A feature can have two drawing objects. The first selected one is enough, and the break
        // keeps the index from being listed twice when both are selected.
        for (int which = 0; which < 2; ++which)
            if (CkGraphObj* o = ObjectOfFeature(&ov, f, which); o && ov.IsSelected(o)) {
                selected.push_back(static_cast<int16_t>(i));
                break;
            }
    }
    return selected;
}

// The display settings onto every feature of every image the tool drew on.
void applyDisplayToAllImages(MeasurementTask& t)
{
    // Goes through the overlays the task knows and not just the active image, because the font
    // settings are shared by all of them. An image without a document is passed over.
    for (const auto& [image, ov] : t.overlays) {
        MeasurementDocument* d = t.documentOf(image);
        if (!d)
            continue;
        for (int i = 0; i < d->Count(); ++i) {
            MeasurementFeature& f = *d->FeatureAt(i);
            for (int which = 0; which < 2; ++which)
                if (CkGraphObj* o = ObjectOfFeature(ov, f, which))
                    ApplyDisplaySettings(t, ov, o);
            // Once per feature, after both of its objects have the new settings.
            ShowFeatureLabel(t, ov, f);
        }
    }
}

// ---- Waiting for the user ----

// A new wait id of the program, kept as the state's; 0 when the program
// offers none.
int16_t TakeWaitId(MeasurementTask& t)
{
    // The id is cut to 16 bits, the width in which the state keeps it; EndWait widens it again.
    const auto id = static_cast<int16_t>(SendMessage(t.MainWindow(), MSG_NEXT_UNIQUE_ID, 0, 0));
    ToolState* s = t.state(false);
    if (!s || id == 0)
        return 0;
    // Kept so that EndWait can send back exactly this id; a nonzero waitId also marks that a wait
    // is under way.
    s->waitId = id;
    return id;
}

// Waits in the program's nested message loop until the wait id taken
// (TakeWaitId, taken here when there is none) is sent back (EndWait).
// False when the program offers no wait.
bool WaitForUser(MeasurementTask& t)
{
    // VtMeasGetHit takes its id beforehand because the dialog needs it, while VtMeasLoad leaves
    // that to this function. An id already taken is used and not replaced.
    const ToolState* s = t.state(false);
    if (!s || (s->waitId == 0 && TakeWaitId(t) == 0))
        return false;
    // The call returns only when the wait is over: the program handles the user's input inside it,
    // so anything read from the state earlier may be out of date.
    SendMessage(t.MainWindow(), MSG_MACRO_MESSAGE, 2, 0);
    // The state may have gone while the user worked (the tools closed).
    if (ToolState* after = t.state(false))
        after->waitId = 0;
    return true;
}

void EndWait(MeasurementTask& t)
{
    // Does nothing without a wait, so the callers need not know whether one is under way.
    ToolState* s = t.state(false);
    if (!s || s->waitId == 0)
        return;
    // Wait ids are negative: sign-extended, the message ends the wait.
    const auto id = static_cast<WPARAM>(static_cast<LONG_PTR>(s->waitId));
    // Cleared before the message is sent, so that a second call made while it is handled finds no
    // wait to end.
    s->waitId = 0;
    SendMessage(t.MainWindow(), MSG_MACRO_MESSAGE, id, 0);
}

// ---- VtMeasGetHit: the dialog that asks the user to click a feature ----

constexpr int kHitDialog = 183;
// Ties the text field of the template to hitDialogProc, which puts the macro's prompt there.
constexpr int kHitPrompt = 2017;

const VtDlgItem kHitItems[] = {
    {kHitPrompt, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 7, 146, 30},
    {IDCANCEL, "BUTTON", "取り消し", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 52, 42, 56, 14},
};
// The 2 is the number of entries in kHitItems and has to change with it.
const VtDlgTemplate kHitTemplate = {nullptr, kHitDialog, "図形を選択", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 160,
    62, kHitItems, 2, "MS UI Gothic", 9};

// Serves a modeless dialog whose only task is to cancel. A successful pick comes from a click on
// the image through AnswerHit and does not pass here.
INT_PTR CALLBACK hitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // lParam is the prompt handed over at creation. SetDlgItemText copies it, so the macro's
        // text need not outlive the call.
        SetDlgItemText(dialog, kHitPrompt, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDCANCEL)
            return FALSE;
        // The button and the closing of the window are the same cancel.
        [[fallthrough]];
    case WM_CLOSE: {
        MeasurementTask* t = tool().task(false);
        const ToolState* s = t ? t->state(false) : nullptr;
        if (s && s->waitId != 0) {
            CancelHit(*t);
        } else if (const auto id = static_cast<LONG_PTR>(GetWindowLongPtr(dialog, GWLP_USERDATA)); id != 0) {
            // The tool's state went while the user was asked (its last
            // image closed): the wait the dialog keeps ends all the same.
            SetWindowLongPtr(dialog, GWLP_USERDATA, 0);
            // The owner is the main window given at creation. The kept id is cleared first, so
            // closing the dialog twice does not send it twice.
            SendMessage(GetWindow(dialog, GW_OWNER), MSG_MACRO_MESSAGE, static_cast<WPARAM>(id), 0);
        }
        // The dialog is not destroyed here; serveVtMeasGetHit does that once its wait has
        // returned.
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The type of a VtMeasGetHit code (100: any), -1 for a code the tools
// do not have.
int hitType(int code)
{
    if (code == kAnyKind)
        return kAnyKind;
    // MEAS_NOTOOL is a valid code for VtMeasTool but names no kind of feature, so it is turned
    // away before the lookup.
    return code == MEAS_NOTOOL ? -1 : toolOfCode(code);
}

// ---- VtMeasGet ----

// The statistics of measurement `m` as VtMeasGet 103 gives them: minimum
// and the index of the feature that holds it, maximum and its feature's
// index, range, mean, deviation, sum, samples.
LONG statistics(const MacroCall& call, MeasurementDocument& d, int selector)
{
    // Zero and below is the negated number of the measurement: -3 picks measurement 3, and -15 is
    // the last of the 16. The codes 4, 5 and 6 choose length, area and angle directly, and other
    // numbers are refused.
    int m = -1;
    if (selector <= 0 && selector >= -15)
        m = -selector;
    else if (selector == 4)
        m = MDATA_LEN;
    else if (selector == 5)
        m = MDATA_AREA;
    else if (selector == 6)
        m = MDATA_ANGLE;
    if (m < 0)
        return refuse("VtMeasGet", kBad, "the statistics of " + std::to_string(selector) + " are not kept");
    d.ComputeStatistics();
    const MeasurementStatistics& st = d.Statistics();
    const size_t i = static_cast<size_t>(m);
    // Fixed order of nine floats, with the feature indexes converted as well; the macro's array
    // needs 36 bytes.
    const float nine[9]
        = {static_cast<float>(st.minimum[i]), static_cast<float>(st.minimumIndex[i]), static_cast<float>(st.maximum[i]),
            static_cast<float>(st.maximumIndex[i]), static_cast<float>(st.range[i]), static_cast<float>(st.mean[i]),
            static_cast<float>(st.sd[i]), static_cast<float>(st.sum[i]), static_cast<float>(st.samples[i])};
    return pfx::WriteArgOutput(call, 2, nine, sizeof nine, "VtMeasGet") ? 0 : kBad;
}

LONG getCommand(const MacroCall& call)
{
    const char* command = "VtMeasGet";
    const int what = MacroArg16(call, 0);
    const int index = MacroArg32(call, 1);
    ToolState& s = stateOf();
    // Settings, like the font face below, belong to the tool and are answered before a document is
    // asked for, so they can be read on an image without measurements. The number is the attribute
    // plus 1000: 1050 reads attribute 50.
    if (what >= 1000) {
        const int code = what - 1000;
        int value = 0;
        // The branch is empty because the call has already filled in the value. The attributes
        // tested after it are kept in the state and not in the options.
        if (GetMeasurementAttribute(s.options, code, value)) {
        } else if (code == 50) {
            value = s.displayFeatures ? 1 : 0;
        } else if (code == 54) {
            value = s.fontHeight;
        } else if (code == 55) {
            value = s.fontWeight;
        } else {
            return refuse(command, kBad, "the setting " + std::to_string(what) + " is not kept");
        }
        return outputShort(call, value, command);
    }
    if (what == 301) {
        return outputText(call, s.fontFace, command);
    }
    MeasurementDocument* d = currentSet(command);
    if (!d)
        return kNoSet;
    MeasurementTask& t = taskOf();
    switch (what) {
    case 1:
        return outputShort(call, d->Count(), command);
    case 100:
    case 101:
    case 102:
    case 104:
    case 106:
    case 200:
    case 201: {
        // These items all speak of one feature, so the index is checked once for the group.
        const MeasurementFeature* f = featureAt(*d, index, command);
        if (!f)
            return kBad;
        if (what == 100)
            return outputShort(call, static_cast<int>(f->points.size()), command);
        if (what == 106)
            return outputShort(call, KindMacroConstant(f->kind), command);
        if (what == 102) {
            std::vector<int32_t> xy;
            for (const Point& q : f->points) {
                xy.push_back(q.x);
                xy.push_back(q.y);
            }
            // A feature without points is answered with 0 and leaves the macro's array as it was.
            if (xy.empty())
                return 0;
            return pfx::WriteArgOutput(call, 2, xy.data(), xy.size() * sizeof(int32_t), command) ? 0 : kBad;
        }
        if (what == 200) {
            return outputText(call, f->name, command);
        }
        if (what == 101) {
            // The box around the points of the feature's drawing object.
            if (f->points.empty())
                return refuse(command, kBad, "feature " + std::to_string(index) + " has no points");
            // Starts from the first point and not from zeros, which would pull the box to the
            // image's origin: (5, 9) and (2, 12) give 2, 9, 5, 12.
            int32_t box[4] = {f->points[0].x, f->points[0].y, f->points[0].x, f->points[0].y};
            for (const Point& q : f->points) {
                box[0] = std::min<int32_t>(box[0], q.x);
                box[1] = std::min<int32_t>(box[1], q.y);
                box[2] = std::max<int32_t>(box[2], q.x);
                box[3] = std::max<int32_t>(box[3], q.y);
            }
            return pfx::WriteArgOutput(call, 2, box, sizeof box, command) ? 0 : kBad;
        }
        if (what == 104) {
            // A distance: centre, minimum and maximum distance; a thickness:
            // its mean, minimum and maximum; any other kind: length, area
            // and angle.
            const bool thickness
                = f->kind == kKindHThickness || f->kind == kKindVThickness || f->kind == kKindCThickness;
            std::array<int, 3> codes {MDATA_LEN, MDATA_AREA, MDATA_ANGLE};
            if (f->kind == kKindDistance)
                codes = {MDATA_CTRDIST, MDATA_MINDIST, MDATA_MAXDIST};
            else if (thickness)
                codes = {MDATA_AVGDIST, MDATA_MINDIST, MDATA_MAXDIST};
            float three[3];
            for (size_t k = 0; k < 3; ++k)
                three[k] = static_cast<float>(f->values[static_cast<size_t>(codes[k])]);
            return pfx::WriteArgOutput(call, 2, three, sizeof three, command) ? 0 : kBad;
        }
        // 201: the values, as many as the output holds.
        float values[kValueCount];
        for (size_t i = 0; i < kValueCount; ++i)
            values[i] = static_cast<float>(f->values[i]);
        const LONG room = call.request->sizes[2];
        // Whole floats only: an output of 20 bytes receives the first five values, one of 22 bytes
        // the same five.
        const size_t n
            = room > 0 ? std::min<size_t>(kValueCount, static_cast<size_t>(room) / sizeof(float)) : kValueCount;
        return pfx::WriteArgOutput(call, 2, values, n * sizeof(float), command) ? 0 : kBad;
    }
    case 103:
        return statistics(call, *d, index);
    case 108:
        // Next and previous are plain arithmetic, and the feature itself is not looked up: item
        // 109 for index 0 answers -1, so the macro has to test the ends itself.
        return outputShort(call, index + 1, command);
    case 109:
        return outputShort(call, index - 1, command);
    case 202:
        // The entries of this image, read from the entries themselves.
        return outputShort(call, static_cast<int>(TableRowsOf(t, d).size()), command);
    case 203: {
        float five[5] = {};
        // The index counts the rows of this image, as item 202 does, and not those of the whole
        // table.
        if (!EntryValues(t, d, index, five))
            return refuse(command, kBad,
                "there is no measurement row " + std::to_string(index) + " (the image has "
                    + std::to_string(TableRowsOf(t, d).size()) + ")");
        return pfx::WriteArgOutput(call, 2, five, sizeof five, command) ? 0 : kBad;
    }
    case 204:
    case 205: {
        CkGraphOverlay* ov = ActiveOverlay(t, false);
        if (!ov)
            return refuse(command, kNoSet, "the active image has no features drawn");
        const std::vector<int16_t> all = selectedFeatures(*ov, *d);
        if (what == 204)
            return outputShort(call, static_cast<int>(all.size()), command);
        // For item 205 the index argument is the number of entries wanted. It is clamped to what
        // there is: with 3 selected, 10 gives 3 and -1 gives none. Item 204 tells the macro how
        // many to ask for.
        const std::vector<int16_t> selected(all.begin(), all.begin() + std::clamp<ptrdiff_t>(index, 0, all.size()));
        if (selected.empty())
            return 0;
        return pfx::WriteArgOutput(call, 2, selected.data(), selected.size() * sizeof(int16_t), command) ? 0 : kBad;
    }
    default:
        return refuse(command, kUnknown, "the item " + std::to_string(what) + " is not served");
    }
}

} // namespace

// ---- The tool's side of the commands ----

LONG MeasurementTool::beginCommand(const MacroCall& call)
{
    // The window and the progress come first, since the steps after it work with them. The
    // handlers rely on the task and state made here, which is why taskOf and stateOf follow their
    // pointers untested.
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    // Before anything is made or any argument is looked at.
    if (!pfx::ActiveWindow(call.mainWindow)) {
        return refuse(pfx::CommandName(vtmsur32::kMacroExecFunctionHandlers, call.command, "VTMSUR32"), kNoSet,
            "no image window is open");
    }
    MeasurementTask* t = task(true);
    if (!t || !t->state(true))
        return pfx::kMacroRefused;
    // Placed here so that the data collector learns of the measurements with the first command,
    // without the tool window being opened.
    registerCollector();
    return 0;
}

LONG MeasurementTool::unknownCommand(const MacroCall& call)
{
    return refuse("VTMSUR32", kUnknown, "command " + std::to_string(call.command) + " is not served");
}

} // namespace vtmsur

using namespace vtmsur;

LONG vtmsur32::serveVtMeasAttr(const MacroCall& call)
{
    return serve("VtMeasAttr", [&]() -> LONG {
        ToolState& s = stateOf();
        const int attribute = MacroArg16(call, 0);
        const int32_t value = MacroArg32(call, 1);
        if (attribute == 50) {
            // The flag is one for the tool, but only the active image is repainted at once.
            s.displayFeatures = value != 0;
            if (const HWND window = pfx::ActiveWindow(taskOf().MainWindow()))
                InvalidateRect(window, nullptr, TRUE);
            return 0;
        }
        // Kept in the state and not in the options, and applied to the features of all images,
        // whose labels change with the font.
        if (attribute == 54 || attribute == 55) {
            (attribute == 54 ? s.fontHeight : s.fontWeight) = value;
            applyDisplayToAllImages(taskOf());
            return 0;
        }
        const AttributeResult r = SetMeasurementAttribute(s.options, attribute, value);
        if (r.result != 0) {
            int low = 0, high = 0;
            // Tells the two causes of a refusal apart: an attribute without limits cannot be set
            // at all, while one with limits was given a value outside them.
            if (!AttributeLimits(attribute, low, high))
                return refuse("VtMeasAttr", kBad, "the attribute " + std::to_string(attribute) + " cannot be set");
            return refuse("VtMeasAttr", kBad,
                "the value " + std::to_string(value) + " is outside what attribute " + std::to_string(attribute)
                    + " takes (" + std::to_string(low) + " to " + std::to_string(high) + ")");
        }
        // The refresh part of the result carries what the change makes necessary, so the handler
        // needs no list of attributes of its own.
        ApplyOptionChange(taskOf(), r.refresh);
        return 0;
    });
}

LONG vtmsur32::serveVtMeasDelete(const MacroCall& call)
{
    return serve("VtMeasDelete", [&]() -> LONG {
        const char* command = "VtMeasDelete";
        const int which = MacroArg16(call, 0);
        MeasurementTask& t = taskOf();
        MeasurementDocument* d = currentSet(command);
        if (!d)
            return kNoSet;
        // An empty document is answered like a missing one, with -6, before the kind of deletion
        // is looked at.
        if (d->Count() == 0)
            return refuse(command, kNoSet, "the image has no features");
        CkGraphOverlay* ov = ActiveOverlay(t, false);
        if (which == MEAS_NOTOOL) {
            if (DeleteAll(t) == 0)
                return refuse(command, kBad, "no feature was deleted");
        } else if (which == kDeleteSelected) {
            // Tested ahead of the deletion so that an empty selection and a deletion without
            // effect are refused in different words.
            if (!ov || selectedFeatures(*ov, *d).empty())
                return refuse(command, kBad, "no feature is selected");
            if (DeleteSelected(t) == 0)
                return refuse(command, kBad, "no selected feature was deleted");
        } else {
            MeasurementFeature* f = featureAt(*d, which, command);
            if (!f)
                return kBad;
            DeleteFeature(t, *f, nullptr);
        }
        // Both steps need the final list: the rows are matched against the features still there,
        // and the statistics are computed without the deleted ones.
        dropOrphanRows(t);
        d->ComputeStatistics();
        return 0;
    });
}

LONG vtmsur32::serveVtMeasLoadOutline(const MacroCall& call)
{
    return serve("VtMeasLoadOutline", [&]() -> LONG {
        const char* command = "VtMeasLoadOutline";
        MeasurementTask& t = taskOf();
        std::string path = MacroArgInText(call, 0) ? MacroArgInText(call, 0) : "";
        // In template mode the user picks the file; a cancelled dialog is
        // no failure.
        if (stateOf().templateMode && !ChooseFeatureFile(t, false, path))
            return 0;
        // Stands after the file dialog, because in template mode the macro may leave the name
        // empty and let the user supply it.
        if (path.empty())
            return refuse(command, kBad, "no outline file is named");
        std::string why;
        switch (LoadOutlineFile(t, path, &why)) {
        case OutlineLoadResult::notOutline:
            return refuse(command, kBad, why);
        case OutlineLoadResult::empty:
            // Not a refusal: the macro goes on with 0, and the message alone tells that nothing
            // was added.
            std::fprintf(
                stderr, "Vistrel Prime: %s: %s holds no outlines: no feature was made\n", command, path.c_str());
            return 0;
        case OutlineLoadResult::loaded:
            break;
        }
        return 0;
    });
}

// Refused without serve(), as nothing of the tool's state is touched.
LONG vtmsur32::serveVtMeasMaximize(const MacroCall&)
{
    return refuse("VtMeasMaximize", kUnknown, "the tool window is not maximised by a macro");
}

LONG vtmsur32::serveVtMeasMinimize(const MacroCall&)
{
    return refuse("VtMeasMinimize", kUnknown, "the tool window is not minimised by a macro");
}

LONG vtmsur32::serveVtMeasMove(const MacroCall& call)
{
    return serve("VtMeasMove", [&]() -> LONG {
        const int32_t x = MacroArg32(call, 0), y = MacroArg32(call, 1);
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        // The bounds are inclusive, so x equal to the screen width still passes. They are checked
        // before the window is looked for: a bad position answers -7 even when no window is shown.
        if (x < -307 || x > width || y < 0 || y > height)
            return refuse("VtMeasMove", kBad,
                "(" + std::to_string(x) + ", " + std::to_string(y) + ") is outside -307.." + std::to_string(width)
                    + " x 0.." + std::to_string(height));
        MeasurementDialog* window = WindowOf(taskOf());
        if (!window)
            return noWindow("VtMeasMove");
        // The zero sizes are ignored because of SWP_NOSIZE; the window also keeps its place in the
        // stacking order and does not take the focus from the image.
        SetWindowPos(window->hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    });
}

// Accepted and answered with 0, without any effect on the window.
LONG vtmsur32::serveVtMeasRestore(const MacroCall&)
{
    return 0;
}

LONG vtmsur32::serveVtMeasSaveData(const MacroCall& call)
{
    return serve("VtMeasSaveData", [&]() -> LONG {
        const char* command = "VtMeasSaveData";
        // The flags are decoded into what to write and where to, and a bad combination is refused
        // before the image or a file is looked at.
        const SaveDataChoice choice = DecodeSaveDataFlags(MacroArg32(call, 1));
        if (!choice.valid)
            return refuse(command, kBad, choice.why);
        MeasurementTask& t = taskOf();
        if (!TableDocument(t))
            return refuse(command, kNoSet, "the active image has no measurements");
        const char* given = MacroArgInText(call, 0);
        std::string path = given ? given : "";
        // A file name is needed for these two destinations only; with the others the path argument
        // may be missing.
        const bool toFile = choice.destination == kOutFile || choice.destination == kOutAppend;
        // A template asks the user for the file.
        if (toFile && stateOf().templateMode) {
            MeasurementDialog* w = WindowOf(t);
            if (!ChooseTextFile(w ? w->hwnd() : t.MainWindow(), path, choice.destination == kOutAppend))
                return 0;
        }
        // Follows the dialog, which may have supplied the name the macro left out.
        if (toFile && path.empty())
            return refuse(command, kBad, "no file is named");
        const OutputOutcome o = SaveTableData(t, choice.kind, choice.destination, path);
        if (!o.ok)
            return refuse(command, kBad, o.why);
        return 0;
    });
}

LONG vtmsur32::serveVtMeasSaveOutline(const MacroCall& call)
{
    return serve("VtMeasSaveOutline", [&]() -> LONG {
        const char* command = "VtMeasSaveOutline";
        // Checked before the file dialog, so that the user is not asked for a name when there is
        // nothing to save.
        if (!currentSet(command))
            return kNoSet;
        MeasurementTask& t = taskOf();
        std::string path = MacroArgInText(call, 0) ? MacroArgInText(call, 0) : "";
        if (stateOf().templateMode && !ChooseFeatureFile(t, true, path))
            return 0;
        if (path.empty())
            return refuse(command, kBad, "no outline file is named");
        std::string why;
        if (SaveOutlineFile(t, path, &why) != OutlineSaveResult::written)
            return refuse(command, kBad, why);
        return 0;
    });
}

LONG vtmsur32::serveVtMeasShow(const MacroCall& call)
{
    return serve("VtMeasShow", [&]() -> LONG {
        const int code = MacroArg16(call, 0);
        MeasurementTask& t = taskOf();
        if (code == 0) {
            // The tool is put away: no tool, nothing selected, the window
            // and the state gone with their settings written back.
            t.OnShowTaskDlg(FALSE);
            return 0;
        }
        // Other codes are left to ShowCommand, whose answer becomes that of the command.
        return ShowCommand(t, code);
    });
}

LONG vtmsur32::serveVtMeasSize(const MacroCall& call)
{
    return serve("VtMeasSize", [&]() -> LONG {
        const int32_t w = MacroArg32(call, 0), h = MacroArg32(call, 1);
        // Both ends are allowed: 440 x 308 is the smallest window a macro can set.
        if (w < 440 || w > 10000 || h < 308 || h > 10000)
            return refuse("VtMeasSize", kBad,
                std::to_string(w) + " x " + std::to_string(h) + " is outside 440..10000 x 308..10000");
        MeasurementDialog* window = WindowOf(taskOf());
        if (!window)
            return noWindow("VtMeasSize");
        SetWindowPos(window->hwnd(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    });
}

LONG vtmsur32::serveVtMeasTag(const MacroCall& call)
{
    return serve("VtMeasTag", [&]() -> LONG {
        const int index = MacroArg16(call, 0);
        const bool on = MacroArg32(call, 1) != 0;
        MeasurementDocument* d = currentSet("VtMeasTag");
        if (!d)
            return kNoSet;
        // From here on a null feature means that the index was -1, for all features; a wrong index
        // has already returned.
        MeasurementFeature* f = index == -1 ? nullptr : featureAt(*d, index, "VtMeasTag");
        if (index != -1 && !f)
            return kBad;
        // The mark is kept in the document, and the overlay's selection is brought into line
        // below. Without an overlay the mark alone is set, and the command still answers 0.
        d->Select(index, on);
        CkGraphOverlay* ov = ActiveOverlay(taskOf(), false);
        if (!ov)
            return 0;
        if (index == -1 && !on) {
            // Loops over a copy, because Deselect changes the very list that GetSelList returns.
            for (CkGraphObj* o : std::vector<CkGraphObj*>(ov->GetSelList()))
                ov->Deselect(o);
        } else if (index == -1) {
            const int n = ov->GetObjCount(GO_NOLABELS);
            // The objects are collected first and selected afterwards, so that selecting cannot
            // disturb the walk by index. Labels are left out of the count and of the lookup alike,
            // which keeps the indexes matching.
            std::vector<CkGraphObj*> all;
            for (int i = 0; i < n; ++i)
                all.push_back(ov->GetObjectA(GO_NOLABELS, i));
            for (CkGraphObj* o : all)
                if (o && !ov->IsSelected(o))
                    ov->Select(o, TRUE);
        } else if (CkGraphObj* o = ObjectOfFeature(ov, *f)) {
            // Acts only on a difference, so tagging a feature twice leaves it selected.
            if (on && !ov->IsSelected(o))
                ov->Select(o, TRUE);
            else if (!on && ov->IsSelected(o))
                ov->Deselect(o);
        }
        return 0;
    });
}

LONG vtmsur32::serveVtMeasTool(const MacroCall& call)
{
    return serve("VtMeasTool", [&]() -> LONG {
        MeasurementTask& t = taskOf();
        const int code = MacroArg16(call, 0);
        // The two codes without a kind are dealt with first, since toolOfCode is meant for drawing
        // tools.
        if (code == MEAS_NOTOOL) {
            ResetTool(t);
            return 0;
        }
        if (code == MEAS_SELECT) {
            SelectArrow(t);
            return 0;
        }
        const int type = toolOfCode(code);
        if (type < 0)
            return refuse("VtMeasTool", kBad, "no tool has the code " + std::to_string(code));
        SelectTool(t, type);
        return 0;
    });
}

LONG vtmsur32::serveVtMeasGet(const MacroCall& call)
{
    return serve("VtMeasGet", [&] { return getCommand(call); });
}

LONG vtmsur32::serveVtMeasLoad(const MacroCall& call)
{
    return serve("VtMeasLoad", [&]() -> LONG {
        const int32_t mode = MacroArg32(call, 1);
        // Checked before a dialog can open, so that a wrong mode does not cost the user a choice
        // of file.
        if (mode != MLOAD_INTERACTIVE && mode != MLOAD_RELOAD)
            return refuse("VtMeasLoad", kBad, "the load mode " + std::to_string(mode) + " is not 1 or 2");
        MeasurementTask& t = taskOf();
        std::string path = MacroArgInText(call, 0) ? MacroArgInText(call, 0) : "";
        // In template mode the user chooses the file; a cancel is no failure.
        if (stateOf().templateMode) {
            int filter = 1;
            // In template mode the user's choice replaces the macro's path altogether; an empty
            // result means the dialog was cancelled.
            path = ChooseFileToLoad(t, filter);
            if (path.empty())
                return 0;
        }
        if (path.empty())
            return refuse("VtMeasLoad", kBad, "no file is named");
        // Makes sure that the error reported below stems from this load and not from an earlier
        // file.
        ClearFileError(t);
        if (!LoadMeasurementFile(t, path, mode)) {
            ReportFileError(t, kTextLoadFeatures);
            return refuse("VtMeasLoad", kBad, std::string(FileErrorText(LastFileError(t))) + ": " + path);
        }
        // Features left for the user to draw again: the command returns
        // when the last of them is made (ReleaseMacroWait).
        if (mode == MLOAD_INTERACTIVE && !TemplatesIdle(t)) {
            // Headless nobody draws them: the command does not wait.
            if (vtsysIsHeadless() && pfx::MacroRunning(t.MainWindow()))
                return refuse("VtMeasLoad", kNoWindow, "drawing the loaded features again needs the screen");
            // Comes back when the last feature is drawn or the tools are closed. No id is taken
            // beforehand, as no dialog has to keep it.
            WaitForUser(t);
        }
        return 0;
    });
}

LONG vtmsur32::serveVtMeasSave(const MacroCall& call)
{
    return serve("VtMeasSave", [&]() -> LONG {
        // The features to be saved must exist before the user is asked where to put them.
        if (!currentSet("VtMeasSave"))
            return kNoSet;
        MeasurementTask& t = taskOf();
        std::string path = MacroArgInText(call, 0) ? MacroArgInText(call, 0) : "";
        if (stateOf().templateMode) {
            int filter = 1;
            path = ChooseFileToSave(t, filter);
            if (path.empty())
                return 0;
        }
        if (path.empty())
            return refuse("VtMeasSave", kBad, "no file is named");
        // As with loading, the text of the refusal is read from the last file error, which must
        // not be an old one.
        ClearFileError(t);
        if (!SaveMeasurementFile(t, path)) {
            ReportFileError(t, kTextSaveFeatures);
            return refuse("VtMeasSave", kBad, std::string(FileErrorText(LastFileError(t))) + ": " + path);
        }
        return 0;
    });
}

LONG vtmsur32::serveVtMeasAddMeasure(const MacroCall& call)
{
    return serve("VtMeasAddMeasure", [&]() -> LONG {
        const char* command = "VtMeasAddMeasure";
        MeasurementDocument* d = currentSet(command);
        if (!d)
            return kNoSet;
        // The nominal value and the tolerances as given: the statement the
        // table records carries the tolerances themselves.
        MeasurementTask& t = taskOf();
        // Answers the new row's number, or a negative refusal; the command's name is passed along
        // so that a refusal can be said in its name.
        const int added = AddEntryWithValues(t, *d, MacroArg16(call, 0), MacroArg32(call, 1), MacroArgSingle(call, 2),
            MacroArgSingle(call, 3), MacroArgSingle(call, 4), command);
        // The page is there only while the window shows it. The row is recorded in either case,
        // and the page just redraws its table.
        if (added >= 0)
            if (MeasurementsPage* page = MeasurementsPageOf(t))
                page->RefreshMeasurementTable(false);
        return added;
    });
}

LONG vtmsur32::serveVtMeasDelMeasure(const MacroCall& call)
{
    return serve("VtMeasDelMeasure", [&]() -> LONG {
        const int index = MacroArg16(call, 0);
        MeasurementTask& t = taskOf();
        // A missing document is not refused on its own: it is handed on, and a false answer from
        // DeleteTableEntry becomes the refusal with the row count.
        const MeasurementDocument* d = t.activeDocument(false);
        if (!DeleteTableEntry(t, d, index))
            return refuse("VtMeasDelMeasure", kBad,
                "there is no measurement row " + std::to_string(index) + " (the image has "
                    + std::to_string(TableRowsOf(t, d).size()) + ")");
        if (MeasurementsPage* page = MeasurementsPageOf(t))
            page->RefreshMeasurementTable(false);
        return 0;
    });
}

LONG vtmsur32::serveVtMeasAdd(const MacroCall& call)
{
    return serve("VtMeasAdd", [&] { return addFeature(call); });
}

LONG vtmsur32::serveVtMeasUpdate(const MacroCall&)
{
    return serve("VtMeasUpdate", [&]() -> LONG {
        MeasurementTask& t = taskOf();
        ActiveOverlay(t, false);
        // The features are brought up to date first, because the statistics are computed from
        // their values.
        UpdateAll(t);
        if (MeasurementDocument* d = t.activeDocument(false))
            d->ComputeStatistics();
        return 0;
    });
}

LONG vtmsur32::serveVtMeasAttrStr(const MacroCall& call)
{
    return serve("VtMeasAttrStr", [&]() -> LONG {
        const char* command = "VtMeasAttrStr";
        const int attribute = MacroArg16(call, 0);
        const int index = MacroArg32(call, 1);
        const char* text = MacroArgInText(call, 2);
        // Only a missing text is refused; an empty one goes through as a name or a font face.
        if (!text)
            return refuse(command, kBad, "no text is given");
        if (attribute == 300) {
            MeasurementDocument* d = currentSet(command);
            if (!d)
                return kNoSet;
            MeasurementFeature* f = featureAt(*d, index, command);
            if (!f)
                return kBad;
            f->Rename(text);
            // The new name is already in the feature at this point. Without an overlay there is no
            // label to redraw, which is no failure.
            if (CkGraphOverlay* ov = ActiveOverlay(taskOf(), false))
                ShowFeatureLabel(taskOf(), ov, *f);
            return 0;
        }
        if (attribute == 301) {
            // Cut to 32 bytes. The index argument has no meaning for the font, which applies to
            // the features of all images.
            stateOf().fontFace = std::string(text).substr(0, 32);
            applyDisplayToAllImages(taskOf());
            return 0;
        }
        return refuse(command, kBad, "the text attribute " + std::to_string(attribute) + " does not exist");
    });
}

LONG vtmsur32::serveVtMeasGetHit(const MacroCall& call)
{
    // The checks come first, then the arrow, the dialog and the wait. The click arrives through
    // AnswerHit, the cancel through CancelHit; both leave their result in the state and end the
    // wait, after which this function goes on.
    return serve("VtMeasGetHit", [&]() -> LONG {
        const char* command = "VtMeasGetHit";
        const int code = MacroArg16(call, 0);
        const char* prompt = MacroArgInText(call, 1);
        MeasurementTask& t = taskOf();
        const MeasurementDocument* d = t.activeDocument(false);
        if (!d || d->Count() == 0)
            return refuse(command, kNoFeatures, "the image has no features to pick");
        const int type = hitType(code);
        if (type < 0)
            return refuse(command, kBad, "no feature has the code " + std::to_string(code));
        // Without a feature of this kind no click could satisfy the filter, and the user would be
        // left with nothing but the cancel button.
        if (type != kAnyKind) {
            bool present = false;
            for (int i = 0; i < d->Count(); ++i)
                present = present || d->FeatureAt(i)->kind == type;
            if (!present)
                return refuse(command, kNoFeatures, "the image has no feature of the code " + std::to_string(code));
        }
        // A macro run without a screen (the headless batch run) has nobody
        // to click.
        if (vtsysIsHeadless() && pfx::MacroRunning(t.MainWindow()))
            return refuse(command, kNoWindow, "picking a feature needs the screen: the user clicks it on the image");
        ToolState& s = stateOf();
        // Holds the macro's code and not the kind; HitWanted translates it again at each click.
        s.hitFilter = code;
        // A drawing tool would turn the user's click into a new object instead of picking a
        // feature.
        if (!s.selectionArrow)
            SelectArrow(t);
        const HWND main = t.MainWindow();
        // The dialog is modeless, so the call returns at once and the image stays open to clicks;
        // the waiting is done by WaitForUser.
        const HWND dialog = CreateDialogIndirectParam(vtsysModuleFromAddress(&kHitTemplate), &kHitTemplate, main,
            &hitDialogProc, reinterpret_cast<LPARAM>(prompt ? prompt : ""));
        if (!dialog) {
            // -2 stands for no pick under way, and the filter must not stay set when the command
            // leaves early.
            s.hitFilter = -2;
            return refuse(command, kNoMemory, "the window that asks for the feature cannot be made");
        }
        ShowWindow(dialog, SW_SHOW);
        // Set before the wait, so that one which ends without an answer reads as cancelled.
        s.hitResult = -1;
        // The dialog keeps a copy of the id, with which it can end the wait even when the state
        // that holds the original has gone.
        SetWindowLongPtr(dialog, GWLP_USERDATA, TakeWaitId(t));
        const bool waited = WaitForUser(t);
        DestroyWindow(dialog);
        // The reference from before the wait may be invalid by now: the user can close the tools
        // meanwhile. A vanished state counts as a cancelled pick.
        ToolState* after = t.state(false);
        const int hit = after ? after->hitResult : -1;
        if (after)
            after->hitFilter = -2;
        // Told apart from a cancel by its words alone; both answer -12.
        if (!waited)
            return refuse(command, kCancelled, "the program offers no wait for the user's click");
        if (hit < 0)
            return refuse(command, kCancelled, "the user cancelled the pick");
        return hit;
    });
}

namespace vtmsur {

// Needs both marks: a wait id alone may belong to VtMeasLoad, which sets no filter, and a filter
// alone means that the wait has not begun or is over.
bool HitWanted(MeasurementTask& task, const MeasurementFeature& feature)
{
    const ToolState* s = task.state(false);
    if (!s || s->hitFilter == -2 || s->waitId == 0)
        return false;
    return s->hitFilter == kAnyKind || feature.kind == hitType(s->hitFilter);
}

void AnswerHit(MeasurementTask& task, int index)
{
    // The document the task is working on takes precedence over that of the active image, since
    // the index belongs to it.
    const MeasurementDocument* d = task.currentDocument ? task.currentDocument : task.activeDocument(false);
    const MeasurementFeature* f = d ? d->FeatureAt(index) : nullptr;
    // A feature of another kind leaves the wait running.
    if (!f || !HitWanted(task, *f))
        return;
    ToolState* s = task.state(false);
    // The result has to be in place before EndWait, as the waiting command reads it once the
    // message is handled. Resetting the filter keeps a further click from overwriting it.
    s->hitResult = index;
    s->hitFilter = -2;
    EndWait(task);
}

void CancelHit(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    // Does nothing without a pick under way, so a wait of VtMeasLoad is not ended from here.
    if (!s || s->hitFilter == -2)
        return;
    s->hitResult = -1;
    s->hitFilter = -2;
    EndWait(task);
}

// Ends a wait without touching the result or the filter of a pick, which suits VtMeasLoad. It also
// makes EndWait reachable from outside this file.
void ReleaseMacroWait(MeasurementTask& task)
{
    EndWait(task);
}

} // namespace vtmsur

// Ties the exported entry to the tool and to the table of handlers; beginCommand looks names up in
// the same table for its refusals.
PFX_MACRO_ENTRY(MacroExecFunction, vtmsur::MeasurementTool, vtmsur32::kMacroExecFunctionHandlers)
