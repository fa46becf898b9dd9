// Frame editing of sequences: the operations behind the frame commands and
// their macro replays (see frame_edit.h).
#include "model/frame_edit.h"

#include "model/clipboard_image.h"
#include "model/imagewin.h"
#include "model/port.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/strings_app.h"
#include "model/undo.h"

#include "corcnv.h"
#include "corimg.h"
#include "corxfm.h"
#include "vtproto/toolproto.h"
#include "vtutil/errors.h"
#include "vtutil/imageprops.h"
#include "vtutil/settings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr char kPromptSection[] = "Sequencer";
constexpr char kSampleSection[] = "SeqEdit";

// What must match before frames can go from one image into another: the core's type code and the
// frame size in pixels.
struct Geometry {
    LONG type = 0;
    int width = 0;
    int height = 0;
};

// Fills *out from two core queries and answers false when either fails; the type may already be
// written by then, so callers leave *out alone after a false.
bool geometryOf(int image, Geometry* out)
{
    // The core stores the size as two 16-bit words, width first.
    WORD size[2] = {};
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &out->type) < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) < 0)
        return false;
    out->width = size[0];
    out->height = size[1];
    return true;
}

// A failed query gives an all-zero range, which callers read as "range off, no frames" and need
// not test for separately.
COR_FRAME_RANGE rangeOf(int image)
{
    COR_FRAME_RANGE range {};
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) < 0)
        range = COR_FRAME_RANGE {};
    return range;
}

// The frames `first`, `count` as the operations take them (count -1: to the
// last frame); false when they do not lie in the sequence.
bool normaliseRun(int frames, int* first, int* count)
{
    if (*count == -1)
        *count = frames - *first;
    // The end is tested by subtraction, since first + count could overflow for a huge count. Of 10
    // frames, first 7 with count 3 passes and count 4 fails. A first beyond the end, say 12 with
    // count -1, gives count -2 and is refused here too.
    return *first >= 0 && *first<frames&& * count> 0 && *count <= frames - *first;
}

// The image of the frames in a new image of the same type.
int convertFrames(int image, LONG type, int first, int count)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return kFrameEditFailed;
    // The core's result goes back unchanged, so callers test for a negative value rather than for
    // kFrameEditFailed.
    const int copy = CorCnvToTypeEx(area, static_cast<int>(type), first, count, nullptr);
    CorImgCloseArea(area);
    return copy;
}

// An out-of-memory failure frees what was made and says so.
int failOutOfMemory(HWND view, int made)
{
    // -1 stands for "nothing made yet"; otherwise this function takes the image over, and the
    // caller must not free it again.
    if (made >= 0)
        CorImgFree(made);
    ShowFramesOutOfMemory(GetMainWindow() ? GetMainWindow() : view);
    return kFrameEditFailed;
}

// Every frame of `frames` resized to width x height with smoothing,
// collected in order into one image, frame properties kept by index.
int enlargeFrames(int frames, int width, int height)
{
    // The input image stays the caller's, on success and on failure. With no frames the loop never
    // runs and the answer is -1, like a failure.
    const int count = FrameCountOf(frames);
    int collected = -1;
    for (int f = 0; f < count; ++f) {
        CORAREA area = CorImgOpenFrameArea(frames, COR_ACCESS_READ, nullptr, f);
        const int one = area ? CorXfmResize(area, width, height, 1, nullptr) : -1;
        if (area)
            CorImgCloseArea(area);
        if (one < 0) {
            if (collected >= 0)
                CorImgFree(collected);
            return -1;
        }
        KsCopyFrameProperties(one, 0, frames, f);
        if (collected < 0) {
            // The first resized frame becomes the collection itself, so it is not freed; the later
            // ones are appended to it and then freed.
            collected = one;
            continue;
        }
        // Position -1 appends, which keeps the frames in source order.
        const int moved = CorImgCopyFrames(collected, one, 0, 1, -1);
        CorImgFree(one);
        if (moved < 0) {
            CorImgFree(collected);
            return -1;
        }
    }
    return collected;
}

} // namespace

// A failed query counts as 0 frames, and normaliseRun then refuses every run, so the editing
// operations stop before changing anything.
int FrameCountOf(int image)
{
    LONG frames = 0;
    return CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames) < 0 ? 0 : static_cast<int>(frames);
}

int ActiveFrameOf(int image)
{
    LONG frame = 0;
    return CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame) < 0 ? 0 : static_cast<int>(frame);
}

// The run the user works on: the frame range when it is switched on, otherwise the whole sequence.
// rangeCount is filled in even when the range is off.
FrameRun WorkingFrameRun(int image)
{
    FrameRun run;
    run.frames = FrameCountOf(image);
    const COR_FRAME_RANGE range = rangeOf(image);
    run.rangeOn = range.on != 0;
    run.rangeCount = range.count;
    if (run.rangeOn) {
        run.first = range.first;
        run.count = range.count;
    } else {
        run.count = run.frames;
    }
    return run;
}

// Takes the run out of the image and returns it as a new image that the caller owns. The sequence
// is changed from the CorImgCopyFrames call on, so callers do their own copying from the old
// indices first.
int ExtractFrames(HWND view, int count, int image, int first)
{
    const int frames = FrameCountOf(image);
    if (!normaliseRun(frames, &first, &count))
        return kFrameEditFailed;
    Geometry g;
    if (!geometryOf(image, &g))
        return kFrameEditFailed;
    vtutil::WaitCursor wait;
    const int active = ActiveFrameOf(image);
    const int extracted = CorImgCreateEx(g.width, g.height, 0, static_cast<int>(g.type), 0);
    if (extracted < 0)
        return extracted;
    // No other call here removes the run from the sequence: the count read afterwards is taken as
    // the number of frames left.
    if (CorImgCopyFrames(extracted, image, first, count, -1) < 0) {
        CorImgFree(extracted);
        return kFrameEditFailed;
    }
    const int remaining = FrameCountOf(image);
    // The old range may name frames that are gone, so it is replaced by one over all remaining
    // frames, switched on.
    COR_FRAME_RANGE all {0, remaining, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &all);
    int next = active;
    // An active frame inside the run gives way to the frame that moved up into its place. With 10
    // frames and 4 to 6 removed, active 5 becomes 4. With 7 to 9 removed, active 8 becomes 7,
    // which is past the new end, and so 6.
    if (next >= first && next < first + count)
        next = first;
    if (next > remaining - 1)
        next = std::max(0, remaining - 1);
    CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, next, 0, nullptr);
    ViewChanged(view);
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    RefreshSequence(view);
    return extracted;
}

// Answers 0 on success, not the number of frames deleted.
int DeleteFramesOrClose(HWND view, int first, int count)
{
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return kFrameEditNoWindow;
    const int frames = FrameCountOf(record->image);
    if (!normaliseRun(frames, &first, &count))
        return kFrameEditFailed;
    // A window is never left with an empty sequence: deleting every frame closes it instead, and
    // no undo is saved.
    if (count == frames) {
        // As for a cut of every frame: the statement of the deletion closes
        // the window when replayed, the closing records nothing more.
        record->opening = 1;
        CloseView(view);
        return 0;
    }
    const int extracted = ExtractFrames(view, count, record->image, first);
    if (extracted < 0)
        return kFrameEditFailed;
    // The undo takes the extracted frames (and frees them when frame undo
    // is off).
    const std::string text = LoadText(IDS_DELETE_FRAMES);
    SaveFrameUndo(record, 3, extracted, first, count, nullptr, text.c_str());
    return 0;
}

// Returns a new image with the frames, owned by the caller, or a negative code. A cut makes two
// images: the copy for the caller and the extracted frames for the undo.
int CopyFrames(HWND view, int first, int count, bool cut, bool recordStatement)
{
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return kFrameEditNoWindow;
    const int image = record->image;
    const int frames = FrameCountOf(image);
    if (first == -1)
        first = 0;
    if (!normaliseRun(frames, &first, &count))
        return kFrameEditFailed;
    Geometry g;
    if (!geometryOf(image, &g))
        return kFrameEditFailed;
    const auto firstValue = static_cast<unsigned long>(first);

    // normaliseRun lets count equal frames only when first is 0, so this branch takes the whole
    // sequence. The frames go straight into the new image, without a conversion or an undo.
    if (cut && count == frames) {
        const int all = CorImgCreateEx(g.width, g.height, 0, static_cast<int>(g.type), 0);
        if (all < 0)
            return all;
        if (CorImgCopyFrames(all, image, 0, -1, -1) < 0) {
            CorImgFree(all);
            return kFrameEditFailed;
        }
        if (recordStatement)
            RecordStatement("VtWsCutFrames(%lu, -1)", firstValue);
        // A window closing as the consequence of the cut records nothing of
        // its own: the statement above makes it close when replayed.
        record->opening = 1;
        CloseView(view);
        return all;
    }

    int copy = -1;
    {
        vtutil::WaitCursor wait;
        // The copy is finished before a cut touches the sequence, so a failed conversion leaves
        // the window as it was.
        copy = convertFrames(image, g.type, first, count);
        if (copy < 0)
            return copy;
        KsCopyImageProperties(copy, image, TRUE);
        // Must come before ExtractFrames: afterwards index first + i names a different frame, or
        // none.
        for (int i = 0; i < count; ++i)
            KsCopyFrameProperties(copy, i, image, first + i);
    }
    if (cut) {
        const int extracted = ExtractFrames(view, count, image, first);
        if (extracted < 0) {
            CorImgFree(copy);
            return kFrameEditFailed;
        }
        // Recorded after the extraction has succeeded, so a failed cut leaves no statement in the
        // macro.
        if (recordStatement)
            RecordStatement("VtWsCutFrames(%lu, %lu)", firstValue, static_cast<unsigned long>(count));
        const std::string text = LoadText(IDS_CUT_FRAMES);
        SaveFrameUndo(record, 3, extracted, first, count, nullptr, text.c_str());
    } else if (recordStatement) {
        // A copy of everything is recorded with -1 rather than its count, so a replay on a
        // sequence of another length still runs to its last frame.
        if (count == frames)
            RecordStatement("VtWsCopyFrames(%lu, %ld)", firstValue, -1L);
        else
            RecordStatement("VtWsCopyFrames(%lu, %lu)", firstValue, static_cast<unsigned long>(count));
    }
    return copy;
}

// Inserts a converted copy of the source's frames and returns how many. The source stays the
// caller's. Position -1 appends; a position equal to the frame count also lands after the last
// frame.
int InsertFramesFromImage(HWND view, int source, int position)
{
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return kFrameEditNoWindow;
    const int target = record->image;
    Geometry t, s;
    if (source < 0 || !geometryOf(target, &t) || !geometryOf(source, &s))
        return kFrameEditFailed;
    const int oldFrames = FrameCountOf(target);
    if (position < -1 || position > oldFrames)
        return kFrameEditFailed;

    // The clipboard frames cut to the common size from the top-left and in
    // the sequence's type.
    const RECT common {0, 0, std::min(t.width, s.width) - 1, std::min(t.height, s.height) - 1};
    int frames = -1;
    {
        vtutil::WaitCursor wait;
        // The rectangle's right and bottom are inclusive, hence the -1 in its sides.
        CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, &common);
        frames = area ? CorCnvToTypeEx(area, static_cast<int>(t.type), 0, -1, nullptr) : -1;
        if (area)
            CorImgCloseArea(area);
    }
    if (frames < 0)
        return failOutOfMemory(view, -1);
    KsCopyImageProperties(frames, source, TRUE);
    const int count = FrameCountOf(frames);
    for (int f = 0; f < count; ++f)
        KsCopyFrameProperties(frames, f, source, f);
    // A source smaller in either direction is stretched after the cut. A 640x480 source for a
    // 512x512 sequence is cut to 512x480, then resized to 512x512; one larger both ways is just
    // cut.
    if (s.width < t.width || s.height < t.height) {
        const int enlarged = enlargeFrames(frames, t.width, t.height);
        if (enlarged < 0)
            return failOutOfMemory(view, frames);
        CorImgFree(frames);
        frames = enlarged;
    }

    // Read before the insertion, because afterwards it no longer shows whether the target was a
    // single image.
    const COR_FRAME_RANGE before = rangeOf(target);
    const int moved = CorImgCopyFrames(target, frames, 0, -1, position);
    CorImgFree(frames);
    if (moved < 0)
        return kFrameEditFailed;
    // A single image that has just become a sequence gets its range switched on; first and count
    // stay as the core reports them.
    if (before.count < 2 && !before.on) {
        COR_FRAME_RANGE range = rangeOf(target);
        range.on = 1;
        CorImgControl(target, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    }
    const std::string text = LoadText(position < 0 ? IDS_APPEND_FRAMES : IDS_PASTE_FRAMES);
    // The undo needs no image here, just where the new frames lie. Appending 3 frames to 10 is
    // noted as position 10, count 3.
    SaveFrameUndo(record, 4, -1, position < 0 ? oldFrames : position, count, nullptr, text.c_str());
    // The sequence holds frames its file does not: closing it asks to save.
    CorImgControl(target, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    ViewChanged(view);
    RefreshSequence(view);
    return count;
}

// Answers the number of frames inserted, 0 when the clipboard holds no frames of this process, or
// a negative code.
int PasteFramesFromClipboard(HWND view, int position)
{
    if (!view || !GetImageWindowRecord(view))
        return kFrameEditNoWindow;
    if (!OpenClipboard(view))
        return kFrameEditFailed;
    if (!IsSeqVriOnClipboard()) {
        CloseClipboard();
        return 0;
    }
    bool owned = false;
    const int source = TakeVriFromClipboard(&owned);
    // Closed before the insertion, so other programs are not kept from the clipboard during the
    // conversion or while the out-of-memory message is up.
    CloseClipboard();
    if (source < 0)
        return 0;
    const int inserted = InsertFramesFromImage(view, source, position);
    // An image that is not owned is the clipboard image itself; freeing it would leave "Vri"
    // naming a dead handle.
    if (owned)
        CorImgFree(source);
    return inserted;
}

// Builds a new image from every interval-th frame of the working run, which the caller owns; the
// sequence is not changed. start counts from the beginning of the run, not of the sequence.
int SubSampleFrames(HWND view, int start, int interval)
{
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return kFrameEditNoWindow;
    const int image = record->image;
    const FrameRun run = WorkingFrameRun(image);
    if (run.count < 2 || start < 0 || start >= run.count || interval < 2)
        return kFrameEditFailed;
    LONG type = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);

    // Progress positions stay below 32000: a larger total is divided, and
    // so is every position reported.
    const int total = (run.count - start) / interval + 1;
    // The total can be one too high: 9 frames at interval 3 give 4, though 3 are taken. For 80000
    // frames at interval 2 it is 40001, the divisor is 3 and the reported range 13333.
    const int divisor = total > 31999 ? run.count / 32000 + 1 : 1;
    ProgressCallback progress = ToolProgressCallback();
    const std::string text = LoadText(IDS_SAMPLING_FRAMES);
    progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
    progress(PROGRESS_RANGE, 0, total / divisor, 0);

    const int end = run.first + run.count;
    int result = -1;
    int taken = 0;
    int status = 0;
    // With a run of 20 frames from frame 10, start 1 and interval 5, this takes frames 11, 16, 21
    // and 26.
    for (int f = run.first + start; f < end; f += interval) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, f);
        const int one = area ? CorCnvToType(area, static_cast<int>(type), nullptr) : -1;
        if (area)
            CorImgCloseArea(area);
        if (one < 0) {
            status = kFrameEditFailed;
            break;
        }
        if (result < 0) {
            result = one;
            KsCopyImageProperties(result, image, TRUE);
        } else {
            const int moved = CorImgCopyFrames(result, one, 0, 1, -1);
            CorImgFree(one);
            if (moved < 0) {
                status = kFrameEditFailed;
                break;
            }
        }
        KsCopyFrameProperties(result, taken, image, f);
        ++taken;
        // A non-zero answer to a step means the user cancelled.
        if (progress(PROGRESS_STEP, taken / divisor, 0, 0)) {
            status = kFrameEditCancelled;
            break;
        }
    }
    // The loop leaves by break, not return, so that every PROGRESS_BEGIN gets its end.
    progress(PROGRESS_END, 0, 0, 0);
    // Failure and cancelling both drop the frames sampled so far. With status 0 the result is
    // valid, since the checks at the top guarantee at least one pass.
    if (status < 0) {
        if (result >= 0)
            CorImgFree(result);
        return status;
    }
    CorImgControl(result, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return result;
}

bool FrameEditPromptsOn()
{
    SettingHandle* setting = OpenSetting(GetMainWindow(), 1, KEY_READ);
    const LONG on = GetSettingInt(kPromptSection, "DisplayEditPrompts", 1, setting);
    if (setting)
        CloseSetting(setting);
    return on != 0;
}

void SetFrameEditPrompts(bool on)
{
    if (SettingHandle* setting = OpenSetting(GetMainWindow(), 1, KEY_ALL_ACCESS)) {
        SetSettingInt(kPromptSection, "DisplayEditPrompts", on ? 1 : 0, setting);
        CloseSetting(setting);
    }
}

// The values come back as stored, unchecked; SubSampleFrames does the range tests. The default
// interval 2 is the smallest it accepts.
void GetSubSampleSettings(int* start, int* interval)
{
    SettingHandle* setting = OpenSetting(GetMainWindow(), 1, KEY_READ);
    *start = static_cast<int>(GetSettingInt(kSampleSection, "SampleStart", 0, setting));
    *interval = static_cast<int>(GetSettingInt(kSampleSection, "SampleInterval", 2, setting));
    if (setting)
        CloseSetting(setting);
}

// When the settings cannot be opened for writing, nothing is stored and the caller is not told.
void SetSubSampleSettings(int start, int interval)
{
    if (SettingHandle* setting = OpenSetting(GetMainWindow(), 1, KEY_ALL_ACCESS)) {
        SetSettingInt(kSampleSection, "SampleStart", start, setting);
        SetSettingInt(kSampleSection, "SampleInterval", interval, setting);
        CloseSetting(setting);
    }
}

void ShowFramesOutOfMemory(HWND owner)
{
    // The loaded text serves as the format string, with the program's name as its argument.
    const std::string format = LoadText(IDS_NOT_ENOUGH_MEMORY);
    ShowAppError(owner, format.c_str(), GetAppName().c_str());
}
