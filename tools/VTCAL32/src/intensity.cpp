// The intensity calibration commands (5110-5189) and the intensity keys of
// VtCalGet.  Every refusal is said on the error output in words; a refused
// command changes nothing.
#include "icaldlg.h"
#include "icalfile.h"
#include "itask.h"
#include "linearize.h"
#include "macroargs.h"
#include "numbertext.h"
#include "tool.h"

#include "corimg.h"
#include "kspfx/host.h"
#include "vtcal32_macro.h"
#include "vtmcall32_codes.h"
#include "vtproto/appmsg.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace vtcal::icommands {
namespace {

using namespace macroargs;

// Serves the macro commands on intensity calibrations and answers the text keys for the current
// one. A command checks its arguments, sets the task's macro mark through InMacro, finds its
// calibration by handle, by name or as the current one, and then works through the task or the
// calibration library. The helpers onCurrent, onSelected and onNamed hold that sequence and pass
// the calibration to a lambda. Refusals go through refuse, which yields the code to return.
// Commands that change values also refresh the dialog so that it agrees with the calibration.
constexpr LONG kUnknown = MCR_UNKNOWN_COMMAND;  // -5
constexpr LONG kNoSuch = -6;                    // no current calibration, no such calibration or image
constexpr LONG kBadArgument = MCR_BAD_ARGUMENT; // -7
constexpr LONG kNoMemory = MCR_NO_MEMORY;       // -8
constexpr LONG kMissing = -10;                  // no dialog; no current calibration for -1

// Selectors.
constexpr LONG kCurrent = -1;
// Understood by serveVtICalDestroyEx alone; resolve refuses it like the other negative values
// besides -1.
constexpr LONG kAll = -2;
// Also the lowest selector serveVtICalDestroyEx accepts. In serveVtICalSetLong it goes with
// kCodeRemoveFromReferences to empty the reference set.
constexpr LONG kAllReferences = -3;

// Codes of the Get/Set commands.
constexpr int kCodeCount = 0;
constexpr int kCodeReferenceCount = 1;
constexpr int kCodeEntry = 2;
constexpr int kCodeReferenceEntry = 3;
constexpr int kCodePointCount = 5;
constexpr int kCodeIsReference = 6;
constexpr int kCodeCurrent = 10;
constexpr int kCodeReferenceOnly = 11;
// This code and the next two are actions rather than values: serveVtICalSetLong takes them and
// serveVtICalGetLong refuses them.
constexpr int kCodeAddToReferences = 20;
constexpr int kCodeRemoveFromReferences = 21;
constexpr int kCodeApply = 22;
// 10 and 11 are used twice: here for the Sng commands, above for the Long commands. The two sets
// never meet in one switch, so a code has a meaning only together with its command.
constexpr int kCodeBlack = 10;
constexpr int kCodeIncident = 11;
constexpr int kCodeName = 30;
constexpr int kCodeUnit = 31;

// The longest name or unit name a calibration keeps (bytes).
constexpr size_t kLongestText = OPXCAL_TEXT_SIZE - 1;

// The command being served, with the task's in-macro mark for its
// duration.
class InMacro {
public:
    InMacro()
        : m_task(*tool().intensity(true))
    {
        m_task.setInMacro(true);
    }
    // Clears the mark on every return path, early refusals included. It does not restore an
    // earlier state, so a second InMacro inside the first would end the mark too soon; a command
    // makes one and passes the task on by reference.
    ~InMacro() { m_task.setInMacro(false); }
    // A copy would clear the mark in its destructor while the command is still running.
    InMacro(const InMacro&) = delete;
    InMacro& operator=(const InMacro&) = delete;
    IntensityCalTask& operator*() const { return m_task; }
    IntensityCalTask* operator->() const { return &m_task; }

private:
    IntensityCalTask& m_task;
};

// A count of 1 gives "1 argument is needed", 3 gives "3 arguments are needed".
LONG tooFew(const MacroCall& call, int count)
{
    return refuse(
        call, kBadArgument, std::to_string(count) + (count == 1 ? " argument is" : " arguments are") + " needed");
}

// Integer settings such as the class or the fit mode travel in p1 with a null data pointer; levels
// and texts travel through data with p1 at 0. Points use both. Callers take 0 as success.
int attr(CalHandle cal, int code, LONG p1, void* data)
{
    return OpxCalIntensityAttr(toOpx(cal), code, p1, 0, data);
}

// The calibration argument resolved: -1 the current one (-10 without),
// else a listed handle (-6 for 0, other negative values and handles that
// are not listed).  0 with `code` set when it does not resolve.
CalHandle resolve(const MacroCall& call, const IntensityCalTask& t, LONG id, LONG& code)
{
    code = 0;
    if (id == kCurrent) {
        if (t.current() != 0)
            return t.current();
        code = refuse(call, kMissing, "there is no current intensity calibration");
        return 0;
    }
    if (id > 0 && t.listed(id))
        return id;
    code = refuse(call, kNoSuch, "no intensity calibration " + std::to_string(id) + " is listed");
    return 0;
}

// The current calibration, -6 (said) when there is none.
CalHandle needCurrent(const MacroCall& call, const IntensityCalTask& t, LONG& code)
{
    code = 0;
    if (t.current() != 0)
        return t.current();
    // The same state is answered with -10 by resolve, so swapping the two helpers would change the
    // code a macro sees.
    code = refuse(call, kNoSuch, "there is no current intensity calibration");
    return 0;
}

// A command on the current calibration that takes `count` arguments:
// `body` serves it with the task in its macro mark and the calibration when
// there is one.
template<typename Body> LONG onCurrent(const MacroCall& call, int count, Body&& body)
{
    // A count of 0 means the command takes no arguments and skips the check. The arguments are
    // checked before the calibration, so a call with too few of them gets -7 even when nothing is
    // current.
    if (count > 0 && !hasArguments(call, count))
        return tooFew(call, count);
    InMacro t;
    LONG rc = 0;
    const CalHandle cal = needCurrent(call, *t, rc);
    if (!cal)
        return rc;
    return body(*t, cal);
}

// The rest of a command on the calibration its first argument selects
// (resolve): `body` serves it with the task in its macro mark and the
// calibration when there is one.
template<typename Body> LONG onSelected(const MacroCall& call, Body&& body)
{
    // Reads argument 0 without checking that it is there: the caller must have called hasArguments
    // first. The mark stays set until body has returned.
    InMacro t;
    LONG rc = 0;
    const CalHandle cal = resolve(call, *t, value(call, 0), rc);
    if (!cal)
        return rc;
    return body(*t, cal);
}

// A command on the calibration its first argument names, taking `count`
// arguments: `body` serves it with the task in its macro mark and the
// calibration of that name.
template<typename Body> LONG onNamed(const MacroCall& call, int count, Body&& body)
{
    if (!hasArguments(call, count))
        return tooFew(call, count);
    const char* name = text(call, 0);
    if (!name)
        return refuse(call, kBadArgument, "no name is given");
    InMacro t;
    const CalHandle cal = t->findByName(name);
    // An unknown name is a bad argument, -7, whereas an unlisted handle gives -6 in resolve.
    if (cal == 0)
        return refuse(call, kBadArgument, std::string("no intensity calibration is named \"") + name + "\"");
    return body(*t, cal);
}

// A name or unit name: given, and short enough to be kept whole.
bool goodText(const MacroCall& call, const char* s, const char* what, LONG& code)
{
    code = 0;
    if (!s) {
        code = refuse(call, kBadArgument, std::string("no ") + what + " is given");
        return false;
    }
    // Counted in bytes, not characters, so a text in a multibyte encoding reaches the limit with
    // fewer characters. Exactly kLongestText bytes still pass, and so does an empty text; a longer
    // one is refused instead of being cut.
    if (std::strlen(s) > kLongestText) {
        code = refuse(call, kBadArgument,
            std::string("the ") + what + " is " + std::to_string(std::strlen(s))
                + " bytes long; a calibration keeps at most " + std::to_string(kLongestText));
        return false;
    }
    return true;
}

// The code is either OPXCAL_IN_SET_NAME or OPXCAL_IN_SET_UNIT; it also picks the word used in the
// refusal. A null text may be passed in, as goodText refuses it.
LONG setText(const MacroCall& call, IntensityCalTask& t, CalHandle cal, int code, const char* s)
{
    LONG rc = 0;
    const bool name = code == OPXCAL_IN_SET_NAME;
    if (!goodText(call, s, name ? "name" : "unit name", rc))
        return rc;
    // The library call has one non-const pointer for both reading and writing values, hence the
    // const_cast.
    if (attr(cal, code, 0, const_cast<char*>(s)) != 0)
        return refuse(call, kNoSuch, "the calibration does not take the text");
    ICalDialogRefresh(t);
    // Only a new name refreshes the dialog's list; a unit name needs just the refresh of the
    // values.
    if (name)
        ICalDialogRefreshList(t);
    return 0;
}

// Black and incident levels: finite, black below incident.
LONG setLevels(const MacroCall& call, IntensityCalTask& t, CalHandle cal, double black, double incident)
{
    // Has to come before the comparison below: with a NaN, black >= incident is false and the pair
    // would get through.
    if (!std::isfinite(black) || !std::isfinite(incident))
        return refuse(call, kBadArgument, "the levels must be numbers");
    // Equal levels are refused too, for example 10 and 10.
    if (black >= incident)
        return refuse(call, kBadArgument,
            "the black level " + NumberText(black, 12) + " must be below the incident level "
                + NumberText(incident, 12));
    attr(cal, OPXCAL_IN_SET_BLACK, 0, &black);
    attr(cal, OPXCAL_IN_SET_INCIDENT, 0, &incident);
    ICalDialogRefresh(t);
    return 0;
}

// The number of samples the current image allows: 4 to 1000 for a float
// image, else 4 to the image range's high value plus 1.
int mostSamples(const IntensityCalTask& t)
{
    // A float image has no whole-number range to count, so its limit is fixed.
    if (t.imageType() == IMC_FLOAT)
        return 1000;
    const double high = std::floor(t.imageHigh()) + 1.0;
    // A high value of 255 allows 256 samples and 4095 allows 4096. A high value of 1 would give 2,
    // which is raised to 4, so that the range starting at 4 is never empty.
    return static_cast<int>(std::clamp(high, 4.0, 65536.0));
}

// `cal` made the system calibration of the class of `imageType`; it is
// made for that class from now on, so a file keeps it as the class's
// system calibration.
void makeSystem(IntensityCalTask& t, CalHandle cal, int imageType)
{
    // The slot is found through ClassSlot, while the calibration below is given the image type
    // itself; the two numbers must not be mixed up.
    t.setSystemSlot(ClassSlot(imageType), cal);
    attr(cal, OPXCAL_IN_SET_CLASS, imageType, nullptr);
    ICalDialogRefresh(t);
}

} // namespace
} // namespace vtcal::icommands

using namespace vtcal;
using namespace vtcal::icommands;

namespace vtcal32 {

LONG serveVtICalCreate(const MacroCall& call)
{
    InMacro t;
    const CalHandle cal = t->create();
    // The handle is the return value, so failure is answered with 0, which stands for no
    // calibration, and not with kNoMemory.
    if (cal == 0)
        return refuse(call, 0, "no calibration can be made: out of memory");
    return cal;
}

LONG serveVtICalDestroy(const MacroCall& call)
{
    // The count of 0 lets the command run without arguments; a missing current calibration is
    // refused by onCurrent.
    return onCurrent(call, 0, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        t.destroy(cal);
        return 0;
    });
}

LONG serveVtICalMove(const MacroCall& call)
{
    if (!hasArguments(call, 2))
        return tooFew(call, 2);
    InMacro t;
    // Depends on the open dialog only; no current calibration is needed.
    if (!ICalDialogMove(*t, shortValue(call, 0), shortValue(call, 1)))
        return refuse(call, kMissing, "the intensity calibration dialog is not open");
    return 0;
}

LONG serveVtICalReset(const MacroCall& call)
{
    InMacro t;
    if (t->current() == 0)
        return refuse(call, kNoSuch, "there is no current intensity calibration");
    // The task's own code goes back to the macro. The text is chosen from the image type: a
    // negative type means that no image has been active, otherwise the type is one without
    // defaults.
    const LONG rc = t->reset();
    if (rc != 0)
        return refuse(call, rc,
            t->imageType() < 0 ? "no image has been active yet"
                               : "an image of type " + std::to_string(t->imageType()) + " has no intensity defaults");
    return 0;
}

LONG serveVtICalSelect(const MacroCall& call)
{
    // The lookup is by name; to select by handle, a macro uses serveVtICalSetLong with
    // kCodeCurrent.
    return onNamed(call, 1, [](IntensityCalTask& t, CalHandle cal) -> LONG {
        t.setCurrent(cal);
        return 0;
    });
}

LONG serveVtICalSetName(const MacroCall& call)
{
    return onCurrent(call, 1, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        return setText(call, t, cal, OPXCAL_IN_SET_NAME, text(call, 0));
    });
}

LONG serveVtICalSetUnitName(const MacroCall& call)
{
    return onCurrent(call, 1, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        return setText(call, t, cal, OPXCAL_IN_SET_UNIT, text(call, 0));
    });
}

LONG serveVtICalSetOptDens(const MacroCall& call)
{
    // Both levels come in one command and are checked against each other, so the old levels do not
    // matter. That makes it simpler than two calls of serveVtICalSetSng when both move.
    return onCurrent(call, 2, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        return setLevels(call, t, cal, single(call, 0), single(call, 1));
    });
}

// The points arrive as floats in the order input, output, input, output, and the array must hold
// twice as many floats as the count says; its length cannot be checked here. The count, the
// pointer, the fit mode, the numbers and the inputs are all examined before the calibration is
// touched.
LONG serveVtICalSetPoints(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    const int count = shortValue(call, 1);
    const int fit = shortValue(call, 2);
    const auto* points = output<const float>(call, 0);
    if (count < 1)
        return refuse(call, kBadArgument, "at least 1 point is needed, not " + std::to_string(count));
    if (!points)
        return refuse(call, kBadArgument, "no points are given");
    if (fit < 0 || fit > 6)
        return refuse(call, kBadArgument, "the fit mode must be 0 to 6, not " + std::to_string(fit));
    InMacro t;
    LONG rc = 0;
    const CalHandle cal = needCurrent(call, *t, rc);
    if (!cal)
        return rc;
    std::vector<double> copy;
    try {
        copy.resize(static_cast<size_t>(2 * count));
    } catch (const std::bad_alloc&) {
        return refuse(call, kNoMemory, "out of memory for " + std::to_string(count) + " points");
    }
    // Runs over single numbers, not pairs, so i / 2 is the point: index 5 is the output of point
    // 2. The copy widens the floats to the doubles the library takes.
    for (int i = 0; i < 2 * count; ++i) {
        copy[i] = points[i];
        if (!std::isfinite(copy[i]))
            return refuse(call, kBadArgument, "point " + std::to_string(i / 2) + " is not a pair of numbers");
    }
    // Two points with the same input make no curve: the output there
    // would be two values.
    std::vector<double> inputs(static_cast<size_t>(count));
    // Sorted apart from copy, which keeps the order the macro gave. Equal inputs become
    // neighbours: 0, 10, 0 turns into 0, 0, 10 and the pair is found. NaNs are already refused,
    // which the sort relies on for a valid order.
    for (int i = 0; i < count; ++i)
        inputs[i] = copy[2 * i];
    std::sort(inputs.begin(), inputs.end());
    // The comparison is exact, so inputs that differ by the smallest step of a float are accepted.
    if (const auto same = std::adjacent_find(inputs.begin(), inputs.end()); same != inputs.end())
        return refuse(call, kBadArgument, "two points have the same input " + NumberText(*same, 12));
    t->setPointsBuffer() = copy;
    // The library is given the number of points, while copy holds two doubles for each of them.
    if (attr(cal, OPXCAL_IN_SET_FIT, fit, nullptr) != 0 || attr(cal, OPXCAL_IN_SET_POINTS, count, copy.data()) != 0)
        return refuse(call, kNoMemory, "the calibration does not take " + std::to_string(count) + " points");
    ICalDialogRefresh(*t);
    return 0;
}

LONG serveVtICalSetSamples(const MacroCall& call)
{
    return onCurrent(call, 1, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        const int samples = shortValue(call, 0);
        // The limit comes from the current image, not from the calibration. With an image range up
        // to 255, 4 and 256 are accepted while 3 and 257 are refused.
        const int most = mostSamples(t);
        if (samples < 4 || samples > most)
            return refuse(call, kBadArgument,
                "the number of samples must be 4 to " + std::to_string(most) + ", not " + std::to_string(samples));
        if (attr(cal, OPXCAL_IN_SET_SAMPLE_COUNT, samples, nullptr) != 0)
            return refuse(call, kBadArgument, "the calibration does not take " + std::to_string(samples) + " samples");
        ICalDialogRefresh(t);
        return 0;
    });
}

LONG serveVtICalShow(const MacroCall& call)
{
    if (!hasArguments(call, 1))
        return tooFew(call, 1);
    const int mode = shortValue(call, 0);
    // The accepted modes are not a continuous range, so 2 and 3 are refused along with everything
    // above 4.
    if (mode != 0 && mode != 1 && mode != 4)
        return refuse(call, kBadArgument, "the mode must be 0, 1 or 4, not " + std::to_string(mode));
    InMacro t;
    ICalDialogShow(*t, mode);
    return 0;
}

LONG serveVtICalShowFormat(const MacroCall& call)
{
    return onCurrent(call, 1, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        // Any value but 0 selects optical density, so this command can choose between two types
        // and cannot ask for a response table.
        const int type = shortValue(call, 0) == 0 ? kFreeCurve : kOpticalDensity;
        if (!t.setType(cal, type))
            return refuse(call, kBadArgument, "the calibration does not take the type " + std::to_string(type));
        return 0;
    });
}

LONG serveVtICalLinearize(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    InMacro t;
    LinearizeOptions options;
    options.newImage = shortValue(call, 0) != 0;
    options.invert = shortValue(call, 1) != 0;
    options.rescaleFloat = shortValue(call, 2) != 0;
    options.quiet = true;
    // A code other than 0 goes back exactly as Linearize gave it, without a further message from
    // here.
    const LONG rc = Linearize(*t, options);
    if (rc != 0)
        return rc;
    // Success is answered with the document id the main window reports after the work, not with 0.
    return static_cast<LONG>(pfx::Request(t->MainWindow(), REQ_WINDOW_DOC_ID, 0));
}

LONG serveVtICalLoad(const MacroCall& call)
{
    if (!hasArguments(call, 2))
        return tooFew(call, 2);
    const char* file = text(call, 0);
    if (!file || !*file)
        return refuse(call, kBadArgument, "no file name is given");
    InMacro t;
    // The outcome of the load is passed on unchanged. An empty file name has been refused above
    // like a missing one.
    return ICalLoad(*t, file, shortValue(call, 1) != 0);
}

LONG serveVtICalSave(const MacroCall& call)
{
    if (!hasArguments(call, 2))
        return tooFew(call, 2);
    // The file name is argument 1 here, while serveVtICalLoad has it as argument 0.
    const char* file = text(call, 1);
    if (!file || !*file)
        return refuse(call, kBadArgument, "no file name is given");
    InMacro t;
    return ICalSave(*t, file);
}

LONG serveVtICalDestroyEx(const MacroCall& call)
{
    if (!hasArguments(call, 1))
        return tooFew(call, 1);
    const LONG id = value(call, 0);
    // Lets through -1, -2, -3 and positive handles. Whether a positive handle is listed, and
    // whether there is a current calibration for -1, is found out by resolve further down.
    if (id == 0 || id < kAllReferences)
        return refuse(call, kBadArgument, "the calibration must be -1, -2, -3 or a handle, not " + std::to_string(id));
    InMacro t;
    if (id == kAll || id == kAllReferences) {
        // A copy and not a reference, because destroying calibrations changes the task's lists
        // while the loop is running.
        const std::vector<CalHandle> doomed = id == kAll ? t->calibrations() : t->references();
        for (CalHandle cal : doomed)
            t->destroy(cal, false);
        // The dialog is refreshed once after the loop. An empty list is no error: nothing is
        // destroyed and the answer is 0.
        ICalDialogRefreshList(*t);
        ICalDialogRefresh(*t);
        return 0;
    }
    LONG rc = 0;
    const CalHandle cal = resolve(call, *t, id, rc);
    if (!cal)
        return rc;
    t->destroy(cal);
    return 0;
}

LONG serveVtICalSetPointsEx(const MacroCall& call)
{
    // Answers as for an unknown command, -5, without looking at the arguments, and names the
    // command to use in its place.
    return refuse(
        call, kUnknown, "this command is not served; VtICalSetPoints sets the points of the current calibration");
}

// The value goes to the variable in argument 2 and the return value tells success, except for
// kCodeIsReference, which answers in both. A refusal leaves the variable as it was.
LONG serveVtICalGetLong(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    auto* out = output<LONG>(call, 2);
    if (!out)
        return refuse(call, kBadArgument, "no variable to answer in is given");
    InMacro t;
    // What this means depends on the code: a position in a list for the two entry codes, a handle
    // or -1 for the point count and the reference test. The remaining codes do not use it.
    const LONG id = value(call, 0);
    const int code = shortValue(call, 1);
    switch (code) {
    case kCodeCount:
        *out = static_cast<LONG>(t->calibrations().size());
        return 0;
    case kCodeReferenceCount:
        *out = static_cast<LONG>(t->references().size());
        return 0;
    case kCodeEntry:
    case kCodeReferenceEntry: {
        const std::vector<CalHandle>& list = code == kCodeEntry ? t->calibrations() : t->references();
        // With three entries, 0 to 2 are answered and 3 is refused; with an empty list every
        // position is refused. The sign is tested first because the cast to size_t would turn a
        // negative number into a huge one.
        if (id < 0 || static_cast<size_t>(id) >= list.size())
            return refuse(call, kBadArgument,
                "entry " + std::to_string(id) + " is outside 0 to " + std::to_string(list.size()) + " - 1");
        *out = list[static_cast<size_t>(id)];
        return 0;
    }
    case kCodePointCount:
    case kCodeIsReference: {
        LONG rc = 0;
        const CalHandle cal = resolve(call, *t, id, rc);
        if (!cal)
            return rc;
        if (code == kCodePointCount) {
            *out = IntensityCalTask::pointCount(cal);
            return 0;
        }
        *out = t->isReference(cal) ? 1 : 0;
        // 1 is an answer here and not a failure; the refusals of this command are negative.
        return *out;
    }
    // Without a current calibration the answer is 0 and the call succeeds, so a macro can test for
    // one without causing a refusal.
    case kCodeCurrent:
        *out = t->current();
        return 0;
    case kCodeReferenceOnly:
        *out = t->referenceOnly();
        return 0;
    default:
        return refuse(call, kBadArgument, "no value has the code " + std::to_string(code));
    }
}

LONG serveVtICalGetSng(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    auto* out = output<float>(call, 2);
    if (!out)
        return refuse(call, kBadArgument, "no variable to answer in is given");
    const int code = shortValue(call, 1);
    // Checked before the calibration is resolved, so a wrong code gives -7 even if the handle is
    // wrong as well.
    if (code != kCodeBlack && code != kCodeIncident)
        return refuse(call, kBadArgument, "no value has the code " + std::to_string(code));
    // The levels are kept as doubles and narrowed to float for the macro, so a level with more
    // digits than a float holds comes back rounded.
    return onSelected(call, [&](IntensityCalTask&, CalHandle cal) -> LONG {
        *out = static_cast<float>(
            IntensityCalTask::value(cal, code == kCodeBlack ? OPXCAL_IN_BLACK : OPXCAL_IN_INCIDENT));
        return 0;
    });
}

LONG serveVtICalGetStr(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    // Tests only that there is a text to answer in; writeText does the writing once the
    // calibration is known.
    if (!output<char>(call, 2))
        return refuse(call, kBadArgument, "no text to answer in is given");
    const int code = shortValue(call, 1);
    if (code != kCodeName && code != kCodeUnit)
        return refuse(call, kBadArgument, "no text has the code " + std::to_string(code));
    return onSelected(call, [&](IntensityCalTask&, CalHandle cal) -> LONG {
        writeText(call, 2, code == kCodeName ? IntensityCalTask::name(cal) : IntensityCalTask::unit(cal));
        return 0;
    });
}

LONG serveVtICalSetLong(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    const LONG id = value(call, 0);
    const int code = shortValue(call, 1);
    InMacro t;
    // Handled before resolve because this setting belongs to the task: the id is ignored and need
    // not name a calibration.
    if (code == kCodeReferenceOnly) {
        t->setReferenceOnly(value(call, 2));
        return 0;
    }
    // Also has to precede resolve, which would refuse -3 as an unlisted handle.
    if (code == kCodeRemoveFromReferences && id == kAllReferences) {
        t->clearReferences();
        t->announce(kAnnounceReferences);
        ICalDialogRefreshList(*t);
        return 0;
    }
    // Sorts out unknown codes before the switch below, whose default branch relies on it. A new
    // code must be added here too, or it is refused before reaching its case.
    if (code != kCodeCurrent && code != kCodeAddToReferences && code != kCodeRemoveFromReferences && code != kCodeApply)
        return refuse(call, kBadArgument, "no value has the code " + std::to_string(code));
    LONG rc = 0;
    const CalHandle cal = resolve(call, *t, id, rc);
    if (!cal)
        return rc;
    switch (code) {
    case kCodeCurrent:
        t->setCurrent(cal);
        return 0;
    case kCodeAddToReferences:
        t->addReference(cal);
        return 0;
    case kCodeRemoveFromReferences:
        // Removing a calibration that is not in the reference set is refused with -6 rather than
        // ignored.
        if (!t->removeReference(cal))
            return refuse(call, kNoSuch, "the calibration is not a reference");
        ICalDialogRefreshList(*t);
        return 0;
    // Only kCodeApply can arrive here, given the check above.
    default: {
        const HWND window = pfx::ActiveWindow(t->MainWindow());
        // Tested before setCurrent, so that without an active image window the current calibration
        // stays as it was.
        if (!window || pfx::WindowImage(t->MainWindow(), window) < 0)
            return refuse(call, kNoSuch, "there is no active image window");
        t->setCurrent(cal);
        if (!t->attach(window, cal))
            return refuse(call, kNoSuch, "the active image does not take the calibration");
        return 0;
    }
    }
}

LONG serveVtICalSetSng(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    const int code = shortValue(call, 1);
    if (code != kCodeBlack && code != kCodeIncident)
        return refuse(call, kBadArgument, "no value has the code " + std::to_string(code));
    return onSelected(call, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        // Both levels are read and one is replaced, so the new value is checked against the other
        // that stays. With 10 and 200, a black level of 250 is refused. To get from 10 and 200 to
        // 220 and 250, the incident level must be set first: 10 and 250 is a valid step, 220 and
        // 200 is not.
        double black = IntensityCalTask::value(cal, OPXCAL_IN_BLACK);
        double incident = IntensityCalTask::value(cal, OPXCAL_IN_INCIDENT);
        (code == kCodeBlack ? black : incident) = single(call, 2);
        return setLevels(call, t, cal, black, incident);
    });
}

LONG serveVtICalSetStr(const MacroCall& call)
{
    if (!hasArguments(call, 3))
        return tooFew(call, 3);
    const int code = shortValue(call, 1);
    if (code != kCodeName && code != kCodeUnit)
        return refuse(call, kBadArgument, "no text has the code " + std::to_string(code));
    // A missing text is not caught here but by goodText, after the calibration has been resolved.
    return onSelected(call, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        return setText(call, t, cal, code == kCodeName ? OPXCAL_IN_SET_NAME : OPXCAL_IN_SET_UNIT, text(call, 2));
    });
}

LONG serveVtICalGetSystem(const MacroCall& call)
{
    if (!hasArguments(call, 1))
        return tooFew(call, 1);
    InMacro t;
    // The argument is an image type, not a handle, and the system calibration of its class is the
    // return value itself.
    return t->system(ClassSlot(shortValue(call, 0)));
}

LONG serveVtICalSetSystem(const MacroCall& call)
{
    if (!hasArguments(call, 2))
        return tooFew(call, 2);
    // Argument 0 selects the calibration and argument 1 is the image type whose class it is to
    // serve.
    return onSelected(call, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        makeSystem(t, cal, shortValue(call, 1));
        return 0;
    });
}

LONG serveVtICalSetSystemByName(const MacroCall& call)
{
    // Differs from serveVtICalSetSystem only in finding the calibration by name, so an unknown one
    // gives -7 instead of -6.
    return onNamed(call, 2, [&](IntensityCalTask& t, CalHandle cal) -> LONG {
        makeSystem(t, cal, shortValue(call, 1));
        return 0;
    });
}

LONG serveVtICalCalibValues(const MacroCall& call)
{
    if (!hasArguments(call, 4))
        return tooFew(call, 4);
    const auto* in = output<const double>(call, 2);
    auto* out = output<double>(call, 3);
    const int count = shortValue(call, 1);
    if (!in || !out)
        return refuse(call, kBadArgument, "the values and the array to answer in are needed");
    // A count of 0 is accepted, though both arrays must still be given. Each must have room for
    // that many doubles; the macro is trusted on this, as the length cannot be seen here.
    if (count < 0)
        return refuse(call, kBadArgument, "the count must be 0 or more");
    return onSelected(call, [&](IntensityCalTask&, CalHandle cal) -> LONG {
        if (OpxCalConvert(toOpx(cal), OPXCAL_CONVERT_DOUBLES, in, count, out) != 0)
            return refuse(call, kBadArgument, "the values cannot be converted");
        return 0;
    });
}

} // namespace vtcal32

namespace vtcal {

// Text and level keys return 0 with the value in the answer, while the number keys also return the
// number, so a positive result is no error. Keys match in any letter case. The answer is cleared
// first, so it is empty after -6 (no readable current calibration) or -7 (unknown key).
LONG IntensityCalGet(IntensityCalTask& task, const char* key, std::string& answer)
{
    answer.clear();
    const CalHandle cal = task.current();
    if (cal == 0)
        return -6;
    IntensityValues v;
    if (!IntensityCalTask::read(cal, v))
        return -6;
    if (strcasecmp(key, "iname") == 0) {
        answer = v.name;
        return 0;
    }
    if (strcasecmp(key, "iunitname") == 0) {
        answer = v.unit;
        return 0;
    }
    if (strcasecmp(key, "iblack") == 0) {
        answer = NumberText(v.black, 12);
        return 0;
    }
    if (strcasecmp(key, "iincident") == 0) {
        answer = NumberText(v.incident, 12);
        return 0;
    }
    // The points are stored flat, input and output in turn, so eight stored values are 4 points:
    // the answer is "4" and the return value 4.
    int n = 0;
    if (strcasecmp(key, "itype") == 0)
        n = v.type;
    else if (strcasecmp(key, "inumpoints") == 0)
        n = static_cast<int>(v.points.size() / 2);
    else if (strcasecmp(key, "ifitmode") == 0)
        n = v.fitMode;
    else
        return -7;
    answer = std::to_string(n);
    return n;
}

} // namespace vtcal
