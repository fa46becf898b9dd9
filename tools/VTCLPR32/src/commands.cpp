// The caliper's macro commands.  beginCommand (plugin.cpp) has made the
// task and found an active image window before any of them runs.  Every
// refusal is said on the error output in words and leaves the caliper as
// it was; the commands record nothing.
#include "clpr.h"
#include "window.h"

#include "vtclpr32_macro.h"

#include <ksovr50.h>
#include <vtbase/safefile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace clpr {

namespace {

// The pointer is dereferenced untested, so this may be called only once a task exists.
// serveVtClprShow asks Tool() itself and tests the result.
CaliperTask& taskOf()
{
    return *Tool().task(true); // made by beginCommand
}

HWND activeWindow()
{
    return pfx::ActiveWindow(taskOf().MainWindow());
}

bool hasText(const char* text)
{
    return text && *text;
}

// The input block of argument i holding at least `bytes`, or null.
const void* input(const MacroCall& call, int i, size_t bytes)
{
    // The argument count is tested before values and sizes are indexed, so a call with too few
    // arguments ends as a null block and the command can refuse it.
    if (!call.request || call.request->argCount <= i)
        return nullptr;
    const void* in = reinterpret_cast<const void*>(call.request->values[i]);
    const LONG size = call.request->sizes[i];
    // A negative size is refused before the cast, which would turn it into a huge unsigned number.
    // With `bytes` 0 any block that is not null passes.
    if (!in || size < 0 || static_cast<size_t>(size) < bytes)
        return nullptr;
    return in;
}

// The output block of argument i with room for `bytes`, or null.
void* output(const MacroCall& call, int i, size_t bytes)
{
    if (!call.request || call.request->argCount <= i)
        return nullptr;
    void* out = reinterpret_cast<void*>(call.request->values[i]);
    const LONG room = call.request->sizes[i];
    // A size of zero or less sets no limit here; the capacity asked for next can still refuse the
    // block. putText is stricter and needs a positive size.
    if (!out || (room > 0 && static_cast<size_t>(room) < bytes))
        return nullptr;
    // A second, independent bound on the block. A negative result is taken as no known capacity
    // and does not refuse the output.
    const int64_t capacity = VtMcallArgCapacity(out);
    if (capacity >= 0 && static_cast<uint64_t>(capacity) < bytes)
        return nullptr;
    return out;
}

// Copies `text` into output text i; false when it does not fit.
bool putText(const MacroCall& call, int i, const std::string& text)
{
    if (!call.request || call.request->argCount <= i)
        return false;
    char* out = MacroArgText(call.request, i);
    const LONG room = call.request->sizes[i];
    // Equality is refused as well, because the terminating null needs a byte: a name of 4
    // characters fits into 5 bytes but not into 4.
    if (!out || room <= 0 || static_cast<size_t>(room) <= text.size())
        return false;
    const int64_t capacity = VtMcallArgCapacity(out);
    if (capacity >= 0 && static_cast<uint64_t>(capacity) <= text.size())
        return false;
    // The copy includes the terminator, which the strict comparisons above have left room for.
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

std::string str(int value)
{
    return std::to_string(value);
}

// A whole number of a float argument in [low, high], or false.
bool wholeIn(float value, long low, long high, int& out)
{
    // The range is tested as a float before the cast, because casting a float beyond the range of
    // int is undefined. For 0-51 this lets 51.9 through, which becomes 51, and -0.4, which becomes
    // 0, but stops 52.
    if (!std::isfinite(value) || value < static_cast<float>(low) - 0.5f || value >= static_cast<float>(high) + 1.0f)
        return false;
    out = static_cast<int>(value); // toward zero
    // The first test is wider than the range and float rounding can widen it further, so the whole
    // number is tested again. For 1-51, 0.6 passes the first test, becomes 0 and is refused here.
    return out >= low && out <= high;
}

// The state of the active image, its overlay made when `create`.
CaliperImageState* activeState(bool create)
{
    return taskOf().activeState(create);
}

// Gives the overlay that belongs to the active image's state. With `create` false neither a state
// nor an overlay is made, and null means that one of them is missing.
CkGraphOverlay* activeOverlay(bool create)
{
    CaliperImageState* state = activeState(create);
    return state ? taskOf().overlayOf(*state, activeWindow(), create) : nullptr;
}

// A sampler of `shape` through `points` on the active image, made by the
// rule that makes samplers of drawn objects, then named, current and
// selected; null when its outline cannot be made.
Sampler* makeSampler(CaliperImageState& state, CkGraphOverlay& overlay, int shape, const std::vector<PointI>& points,
    const std::string& name, double startAngle)
{
    // Callers pass at least two points and a name not yet used on the image; neither is tested
    // here. VtClprCreateSampler and LoadCaliperSettings check both beforehand.
    CaliperTask& task = taskOf();
    const CommandScope scope(task);
    CkGraphObj* outline = nullptr;
    if (shape == kToolLine) {
        // A line is placed by its two end handles, the first point on handle 1 and the second on
        // handle 2.
        outline = MakePlacedObject(overlay, RUNTIME_CLASS(CkGraphObjLine), shape, [&](CkGraphObj& o) {
            o.MoveHandleTo(1, CPoint(points[0].x, points[0].y), FALSE, FALSE);
            o.MoveHandleTo(2, CPoint(points[1].x, points[1].y), FALSE, FALSE);
        });
    } else if (shape == kToolPolyline) {
        outline = MakePlacedObject(overlay, RUNTIME_CLASS(CkGraphObjPoly), shape, [&](CkGraphObj& o) {
            // The polyline takes its vertices in one array, so the points are converted first. The
            // array need only last for the call within this callback.
            std::vector<POINT> all(points.size());
            for (size_t i = 0; i < points.size(); ++i)
                all[i] = {points[i].x, points[i].y};
            static_cast<CkGraphObjPoly&>(o).AddPointArray(all.data(), static_cast<int>(all.size()), FALSE);
        });
    } else {
        // Shapes other than line and polyline end here as an ellipse, with points 0 and 1 as
        // opposite corners of its frame.
        outline = MakePlacedObject(overlay, RUNTIME_CLASS(CkGraphObjEllipse), shape, [&](CkGraphObj& o) {
            // The overlay's circles keep square while a handle moves: free
            // until both corners are placed.
            static_cast<CkGraphObjEllipse&>(o).SetSquare(FALSE);
            o.MoveHandleTo(1, CPoint(points[0].x, points[0].y), FALSE, FALSE);
            o.MoveHandleTo(5, CPoint(points[1].x, points[1].y), FALSE, FALSE);
            // Squareness is restored after both corners are set, so the outline ends as a circle
            // even when the two points span no square.
            static_cast<CkGraphObjEllipse&>(o).SetSquare(TRUE);
        });
    }
    if (!outline)
        return nullptr;
    // A macro's sampler is a sampler also while a pattern is being captured.
    void* capture = std::exchange(task.patternCapture, nullptr);
    // SamplerCreated makes the sampler from the finished outline, so the outline must have its
    // final points by now. The capture set aside is put back straight afterwards, whether or not a
    // sampler came of it.
    Sampler* sampler = SamplerCreated(task, state, overlay, outline);
    task.patternCapture = capture;
    if (!sampler) {
        // An outline without a sampler would stay on the image as a stray object, so it is taken
        // off the overlay again.
        overlay.RemoveObj(outline);
        return nullptr;
    }
    SetSamplerName(*sampler, name);
    // The arrow is placed again only when the angle differs from the one the sampler was created
    // with.
    if (sampler->startAngle != startAngle) {
        sampler->startAngle = startAngle;
        PlaceArrow(*sampler);
    }
    overlay.Select(outline, FALSE);
    // The state keeps the selected object beside the overlay's own selection. Both are set here so
    // that the new sampler is the current one in either view.
    state.selectedObject = outline;
    return sampler;
}

// A sampler taken from the image with its outline, arrow and markers.
void removeSampler(CaliperImageState& state, Sampler& sampler)
{
    CaliperTask& task = taskOf();
    const CommandScope scope(task);
    // Removal goes by the outline, the object that stands for the sampler on the overlay. The
    // sampler reference must not be used after this call.
    SamplerObjectRemoved(task, state, sampler.outline, true);
}

bool nameUsed(const CaliperImageState& state, const std::string& name)
{
    // An exact comparison, so names that differ in case count as different. The search covers the
    // samplers of this one state.
    return std::any_of(state.samplers.begin(), state.samplers.end(), [&](const auto& s) { return s->name == name; });
}

// The name and label of a new detector: a name no detector has and one
// letter; 0, or the refusal said.
LONG refuseNewDetector(const char* command, const CaliperTask& task, const char* name, const char* label)
{
    // The tests run before a detector is built, so a refused command has changed nothing. Name and
    // label are known to be present before their length and uniqueness are looked at.
    if (!hasText(name) || !hasText(label))
        return Refuse(command, kBad, "the detector needs a name and a label");
    // strlen counts bytes, so a letter that takes two bytes in its encoding is refused like two
    // letters.
    if (std::strlen(label) > 1)
        return Refuse(command, kBad, std::string("the label \"") + label + "\" is not one letter");
    if (!IsDetectorNameFree(task, name, nullptr))
        return Refuse(command, kBad, std::string("a detector is already named \"") + name + "\"");
    return 0;
}

// To be called after samplers, detectors or measurements have changed, since the collector knows
// the items as they were last registered.
void notifyCollector()
{
    UpdateCollectorRegistration(taskOf());
}

// A new detector of `kind` with the command's name, label, colour and
// offset (its arguments 0-3).
std::unique_ptr<EdgeDetector> detectorOf(const MacroCall& call, int kind)
{
    // The arguments are read without a test, so refuseNewDetector must have accepted name and
    // label first; a null text may not be put into a std::string. Style or level and the pattern
    // are left to the caller.
    auto d = std::make_unique<EdgeDetector>();
    d->name = MacroArgInText(call, 0);
    d->label = MacroArgInText(call, 1);
    d->color = static_cast<uint32_t>(MacroArg32(call, 2));
    d->kind = kind;
    d->offset = MacroArg16(call, 3);
    return d;
}

// The new detector the task's last, selected, listed and shown.
void addDetector(CaliperTask& task, std::unique_ptr<EdgeDetector> d)
{
    // The raw pointer is taken before the detector is moved into the list. It stays valid, since
    // moving the unique_ptr leaves the detector at its address.
    task.selectedDetector = d.get();
    task.detectors.push_back(std::move(d));
    // The item is made from the list's own detector, because `d` is empty after the move.
    AddDetectorItem(task, *task.detectors.back());
    task.refreshAll(false);
    // Comes last so that the registration sees the new detector; the first one makes the
    // collector's detector item appear.
    notifyCollector();
}

// The settings and a sampler index of the 16-bit argument, or -1.
int samplerIndex(const CaliperImageState& state, int index)
{
    // The signed index is checked for both ends here, so callers may cast an accepted index to
    // size_t and use it directly.
    return index >= 0 && index < static_cast<int>(state.samplers.size()) ? index : -1;
}

// The active image's sampler `index`, or null with the command's refusal
// in `refused`: the image has no samplers, or none of that index.
const Sampler* samplerAt(const char* command, int index, LONG& refused)
{
    // Looking a sampler up does not create a state. An image without one is refused with kMissing,
    // a wrong index with kBad, so a macro can tell the two apart.
    CaliperImageState* state = activeState(false);
    if (!state) {
        refused = Refuse(command, kMissing, "the image has no samplers");
        return nullptr;
    }
    if (samplerIndex(*state, index) < 0) {
        refused = Refuse(command, kBad, "there is no sampler " + str(index));
        return nullptr;
    }
    // The pointer belongs to the state's list and is good until that sampler is removed; the
    // commands use it within one call.
    return state->samplers[static_cast<size_t>(index)].get();
}

// A command's question about sampler `index` of the active image, answered
// into the output variable of argument `i`.
struct SamplerQuestion {
    // Checked for the size passed to askSampler; when that was 0 it shows merely that a variable
    // was given.
    void* out = nullptr;
    const Sampler* sampler = nullptr; // null: refused
    // Of use only when the sampler is null; otherwise it stays 0.
    LONG refused = 0;
};

// The output variable of argument `i` with room for `bytes`, then the
// sampler `index`; the sampler null, with the command's refusal in
// `refused`, when the variable is not given or there is no such sampler.
SamplerQuestion askSampler(const char* command, const MacroCall& call, int index, int i, size_t bytes)
{
    SamplerQuestion q;
    // The variable is checked before the sampler, so a command with both missing reports the
    // variable.
    q.out = output(call, i, bytes);
    if (!q.out)
        q.refused = Refuse(command, kBad, "no output variable is given");
    else
        q.sampler = samplerAt(command, index, q.refused);
    return q;
}

// The edges detector `detector` found on `sampler`, or null with the
// command's refusal in `refused`.
const EdgeList* detectorEdges(const char* command, const Sampler& sampler, int detector, LONG& refused)
{
    // The bound is the sampler's own edge lists, not the task's detectors, since the two lists can
    // differ in length.
    if (detector < 0 || detector >= static_cast<int>(sampler.edges.size())) {
        refused = Refuse(command, kBad, "the sampler has no detector " + str(detector));
        return nullptr;
    }
    return &sampler.edges[static_cast<size_t>(detector)];
}

// `value` written as the 16-bit answer into `out`; 0.
LONG answer16(void* out, int value)
{
    // memcpy writes exactly two bytes and asks no alignment of the macro's variable. Callers have
    // checked the room with output or askSampler.
    const auto v16 = static_cast<int16_t>(value);
    std::memcpy(out, &v16, sizeof v16);
    return 0;
}

} // namespace

} // namespace clpr

using namespace clpr;

LONG vtclpr32::serveVtClprShow(const MacroCall& call)
{
    // This command checks the number of its arguments itself, before reading the first one.
    if (!call.request || call.request->argCount < 1)
        return Refuse("VtClprShow", kBad, "the argument show is missing");
    const int show = MacroArg16(call, 0);
    if (show < 0 || show > 4)
        return Refuse("VtClprShow", kUnknown, "show must be 0 (hide) or a page 1-4, not " + std::to_string(show));
    // The range of `show` is checked before the task is asked for, so a wrong number does not
    // start the caliper.
    CaliperTask* task = Tool().task(true);
    if (!task)
        return Refuse("VtClprShow", kNoMemory, "the caliper could not be started");
    // The page refusing to be left has said why; the window is shown.
    ShowWindowPage(*task, show - 1);
    return 0;
}

// Makes a sampler on the active image from type, name, points and count, and returns its serial.
// The arguments are checked before activeState(true), so a wrong call does not give the image a
// state it did not have.
LONG vtclpr32::serveVtClprCreateSampler(const MacroCall& call)
{
    const char* command = "VtClprCreateSampler";
    // Read as unsigned, so a negative type becomes a large number and the single comparison with
    // kPolyline refuses it.
    const int type = static_cast<uint16_t>(MacroArg16(call, 0));
    const char* name = MacroArgInText(call, 1);
    const int count = MacroArg16(call, 3);
    if (!hasText(name))
        return Refuse(command, kBad, "the sampler has no name");
    // This must come before the size is computed: a negative count cast to size_t would ask for an
    // enormous block.
    if (count < 0)
        return Refuse(command, kBad, "the point count " + str(count) + " is negative");
    // A point is two 32-bit numbers, 8 bytes, so 3 points need 24 bytes. A count of 0 asks for
    // none and is refused below with its own message.
    const auto* points = static_cast<const int32_t*>(input(call, 2, 8 * static_cast<size_t>(count)));
    if (!points)
        return Refuse(command, kBad, "the points do not hold " + str(count) + " points");
    if (type > kPolyline)
        return Refuse(command, kBad, "the sampler type " + str(type) + " is none of 0-3");
    if (count < 2)
        return Refuse(command, kBad, "a sampler needs 2 points, not " + str(count));
    CaliperImageState* state = activeState(true);
    CkGraphOverlay* overlay = state ? taskOf().overlayOf(*state, activeWindow(), true) : nullptr;
    if (!overlay)
        return Refuse(command, kNoImage, "the image has no caliper overlay");
    // Names are the image's own: another image may have a sampler of it.
    if (nameUsed(*state, name))
        return Refuse(command, kBad, std::string("a sampler of the image is already named \"") + name + "\"");
    const int shape = ShapeOfType(type);
    // Line and circles take the first two points and ignore any more; a polyline takes them all.
    std::vector<PointI> vertices(static_cast<size_t>(shape == kToolPolyline ? count : 2));
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {points[2 * i], points[2 * i + 1]};
    // A sampler made by this command starts at 90 degrees; LoadCaliperSettings passes the angle
    // stored in the file instead.
    Sampler* sampler = makeSampler(*state, *overlay, shape, vertices, name, 90.0);
    if (!sampler)
        return Refuse(command, kNoMemory, "the sampler's outline could not be made");
    WindowRefreshAll(taskOf(), true);
    notifyCollector();
    // The serial is the handle for VtClprSelectSampler. The commands that take a sampler index
    // count positions in the image's list instead.
    return sampler->serial;
}

// Moves the current sampler, as a whole with handle 0 or by one of its handles, then brings arrow,
// windows and collector up to date. A refusal comes before the outline is moved.
LONG vtclpr32::serveVtClprEditSampler(const MacroCall& call)
{
    const char* command = "VtClprEditSampler";
    const CommandScope scope(taskOf());
    const int handle = MacroArg16(call, 0);
    const CPoint to(MacroArg16(call, 1), MacroArg16(call, 2));
    CaliperImageState* state = activeState(false);
    Sampler* sampler = state ? state->current() : nullptr;
    // One refusal code covers two cases, no state and no current sampler; the text tells them
    // apart.
    if (!sampler)
        return Refuse(command, kNoImage, state ? "no sampler is current" : "the image has no samplers");
    if (handle < 0)
        return Refuse(command, kBad, "the handle " + str(handle) + " is negative");
    // For a circle these handles are refused, and the test comes before any movement so that the
    // outline keeps its shape.
    if (sampler->isCircle() && (handle == 2 || handle == 4 || handle == 6))
        return Refuse(command, kBad, "a circle cannot be moved by its handle " + str(handle));
    if (handle == 0) {
        sampler->outline->MoveObjTo(to, FALSE, FALSE);
    } else {
        // Handles are numbered from 1, so the count itself is still a valid handle.
        if (handle > sampler->outline->GetHandleCount())
            return Refuse(command, kBad, "the sampler has no handle " + str(handle));
        sampler->outline->MoveHandleTo(handle, to, FALSE, FALSE);
        // Moving one handle can leave the frame longer on one side, so the circle is made square
        // again before the arrow is placed.
        if (sampler->isCircle())
            static_cast<CkGraphObjEllipse*>(sampler->outline)->SetSquare(TRUE);
    }
    // The arrow is an object of its own and does not follow the outline by itself; it is placed
    // after the outline has its final position.
    PlaceArrow(*sampler);
    WindowRefreshAll(taskOf(), true);
    notifyCollector();
    return 0;
}

// Selects a sampler by its serial through the objects on the overlay, since the selection there is
// an object and not a sampler. Neither overlay nor state is made for this.
LONG vtclpr32::serveVtClprSelectSampler(const MacroCall& call)
{
    const char* command = "VtClprSelectSampler";
    CaliperTask& task = taskOf();
    const CommandScope scope(task);
    const int serial = MacroArg16(call, 0);
    CkGraphOverlay* overlay = activeOverlay(false);
    CaliperImageState* state = activeState(false);
    if (!overlay || !state)
        return Refuse(command, kNoImage, "the image has no caliper overlay");
    if (serial < 0)
        return Refuse(command, kBad, "the serial " + str(serial) + " is negative");
    // The outline drawn last of that serial.
    const std::vector<CkGraphObj*> objects = overlay->GetObjList(); // labels and defaults have no tag
    // Walking from the end finds the last drawn first, should several outlines carry the same
    // serial.
    for (auto at = objects.rbegin(); at != objects.rend(); ++at) {
        CkGraphObj* object = *at;
        // A tag marks what an object is to the caliper. Objects without one, and arrows or
        // markers, whose kind is not kOutline, are passed over.
        const MarkerTag* tag = object->IsCategory(CAT_SYSTEM) ? nullptr : TagOf(*state, object);
        // indexOf is asked before the serial is read, so the tag's sampler pointer is followed
        // only when the state still lists it.
        if (!tag || tag->kind != MarkerTag::kOutline || state->indexOf(tag->sampler) < 0
            || tag->sampler->serial != serial)
            continue;
        overlay->Select(object, FALSE);
        // Selecting the sampler that is already current costs no refresh of the windows.
        if (state->selectedObject != object) {
            state->selectedObject = object;
            WindowRefreshAll(task, true);
        }
        return 0;
    }
    return Refuse(command, kBad, "no sampler has the serial " + str(serial));
}

// Removes the current sampler. There is no argument, so a macro chooses the sampler first with
// VtClprSelectSampler or VtClprSetIntEx.
LONG vtclpr32::serveVtClprDeleteSampler(const MacroCall&)
{
    const char* command = "VtClprDeleteSampler";
    CaliperImageState* state = activeState(false);
    if (!state)
        return Refuse(command, kNoImage, "the image has no samplers");
    Sampler* sampler = state->current();
    if (!sampler)
        return Refuse(command, kBad, "no sampler is current");
    removeSampler(*state, *sampler);
    notifyCollector();
    return 0;
}

// Runs the same toolbar commands as the window for cut, copy and paste. Cut and copy need a
// current sampler and are refused without one; paste goes to the toolbar command with no test
// here.
LONG vtclpr32::serveVtClprClipboard(const MacroCall& call)
{
    const char* command = "VtClprClipboard";
    const int operation = MacroArg16(call, 0);
    if (operation < 0 || operation > 2)
        return Refuse(command, kBad, "the operation " + str(operation) + " is none of 0 (cut), 1 (copy), 2 (paste)");
    CaliperTask& task = taskOf();
    const CommandScope scope(task);
    if (operation != 2) {
        CaliperImageState* state = activeState(false);
        if (!state)
            return Refuse(command, kNoImage, "the image has no samplers");
        if (!state->current())
            return Refuse(command, kBad, "no sampler is current");
        RunToolbarCommand(task, operation == 0 ? kCmdCut : kCmdCopy);
        // A copy changes no sampler, so the collector hears of cut and paste alone.
        if (operation == 0)
            notifyCollector();
        return 0;
    }
    RunToolbarCommand(task, kCmdPaste);
    notifyCollector();
    return 0;
}

// Adds a detector that finds edges by the derivative. Name and label are checked first, then the
// style, and only then is anything made, so a refusal leaves the list alone.
LONG vtclpr32::serveVtClprCreateDerivativeEdge(const MacroCall& call)
{
    const char* command = "VtClprCreateDerivativeEdge";
    const char* name = MacroArgInText(call, 0);
    const char* label = MacroArgInText(call, 1);
    CaliperTask& task = taskOf();
    if (const LONG refused = refuseNewDetector(command, task, name, label))
        return refused;
    const int style = MacroArg16(call, 4);
    if (style < kPeak || style > kFalling)
        return Refuse(command, kBad, "the style " + str(style) + " is none of 0-3");
    std::unique_ptr<EdgeDetector> d = detectorOf(call, kDerivative);
    d->sensitivity = 0;
    // The field has two meanings by kind: a style 0-3 for a derivative detector and a matching
    // level 0-100 for a pattern one.
    d->styleOrLevel = style;
    addDetector(task, std::move(d));
    return 0;
}

// Adds a detector that matches a pattern. Arguments 0-3 are shared with the derivative command, 4
// is the level, 5 the values and 6 their count. The pattern is complete and checked before the
// detector is made.
LONG vtclpr32::serveVtClprCreatePatternMatchEdge(const MacroCall& call)
{
    const char* command = "VtClprCreatePatternMatchEdge";
    const char* name = MacroArgInText(call, 0);
    const char* label = MacroArgInText(call, 1);
    CaliperTask& task = taskOf();
    if (const LONG refused = refuseNewDetector(command, task, name, label))
        return refused;
    const int count = MacroArg16(call, 6);
    // A positive count is required before it is multiplied: 10 values need a block of 40 bytes.
    if (count < 1)
        return Refuse(command, kBad, "the pattern needs at least 1 value, not " + str(count));
    const auto* values = static_cast<const float*>(input(call, 5, 4 * static_cast<size_t>(count)));
    if (!values)
        return Refuse(command, kBad, "the pattern does not hold " + str(count) + " values");
    const int level = MacroArg16(call, 4);
    if (level < 0 || level > 100)
        return Refuse(command, kBad, "the matching level " + str(level) + " is not 0-100");
    std::vector<double> pattern(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        float v = 0;
        // Each value is copied out bytewise, so the block need not be aligned for float.
        std::memcpy(&v, values + i, sizeof v);
        // One infinite or undefined value would spoil every sum it enters, so the whole command is
        // refused and names the value by its index from 0.
        if (!std::isfinite(v))
            return Refuse(command, kBad, "the pattern value " + str(i) + " is not a number");
        pattern[static_cast<size_t>(i)] = v;
    }
    std::unique_ptr<EdgeDetector> d = detectorOf(call, kPatternMatch);
    d->styleOrLevel = level;
    d->pattern = std::move(pattern);
    addDetector(task, std::move(d));
    return 0;
}

// Selects a detector by name. A name that no detector has changes nothing and still returns 0, so
// a macro cannot learn from the result whether the name was found.
LONG vtclpr32::serveVtClprSelectEdge(const MacroCall& call)
{
    const char* name = MacroArgInText(call, 0);
    if (!hasText(name))
        return Refuse("VtClprSelectEdge", kBad, "no detector name is given");
    CaliperTask& task = taskOf();
    if (EdgeDetector* d = task.detectorNamed(name))
        SelectDetectorItem(task, d);
    return 0;
}

// Deletes the selected detector. The pointer is looked up in the task's list first, which covers
// no selection as well as a detector that is no longer there.
LONG vtclpr32::serveVtClprDeleteEdge(const MacroCall&)
{
    CaliperTask& task = taskOf();
    if (task.detectorIndex(task.selectedDetector) < 0)
        return Refuse("VtClprDeleteEdge", kBad, "no detector is selected");
    // The measurements that use it go with it (the question is answered
    // yes while a macro runs).
    if (!DeleteSelectedDetector(task, nullptr))
        return Refuse("VtClprDeleteEdge", kBad, "the detector was kept");
    notifyCollector();
    return 0;
}

// Adds a measurement of the kinds 0-4. It refers to its detectors by pointer, so later renaming of
// a detector does not break it, and both must exist when the command runs.
LONG vtclpr32::serveVtClprCreateMeas(const MacroCall& call)
{
    const char* command = "VtClprCreateMeas";
    const int kind = MacroArg16(call, 0);
    const char* from = MacroArgInText(call, 1);
    const char* to = MacroArgInText(call, 2);
    if (!hasText(from))
        return Refuse(command, kBad, "no first detector is named");
    if (kind < kPosX || kind > kDist2)
        return Refuse(command, kBad, "the measurement kind " + str(kind) + " is none of 0-4");
    CaliperTask& task = taskOf();
    const EdgeDetector* first = task.detectorNamed(from);
    if (!first)
        return Refuse(command, kBad, std::string("no detector is named \"") + from + "\"");
    // Stays null for the kinds that use one detector, even when the macro names a second.
    // VtClprDeleteMeas relies on this when it compares.
    const EdgeDetector* second = nullptr;
    if (kind == kDist2) {
        if (!hasText(to))
            return Refuse(command, kBad, "the spacing between two detectors needs the second one named");
        second = task.detectorNamed(to);
        if (!second)
            return Refuse(command, kBad, std::string("no detector is named \"") + to + "\"");
    }
    // Equal measurements are not refused; each call adds one more at the end, and its position is
    // the index the reading commands take.
    task.measurements.push_back({kind, first, second});
    WindowRefreshMeasurements(task, true);
    return 0;
}

// Deletes one measurement by kind and detector names, or clears the list. Kind -1 clears without
// any name; another kind outside 0-4 clears as well, but needs a first name to get that far.
LONG vtclpr32::serveVtClprDeleteMeas(const MacroCall& call)
{
    const char* command = "VtClprDeleteMeas";
    const int kind = MacroArg16(call, 0);
    const char* from = MacroArgInText(call, 1);
    const char* to = MacroArgInText(call, 2);
    if (!activeState(false))
        return Refuse(command, kNoImage, "the image has no samplers");
    CaliperTask& task = taskOf();
    if (kind == -1) {
        task.measurements.clear();
        WindowRefreshMeasurements(task, false);
        return 0;
    }
    if (!hasText(from))
        return Refuse(command, kBad, "no first detector is named");
    if (kind == kDist2 && !hasText(to))
        return Refuse(command, kBad, "the spacing between two detectors needs the second one named");
    if (kind < kPosX || kind > kDist2) {
        task.measurements.clear();
        WindowRefreshMeasurements(task, true);
        return 0;
    }
    // The first match in list order goes, so of two equal measurements one call removes one. The
    // second name counts only where a second detector is set, and a null `to` then matches
    // nothing.
    const auto it = std::find_if(task.measurements.begin(), task.measurements.end(), [&](const CaliperMeasurement& m) {
        return m.kind == kind && m.detector1 && m.detector1->name == from
            && (!m.detector2 || (to && m.detector2->name == to));
    });
    if (it == task.measurements.end())
        return Refuse(command, kBad, "no such measurement of detector \"" + std::string(from) + "\"");
    task.measurements.erase(it);
    WindowRefreshMeasurements(task, true);
    return 0;
}

// Toggles the selected detector's marker at an image point. ToggleMarkerAt does the work and
// returns 0 when there was neither a marker to take nor a sampler to mark.
LONG vtclpr32::serveVtClprToggleMarker(const MacroCall& call)
{
    const char* command = "VtClprToggleMarker";
    CaliperTask& task = taskOf();
    const CommandScope scope(task);
    const int x = MacroArg16(call, 0);
    const int y = MacroArg16(call, 1);
    if (ToggleMarkerAt(task, {x, y}) == 0)
        return Refuse(command, kNoImage,
            "no marker is at (" + str(x) + ", " + str(y) + ") and no sampler to mark with the selected detector");
    return 0;
}

namespace {

// Separates the codes that act on the selected detector from the options of the task; VtClprSet
// and VtClprGet both branch on it.
bool detectorCode(int code)
{
    return code >= kDetColor && code <= kDetSens;
}

// Maps an option code to the task's field. Set and Get share the mapping, so a code reads the
// field it writes. Null means that the code is no option.
int* optionField(CaliperTask& t, int code)
{
    switch (code) {
    case kAutoRefresh:
        return &t.autoRefresh;
    case kOptSmoothing:
        return &t.smoothing;
    case kOptThickness:
        return &t.thickness;
    case kOptApplyICal:
        return &t.applyICal;
    case kOptApplySCal:
        return &t.applySCal;
    case kOptAutoScale:
        return &t.autoScale;
    case kOptShowLabel:
        return &t.showLabel;
    case kOptShowNumber:
        return &t.showNumber;
    case kOptPrecision:
        return &t.precision;
    case kOptLoadAsTemplate:
        return &t.loadAsTemplate;
    default:
        return nullptr;
    }
}

// The range a macro may give an option: counts the options page offers,
// flags 0 and 1.
void optionRange(int code, long& low, long& high)
{
    switch (code) {
    // A new option that is not a flag needs its own case here, or a macro can set it to 0 and 1
    // only.
    case kOptSmoothing:
        low = 0, high = 51;
        break;
    case kOptThickness:
        low = 1, high = 51;
        break;
    case kOptPrecision:
        low = 0, high = 10;
        break;
    case kAutoRefresh:
        // The range is nearly that of int. The lowest int is left out: as a float, -2147483648
        // passes the first test of wholeIn, and the whole-number test then refuses it.
        low = std::numeric_limits<int>::min() + 1L, high = std::numeric_limits<int>::max();
        break;
    default:
        low = 0, high = 1;
        break;
    }
}

} // namespace

// Sets one numeric attribute from a float. The code decides the target: the current circle's start
// angle, the selected detector, or a task option. Each value is checked against its range before
// it is stored, so a refused one leaves the old value.
LONG vtclpr32::serveVtClprSet(const MacroCall& call)
{
    const char* command = "VtClprSet";
    const int code = MacroArg16(call, 0);
    const float value = MacroArgSingle(call, 1);
    CaliperTask& task = taskOf();
    if (code < kAutoRefresh || code > kOptLoadAsTemplate)
        return Refuse(command, kUnknown, "the attribute " + str(code) + " is unknown");
    // Builds the refusal of a value in one place; the branches supply the range in words.
    auto bad = [&](const std::string& range) {
        return Refuse(
            command, kBad, "the value " + std::to_string(value) + " of attribute " + str(code) + " is not " + range);
    };
    if (code == kCircleOrigin) {
        CaliperImageState* state = activeState(false);
        Sampler* sampler = state ? state->current() : nullptr;
        if (!sampler || !sampler->isCircle())
            return Refuse(command, kBad, "the current sampler is no circle");
        if (!std::isfinite(value))
            return bad("a number of degrees");
        // An unchanged angle spares the arrow from being placed again. The angle takes any finite
        // number and is not brought into one turn.
        if (sampler->startAngle != value) {
            sampler->startAngle = value;
            PlaceArrow(*sampler);
        }
    } else if (detectorCode(code)) {
        EdgeDetector* d = task.selectedDetector;
        if (task.detectorIndex(d) < 0)
            return Refuse(command, kBad, "no detector is selected");
        int v = 0;
        switch (code) {
        case kDetColor:
            if (!wholeIn(value, 0, 0xFFFFFF, v))
                return bad("a colour 0-16777215");
            // Every whole number up to 16777215 is exact in a float, so a colour passes through
            // the macro argument without loss.
            d->color = static_cast<uint32_t>(v);
            break;
        case kDetOffset:
            if (!wholeIn(value, -32768, 32767, v))
                return bad("an offset -32768-32767");
            d->offset = v;
            break;
        case kDetStyle:
        case kDetThreshold:
            // Both codes write the same field, and the kind of the detector, not the code, picks
            // the range: 50 is a level for a pattern detector but refused as a style.
            if (d->isPattern() ? !wholeIn(value, 0, 100, v) : !wholeIn(value, kPeak, kFalling, v))
                return bad(d->isPattern() ? "a matching level 0-100" : "a style 0-3");
            d->styleOrLevel = v;
            break;
        default:
            if (!wholeIn(value, -1000000, 1000000, v))
                return bad("a sensitivity -1000000-1000000");
            d->sensitivity = v;
            break;
        }
    } else if (int* field = optionField(task, code)) {
        long low = 0, high = 0;
        optionRange(code, low, high);
        int v = 0;
        if (!wholeIn(value, low, high, v))
            return bad(std::to_string(low) + "-" + std::to_string(high));
        *field = v;
        // An open options page shows these values, so it is brought up to date with the field.
        if (code != kAutoRefresh)
            if (OptionsPage* page = OptionsPageOf(task))
                page->ShowOptions();
    } else {
        return Refuse(command, kUnknown, "the attribute " + str(code) + " is unknown");
    }
    // The switch is read after the assignment, so turning the automatic refresh on refreshes at
    // once and turning it off does not. The template choice affects a later loading of settings,
    // not the present results.
    if (task.autoRefresh && code != kOptLoadAsTemplate)
        WindowRefreshAll(task, false);
    return 0;
}

// Reads the attributes VtClprSet writes, as one float. The variable is checked first, and a
// refusal leaves its content untouched.
LONG vtclpr32::serveVtClprGet(const MacroCall& call)
{
    const char* command = "VtClprGet";
    const int code = MacroArg16(call, 0);
    void* out = output(call, 1, sizeof(float));
    if (!out)
        return Refuse(command, kBad, "no output variable is given");
    CaliperTask& task = taskOf();
    float value = 0;
    if (code == kCircleOrigin) {
        CaliperImageState* state = activeState(false);
        Sampler* sampler = state ? state->current() : nullptr;
        if (!sampler)
            return 0; // left as it was
        // Read from any current sampler, while VtClprSet accepts the code for circles alone.
        value = static_cast<float>(sampler->startAngle);
    } else if (detectorCode(code)) {
        const EdgeDetector* d = task.selectedDetector;
        if (task.detectorIndex(d) < 0)
            return Refuse(command, kMissing, "no detector is selected");
        // The last branch serves style and level alike, because both live in styleOrLevel.
        value = code == kDetColor ? static_cast<float>(d->color)
            : code == kDetOffset  ? static_cast<float>(d->offset)
            : code == kDetSens    ? static_cast<float>(d->sensitivity)
                                  : static_cast<float>(d->styleOrLevel);
    } else if (const int* field = optionField(task, code)) {
        value = static_cast<float>(*field);
    } else {
        return Refuse(command, kUnknown, "the attribute " + str(code) + " is unknown");
    }
    // memcpy stores the four bytes whatever the alignment of the macro's variable.
    std::memcpy(out, &value, sizeof value);
    return 0;
}

// Changes the name or the label of the selected detector. The text, the code, the selection and
// the rule for a new name or label are checked before the detector is changed.
LONG vtclpr32::serveVtClprSetStr(const MacroCall& call)
{
    const char* command = "VtClprSetStr";
    const int code = MacroArg16(call, 0);
    const char* text = MacroArgInText(call, 1);
    if (!hasText(text))
        return Refuse(command, kBad, "no text is given");
    if (code != kDetName && code != kDetLabel)
        return Refuse(command, kBad, "the attribute " + str(code) + " is neither 301 (name) nor 302 (label)");
    CaliperTask& task = taskOf();
    EdgeDetector* d = task.selectedDetector;
    if (task.detectorIndex(d) < 0)
        return Refuse(command, kMissing, "no detector is selected");
    if (code == kDetName) {
        // The detector itself goes along as the third argument, where the creating commands pass
        // null because their detector does not exist yet.
        if (!IsDetectorNameFree(task, text, d))
            return Refuse(command, kBad, std::string("a detector is already named \"") + text + "\"");
        d->name = text;
    } else {
        if (std::strlen(text) > 1)
            return Refuse(command, kBad, std::string("the label \"") + text + "\" is not one letter");
        d->label = text;
    }
    // The list shows name and label as text, so its item is replaced after the change.
    ReplaceDetectorItem(task, *d);
    task.refreshAll(false);
    return 0;
}

// Writes name or label into the macro's text. putText refuses instead of cutting the text short,
// so the variable holds the whole text or what it held before.
LONG vtclpr32::serveVtClprGetStr(const MacroCall& call)
{
    const char* command = "VtClprGetStr";
    const int code = MacroArg16(call, 0);
    if (!MacroArgInText(call, 1))
        return Refuse(command, kBad, "no output text is given");
    if (code != kDetName && code != kDetLabel)
        return Refuse(command, kBad, "the attribute " + str(code) + " is neither 301 (name) nor 302 (label)");
    CaliperTask& task = taskOf();
    const EdgeDetector* d = task.selectedDetector;
    if (task.detectorIndex(d) < 0)
        return Refuse(command, kMissing, "no detector is selected");
    if (!putText(call, 1, code == kDetName ? d->name : d->label))
        return Refuse(command, kBad, "the output text is too short");
    return 0;
}

// Argument 1 picks the direction: 0 loads the file and anything else saves to it.
LONG vtclpr32::serveVtClprSettings(const MacroCall& call)
{
    const char* command = "VtClprSettings";
    const char* file = MacroArgInText(call, 0);
    const bool save = MacroArg16(call, 1) != 0;
    if (!hasText(file))
        return Refuse(command, kBad, "no settings file is named");
    return save ? SaveCaliperSettings(taskOf(), file, command) : LoadCaliperSettings(taskOf(), file, command);
}

LONG clpr::SaveCaliperSettings(CaliperTask& task, const std::string& file, const char* command)
{
    std::string error;
    // The contents are gathered completely in memory first, and WriteSettingsFile turns them into
    // a file in one step.
    CaliperSettingsFile out;
    // The measurements name their detectors by their list texts, and the
    // active image's samplers go with their edges.
    StoreTaskInFile(task, out);
    if (CaliperImageState* state = activeState(false)) {
        // Set whenever the active image has a state, even one with no samplers; without a state
        // the file holds the task's part alone.
        out.withImage = true;
        for (const auto& s : state->samplers)
            out.samplers.push_back({s->shape, s->name, VerticesOf(*s), s->startAngle, s->edges});
    }
    if (!WriteSettingsFile(file, out, error))
        return Refuse(command, kBad, file + ": " + error);
    return 0;
}

LONG clpr::LoadCaliperSettings(CaliperTask& task, const std::string& file, const char* command)
{
    std::string error;
    CaliperSettingsFile in;
    // Read into a separate record first, so a file that cannot be read leaves the task as it was.
    if (!ReadSettingsFile(file, in, error))
        return Refuse(command, kBad, file + ": " + error);
    // The stored options only: the spatial calibration switch, the
    // template choice and the automatic refresh stay the user's.
    task.selectedDetector = nullptr;
    TakeTaskFromFile(in, task);
    // A measurement names its detectors by their list texts; files that
    // hold only the name are read too.  One without its first detector
    // is dropped.
    for (size_t i = 0; i < task.measurements.size() && i < in.measurements.size(); ++i) {
        CaliperMeasurement& m = task.measurements[i];
        const MeasurementRecord& r = in.measurements[i];
        // The record's text is tried as a plain name only where the first reading found no
        // detector.
        if (!m.detector1 && !r.detector1.empty())
            m.detector1 = task.detectorNamed(r.detector1);
        if (!m.detector2 && !r.detector2.empty())
            m.detector2 = task.detectorNamed(r.detector2);
        if (m.kind != kDist2)
            m.detector2 = nullptr;
    }
    std::erase_if(task.measurements, [](const CaliperMeasurement& m) { return m.detector1 == nullptr; });
    // The image's samplers are replaced only when the file brings some and the template choice is
    // off; otherwise they stay.
    if (!task.loadAsTemplate && !in.samplers.empty()) {
        CaliperImageState* state = activeState(true);
        CkGraphOverlay* overlay = state ? task.overlayOf(*state, activeWindow(), true) : nullptr;
        if (!overlay)
            return Refuse(command, kNoImage, "the image has no caliper overlay for the file's samplers");
        // Ends because each removal takes the last sampler off the list. The old ones must go
        // first, or their names would block equal names from the file.
        while (!state->samplers.empty())
            removeSampler(*state, *state->samplers.back());
        for (const SamplerRecord& r : in.samplers) {
            const size_t needed = 2;
            // Records with an unknown shape or fewer than two vertices are passed over, and of two
            // with the same name the first one wins.
            if (TypeOfShape(r.shape) < 0 || r.vertices.size() < needed || nameUsed(*state, r.name))
                continue;
            // The outline is made anew from shape, vertices and angle. The edges stored in the
            // file are not handed on here.
            makeSampler(*state, *overlay, r.shape, r.vertices, r.name, r.startAngle);
        }
    }
    WindowRefreshAll(task, false);
    WindowRebuildAll(task);
    if (OptionsPage* page = OptionsPageOf(task))
        page->ShowOptions();
    // Detectors, measurements and samplers may all have changed, so the collector is told once at
    // the end.
    notifyCollector();
    return 0;
}

namespace {

// The text of a number with the task's decimals.
std::string number(double value, int precision)
{
    char text[64];
    // Precision is held to 0-10 decimals: with 2, 3.14159 becomes 3.14. snprintf stays within the
    // 64 bytes and cuts a longer number short.
    std::snprintf(text, sizeof text, "%.*f", std::clamp(precision, 0, 10), value);
    return text;
}

// The profile of the current sampler, or the measurement table, as lines
// of tab-separated text.
std::string outputText(CaliperTask& task, bool measurements)
{
    std::string text;
    CaliperImageState* state = activeState(false);
    Sampler* sampler = state ? state->current() : nullptr;
    if (!sampler)
        return text;
    if (!measurements) {
        // Bounded by both the count and the profile's real length, since the two are separate
        // fields. A line holds position and value: with a step of 0.5, entry 3 stands at 1.5.
        for (int i = 0; i < sampler->count && i < static_cast<int>(sampler->profile.size()); ++i)
            text += number(i * sampler->step, task.precision) + "\t"
                + number(sampler->profile[static_cast<size_t>(i)], task.precision) + "\n";
        return text;
    }
    for (const CaliperMeasurement& m : task.measurements) {
        text += MeasurementTitle(m);
        // The values follow the title on the same line, each after a tab. A measurement without
        // values keeps a line with its title.
        for (double v : MeasurementValues(m, *sampler, task))
            text += "\t" + number(v, task.precision);
        text += "\n";
    }
    return text;
}

} // namespace

// Writes the profile or the measurements to a file. The output page takes the whole job when it
// exists; otherwise outputText supplies the text, and flags that ask for more than a file are
// refused.
LONG vtclpr32::serveVtClprSave(const MacroCall& call)
{
    const char* command = "VtClprSave";
    const char* file = MacroArgInText(call, 0);
    const int flags = static_cast<uint16_t>(MacroArg16(call, 1));
    // With the window, the output page writes what its grids and chart show.
    if (OutputPage* page = OutputPageOf(taskOf()))
        return page->Output(flags, file ? file : "");
    if (flags & (16 | 4096 | 16384))
        return Refuse(command, kBad, "only a file can take the output while the caliper has no window");
    if (!hasText(file))
        return Refuse(command, kBad, "no output file is named");
    // Flag 8 chooses the measurement table; without it the current sampler's profile is written.
    const std::string text = outputText(taskOf(), (flags & 8) != 0);
    // Appending writes the old text and the new one into a new file that
    // replaces the old one only when whole.
    std::string old;
    if (flags & 1) {
        // A file that cannot be opened leaves `old` empty, so appending to a file that does not
        // exist yet starts a new one.
        std::ifstream in(file, std::ios::binary);
        if (in) {
            old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad())
                return Refuse(command, kBad, std::string(file) + ": cannot be read to append to it");
        }
    }
    vtbase::SafeFile out;
    if (const int err = out.open(file))
        return Refuse(command, kBad, std::string(file) + ": cannot be written (" + std::strerror(err) + ")");
    out.write(old.data(), old.size());
    out.write(text.data(), text.size());
    // The commit can fail even when open succeeded, so its result is reported too; without a
    // commit the output is not finished.
    if (const int err = out.commit())
        return Refuse(command, kBad, std::string(file) + ": cannot be written (" + std::strerror(err) + ")");
    return 0;
}

// Reads from the tables on the measurement page, so it needs the window. Bit 0x800 of `what`
// chooses the statistics table, and the rest asks for rows, columns or a cell.
LONG vtclpr32::serveVtClprGetData(const MacroCall& call)
{
    const char* command = "VtClprGetData";
    if (!MacroArgInText(call, 3))
        return Refuse(command, kBad, "no output text is given");
    const int what = static_cast<uint16_t>(MacroArg16(call, 0));
    const bool statistics = (what & 0x800) != 0;
    if (MeasurementPage* page = MeasurementPageOf(taskOf())) {
        std::string text;
        const int row = MacroArg16(call, 1);
        const int column = MacroArg16(call, 2);
        // GridData judges the request and returns a code. Here each code is put into words, and
        // `text` is used only for result 0.
        const LONG result = page->GridData(what, row, column, text);
        switch (result) {
        case 0:
            if (!putText(call, 3, text))
                return Refuse(command, kBad, "the output text is too short");
            return 0;
        case kMissing:
            return Refuse(command, kMissing,
                std::string("the caliper window has no ") + (statistics ? "statistics" : "measurement") + " table");
        case kBad:
            return Refuse(command, kBad,
                "the " + std::string(statistics ? "statistics" : "measurement") + " table has no cell (" + str(row)
                    + ", " + str(column) + ")");
        default:
            // The table bit is taken out of the message: 0x805 is reported as 5, the part that was
            // wrong.
            return Refuse(
                command, result, "what " + str(what & ~0x800) + " is none of 1 (rows), 2 (columns) and 3 (a cell)");
        }
    }
    return Refuse(command, kMissing,
        std::string("the ") + (statistics ? "statistics" : "measurement")
            + " table is shown only in the caliper window");
}

// Answers whole-number questions about the active image. Codes 401 and 402 take a sampler index,
// 404 a measurement index, and 400, 403 and 450 ignore the index.
LONG vtclpr32::serveVtClprGetIntEx(const MacroCall& call)
{
    const char* command = "VtClprGetIntEx";
    const int code = MacroArg16(call, 0);
    const int index = MacroArg16(call, 1);
    void* out = output(call, 2, sizeof(int16_t));
    if (!out)
        return Refuse(command, kBad, "no output variable is given");
    CaliperImageState* state = activeState(false);
    // The number of samplers has an answer without a state, namely 0. For the other codes the
    // state is known to exist from here on, so the cases below follow it untested.
    if (!state && code != 400)
        return Refuse(command, kMissing, "the image has no samplers");
    CaliperTask& task = taskOf();
    int value = 0;
    // The sampler index is checked once for all codes that are not listed, so an unknown code with
    // a wrong index is refused for the index.
    if (code != 400 && code != 403 && code != 404 && code != 450 && samplerIndex(*state, index) < 0)
        return Refuse(command, kBad, "there is no sampler " + str(index));
    switch (code) {
    case 400:
        value = state ? static_cast<int>(state->samplers.size()) : 0;
        break;
    case 401:
        value = state->samplers[static_cast<size_t>(index)]->serial;
        break;
    case 402:
        value = state->samplers[static_cast<size_t>(index)]->count;
        break;
    case 403:
        value = static_cast<int>(task.measurements.size());
        break;
    case 404: {
        if (index < 0 || index >= static_cast<int>(task.measurements.size()))
            return Refuse(command, kBad, "there is no measurement " + str(index));
        const Sampler* sampler = state->current();
        // The number of values is worked out from the present edges and not stored; without a
        // current sampler it is 0. A macro can size its array by it before VtClprGetDataEx.
        value = sampler
            ? static_cast<int>(MeasurementValues(task.measurements[static_cast<size_t>(index)], *sampler, task).size())
            : 0;
        break;
    }
    case 450:
        // Gives the position of the current sampler in the list, the same numbering that
        // VtClprSetIntEx takes for this code.
        value = state->currentIndex();
        break;
    default:
        return Refuse(command, kBad, "the attribute " + str(code) + " is none of 400-404 and 450");
    }
    return answer16(out, value);
}

// Gives a sampler's name by its index. Variable, sampler and code are checked in that order, and
// putText refuses a variable that is too short.
LONG vtclpr32::serveVtClprGetStrEx(const MacroCall& call)
{
    const char* command = "VtClprGetStrEx";
    const int code = MacroArg16(call, 0);
    const int index = MacroArg16(call, 1);
    if (!MacroArgInText(call, 2))
        return Refuse(command, kBad, "no output text is given");
    LONG refused = 0;
    const Sampler* sampler = samplerAt(command, index, refused);
    if (!sampler)
        return refused;
    if (code != 500)
        return Refuse(command, kBad, "the attribute " + str(code) + " is not 500");
    if (!putText(call, 2, sampler->name))
        return Refuse(command, kBad, "the output text is too short");
    return 0;
}

// Copies a sampler's profile into a float array. The room needed is known only once the sampler is
// found, so the output is checked twice: first for being there, then for its size.
LONG vtclpr32::serveVtClprGetSngEx(const MacroCall& call)
{
    const char* command = "VtClprGetSngEx";
    const int code = MacroArg16(call, 0);
    const int index = MacroArg16(call, 1);
    // The profile's length is the room the output needs.
    const auto [given, sampler, refused] = askSampler(command, call, index, 2, 0);
    if (!sampler)
        return refused;
    if (code != 600)
        return Refuse(command, kBad, "the attribute " + str(code) + " is not 600");
    // The smaller of count and stored length, with a negative count taken as 0 before the cast. A
    // profile of 0 values returns 0 and leaves the output as it was.
    const size_t n = std::min(sampler->profile.size(), static_cast<size_t>(std::max(sampler->count, 0)));
    if (n == 0)
        return 0;
    void* out = output(call, 2, n * sizeof(float));
    if (!out)
        return Refuse(command, kBad, "the output does not hold the " + std::to_string(n) + " profile values");
    // The values are turned into floats in a buffer of their own and then copied in one piece, so
    // the macro's array needs no alignment.
    std::vector<float> values(sampler->profile.begin(), sampler->profile.begin() + static_cast<std::ptrdiff_t>(n));
    std::memcpy(out, values.data(), n * sizeof(float));
    return 0;
}

// Answers whole-number questions about detectors as one sampler holds them: how many, the kind of
// one, or the number of its edges.
LONG vtclpr32::serveVtClprDetGetInt(const MacroCall& call)
{
    const char* command = "VtClprDetGetInt";
    const int code = MacroArg16(call, 0);
    const int index = MacroArg16(call, 1);
    const int detector = MacroArg16(call, 2);
    // The binding is not const because detectorEdges writes its own refusal into `refused` further
    // down.
    auto [out, sampler, refused] = askSampler(command, call, index, 3, sizeof(int16_t));
    if (!sampler)
        return refused;
    // Answered before the detector argument is looked at, so a macro may ask for the number
    // without naming a valid detector.
    if (code == 700)
        return answer16(out, static_cast<int>(sampler->detectors.size()));
    if (code != 701 && code != 702)
        return Refuse(command, kBad, "the attribute " + str(code) + " is none of 700-702");
    const EdgeList* edges = detectorEdges(command, *sampler, detector, refused);
    if (!edges)
        return refused;
    if (code == 702)
        return answer16(out, static_cast<int>(edges->size()));
    const auto d = static_cast<size_t>(detector);
    // Kinds and edges sit in two lists of the sampler. detectorEdges has checked the edge lists,
    // so the list of detectors needs a check of its own.
    if (d >= sampler->detectors.size())
        return Refuse(command, kBad, "the sampler has no copy of detector " + str(detector));
    return answer16(out, sampler->detectors[d].kind);
}

// Gives one coordinate of one edge. The way leads from sampler to detector to edge, and each index
// is checked against the list found by the step before.
LONG vtclpr32::serveVtClprDetGetSng(const MacroCall& call)
{
    const char* command = "VtClprDetGetSng";
    const int code = MacroArg16(call, 0);
    const int index = MacroArg16(call, 1);
    const int detector = MacroArg16(call, 2);
    const int edge = MacroArg16(call, 3);
    auto [out, sampler, refused] = askSampler(command, call, index, 4, sizeof(float));
    if (!sampler)
        return refused;
    const EdgeList* list = detectorEdges(command, *sampler, detector, refused);
    if (!list)
        return refused;
    if (edge < 0 || edge >= static_cast<int>(list->size()))
        return Refuse(command, kBad, "the detector has no edge " + str(edge) + " on the sampler");
    if (code != 800 && code != 801)
        return Refuse(command, kBad, "the attribute " + str(code) + " is neither 800 (x) nor 801 (y)");
    // An edge is stored as a place along the sampler, and PointAt turns it into a point; x and y
    // therefore take two calls with the codes 800 and 801.
    const PointF at = PointAt(*sampler, (*list)[static_cast<size_t>(edge)]);
    const float value = code == 800 ? at.x : at.y;
    std::memcpy(out, &value, sizeof value);
    return 0;
}

// Copies the values of one measurement on the current sampler into a float array of a given
// capacity. Without a current sampler there are none, and the command returns 0 with the output
// untouched.
LONG vtclpr32::serveVtClprGetDataEx(const MacroCall& call)
{
    const char* command = "VtClprGetDataEx";
    const int index = MacroArg16(call, 0);
    const int capacity = MacroArg16(call, 1);
    // The variable is tested here because output is not called when there is nothing to copy.
    if (!call.request || call.request->argCount < 3 || !call.request->values[2])
        return Refuse(command, kBad, "no output variable is given");
    if (capacity < 0)
        return Refuse(command, kBad, "the capacity " + str(capacity) + " is negative");
    CaliperImageState* state = activeState(false);
    if (!state)
        return Refuse(command, kMissing, "the image has no samplers");
    CaliperTask& task = taskOf();
    if (index < 0 || index >= static_cast<int>(task.measurements.size()))
        return Refuse(command, kBad, "there is no measurement " + str(index));
    const Sampler* sampler = state->current();
    const std::vector<double> values = sampler
        ? MeasurementValues(task.measurements[static_cast<size_t>(index)], *sampler, task)
        : std::vector<double> {};
    // The values that fit are copied even when not all do: with 10 values and a capacity of 4,
    // four are written and the command then returns kTooSmall.
    const size_t n = std::min(values.size(), static_cast<size_t>(capacity));
    if (n > 0) {
        // The room is checked for the values really written, not for the stated capacity, so a
        // generous capacity with few values passes.
        void* out = output(call, 2, n * sizeof(float));
        if (!out)
            return Refuse(command, kBad, "the output does not hold " + str(capacity) + " values");
        const std::vector<float> floats(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
        std::memcpy(out, floats.data(), n * sizeof(float));
    }
    if (n < values.size())
        return Refuse(command, kTooSmall,
            "the measurement has " + std::to_string(values.size()) + " values, the output holds " + str(capacity));
    return 0;
}

// Makes a sampler current by its index in the list; VtClprSelectSampler does the same by serial.
LONG vtclpr32::serveVtClprSetIntEx(const MacroCall& call)
{
    const char* command = "VtClprSetIntEx";
    CaliperTask& task = taskOf();
    const CommandScope scope(task);
    const int code = MacroArg16(call, 0);
    const int index = MacroArg16(call, 1);
    CaliperImageState* state = activeState(false);
    if (!state)
        return Refuse(command, kMissing, "the image has no samplers");
    if (code != 450)
        return Refuse(command, kBad, "the attribute " + str(code) + " is not 450");
    if (samplerIndex(*state, index) < 0)
        return Refuse(command, kBad, "there is no sampler " + str(index));
    Sampler& sampler = *state->samplers[static_cast<size_t>(index)];
    state->selectedObject = sampler.outline;
    if (state->overlay)
        state->overlay->Select(sampler.outline, FALSE);
    // Set once more after the overlay's Select, so that the chosen outline stands as the selected
    // object when the windows refresh.
    state->selectedObject = sampler.outline;
    WindowRefreshAll(task, true);
    // The selection tool is chosen when another one is active or when there is no overlay to ask;
    // a selection tool already active is left alone.
    if (!state->overlay || !CkGraphOverlay::IsToolSelected_Selection(state->overlay->GetToolbarID()))
        ChooseTool(task, state->overlay, kToolSelect);
    return 0;
}

// Switches the drawing tool by its macro number. The marker tool also needs a selected detector,
// which is tested before the tool changes.
LONG vtclpr32::serveVtClprTool(const MacroCall& call)
{
    const char* command = "VtClprTool";
    // The tools by their macro numbers 0-6.
    constexpr int kTools[] = {-1, kToolSelect, kToolLine, kToolCwCircle, kToolCcwCircle, kToolPolyline, kToolMarker};
    const int tool = MacroArg16(call, 0);
    if (tool < 0 || tool > 6)
        return Refuse(command, kBad, "the tool " + str(tool) + " is none of 0-6");
    CaliperTask& task = taskOf();
    const CommandScope scope(task);
    // These tools draw no new sampler, so they do not give the image a state. Numbers 2-5 draw one
    // and need the state made.
    const bool lookOnly = tool == 0 || tool == 1 || tool == 6;
    CaliperImageState* state = activeState(!lookOnly);
    if (!state) {
        // Putting the tool away is possible without a state or overlay; the selection and marker
        // tools are refused then.
        if (tool == 0) {
            ChooseTool(task, nullptr, -1);
            return 0;
        }
        return Refuse(command, kMissing, "the image has no samplers");
    }
    CkGraphOverlay* overlay = task.overlayOf(*state, activeWindow(), true);
    if (!overlay)
        return Refuse(command, kNoMemory, "the image has no caliper overlay");
    if (tool == 6 && task.detectorIndex(task.selectedDetector) < 0)
        return Refuse(command, kNoImage, "the marker tool needs a selected detector");
    ChooseTool(task, overlay, kTools[tool]);
    return 0;
}
