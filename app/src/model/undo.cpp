// Undo states of image windows.  The slots of a window are contiguous from
// slot 0 (newest).  Each change of a window's slots is told through the
// port (UndoListChanged): the user interface rebuilds the Undo submenu from
// the slots while the window is the active one.
#include "model/undo.h"
#include "model/state.h"

#include "model/programinfo.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "model/port.h"

#include "corcnv.h"
#include "corimg.h"
#include "vtutil/errors.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each image window keeps its undo states in an array of slots, and a new state enters through
// slot 0 after the older ones have been pushed down. UndoCommand picks the undo routine by the
// slot's kind: core and tool states can stay and turn into a redo entry, while frame states are
// used up. What a slot owns is released in freeUndoSlot, and moves hand that ownership on
// untouched. The count of frame states is shared by all windows, so saving and freeing must keep
// it in step.
constexpr int kSlots = IMAGEWIN_UNDO_SLOTS;
constexpr UINT kIdsRedoPrefix = 30194;

// These codes travel as the WPARAM of two events. Undo and redo go both to the tool that owns a
// state and to the broadcast; discard goes only to the owning tool, and saved only to the
// broadcast.
constexpr WPARAM kUndoEventUndo = 1;
constexpr WPARAM kUndoEventDiscard = 2;
constexpr WPARAM kUndoEventRedo = 3;
constexpr WPARAM kUndoEventSaved = 4;

UndoContext& undoState()
{
    return Model().undo;
}

// What a tool keeping its own state receives with TE_UNDO_CALLBACK.
struct ToolUndoCall {
    HWND view;
    // The value given to SetToolUndo comes back here, so a tool with several states can tell which
    // one is meant.
    LONG toolValue;
};

int undoBuffers()
{
    // The setting is clamped because it bounds slot indexes; a value of 0 or less turns undo off.
    return std::clamp<int>(programSettings().prfUndoBuffers, 0, kSlots);
}
bool frameUndoOn()
{
    return programSettings().prfFrameUndoBuffers > 0;
}

bool used(const UndoSlot& s)
{
    // A negative kind marks an empty slot. clearSlot relies on a default-built UndoSlot having
    // one.
    return s.kind >= 0;
}
bool frameKind(int kind)
{
    return kind >= 2 && kind <= 4;
}

void clearSlot(UndoSlot& s)
{
    // Releases nothing: the handle and the text must already be freed or copied to another slot.
    s = UndoSlot {};
}

void freeText(UndoSlot& s)
{
    if (s.menuText)
        CorImgFreeMem(s.menuText);
    s.menuText = nullptr;
}

// Moves the slot's state to another place; the source place becomes empty
// without releasing anything.
void moveSlot(ImageWindowRecord* record, int from, int to)
{
    // The target must be empty, since its handle and text pointer are overwritten without being
    // freed.
    UndoSlot& source = record->undoSlots[from];
    record->undoSlots[to] = source;
    clearSlot(source);
    UndoListChanged(record->view);
}

// Releases whatever the slot's kind owns and leaves the slot empty, without closing the gap;
// callers move the neighbours. An empty slot returns early, so loops may call this on any index.
void freeUndoSlot(int slot, ImageWindowRecord* record)
{
    UndoSlot& s = record->undoSlots[slot];
    if (!used(s))
        return;
    switch (s.kind) {
    case 0:
    case 1:
        CorImgUndo(COR_UNDO_FREE, record->image, s.handle, nullptr, 0, nullptr);
        break;
    case 2:
    case 3:
        if (s.handle >= 0)
            CorImgFree(s.handle);
        // Balances the increment in SaveFrameUndo. Kind 4 owns no image and is not counted there,
        // so it falls to the default case here.
        undoState().frameStates = std::max(0, undoState().frameStates - 1);
        break;
    case 5: {
        // The tool gets a pointer to this local, valid only during the call.
        ToolUndoCall call {record->view, s.toolValue};
        CallSlotClient(s.handle, 1, TE_UNDO_CALLBACK, kUndoEventDiscard, reinterpret_cast<LPARAM>(&call));
        break;
    }
    default:
        break;
    }
    freeText(s);
    clearSlot(s);
    UndoListChanged(record->view);
}

int lastUsedSlot(const ImageWindowRecord* record)
{
    int last = -1;
    for (int i = 0; i < kSlots; ++i)
        if (used(record->undoSlots[i]))
            last = i;
    return last;
}

// Makes slot 0 free: the oldest state falls out when every allowed slot is
// taken.
void shiftUndoSlotsDown(ImageWindowRecord* record)
{
    // At least one slot is assumed, so the loop below never starts freeing at index -1.
    const int allowed = std::max(1, undoBuffers());
    // With 4 slots and 2 allowed, slots 3, 2 and 1 are freed and slot 0 then moves to 1. With all
    // 4 allowed only slot 3 is freed, and 2, 1, 0 move to 3, 2, 1.
    for (int i = kSlots - 1; i >= allowed - 1; --i)
        freeUndoSlot(i, record);
    // Runs from the oldest state so that each target has just been vacated; the other direction
    // would overwrite states that have not moved yet.
    for (int i = lastUsedSlot(record); i >= 0; --i)
        if (used(record->undoSlots[i]))
            moveSlot(record, i, i + 1);
}

// The newest-to-oldest search runs from the oldest slot, as frame states of
// kinds 2 to 4 replace one another.
int removeUndoOfKind(int kind, ImageWindowRecord* record)
{
    // Asking for any one of kinds 2 to 4 matches all three; other kinds match only themselves.
    const auto matches = [kind](int k) { return frameKind(kind) ? frameKind(k) : k == kind; };
    for (int i = kSlots - 1; i >= 0; --i) {
        if (!used(record->undoSlots[i]) || !matches(record->undoSlots[i].kind))
            continue;
        freeUndoSlot(i, record);
        // Newer states move one place older into the gap, which leaves slot 0 empty for the state
        // SaveFrameUndo places next. Removing slot 2 moves 1 to 2, then 0 to 1.
        for (int j = i - 1; j >= 0; --j)
            if (used(record->undoSlots[j]))
                moveSlot(record, j, j + 1);
        return 1;
    }
    return 0;
}

// Closes the gap in the opposite direction to removeUndoOfKind: older states move up towards slot
// 0, so the list again starts there. References to the slot refer to the next older state, or to
// an empty slot, afterwards.
void removeUndoSlot(ImageWindowRecord* record, int slot)
{
    freeUndoSlot(slot, record);
    for (int j = slot + 1; j < kSlots; ++j)
        if (used(record->undoSlots[j]))
            moveSlot(record, j, j - 1);
}

bool holdsFrameState(const ImageWindowRecord* record)
{
    for (const UndoSlot& s : record->undoSlots)
        if (used(s) && frameKind(s.kind))
            return true;
    return false;
}

// Slot 0 is free: gives it the state and the top entry of the menu.
void placeNewSlot(ImageWindowRecord* record, const UndoSlot& state, const std::string& text)
{
    record->undoSlots[0] = state;
    // The new slot must not own a text yet, because StoreUndoText frees the pointer it finds
    // before storing its own.
    record->undoSlots[0].menuText = nullptr;
    StoreUndoText(0, record, text.c_str());
    BroadcastToolEvent(record->view, 1, TE_UNDO_LIST_CHANGED, kUndoEventSaved, 0);
}

std::string menuText(const char* name)
{
    char buffer[260];
    StripMenuText(name ? name : "", buffer, sizeof buffer);
    return buffer;
}

// The entry's text after an undo ("(Redo) name") and after a redo (name).
std::string toggledText(const UndoSlot& s)
{
    // A missing text is possible, as StoreUndoText leaves null when its allocation fails.
    const std::string current = s.menuText ? s.menuText : "";
    if (!s.undone)
        return std::string(LoadText(kIdsRedoPrefix)) + " " + current;
    const size_t close = current.find(')');
    if (close == std::string::npos || close + 2 > current.size())
        return current;
    // Skips the parenthesis and the space after it: in "(Redo) Blur" the ')' is at index 5, so the
    // name starts at 7. The test above keeps substr within the text.
    return current.substr(close + 2);
}

bool intensityRange(int image, double range[2])
{
    LONG type = 0;
    // Images of other types report false and leave range untouched, so callers treat them as
    // having no range to compare.
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0 || type != IMC_FLOAT)
        return false;
    return CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0;
}

int frameCountOf(int image)
{
    LONG count = 0;
    // A negative handle or a failed query counts as no frames.
    return image >= 0 && CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &count) == 0 ? count : 0;
}

int currentFrameOf(int image)
{
    LONG frame = 0;
    CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame);
    return frame;
}

bool sameSize(int a, int b)
{
    RECT ra {}, rb {};
    return CorImgControl(a, COR_CTL_RECT, 0, 0, &ra) == 0 && CorImgControl(b, COR_CTL_RECT, 0, 0, &rb) == 0
        && EqualRect(&ra, &rb);
}

// Pixels of one saved frame back into the slot's area of an image frame.
void copyFrameInto(int image, int frame, int copy, int copyFrame, const RECT& area)
{
    CORAREA target = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, &area, frame);
    CORAREA source = CorImgOpenFrameArea(copy, COR_ACCESS_READ, nullptr, copyFrame);
    if (target && source) {
        RECT t {}, s {};
        CorImgAreaInfo(target, COR_CTL_AREA_RECT, 0, 0, &t);
        CorImgAreaInfo(source, COR_CTL_AREA_RECT, 0, 0, &s);
        LONG type = 0;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        // The rectangles include their right and bottom edges, hence the + 1: a top of 0 and a
        // bottom of 9 make 10 rows.
        const int rows = std::min(t.bottom - t.top, s.bottom - s.top) + 1;
        const int width = std::min(t.right - t.left, s.right - s.left) + 1;
        // The buffers take the wider of the two rows, because each read delivers a whole row of
        // its own area; only the narrower width is copied over.
        const LONG lineBytes = CorImgLineBytes(std::max(t.right - t.left, s.right - s.left) + 1, type);
        std::vector<unsigned char> row(lineBytes > 0 ? static_cast<size_t>(lineBytes) : 0);
        std::vector<unsigned char> keep(row.size());
        const LONG widthBytes = CorImgLineBytes(width, type);
        for (int y = 0; y < rows && widthBytes > 0; ++y) {
            // The target row is read first so that a narrower copy leaves
            // the rest of the row as it is.
            if (CorImgReadRow(target, y, keep.data(), 0) != 0 || CorImgReadRow(source, y, row.data(), 0) != 0)
                break;
            std::memcpy(keep.data(), row.data(), static_cast<size_t>(widthBytes));
            CorImgWriteRow(target, y, keep.data(), 0);
        }
    }
    if (source)
        CorImgCloseArea(source);
    if (target)
        CorImgCloseArea(target);
}

// Undo of a core state (kinds 0 and 1); the same entry redoes it.
int undoCoreState(int slot, ImageWindowRecord* record)
{
    UndoSlot& s = record->undoSlots[slot];
    RECT saved {};
    // The saved rectangle is asked for before restoring, as it decides how much of the view has to
    // be redrawn.
    if (CorImgUndo(COR_UNDO_RECT, record->image, s.handle, nullptr, 0, &saved) < 0)
        return 0;
    RECT changed {};
    if (IsRectEmpty(&saved)) {
        if (CorImgUndo(COR_UNDO_RESTORE, record->image, s.handle, nullptr, 0, &changed) < 0)
            return 0;
        if (IsRectEmpty(&changed))
            ViewChanged(record->view);
        else
            ViewChanged(record->view, &changed);
    } else {
        double before[2] = {0, 0};
        const bool floating = intensityRange(record->image, before);
        if (CorImgUndo(COR_UNDO_RESTORE, record->image, s.handle, nullptr, 0, &changed) < 0)
            return 0;
        double after[2] = {0, 0};
        // When the restore shifts a float image's intensity range, the whole view is refreshed
        // rather than just the saved rectangle.
        if (floating && intensityRange(record->image, after) && (after[0] != before[0] || after[1] != before[1]))
            ViewChanged(record->view);
        else
            ViewChanged(record->view, &saved);
    }
    DiscardCurrentUndo(record);
    // The new text depends on the undone flag, so it is built before the flag flips.
    const std::string text = toggledText(s);
    const bool wasUndone = s.undone != 0;
    RecordStatement(wasUndone ? "VtWsRedo(%d)" : "VtWsUndo(%d)", slot);
    s.undone = wasUndone ? 0 : 1;
    StoreUndoText(slot, record, text.c_str());
    BroadcastToolEvent(record->view, 1, TE_UNDO_LIST_CHANGED, wasUndone ? kUndoEventRedo : kUndoEventUndo, slot);
    return 1;
}

// Undoes a frame change by kind and then drops the slot, so frame states have no redo. The slot's
// fields are copied to locals first because kind is still needed after removeUndoSlot has put
// another state in its place.
int undoFrames(int slot, ImageWindowRecord* record)
{
    UndoSlot& s = record->undoSlots[slot];
    const int image = record->image;
    const int kind = s.kind;
    const int first = s.firstFrame;
    const int count = s.frameCount;
    if (kind == 2) {
        // Read before frames are deleted and copied, and set again afterwards, so that the user
        // stays on the same frame.
        const int current = currentFrameOf(image);
        if (s.handle >= 0 && sameSize(s.handle, image)) {
            // A copy of the full image size replaces the frames outright; a smaller one is written
            // back into its area, frame by frame.
            CorImgControl(image, COR_CTL_DELETE_FRAMES, first, count, nullptr);
            CorImgCopyFrames(image, s.handle, 0, -1, first);
            ViewChanged(record->view);
        } else if (s.handle >= 0) {
            const int saved = frameCountOf(s.handle);
            {
                const vtutil::WaitCursor wait;
                for (int f = 0; f < saved; ++f)
                    copyFrameInto(image, first + f, s.handle, f, s.area);
            }
            // The view needs a refresh only if the frame on display was among those patched.
            if (current >= first && current < first + saved)
                ViewChanged(record->view, &s.area);
        }
        CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, current, 0, nullptr);
    } else if (kind == 3) {
        if (s.handle >= 0)
            CorImgCopyFrames(image, s.handle, 0, -1, first);
    } else {
        const int current = currentFrameOf(image);
        CorImgControl(image, COR_CTL_DELETE_FRAMES, first, count, nullptr);
        // Keeps the user on the same picture where it survives. With first 3 and count 2, frame 7
        // becomes 5, frame 4 was itself deleted and becomes 3, and frame 1 stays.
        int next = current;
        if (current >= first && current < first + count)
            next = first;
        else if (current >= first + count)
            next = current - count;
        next = std::clamp(next, 0, std::max(0, frameCountOf(image) - 1));
        CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, next, 0, nullptr);
    }
    RecordStatement("VtWsUndo(%d)", slot);
    removeUndoSlot(record, slot);
    CorImgControl(image, COR_CTL_SET_UNDO_MARK, 0, 0, nullptr);
    // Kinds 3 and 4 change the number of frames, so the sequence display is refreshed for them.
    if (kind != 2)
        RefreshSequence(record->view);
    BroadcastToolEvent(record->view, 1, TE_UNDO_LIST_CHANGED, kUndoEventUndo, slot);
    return 1;
}

// The tool's answer decides the slot's fate. Above 0 the state stays and toggles between undo and
// redo; 0 records the step but removes the state; below 0 nothing is recorded and the state is
// removed. Removal also sends the tool a discard event through freeUndoSlot.
int undoToolState(int slot, ImageWindowRecord* record)
{
    UndoSlot& s = record->undoSlots[slot];
    const bool wasUndone = s.undone != 0;
    ToolUndoCall call {record->view, s.toolValue};
    const int answer = CallSlotClient(
        s.handle, 1, TE_UNDO_CALLBACK, wasUndone ? kUndoEventRedo : kUndoEventUndo, reinterpret_cast<LPARAM>(&call));
    if (answer >= 0)
        RecordStatement(wasUndone ? "VtWsRedo(%d)" : "VtWsUndo(%d)", slot);
    if (answer <= 0) {
        removeUndoSlot(record, slot);
    } else {
        const std::string text = toggledText(s);
        s.undone = wasUndone ? 0 : 1;
        StoreUndoText(slot, record, text.c_str());
    }
    RetitleSequence(record->view);
    BroadcastToolEvent(record->view, 1, TE_UNDO_LIST_CHANGED, wasUndone ? kUndoEventRedo : kUndoEventUndo, slot);
    return 1;
}

} // namespace

void StoreUndoText(int slot, ImageWindowRecord* record, const char* text)
{
    if (!record || slot < 0 || slot >= kSlots)
        return;
    UndoSlot& s = record->undoSlots[slot];
    // Copied before the old text is freed, so text may point at the slot's own menuText.
    const std::string copy = text ? text : "";
    freeText(s);
    if (auto* block = static_cast<char*>(CorImgAlloc(COR_MEM_MOVEABLE, static_cast<DWORD>(copy.size() + 2)))) {
        std::memcpy(block, copy.c_str(), copy.size() + 1);
        s.menuText = block;
    }
    UndoListChanged(record->view);
}

// Returns 0, or -1 when undo is off, -3 for a kind other than 0 or 1, and -2 without a record or
// when the core cannot save.
int SaveUndoState(ImageWindowRecord* record, const RECT& area, int kind, const char* name)
{
    if (undoBuffers() <= 0)
        return -1;
    if (kind != 0 && kind != 1)
        return -3;
    if (!record)
        return -2;
    // Saved before the slots are shifted, so a failure does not cost the window its oldest state.
    const LONG handle = CorImgUndo(COR_UNDO_SAVE, record->image, 0, &area, kind, nullptr);
    if (handle < 0)
        return -2;
    const std::string text = menuText(name);
    shiftUndoSlotsDown(record);
    UndoSlot state;
    state.kind = kind;
    state.handle = handle;
    CorImgUndo(COR_UNDO_SET_CURRENT, record->image, handle, nullptr, 0, nullptr);
    placeNewSlot(record, state, text);
    return 0;
}

// Takes over copy: a refused call frees it and a stored state of kind 2 or 3 owns it, so the
// caller must not free it afterwards. Without a copy, kinds 2 and 3 make one from area.
int SaveFrameUndo(
    ImageWindowRecord* record, int kind, int copy, int firstFrame, int frameCount, const RECT* area, const char* text)
{
    if (!frameUndoOn() || undoBuffers() <= 0 || !record) {
        if (copy >= 0)
            CorImgFree(copy);
        return -1;
    }
    if (!frameKind(kind)) {
        if (copy >= 0)
            CorImgFree(copy);
        return -3;
    }
    const int image = record->image;
    // The count never exceeds what exists: 10 frames asked of an image with 6 give 6, and a
    // supplied copy holding 4 lowers that to 4.
    int count = std::min(frameCount, frameCountOf(image));
    if ((kind == 2 || kind == 3) && copy < 0) {
        CORAREA source = CorImgOpenArea(image, COR_ACCESS_READ, area);
        if (!source)
            return -2;
        ProgressCallback progress = ToolProgressCallback();
        progress(PROGRESS_SUSPEND, 0, 0, 0);
        LONG type = 0;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        copy = CorCnvToTypeEx(source, type, firstFrame, count, nullptr);
        progress(PROGRESS_RESUME, 0, 0, 0);
        CorImgCloseArea(source);
        if (copy < 0)
            return -2;
    } else if (copy >= 0) {
        count = std::min(count, frameCountOf(copy));
    }
    if (copy >= 0)
        CorImgControl(copy, COR_CTL_SET_UNDO_MARK, 1, 0, nullptr);
    // The limit counts all windows, but only this window's own state can give way. A window that
    // holds none takes the other branch and still gets its state.
    if (undoState().frameStates >= programSettings().prfFrameUndoBuffers && holdsFrameState(record)) {
        // The window's earlier frame state gives way; its slot is freed by
        // the removal, which also counts it out.
        removeUndoOfKind(2, record);
    } else {
        shiftUndoSlotsDown(record);
    }
    UndoSlot state;
    state.kind = kind;
    state.handle = kind == 4 ? -1 : copy;
    state.firstFrame = firstFrame;
    state.frameCount = count;
    if (area)
        state.area = *area;
    placeNewSlot(record, state, menuText(text));
    if (kind != 4)
        ++undoState().frameStates;
    return 0;
}

int SetToolUndo(ImageWindowRecord* record, int add, int toolSlot, int toolValue, const char* text)
{
    if (!record)
        return -1;
    // Adding stores a new kind 5 state. Otherwise the newest state with the same tool slot and
    // value is removed, and -1 tells that none matched.
    if (add) {
        if (undoBuffers() <= 0)
            return -1;
        shiftUndoSlotsDown(record);
        UndoSlot state;
        state.kind = 5;
        state.handle = toolSlot;
        state.toolValue = toolValue;
        placeNewSlot(record, state, menuText(text));
        return 0;
    }
    for (int i = 0; i < kSlots; ++i) {
        const UndoSlot& s = record->undoSlots[i];
        if (s.kind == 5 && s.handle == toolSlot && s.toolValue == toolValue) {
            removeUndoSlot(record, i);
            return 0;
        }
    }
    return -1;
}

void DiscardCurrentUndo(ImageWindowRecord* record)
{
    // Runs even without a record; only the release below needs one, and only when slot 0 holds a
    // core state.
    CorImgUndo(COR_UNDO_CLEAR_CURRENT, -1, 0, nullptr, 0, nullptr);
    if (record && record->undoSlots[0].kind >= 0 && record->undoSlots[0].kind <= 1)
        CorImgUndo(COR_UNDO_RELEASE, record->image, record->undoSlots[0].handle, nullptr, 0, nullptr);
}

int UndoCommand(int command, ImageWindowRecord* record)
{
    // Command 2001 is slot 0, 2002 slot 1 and so on. An empty or out-of-range slot answers 0.
    const int slot = command - UNDO_COMMAND_FIRST;
    if (!record || slot < 0 || slot >= kSlots || !used(record->undoSlots[slot]))
        return 0;
    switch (record->undoSlots[slot].kind) {
    case 0:
    case 1:
        return undoCoreState(slot, record);
    case 2:
    case 3:
    case 4:
        return undoFrames(slot, record);
    case 5:
        return undoToolState(slot, record);
    default:
        return 0;
    }
}

// Returns 0 when done, -6 without a window record and -7 when the slot cannot be undone as asked.
// Once the record is obtained, each path must reach its release.
int UndoSlotByMacro(HWND view, int slot, int expectedUndone)
{
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return -6;
    int result = -7;
    if (slot >= 0 && slot < kSlots && used(record->undoSlots[slot])) {
        const UndoSlot& s = record->undoSlots[slot];
        const bool coreState = s.kind == 0 || s.kind == 1;
        // A core state must be in the expected undo or redo phase, so a macro cannot toggle it the
        // wrong way; other kinds ignore expectedUndone.
        if ((!coreState || (s.undone != 0) == (expectedUndone != 0))
            && UndoCommand(UNDO_COMMAND_FIRST + slot, record)) {
            ViewReplaced(view);
            result = 0;
        }
    }
    ReleaseImageWindowRecord(view);
    return result;
}

int GetUndoSlotState(ImageWindowRecord* record, int slot)
{
    if (!record || slot < 0 || slot >= kSlots)
        return -3;
    const UndoSlot& s = record->undoSlots[slot];
    // States saved before frame undo was switched off may still be in the slots, but are reported
    // as unavailable.
    if (frameKind(s.kind) && !frameUndoOn())
        return -1;
    switch (s.kind) {
    case 0:
    case 1:
        if (undoBuffers() <= 0)
            return -1;
        return CorImgUndo(COR_UNDO_STATE, record->image, s.handle, nullptr, 0, nullptr);
    case 2:
    case 3:
        // The answer is the handle of the saved copy, which the slot still owns.
        return s.handle;
    default:
        return -3;
    }
}

int IsUndoSlotValid(HWND view, int slot)
{
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return 0;
    // A state that has already been undone counts as not valid here, since it would redo.
    const int valid
        = slot >= 0 && slot < undoBuffers() && used(record->undoSlots[slot]) && !record->undoSlots[slot].undone;
    ReleaseImageWindowRecord(view);
    return valid ? 1 : 0;
}

void FreeAllUndo(ImageWindowRecord* record)
{
    if (!record)
        return;
    for (int i = kSlots - 1; i >= 0; --i)
        freeUndoSlot(i, record);
}

void RemoveAllFrameCopies(ImageWindowRecord* record)
{
    if (!record)
        return;
    // Each pass removes one state until none is left. Kind 2 stands for all frame kinds, so
    // removed and inserted frames go as well.
    while (removeUndoOfKind(2, record)) { }
}

void FreeAllUndoAllWindows()
{
    for (HWND view : ImageViews()) {
        if (ImageWindowRecord* record = GetImageWindowRecord(view)) {
            FreeAllUndo(record);
            ReleaseImageWindowRecord(view);
        }
    }
}

void SetUndoBufferCount(int n)
{
    n = std::clamp(n, 0, kSlots);
    // Lowering the count drops the states of all windows, not just the surplus: going from 4 to 2
    // empties every slot. Raising it keeps them.
    if (n < programSettings().prfUndoBuffers)
        FreeAllUndoAllWindows();
    programSettings().prfUndoBuffers = n;
}

int FrameUndoStateCount()
{
    return undoState().frameStates;
}
