// The filter macro commands (10000-10299) and template mode (the fill
// commands 23140 and 23145 are the fill tool's, in fill.cpp).
//
// Every filter command runs the same routine: the tool state of the main
// window (made with its defaults when there is none), a working and a saved
// copy of its current parameters, the command's arguments into the working
// copy, then the filter applied as the sheet's Apply does.  Results: the
// document id of the active image window on success, -6 no active image,
// -7 no state or a text too long for its field, -2 template mode ended
// without an application, else the engine's result.
#include "flt.h"
#include "kspfx/host.h"
#include "macroargs.h"
#include "tool.h"

#include "vtproto/apprequest.h"
#include "vtutil/errors.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace flt {

namespace {

const VtStringEntry kMacroStrings[] = {
    {10402, "ﾌｨﾙﾀを選択"},
};

const StringTable g_macroStrings(kMacroStrings);

constexpr LONG kNoImage = -6;
constexpr LONG kBadArgument = -7;
constexpr LONG kNotApplied = -2;
constexpr int kGaussLargest = 31;
constexpr int kNoStop = 65535;
constexpr size_t kTextField = sizeof(FilterToolState::kernelPath); // 260 characters with the end

// Fills the working copy from the command's arguments: 0, or -7 for an
// argument the record cannot hold.
using Filler = LONG (*)(const MacroCall& c, FilterParams& p, FilterToolState& s);

ProgressCallback callerProgress(const MacroCall& c)
{
    return c.progress ? *c.progress : nullptr;
}

// A text argument that must fit a 260-character field of the state.
bool copyField(const MacroCall& c, int i, char (&field)[260], const char* command)
{
    const std::string text = argText(c, i);
    if (text.size() >= kTextField) {
        std::fprintf(stderr, "Filters: %s: the text is longer than %zu characters\n", command, kTextField - 1);
        return false;
    }
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// Template mode: the sheet opened as its menu item opens it,
// the working copy shown as current, and the wait in the macro message
// window.  True when the user closed the message window (the command goes
// on with its own values); false when Apply or Continue ended the wait.
bool waitInSheet(
    HWND app, FilterToolState& s, const FilterParams& working, FilterParams& saved, ProgressCallback progress)
{
    const bool wasOpened = s.sheetOpened != 0;
    EnableWindow(app, FALSE);
    OpenFromMenu(app, 0, kSheetCode, progress);
    // A sheet this command opened took its parameters from the settings:
    // those are what it keeps after the command.
    if (!wasOpened && s.sheetOpened)
        saved = s.current;
    s.current = working;
    const bool answer = WaitForUser(app, 10402);
    EnableWindow(app, TRUE);
    return answer;
}

// The common routine of every filter command.
// Why command `name` ended with `result`, on the error output: a macro reads
// only the number.
LONG sayFailure(const char* name, LONG result)
{
    const char* why = nullptr;
    switch (result) {
    case kNoImage:
        why = "no image window is open";
        break;
    case kBadArgument:
        why = "an argument is out of range";
        break;
    case kNotApplied:
        why = "the filter was not applied";
        break;
    case -5:
        why = "the filtered image could not be shown";
        break;
    case -8:
        why = "the area of the frame could not be opened";
        break;
    default:
        break;
    }
    if (why)
        return pfx::SayRefusal(name, result, why);
    if (result <= -501 && result > COR_CANCELLED_CODE)
        return pfx::SayRefusal(name, result, vtutil::CorErrorText(static_cast<int>(result)));
    return result;
}

LONG runFilterCommand(const MacroCall& c, Filler fill, const char* name)
{
    HWND app = c.mainWindow;
    FilterToolState* s = GetOrCreateFilterState(app);
    if (!s)
        return kBadArgument;
    const bool templateMode = pfx::TemplateRunning(app);
    const CORIMG image = ActiveImage(app);
    FilterParams working = s->current;
    FilterParams saved = s->current;

    auto finish = [&](LONG result) {
        // The state may have been replaced while the sheet ran: look again.
        FilterToolState* now = FindFilterState(app);
        if (now && now->sheetOpened)
            now->current = saved;
        else if (now)
            ReleaseFilterState(app);
        return result;
    };

    if (const LONG refused = fill(c, working, *s); refused != 0)
        return finish(refused); // said by the argument check
    if (image < 0) {
        // The command's values stay the current ones.
        s->current = working;
        if (!s->sheetOpened)
            ReleaseFilterState(app);
        return sayFailure(name, kNoImage);
    }
    s->lastResult = kNotApplied;
    if (templateMode) {
        if (waitInSheet(app, *s, working, saved, callerProgress(c))) {
            s = FindFilterState(app);
            if (s)
                ApplyFilter(nullptr, s->current, callerProgress(c), *s);
        }
        s = FindFilterState(app);
    } else {
        s->current = working;
        ApplyFilter(nullptr, s->current, callerProgress(c), *s);
    }
    const LONG result = s ? s->lastResult : kNotApplied;
    finish(result);
    if (result != 0)
        return SaidInCommand() ? result : sayFailure(name, result);
    const LRESULT doc = pfx::Request(app, REQ_WINDOW_DOC_ID, 0);
    return doc < 0 ? 0 : static_cast<LONG>(doc & 0xFFFF);
}

// ---- The argument patterns of the command table ---------------------------------------

// The arguments of a command set in turn by `Set...`, each a field of the
// parameters (toSize: the size in X and Y).
template<int32_t FilterParams::*Field> void to(FilterParams& p, int value)
{
    p.*Field = value;
}

void toSize(FilterParams& p, int value)
{
    p.sizeX = p.sizeY = value;
}

template<int Id, void (*... Set)(FilterParams&, int)>
LONG arguments([[maybe_unused]] const MacroCall& c, FilterParams& p, FilterToolState&)
{
    p.filterId = Id;
    [[maybe_unused]] int i = 0;
    (Set(p, argU16(c, i++)), ...);
    return 0;
}

// The argument patterns the commands share.
template<int Id> constexpr Filler noArguments = &arguments<Id>;
// a1 shape, a2 passes.
template<int Id> constexpr Filler shapePasses = &arguments<Id, to<&FilterParams::shape>, to<&FilterParams::passes>>;
// a1 size (X and Y), a2 strength, a3 passes.
template<int Id>
constexpr Filler sizeStrengthPasses = &arguments<Id, toSize, to<&FilterParams::strength>, to<&FilterParams::passes>>;
// a1 background, a2 object width.
template<int Id>
constexpr Filler backgroundWidth = &arguments<Id, to<&FilterParams::background>, to<&FilterParams::objectWidth>>;

// a1 threshold, a2 stop count, the stop count used.
template<int Id> LONG thresholdStop(const MacroCall& c, FilterParams& p, FilterToolState&)
{
    p.filterId = Id;
    p.threshold = argU16(c, 0);
    p.stopCount = argU16(c, 1);
    p.stopAfter = 1;
    return 0;
}

// a1 threshold, no stop count.
template<int Id> LONG thresholdOnly(const MacroCall& c, FilterParams& p, FilterToolState&)
{
    p.filterId = Id;
    p.threshold = argU16(c, 0);
    p.stopAfter = 0;
    p.stopCount = kNoStop;
    return 0;
}

LONG watershedEx(const MacroCall& c, FilterParams& p, FilterToolState&)
{
    p.filterId = kWatershed;
    p.threshold = argU16(c, 0);
    p.stopCount = argU16(c, 1);
    p.stopAfter = p.stopCount != kNoStop ? 1 : 0;
    return 0;
}

LONG convolveKernel(const MacroCall& c, FilterParams& p, FilterToolState& s)
{
    p.filterId = kUserConvolve;
    if (!copyField(c, 0, s.kernelName, "VtFltConvolveKernel"))
        return kBadArgument;
    p.strength = argU16(c, 1);
    p.passes = argU16(c, 2);
    return 0;
}

// a1 kernel file path, a2 passes: the path into the kernel path text, the
// name after its last separator into the kernel name text.
template<int Id> LONG userMorphology(const MacroCall& c, FilterParams& p, FilterToolState& s)
{
    p.filterId = Id;
    if (!copyField(c, 0, s.kernelPath, Id == kUserErodeFile ? "VtFltUserErode" : "VtFltUserDilate"))
        return kBadArgument;
    const char* name = s.kernelPath;
    for (const char* q = s.kernelPath; *q; ++q)
        if (*q == '\\' || *q == '/')
            name = q + 1;
    std::memset(s.kernelName, 0, sizeof s.kernelName);
    std::memcpy(s.kernelName, name, std::strlen(name));
    p.passes = argU16(c, 1);
    return 0;
}

LONG locHistEq(const MacroCall& c, FilterParams& p, FilterToolState& s)
{
    p.filterId = kLocHistEq;
    s.localEq.window = static_cast<uint16_t>(argU16(c, 0));
    s.localEq.step = static_cast<uint16_t>(argU16(c, 1));
    s.localEq.method = static_cast<uint16_t>(argU16(c, 2));
    s.localEq.deviation = static_cast<double>(argFloat(c, 3));
    return 0;
}

LONG gauss(const MacroCall& c, FilterParams& p, FilterToolState&)
{
    p.filterId = kGauss;
    int size = argU16(c, 0);
    if (size > kGaussLargest) {
        OutputLine(c.mainWindow,
            "VtFltGauss: the size " + std::to_string(size) + " is larger than " + std::to_string(kGaussLargest) + "; "
                + std::to_string(kGaussLargest) + " is used");
        size = kGaussLargest;
    }
    p.sizeX = p.sizeY = size;
    p.strength = argU16(c, 1);
    p.passes = argU16(c, 2);
    return 0;
}

} // namespace

} // namespace flt

using namespace flt;

// The handler of a filter's macro command: the command's arguments set
// into the filter's parameters by `setup`, then the filter runs.
#define FLT_FILTER_COMMAND(Command, setup)                                                                             \
    LONG vtflt32::serve##Command(const MacroCall& c)                                                                   \
    {                                                                                                                  \
        return runFilterCommand(c, setup, #Command);                                                                   \
    }

FLT_FILTER_COMMAND(VtFltClose, shapePasses<kClose>)
FLT_FILTER_COMMAND(VtFltConvolveKernel, &convolveKernel)
FLT_FILTER_COMMAND(VtFltDilate, shapePasses<kDilate>)
FLT_FILTER_COMMAND(VtFltErode, shapePasses<kErode>)
FLT_FILTER_COMMAND(VtFltExtractBkgnd, backgroundWidth<kExtractBkgnd>)
FLT_FILTER_COMMAND(VtFltFlatten, backgroundWidth<kFlatten>)
FLT_FILTER_COMMAND(VtFltHiPass, sizeStrengthPasses<kHiPass>)
FLT_FILTER_COMMAND(VtFltLaplacian, sizeStrengthPasses<kLaplacian>)
FLT_FILTER_COMMAND(VtFltLoPass, sizeStrengthPasses<kLoPass>)
FLT_FILTER_COMMAND(VtFltMedian, (&arguments<kMedian, toSize, to<&FilterParams::passes>>))
FLT_FILTER_COMMAND(VtFltOpen, shapePasses<kOpen>)
FLT_FILTER_COMMAND(VtFltPhase, noArguments<kPhase>)
FLT_FILTER_COMMAND(VtFltRoberts, noArguments<kRoberts>)
FLT_FILTER_COMMAND(VtFltSharpen, sizeStrengthPasses<kSharpen>)
FLT_FILTER_COMMAND(VtFltSobel, noArguments<kSobel>)
FLT_FILTER_COMMAND(VtFltThin, &thresholdOnly<kThin>)
FLT_FILTER_COMMAND(VtFltThinEx, &thresholdStop<kThin>)
FLT_FILTER_COMMAND(VtFltPrune, &thresholdStop<kPrune>)
FLT_FILTER_COMMAND(VtFltWatershed, &thresholdOnly<kWatershed>)
FLT_FILTER_COMMAND(VtFltWatershedEx, &watershedEx)
FLT_FILTER_COMMAND(VtFltVariance, (&arguments<kVariance, to<&FilterParams::sizeX>, to<&FilterParams::sizeY>>))
FLT_FILTER_COMMAND(VtFltUserErode, &userMorphology<kUserErodeFile>)
FLT_FILTER_COMMAND(VtFltUserDilate, &userMorphology<kUserDilateFile>)
FLT_FILTER_COMMAND(VtFltLocHistEq, &locHistEq)
FLT_FILTER_COMMAND(
    VtFltDistance, (&arguments<kDistance, to<&FilterParams::threshold>, to<&FilterParams::distanceType>>))
FLT_FILTER_COMMAND(VtFltReduce, (&arguments<kReduce, to<&FilterParams::threshold>, to<&FilterParams::reduceType>>))
FLT_FILTER_COMMAND(VtFltGauss, &gauss)
FLT_FILTER_COMMAND(VtFltRank,
    (&arguments<kRank, toSize, to<&FilterParams::rankThreshold>, to<&FilterParams::rank>, to<&FilterParams::passes>>))
FLT_FILTER_COMMAND(
    VtFltBranchEnd, (&arguments<kBranchEnd, to<&FilterParams::threshold>, to<&FilterParams::pointTypes>>))
FLT_FILTER_COMMAND(VtFltDespeckle, sizeStrengthPasses<kDespeckle>)

LONG vtflt32::serveVtFltShow(const MacroCall& c)
{
    // A non-zero value opens the sheet through the main program (code 100);
    // 0 closes an open sheet.  Neither makes a state.
    if (argU16(c, 0) == 0)
        if (FilterToolState* s = FindFilterState(c.mainWindow); s && s->sheet)
            CloseFilterSheet(*s);
    return 0;
}
