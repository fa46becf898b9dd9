// The VtProf macro commands: each acts on the current profile record and
// answers as the command tables of the macro language say; every refusal
// is said on the error output in words.  Commands arriving from a macro
// record nothing: what the user does in the profile window records them.
#include "prof.h"

#include "graphwin/output.h"
#include "graphwin/windowcommands.h"
#include "kspfx/macroargs.h"
#include "vtmcall32.h"
#include "opxhst.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtprof32_macro.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace vtprof {

namespace {

// The numbers beginCommand and unknownCommand have to tell apart by themselves; the commands' own
// work sits in the serveVtProf functions further down.
constexpr int kCreateCommand = 18000;
constexpr int kLineMoveCommand = 18020;
constexpr int kNoEffectCommand = 18080;
constexpr int kGetCommand = 18160;

// Answered when no profile is current, and also when a path is refused, no image is active or
// there is nothing to print, so a macro cannot tell these apart by the code; the words on the
// error output do.
constexpr LONG kNoWindow = -1000;

// Attributes of VtProfSetAttr.
enum : int {
    kColourModel = 100,
    kAutoUpdate = 102,
    kSpatialCal = 103,
    kIntensityCal = 104,
    kLineType = 106,
    kStatistics = 111,
    kOrigin = 112,
    kGrid = 113,
    kReference = 114,
    kFreeze = 115,
    // The channel attributes run without a gap: serveVtProfSetAttr subtracts kChannel1 to get the
    // curve's index, so 120 gives curve 0 and 122 gives curve 2.
    kChannel1 = 120,
    kChannel3 = 122,
    kGeometry = 127,
};

// Items of VtProfGet.
enum : int {
    kGetSamples = 100,
    kGetLine = 102,
    kGetStats = 103,
    kGetValues = 104,
    kGetRange = 105,
    kGetWindow = 109,
    kGetChannels = 114,
};

LONG refuse(const char* command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(command, code, why);
}

// The low 16 bits of argument i, unsigned, as the remembered line keeps
// the coordinates.
LONG argUnsigned16(const MacroCall& call, int i)
{
    // An argument the macro left out reads as 0. A negative coordinate does not stay negative: -1
    // becomes 65535.
    return call.request && call.request->argCount > i ? static_cast<LONG>(call.request->values[i] & 0xFFFF) : 0;
}

ProfileTask& taskOf()
{
    // beginCommand made the task before any handler runs.
    return *tool().task(true);
}

// Dereferences without a check, so it may be called only where beginCommand has made sure of a
// current profile. VtProfCreate, and VtProfGet asking for the window, are let through without one
// and must not come here first.
ProfileWindow& currentRecord()
{
    return *taskOf().current();
}

// The path set from a macro: -1000 with the reason when it is refused.
LONG applyPath(ProfileWindow& w, RECT path, const char* command)
{
    // The marks leave the image first and come back where the path is
    // afterwards (the old one when the new path is refused).
    BeginOverlayChange(w);
    // Samples are taken and the view refreshed only for an accepted path; after a refusal the
    // profile window is left alone.
    const ProfileFault f = SetProfilePath(w.profile, path, &taskOf().remembered);
    if (f == ProfileFault::None) {
        taskOf().recompute(w);
        RefreshProfileView(w);
    }
    // Closes BeginOverlayChange on both outcomes, which is why the refusal is returned only after
    // it.
    EndOverlayChange(w);
    if (f != ProfileFault::None)
        return refuse(command, kNoWindow, std::string("the path is refused: ") + ProfileFaultText(f));
    return 0;
}

// The current record's window, as the window commands act on it.
graphwin::WindowCommands windowCommands()
{
    return {currentRecord().view, "the profile has no window to act on"};
}

// The free-form path of the record as it was, put back when a new one is
// refused.
struct KeptFreeForm {
    // Copies the vertices by value, so whatever SetFreeFormVertices then does to the record leaves
    // the kept ones alone.
    explicit KeptFreeForm(const ProfileRecord& r)
        : vertices(r.freeForm)
        , state(r.freeFormState)
    {
    }
    void restore(ProfileRecord& r) const
    {
        r.freeForm = vertices;
        r.freeFormState = state;
    }
    std::vector<POINT> vertices;
    FreeFormState state;
};

// A free-form path delivered by a macro: the vertices taken, the geometry
// switched to it; refused whole.
LONG setFreeForm(ProfileTask& t, ProfileWindow& w, const POINT* points, LONG count, const char* command)
{
    ProfileRecord& r = w.profile;
    const KeptFreeForm kept(r);
    // A null pointer counts as no vertices, whatever count came with it. Unusable vertices answer
    // MCR_BAD_ARGUMENT, while a path refused at the switch below answers -1000.
    if (const ProfileFault f = SetFreeFormVertices(r, points, points ? count : 0); f != ProfileFault::None)
        return refuse(command, MCR_BAD_ARGUMENT, ProfileFaultText(f));
    // Forced, because the record may already be in free-form geometry: without it SwitchGeometry
    // would return at once and the new vertices would never be sampled.
    if (const ProfileFault f = SwitchGeometry(t, w, ProfileGeometry::FreeForm, true); f != ProfileFault::None) {
        kept.restore(r);
        return refuse(command, kNoWindow, std::string("the path is refused: ") + ProfileFaultText(f));
    }
    return 0;
}

} // namespace

// ---- Attribute changes -------------------------------------------------------------------

namespace {

// The default path of a line or circle whose slot holds none: a tenth to
// three tenths of the image, 20 pixels in.
RECT defaultPath(const ProfileRecord& r)
{
    // Rounds to the nearest pixel and multiplies in 64 bits so that a large size cannot overflow.
    // An image of 320 by 240 gives 32 + 20 = 52 and 96 + 20 = 116 across, 24 + 20 = 44 and 72 + 20
    // = 92 down: the path {52, 44, 116, 92}.
    auto part
        = [](int size, int tenths) { return static_cast<LONG>((static_cast<long long>(size) * tenths + 5) / 10) + 20; };
    return {part(r.imageWidth, 1), part(r.imageHeight, 1), part(r.imageWidth, 3), part(r.imageHeight, 3)};
}

// Four zeros mark a slot that has never held a path. This is not a test for zero area: {5, 5, 5,
// 5} counts as a path.
bool emptyRect(const RECT& r)
{
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// Puts the smaller coordinate first on each axis: {240, 160, 40, 60} becomes {40, 60, 240, 160}.
// Used for bands and circles only; a plain line keeps the direction it was drawn in.
RECT normalised(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

} // namespace

// Switches to `geometry`, each geometry keeping its own path, band,
// reference and freeze in its slot.  `force` switches also to the current
// geometry (a free-form path delivered by a macro).  The path is tried
// before anything is stored: a refused one leaves the geometry, the slots
// and the samples as they were.
ProfileFault SwitchGeometry(ProfileTask& task, ProfileWindow& w, ProfileGeometry geometry, bool force)
{
    ProfileRecord& r = w.profile;
    if (geometry == r.geometry && !force)
        return ProfileFault::None;
    // Taken before anything in the record changes, since it serves twice: as the slot's new
    // content when the switch succeeds and as the source of the old thick type when it fails.
    GeometrySlot leaving;
    leaving.path = r.path;
    leaving.thickType = r.thickType;
    leaving.referencePath = r.referencePath;
    leaving.referenceOn = r.referenceOn;
    leaving.referenceThickType = r.referenceThickType;
    leaving.frozenPath = r.frozenPath;
    leaving.freezeOn = r.freezeOn;
    leaving.frozenThickType = r.frozenThickType;
    const size_t from = static_cast<size_t>(GeometryIndex(r.geometry));
    const size_t into = static_cast<size_t>(GeometryIndex(geometry));
    // A slot is written only when a switch succeeds, so the slot of the current geometry may be
    // out of date. A forced switch to the same geometry therefore goes on from the live values
    // just gathered.
    const GeometrySlot to = from == into ? leaving : r.slots[into];
    const ProfileGeometry previousGeometry = r.geometry;

    RECT path = to.path;
    // Lines and circles can be sampled at once, a free-form path only when its vertices are
    // complete. Otherwise the switch still succeeds, but by the shorter way below, without trying
    // a path.
    const bool drawn = geometry != ProfileGeometry::FreeForm || r.freeFormState == FreeFormState::Complete;
    r.geometry = geometry;
    // A line comes back with its band; a line never shown yet keeps the
    // record's.
    r.thickType = geometry != ProfileGeometry::Line ? ThickType::Normal
        : emptyRect(to.path)                        ? leaving.thickType
                                                    : to.thickType;
    if (geometry != ProfileGeometry::FreeForm) {
        if (emptyRect(path))
            path = defaultPath(r);
        if (geometry == ProfileGeometry::Circle)
            path = normalised(path);
    }
    if (drawn) {
        // The geometry and thick type are already the new ones here, so the path is tried under
        // them; on refusal both are put back before returning.
        if (const ProfileFault f = SetProfilePath(r, path, &task.remembered); f != ProfileFault::None) {
            r.geometry = previousGeometry;
            r.thickType = leaving.thickType;
            return f;
        }
    }
    // From here on the switch cannot be refused, so the geometry being left may be stored.
    r.slots[from] = leaving;
    r.referenceThickType = to.referenceThickType;
    r.frozenThickType = to.frozenThickType;
    if (!drawn) {
        // A free-form path still to be drawn: no samples, no graph.
        std::fill(r.values.span().begin(), r.values.span().end(), 0.0);
        // The table is closed before the graph is destroyed; both would otherwise go on showing
        // the path that was left.
        if (w.tableShown)
            ShowTableInWindow(w, false);
        DestroyProfileGraph(w);
        ShowProfileGeometry(w);
        InvalidateProfileOverlay(w);
        return ProfileFault::None;
    }
    // The graph may be missing because an undrawn free-form path destroyed it. Failing to make it
    // is only reported: the switch goes on and the samples are still taken.
    if (geometry != ProfileGeometry::FreeForm && !HasProfileGraph(w) && !CreateProfileGraph(w))
        std::fprintf(stderr, "Vistrel Prime: line profile: the graph cannot be made\n");
    // The reference and the freeze of the new geometry are set before recompute, so that the
    // samples are taken with them in place, and the view is refreshed last, when both samples and
    // curves are settled.
    SetReference(r, to.referenceOn, &to.referencePath);
    SetFreeze(r, to.freezeOn, &to.frozenPath);
    task.recompute(w);
    SetFrozenCurvesShown(w, r.freezeOn);
    InvalidateProfileOverlay(w);
    ShowProfileGeometry(w);
    RefreshProfileView(w);
    return ProfileFault::None;
}

// A band of rows (1), of columns (2) or the plain line (0); a path the
// new band refuses keeps the previous thick type and rectangle.
bool SetThickType(ProfileTask& task, ProfileWindow& w, ThickType type)
{
    ProfileRecord& r = w.profile;
    // No change counts as success, and nothing is sampled or drawn again.
    if (type == r.thickType)
        return true;
    RECT path = r.path;
    // An upright line has no width to make rows of, so it is widened by 4 pixels to the left: x =
    // 100 gives 96 to 100. Too near the edge it takes the first columns instead: x = 2 would give
    // -2, so the band runs from 0 to 4.
    if (type == ThickType::Horizontal && path.left == path.right) {
        path.left = path.right - 4;
        if (path.left < 0) {
            path.left = 0;
            path.right = 4;
        }
    }
    // The same for a level line turned into a band of columns, widened upwards: y = 50 gives 46 to
    // 50, and y = 3 gives 0 to 4.
    if (type == ThickType::Vertical && path.top == path.bottom) {
        path.top = path.bottom - 4;
        if (path.top < 0) {
            path.top = 0;
            path.bottom = 4;
        }
    }
    // A band has no direction, so its corners are put in order; going back to the plain line
    // leaves them as they are.
    if (type != ThickType::Normal)
        path = normalised(path);
    const ThickType previous = r.thickType;
    // Held from before the old marks are invalidated until the record is settled, so that the
    // overlay is not drawn from a thick type and path that do not yet belong together.
    w.overlay.suppressed = true;
    InvalidateProfileOverlay(w);
    // Set before the path is tried, so that the path is judged as a band of the new type; the
    // previous type returns if it is refused.
    r.thickType = type;
    const ProfileFault f = SetProfilePath(r, path, &task.remembered);
    if (f != ProfileFault::None)
        r.thickType = previous;
    else
        task.recompute(w);
    w.overlay.suppressed = false;
    if (f == ProfileFault::None)
        RefreshProfileView(w);
    // Drawn after a refusal too, since the marks were taken away above in either case.
    DrawProfileOverlay(w);
    if (f != ProfileFault::None)
        std::fprintf(stderr, "Vistrel Prime: line profile: the band is refused: %s\n", ProfileFaultText(f));
    return f == ProfileFault::None;
}

// False means that the model was already the current one, not that something failed.
bool SetProfileColorModel(ProfileTask& task, ProfileWindow& w, int model)
{
    if (model == w.profile.colourModel)
        return false;
    w.profile.colourModel = model;
    NameCurves(w);
    task.recompute(w);
    RefreshProfileView(w);
    return true;
}

namespace {

// After a calibration switched on or off: the axis labelled for it, the
// distances and the values sampled again.
void recalibrated(ProfileTask& task, ProfileWindow& w, int axis, bool on)
{
    // Axis 0 is the distance along the path, axis 1 the intensity. The distances are worked out
    // before the samples and the refresh, so the view never pairs new values with old distances.
    SetCalibratedAxis(w, axis, on);
    ComputeDistanceAxis(w.profile);
    task.recompute(w);
    RefreshProfileView(w);
}

// After the reference or the freeze changed: the values sampled again and
// the marks on the image drawn anew.
void resampledWithMarks(ProfileTask& task, ProfileWindow& w)
{
    task.recompute(w);
    InvalidateProfileOverlay(w);
    DrawProfileOverlay(w);
    RefreshProfileView(w);
}

} // namespace

void SetSpatialCal(ProfileTask& task, ProfileWindow& w, bool on)
{
    // Stored first, because recalibrated is given the flag only for the axis label; the distances
    // and samples are worked out from the record.
    w.profile.spatialCalibration = on;
    recalibrated(task, w, 0, on);
}

void SetIntensityCal(ProfileTask& task, ProfileWindow& w, bool on)
{
    w.profile.intensityCalibration = on;
    recalibrated(task, w, 1, on);
}

void SetProfileReference(ProfileTask& task, ProfileWindow& w, bool on)
{
    SetReference(w.profile, on);
    // The check mark follows what the record holds after SetReference, not what was asked for, so
    // the two cannot disagree. SetProfileFreeze does the same with the frozen curves.
    ShowReferenceCheck(w, w.profile.referenceOn);
    resampledWithMarks(task, w);
}

void SetProfileFreeze(ProfileTask& task, ProfileWindow& w, bool on)
{
    SetFreeze(w.profile, on);
    SetFrozenCurvesShown(w, w.profile.freezeOn);
    resampledWithMarks(task, w);
}

// Answers 0 when the handler may run. The handlers rely on what is settled here: a task exists,
// and a profile is current for the commands that need one.
LONG ProfileTool::beginCommand(const MacroCall& call)
{
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    ProfileTask* t = task(true);
    if (!t)
        return pfx::kMacroRefused;
    // The line is remembered before the check for a current profile, so it is kept even when that
    // check refuses the command. serveVtProfLineMove reads it from here and not from its
    // arguments.
    if (call.command == kLineMoveCommand)
        t->remembered
            = {argUnsigned16(call, 0), argUnsigned16(call, 1), argUnsigned16(call, 2), argUnsigned16(call, 3)};
    // Creating needs no profile yet, and asking which profile is current has an answer without
    // one: -1.
    const bool needsRecord
        = call.command != kCreateCommand && !(call.command == kGetCommand && MacroArg16(call, 0) == kGetWindow);
    if (needsRecord && !t->current()) {
        const char* name = pfx::CommandName(vtprof32::kMacroExecFunctionHandlers, call.command, "VtProf");
        return refuse(name, kNoWindow, "no profile is current (VtProfCreate or VtProfSelect makes one current)");
    }
    return 0;
}

LONG ProfileTool::unknownCommand(const MacroCall& call)
{
    // One number of the tool's range has no command and no effect.
    if (call.command == kNoEffectCommand)
        return 0;
    return refuse("VTPROF32", MACRO_UNKNOWN_COMMAND, "command " + std::to_string(call.command) + " is not served");
}

} // namespace vtprof

using namespace vtprof;

LONG vtprof32::serveVtProfCreate(const MacroCall& call)
{
    ProfileTask& t = taskOf();
    if (pfx::ActiveImage(call.mainWindow) < 0)
        return refuse("VtProfCreate", kNoWindow, "there is no active image");
    std::string why;
    if (!t.open(false, &why))
        return refuse("VtProfCreate", -1, "no profile was opened: " + why);
    // Success answers the new profile's slot number rather than 0.
    return t.currentSlot();
}

LONG vtprof32::serveVtProfDestroy(const MacroCall&)
{
    return graphwin::DestroyFromMacro(taskOf());
}

LONG vtprof32::serveVtProfLineMove(const MacroCall& call)
{
    ProfileTask& t = taskOf();
    ProfileWindow& w = currentRecord();
    // The record can outlive its image window, so the handle, the window and its image are each
    // checked before any coordinates are converted.
    if (!w.imageWindow || !IsWindow(w.imageWindow) || pfx::WindowImage(call.mainWindow, w.imageWindow) < 0)
        return refuse("VtProfLineMove", MCR_NO_WINDOW, "the profile's image window is gone");
    RECT path = t.remembered;
    if (tool().templateMode()) {
        // The user places the line; one that lies outside the image
        // window's client area is not shown there: the window keeps its own.
        RECT client {};
        GetClientRect(w.imageWindow, &client);
        POINT corners[2] = {{path.left, path.top}, {path.right, path.bottom}};
        POINT shown[2] = {};
        PointListRequest conversion {w.imageWindow, corners, shown, 2};
        pfx::Request(call.mainWindow, REQ_POINTS_TO_WINDOW, &conversion);
        // A line may run in any direction, so the smaller and larger coordinates are sorted out
        // before comparing with the client area. Touching the edge still counts as inside; one
        // corner beyond it is enough to keep the old path.
        const RECT at = {std::min(shown[0].x, shown[1].x), std::min(shown[0].y, shown[1].y),
            std::max(shown[0].x, shown[1].x), std::max(shown[0].y, shown[1].y)};
        if (at.left < client.left || at.top < client.top || at.right > client.right || at.bottom > client.bottom)
            path = w.profile.path;
    }
    // Also run when the window keeps its own path, which is then applied again. Zero means
    // accepted, so the user is asked to place the line only after it is in place.
    if (const LONG r = applyPath(w, path, "VtProfLineMove"))
        return r;
    if (tool().templateMode())
        SendMessage(call.mainWindow, MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>("ﾌﾟﾛﾌｧｲﾙを位置決め"));
    return 0;
}

LONG vtprof32::serveVtProfMaximize(const MacroCall&)
{
    return windowCommands().show(SW_MAXIMIZE, "VtProfMaximize");
}

LONG vtprof32::serveVtProfMinimize(const MacroCall&)
{
    return windowCommands().show(SW_MINIMIZE, "VtProfMinimize");
}

LONG vtprof32::serveVtProfMove(const MacroCall& call)
{
    return windowCommands().move(call, "VtProfMove");
}

LONG vtprof32::serveVtProfRestore(const MacroCall&)
{
    return windowCommands().show(SW_RESTORE, "VtProfRestore");
}

LONG vtprof32::serveVtProfSize(const MacroCall& call)
{
    return windowCommands().size(call, "VtProfSize");
}

LONG vtprof32::serveVtProfSave(const MacroCall& call)
{
    ProfileTask& t = taskOf();
    ProfileWindow& w = currentRecord();
    const char* name = MacroArgText(call.request, 0);
    const std::string file = name ? name : "";
    unsigned flags = static_cast<unsigned>(pfx::ArgValue(call, 1)) & 0xFFFF;
    // The destinations are tried in a fixed order: clipboard or transfer, then printer, then file.
    // The first one named wins, and the file name matters only for the last.
    if (flags & (kClipboard | kDde)) {
        if (!CopyProfileToClipboard(t, w, flags))
            return refuse("VtProfSave", -1, "the profile has no samples to copy");
        // The transfer takes its data from the clipboard, so the copy above has to come first, and
        // what the clipboard held is replaced even if no program takes the data.
        if (flags & kDde) {
            if (!graphwin::TransferClipboard())
                return refuse("VtProfSave", -1, "no program takes the data over the transfer");
        }
        return 0;
    }
    if (flags & kPrinter) {
        if (!(flags & (kTable | kGraph)))
            return refuse("VtProfSave", MCR_BAD_ARGUMENT, "S_PRINTER needs S_TABLE or S_GRAPH to say what to print");
        // With both S_TABLE and S_GRAPH given, only the table is printed.
        const bool table = (flags & kTable) != 0;
        if (!PrintProfileAs(w, table, false))
            return refuse("VtProfSave", kNoWindow,
                table ? "the profile shows no data table to print" : "the profile has no graph to print");
        return 0;
    }
    // Without a statistics flag the samples are written. If the macro names both data and
    // statistics, data wins in the choice below.
    if (!(flags & (kStats | kStatsFile)))
        flags |= kData;
    return graphwin::SaveFileFromMacro("VtProfSave", file,
        [&] { return (flags & kData) ? WriteProfileData(t, file, w, flags) : WriteProfileStats(t, file, w, flags); });
}

LONG vtprof32::serveVtProfSelect(const MacroCall& call)
{
    return graphwin::SelectFromMacro(taskOf(), MacroArg16(call, 0), "VtProfSelect", "profile");
}

LONG vtprof32::serveVtProfSetAttr(const MacroCall& call)
{
    ProfileTask& t = taskOf();
    ProfileWindow& w = currentRecord();
    ProfileRecord& r = w.profile;
    // Lives until the handler returns, so each change below runs under it, including a free-form
    // path passed on to setFreeForm.
    const graphwin::Quiet quiet(w.view);
    const int attribute = MacroArg16(call, 0), value = MacroArg16(call, 1);
    const bool on = value != 0;
    if (attribute == kColourModel) {
        // Macros count the colour models from 0, the record from 1.
        SetProfileColorModel(t, w, value + 1);
    } else if (attribute == kAutoUpdate) {
        w.autoUpdate = on;
        // Switching on catches up at once with whatever changed in the meantime; switching off
        // only stores the flag.
        if (on) {
            ComputeDistanceAxis(r);
            t.recompute(w);
            RefreshProfileView(w);
        }
    } else if (attribute == kSpatialCal) {
        SetSpatialCal(t, w, on);
    } else if (attribute == kIntensityCal) {
        SetIntensityCal(t, w, on);
    } else if (attribute == kLineType) {
        // One attribute carries two settings: 0 to 2 choose the band, 3 and 4 the function applied
        // to it. Other values are ignored, and a refused band is only reported by SetThickType
        // while the command still answers 0.
        if (value >= 0 && value <= 2)
            SetThickType(t, w, static_cast<ThickType>(value));
        else if ((value == 3 || value == 4) && static_cast<int>(r.thickFunction) != value) {
            r.thickFunction = static_cast<ThickFunction>(value);
            t.recompute(w);
            RefreshProfileView(w);
        }
    } else if (attribute == kStatistics) {
        if (value >= 0 && value <= 2)
            SetProfileDisplayMode(w, value);
    } else if (attribute == kOrigin) {
        w.fullScale = on;
        RefreshProfileView(w);
    } else if (attribute == kGrid) {
        // Called only when the table's state really changes; a failure is reported in words but
        // does not change the answer.
        if (on != w.tableShown && !ShowTableInWindow(w, on))
            std::fprintf(stderr, "Vistrel Prime: VtProfSetAttr: the data table cannot be shown\n");
    } else if (attribute == kReference) {
        SetProfileReference(t, w, on);
    } else if (attribute == kFreeze) {
        SetProfileFreeze(t, w, on);
    } else if (attribute >= kChannel1 && attribute <= kChannel3) {
        SetLiveCurveShown(w, attribute - kChannel1, on);
        RefreshProfileView(w);
    } else if (attribute == kGeometry) {
        if (value == static_cast<int>(ProfileGeometry::FreeForm)) {
            // The pointer and the count are read with ArgValue, because the 16 bits of MacroArg16
            // cannot hold an address.
            const auto* points = reinterpret_cast<const POINT*>(pfx::ArgValue(call, 2));
            return setFreeForm(t, w, points, static_cast<LONG>(pfx::ArgValue(call, 3)), "VtProfSetAttr");
        }
        // Forced, so naming the current geometry applies its path and samples it again. A value
        // that is none of the three geometries has no effect and answers 0.
        if (value == static_cast<int>(ProfileGeometry::Line) || value == static_cast<int>(ProfileGeometry::Circle)) {
            if (const ProfileFault f = SwitchGeometry(t, w, static_cast<ProfileGeometry>(value), true);
                f != ProfileFault::None)
                return refuse("VtProfSetAttr", kNoWindow, std::string("the path is refused: ") + ProfileFaultText(f));
        }
    }
    return 0;
}

LONG vtprof32::serveVtProfUpdate(const MacroCall&)
{
    ProfileWindow& w = currentRecord();
    ComputeDistanceAxis(w.profile);
    taskOf().recompute(w);
    RefreshProfileView(w);
    // UpdateWindow paints at once instead of waiting for the message loop, so the macro's next
    // command finds the new curves on the screen. A minimised window has nothing to paint.
    if (w.view.dialog && !IsIconic(w.view.dialog))
        UpdateWindow(w.view.dialog);
    return 0;
}

LONG vtprof32::serveVtProfGet(const MacroCall& call)
{
    ProfileTask& t = taskOf();
    const int item = MacroArg16(call, 0);
    const int index = MacroArg16(call, 1);
    // Has to stay ahead of currentRecord: this is the one item beginCommand lets through without a
    // current profile.
    if (item == kGetWindow) {
        const int16_t slot = static_cast<int16_t>(t.current() ? t.currentSlot() : -1);
        return pfx::WriteArgOutput(call, 2, &slot, sizeof slot, "VtProfGet") ? 0 : MCR_BAD_ARGUMENT;
    }
    const ProfileRecord& r = currentRecord().profile;
    const int n = r.sampleCount;
    if (item == kGetSamples || item == kGetChannels) {
        const int16_t v = static_cast<int16_t>(item == kGetSamples ? n : r.channels);
        return pfx::WriteArgOutput(call, 2, &v, sizeof v, "VtProfGet") ? 0 : MCR_BAD_ARGUMENT;
    }
    if (item == kGetLine) {
        const int32_t line[4] = {r.path.left, r.path.top, r.path.right, r.path.bottom};
        return pfx::WriteArgOutput(call, 2, line, sizeof line, "VtProfGet") ? 0 : MCR_BAD_ARGUMENT;
    }
    // With fewer than three channels the index is ignored. With three it is held in range: 7 reads
    // channel 2, -1 reads channel 0.
    const int channel = r.channels >= 3 ? std::clamp(index, 0, r.channels - 1) : 0;
    if (item == kGetStats) {
        ProfileStats s {};
        const std::span<const double> v = r.Channel(channel);
        // Without samples the structure stays zeroed and the macro receives five zeros rather than
        // a refusal.
        if (!v.empty())
            OpxHstArrayStats(v.data(), static_cast<int>(v.size()), &s.sum);
        // The order the macro receives: mean, standard deviation, sum, minimum, maximum.
        const float five[5] = {static_cast<float>(s.mean), static_cast<float>(s.stdDev), static_cast<float>(s.sum),
            static_cast<float>(s.minimum), static_cast<float>(s.maximum)};
        return pfx::WriteArgOutput(call, 2, five, sizeof five, "VtProfGet") ? 0 : MCR_BAD_ARGUMENT;
    }
    if (item == kGetValues) {
        if (index < 0)
            return refuse("VtProfGet", MCR_BAD_ARGUMENT, "the count " + std::to_string(index) + " is negative");
        // Here the second argument is a count, not a channel. It is cut to what exists: 1000 asked
        // of 3 channels with 200 samples gives 600, taken from the start of the stored values.
        const size_t count
            = std::min(static_cast<size_t>(index), static_cast<size_t>(r.channels) * static_cast<size_t>(n));
        std::vector<float> values(count);
        for (size_t i = 0; i < count && i < r.values.size(); ++i)
            values[i] = static_cast<float>(r.values[i]);
        // Nothing asked for or nothing sampled is a success that leaves the macro's buffer
        // untouched.
        if (count == 0)
            return 0;
        return pfx::WriteArgOutput(call, 2, values.data(), count * sizeof(float), "VtProfGet") ? 0 : MCR_BAD_ARGUMENT;
    }
    if (item == kGetRange) {
        ProfileRangeStats s {};
        ComputeRangeStats(r, channel, s);
        // The order is part of the answer: distances of both cursors, area, percentage, values at
        // both cursors, then the lowest and highest value.
        const float eight[8] = {static_cast<float>(s.lowDistance), static_cast<float>(s.highDistance),
            static_cast<float>(s.area), static_cast<float>(s.percent), static_cast<float>(s.lowValue),
            static_cast<float>(s.highValue), static_cast<float>(s.low), static_cast<float>(s.high)};
        return pfx::WriteArgOutput(call, 2, eight, sizeof eight, "VtProfGet") ? 0 : MCR_BAD_ARGUMENT;
    }
    // Unlike an unknown attribute in VtProfSetAttr, which is passed over with 0, an unknown item
    // is refused, since the macro would otherwise read a buffer nobody filled.
    return refuse("VtProfGet", MACRO_UNKNOWN_COMMAND, "the item " + std::to_string(item) + " is not served");
}

LONG vtprof32::serveVtProfSetFreeForm(const MacroCall& call)
{
    ProfileTask& t = taskOf();
    ProfileWindow& w = currentRecord();
    const graphwin::Quiet quiet(w.view);
    const LONG count = MacroArg16(call, 0);
    const auto* points = reinterpret_cast<const POINT*>(pfx::ArgValue(call, 1));
    // Checked here so that the refusal can name the count; a null pointer is left to setFreeForm,
    // which treats it as no vertices.
    if (count < 0)
        return refuse("VtProfSetFreeForm", MCR_BAD_ARGUMENT, "the count " + std::to_string(count) + " is negative");
    return setFreeForm(t, w, points, count, "VtProfSetFreeForm");
}

PFX_MACRO_ENTRY(MacroExecFunction, vtprof::ProfileTool, vtprof32::kMacroExecFunctionHandlers)
