// Scopes of the frame property editors, their target frames, the dimension
// analysis of plain sequences and the recording of property edits.
#include "model/frame_scope.h"
#include "model/state.h"

#include "model/frame_edit.h"
#include "model/imagewin.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/strings_app.h"
#include "model/toolevent.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtproto/toolproto.h"
#include "vtutil/basicstr.h"
#include "vtutil/timeprint.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

namespace {

// Finds the frames of an image that a property edit reaches, writes the value to them and turns
// the edit into macro statements. An edit runs from scope to target list to write, then to
// recording and announcing, with ApplyFrameProperty as the whole path for the active window.
// Questions about image sets go through a hook, while plain sequences are analysed from the tags
// of their own frames. The context returned here is shared by all of this: it holds the set
// manager hook, the page refresh hook and the time points of the last analysis. A hook has to be
// installed before calls that depend on it; until then set queries fail and page refreshes do
// nothing.
FrameScopeContext& scope()
{
    return Model().frameScope;
}

// Set manager codes.
constexpr LONG kSmCount = 101;      // counts of (dimension, value) pairs
constexpr LONG kSmFrameAt = 103;    // the frame at a location
constexpr LONG kSmSetOfDoc = 105;   // the set of a document's frame
constexpr LONG kSmLocation = 122;   // the current location of the set
constexpr LONG kOpenDimension = -2; // a dimension left open in a query
constexpr int kDimensions = 5;      // channel, Z, scan position, well, time point

// Differences within this part of the step belong to the same stack.
constexpr double kStackTolerance = 0.02;

// One term of a set query, handed to the set manager by address, either alone or as an array with
// one pair for each dimension. The value is a position, or kOpenDimension to leave that dimension
// free.
struct DimensionPair {
    LONG dimension;
    LONG value;
};

// Without an installed hook the answer is -7. Callers take a nonzero result as a failure, so set
// lookups then end as "not in a set" without a separate test for the hook.
LONG askSetManager(LONG setId, LONG code, LONG index, void* input, void* output)
{
    return scope().setManagerGet ? scope().setManagerGet(setId, code, index, input, output) : -7;
}

// The number of positions of one dimension of a set, or nullopt.
std::optional<LONG> setPositions(int setId, LONG dimension)
{
    DimensionPair pair {dimension, kOpenDimension};
    LONG count = 0;
    if (askSetManager(setId, kSmCount, 1, &pair, &count) != 0)
        return std::nullopt;
    return count;
}

// A failed query gives an all-zero range, which reads as off and empty; whatever the call may have
// filled in before failing is dropped.
COR_FRAME_RANGE frameRange(int image)
{
    COR_FRAME_RANGE range {};
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) < 0)
        range = {};
    return range;
}

// A tag of a frame that holds exactly sizeof(T) bytes.
template<typename T> std::optional<T> frameValue(int image, LONG tag, int frame)
{
    // The stored size is checked before the data is read, because the read is given no buffer size
    // and would write past `value` if the tag were longer. A tag of another size therefore counts
    // as missing, as does a negative frame.
    LONG size = 0;
    T value {};
    if (frame < 0 || CorImgGetFrameDataSize(image, tag, frame, &size) < 0 || size != static_cast<LONG>(sizeof value)
        || CorImgGetFrameData(image, tag, frame, &value) < 0)
        return std::nullopt;
    return value;
}

std::optional<double> zOf(int image, int frame)
{
    return frameValue<double>(image, kTagStageZ, frame);
}

// The 8 bytes of a time point, compared as they are.
std::optional<uint64_t> timePointOf(int image, int frame)
{
    return frameValue<uint64_t>(image, kTagTimePoint, frame);
}

// A text tag of at most `limit` characters with its terminating zero.
std::optional<std::string> frameText(int image, LONG tag, int frame, size_t limit)
{
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) < 0 || size <= 0 || static_cast<size_t>(size) > limit + 1)
        return std::nullopt;
    // `size` includes the terminating zero, so a limit of 127 admits 128 bytes. The text is then
    // cut at its first zero; std::string keeps its own zero behind the buffer, so the length is
    // found even when the stored bytes have none.
    std::string text(static_cast<size_t>(size), '\0');
    if (CorImgGetFrameData(image, tag, frame, text.data()) < 0)
        return std::nullopt;
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The next difference continues the stack of `step`: the same sign and
// within 2 % of it (the tiny slack keeps a step of exactly 2 % inside
// despite the rounding of the subtraction).
bool continuesStack(double difference, double step)
{
    // With a step of 0.5 the tolerance is 0.01, so differences from 0.49 to 0.51 continue the
    // stack. A step of 0 is continued by a difference of exactly 0 and nothing else.
    if ((difference > 0) != (step > 0) || (difference < 0) != (step < 0))
        return false;
    return std::fabs(difference - step) <= kStackTolerance * std::fabs(step) * (1 + 1e-9);
}

// The frames of time-point group `group` (from 0), walking from frame 0
// until that group ends or a frame has no time point.
std::vector<int> timeGroupFrames(int image, int group)
{
    // Groups are runs of equal neighbours, not distinct values: time points A A B A form groups 0,
    // 1 and 2, and group 2 is frame 3. A group past the last one, or a negative one, gives an
    // empty list.
    std::vector<int> frames;
    const int n = FrameCountOf(image);
    int index = -1;
    std::optional<uint64_t> previous;
    for (int f = 0; f < n; ++f) {
        const std::optional<uint64_t> t = timePointOf(image, f);
        if (!t)
            break;
        if (!previous || *t != *previous)
            ++index;
        previous = t;
        // Leaving as soon as a later group opens spares reading the tags of the remaining frames.
        if (index > group)
            break;
        if (index == group)
            frames.push_back(f);
    }
    return frames;
}

// The frames of the first group whose time point is that of the current frame.
std::vector<int> currentTimeGroupFrames(int image)
{
    std::vector<int> frames;
    // An active frame without a time point belongs to no group, so the result is empty.
    const std::optional<uint64_t> wanted = timePointOf(image, ActiveFrameOf(image));
    if (!wanted)
        return frames;
    const int n = FrameCountOf(image);
    bool inGroup = false;
    std::optional<uint64_t> previous;
    for (int f = 0; f < n; ++f) {
        const std::optional<uint64_t> t = timePointOf(image, f);
        if (!t)
            break;
        const bool newGroup = !previous || *t != *previous;
        previous = t;
        // The end of the group is tested before its start, so the frame that opens the next group
        // is not added. Because the walk stops here, a later group with the same time point is
        // left out: for A B A with frame 2 active the result is frame 0.
        if (newGroup && inGroup)
            break;
        if (newGroup && *t == *wanted)
            inGroup = true;
        if (inGroup)
            frames.push_back(f);
    }
    return frames;
}

// Stage XY step of the analysis; 0 when it gives no result.
int stageDimension(int image, int n)
{
    // Frames 0 and 1 decide how the sequence is read, so the caller makes sure that there are at
    // least two frames.
    const auto x0 = frameValue<double>(image, kTagStageX, 0);
    const auto y0 = frameValue<double>(image, kTagStageY, 0);
    const auto x1 = frameValue<double>(image, kTagStageX, 1);
    const auto y1 = frameValue<double>(image, kTagStageY, 1);
    if (!x0 || !y0 || !x1 || !y1)
        return 0;
    if (*x1 != *x0 || *y1 != *y0) {
        // Positions near frame 0: within ten calibrated pixel sizes.
        const OPXCAL calibration = OpxCalGetSpatial(image);
        double sizeX = 0, sizeY = 0;
        // The tolerance needs the pixel size of both axes; without a spatial calibration that
        // supplies them the analysis gives 0, meaning no result.
        if (!calibration || OpxCalSpatialAttr(calibration, OPXCAL_SP_PIXEL_SIZE, 0, 0, &sizeX) != 0
            || OpxCalSpatialAttr(calibration, OPXCAL_SP_PIXEL_SIZE, 1, 0, &sizeY) != 0)
            return 0;
        int run = 0;
        for (int f = 0; f < n; ++f) {
            const auto x = frameValue<double>(image, kTagStageX, f);
            const auto y = frameValue<double>(image, kTagStageY, f);
            if (!x || !y || std::fabs(*x - *x0) > 10 * sizeX || std::fabs(*y - *y0) > 10 * sizeY)
                break;
            ++run;
        }
        return run;
    }
    // The stage rested between the first two frames, so the frames at the first position are
    // counted and taken as the number at every position. With 12 frames of which the first 4 share
    // a position, 12 / 4 gives 3 positions. A stage that never moves gives 1, which the caller
    // does not store.
    int run = 0;
    for (int f = 0; f < n; ++f) {
        const auto x = frameValue<double>(image, kTagStageX, f);
        const auto y = frameValue<double>(image, kTagStageY, f);
        if (!x || !y || *x != *x0 || *y != *y0)
            break;
        ++run;
    }
    return run > 0 ? n / run : 0;
}

// Counts the Z stacks of a sequence by following the step between neighbouring frames. Returns 0
// when either of the first two frames has no Z or both have the same, since no first step can then
// be formed. A missing Z further on ends the count but keeps the stacks found so far.
int zStackCount(int image, int n)
{
    const auto z0 = zOf(image, 0);
    const auto z1 = zOf(image, 1);
    if (!z0 || !z1 || *z1 == *z0)
        return 0;
    double step = *z1 - *z0;
    int stacks = 1;
    for (int f = 2; f < n; ++f) {
        // For Z values 0 1 2 0 1 2 the step is 1; at frame 3 the difference is -2, so a second
        // stack opens, its step is taken from frames 3 and 4, and the walk goes on at frame 5. The
        // result is 2.
        const auto before = zOf(image, f - 1);
        const auto z = zOf(image, f);
        if (!before || !z)
            break;
        if (continuesStack(*z - *before, step))
            continue;
        // Frame f opens a new stack; its step comes from f and f + 1.
        ++stacks;
        const auto next = zOf(image, f + 1);
        // A stack opened by the last frame has no second Z to take a step from; it has already
        // been counted, so the walk can end.
        if (!next)
            break;
        step = *next - *z;
        // Frame f + 1 has just defined the step and needs no comparison with it; together with the
        // loop's own increment the walk resumes at f + 2.
        ++f;
    }
    return stacks;
}

// Stores a dimension in the first free slot.
void putDimension(int kind, int count, int* kinds, int* counts)
{
    // With both slots taken the dimension is dropped, so the order of the calls decides which one
    // is reported first and which second.
    for (int i = 0; i < 2; ++i)
        if (kinds[i] == kDimensionNone) {
            kinds[i] = kind;
            counts[i] = count;
            return;
        }
}

// ---- Statements ------------------------------------------------------------

bool activeDocumentScope(int scope)
{
    // These scopes can be named by a selector in a single statement on the active document. The
    // list must agree with ScopeFrameSelector, whose null result for other scopes would otherwise
    // be formatted as a string.
    return scope == kScopeCurrentFrame || scope == kScopeAllFrames || scope == kScopeFrameRange;
}

// One value of a statement, already written as macro text, with the
// constant it goes to.
struct StatementValue {
    // Command and constant point to string literals, so copies of the struct may outlive the
    // function that built them; the text is owned.
    const char* command;
    const char* constant;
    std::string text;
};

// Gives the statement values of one property: one for most kinds, two for a binning, four for a
// rectangle, none for an unknown tag or a null value. `value` must hold the full data of the tag's
// kind, and a text must end in a zero, as no size is passed to check against.
std::vector<StatementValue> statementValues(LONG tag, const void* value)
{
    std::vector<StatementValue> values;
    const char* constant = FramePropertyConstant(tag);
    if (!constant || !value)
        return values;
    switch (FramePropertyKindOf(tag)) {
    case FramePropertyKind::Double: {
        double v = 0;
        // The bytes are copied rather than read through a cast pointer, since `value` carries no
        // promise of alignment or type; the other binary kinds do the same.
        std::memcpy(&v, value, sizeof v);
        values.push_back({"VtDocSetPropDbl", constant, FormatText("%f", v)});
        break;
    }
    case FramePropertyKind::Text:
        values.push_back({"VtDocSetPropStr", constant, KsBasicQuote(static_cast<const char*>(value))});
        break;
    case FramePropertyKind::FileTime: {
        // The replay stores the 8 bytes of the number it is given as the
        // time point: the FILETIME's bytes read as a double, written with
        // every digit so that the same bytes come back.
        double bits = 0;
        std::memcpy(&bits, value, sizeof bits);
        values.push_back({"VtDocSetPropDate", constant, FormatText("%.17g", bits)});
        break;
    }
    case FramePropertyKind::Binning: {
        // X and Y are stored together as two 16-bit numbers under one tag but are separate
        // properties in a macro. The constants are therefore named here, and `constant` serves
        // just as proof that the tag is known.
        int16_t xy[2] = {};
        std::memcpy(xy, value, sizeof xy);
        values.push_back({"VtDocSetPropLong", "DOCPROP_BIN_X", FormatText("%d", xy[0])});
        values.push_back({"VtDocSetPropLong", "DOCPROP_BIN_Y", FormatText("%d", xy[1])});
        break;
    }
    case FramePropertyKind::Rectangle: {
        int32_t ltrb[4] = {};
        std::memcpy(ltrb, value, sizeof ltrb);
        static const char* const kSides[]
            = {"DOCPROP_CAPTRECT_L", "DOCPROP_CAPTRECT_T", "DOCPROP_CAPTRECT_R", "DOCPROP_CAPTRECT_B"};
        for (int i = 0; i < 4; ++i)
            values.push_back({"VtDocSetPropLong", kSides[i], FormatText("%d", ltrb[i])});
        break;
    }
    case FramePropertyKind::None:
        break;
    }
    return values;
}

// The image is marked modified before the broadcast, so a receiver that looks at it finds the new
// state. The tag travels as WPARAM and the view as LPARAM.
void announce(const TargetFrame& target, LONG tag)
{
    if (target.image >= 0)
        CorImgControl(target.image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    BroadcastToolEvent(
        GetMainWindow(), 1, TE_DOC_INFO_CHANGED, static_cast<WPARAM>(tag), reinterpret_cast<LPARAM>(target.view));
}

void refreshPage(HWND view)
{
    if (scope().pageRefresh)
        scope().pageRefresh(view);
}

} // namespace

// ---- Scopes ----------------------------------------------------------------

UINT ScopeTextId(int scope)
{
    switch (scope) {
    case kScopeCurrentFrame:
        return IDS_SCOPE_CURRENT_FRAME;
    case kScopeAllFrames:
        return IDS_SCOPE_ALL_FRAMES;
    case kScopeFrameRange:
        return IDS_SCOPE_FRAME_RANGE;
    case kScopeImageSet:
        return IDS_SCOPE_IMAGE_SET;
    case kScopeZStack:
        return IDS_SCOPE_Z_STACK;
    case kScopeChannel:
        return IDS_SCOPE_CHANNEL;
    case kScopeTimePoint:
        return IDS_SCOPE_TIME_GROUP;
    default:
        return 0;
    }
}

// Collects what a scope list needs: the range, the membership in a set, the message and the scopes
// in the order in which they are offered. An image outside a set is analysed on the way, which
// also replaces the time points that AnalysedTimePoints returns.
ScopeOffer OfferedScopes(int image, int setId)
{
    ScopeOffer offer;
    offer.frames = FrameCountOf(image);
    const COR_FRAME_RANGE range = frameRange(image);
    offer.rangeFirst = range.first;
    offer.rangeCount = range.count;
    offer.rangeOn = range.on != 0;
    // A range over all frames would offer the same frames as the scope for all frames, so it does
    // not count as partial.
    offer.rangePartial = offer.rangeOn && range.count != offer.frames;
    if (setId >= 0) {
        // Being in a set is judged by whether the channel count (dimension 0) can be asked; a set
        // id that the manager does not answer for is treated like no set. Dimension 1 is Z.
        if (const std::optional<LONG> channels = setPositions(setId, 0)) {
            offer.inSet = true;
            offer.channels = static_cast<int>(*channels);
            offer.zPositions = static_cast<int>(setPositions(setId, 1).value_or(0));
            offer.message = IDS_SCOPE_MSG_IN_SET;
        }
    }
    if (!offer.inSet) {
        offer.stacks = AnalyseFrameDimensions(image, 0, nullptr, nullptr, nullptr, nullptr);
        offer.message = offer.stacks != 0 ? IDS_SCOPE_MSG_Z_STACK : IDS_SCOPE_MSG_NOT_IN_SET;
    }
    const int n = offer.frames;
    if (n > 1 && offer.channels > 1)
        offer.scopes.push_back(kScopeChannel);
    // In a set the Z positions decide, elsewhere the number of stacks found. A single stack is not
    // offered: a plain sequence of 10 frames with one stack and no range gets all frames and the
    // current frame.
    if ((offer.inSet ? offer.zPositions : offer.stacks) > 1)
        offer.scopes.push_back(kScopeZStack);
    if (offer.rangePartial)
        offer.scopes.push_back(kScopeFrameRange);
    if (offer.inSet)
        offer.scopes.push_back(kScopeImageSet);
    // Added without a condition, so the list is never empty. The current frame follows just when
    // there is more than one, as it would otherwise mean the same.
    offer.scopes.push_back(kScopeAllFrames);
    if (n > 1)
        offer.scopes.push_back(kScopeCurrentFrame);
    return offer;
}

// ---- Target frames ---------------------------------------------------------

std::vector<int> ScopeFrames(int image, int scope)
{
    // Lists frame indices in ascending order for the scopes that can be answered from the image
    // alone. Scopes without a case here, such as the image set, give an empty list.
    std::vector<int> frames;
    const int n = FrameCountOf(image);
    switch (scope) {
    case kScopeCurrentFrame:
        if (n > 0)
            frames.push_back(ActiveFrameOf(image));
        break;
    case kScopeAllFrames:
        for (int f = 0; f < n; ++f)
            frames.push_back(f);
        break;
    case kScopeFrameRange: {
        // The range is used whether it is on or not.
        const COR_FRAME_RANGE range = frameRange(image);
        // The stored range may reach outside the sequence and is clipped at both ends. With 10
        // frames, first 8 and count 5 give frames 8 and 9; first -2 and count 5 give frames 0 to
        // 2.
        const LONG first = std::max<LONG>(range.first, 0);
        const LONG end = std::min<LONG>(n, range.first + std::max<LONG>(range.count, 0));
        for (LONG f = first; f < end; ++f)
            frames.push_back(static_cast<int>(f));
        break;
    }
    case kScopeZStack:
        frames = FindZStackFrames(image);
        break;
    case kScopeTimePoint:
        frames = currentTimeGroupFrames(image);
        break;
    default:
        // Codes from kScopeTimeGroup upward carry a group index, so kScopeTimeGroup + 2 means the
        // third time group.
        if (scope >= kScopeTimeGroup)
            frames = timeGroupFrames(image, scope - kScopeTimeGroup);
        break;
    }
    return frames;
}

// Fills `list` with the frames of the scope and returns their number. The list is emptied before
// the view is checked, so a caller never sees targets of an earlier call. No view, no record or no
// image gives 0; the image set and channel scopes give kSetScopeNoFrames.
int BuildTargetFramesFor(HWND view, int scope, int setId, TargetFrameList* list)
{
    if (!list)
        return 0;
    list->clear();
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record || record->image < 0)
        return 0;
    const int image = record->image;
    if (scope == kScopeImageSet || scope == kScopeChannel) {
        // The set's current location and the frames matching it with each
        // dimension left open in turn are asked, but no frame is listed.
        LONG location[kDimensions] = {};
        askSetManager(setId, kSmLocation, kDimensions, nullptr, location);
        for (int open = 0; open < kDimensions; ++open) {
            DimensionPair pairs[kDimensions];
            for (int d = 0; d < kDimensions; ++d)
                pairs[d] = {d, d == open ? kOpenDimension : location[d]};
            LONG count = 0;
            askSetManager(setId, kSmCount, kDimensions, pairs, &count);
        }
        return kSetScopeNoFrames;
    }
    // A Z stack in a set is found by the set's locations, so it needs the set id and the document;
    // ScopeFrames knows neither and goes by the stage positions of the image.
    const std::vector<int> frames = scope == kScopeZStack && setId >= 0 ? FindZStackFrames(image, setId, record->docId)
                                                                        : ScopeFrames(image, scope);
    for (int f : frames)
        list->push_back({record->docId, view, image, f});
    return static_cast<int>(list->size());
}

int BuildTargetFrames(int scope, int setId, TargetFrameList* list)
{
    return BuildTargetFramesFor(GetActiveImageWindow(), scope, setId, list);
}

// Finds the Z stack around the active frame. With a set id the set manager supplies the frames;
// otherwise the stack is grown in both directions from the active frame as long as the Z step
// stays constant.
std::vector<int> FindZStackFrames(int image, int setId, uint16_t docId)
{
    std::vector<int> frames;
    if (setId >= 0) {
        LONG location[kDimensions] = {};
        LONG frame = ActiveFrameOf(image);
        if (askSetManager(setId, kSmLocation, docId, &frame, location) != 0)
            return frames;
        const LONG zCount = setPositions(setId, 1).value_or(0);
        // The location of the active frame is kept in all dimensions but Z, which runs through its
        // positions. From location (1, 2, 0, 0, 0) with three Z positions the queries are (1, 0,
        // 0, 0, 0), (1, 1, 0, 0, 0) and (1, 2, 0, 0, 0). Positions without a frame are skipped, so
        // the result is in Z order, not necessarily in frame order.
        for (LONG z = 0; z < zCount; ++z) {
            DimensionPair pairs[kDimensions];
            for (int d = 0; d < kDimensions; ++d)
                pairs[d] = {d, d == 1 ? z : location[d]};
            LONG found = -1;
            if (askSetManager(setId, kSmFrameAt, kDimensions, pairs, &found) == 0 && found >= 0)
                frames.push_back(static_cast<int>(found));
        }
        return frames;
    }
    const int n = FrameCountOf(image);
    const int c = ActiveFrameOf(image);
    const std::optional<double> zc = zOf(image, c);
    if (!zc)
        return frames;
    const std::optional<double> zNext = c + 1 < n ? zOf(image, c + 1) : std::nullopt;
    // Without a Z after it the active frame has no step to compare with and forms the stack alone.
    if (!zNext)
        return {c};
    const double step = *zNext - *zc;
    // Frame c + 1 belongs to the stack because it defines the step. For Z values 0 1 2 0 1 2 with
    // frame 1 active, the walk forward stops at frame 3 and the walk back reaches frame 0, giving
    // frames 0 to 2.
    int last = c + 1;
    for (int f = c + 2; f < n; ++f) {
        const auto z = zOf(image, f);
        // The Z of frame f - 1 is used without a test because it was read successfully one round
        // earlier, or as zNext at the start; a changed start or stride would lose that guarantee.
        if (!z || !continuesStack(*z - *zOf(image, f - 1), step))
            break;
        last = f;
    }
    int first = c;
    for (int f = c - 1; f >= 0; --f) {
        const auto z = zOf(image, f);
        // The difference is taken as later minus earlier, as in the forward walk; reversed, its
        // sign would never match a nonzero step.
        if (!z || !continuesStack(*zOf(image, f + 1) - *z, step))
            break;
        first = f;
    }
    for (int f = first; f <= last; ++f)
        frames.push_back(f);
    return frames;
}

// Finds up to two dimensions of a plain sequence, in the order well, time point, stage position,
// and returns the number of Z stacks, which takes no slot. Any output pointer may be null. The
// kept time points are replaced even when the caller asks for no output.
int AnalyseFrameDimensions(
    int image, int /*unused*/, int* firstKind, int* firstCount, int* secondKind, int* secondCount)
{
    int kinds[2] = {kDimensionNone, kDimensionNone};
    int counts[2] = {0, 0};
    const int n = FrameCountOf(image);
    scope().timePoints.clear();

    // Well labels: distinct consecutive labels until the first comes back.
    bool wells = false;
    if (const auto label0 = frameText(image, kTagSiteLabel, 0, 127)) {
        int count = 1;
        std::string previous = *label0;
        for (int f = 1; f < n; ++f) {
            const auto label = frameText(image, kTagSiteLabel, f, 127);
            if (!label)
                break;
            if (*label != previous) {
                // Coming back to the first label means that the cycle over the wells repeats: A A
                // B B A gives 2.
                if (*label == *label0)
                    break;
                ++count;
            }
            previous = *label;
        }
        putDimension(kDimensionWell, count, kinds, counts);
        // One readable label on frame 0 is enough to rule out the stage analysis below, so wells
        // and stage positions are never both reported and two slots suffice.
        wells = true;
    }

    // Time points: groups of equal time points until the first comes back.
    if (const auto t0 = timePointOf(image, 0)) {
        // Keeps a group's time point as a date for AnalysedTimePoints. It is called once whenever
        // `count` takes a new group, so the vector has as many entries as the dimension has time
        // points.
        const auto keepDate = [](uint64_t bits) {
            FILETIME time {};
            std::memcpy(&time, &bits, sizeof time);
            double date = 0;
            KsFileTimeToDate(time, &date);
            scope().timePoints.push_back(date);
        };
        int count = 1;
        keepDate(*t0);
        uint64_t previous = *t0;
        for (int f = 1; f < n; ++f) {
            const auto t = timePointOf(image, f);
            // The test of `previous` separates a return to the first time point from its opening
            // run: in T0 T0 T1 T1 T0 frame 1 does not end the loop, while frame 4 does, leaving a
            // count of 2.
            if (!t || (*t == *t0 && previous != *t0))
                break;
            if (*t != previous) {
                ++count;
                keepDate(*t);
            }
            previous = *t;
        }
        putDimension(kDimensionTimePoint, count, kinds, counts);
    }

    if (!wells && n > 1) {
        const int positions = stageDimension(image, n);
        if (positions > 1)
            putDimension(kDimensionStageXY, positions, kinds, counts);
    }

    if (firstKind)
        *firstKind = kinds[0];
    if (firstCount)
        *firstCount = counts[0];
    if (secondKind)
        *secondKind = kinds[1];
    if (secondCount)
        *secondCount = counts[1];
    return zStackCount(image, n);
}

// The reference is to the shared vector, which the next analysis of any image clears and refills;
// copy it to keep the values longer.
const std::vector<double>& AnalysedTimePoints()
{
    return scope().timePoints;
}

// Lists the divisors of `count` other than 1 and itself, without duplicates but in the order
// found, not sorted. A prime count, 0 and 1 give an empty list.
std::vector<unsigned long> FrameDivisors(unsigned long count)
{
    // The first 400 primes.
    static const std::vector<unsigned long> primes = [] {
        // Trial division by the primes found so far; once p * p exceeds v no larger divisor can be
        // left to find. The table is built on the first call and then reused.
        std::vector<unsigned long> list;
        for (unsigned long v = 2; list.size() < 400; ++v) {
            bool prime = true;
            for (unsigned long p : list) {
                if (p * p > v)
                    break;
                if (v % p == 0) {
                    prime = false;
                    break;
                }
            }
            if (prime)
                list.push_back(v);
        }
        return list;
    }();
    std::vector<unsigned long> marked;
    for (unsigned long p : primes)
        if (p <= count / 2 && p < count && count % p == 0)
            marked.push_back(p);

    std::vector<unsigned long> found;
    // `seen` keeps a divisor from being listed twice, while `visited` stops a rest from being
    // taken apart again when it is reached in another order, as 12 / 2 / 3 and 12 / 3 / 2 both
    // reach 2.
    std::set<unsigned long> seen;
    std::set<unsigned long> visited;
    const auto add = [&](unsigned long v) {
        if (v > 1 && v < count && seen.insert(v).second)
            found.push_back(v);
    };
    // Dividing `rest` down by the marked primes; `rest` times the product
    // of the primes taken so far is always `count`.
    const auto divide = [&](auto&& self, unsigned long rest) -> void {
        if (!visited.insert(rest).second)
            return;
        for (unsigned long p : marked) {
            if (rest % p != 0)
                continue;
            // For 12 the marked primes are 2 and 3. Rest 12 with prime 2 adds 2 and 6, then rest 6
            // adds 12 / 6 * 2 = 4 and 3; later rounds bring repeats, or 1 and 12, which `add`
            // rejects. The result is 2, 6, 4, 3.
            add(count / rest * p);
            add(rest / p);
            self(self, rest / p);
        }
    };
    if (count > 1)
        divide(divide, count);
    return found;
}

// Counts groups by the same rule as timeGroupFrames, so the valid group indices there run from 0
// to this result minus 1. Both must change together.
int TimePointGroupCount(int image)
{
    const int n = FrameCountOf(image);
    int groups = 0;
    std::optional<uint64_t> previous;
    for (int f = 0; f < n; ++f) {
        const auto t = timePointOf(image, f);
        if (!t)
            break;
        if (!previous || *t != *previous)
            ++groups;
        previous = t;
    }
    return groups;
}

// ---- Frame properties ------------------------------------------------------

FramePropertyKind FramePropertyKindOf(LONG tag)
{
    // The kind fixes how many bytes a value has and how it is written in a macro. A new tag needs
    // an entry here and in FramePropertyConstant; with one of them missing, no statement is
    // produced for it.
    switch (tag) {
    case kTagStageX:
    case kTagStageY:
    case kTagStageZ:
    case kTagEmissionWavelength:
    case kTagNumericalAperture:
    case kTagRefractiveIndex:
    case kTagExcitationWavelength:
    case kTagMagnification:
    case kTagExposure:
    case kTagGain:
    case kTagGamma:
    case kTagOffset:
        return FramePropertyKind::Double;
    case kTagChannelName:
    case kTagSiteLabel:
    case kTagCaptureDriver:
        return FramePropertyKind::Text;
    case kTagTimePoint:
        return FramePropertyKind::FileTime;
    case kTagBinning:
        return FramePropertyKind::Binning;
    case kTagCaptureRect:
        return FramePropertyKind::Rectangle;
    default:
        return FramePropertyKind::None;
    }
}

const char* FramePropertyConstant(LONG tag)
{
    switch (tag) {
    case kTagStageX:
        return "DOCPROP_XPOSITION";
    case kTagStageY:
        return "DOCPROP_YPOSITION";
    case kTagStageZ:
        return "DOCPROP_ZPOSITION";
    case kTagEmissionWavelength:
        return "DOCPROP_EMWAVELENGTH";
    case kTagChannelName:
        return "DOCPROP_CHANNELNAME";
    case kTagNumericalAperture:
        return "DOCPROP_NUMAPERTURE";
    case kTagRefractiveIndex:
        return "DOCPROP_REFINDEX";
    case kTagSiteLabel:
        return "DOCPROP_SITELABEL";
    case kTagExcitationWavelength:
        return "DOCPROP_EXWAVELENGTH";
    case kTagTimePoint:
        return "DOCPROP_TIMEPOINT";
    case kTagMagnification:
        return "DOCPROP_MAGNIFICATION";
    case kTagExposure:
        return "DOCPROP_EXPOSURE";
    case kTagGain:
        return "DOCPROP_GAIN";
    case kTagGamma:
        return "DOCPROP_GAMMA";
    case kTagOffset:
        return "DOCPROP_OFFSET";
    case kTagCaptureDriver:
        return "DOCPROP_CAPTDRIVERNAME";
    // Binning and rectangle have several constants; the first stands for the whole property here,
    // and statementValues names the full list.
    case kTagBinning:
        return "DOCPROP_BIN_X";
    case kTagCaptureRect:
        return "DOCPROP_CAPTRECT_L";
    default:
        return nullptr;
    }
}

const char* ScopeFrameSelector(int scope)
{
    switch (scope) {
    case kScopeCurrentFrame:
        return "DOC_ACTIVEFRAME";
    case kScopeAllFrames:
        return "DOC_ENTIREIMAGE";
    case kScopeFrameRange:
        return "DOC_ACTIVEPORTION";
    default:
        return nullptr;
    }
}

// For the three scopes of the active document one statement per value covers all frames; elsewhere
// each frame gets its own. A binning on three frames thus takes two statements for all frames, but
// six for a Z stack.
std::vector<std::string> FramePropertyStatements(LONG tag, int scope, const void* value, const TargetFrameList& list)
{
    std::vector<std::string> statements;
    if (list.empty())
        return statements;
    const std::vector<StatementValue> values = statementValues(tag, value);
    if (activeDocumentScope(scope)) {
        for (const StatementValue& v : values)
            statements.push_back(FormatText(
                "%s(DOCSEL_ACTIVE, %s, %s, %s)", v.command, v.constant, ScopeFrameSelector(scope), v.text.c_str()));
        return statements;
    }
    // Every other scope names its frames one by one.
    for (const TargetFrame& target : list)
        for (const StatementValue& v : values)
            statements.push_back(
                FormatText("%s(%d, %s, %d, %s)", v.command, target.docId, v.constant, target.frame, v.text.c_str()));
    return statements;
}

// A frame that refuses the value does not stop the others; the result is the number of frames that
// took it, so a caller can compare it with the size of the list.
int WriteFrameProperty(LONG tag, const void* value, LONG size, const TargetFrameList& list)
{
    if (!value || size <= 0)
        return 0;
    int written = 0;
    for (const TargetFrame& target : list)
        if (CorImgSetFrameData(target.image, value, size, tag, target.frame) >= 0)
            ++written;
    return written;
}

void RecordFrameProperty(LONG tag, int scope, const void* value, const TargetFrameList& list, bool record)
{
    if (list.empty())
        return;
    if (activeDocumentScope(scope)) {
        // One announcement is enough, because the list that BuildTargetFramesFor makes for these
        // scopes belongs to a single view.
        announce(list.front(), tag);
        // The finished statement is passed as an argument of "%s", not as the format, since a
        // channel name or site label in it may contain a percent sign.
        if (record)
            for (const std::string& statement : FramePropertyStatements(tag, scope, value, list))
                RecordStatement("%s", statement.c_str());
        refreshPage(list.front().view);
        return;
    }
    std::set<uint16_t> announced;
    for (const TargetFrame& target : list) {
        // A list of just this target yields the statements of this one frame; passing the full
        // list would repeat every frame's statements for each target.
        if (record)
            for (const std::string& statement : FramePropertyStatements(tag, scope, value, {target}))
                RecordStatement("%s", statement.c_str());
        // Statements are needed for every frame, but one announcement and one page refresh per
        // document suffice, made at its first frame.
        if (announced.insert(target.docId).second) {
            announce(target, tag);
            refreshPage(target.view);
        }
    }
}

// Applies a property to the active window's frames and returns how many took it, or 0 when the
// scope yields no targets. The values are written before they are announced, so that windows
// refreshed by the announcement read the new ones.
int ApplyFrameProperty(LONG tag, int scope, int setId, const void* value, LONG size, bool record)
{
    TargetFrameList targets;
    if (BuildTargetFrames(scope, setId, &targets) <= 0)
        return 0;
    const int written = WriteFrameProperty(tag, value, size, targets);
    RecordFrameProperty(tag, scope, value, targets, record);
    return written;
}

// ---- Hooks -----------------------------------------------------------------

void SetSetManagerGet(SetManagerGetProc proc)
{
    scope().setManagerGet = proc;
}

SetManagerGetProc GetSetManagerGet()
{
    return scope().setManagerGet;
}

// Here the set is the unknown, so -1 is passed as its id and the document goes in as the index.
// Any failure, including a missing hook, gives -1, which the other functions take as "no set".
int SetIdOfDocument(uint16_t docId, int frame)
{
    LONG input = frame;
    LONG setId = -1;
    if (askSetManager(-1, kSmSetOfDoc, docId, &input, &setId) != 0)
        return -1;
    return static_cast<int>(setId);
}

// The document's frame 0 stands for the whole document, whichever frame is active. Without an
// active image window the result is -1.
int ActiveSetId()
{
    const HWND view = GetActiveImageWindow();
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    return record ? SetIdOfDocument(record->docId, 0) : -1;
}

// A null `proc` is allowed and turns the refresh off, as refreshPage tests the hook before calling
// it.
void SetPropertyPageRefresh(PropertyPageRefreshProc proc)
{
    scope().pageRefresh = proc;
}
