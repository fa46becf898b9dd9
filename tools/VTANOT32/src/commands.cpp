// The annotation macro commands: the objects of the active image's
// annotation overlay created, changed, read, activated and deleted, the
// defaults changed, and the older commands that draw straight into the
// pixels.  Every failure is said on the error output in words.
#include "commands.h"

#include "dialog.h"
#include "layer.h"
#include "tool.h"

#include "corimg.h"
#include "ksovr50/graphpoly.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "ksovr50/ovrstorage.h"
#include "kspfx/host.h"
#include "vtanot32_macro.h"
#include "vtmcall32_codes.h"
#include "vtproto/appmsg.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Each command runs through the same gates: the request must carry enough arguments,
// commandOverlay must find or make the overlay of the active image, and then the command body does
// its work and answers 0, an id or one of the codes from the headers. The state that links one
// command to the next is the overlay's user data, which holds the id of the active object;
// creating and activating commands write it, the changing and reading ones look it up again on
// each call. The drawing commands leave that id alone and go through DirectDrawing, which burns
// one temporary object into the pixels. Point lists and rectangles are read straight from caller
// memory, so the size checks count 8 bytes for each POINT, as asserted here.
static_assert(sizeof(POINT) == 8, "point lists travel as pairs of 32-bit values");

namespace annot {

namespace {

// Says why a command failed, as "VtAnSet: ...".
void say(const char* command, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The message is formatted into a fixed buffer first, so one longer than 511 characters is cut,
// not refused. The line break is added here; callers pass the text without one.
void say(const char* command, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", command, text);
}

// Takes the argument as a full 32-bit number, which colours need: 0x00FF0000 would lose its upper
// part in shortValue. Like the two readers below it tests neither the request nor the index, so
// hasArguments must have succeeded first.
LONG value(const MacroCall& call, int i)
{
    return static_cast<LONG>(call.request->values[i]);
}

// Keeps only the low 16 bits and reads them as signed: 65535 becomes -1 and 70000 becomes 4464.
// Attribute numbers, flags, counts and single coordinates are read this way, so a caller must
// still reject negative values where they make no sense.
int16_t shortValue(const MacroCall& call, int i)
{
    return static_cast<int16_t>(call.request->values[i]);
}

// Reads the argument as a pointer into the caller's memory. The result may be null and says
// nothing of how much memory lies behind it; for arrays and outputs the callers compare
// request->sizes[i] before they touch it.
template<typename T> T* address(const MacroCall& call, int i)
{
    return reinterpret_cast<T*>(call.request->values[i]);
}

// Whether the request carries `count` arguments; says what is missing.
bool hasArguments(const MacroCall& call, int count, const char* command)
{
    // More arguments than needed are accepted. A null request counts as having none, so code that
    // runs after a true answer may use call.request without testing it again.
    if (call.request && call.request->argCount >= count)
        return true;
    say(command, "%d arguments are needed", count);
    return false;
}

// The common start: the task and its hidden dialog, the active image's
// overlay (made when missing); null (said) without an active image.
CkGraphOverlay* commandOverlay(const char* command)
{
    CAnnotTask* task = tool().task(true);
    if (!task)
        return nullptr;
    // The dialog is created on demand before the overlay is looked up, and its result is not
    // needed here.
    task->dialog(true);
    // A non-null overlay proves that the task exists, which is why callers may afterwards
    // dereference tool().task(false) without a test.
    CkGraphOverlay* overlay = FindActiveOverlay(*task, true);
    if (!overlay) {
        // The two messages separate a missing image from an image whose overlay could not be had;
        // the caller gets null either way and answers MCR_NO_IMAGE.
        if (pfx::ActiveImage(task->MainWindow()) < 0)
            say(command, "no image is active");
        else
            say(command, "the annotations of the active image cannot be reached");
    }
    return overlay;
}

// The active object is remembered as an id in the overlay's user data, not as a pointer, and 0
// means none. Because the id is looked up each time, an id whose object is not found simply yields
// null. Being active is separate from being selected: creating an object changes only the first.
CkGraphObj* activeObject(CkGraphOverlay& overlay)
{
    const DWORD id = overlay.GetUserData();
    return id != 0 ? overlay.GetObjectA(static_cast<long>(id)) : nullptr;
}

// Answers null both for a null object and for one of another class, so the result of a failed
// lookup can be passed in directly.
CkGraphObjText* asText(CkGraphObj* obj)
{
    return obj && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjText)) ? static_cast<CkGraphObjText*>(obj) : nullptr;
}

// The counterpart of asText for polylines, with the same null-in, null-out rule.
CkGraphObjPoly* asPoly(CkGraphObj* obj)
{
    return obj && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjPoly)) ? static_cast<CkGraphObjPoly*>(obj) : nullptr;
}

// The active object, said when there is none.
CkGraphObj* needActive(CkGraphOverlay& overlay, const char* command)
{
    CkGraphObj* obj = activeObject(overlay);
    if (!obj)
        say(command, "no annotation object is active");
    return obj;
}

// Both failures end in null with exactly one message: needActive has already spoken when there is
// no object, so the class message is given only when an object exists but is no text box.
CkGraphObjText* needText(CkGraphOverlay& overlay, const char* command)
{
    CkGraphObj* obj = needActive(overlay, command);
    CkGraphObjText* text = asText(obj);
    if (obj && !text)
        say(command, "the active annotation object is no text box");
    return text;
}

// Works like needText: no active object and an object of the wrong class each give one message and
// null.
CkGraphObjPoly* needPoly(CkGraphOverlay& overlay, const char* command)
{
    CkGraphObj* obj = needActive(overlay, command);
    CkGraphObjPoly* poly = asPoly(obj);
    if (obj && !poly)
        say(command, "the active annotation object is no polyline");
    return poly;
}

// The output of argument `i` with room for `bytes`, said when there is
// none.
void* needOutput(const MacroCall& call, int i, LONG bytes, const char* command)
{
    void* out = address<void>(call, i);
    // A plain value argument is refused as well as a null one, since only an argument flagged
    // MACRO_ARG_OUT refers to a variable that may be written.
    if (!out || (call.request->flags[i] & MACRO_ARG_OUT) == 0) {
        say(command, "no variable is given for the answer");
        return nullptr;
    }
    // The size is checked before anything is written, so a variable that is too small stays as it
    // was. A request for four points needs 32 bytes; a variable of 24 is refused.
    if (call.request->sizes[i] < bytes) {
        say(command, "the variable holds %d bytes, %d are needed", static_cast<int>(call.request->sizes[i]),
            static_cast<int>(bytes));
        return nullptr;
    }
    return out;
}

// Hands every object of the overlay to `each`, the last first, so that
// removing one leaves the places of those still to come.  An overlay
// without objects is said and answers `none`; an object that cannot be
// found, or that `each` refuses, is said as "cannot be <what>" and stops
// the run with MCR_UNKNOWN_COMMAND.
template<typename Each>
LONG everyObject(CkGraphOverlay& overlay, const char* command, LONG none, const char* what, Each each)
{
    // The count is taken once, so `each` may remove the object it is given but no other. With
    // three objects the places visited are 2, 1, 0; if place 1 is refused, the message names
    // object 2 of 3, the object at place 2 has already been handled and the one at place 0 is
    // untouched.
    const int count = overlay.GetObjCount(GO_ALL);
    if (count == 0) {
        say(command, "the image has no annotation objects");
        return none;
    }
    for (int i = count - 1; i >= 0; --i) {
        CkGraphObj* obj = overlay.GetObjectA(GO_ALL, i);
        if (!obj || !each(obj)) {
            say(command, "object %d of %d cannot be %s", i + 1, count, what);
            return MCR_UNKNOWN_COMMAND;
        }
    }
    return 0;
}

// Replaces the face name of a font. The whole array is cleared first and at most 31 bytes are
// copied, so the name stays terminated and nothing of a longer earlier name is left behind. A null
// face gives the empty name.
void setFaceName(LOGFONT& font, const char* face)
{
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    if (face)
        std::memcpy(font.lfFaceName, face, WholeCharacterBytes(face, std::strlen(face), 31));
}

// ---- The attributes of VtAnSet and VtAnGet ----

enum Attribute : int {
    // The numbers are what a macro passes, and their order matters too: VtAnSet accepts the range
    // from kPenColor to kFontUnderline and separates the text flags from the font attributes by
    // comparing with kAutoSize. A new attribute must fit these ranges.
    kPenColor = 1,
    kBrushColor = 2,
    kTextColor = 3,
    kPenWidth = 4,
    kPenStyle = 5,
    kRectStyle = 6,
    kLineStart = 7,
    kLineEnd = 8,
    kZoom = 9,
    kConnect = 10,
    kWordWrap = 11,
    kCentered = 12,
    kAutoSize = 13,
    // Can be set but not read; setting it ignores the value and makes the active object's look the
    // default.
    kUseAsDefault = 14,
    kFontSize = 15,
    kFontBold = 16,
    kFontItalic = 17,
    kFontUnderline = 18,
    // From here to kPoints the attributes can only be read, as they lie above the upper limit of
    // VtAnSet.
    kTextLength = 19,
    kText = 20,
    kPointCount = 21,
    kPoints = 22,
    // A second range, read only as well. The counts and ids describe the overlay and need no
    // active object; kObjectKind does need one.
    kObjectCount = 100,
    kObjectId = 101,
    kSelectedCount = 102,
    kSelectedId = 103,
    kObjectKind = 104,
};

// Everything that is neither kWordWrap nor kCentered becomes BP_AUTOSIZE, so it must be called
// only with one of the three flag attributes. Both callers have sorted out the others before.
int boolParamOf(int attribute)
{
    return attribute == kWordWrap ? BP_WORDWRAP : attribute == kCentered ? BP_CENTERED : BP_AUTOSIZE;
}

// The points attribute 22 answers for an object, null for another class.
bool pointsOf(CkGraphObj* obj, std::vector<POINT>& points)
{
    // The list is emptied even when the object turns out to have no points to give, so nothing
    // from an earlier use remains.
    points.clear();
    const int kind = KindOfObject(obj);
    // Handles are numbered from 1, and the points come from their present positions.
    auto add = [&](int handle) {
        const CPoint p = obj->GetHandlePoint(handle);
        points.push_back(POINT {p.x, p.y});
    };
    switch (kind) {
    case kObjLine:
        add(1);
        add(2);
        return true;
    case kObjRect:
    case kObjEllipse:
    case kObjText:
    case kObjRoundRect:
        // The even handles are left out, so a box, ellipse or text box gives four points, 32
        // bytes, in the order of handles 1, 3, 5, 7. A rounded box adds handle 9 as a fifth point
        // and needs 40 bytes.
        for (int handle : {1, 3, 5, 7})
            add(handle);
        if (kind == kObjRoundRect)
            add(9);
        return true;
    case kObjPoly: {
        // A polyline has one point for each handle, so the length varies and a macro should ask
        // kPointCount before it reads kPoints.
        const int n = obj->GetHandleCount();
        for (int handle = 1; handle <= n; ++handle)
            add(handle);
        return true;
    }
    default:
        return false;
    }
}

// ---- The direct drawing commands ----

// Line endings of VtAnotLine's ending styles 0-10: start, end.
const int kEndingStyles[11][2] = {
    {GLE_NONE, GLE_NONE},
    {GLE_NONE, GLE_ARROW},
    {GLE_ARROW, GLE_ARROW},
    {GLE_ARROW, GLE_NONE},
    {GLE_NONE, GLE_LONGARROW},
    {GLE_LONGARROW, GLE_NONE},
    {GLE_LONGARROW, GLE_LONGARROW},
    {GLE_CIRCLE, GLE_ARROW},
    {GLE_ARROW, GLE_CIRCLE},
    {GLE_DIAMOND, GLE_DIAMOND},
    {GLE_CIRCLE, GLE_CIRCLE},
};

// One object drawn straight into the active image's pixels: made by the
// image's annotation overlay (its next id and defaults) but kept in a
// temporary overlay that is burnt and discarded.  No question, no undo
// step, no statement.
class DirectDrawing {
public:
    // The temporary overlay is allocated without throwing. When that fails the object is still
    // usable: make() answers null and burn() reports its failure. It is bound to the task at once,
    // before any object is added.
    DirectDrawing(CAnnotTask& task, CkGraphOverlay& overlay)
        : m_task(task)
        , m_overlay(overlay)
        , m_temporary(new (std::nothrow) CkGraphOverlay(kOverlayKind, nullptr))
    {
        if (m_temporary)
            BindTemporaryOverlay(task, m_temporary.get());
    }

    // A new object of `cls` in the temporary overlay, null when it cannot
    // be made.  Its changes tell nobody: it is no annotation of the image.
    CkGraphObj* make(const CRuntimeClass* cls)
    {
        if (!m_temporary)
            return nullptr;
        // The id and the default look come from the image's own overlay, but the object is added
        // only to the temporary one below.
        CkGraphObj* obj = m_overlay.CreateObj(cls, 0, TRUE);
        if (!obj)
            return nullptr;
        // The notify style is removed before the object is added and before the caller sets its
        // position, text or colours, so these changes go unannounced too.
        obj->ModifyStyle(GOS_NOTIFY, 0);
        m_temporary->AddObj(obj);
        return obj;
    }

    // The burn and the redraw: 0, or kBurnFailed when the pixels could
    // not be written (said).
    LONG burn(const char* command)
    {
        // The active image is asked for at the time of the burn; without one, or without a
        // temporary overlay, the burn counts as failed and no pixel is written.
        const HWND main = m_task.MainWindow();
        const LONG image = pfx::ActiveImage(main);
        const BOOL burnt = m_temporary && image >= 0 ? PfxDoBurnOverlay(image, m_temporary.get()) : FALSE;
        if (burnt && image >= 0)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        if (const HWND window = pfx::ActiveWindow(main))
            InvalidateRect(window, nullptr, FALSE);
        // Reported only after the window has been invalidated, so a redraw is requested whether
        // the burn worked or not.
        if (!burnt) {
            say(command, "the drawing could not be written into the image");
            return kBurnFailed;
        }
        return 0;
    }

private:
    // The task and the image's overlay are only borrowed and must outlive the drawing; the
    // commands use it as a local variable within one call.
    CAnnotTask& m_task;
    CkGraphOverlay& m_overlay;
    // The one thing owned here: the temporary overlay goes when the drawing leaves scope, whether
    // burn() was reached or not. It may be null after a failed allocation.
    std::unique_ptr<CkGraphOverlay> m_temporary;
};

// The default object of `cls` in the active image's overlay, said when
// there is none.
CkGraphObj* defaultObject(CkGraphOverlay& overlay, const CRuntimeClass* cls, const char* command)
{
    CkGraphObj* obj = overlay.GetDefaultObj(cls, 0);
    if (!obj)
        say(command, "the default object cannot be made");
    return obj;
}

// The kind of the annotation object that argument 0 names (GO_OBJ_LINE to
// GO_OBJ_POLY) as its class, said when it names none.
const CRuntimeClass* kindArgument(const MacroCall& call, const char* command)
{
    // ClassOfKind decides what is valid; a number it does not know gives null, and the caller
    // turns that into MCR_UNKNOWN_KIND.
    const int kind = shortValue(call, 0);
    const CRuntimeClass* cls = ClassOfKind(kind);
    if (!cls)
        say(command, "kind %d is none of GO_OBJ_LINE (1) to GO_OBJ_POLY (6)", kind);
    return cls;
}

// A command of `count` arguments on the active image's overlay: `tooFew`
// without them, MCR_NO_IMAGE without an overlay, else what `body` answers
// for the overlay.
template<typename Body> LONG onOverlay(const MacroCall& call, int count, LONG tooFew, const char* command, Body&& body)
{
    // Arguments are tested before the image, so a call with too few answers `tooFew` even when no
    // image is active. The body therefore runs with a valid request and a non-null overlay and
    // need not test either.
    if (!hasArguments(call, count, command))
        return tooFew;
    CkGraphOverlay* overlay = commandOverlay(command);
    if (!overlay)
        return MCR_NO_IMAGE;
    return body(overlay);
}

// A command of one argument on the active text box of the active image's
// overlay: `body` serves it when there is one.
template<typename Body> LONG onActiveText(const MacroCall& call, const char* command, Body&& body)
{
    // Too few arguments, no active object and an active object that is no text box all answer
    // MCR_UNKNOWN_ATTRIBUTE; only the message tells them apart.
    return onOverlay(call, 1, MCR_UNKNOWN_ATTRIBUTE, command, [&](CkGraphOverlay* overlay) -> LONG {
        CkGraphObjText* text = needText(*overlay, command);
        if (!text)
            return MCR_UNKNOWN_ATTRIBUTE;
        return body(*text);
    });
}

} // namespace
} // namespace annot

using namespace annot;

// ---- Objects ----

LONG vtanot32::serveVtAnCreateObj(const MacroCall& call)
{
    constexpr const char* kName = "VtAnCreateObj";
    return onOverlay(call, 1, MCR_UNKNOWN_KIND, kName, [&](CkGraphOverlay* overlay) -> LONG {
        // The kind is checked before anything is made, so a bad number leaves the overlay and its
        // active object unchanged.
        const CRuntimeClass* cls = kindArgument(call, kName);
        if (!cls)
            return MCR_UNKNOWN_KIND;
        CkGraphObj* obj = overlay->CreateObj(cls, 0, TRUE);
        if (!obj) {
            say(kName, "the object cannot be made");
            return MCR_UNKNOWN_KIND;
        }
        // By the time CreationDone runs, the object is in the overlay and is the active one. The
        // commands that follow, such as VtAnSet or VtAnMove, thus work on it without a separate
        // activation.
        overlay->AddObj(obj);
        overlay->SetUserData(static_cast<DWORD>(obj->GetID()));
        obj->CreationDone(TRUE);
        return static_cast<LONG>(obj->GetID());
    });
}

// Shows or hides the annotation window. It needs the task but no overlay, so it does not go
// through commandOverlay, and hiding works without an image.
LONG vtanot32::serveVtAnShow(const MacroCall& call)
{
    constexpr const char* kName = "VtAnShow";
    if (!hasArguments(call, 1, kName))
        return MCR_BAD_ARGUMENT;
    CAnnotTask* task = tool().task(true);
    if (!task)
        return MCR_NO_MEMORY;
    const bool show = shortValue(call, 0) != 0;
    // Only showing needs an image window; with argument 0 this test is skipped.
    if (show && !pfx::ActiveWindow(task->MainWindow())) {
        say(kName, "no image is active");
        return MCR_NO_WINDOW;
    }
    if (!task->OnShowTaskDlg(show ? TRUE : FALSE)) {
        say(kName, "the annotation window cannot be made");
        return MCR_NO_MEMORY;
    }
    return 0;
}

// Shows or hides the annotations themselves, not the window of VtAnShow; any nonzero argument
// shows them.
LONG vtanot32::serveVtAnShowAnnot(const MacroCall& call)
{
    constexpr const char* kName = "VtAnShowAnnot";
    if (!hasArguments(call, 1, kName))
        return MCR_BAD_ARGUMENT;
    // The overlay itself is not used, but the call must come first: it makes the task that the
    // next step dereferences and refuses the command when no image is active.
    if (!commandOverlay(kName))
        return MCR_NO_IMAGE;
    ShowAnnotations(*tool().task(false), shortValue(call, 0) != 0);
    return 0;
}

// Deletes the active object and takes no arguments, so the request is never looked at. With no
// active object it answers MCR_NO_IMAGE, the same code as without an image.
LONG vtanot32::serveVtAnDeleteObj(const MacroCall&)
{
    constexpr const char* kName = "VtAnDeleteObj";
    CkGraphOverlay* overlay = commandOverlay(kName);
    if (!overlay)
        return MCR_NO_IMAGE;
    CkGraphObj* obj = activeObject(*overlay);
    if (!obj) {
        say(kName, "no annotation object is active");
        return MCR_NO_IMAGE;
    }
    // Objects of the system and label categories are protected here, before RemoveObj is asked; a
    // refusal from RemoveObj gives the same answer. In both cases the object stays active.
    if (obj->IsCategory(CAT_SYSTEM) || obj->IsCategory(CAT_LABEL)) {
        say(kName, "the active object may not be deleted");
        return MCR_BAD_ARGUMENT;
    }
    if (!overlay->RemoveObj(obj)) {
        say(kName, "the active object may not be deleted");
        return MCR_BAD_ARGUMENT;
    }
    // Cleared only after a successful removal, so the user data does not keep the id of an object
    // that is gone.
    overlay->SetUserData(0);
    return 0;
}

// Deletes the objects from the last to the first through everyObject. There is no going back: when
// one refuses, those already removed stay removed.
LONG vtanot32::serveVtAnDeleteAll(const MacroCall&)
{
    constexpr const char* kName = "VtAnDeleteAll";
    CkGraphOverlay* overlay = commandOverlay(kName);
    if (!overlay)
        return MCR_NO_IMAGE;
    // MCR_NO_IMAGE is also the answer for an overlay without objects, so the test below can tell
    // from the result alone whether a run took place. That holds as long as it differs from 0 and
    // MCR_UNKNOWN_COMMAND.
    const LONG result = everyObject(
        *overlay, kName, MCR_NO_IMAGE, "deleted", [&](CkGraphObj* obj) { return overlay->RemoveObj(obj) != FALSE; });
    // After a deletion run, even one stopped part way, no object is active.
    if (result != MCR_NO_IMAGE)
        overlay->SetUserData(0);
    return result;
}

// Moves the active object or one of its handles to a point given as two signed 16-bit coordinates.
LONG vtanot32::serveVtAnMove(const MacroCall& call)
{
    constexpr const char* kName = "VtAnMove";
    return onOverlay(call, 3, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        CkGraphObj* obj = needActive(*overlay, kName);
        if (!obj)
            return MCR_UNKNOWN_ATTRIBUTE;
        const int handle = shortValue(call, 0);
        const CPoint at(shortValue(call, 1), shortValue(call, 2));
        // Handle 0 stands for the whole object: arguments 0, 10, 20 move the object to (10, 20),
        // while 5, 10, 20 move only handle 5 there. Other numbers are passed on unchecked, and the
        // object's refusal becomes the error.
        const bool moved = handle == 0 ? obj->MoveObjTo(at, FALSE, FALSE) != FALSE
                                       : obj->MoveHandleTo(handle, at, FALSE, FALSE) != 0;
        if (!moved) {
            say(kName, "the object refuses the move of handle %d", handle);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        return 0;
    });
}

// Changes one attribute, 1 to 18, of the active object. If that object is a default object, put
// there by VtAnActivateDefaultObj, the same code changes the default.
LONG vtanot32::serveVtAnSet(const MacroCall& call)
{
    constexpr const char* kName = "VtAnSet";
    return onOverlay(call, 2, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        const int attribute = shortValue(call, 0);
        const LONG v = value(call, 1);
        // The number is judged before the active object is looked up, so an unknown attribute is
        // reported as such even when nothing is active.
        if (attribute < kPenColor || attribute > kFontUnderline) {
            say(kName, "attribute %d is none of 1-18", attribute);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        CkGraphObj* obj = needActive(*overlay, kName);
        if (!obj)
            return MCR_UNKNOWN_ATTRIBUTE;
        // Stays true for setters whose result is not tested; only pen width, rectangle style and
        // line endings can turn it false and lead to the refusal message at the end.
        bool done = true;
        switch (attribute) {
        case kPenColor:
            obj->SetPenColor(static_cast<COLORREF>(v));
            break;
        case kBrushColor:
            obj->SetBrushColor(static_cast<COLORREF>(v));
            break;
        case kPenWidth:
            done = obj->SetPenWidth(v) != FALSE;
            break;
        case kPenStyle:
            obj->SetPenStyle(v);
            break;
        case kRectStyle:
            done = obj->SetRectStyle(v) != FALSE;
            break;
        case kLineStart:
        case kLineEnd:
            // One setter serves both ends: attribute 7 addresses end 0, the start, and attribute 8
            // addresses end 1.
            done = obj->SetLineEnding(attribute == kLineStart ? 0 : 1, v) != FALSE;
            break;
        case kZoom:
            obj->SetZoomFlag(v != 0);
            break;
        // The class is checked here because connecting exists only for polylines; the object is
        // left unchanged otherwise.
        case kConnect: {
            CkGraphObjPoly* poly = asPoly(obj);
            if (!poly) {
                say(kName, "GO_ATTR_CONNECT needs a polyline");
                return MCR_UNKNOWN_ATTRIBUTE;
            }
            poly->SetConnect(v != 0);
            break;
        }
        case kUseAsDefault:
            obj->UseAsDefault();
            break;
        // What arrives here are the attributes that only a text box has: 3, 11 to 13 and 15 to 18.
        // The class is tested once for all of them.
        default: {
            CkGraphObjText* text = asText(obj);
            if (!text) {
                say(kName, "attribute %d needs a text box", attribute);
                return MCR_UNKNOWN_ATTRIBUTE;
            }
            if (attribute == kTextColor) {
                text->SetTextColor(static_cast<COLORREF>(v));
            } else if (attribute <= kAutoSize) {
                text->SetBoolParam(boolParamOf(attribute), v);
            } else {
                // The present font is read first, one field is changed and the whole is written
                // back, so the face name and the other fields survive. Size and weight take the
                // value as it is, so bold is set by a weight, not by 1; italic and underline keep
                // only the low byte, so 256 would turn them off.
                LOGFONT font {};
                text->GetLogfont(font);
                if (attribute == kFontSize)
                    font.lfHeight = v;
                else if (attribute == kFontBold)
                    font.lfWeight = v;
                else if (attribute == kFontItalic)
                    font.lfItalic = static_cast<BYTE>(v);
                else
                    font.lfUnderline = static_cast<BYTE>(v);
                text->SetLogfont(font);
            }
            break;
        }
        }
        if (!done) {
            say(kName, "the object refuses %d for attribute %d", static_cast<int>(v), attribute);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        return 0;
    });
}

// Reads one attribute into the variable given as argument 1. Text and points come first because
// their size varies; everything else is a single 4-byte number. The overlay-wide counts and ids
// are answered before an active object is demanded.
LONG vtanot32::serveVtAnGet(const MacroCall& call)
{
    constexpr const char* kName = "VtAnGet";
    return onOverlay(call, 2, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        const int attribute = shortValue(call, 0);
        // Two ranges are readable, 1 to 22 and 100 to 104, without 14, which is an action and has
        // no value.
        const bool known = (attribute >= kPenColor && attribute <= kPoints && attribute != kUseAsDefault)
            || (attribute >= kObjectCount && attribute <= kObjectKind);
        if (!known) {
            say(kName, "attribute %d cannot be read", attribute);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        if (attribute == kText) {
            CkGraphObjText* text = needText(*overlay, kName);
            if (!text)
                return MCR_UNKNOWN_ATTRIBUTE;
            // One byte is enough to go on, since a longer text is cut, not refused; that byte
            // guarantees room for the terminator and keeps the subtraction below from going under
            // zero.
            auto* out = static_cast<char*>(needOutput(call, 1, 1, kName));
            if (!out)
                return MCR_BAD_ARGUMENT;
            // The copy ends inside the buffer, with its terminator.
            const std::string& s = text->GetText();
            // One byte of the variable is kept back for the terminator: a variable of 10 bytes
            // receives at most 9 bytes of text.
            const size_t n = WholeCharacterBytes(s.data(), s.size(), static_cast<size_t>(call.request->sizes[1]) - 1);
            std::memcpy(out, s.data(), n);
            out[n] = '\0';
            return 0;
        }
        if (attribute == kPoints) {
            std::vector<POINT> points;
            CkGraphObj* obj = needActive(*overlay, kName);
            if (!obj)
                return MCR_UNKNOWN_ATTRIBUTE;
            if (!pointsOf(obj, points)) {
                say(kName, "the active object has no points to give");
                return MCR_UNKNOWN_ATTRIBUTE;
            }
            // Unlike text, a point list is never cut: a variable smaller than the whole list is
            // refused. A line needs 2 * 8 = 16 bytes.
            const auto bytes = static_cast<LONG>(points.size() * sizeof(POINT));
            auto* out = static_cast<POINT*>(needOutput(call, 1, bytes, kName));
            if (!out)
                return MCR_BAD_ARGUMENT;
            std::memcpy(out, points.data(), static_cast<size_t>(bytes));
            return 0;
        }
        // The variable must hold a LONG. It is checked before the object is looked at, so a
        // missing or short one is reported first.
        auto* out = static_cast<LONG*>(needOutput(call, 1, 4, kName));
        if (!out)
            return MCR_BAD_ARGUMENT;
        switch (attribute) {
        case kObjectCount:
            *out = overlay->GetObjCount(GO_ALL);
            return 0;
        case kSelectedCount:
            *out = overlay->GetObjCount(GO_SELECTED);
            return 0;
        case kObjectId:
        case kSelectedId: {
            // The variable works in both directions here: it brings the zero-based index in, and
            // the id goes out as the command's result while the variable keeps the index. A
            // negative index is turned into "no object" without asking the overlay.
            const LONG index = *out;
            CkGraphObj* obj
                = index >= 0 ? overlay->GetObjectA(attribute == kObjectId ? GO_ALL : GO_SELECTED, index) : nullptr;
            if (!obj) {
                say(kName, "there is no object with index %d", static_cast<int>(index));
                return MCR_BAD_ARGUMENT;
            }
            return static_cast<LONG>(obj->GetID());
        }
        default:
            break;
        }
        // From here on each attribute belongs to one object, so an active one is required.
        CkGraphObj* obj = needActive(*overlay, kName);
        if (!obj)
            return MCR_UNKNOWN_ATTRIBUTE;
        switch (attribute) {
        case kPenColor:
            *out = static_cast<LONG>(obj->GetPenColor());
            return 0;
        case kBrushColor:
            *out = static_cast<LONG>(obj->GetBrushColor());
            return 0;
        case kPenWidth:
            *out = obj->GetPenWidth();
            return 0;
        case kPenStyle:
            *out = obj->GetPenStyle();
            return 0;
        case kRectStyle:
            *out = obj->GetRectStyle();
            return 0;
        case kLineStart:
        case kLineEnd:
            *out = obj->GetLineEnding(attribute == kLineStart ? 0 : 1);
            return 0;
        case kZoom:
            *out = obj->GetZoomFlag() ? 1 : 0;
            return 0;
        case kConnect: {
            CkGraphObjPoly* poly = asPoly(obj);
            if (!poly) {
                say(kName, "GO_ATTR_CONNECT needs a polyline");
                return MCR_UNKNOWN_ATTRIBUTE;
            }
            *out = poly->GetConnect() ? 1 : 0;
            return 0;
        }
        case kPointCount: {
            // Counts with the same function that fills kPoints, so this number times 8 is exactly
            // the size that kPoints will demand, as long as the object does not change in between.
            std::vector<POINT> points;
            if (!pointsOf(obj, points)) {
                say(kName, "the active object has no points to give");
                return MCR_UNKNOWN_ATTRIBUTE;
            }
            *out = static_cast<LONG>(points.size());
            return 0;
        }
        case kObjectKind: {
            // Kind 0 means the object's class is none of the numbered ones; the variable is then
            // left as it was.
            const int kind = KindOfObject(obj);
            if (kind == 0) {
                say(kName, "the active object is of no kind GO_OBJ_LINE to GO_OBJ_POLY");
                return MCR_BAD_ARGUMENT;
            }
            *out = kind;
            return 0;
        }
        default:
            break;
        }
        // Only the text box attributes are left: 3, 11 to 13 and 15 to 19.
        CkGraphObjText* text = asText(obj);
        if (!text) {
            say(kName, "attribute %d needs a text box", attribute);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        // The font is fetched once for the four font attributes; the other cases simply do not use
        // it.
        LOGFONT font {};
        text->GetLogfont(font);
        switch (attribute) {
        case kTextColor:
            *out = static_cast<LONG>(text->GetTextColor());
            break;
        case kWordWrap:
        case kCentered:
        case kAutoSize:
            *out = text->GetBoolParam(boolParamOf(attribute));
            break;
        case kFontSize:
            *out = font.lfHeight;
            break;
        case kFontBold:
            *out = font.lfWeight;
            break;
        case kFontItalic:
            *out = font.lfItalic;
            break;
        case kFontUnderline:
            *out = font.lfUnderline;
            break;
        // The length is in bytes and leaves out the terminator, so a variable for the whole text
        // needs one byte more: a length of 12 calls for 13.
        default: // kTextLength
            *out = static_cast<LONG>(text->GetText().size());
            break;
        }
        return 0;
    });
}

// Replaces the whole text of the active text box.
LONG vtanot32::serveVtAnText(const MacroCall& call)
{
    constexpr const char* kName = "VtAnText";
    return onActiveText(call, kName, [&](CkGraphObjText& text) -> LONG {
        const char* s = address<const char>(call, 0);
        // A null string is taken as the empty one, so it clears the text instead of failing.
        text.SetText(s ? s : "", FALSE);
        return 0;
    });
}

// Appends to the text of the active text box.
LONG vtanot32::serveVtAnAddText(const MacroCall& call)
{
    constexpr const char* kName = "VtAnAddText";
    return onActiveText(call, kName, [&](CkGraphObjText& text) -> LONG {
        const char* s = address<const char>(call, 0);
        // The joined text is built as a new string and then set as a whole; a null string adds
        // nothing. A line break between the parts has to come from the caller.
        text.SetText(text.GetText() + (s ? s : ""), FALSE);
        return 0;
    });
}

// Changes only the face name of the active text box. The font is read, altered and written back so
// that size, weight and the flags are kept; a name beyond 31 bytes is cut by setFaceName, and null
// gives an empty name.
LONG vtanot32::serveVtAnSetFontName(const MacroCall& call)
{
    constexpr const char* kName = "VtAnSetFontName";
    return onActiveText(call, kName, [&](CkGraphObjText& text) -> LONG {
        LOGFONT font {};
        text.GetLogfont(font);
        setFaceName(font, address<const char>(call, 0));
        text.SetLogfont(font);
        return 0;
    });
}

// Copies the face name of the active text box into the variable given as argument 0.
LONG vtanot32::serveVtAnGetFontName(const MacroCall& call)
{
    constexpr const char* kName = "VtAnGetFontName";
    return onActiveText(call, kName, [&](CkGraphObjText& text) -> LONG {
        auto* out = static_cast<char*>(needOutput(call, 0, 1, kName));
        if (!out)
            return MCR_BAD_ARGUMENT;
        LOGFONT font {};
        text.GetLogfont(font);
        // Puts an end to the name before strlen runs over it, whatever GetLogfont has filled in.
        font.lfFaceName[LF_FACESIZE - 1] = '\0';
        // The copy is limited by the smaller of the longest face name, 31 bytes, and the variable
        // less its terminator: 32 bytes or more allow the full 31, a variable of 10 allows 9.
        // needOutput has made sure that the size is at least 1.
        const size_t n = WholeCharacterBytes(font.lfFaceName, std::strlen(font.lfFaceName),
            std::min(size_t {31}, static_cast<size_t>(call.request->sizes[0]) - 1));
        std::memcpy(out, font.lfFaceName, n);
        out[n] = '\0';
        return 0;
    });
}

// Appends points from an array to the active polyline. All checks come before the first change, so
// the points are added together or not at all.
LONG vtanot32::serveVtAnPolyAddPtArray(const MacroCall& call)
{
    constexpr const char* kName = "VtAnPolyAddPtArray";
    return onOverlay(call, 2, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        CkGraphObjPoly* poly = needPoly(*overlay, kName);
        if (!poly)
            return MCR_UNKNOWN_ATTRIBUTE;
        const int count = shortValue(call, 1);
        const auto* points = address<const POINT>(call, 0);
        // A count of 0 is valid, even with a null list, and adds nothing. Otherwise the list must
        // hold count * 8 bytes: three points need 24. The count is a signed 16-bit number, so the
        // product stays at or below 32767 * 8 = 262136 and cannot overflow.
        if (count < 0 || (count > 0 && (!points || call.request->sizes[0] < count * 8))) {
            say(kName, "the point list does not hold %d points", count);
            return MCR_BAD_ARGUMENT;
        }
        // Runs only after the size check, because it reads all `count` points from the caller's
        // memory.
        if (count > 0 && !CoordinatesInRange(points, size_t(count))) {
            say(kName, "a point lies beyond the coordinates of an image (%ld); no point is added", kMaxCoordinate);
            return MCR_BAD_ARGUMENT;
        }
        if (count > 0)
            poly->AddPointArray(points, count, FALSE);
        return 0;
    });
}

// Does the same as VtAnPolyAddPtArray for points written as text.
LONG vtanot32::serveVtAnPolyAddPtString(const MacroCall& call)
{
    constexpr const char* kName = "VtAnPolyAddPtString";
    return onOverlay(call, 1, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        CkGraphObjPoly* poly = needPoly(*overlay, kName);
        if (!poly)
            return MCR_UNKNOWN_ATTRIBUTE;
        std::vector<POINT> points;
        std::string why;
        // The string is parsed into a list of our own before the polyline is touched, so an error
        // anywhere in it leaves the polyline unchanged. The parser supplies the reason for the
        // message.
        if (!ParsePointString(address<const char>(call, 0), points, why)) {
            say(kName, "%s; no point is added", why.c_str());
            return MCR_BAD_ARGUMENT;
        }
        // A string that parses to no points is a success that changes nothing.
        if (!points.empty())
            poly->AddPointArray(points.data(), static_cast<int>(points.size()), FALSE);
        return 0;
    });
}

// Burns the real annotation overlay of the active image, unlike the drawing commands below, which
// burn a temporary one.
LONG vtanot32::serveVtAnBurn(const MacroCall& call)
{
    constexpr const char* kName = "VtAnBurn";
    if (!commandOverlay(kName))
        return MCR_NO_IMAGE;
    // While a macro runs nobody is there to answer: the statement was
    // recorded after the user said Yes, so it burns.
    const bool ask = !pfx::MacroRunning(call.mainWindow);
    // commandOverlay has made the task by now, so it can be dereferenced. The question is put only
    // when no macro is running.
    const int result = BurnActiveOverlay(*tool().task(false), ask);
    if (result == kBurnNothing)
        say(kName, "the image has no annotation objects to burn");
    else if (result == kBurnDeclined)
        say(kName, "the burn was declined");
    // The burn's own result codes go back to the macro unchanged; the two named above are also put
    // in words here.
    return result;
}

// Makes the object with the given id active and the selected one. The command answers 0 whether
// the id exists or not.
LONG vtanot32::serveVtAnActivateObjID(const MacroCall& call)
{
    constexpr const char* kName = "VtAnActivateObjID";
    return onOverlay(call, 1, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        const LONG id = value(call, 0);
        CkGraphObj* obj = overlay->GetObjectA(static_cast<long>(id));
        // A system object can become active but is not selected; for it, as for an unknown id, the
        // null pointer is passed to Select instead.
        overlay->Select(obj && !obj->IsCategory(CAT_SYSTEM) ? obj : nullptr, FALSE);
        // The id is stored as given, even when no object was found. A later command then looks it
        // up, finds nothing and reports that no object is active; id 0 is the plain way to have
        // none active.
        overlay->SetUserData(static_cast<DWORD>(id));
        return 0;
    });
}

// Activates and selects the object at a point and answers its id.
LONG vtanot32::serveVtAnActivateObjXY(const MacroCall& call)
{
    constexpr const char* kName = "VtAnActivateObjXY";
    return onOverlay(call, 2, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        const CPoint at(shortValue(call, 0), shortValue(call, 1));
        CkGraphObj* obj = overlay->GetObjectA(at);
        overlay->Select(obj, FALSE);
        // A miss is not without effect: the previously active object is dropped as well, and the
        // next command that needs one will fail until another is activated.
        overlay->SetUserData(obj ? static_cast<DWORD>(obj->GetID()) : 0);
        if (!obj) {
            say(kName, "no annotation object lies at (%d, %d)", static_cast<int>(at.x), static_cast<int>(at.y));
            return MCR_ABSENT;
        }
        return static_cast<LONG>(obj->GetID());
    });
}

// Makes the default object of a kind active, so that the ordinary commands, such as VtAnSet, can
// change the defaults.
LONG vtanot32::serveVtAnActivateDefaultObj(const MacroCall& call)
{
    constexpr const char* kName = "VtAnActivateDefaultObj";
    return onOverlay(call, 1, MCR_UNKNOWN_KIND, kName, [&](CkGraphOverlay* overlay) -> LONG {
        const CRuntimeClass* cls = kindArgument(call, kName);
        if (!cls)
            return MCR_UNKNOWN_KIND;
        CkGraphObj* obj = defaultObject(*overlay, cls, kName);
        if (!obj)
            return MCR_UNKNOWN_KIND;
        // Only the active id changes. Select is not called, so the selection among the image's
        // objects stays as it was.
        overlay->SetUserData(static_cast<DWORD>(obj->GetID()));
        return static_cast<LONG>(obj->GetID());
    });
}

// Adds every object of the overlay to the selection. The active id is not touched, so commands
// such as VtAnSet still work on the one object that was active before.
LONG vtanot32::serveVtAnActivateAll(const MacroCall&)
{
    constexpr const char* kName = "VtAnActivateAll";
    CkGraphOverlay* overlay = commandOverlay(kName);
    if (!overlay)
        return MCR_NO_IMAGE;
    // The callback never refuses, so only an object that cannot be looked up stops the run; those
    // selected by then stay selected.
    return everyObject(*overlay, kName, MCR_UNKNOWN_COMMAND, "found", [&](CkGraphObj* obj) {
        overlay->Select(obj, TRUE);
        return true;
    });
}

// ---- Defaults ----

LONG vtanot32::serveVtTextSetAttr(const MacroCall& call)
{
    // Works on the default text box and leaves the existing text boxes alone. Its attribute
    // numbers are its own and do not match those of VtAnSet.
    constexpr const char* kName = "VtTextSetAttr";
    return onOverlay(call, 2, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        const int attribute = shortValue(call, 0);
        const int v = shortValue(call, 1);
        if (attribute != 1 && attribute != 2 && attribute != 3 && attribute != 6) {
            say(kName, "attribute %d is none of 1 (bold), 2 (underline), 3 (italic) and 6 (background)", attribute);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        auto* text = asText(defaultObject(*overlay, RUNTIME_CLASS(CkGraphObjText), kName));
        if (!text)
            return MCR_UNKNOWN_ATTRIBUTE;
        // The background is part of the box, not of the font, so it is set through the rectangle
        // style and the font is neither read nor written.
        if (attribute == 6) {
            text->SetRectStyle(v != 0 ? 2 : 3);
            return 0;
        }
        LOGFONT font {};
        text->GetLogfont(font);
        // Bold is a yes or no here, turned into a weight: any nonzero value gives FW_BOLD, whereas
        // VtAnSet takes the weight itself. Underline and italic take the low byte of the value, so
        // 256 counts as off.
        if (attribute == 1)
            font.lfWeight = v != 0 ? FW_BOLD : FW_NORMAL;
        else if (attribute == 2)
            font.lfUnderline = static_cast<BYTE>(v & 0xFF);
        else
            font.lfItalic = static_cast<BYTE>(v & 0xFF);
        text->SetLogfont(font);
        return 0;
    });
}

// Sets face name and size of the default text box in one step.
LONG vtanot32::serveVtTextFont(const MacroCall& call)
{
    constexpr const char* kName = "VtTextFont";
    return onOverlay(call, 2, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        auto* text = asText(defaultObject(*overlay, RUNTIME_CLASS(CkGraphObjText), kName));
        if (!text)
            return MCR_UNKNOWN_ATTRIBUTE;
        LOGFONT font {};
        // Starting from the present font keeps weight, italic and underline, which VtTextSetAttr
        // may have set before. The height is a signed 16-bit number and is passed on as it is,
        // negative ones included.
        text->GetLogfont(font);
        setFaceName(font, address<const char>(call, 0));
        font.lfHeight = shortValue(call, 1);
        text->SetLogfont(font);
        return 0;
    });
}

// Sets a colour or the line width for several default objects at once: those of polyline, box and
// ellipse, and, for the colours, that of the text box.
LONG vtanot32::serveVtAnotAttr(const MacroCall& call)
{
    constexpr const char* kName = "VtAnotAttr";
    return onOverlay(call, 2, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        const int attribute = shortValue(call, 0);
        const LONG v = value(call, 1);
        if (attribute < 0 || attribute > 2) {
            say(kName, "attribute %d is none of 0 (fill colour), 1 (outline colour) and 2 (line width)", attribute);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        // The width is a choice between two, checked before any default is changed: 0 becomes a
        // pen width of 1 and 1 becomes 5.
        if (attribute == 2 && v != 0 && v != 1) {
            say(kName, "the line width is 0 (thin) or 1 (wide), not %d", static_cast<int>(v));
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        // Asks the overlay directly and not through defaultObject, so a default that cannot be
        // made is skipped without a message and the others are still changed.
        CkGraphObj* shapes[] = {overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjPoly), 0),
            overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0),
            overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjEllipse), 0)};
        auto* text = asText(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), 0));
        for (CkGraphObj* obj : shapes) {
            if (!obj)
                continue;
            if (attribute == 0)
                obj->SetBrushColor(static_cast<COLORREF>(v));
            else if (attribute == 1)
                obj->SetPenColor(static_cast<COLORREF>(v));
            else
                obj->SetPenWidth(v == 0 ? 1 : 5);
        }
        // A text box takes the outline colour as the colour of its letters and ignores the line
        // width.
        if (text && attribute == 0)
            text->SetBrushColor(static_cast<COLORREF>(v));
        else if (text && attribute == 1)
            text->SetTextColor(static_cast<COLORREF>(v));
        return 0;
    });
}

// ---- Drawing into the pixels ----

LONG vtanot32::serveVtTextShow(const MacroCall&)
{
    constexpr const char* kName = "VtTextShow";
    // The overlay is needed for the drawing below, and finding it also makes the task that is
    // dereferenced there.
    CkGraphOverlay* overlay = commandOverlay(kName);
    if (!overlay)
        return MCR_NO_IMAGE;
    // Nothing to draw: the image is still marked modified and redrawn.
    DirectDrawing drawing(*tool().task(false), *overlay);
    return drawing.burn(kName);
}

// Draws a text straight into the pixels at a point: argument 0 is the text, argument 1 the point.
LONG vtanot32::serveVtTextBurn(const MacroCall& call)
{
    constexpr const char* kName = "VtTextBurn";
    return onOverlay(call, 2, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        const auto* at = address<const POINT>(call, 1);
        // The memory must hold one whole POINT before its coordinates are read for the range
        // check.
        if (!at || call.request->sizes[1] < 8) {
            say(kName, "no point is given");
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        if (!CoordinatesInRange(at, 1)) {
            say(kName, "the point lies beyond the coordinates of an image (%ld)", kMaxCoordinate);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        DirectDrawing drawing(*tool().task(false), *overlay);
        auto* text = asText(drawing.make(RUNTIME_CLASS(CkGraphObjText)));
        if (!text) {
            say(kName, "the text box cannot be made");
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        // The box is placed first, then filled, and only then sized, so that the automatic size is
        // worked out with the final text in place. A null text is drawn as an empty one.
        text->MoveObjTo(CPoint(at->x, at->y), FALSE, FALSE);
        const char* s = address<const char>(call, 0);
        text->SetText(s ? s : "", FALSE);
        text->RectAutoSize(nullptr, TRUE);
        return drawing.burn(kName);
    });
}

// Draws a polyline straight into the pixels from a point array, a count, an ending style and a
// flag that closes it.
LONG vtanot32::serveVtAnotLine(const MacroCall& call)
{
    constexpr const char* kName = "VtAnotLine";
    return onOverlay(call, 4, MCR_UNKNOWN_ATTRIBUTE, kName, [&](CkGraphOverlay* overlay) -> LONG {
        const int count = shortValue(call, 1);
        const int style = shortValue(call, 2);
        const bool closed = shortValue(call, 3) != 0;
        // This check is what keeps the index into kEndingStyles within its 11 rows.
        if (style < 0 || style > 10) {
            say(kName, "the ending style is 0-10, not %d", style);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        const auto* points = address<const POINT>(call, 0);
        // A count of 0 is refused here, unlike in VtAnPolyAddPtArray, since there would be nothing
        // to draw. The size rule is the same, 8 bytes for each point.
        if (count <= 0 || !points || call.request->sizes[0] < count * 8) {
            say(kName, "the point list does not hold %d points", count);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        if (!CoordinatesInRange(points, size_t(count))) {
            say(kName, "a point lies beyond the coordinates of an image (%ld)", kMaxCoordinate);
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        DirectDrawing drawing(*tool().task(false), *overlay);
        auto* poly = asPoly(drawing.make(RUNTIME_CLASS(CkGraphObjPoly)));
        if (!poly) {
            say(kName, "the polyline cannot be made");
            return MCR_UNKNOWN_ATTRIBUTE;
        }
        // The pen style is fixed to solid, whatever the default polyline uses; colours and pen
        // width are left as the object was made.
        poly->SetPenStyle(PS_SOLID);
        poly->AddPointArray(points, count, FALSE);
        poly->SetConnect(closed ? TRUE : FALSE);
        // Style 4, for example, gives GLE_NONE at the start and GLE_LONGARROW at the end; style 5
        // is the reverse.
        poly->SetLineEnding(0, kEndingStyles[style][0]);
        poly->SetLineEnding(1, kEndingStyles[style][1]);
        return drawing.burn(kName);
    });
}

namespace {

// A box or an ellipse drawn into the pixels over `box`.
LONG drawBox(const char* name, const CRuntimeClass* cls, const RECT& box, bool filled)
{
    CkGraphOverlay* overlay = commandOverlay(name);
    if (!overlay)
        return MCR_NO_IMAGE;
    // Everything above this point can fail without trace in the image; pixels are written only by
    // burn() at the end.
    DirectDrawing drawing(*tool().task(false), *overlay);
    CkGraphObj* obj = drawing.make(cls);
    if (!obj) {
        say(name, "the object cannot be made");
        return MCR_UNKNOWN_ATTRIBUTE;
    }
    obj->SetPenStyle(PS_SOLID);
    // The order matters: the object is first moved to the left top corner, then handle 5, the
    // opposite corner, is pulled to the right bottom. Moving the whole object last would carry
    // that corner away from its place.
    obj->MoveObjTo(CPoint(box.left, box.top), FALSE, FALSE);
    obj->MoveHandleTo(5, CPoint(box.right, box.bottom), FALSE, FALSE);
    obj->SetRectStyle(filled ? 1 : 0);
    return drawing.burn(name);
}

} // namespace

// Draws a rectangle straight into the pixels; argument 0 is the RECT, argument 1 says whether it
// is filled.
LONG vtanot32::serveVtAnotBox(const MacroCall& call)
{
    constexpr const char* kName = "VtAnotBox";
    if (!hasArguments(call, 2, kName))
        return MCR_UNKNOWN_ATTRIBUTE;
    const auto* box = address<const RECT>(call, 0);
    // A RECT is four 32-bit values, 16 bytes. On this error path the overlay is looked up only so
    // that a missing image is reported ahead of the bad rectangle; on the good path drawBox makes
    // that test itself.
    if (!box || call.request->sizes[0] < 16) {
        if (!commandOverlay(kName))
            return MCR_NO_IMAGE;
        say(kName, "no rectangle is given");
        return MCR_UNKNOWN_ATTRIBUTE;
    }
    // The range check works on points, so the rectangle is handed over as its two opposite
    // corners, which cover all four of its values.
    const POINT corners[] = {{box->left, box->top}, {box->right, box->bottom}};
    if (!CoordinatesInRange(corners, 2)) {
        if (!commandOverlay(kName))
            return MCR_NO_IMAGE;
        say(kName, "a corner lies beyond the coordinates of an image (%ld)", kMaxCoordinate);
        return MCR_UNKNOWN_ATTRIBUTE;
    }
    return drawBox(kName, RUNTIME_CLASS(CkGraphObjRect), *box, shortValue(call, 1) != 0);
}

// Draws an ellipse straight into the pixels from a centre, two radii and a fill flag. Bad
// arguments are reported after the image test, as in VtAnotBox.
LONG vtanot32::serveVtAnotEllipse(const MacroCall& call)
{
    constexpr const char* kName = "VtAnotEllipse";
    if (!hasArguments(call, 4, kName))
        return MCR_UNKNOWN_ATTRIBUTE;
    const auto* centre = address<const POINT>(call, 0);
    if (!centre || call.request->sizes[0] < 8) {
        if (!commandOverlay(kName))
            return MCR_NO_IMAGE;
        say(kName, "no centre is given");
        return MCR_UNKNOWN_ATTRIBUTE;
    }
    if (!CoordinatesInRange(centre, 1)) {
        if (!commandOverlay(kName))
            return MCR_NO_IMAGE;
        say(kName, "the centre lies beyond the coordinates of an image (%ld)", kMaxCoordinate);
        return MCR_UNKNOWN_ATTRIBUTE;
    }
    const int rx = shortValue(call, 1), ry = shortValue(call, 2);
    // The centre and radii are turned into the surrounding rectangle that drawBox expects: centre
    // (100, 80) with radii 30 and 20 gives left 70, top 60, right 130, bottom 100.
    const RECT box {centre->x - rx, centre->y - ry, centre->x + rx, centre->y + ry};
    return drawBox(kName, RUNTIME_CLASS(CkGraphObjEllipse), box, shortValue(call, 3) != 0);
}
