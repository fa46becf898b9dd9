// The pseudo-colour macro commands 20500-20699 and the frame tints.
// Outside template mode every command reads the last pseudo-colour from
// "last.psc", changes it, shows it on the active image and writes it back,
// so that a run of commands builds one pseudo-colour step by step; in
// template mode some of them act on the open pseudo-colour dialog.
#include "lutio.h"
#include "pcarea.h"
#include "pcdlg.h"
#include "pcmodel.h"
#include "pctable.h"
#include "tool.h"

#include "kspfx/host.h"
#include "vtlut32_macro.h"
#include "vtmcall32.h"
#include "vtmcall32_codes.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtutil/dyes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vtlut {

namespace {

// These numbers are compared with MacroCall::command in the dispatcher and with the entries of the
// macro handler table in nameOf, so a value changed here has to change in that table too.
enum Command : int {
    kPcLoad = 20500,
    kPcSave = 20510,
    kPcSetColor = 20520,
    kPcSetDivisions = 20530,
    kPcSetRange = 20540,
    kPcShow = 20550,
    kPcSaveData = 20560,
    kPcDefineColorSpread = 20570,
    kPcSetColorSpread = 20580,
    kPcTint = 20590,
    kPcApplyDyeTint = 20600,
};

// The tool command that runs the pseudo-colour dialog.
constexpr int kPseudoColorDialogCommand = 201;
// Frame data of the tints.
constexpr LONG kTagDyeName = -878;
// Holds one double; frameWavelength takes data of another size as no wavelength.
constexpr LONG kTagWavelength = -879;
// Answers beyond the macro library's codes.
constexpr LONG kDyeHasNoColour = -2;

// Searches the handler table from the front. A number the table does not hold still gets a
// printable name, the library's own, so that refuse can be called with whatever command number
// arrived.
const char* nameOf(int command)
{
    for (const MacroHandlerEntry& e : vtlut32::kMacroExecFunctionHandlers)
        if (static_cast<int>(e.command) == command)
            return e.name;
    return "VTLUT32";
}

// The arguments of one command, as the macro request holds them.
class Arguments {
public:
    // Keeps a reference to the call, not a copy, so an Arguments object must not outlive the call
    // it was made from.
    explicit Arguments(const MacroCall& call)
        : m_call(call)
    {
    }
    // The guard for the three readers below: they index the request's values without a check, so a
    // command calls has() with its full argument count before it reads one. A call without a
    // request counts as having no arguments.
    bool has(int count) const { return m_call.request && m_call.request->argCount >= count; }
    // Takes the low 16 bits as a signed number. 0xFFFF therefore reads as -1, which VtPcSetRange
    // uses for the whole range, while 70000 reads as 4464.
    int number(int i) const { return static_cast<int16_t>(m_call.request->values[i]); }
    // Keeps 32 bits, for values such as packed colours that number() would cut.
    LONG wide(int i) const { return static_cast<LONG>(m_call.request->values[i]); }
    // The value is the address of a C string in the caller's memory. A null address gives an empty
    // string, and at most MAX_PATH characters are read, so a longer text is cut there.
    std::string text(int i) const
    {
        const auto* p = reinterpret_cast<const char*>(m_call.request->values[i]);
        return p ? std::string(p, strnlen(p, MAX_PATH)) : std::string();
    }

private:
    const MacroCall& m_call;
};

// Returns what SayRefusal returns, so that a command can report a failure and leave in one return
// statement.
LONG refuse(int command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(nameOf(command), code, why);
}

// The answer to a call with too few arguments; `count` is the number the command requires, not the
// number it got.
LONG needs(int command, int count)
{
    return refuse(
        command, MCR_BAD_ARGUMENT, "it needs " + std::to_string(count) + (count == 1 ? " argument" : " arguments"));
}

// The last pseudo-colour into `state`; on failure `fallback` runs.
template<typename Fallback> void readLast(HWND main, PseudoColorState& state, Fallback&& fallback)
{
    // The fallback gets the same state that the failed load was given. Commands that spread the
    // divisions themselves afterwards pass InitPseudoColorDefaults; setRange passes
    // defaultsSpread.
    if (LoadLastPsc(main, state) != 0)
        fallback(state);
}

// For setRange, which writes single boundaries into a layout that is already there: without the
// spread the defaults would have no laid-out divisions for it to change.
void defaultsSpread(PseudoColorState& s)
{
    InitPseudoColorDefaults(s);
    SpreadDivisions(s, true);
}

// Shows the state and keeps it as the last pseudo-colour: 0, or the
// negative code of the failure (said).
LONG showAndKeep(int command, HWND main, PseudoColorState& state)
{
    // The image comes first: when the table cannot be applied, last.psc is left as it was and the
    // next command starts from the earlier pseudo-colour.
    if (ApplyPseudoColor(main, state) != 0)
        return refuse(command, MCR_NO_MEMORY, "no memory for the pseudo-colour table");
    // SaveLastPsc's negative codes are passed on as they are; a positive one counts as success
    // here.
    const int kept = SaveLastPsc(main, state);
    return kept < 0 ? kept : 0;
}

// The null check matters, because InvalidateRect with a null window makes Windows repaint every
// window on the desktop.
void redraw(HWND main)
{
    if (HWND window = pfx::ActiveWindow(main))
        InvalidateRect(window, nullptr, FALSE);
}

// The tints changed: the window redrawn and every tool told (event 2031).
void announceTints(HWND main, bool tinted)
{
    // Without an active window the event still goes out, with a null window as its lParam; just
    // the repaint is left out.
    HWND window = pfx::ActiveWindow(main);
    if (window)
        InvalidateRect(window, nullptr, FALSE);
    BroadcastRequest event {
        static_cast<int16_t>(TE_CAPTURE_PROPS), tinted ? WPARAM(1) : WPARAM(0), reinterpret_cast<LPARAM>(window)};
    pfx::Request(main, REQ_BROADCAST, &event);
}

// Asks for the size first and then for the data. applyDyeTint stores the name with its terminating
// zero, and the string returned here keeps it: a name of four letters comes back with size 5.
// Compare such strings with each other, not with plain literals. A missing, empty or over-long
// (above 4096 bytes) entry gives an empty string.
std::string frameName(CORIMG image, int frame)
{
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, kTagDyeName, frame, &size) != 0 || size <= 0 || size > 4096)
        return {};
    std::string name(static_cast<size_t>(size), '\0');
    if (CorImgGetFrameData(image, kTagDyeName, frame, name.data()) != 0)
        return {};
    return name;
}

// `wavelength` is set to 0 before the frame is asked, so a caller that ignores the result sees 0
// for a frame without one.
bool frameWavelength(CORIMG image, int frame, double& wavelength)
{
    LONG size = 0;
    wavelength = 0;
    if (CorImgGetFrameDataSize(image, kTagWavelength, frame, &size) != 0 || size != LONG(sizeof(double)))
        return false;
    return CorImgGetFrameData(image, kTagWavelength, frame, &wavelength) == 0;
}

// One tint table per frame, each from the core's memory, handed to the
// frame (which frees the table it replaces): 0, or -8 without memory.
template<typename Fill> LONG tintFrames(CORIMG image, const std::vector<int>& frames, Fill&& fill)
{
    // Works frame by frame without undoing: when memory runs out at the third frame, the first two
    // keep their new tables. The callers therefore announce the change even after a failure.
    for (int frame : frames) {
        auto* table = static_cast<uint8_t*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, kPseudoTableBytes));
        if (!table)
            return MCR_NO_MEMORY;
        fill(table, frame);
        void* address = table;
        // The frame data is the pointer itself, hence the address of `address` and the size of a
        // pointer rather than kPseudoTableBytes. Once this succeeds the table belongs to the
        // frame; if it fails the table is still ours and has to be freed here.
        if (CorImgSetFrameData(image, &address, LONG(sizeof address), COR_TAG_LUT_PTR, frame) != 0) {
            CorImgFreeMem(table);
            return MCR_NO_MEMORY;
        }
    }
    return 0;
}

// An image whose frame count cannot be read is treated as having a single frame.
std::vector<int> framesToTint(CORIMG image)
{
    LONG count = 0;
    if (CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &count) != 0 || count < 1)
        count = 1;
    return SelectTintFrames(image, static_cast<int>(count));
}

// ---- The commands ----

LONG load(const MacroCall& call, const Arguments& a, bool templateMode)
{
    if (!a.has(1))
        return needs(kPcLoad, 1);
    // With the dialog open in template mode the path argument is not used: the dialog asks for the
    // file, loads it and records the statement itself.
    if (templateMode && PcDialogWindow()) {
        PcDialogRunLoad();
        return 0;
    }
    PseudoColorStatePtr state = NewPseudoColorState(call.mainWindow);
    if (!state)
        return MCR_NO_MEMORY;
    // LoadPscFile's own code is the command's answer; neither the image nor last.psc has been
    // touched at this point.
    const int read = LoadPscFile(a.text(0), *state, "VtPcLoad");
    if (read != 0)
        return read;
    const LONG result = showAndKeep(kPcLoad, call.mainWindow, *state);
    // The dialog follows the loaded file even when showing or keeping it failed. PcDialogRefresh
    // copies the values it needs, so the local state may go away on return.
    if (PcDialogWindow())
        PcDialogRefresh(state.get());
    return result;
}

LONG save(const MacroCall& call, const Arguments& a, bool templateMode)
{
    // What is saved comes from one of three places, tried in this order: the dialog's own save
    // command (template mode), the state of an open dialog, and last.psc.
    if (!a.has(1))
        return needs(kPcSave, 1);
    if (templateMode && PcDialogWindow()) {
        PcDialogRunSave();
        return 0;
    }
    // The open dialog's state may hold changes that have not reached last.psc yet, so it is
    // preferred to the file.
    if (PcDialogWindow() && PcDialogState())
        return SavePscFile(a.text(0), *PcDialogState(), "VtPcSave");
    PseudoColorStatePtr state = NewPseudoColorState(call.mainWindow);
    if (!state)
        return MCR_NO_MEMORY;
    if (LoadLastPsc(call.mainWindow, *state) != 0)
        return refuse(kPcSave, kLutOpenError,
            "there is no pseudo-colour to save yet (" + LastPscPath(call.mainWindow) + " holds none)");
    return SavePscFile(a.text(0), *state, "VtPcSave");
}

LONG setColor(const MacroCall& call, const Arguments& a)
{
    if (!a.has(4))
        return needs(kPcSetColor, 4);
    PseudoColorStatePtr state = NewPseudoColorState(call.mainWindow);
    if (!state)
        return MCR_NO_MEMORY;
    // Without a last pseudo-colour the state stays empty: no division to colour.
    LoadLastPsc(call.mainWindow, *state);
    // An empty state has 0 divisions, so this test refuses every division number then, and the
    // indexing below stays within the divisions in use.
    const int division = a.number(0);
    if (division < 1 || division > state->divisions)
        return refuse(kPcSetColor, MCR_BAD_ARGUMENT,
            "division " + std::to_string(division) + " is not 1 to " + std::to_string(state->divisions));
    // Divisions count from 1 and the arrays from 0: division 3 has its colour at index 2.
    const auto k = static_cast<size_t>(division - 1);
    state->currentDivision = division;
    // Only the low byte of a channel counts: 300 is stored as 44.
    state->red[k] = static_cast<uint8_t>(a.wide(1) & 0xFF);
    state->green[k] = static_cast<uint8_t>(a.wide(2) & 0xFF);
    state->blue[k] = static_cast<uint8_t>(a.wide(3) & 0xFF);
    // The palette is derived from the division colours, so it is rebuilt after they change and
    // before the state is shown.
    ReplaceStatePalette(*state, CreateDivisionPalette(*state));
    return showAndKeep(kPcSetColor, call.mainWindow, *state);
}

LONG setDivisions(const MacroCall& call, const Arguments& a)
{
    if (!a.has(1))
        return needs(kPcSetDivisions, 1);
    // 0 is accepted and means a pseudo-colour without divisions. The check also guarantees that
    // the cast to int16_t below keeps the value.
    const int count = a.number(0);
    if (count < 0 || count > kMaxDivisions)
        return refuse(
            kPcSetDivisions, MCR_BAD_ARGUMENT, "the division count must be 0 to 256, not " + std::to_string(count));
    PseudoColorStatePtr state = NewPseudoColorState(call.mainWindow);
    if (!state)
        return MCR_NO_MEMORY;
    readLast(call.mainWindow, *state, InitPseudoColorDefaults);
    state->divisions = static_cast<int16_t>(count);
    // Stored before the state is shown, so the preferred count changes even if showing or saving
    // fails afterwards.
    StorePreferredDivisionCount(call.mainWindow, count);
    SpreadDivisions(*state, true);
    return showAndKeep(kPcSetDivisions, call.mainWindow, *state);
}

LONG setRange(const MacroCall& call, const Arguments& a)
{
    if (!a.has(3))
        return needs(kPcSetRange, 3);
    const int division = a.number(0), lower = a.number(1), upper = a.number(2);
    // Together these tests give 0 <= lower <= upper <= 255, which the casts to int16_t below rely
    // on.
    if (lower < 0 || lower > 255 || upper < lower || upper > 255)
        return refuse(kPcSetRange, MCR_BAD_ARGUMENT,
            "the levels " + std::to_string(lower) + " to " + std::to_string(upper)
                + " are not a range within 0 to 255");
    PseudoColorStatePtr state = NewPseudoColorState(call.mainWindow);
    if (!state)
        return MCR_NO_MEMORY;
    readLast(call.mainWindow, *state, defaultsSpread);
    const int n = state->divisions;
    // Checked after the load, since the valid numbers depend on how many divisions the last
    // pseudo-colour has.
    if (division != -1 && (division < 1 || division > n))
        return refuse(kPcSetRange, MCR_BAD_ARGUMENT,
            "division " + std::to_string(division) + " is not -1 (the whole range) or 1 to " + std::to_string(n));
    // For the whole range this stores -1 as the current division. Code that later takes the state
    // into the dialog clamps it to at least 1.
    state->currentDivision = division;
    if (division == -1) {
        state->lower = static_cast<int16_t>(lower);
        state->upper = static_cast<int16_t>(upper);
        SpreadDivisions(*state, false);
    } else {
        // The lower side is the boundary before the division, not its first level. Division 3 of 5
        // with 40 and 80 sets boundaries[1] = 40 and boundaries[2] = 80, so it shows levels 41 to
        // 80. Division 1 has no boundary before it and moves L instead.
        const auto i = static_cast<size_t>(division);
        if (division == 1)
            state->lower = static_cast<int16_t>(lower);
        else
            state->boundaries[i - 2] = static_cast<int16_t>(lower);
        // For the last division U and the last boundary are both set, so that they stay equal.
        if (division == n)
            state->upper = static_cast<int16_t>(upper);
        state->boundaries[i - 1] = static_cast<int16_t>(upper);
        // The neighbours' boundaries may now be out of order with the new ones, so they are
        // repaired before the state is shown.
        NormalizeDivisions(*state, division);
    }
    return showAndKeep(kPcSetRange, call.mainWindow, *state);
}

LONG show(const MacroCall& call, const Arguments& a, bool templateMode)
{
    if (!a.has(1))
        return needs(kPcShow, 1);
    // 0 takes the pseudo-colour off (or cancels the dialog), 1 shows it (or opens the dialog), 2
    // accepts the dialog. Other values, and 2 without a dialog in template mode, do nothing and
    // answer 0.
    const int what = a.number(0);
    HWND main = call.mainWindow;
    if (what == 0) {
        if (templateMode && PcDialogWindow())
            PcDialogEnd(false);
        else
            SetImagePseudoTable(main, nullptr, -1, 0);
        redraw(main);
        return 0;
    }
    if (what == 1) {
        // The dialog is modal, so this call comes back after the user has closed it. Its result is
        // dropped because PseudoColorToolCommand returns -1 on success as well.
        if (templateMode) {
            if (!PcDialogWindow())
                PseudoColorToolCommand(
                    pfx::MenuCall {nullptr, main, 0, 0, 0, kPseudoColorDialogCommand, pfx::ProgressOf(call.progress)});
            return 0;
        }
        PseudoColorStatePtr state = NewPseudoColorState(main);
        if (!state)
            return MCR_NO_MEMORY;
        // Without a last pseudo-colour there is nothing to show.
        if (LoadLastPsc(main, *state) == 0 && ApplyPseudoColor(main, *state) != 0)
            return refuse(kPcShow, MCR_NO_MEMORY, "no memory for the pseudo-colour table");
        return 0;
    }
    if (what == 2 && templateMode && PcDialogWindow())
        PcDialogEnd(true);
    return 0;
}

LONG defineColorSpread(const MacroCall& call, const Arguments& a)
{
    if (!a.has(4))
        return needs(kPcDefineColorSpread, 4);
    const int spread = a.number(0);
    if (spread < kFirstCustomSpread || spread >= kSpreadCount)
        return refuse(kPcDefineColorSpread, MCR_BAD_ARGUMENT,
            "spread " + std::to_string(spread) + " is not one of the custom spreads 8 to 11");
    HWND main = call.mainWindow;
    // The definition is written before the last pseudo-colour is read, and it stays written if a
    // later step fails.
    WriteCustomSpread(main, spread, static_cast<uint32_t>(a.wide(1)), static_cast<uint32_t>(a.wide(2)), a.number(3));
    PseudoColorStatePtr state = NewPseudoColorState(main);
    if (!state)
        return MCR_NO_MEMORY;
    readLast(main, *state, InitPseudoColorDefaults);
    // Selects the spread the state already uses, not the one just defined. If the last
    // pseudo-colour uses spread 2 and the command defines spread 9, spread 2 stays in use.
    SelectColorSpread(state->spread, *state);
    SpreadDivisions(*state, true);
    return showAndKeep(kPcDefineColorSpread, main, *state);
}

LONG setColorSpread(const MacroCall& call, const Arguments& a)
{
    if (!a.has(1))
        return needs(kPcSetColorSpread, 1);
    const int spread = a.number(0);
    if (spread < 0 || spread >= kSpreadCount)
        return refuse(kPcSetColorSpread, MCR_BAD_ARGUMENT, "spread " + std::to_string(spread) + " is not 0 to 11");
    HWND main = call.mainWindow;
    PseudoColorStatePtr state = NewPseudoColorState(main);
    if (!state)
        return MCR_NO_MEMORY;
    readLast(main, *state, InitPseudoColorDefaults);
    SelectColorSpread(spread, *state);
    SpreadDivisions(*state, true);
    // Does the work of showAndKeep in separate steps, so that an open dialog is refreshed between
    // showing and saving and follows the image even when the save fails.
    if (ApplyPseudoColor(main, *state) != 0)
        return refuse(kPcSetColorSpread, MCR_NO_MEMORY, "no memory for the pseudo-colour table");
    if (PcDialogWindow()) {
        PcDialogEnableSpreadEdit(spread >= kFirstCustomSpread);
        PcDialogRefresh(state.get());
    }
    const int kept = SaveLastPsc(main, *state);
    return kept < 0 ? kept : 0;
}

LONG tint(const MacroCall& call, const Arguments& a)
{
    if (!a.has(1))
        return needs(kPcTint, 1);
    const int value = a.number(0);
    HWND main = call.mainWindow;
    const CORIMG image = pfx::ActiveImage(main);
    if (image < 0)
        return refuse(kPcTint, MCR_NO_IMAGE, "no image window is open");
    uint8_t ramp[kPseudoTableBytes];
    // For 0 the table is neither made nor used; the other values are checked here, before a frame
    // is touched. The ramp is built once and copied for each frame.
    if (value != 0 && !MakeTintTable(value, ramp))
        return refuse(kPcTint, MCR_BAD_ARGUMENT,
            "the tint must be 0 (none), 1 to 3 (red, green, blue) or a wavelength of 300 to 800 nm, not "
                + std::to_string(value));
    const std::vector<int> frames = framesToTint(image);
    if (value == 0) {
        // The frames keep their dye names and wavelengths.
        for (int frame : frames) {
            // The size query serves as a test of whether the frame has a tint at all, so nothing
            // is deleted from an untinted frame.
            LONG size = 0;
            if (CorImgGetFrameDataSize(image, COR_TAG_LUT_PTR, frame, &size) == 0)
                CorImgDeleteFrameData(image, COR_TAG_LUT_PTR, frame);
        }
        announceTints(main, false);
        return 0;
    }
    const LONG result = tintFrames(image, frames, [&](uint8_t* table, int) { std::memcpy(table, ramp, sizeof ramp); });
    announceTints(main, true);
    if (result != 0)
        return refuse(kPcTint, result, "no memory for the tint of a frame");
    return 0;
}

LONG applyDyeTint(const MacroCall& call, const Arguments& a, bool templateMode)
{
    if (!a.has(1))
        return needs(kPcApplyDyeTint, 1);
    HWND main = call.mainWindow;
    const CORIMG image = pfx::ActiveImage(main);
    if (image < 0)
        return refuse(kPcApplyDyeTint, MCR_NO_IMAGE, "no image window is open");
    std::string reference = a.text(0);
    // Template mode opens the choice even when the macro names a dye. A nonzero answer of
    // VtDyeSelect ends the command with that code and nothing changed.
    if (reference.empty() || templateMode) {
        char chosen[MAX_PATH] = {};
        const LONG selected = VtDyeSelect(chosen);
        if (selected != 0)
            return selected;
        chosen[MAX_PATH - 1] = '\0';
        reference = chosen;
    }
    LONG colour = 0;
    if (VtDyeGet(reference.c_str(), 2, &colour) != 0)
        return refuse(kPcApplyDyeTint, kDyeHasNoColour, "the dye " + reference + " has no colour");
    // Two names come from one reference. "Blue\\Dye1,2" gives the frame name "Dye1,2" (the part
    // after the last slash) and, for the emission query, "Blue\\Dye1" (the part before the last
    // comma).
    const size_t slash = reference.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? reference : reference.substr(slash + 1);
    const size_t comma = reference.find_last_of(',');
    const std::string dye = comma == std::string::npos ? reference : reference.substr(0, comma);
    LONG emission = 0;
    // A dye without a known emission is still applied; the frames then get the wavelength 0.
    if (VtDyeGet(dye.c_str(), 1, &emission) != 0)
        emission = 0;
    const double wavelength = emission;
    // The frames are picked before the new names and wavelengths are written, since the choice
    // itself goes by the names and wavelengths the frames hold now.
    const std::vector<int> frames = framesToTint(image);
    uint8_t ramp[kPseudoTableBytes];
    MakeDyeTintTable(static_cast<uint32_t>(colour), ramp);
    LONG result = tintFrames(image, frames, [&](uint8_t* table, int) { std::memcpy(table, ramp, sizeof ramp); });
    // Names and wavelengths follow only when the tables were all set, and the loop stops at the
    // first failure. What was stored up to then stays.
    for (int frame : frames) {
        if (result != 0)
            break;
        if (CorImgSetFrameData(image, name.c_str(), static_cast<LONG>(name.size() + 1), kTagDyeName, frame) != 0
            || CorImgSetFrameData(image, &wavelength, LONG(sizeof wavelength), kTagWavelength, frame) != 0)
            result = MCR_NO_MEMORY;
    }
    announceTints(main, true);
    if (result != 0)
        return refuse(kPcApplyDyeTint, result, "no memory for the tint of a frame");
    return 0;
}

} // namespace

LONG PseudoColorMacroExecFunction(const MacroCall& call)
{
    // Comes before the choice of command, so without an image window the other checks, such as the
    // argument counts, are not reached.
    if (pfx::ActiveImage(call.mainWindow) < 0)
        return refuse(call.command, MCR_UNKNOWN_COMMAND, "no image window is open");
    const bool templateMode = tool().templateMode();
    const Arguments a(call);
    switch (call.command) {
    case kPcLoad:
        return load(call, a, templateMode);
    case kPcSave:
        return save(call, a, templateMode);
    case kPcSetColor:
        return setColor(call, a);
    case kPcSetDivisions:
        return setDivisions(call, a);
    case kPcSetRange:
        return setRange(call, a);
    case kPcShow:
        return show(call, a, templateMode);
    case kPcSaveData:
        return PcSaveDataCommand(call);
    case kPcDefineColorSpread:
        return defineColorSpread(call, a);
    case kPcSetColorSpread:
        return setColorSpread(call, a);
    case kPcTint:
        return tint(call, a);
    case kPcApplyDyeTint:
        return applyDyeTint(call, a, templateMode);
    default:
        return MCR_UNKNOWN_COMMAND;
    }
}

std::vector<int> SelectTintFrames(CORIMG image, int frameCount)
{
    // A single-frame image needs no grouping; its one frame is frame 0.
    if (frameCount <= 1)
        return {0};
    // The frames that belong together are found by the first rule that applies: the same dye name
    // as the current frame, then the same wavelength, then the image's frame range if it is
    // switched on, and last the current frame alone.
    LONG current = 0;
    CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
    std::vector<int> frames;
    const std::string name = frameName(image, static_cast<int>(current));
    // The size includes the terminating zero, so an empty stored name has size 1 and is skipped
    // here.
    if (name.size() > 1 && name[0] != '\0') {
        for (int f = 0; f < frameCount; ++f)
            if (frameName(image, f) == name)
                frames.push_back(f);
        return frames;
    }
    double wavelength = 0;
    if (frameWavelength(image, static_cast<int>(current), wavelength)) {
        for (int f = 0; f < frameCount; ++f) {
            double w = 0;
            frameWavelength(image, f, w);
            // Exact comparison is meant: the values are read back as stored, without arithmetic. A
            // frame without a wavelength takes part as 0.
            if (w == wavelength)
                frames.push_back(f);
        }
        return frames;
    }
    COR_FRAME_RANGE range {};
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) != 0 || !range.on)
        return {static_cast<int>(current)};
    // Cut to the frames that exist: a range from 2 with 3 frames in an image of 4 gives 2 and 3. A
    // range wholly outside the image gives an empty list.
    for (LONG f = std::max<LONG>(range.first, 0); f < range.first + range.count && f < frameCount; ++f)
        frames.push_back(static_cast<int>(f));
    return frames;
}

bool MakeTintTable(int tint, uint8_t* table)
{
    // The table is three planes of 256 bytes: red at 0, green at 256, blue at 512. Tint 2 writes
    // the ramp 0 to 255 from offset 256 and leaves the other two planes at zero.
    if (tint >= 1 && tint <= 3) {
        std::memset(table, 0, kPseudoTableBytes);
        for (int i = 0; i < 256; ++i)
            table[(tint - 1) * 256 + i] = static_cast<uint8_t>(i);
        return true;
    }
    // Refused before the table is written, so on false its contents are unchanged.
    if (tint < 300 || tint > 800)
        return false;
    BYTE colour[3] = {};
    DyeWavelengthToRGB(tint, colour);
    // Each channel is a straight ramp up to its colour value, with fractions dropped: for a
    // channel of 128, level 100 gives 50.196 and so 50.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            table[c * 256 + i] = static_cast<uint8_t>(std::trunc(i * colour[c] * (1.0 / 255)));
    return true;
}

void MakeDyeTintTable(uint32_t colour, uint8_t* table)
{
    // The colour holds red in its lowest byte, then green, then blue, which is the order of the
    // planes. Level 255 gives exactly the dye's channel value, level 0 gives black.
    for (int c = 0; c < 3; ++c) {
        const int value = static_cast<int>((colour >> (8 * c)) & 0xFF);
        for (int i = 0; i < 256; ++i)
            table[c * 256 + i] = static_cast<uint8_t>(i * value / 255);
    }
}

} // namespace vtlut

using namespace vtlut;

// This handler and those after it share one dispatcher, which goes by call.command; the function
// that was entered makes no difference to what runs.
LONG vtlut32::serveVtPcLoad(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSave(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSetColor(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSetDivisions(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSetRange(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcShow(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSaveData(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcDefineColorSpread(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcSetColorSpread(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcTint(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
LONG vtlut32::serveVtPcApplyDyeTint(const MacroCall& call)
{
    return PseudoColorMacroExecFunction(call);
}
