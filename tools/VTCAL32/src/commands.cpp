// The calibration macro commands: the shared file commands and VtCalGet,
// and the spatial commands VtSCal...  Every refusal is said on the error
// output in words; a refused command changes nothing.
#include "caldialogs.h"
#include "calfile.h"
#include "macroargs.h"
#include "numbertext.h"
#include "marker.h"
#include "selectdlg.h"
#include "spatialdlg.h"
#include "syswindow.h"
#include "tool.h"
#include "units.h"
#include "wizard.h"

#include "corimg.h"
#include "vtbase/text.h"
#include "kspfx/host.h"
#include "vtcal32_macro.h"
#include "vtmcall32_codes.h"
#include "vtproto/appmsg.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace vtcal {
namespace {

using namespace macroargs;

// Result codes of the commands.
constexpr LONG kNoSuch = -6;                    // no such calibration, image or window; write failed
constexpr LONG kBadArgument = MCR_BAD_ARGUMENT; // -7
constexpr LONG kNoMemory = MCR_NO_MEMORY;       // -8
// A missing current calibration has two codes: commands that always work on the current one answer
// -6 through needCurrent, while the selector -1 answers -10 through resolve.
constexpr LONG kMissing = -10;                  // the selected calibration or window does not exist

// Selectors.
constexpr LONG kCurrent = -1;
// The selectors are negative, so they cannot be mistaken for a calibration's id: resolve takes
// only numbers above 0 as ids.
constexpr LONG kSystem = -2;
constexpr LONG kAll = -3;
constexpr LONG kAllReferences = -4;

// The longest name or unit name a calibration holds (bytes).
constexpr size_t kLongestText = OPXCAL_TEXT_SIZE - 1;

SpatialCalTask& task()
{
    return *tool().spatial(true);
}

// The command being served, marked busy for its duration.
class Busy {
public:
    Busy()
        : m_task(task())
    {
        m_task.setBusy(true);
    }
    // The mark is cleared on every way out of a command, early refusals included, so a handler
    // needs no clean-up of its own. Most handlers check their arguments before they make a Busy,
    // and a call refused there never touches the mark.
    ~Busy() { m_task.setBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    SpatialCalTask& operator*() const { return m_task; }

private:
    SpatialCalTask& m_task;
};

// Answers -7, the same code as a bad argument; only the words tell the two apart.
LONG tooFew(const MacroCall& call, int count)
{
    return refuse(call, kBadArgument, std::to_string(count) + " arguments are needed");
}

// A file name argument: null (ask the user) for none or "-1".
const char* fileArgument(const MacroCall& call, int i)
{
    const char* file = text(call, i);
    if (!file || std::strcmp(file, "-1") == 0)
        return nullptr;
    return file;
}

// The selector resolved to one calibration; 0 with `code` set when it does
// not resolve.  -3 and -4 answer -6 here (the commands that take them
// handle them first).
CalHandle resolve(const MacroCall& call, SpatialCalTask& t, LONG selector, LONG& code)
{
    // Cleared first, so that after the call a non-zero code always belongs to this refusal.
    // Callers may test either the handle or the code.
    code = 0;
    switch (selector) {
    case kCurrent:
        if (t.current() != 0)
            return t.current();
        code = refuse(call, kMissing, "there is no current calibration");
        return 0;
    case kSystem:
        if (t.system() != 0)
            return t.system();
        code = refuse(call, kMissing, "there is no system calibration");
        return 0;
    // The selectors -3 and -4, the number 0 and any id that is not listed all end here. The id is
    // checked against the task's list before use, since a macro may still hold the number of a
    // calibration destroyed earlier.
    default:
        if (selector > 0 && t.listed(selector))
            return selector;
        code = refuse(call, kNoSuch, "no calibration " + std::to_string(selector) + " is listed");
        return 0;
    }
}

// The current calibration, -6 (said) when there is none.
CalHandle needCurrent(const MacroCall& call, SpatialCalTask& t, LONG& code)
{
    // Not the same as resolve with the selector -1, which answers -10 for the same state. Macros
    // can see the difference, so the two are not interchangeable.
    code = 0;
    if (t.current() != 0)
        return t.current();
    code = refuse(call, kNoSuch, "there is no current calibration");
    return 0;
}

// A command on the current calibration that takes `count` arguments:
// `body` serves it with the busy task and the calibration when there is one.
template<typename Body> LONG onCurrent(const MacroCall& call, int count, Body&& body)
{
    // The arguments are counted before the calibration is looked for: a call that lacks both
    // answers -7, not -6. A count of 0 skips the test altogether, as VtSCalReset needs.
    if (count > 0 && !hasArguments(call, count))
        return tooFew(call, count);
    Busy t;
    LONG code = 0;
    const CalHandle cal = needCurrent(call, *t, code);
    if (!cal)
        return code;
    // What the body returns is the command's answer. The task stays busy while the body runs,
    // because t lives until this return.
    return body(*t, cal);
}

// Hands the library the address of this function's own copy of the value. The answer is the
// library's, 0 when the value was taken; callers that have already checked the value drop it.
int setDouble(CalHandle cal, int code, int axis, double v)
{
    return OpxCalSpatialAttr(toOpx(cal), code, axis, 0, &v);
}

double getDouble(CalHandle cal, int code, int axis)
{
    return OpxCalSpatialValue(toOpx(cal), code, axis);
}

// The cast only fits the text to the parameter that also carries numbers. Length is not checked
// here: the callers put the text through checkText first.
int setText(CalHandle cal, int code, const char* s)
{
    return OpxCalSpatialAttr(toOpx(cal), code, 0, 0, const_cast<char*>(s));
}

bool isFiniteValue(double v)
{
    return std::isfinite(v);
}

// A name or unit name as a calibration can keep it: -7 (said) for none or
// one longer than a calibration holds.
LONG checkText(const MacroCall& call, const char* s, const char* what)
{
    // Answers 0 for a usable text. The length is counted in bytes, not characters, so a name with
    // multi-byte characters reaches the limit sooner than its visible length suggests.
    if (!s)
        return refuse(call, kBadArgument, std::string("no ") + what + " is given");
    if (std::strlen(s) > kLongestText)
        return refuse(call, kBadArgument,
            std::string("the ") + what + " is " + std::to_string(std::strlen(s))
                + " bytes long; a calibration keeps at most " + std::to_string(kLongestText));
    return 0;
}

// The values of the current calibration shown again by the open windows.
void valuesChanged(SpatialCalTask& t)
{
    t.listsChanged();
}

// ---- Windows ----

HWND openSelect(SpatialCalTask& t)
{
    return SelectDialogWindow(t);
}

// The first open window among the spatial calibration dialog, the
// select-calibration dialog and the wizard.
HWND firstOpenWindow(SpatialCalTask& t)
{
    // The order decides which window VtSCalMove and the codes 0 and 4 of VtSCalShow act on when
    // several are open. The system calibration window is not among them, so those callers must
    // deal with it themselves or leave it alone.
    if (const HWND spatial = SpatialCalibrationDialogWindow(t))
        return spatial;
    if (HWND select = openSelect(t))
        return select;
    return WizardWindow(t);
}

// The window of a VtSCalShowEx code when it is open (1 the spatial
// calibration dialog, 2 select, 5 wizard, 6 system calibration window).
HWND openWindowOf(SpatialCalTask& t, int code)
{
    // Codes without a window of their own give null, the same answer as a window that is closed.
    // VtSCalShowEx therefore checks the code before it asks here.
    switch (code) {
    case 1:
        return SpatialCalibrationDialogWindow(t);
    case 2:
        return openSelect(t);
    case 5:
        return WizardWindow(t);
    case 6:
        return SystemWindowHandle(t);
    default:
        return nullptr;
    }
}

// ---- Destroying ----

// Detaches `cal` from every image and destroys it.
LONG destroyOne(SpatialCalTask& t, CalHandle cal)
{
    // Detaching comes first and has to succeed: were the calibration destroyed while an image
    // still carried it, the image would be left with a handle to nothing. On failure the
    // calibration stays alive.
    if (!t.detachEverywhere(cal))
        return kNoMemory;
    t.destroy(cal);
    return 0;
}

LONG destroySelected(const MacroCall& call, SpatialCalTask& t, LONG selector)
{
    // These two selectors are taken before resolve, which would refuse them.
    if (selector == kAll || selector == kAllReferences) {
        // A copy, not a reference: the loop destroys the calibrations it walks through, and the
        // task's own list may change under it. For the same reason each handle is looked up again
        // before it is destroyed, so one that has gone meanwhile is skipped.
        const std::vector<CalHandle> all = selector == kAll ? t.calibrations() : t.references();
        for (CalHandle cal : all)
            if (t.listed(cal) || t.isReference(cal))
                if (const LONG rc = destroyOne(t, cal); rc != 0)
                    return refuse(call, rc, "the image windows cannot be listed");
        SelectDialogRefill(t);
        return 0;
    }
    LONG code = 0;
    const CalHandle cal = resolve(call, t, selector, code);
    if (!cal)
        return code;
    if (const LONG rc = destroyOne(t, cal); rc != 0)
        return refuse(call, rc, "the image windows cannot be listed");
    SelectDialogRefill(t);
    return 0;
}

// ---- Set-long code 33: a calibration from the image's resolution ----

LONG applyResolution(const MacroCall& call, SpatialCalTask& t, LONG mode)
{
    std::string reason;
    // Mode 30 passes true and every other value false; no mode is refused here. A result of 0 or
    // less is no handle but the code to answer, with the reason filled in by the task.
    const CalHandle made = t.createFromResolution(mode == 30, reason);
    if (made <= 0)
        return refuse(call, made, reason);
    return made;
}

} // namespace
} // namespace vtcal

using namespace vtcal;

namespace vtcal32 {

// ---- 5010-5060: the shared commands ----

LONG serveVtCalLoad(const MacroCall& call)
{
    if (!hasArguments(call, 1))
        return tooFew(call, 1);
    Busy t;
    return CalLoad(*t, fileArgument(call, 0));
}

LONG serveVtCalSave(const MacroCall& call)
{
    if (!hasArguments(call, 1))
        return tooFew(call, 1);
    Busy t;
    return CalSave(*t, fileArgument(call, 0), false);
}

LONG serveVtCalSaveAll(const MacroCall& call)
{
    if (!hasArguments(call, 1))
        return tooFew(call, 1);
    Busy t;
    return CalSave(*t, fileArgument(call, 0), true);
}

LONG serveVtCalSaveEx(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    // The name is taken as it stands. Unlike VtCalLoad and VtCalSave, this command does not go
    // through fileArgument, so "-1" is a file name here and not a request to ask the user.
    if (!text(call, 0))
        return refuse(call, kBadArgument, "no file name is given");
    Busy t;
    return CalSaveEx(*t, text(call, 0), shortValue(call, 1), shortValue(call, 2));
}

LONG serveVtCalGet(const MacroCall& call)
{
    if (!hasArguments(call, 2))
        return tooFew(call, 2);
    const char* key = text(call, 0);
    if (!key || !output<char>(call, 1))
        return refuse(call, kBadArgument, "a key and a text to answer in are needed");
    // The first letter alone picks the side, in either case: "iname" goes to the intensity task
    // and "sname" to the spatial one. This branch returns before a Busy is made, so an intensity
    // key never marks the spatial task busy.
    if (key[0] == 'i' || key[0] == 'I') {
        IntensityCalTask* itask = tool().intensity(true);
        if (!itask)
            return refuse(call, kNoMemory, "the intensity side cannot be started");
        std::string answer;
        // Of the results, -6 and -7 are turned into words below, without writing an answer. Any
        // other is passed on to the macro unchanged, together with the text.
        const LONG result = IntensityCalGet(*itask, key, answer);
        if (result == kNoSuch)
            return refuse(call, kNoSuch, "there is no current intensity calibration");
        if (result == kBadArgument)
            return refuse(call, kBadArgument, std::string("no intensity calibration value is called \"") + key + "\"");
        writeText(call, 1, answer);
        return result;
    }
    if (key[0] != 's' && key[0] != 'S')
        return refuse(call, kBadArgument, std::string("no calibration value is called \"") + key + "\"");
    Busy t;
    // Looked up before the rest of the key is compared: an unknown key such as "sfoo" answers -6
    // while there is no current calibration and -7 once there is one.
    const CalHandle cal = (*t).current();
    if (cal == 0)
        return refuse(call, kNoSuch, "there is no current spatial calibration");
    std::string answer;
    // Names are compared whole and without regard to case. The two "unitperpix" keys read the
    // calibrated pixel size, not pixels per unit, which is its inverse: with 4 pixels per unit the
    // answer is 0.25.
    if (strcasecmp(key, "sname") == 0)
        answer = SpatialCalTask::name(cal);
    else if (strcasecmp(key, "sunitname") == 0)
        answer = SpatialCalTask::unit(cal);
    else if (strcasecmp(key, "sxunitperpix") == 0)
        answer = NumberText(getDouble(cal, OPXCAL_SP_PIXEL_SIZE, 0), 12);
    else if (strcasecmp(key, "syunitperpix") == 0)
        answer = NumberText(getDouble(cal, OPXCAL_SP_PIXEL_SIZE, 1), 12);
    else if (strcasecmp(key, "sxorigin") == 0)
        answer = NumberText(getDouble(cal, OPXCAL_SP_ORIGIN, 0), 12);
    else if (strcasecmp(key, "syorigin") == 0)
        answer = NumberText(getDouble(cal, OPXCAL_SP_ORIGIN, 1), 12);
    else if (strcasecmp(key, "sangleoffset") == 0)
        answer = NumberText(getDouble(cal, OPXCAL_SP_ANGLE, 0), 12);
    else
        return refuse(call, kBadArgument, std::string("no spatial calibration value is called \"") + key + "\"");
    writeText(call, 1, answer);
    return 0;
}

// ---- 5210-5286: the spatial commands ----

LONG serveVtSCalCreate(const MacroCall& call)
{
    Busy t;
    // A handle is above 0 and is itself the command's answer; anything else is reported as -8, so
    // a macro can tell success by the sign.
    const CalHandle cal = (*t).create();
    if (cal <= 0)
        return refuse(call, kNoMemory, "no calibration can be made");
    return cal;
}

LONG serveVtSCalDestroy(const MacroCall& call)
{
    Busy t;
    // The flag is set by VtSCalSelect with "<all>" and serves one call: it is cleared before the
    // destroying starts, so the next VtSCalDestroy is about the current calibration again.
    // Selecting a calibration by name clears it too.
    if ((*t).allFlag()) {
        (*t).setAllFlag(false);
        return destroySelected(call, *t, kAll);
    }
    LONG code = 0;
    // Asked for only to answer -6 when there is none; destroySelected would resolve the selector
    // -1 by itself and answer -10.
    if (!needCurrent(call, *t, code))
        return code;
    return destroySelected(call, *t, kCurrent);
}

LONG serveVtSCalMove(const MacroCall& call)
{
    if (!hasArguments(call, 2))
        return tooFew(call, 2);
    Busy t;
    const HWND window = firstOpenWindow(*t);
    if (!window)
        return refuse(call, kMissing, "no calibration window is open");
    // Only the position changes. SWP_NOSIZE makes the two zeros for width and height be ignored,
    // and the other flags keep the window's place in the stacking order and leave the active
    // window alone.
    SetWindowPos(
        window, nullptr, shortValue(call, 0), shortValue(call, 1), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

LONG serveVtSCalReset(const MacroCall& call)
{
    // Puts back the scale, origin and angle that a fresh SpatialRecord has: 1, 0 and 0. The name
    // and the unit name stay, so a calibration in another unit then reads as one pixel per that
    // unit.
    return onCurrent(call, 0, [&](SpatialCalTask& t, CalHandle cal) -> LONG {
        for (int axis = 0; axis < 2; ++axis) {
            setDouble(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, axis, 1.0);
            setDouble(cal, OPXCAL_SP_SET_ORIGIN, axis, 0.0);
        }
        setDouble(cal, OPXCAL_SP_SET_ANGLE, 0, 0.0);
        valuesChanged(t);
        return 0;
    });
}

LONG serveVtSCalSelect(const MacroCall& call)
{
    if (!hasArguments(call, 1))
        return tooFew(call, 1);
    const char* name = text(call, 0);
    if (!name)
        return refuse(call, kBadArgument, "no calibration name is given");
    Busy t;
    // Handled before the active image is looked for, so "<all>" works with no image open. The
    // comparison is exact: "<ALL>" would be looked up as a calibration's name.
    if (std::strcmp(name, "<all>") == 0) {
        (*t).setAllFlag(true);
        return 0;
    }
    const HWND window = pfx::ActiveWindow((*t).MainWindow());
    // Without an active window the image counts as -1, so the host is not asked about a null
    // window and both cases end in the same refusal.
    const int32_t image = window ? pfx::WindowImage((*t).MainWindow(), window) : -1;
    if (image < 0)
        return refuse(call, kNoSuch, "no image is active");
    // Handle 0 takes the calibration off the active image. The all flag is left as it is on this
    // way out.
    if (std::strcmp(name, "<none>") == 0) {
        (*t).attach(window, image, 0);
        return 0;
    }
    (*t).setAllFlag(false);
    const CalHandle cal = SpatialCalTask::findByName((*t).calibrations(), name);
    // An unknown name is a bad argument here, -7, whereas an unknown id given as a selector
    // answers -6.
    if (cal == 0)
        return refuse(call, kBadArgument, std::string("no calibration is named \"") + name + "\"");
    (*t).attach(window, image, cal);
    return 0;
}

LONG serveVtSCalSetAngle(const MacroCall& call)
{
    return onCurrent(call, 1, [&](SpatialCalTask& t, CalHandle cal) -> LONG {
        const double angle = single(call, 0);
        // Being finite is the only condition made here; the angle is passed on without being
        // brought into a range, so 450 is not turned into 90.
        if (!isFiniteValue(angle))
            return refuse(call, kBadArgument, "the angle is not a finite number");
        setDouble(cal, OPXCAL_SP_SET_ANGLE, 0, angle);
        valuesChanged(t);
        return 0;
    });
}

// Keeps x and derives y, so that x / y is the aspect asked for: with 10 pixels per unit in x, an
// aspect of 2 sets y to 5, and VtSCalGetSng code 50 then reads 10 / 5 = 2.
LONG serveVtSCalSetAspect(const MacroCall& call)
{
    return onCurrent(call, 1, [&](SpatialCalTask& t, CalHandle cal) -> LONG {
        const double aspect = single(call, 0);
        // x / aspect must be a pixels-per-unit value the calibration can keep.
        const double y = getDouble(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0) / aspect;
        // Checked after the division on purpose: an aspect of 0 makes y infinite, and a huge one
        // can make it 0, and both are caught here. Written as !(a > 0.0), the test also refuses
        // NaN, which a <= 0.0 would let pass.
        if (!isFiniteValue(aspect) || !(aspect > 0.0) || !isFiniteValue(y) || !(y > 0.0))
            return refuse(call, kBadArgument, "the aspect must be a number above 0");
        setDouble(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, y);
        valuesChanged(t);
        return 0;
    });
}

LONG serveVtSCalSetName(const MacroCall& call)
{
    return onCurrent(call, 1, [&](SpatialCalTask& t, CalHandle cal) -> LONG {
        if (const LONG bad = checkText(call, text(call, 0), "name"); bad != 0)
            return bad;
        setText(cal, OPXCAL_SP_SET_NAME, text(call, 0));
        // The select dialog shows names, so it is filled anew; the commands that change numbers
        // call valuesChanged instead.
        SelectDialogRefill(t);
        return 0;
    });
}

LONG serveVtSCalSetOrigin(const MacroCall& call)
{
    return onCurrent(call, 2, [&](SpatialCalTask& t, CalHandle cal) -> LONG {
        const double x = single(call, 0);
        const double y = single(call, 1);
        // Both numbers are checked before either is stored, so a bad y cannot leave the
        // calibration with a new x and its old y.
        if (!isFiniteValue(x) || !isFiniteValue(y))
            return refuse(call, kBadArgument, "the origin must be finite numbers");
        setDouble(cal, OPXCAL_SP_SET_ORIGIN, 0, x);
        setDouble(cal, OPXCAL_SP_SET_ORIGIN, 1, y);
        valuesChanged(t);
        return 0;
    });
}

LONG serveVtSCalSetUnit(const MacroCall& call)
{
    return onCurrent(call, 2, [&](SpatialCalTask& t, CalHandle cal) -> LONG {
        // The arguments are pixels per unit, not units per pixel: 4 means that one pixel covers
        // 0.25 of the unit. As with the origin, both are checked before the first is stored.
        const double x = single(call, 0);
        const double y = single(call, 1);
        if (!isFiniteValue(x) || !isFiniteValue(y) || !(x > 0.0) || !(y > 0.0))
            return refuse(call, kBadArgument, "pixels per unit must be numbers above 0");
        setDouble(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 0, x);
        setDouble(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, y);
        valuesChanged(t);
        return 0;
    });
}

LONG serveVtSCalSetUnitName(const MacroCall& call)
{
    return onCurrent(call, 1, [&](SpatialCalTask& t, CalHandle cal) -> LONG {
        if (const LONG bad = checkText(call, text(call, 0), "unit name"); bad != 0)
            return bad;
        setText(cal, OPXCAL_SP_SET_UNIT, text(call, 0));
        valuesChanged(t);
        return 0;
    });
}

LONG serveVtSCalShow(const MacroCall& call)
{
    if (!hasArguments(call, 1))
        return tooFew(call, 1);
    Busy t;
    switch (shortValue(call, 0)) {
    case 0:
        // Closes one window per call, the first that is open; the system window has its turn only
        // when none of the others is open. The message is posted, so the window closes after the
        // command has returned and may still be found by the macro's next one.
        if (const HWND window = firstOpenWindow(*t))
            PostMessage(window, WM_CLOSE, 0, 0);
        else
            SystemWindowClose(*t);
        return 0;
    case 1:
        (*t).OnShowTaskDlg(TRUE);
        return 0;
    case 2:
        SelectDialogShow(*t);
        return 0;
    case 3:
        if (!MarkerShowDialogForMacro(*t))
            return refuse(call, kNoMemory, "the marker dialog cannot be made");
        return 0;
    case 4:
        // Nothing to minimise is no error here and answers 0. VtSCalShowEx with mode 4 answers -10
        // for a closed window.
        if (const HWND window = firstOpenWindow(*t))
            ShowWindow(window, SW_MINIMIZE);
        return 0;
    case 5:
        if (const HWND wizard = ShowCalibrationWizard(*t, (*t).MainWindow()))
            SetActiveWindow(wizard);
        return 0;
    case 6:
        if (const HWND window = ShowSystemCalibrationWindow(*t, (*t).MainWindow()))
            SetActiveWindow(window);
        return 0;
    default:
        return refuse(call, kBadArgument, "no calibration window has the code " + std::to_string(shortValue(call, 0)));
    }
}

LONG serveVtSCalShowEx(const MacroCall& call)
{
    if (!hasArguments(call, 2))
        return tooFew(call, 2);
    const int window = shortValue(call, 0);
    const int mode = shortValue(call, 1);
    Busy t;
    // Closes all four windows whatever the first argument holds, which is why it comes before the
    // window code is checked.
    if (mode == 8) {
        if (const HWND spatial = SpatialCalibrationDialogWindow(*t))
            PostMessage(spatial, WM_CLOSE, 0, 0);
        SelectDialogClose(*t);
        WizardClose(*t);
        SystemWindowClose(*t);
        return 0;
    }
    // The mode is checked before the window, and with another code: an unknown mode answers -7, an
    // unknown window -10, the same as a window that is not open.
    if (mode != 0 && mode != 4 && mode != 7)
        return refuse(call, kBadArgument, "no window mode has the code " + std::to_string(mode));
    if (window != 1 && window != 2 && window != 5 && window != 6)
        return refuse(call, kMissing, "no calibration window has the code " + std::to_string(window));
    const HWND open = openWindowOf(*t, window);
    switch (mode) {
    case 0:
        if (!open)
            return refuse(call, kMissing, "the window is not open");
        PostMessage(open, WM_CLOSE, 0, 0);
        return 0;
    case 4:
        if (!open)
            return refuse(call, kMissing, "the window is not open");
        // Reached only when the system window is open; while it is closed, the test above has
        // already answered -10.
        if (window == 6)
            return refuse(call, kBadArgument, "the system calibration window cannot be minimised");
        ShowWindow(open, SW_MINIMIZE);
        return 0;
    // The check of the mode leaves only 7 for this branch. The window is shown whether or not it
    // was open before, so `open` plays no part.
    default: // 7
        if (window == 1)
            (*t).OnShowTaskDlg(TRUE);
        else if (window == 2)
            SelectDialogShow(*t);
        else if (window == 5)
            ShowCalibrationWizard(*t, (*t).MainWindow());
        else
            ShowSystemCalibrationWindow(*t, (*t).MainWindow());
        return 0;
    }
}

LONG serveVtSCalLoad(const MacroCall& call)
{
    if (!hasArguments(call, 2))
        return tooFew(call, 2);
    // A name is required, and "-1" has no special meaning here, unlike in VtCalLoad.
    if (!text(call, 0))
        return refuse(call, kBadArgument, "no file name is given");
    Busy t;
    return SpatialLoad(*t, text(call, 0), shortValue(call, 1) != 0);
}

LONG serveVtSCalSave(const MacroCall& call)
{
    if (!hasArguments(call, 2))
        return tooFew(call, 2);
    if (!text(call, 1))
        return refuse(call, kBadArgument, "no file name is given");
    Busy t;
    const LONG selector = value(call, 0);
    std::vector<CalHandle> chosen;
    // The two list selectors save whole lists, which may be empty; the empty list is then handed
    // on, and SpatialSave decides the answer. Any other selector must resolve to one calibration,
    // saved as a list of one.
    if (selector == kAll) {
        chosen = (*t).calibrations();
    } else if (selector == kAllReferences) {
        chosen = (*t).references();
    } else {
        LONG code = 0;
        const CalHandle cal = resolve(call, *t, selector, code);
        if (!cal)
            return code;
        chosen.push_back(cal);
    }
    return SpatialSave(*t, chosen, text(call, 1));
}

LONG serveVtSCalDestroyEx(const MacroCall& call)
{
    if (!hasArguments(call, 1))
        return tooFew(call, 1);
    Busy t;
    // Here -1 goes straight through resolve, so a missing current calibration answers -10, not the
    // -6 of VtSCalDestroy. The all flag is neither read nor cleared.
    return destroySelected(call, *t, value(call, 0));
}

LONG serveVtSCalGetLong(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    LONG* out = output<LONG>(call, 2);
    if (!out)
        return refuse(call, kBadArgument, "no value to answer in is given");
    Busy t;
    const LONG selector = value(call, 0);
    const int code = shortValue(call, 1);
    const MarkerSettings& m = (*t).marker();
    // For codes 2 and 3 the selector is a position counted from 0, not an id or one of the
    // negative selectors: a list of 3 has the entries 0 to 2, and an empty one has none. The
    // handle found there is what goes to the macro.
    auto entry = [&](const std::vector<CalHandle>& list) -> LONG {
        if (selector < 0 || static_cast<size_t>(selector) >= list.size())
            return refuse(call, kBadArgument,
                "entry " + std::to_string(selector) + " is outside 0 to " + std::to_string(list.size()) + " - 1");
        *out = list[static_cast<size_t>(selector)];
        return 0;
    };
    switch (code) {
    case 0:
        *out = static_cast<LONG>((*t).calibrations().size());
        return 0;
    case 1:
        *out = static_cast<LONG>((*t).references().size());
        return 0;
    case 2:
        return entry((*t).calibrations());
    case 3:
        return entry((*t).references());
    // These two answer through both ways, the output and the command's result. A result of 1 means
    // yes, 0 means no and a negative one a refusal, so the sign must be looked at before the
    // value.
    case 4:
    case 5: {
        LONG rc = 0;
        const CalHandle cal = resolve(call, *t, selector, rc);
        if (!cal)
            return rc;
        *out = code == 4 ? ((*t).isReference(cal) ? 1 : 0) : ((*t).system() == cal ? 1 : 0);
        return *out;
    }
    case 10:
        *out = static_cast<LONG>(m.colour);
        return 0;
    // Having no current calibration is no refusal here: the value is then 0 and the command
    // succeeds. The system calibration below is read the same way.
    case 11:
        *out = (*t).current();
        return 0;
    case 12:
        *out = (*t).system();
        return 0;
    case 13:
        *out = m.style;
        return 0;
    case 14:
        *out = (*t).referenceOnly();
        return 0;
    case 15:
        *out = (*t).unitConversion();
        return 0;
    case 16:
        *out = m.fontHeight;
        return 0;
    case 17:
        *out = m.fontWeight;
        return 0;
    case 18:
        *out = m.lineWidth;
        return 0;
    case 19:
        *out = m.lineEnds;
        return 0;
    default:
        return refuse(call, kBadArgument, "no value has the code " + std::to_string(code));
    }
}

LONG serveVtSCalGetSng(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    auto* out = output<float>(call, 2);
    if (!out)
        return refuse(call, kBadArgument, "no value to answer in is given");
    const int code = shortValue(call, 1);
    // Settled before the task is touched. It also lets the switch at the end treat its default as
    // code 64, so a code added to this test needs a case of its own there.
    const bool known = code == 50 || code == 51 || (code >= 60 && code <= 66);
    if (!known)
        return refuse(call, kBadArgument, "no value has the code " + std::to_string(code));
    Busy t;
    // The magnification and the marker's length belong to the task, not to a calibration. They are
    // answered before the selector is resolved, so any selector will do, even when no calibration
    // exists.
    if (code == 65) {
        *out = static_cast<float>((*t).magnification());
        return 0;
    }
    if (code == 66) {
        *out = static_cast<float>((*t).marker().length);
        return 0;
    }
    LONG rc = 0;
    const CalHandle cal = resolve(call, *t, value(call, 0), rc);
    if (!cal)
        return rc;
    switch (code) {
    case 50: {
        const double x = getDouble(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0);
        const double y = getDouble(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1);
        // The mark 1e30 stands for an aspect that cannot be given, and testing y first avoids the
        // division by 0. With 10 and 5 pixels per unit the aspect is 2.
        const double aspect = y > 0.0 ? x / y : 1e30;
        // An aspect a single cannot hold reads as the same mark.
        *out = std::isfinite(aspect) && std::fabs(aspect) <= 1e30 ? static_cast<float>(aspect) : 1e30f;
        return 0;
    }
    case 51: {
        const std::string unit = SpatialCalTask::unit(cal);
        const double mm = UnitMillimetres(unit.c_str());
        // A negative size is how a unit that has no known length shows. It is refused so that the
        // macro does not take the mark for a length.
        if (mm < 0)
            return refuse(call, kMissing, "the unit \"" + unit + "\" has no known size");
        *out = static_cast<float>(mm);
        return 0;
    }
    case 60:
    // The axis comes from the code: 60 - 60 = 0 is x and 61 - 60 = 1 is y. The origin codes 62 and
    // 63 work the same way.
    case 61:
        *out = static_cast<float>(getDouble(cal, OPXCAL_SP_PIXELS_PER_UNIT, code - 60));
        return 0;
    case 62:
    case 63:
        *out = static_cast<float>(getDouble(cal, OPXCAL_SP_ORIGIN, code - 62));
        return 0;
    default: // 64
        *out = static_cast<float>(getDouble(cal, OPXCAL_SP_ANGLE, 0));
        return 0;
    }
}

LONG serveVtSCalGetStr(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    if (!output<char>(call, 2))
        return refuse(call, kBadArgument, "no text to answer in is given");
    const LONG selector = value(call, 0);
    const int code = shortValue(call, 1);
    Busy t;
    switch (code) {
    case 100:
    case 101: {
        LONG rc = 0;
        const CalHandle cal = resolve(call, *t, selector, rc);
        if (!cal)
            return rc;
        writeText(call, 2, code == 100 ? SpatialCalTask::name(cal) : SpatialCalTask::unit(cal));
        return 0;
    }
    case 102:
        // For this code the third argument is read, not written: it holds the name to look for.
        // The handle found is the command's result, 0 when no calibration of the chosen list has
        // the name.
        if (selector != kAll && selector != kAllReferences)
            return refuse(call, kBadArgument, "a name is looked up with the selector -3 or -4");
        return SpatialCalTask::findByName(
            selector == kAll ? (*t).calibrations() : (*t).references(), output<char>(call, 2));
    case 103:
        // The font face belongs to the marker, so the selector is not looked at.
        writeText(call, 2, (*t).marker().fontFace);
        return 0;
    default:
        return refuse(call, kBadArgument, "no text has the code " + std::to_string(code));
    }
}

LONG serveVtSCalSetLong(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    const LONG selector = value(call, 0);
    const int code = shortValue(call, 1);
    const LONG v = value(call, 2);
    Busy t;
    MarkerSettings& m = (*t).marker();
    // The selector, resolved; with `noneOk` a missing current calibration
    // is none.
    LONG rc = 0;
    // A handle of 0 can mean two things, and rc tells them apart: 0 with rc 0 is an accepted
    // "none", 0 with another rc a refusal already said. Callers that pass true must therefore test
    // rc, not the handle. Only the selector -1 can give "none"; -2 without a system calibration is
    // still refused.
    auto resolved = [&](bool noneOk) -> CalHandle {
        if (noneOk && selector == kCurrent && (*t).current() == 0)
            return 0;
        return resolve(call, *t, selector, rc);
    };
    switch (code) {
    case 10:
        // A marker setting lives in two places: the task's marker, used from now on, and the
        // program's settings. Both are written before the change is announced, and the spatial
        // dialog is told separately of a new colour.
        m.colour = static_cast<COLORREF>(v);
        (*t).settings().SetInt("SCalOnImageColor", static_cast<int>(v));
        MarkerSettingChanged(*t, code);
        SpatialDialogColourChanged(*t);
        return 0;
    case 11: {
        const CalHandle cal = resolved(true);
        if (rc != 0)
            return rc;
        (*t).setCurrent(cal);
        return 0;
    }
    case 12: {
        // With the selector -1 and no current calibration this passes 0, which leaves the task
        // without a system calibration.
        const CalHandle cal = resolved(true);
        if (rc != 0)
            return rc;
        (*t).setSystem(cal, true);
        return 0;
    }
    case 13:
        m.style = v;
        (*t).settings().SetInt("MarkerStyle", v);
        return 0;
    case 14:
        (*t).setReferenceOnly(v);
        return 0;
    case 15:
        (*t).setUnitConversion(v);
        return 0;
    case 16:
        m.fontHeight = v;
        (*t).settings().SetInt("MarkerFontSize", v);
        MarkerSettingChanged(*t, code);
        return 0;
    case 17:
        // The marker keeps the weight as given, but the setting holds only whether it is exactly
        // 700: a weight of 600 is used as 600 and stored as 0.
        m.fontWeight = v;
        (*t).settings().SetInt("MarkerFontBold", v == 700 ? 1 : 0);
        MarkerSettingChanged(*t, code);
        return 0;
    case 18:
        // The range is checked before anything is assigned, so a refused width leaves the marker
        // and the setting alone. The line ends below keep to the same order.
        if (v < 1 || v > 99)
            return refuse(call, kBadArgument, "the line width must be 1 to 99");
        m.lineWidth = v;
        (*t).settings().SetInt("MarkerLineWidth", v);
        MarkerSettingChanged(*t, code);
        return 0;
    case 19: {
        // The line ends belong to the task's marker, yet the selector must still resolve to a
        // calibration; without one the call is refused, and the value is not looked at.
        if (!resolved(false))
            return rc;
        if (v < 0 || v > 7)
            return refuse(call, kBadArgument, "the line ends must be 0 to 7");
        m.lineEnds = v;
        (*t).settings().SetInt("MarkerLineEnds", v);
        MarkerSettingChanged(*t, code);
        return 0;
    }
    case 30: {
        const CalHandle cal = resolved(false);
        if (!cal)
            return rc;
        (*t).addReference(cal);
        return 0;
    }
    case 31: {
        // Tested before the selector is resolved, because resolve refuses -4.
        if (selector == kAllReferences) {
            (*t).clearReferences();
            return 0;
        }
        const CalHandle cal = resolved(false);
        if (!cal)
            return rc;
        if (!(*t).removeReference(cal))
            return refuse(call, kNoSuch, "the calibration is not a reference");
        return 0;
    }
    case 32: {
        const HWND window = pfx::ActiveWindow((*t).MainWindow());
        const int32_t image = window ? pfx::WindowImage((*t).MainWindow(), window) : -1;
        if (image < 0)
            return refuse(call, kNoSuch, "no image is active");
        const CalHandle cal = resolved(true);
        if (rc != 0)
            return rc;
        // The calibration given to the image also becomes the current one, unless it was chosen as
        // the system calibration: attaching that one leaves the current choice as it is. The
        // comparison avoids setting again what is current already.
        if (selector != kSystem && (*t).current() != cal)
            (*t).setCurrent(cal);
        (*t).attach(window, image, cal);
        return 0;
    }
    case 33:
        // The third argument is the mode, and the selector is not used. The result is the new
        // calibration's handle when above 0, so success is not 0 here as it is for the other
        // codes.
        return applyResolution(call, *t, v);
    default:
        return refuse(call, kBadArgument, "no setting has the code " + std::to_string(code));
    }
}

LONG serveVtSCalSetSng(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    const double v = single(call, 2);
    // Holds for every code, so an origin or angle of 0 cannot be set through this command;
    // VtSCalSetOrigin, VtSCalSetAngle and VtSCalReset take 0.
    if (v == 0.0)
        return refuse(call, kBadArgument, "the value 0 is refused");
    const int code = shortValue(call, 1);
    // The codes 50 and 51 of VtSCalGetSng are derived values and can only be read; the aspect is
    // set with VtSCalSetAspect.
    if (code < 60 || code > 66)
        return refuse(call, kBadArgument, "no value has the code " + std::to_string(code));
    if (!isFiniteValue(v))
        return refuse(call, kBadArgument, "the value is not a finite number");
    Busy t;
    if (code == 65 || code == 66) {
        // With 0 refused above, this leaves only values above 0 for the magnification and the
        // marker's length. Origins and angles may be negative and do not pass here.
        if (v < 0.0)
            return refuse(call, kBadArgument, "the value must be above 0");
        if (code == 65) {
            (*t).setMagnification(v);
        } else {
            (*t).marker().length = v;
            (*t).settings().SetDouble("MarkerWidth", v);
        }
        return 0;
    }
    LONG rc = 0;
    const CalHandle cal = resolve(call, *t, value(call, 0), rc);
    if (!cal)
        return rc;
    int result = 0;
    switch (code) {
    case 60:
    case 61:
        result = setDouble(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, code - 60, v);
        break;
    case 62:
    case 63:
        result = setDouble(cal, OPXCAL_SP_SET_ORIGIN, code - 62, v);
        break;
    default: // 64
        result = setDouble(cal, OPXCAL_SP_SET_ANGLE, 0, v);
        break;
    }
    // Whether a scale is acceptable is left to the library: this command does not test the sign
    // for codes 60 and 61 and relies on the result instead.
    if (result != 0)
        return refuse(call, kBadArgument, "pixels per unit must be above 0");
    // The open windows show the current calibration, so a change to another one needs no refresh.
    if (cal == (*t).current())
        valuesChanged(*t);
    return 0;
}

LONG serveVtSCalSetStr(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    const char* s = text(call, 2);
    if (!s)
        return refuse(call, kBadArgument, "no text is given");
    const int code = shortValue(call, 1);
    if (code != 100 && code != 101 && code != 103)
        return refuse(call, kBadArgument, "no text has the code " + std::to_string(code));
    Busy t;
    // Served before the selector is resolved, as the face is the marker's. It is cut to kFaceBytes
    // between characters, never inside one, and the setting is taken from the cut text so that
    // both hold the same face.
    if (code == 103) {
        (*t).marker().fontFace = std::string(vtbase::wholeCharactersWithin(s, kFaceBytes));
        (*t).settings().SetString("MarkerFontFace", (*t).marker().fontFace.c_str());
        return 0;
    }
    LONG rc = 0;
    const CalHandle cal = resolve(call, *t, value(call, 0), rc);
    if (!cal)
        return rc;
    if (const LONG bad = checkText(call, s, code == 100 ? "name" : "unit name"); bad != 0)
        return bad;
    if (code == 100) {
        setText(cal, OPXCAL_SP_SET_NAME, s);
    } else {
        // The old unit has to be read before the new name is stored, or both sizes would be those
        // of the new unit.
        const std::string old = SpatialCalTask::unit(cal);
        const double from = UnitMillimetres(old.c_str());
        const double to = UnitMillimetres(s);
        // The numbers are converted only when conversion is switched on and both units have a
        // known length. Otherwise just the name changes: 4 pixels per unit stay 4, now per the new
        // unit.
        if ((*t).unitConversion() != 0 && from > 0 && to > 0) {
            // The physical size of a pixel stays: its calibrated size is
            // multiplied by old / new.
            for (int axis = 0; axis < 2; ++axis) {
                // Going from a unit of 10 mm to one of 1 mm, a pixel size of 0.5 becomes 0.5 * (10
                // / 1) = 5, the same 5 mm as before.
                const double size = getDouble(cal, OPXCAL_SP_PIXEL_SIZE, axis) * (from / to);
                if (setDouble(cal, OPXCAL_SP_SET_PIXEL_SIZE, axis, size) != 0)
                    return refuse(call, kBadArgument, "the pixel size in the new unit cannot be kept");
            }
        }
        setText(cal, OPXCAL_SP_SET_UNIT, s);
    }
    if (cal == (*t).current())
        valuesChanged(*t);
    return 0;
}

LONG serveVtSCalCalibValues(const MacroCall& call)
{
    if (!hasArguments(call, 4))
        return tooFew(call, 4);
    // The points are 32-bit x, y pairs that the macro supplies, read straight from the request.
    // Both arrays must hold 2 * count numbers; the command cannot check their length.
    const auto* points = reinterpret_cast<const LONG*>(call.request->values[2]);
    auto* values = output<double>(call, 3);
    if (!points || !values)
        return refuse(call, kBadArgument, "the points and the values to answer in are needed");
    const int count = shortValue(call, 1);
    // A count of 0 is accepted and writes nothing, though the calibration must still resolve.
    if (count < 0)
        return refuse(call, kBadArgument, "the count must be 0 or more");
    Busy t;
    LONG rc = 0;
    const CalHandle cal = resolve(call, *t, value(call, 0), rc);
    if (!cal)
        return rc;
    const double sx = getDouble(cal, OPXCAL_SP_PIXEL_SIZE, 0);
    const double sy = getDouble(cal, OPXCAL_SP_PIXEL_SIZE, 1);
    for (int i = 0; i < count; ++i) {
        // Only the pixel size is applied, not the origin or the angle: with sizes 0.5 and 0.25 the
        // point (100, 50) gives 50 and 12.5. The sizes are doubles, so the product is not formed
        // in 32-bit integers and a large coordinate cannot overflow.
        values[2 * i] = points[2 * i] * sx;
        values[2 * i + 1] = points[2 * i + 1] * sy;
    }
    return 0;
}

} // namespace vtcal32
