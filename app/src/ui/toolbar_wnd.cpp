// The tools toolbar of the main frame: buttons from the menu file, their
// enabled states, the wrapping layout, and the switching of the image
// window tools (rectangle, ellipse and irregular AOI, zoom, hand).
#include "ui/toolbar.h"
#include "ui/dialog_items.h"
#include "ui/state.h"
#include "ui/statusbar.h"
#include "ui/workflow_bar.h"

#include "model/aoistate.h"
#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "model/imagetag.h"
#include "model/imagewin.h"
#include "model/menu.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "ui/zoom.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtaoi32.h"
#include "vtfrmwk.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>

using appfw::CBRS_ALIGN_ANY;
using appfw::CBRS_ALIGN_TOP;
using appfw::ID_SEPARATOR;
using appfw::TBBS_CHECKED;
using appfw::TBBS_DISABLED;
using appfw::TBBS_SEPARATOR;

namespace {

constexpr UINT kToolbarId = 0xE800;
// The strip starts 1200 pixels wide, room for 60 pictures of 20; rebuild makes a longer one when
// the menu file asks for more.
constexpr int kStripWidth = 1200;
constexpr int kMargin = 2;
constexpr int kSeparatorWidth = 8;
// A 20 pixel picture centred in 27 by 26 leaves 3 pixels at the left and top, enough for the one
// pixel shift of a pressed button to stay inside its edge lines.
constexpr SIZE kButtonSize {27, 26};
constexpr int kImageExtent = 20;
// The two codes are wParam values of TE_AOI_CHANGED and decide what lParam is: with
// kAoiChangedCode a shape number (0 none, 1 rectangle, 2 ellipse, 3 irregular), with
// kAoiRectFromTool a pointer to a RECT.
constexpr WPARAM kAoiChangedCode = 74;
constexpr WPARAM kAoiRectFromTool = 66;
constexpr LONG kTagNoProcessing = -920;
constexpr DWORD kPointBufferBytes = 256000;
constexpr char kShownProperty[] = "VtAoiSetShown";

// State shared by the free functions and the bar object: the bar pointer, the selected tool, the
// client slots, the pressed ids and the quiet flag. A slot or a selected tool of -1 means none.
ToolsToolbarContext& tools()
{
    return Ui().toolsToolbar;
}

// Silences record() for the life of the object. It puts back the flag it found, not false, so that
// an inner scope ending does not end the silence of an outer one; a copy would restore twice,
// hence no copying.
class QuietScope {
public:
    QuietScope()
        : m_previous(SetAoiToolQuiet(true))
    {
    }
    ~QuietScope() { SetAoiToolQuiet(m_previous); }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    bool m_previous;
};

// Passes the statement as an argument of "%s", so a percent sign in it is not read as a format.
void record(const char* statement)
{
    if (!tools().quiet)
        RecordStatement("%s", statement);
}

HWND toolbarWindow()
{
    return tools().toolbar ? tools().toolbar->hwnd() : nullptr;
}

// Fills `view` even when the window has no record, so callers must test the returned record and
// not the view.
ImageWindowRecord* activeRecord(HWND* view)
{
    HWND active = GetActiveImageWindow();
    if (view)
        *view = active;
    return active ? GetImageWindowRecord(active) : nullptr;
}

LONG readPointCount(int image)
{
    LONG count = 0;
    return ReadImageTag(image, TAG_AOI_POINT_COUNT, &count) ? count : 0;
}

void writePointCount(int image, LONG count)
{
    CorImgSetLocalData(image, &count, sizeof count, TAG_AOI_POINT_COUNT, -1);
}

// A list whose first entry is null counts as no set.
bool hasAoiSet(int image)
{
    const auto* list = ReadPointerTag<const AOI_LIST>(image, AOI_TAG_MULTI_LIST);
    return list && list->first;
}

bool showsAoiSet(HWND view)
{
    return view && GetProp(view, kShownProperty) != nullptr;
}

// Keeps two marks in step: a property on the view, which showsAoiSet reads, and the show field
// inside the image's AOI list. The property is set even when the image has no list yet.
void setShowsAoiSet(HWND view, bool shown)
{
    if (shown)
        SetProp(view, kShownProperty, reinterpret_cast<HANDLE>(1));
    else
        RemoveProp(view, kShownProperty);
    // The set's own show flag: the AOI library draws a set only while it is
    // not 0.
    const ImageWindowRecord* rec = view ? GetImageWindowRecord(view) : nullptr;
    auto* list = rec ? ReadPointerTag<AOI_LIST>(rec->image, AOI_TAG_MULTI_LIST) : nullptr;
    if (list) {
        // Showing stores the number of entries, hiding stores 0: a list of three gets 3. An empty
        // list gets 0 either way, so nothing of it is drawn.
        SHORT count = 0;
        for (const AOI_LIST_ENTRY* e = list->first; e; e = e->next)
            ++count;
        list->current = shown ? count : 0;
    }
}

// The shared ending of the three shape tools. The type and the image's AOI are cleared before the
// broadcast with shape 0 goes out, so the event is sent when the state already matches it.
void leaveCommon(HWND window, ImageWindowRecord* rec)
{
    SetWindowAoiType(window, 0);
    OpxAoiSetImageAoi(rec->image, nullptr);
    BroadcastToolEvent(window, 1, TE_AOI_CHANGED, kAoiChangedCode, 0);
    record("VtAoiShow(FRAME_NONE)");
}

// Undoes what enterTool set up for `tool`. A tool of -1 matches no case and does nothing. Zoom and
// hand just give up their client, since enterTool already cleared the AOI when they were chosen.
void leaveTool(HWND window, ImageWindowRecord* rec, int tool)
{
    HWND main = GetMainWindow();
    switch (tool) {
    case TOOL_CMD_RECT:
        // Track mode is what enterTool chooses when the window has no rectangle yet; it must not
        // outlast the tool.
        if (VtFrmGetMode(window) == FRM_MODE_TRACK)
            VtFrmSetMode(window, FRM_MODE_FOLLOW);
        if (tools().rectSlot >= 0)
            UnregisterToolClient(nullptr, tools().rectSlot);
        tools().rectSlot = -1;
        VtFrmHide(window);
        leaveCommon(window, rec);
        break;
    case TOOL_CMD_ZOOM:
        if (tools().zoomSlot >= 0)
            UnregisterActiveWindowClient(tools().zoomSlot);
        tools().zoomSlot = -1;
        break;
    case TOOL_CMD_HAND:
        if (tools().handSlot >= 0)
            UnregisterActiveWindowClient(tools().handSlot);
        tools().handSlot = -1;
        break;
    case TOOL_CMD_ELLIPSE:
        // The ellipse and irregular tools look after their own client slots, so a stop command
        // replaces the unregistering done for the rectangle.
        AoiEllipse(main, toolbarWindow(), AOI_CMD_STOP, nullptr);
        leaveCommon(window, rec);
        break;
    case TOOL_CMD_IRREGULAR:
        AoiIrregular(main, toolbarWindow(), AOI_CMD_STOP, nullptr);
        leaveCommon(window, rec);
        break;
    default:
        break;
    }
}

// The irregular tool draws into the image's point buffer: make sure there
// is one and that a count too small for an outline reads as none.
LONG preparePointBuffer(int image)
{
    // The tag stores the buffer's pointer value itself, hence the address and size of the
    // variable. A new buffer gets a count of 0 with it; if the allocation fails, no tag is
    // written.
    if (!ReadPointerTag<void>(image, TAG_AOI_POINT_BUFFER)) {
        void* buffer = CorImgAlloc(COR_MEM_MOVEABLE, kPointBufferBytes);
        if (buffer) {
            CorImgSetLocalData(image, &buffer, sizeof buffer, TAG_AOI_POINT_BUFFER, -1);
            writePointCount(image, 0);
        }
    }
    LONG count = readPointCount(image);
    // An outline needs three points. A stored count of 2 is returned as 0 and also written back as
    // 0, so that later readers of the tag agree; 3 stays 3.
    if (count < 3) {
        count = 0;
        writePointCount(image, 0);
    }
    return count;
}

// Starts `tool` on the window. Where the window still holds a shape of that kind, the shape is
// shown again, announced and recorded; otherwise the tool waits for a new one to be drawn and
// nothing is recorded. A tool of -1 changes nothing here.
void enterTool(HWND window, ImageWindowRecord* rec, int tool)
{
    HWND main = GetMainWindow();
    switch (tool) {
    case TOOL_CMD_RECT:
        SetWindowAoiType(window, 1);
        // A slot number kept from before (its table cleared, or its main
        // frame gone without the bar) may belong to another client now.
        if (tools().rectSlot >= 0) {
            // The slot counts as ours if it still carries RectFrameClientProc; otherwise it is
            // forgotten without unregistering, which would remove a stranger's client.
            const ToolSlot* own = GetToolSlot(tools().rectSlot);
            if (!own || own->procedure != &RectFrameClientProc)
                tools().rectSlot = -1;
        }
        if (tools().rectSlot < 0) {
            BroadcastToolEvent(window, 1, TE_IMAGE_CHANGED, 1, 0);
            const int slot = RegisterToolClient(window, CLIENT_TYPE_BOUND, RectFrameClientProc);
            // Any negative result becomes -1, the value the other functions take for no slot.
            tools().rectSlot = slot >= 0 ? slot : -1;
        }
        if (GetWindowRectFlag(window)) {
            // The frame is hidden while its kind, mode and rectangle change and is shown once all
            // of them fit together.
            VtFrmHide(window);
            VtFrmSetKind(window, FRM_KIND_RECT);
            VtFrmSetMode(window, FRM_MODE_FOLLOW);
            VtFrmSetRect(window, &rec->aoiRect);
            VtFrmShow(window);
            BroadcastToolEvent(window, 1, TE_AOI_CHANGED, kAoiChangedCode, 1);
            record("VtAoiShow(FRAME_RECTANGLE)");
        } else {
            VtFrmHide(window);
            VtFrmSetMode(window, FRM_MODE_TRACK);
        }
        break;
    case TOOL_CMD_ZOOM:
    case TOOL_CMD_HAND: {
        // Choosing the tool again must not leave its previous client behind.
        int& slot = tool == TOOL_CMD_ZOOM ? tools().zoomSlot : tools().handSlot;
        if (slot >= 0)
            UnregisterActiveWindowClient(slot);
        // `slot` is a reference into the shared state, so this assignment is what leaveTool and
        // CurrentAoiToolState later read.
        slot = tool == TOOL_CMD_ZOOM ? StartZoomTool() : StartHandTool();
        // Zoom and hand work without an AOI, so the window's type and the image's shape are
        // cleared. The flags of earlier shapes are not touched here.
        SetWindowAoiType(window, 0);
        OpxAoiSetImageAoi(rec->image, nullptr);
        break;
    }
    case TOOL_CMD_ELLIPSE:
        BroadcastToolEvent(window, 1, TE_IMAGE_CHANGED, 1, 0);
        SetWindowAoiType(window, 2);
        if (GetWindowEllipseFlag(window)) {
            // A local copy is handed over, so the record's own rectangle is not exposed to the
            // call.
            RECT ellipse = rec->ellipseRect;
            AoiEllipse(main, toolbarWindow(), AOI_CMD_RESTART, &ellipse);
            BroadcastToolEvent(window, 1, TE_AOI_CHANGED, kAoiChangedCode, 2);
            record("VtAoiShow(FRAME_ELLIPSE)");
        } else {
            AoiEllipse(main, toolbarWindow(), AOI_CMD_START, nullptr);
        }
        break;
    case TOOL_CMD_IRREGULAR: {
        BroadcastToolEvent(window, 1, TE_IMAGE_CHANGED, 1, 0);
        // Must run before the choice below: it provides the buffer to draw into and turns a count
        // below 3 into 0, which leads to a fresh start even if the window's flag is set.
        const LONG count = preparePointBuffer(rec->image);
        SetWindowAoiType(window, 3);
        if (count == 0 || !GetWindowIrregularFlag(window)) {
            AoiIrregular(main, toolbarWindow(), AOI_CMD_START, nullptr);
        } else {
            AoiIrregular(main, toolbarWindow(), AOI_CMD_RESTART, nullptr);
            BroadcastToolEvent(window, 1, TE_AOI_CHANGED, kAoiChangedCode, 3);
            record("VtAoiShow(FRAME_IRREGULAR)");
        }
        break;
    }
    default:
        break;
    }
}

// Tests in turn: the entry is available, the image is of an accepted type, the image does not
// forbid processing. An entry without type bits passes the type test whatever the image is, so it
// can be enabled with no image open (image -1).
bool entryEnabled(const MenuItemEntry& entry, int image)
{
    const DWORD flags = entry.flags;
    if (flags & MIF_UNAVAILABLE)
        return false;
    if (flags & MIF_TYPE_MASK) {
        const int type = CorImgTypeOf(image);
        // Types 0 to 9 except 7 are compared with the entry's bits; type 7 and anything outside
        // the range refuse every entry that has type bits.
        if (type < 0 || type > 9 || type == 7 || !(flags & menuTypeFlagOfImageType(type)))
            return false;
    }
    // An image of the right type may still be one that allows no processing.
    if (flags & MIF_NO_TAG_920) {
        // The tag's size is enough: present and longer than 0 bytes means no processing, whatever
        // it contains. Without an image this test is passed.
        LONG size = 0;
        if (image >= 0 && CorImgGetDataSize(image, kTagNoProcessing, &size) == 0 && size > 0)
            return false;
    }
    return true;
}

int activeImage()
{
    ImageWindowRecord* rec = activeRecord(nullptr);
    return rec ? rec->image : -1;
}

} // namespace

// ---- Tool state -----------------------------------------------------------------

bool SetAoiToolQuiet(bool quiet)
{
    // Returns the flag as it was, which is what QuietScope needs to restore it.
    return std::exchange(tools().quiet, quiet);
}

int SelectedAoiFrameTool()
{
    return tools().selectedTool;
}

// The id is kept in the shared set whether or not a bar or a button for it exists. rebuild reads
// the set to check newly made buttons, so the pressed state outlives a change of the buttons.
void PressToolbarButton(UINT id, bool pressed)
{
    if (pressed)
        tools().pressed.insert(id);
    else
        tools().pressed.erase(id);
    if (tools().toolbar)
        tools().toolbar->press(id, pressed);
}

// Asks the kept set, not the bar, so the answer also holds while no bar exists.
bool IsToolbarButtonPressed(UINT id)
{
    return tools().pressed.count(id) != 0;
}

// Switches from the selected tool to `tool`; -1 leaves the old one and selects none. Choosing the
// selected tool again enters it anew without leaving it first, which is why enterTool copes with
// slots already held. A window without an image record changes nothing.
void SelectAoiFrameTool(HWND window, int tool)
{
    ImageWindowRecord* rec = GetImageWindowRecord(window);
    if (!rec)
        return;
    if (tool != tools().selectedTool)
        leaveTool(window, rec, tools().selectedTool);
    tools().selectedTool = tool;
    enterTool(window, rec, tool);
    ShowAoiStatus(rec);
    // Every id in the range is set again, so at most one of these buttons stays pressed and -1
    // releases them all.
    for (UINT id = TOOL_CMD_RECT; id <= TOOL_CMD_IRREGULAR; ++id)
        PressToolbarButton(id, static_cast<int>(id) == tools().selectedTool);
}

// The client slot of the selected tool, or -1 when none is selected. The rectangle, zoom and hand
// slots are kept here; the ellipse and irregular tools are asked for theirs.
int CurrentAoiToolState()
{
    switch (tools().selectedTool) {
    case TOOL_CMD_RECT:
        return tools().rectSlot;
    case TOOL_CMD_ZOOM:
        return tools().zoomSlot;
    case TOOL_CMD_HAND:
        return tools().handSlot;
    case TOOL_CMD_ELLIPSE:
        return AoiEllipse(GetMainWindow(), toolbarWindow(), AOI_CMD_SLOT, nullptr);
    case TOOL_CMD_IRREGULAR:
        return AoiIrregular(GetMainWindow(), toolbarWindow(), AOI_CMD_SLOT, nullptr);
    default:
        return -1;
    }
}

// The event procedure behind the rectangle tool's slot. It gives the slot up when its image closes
// or another window takes over, hides the frame once the slot is freed, and follows rectangles set
// elsewhere. Its result is 0 for every event.
int WINAPI RectFrameClientProc(HWND window, int slot, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    const ToolSlot* own = GetToolSlot(slot);
    HWND ownWindow = own ? own->window : nullptr;
    // The shared slot number is cleared only if it is still this one, so that a client registered
    // since then is not forgotten.
    auto unregister = [slot] {
        UnregisterToolClient(nullptr, slot);
        if (tools().rectSlot == slot)
            tools().rectSlot = -1;
    };
    switch (event) {
    case WM_RBUTTONUP:
        if (HWND main = GetMainWindow())
            SendMessage(main, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
        break;
    case WM_MDIACTIVATE: {
        HWND activated = reinterpret_cast<HWND>(lParam);
        // The slot is given up when the activation goes elsewhere: the message is for another
        // window, and the activated one is neither the bound window nor its parent. A null
        // activated window counts as elsewhere. With no known bound window nothing happens.
        if (ownWindow && window != ownWindow && activated != ownWindow
            && (!activated || GetParent(ownWindow) != activated))
            unregister();
        break;
    }
    case TE_CLIENT_REGISTERING:
        if (wParam != 1)
            unregister();
        break;
    case TE_IMAGE_CLOSED:
        unregister();
        break;
    case TE_SLOT_FREED:
        if (VtFrmIsVisible(window))
            VtFrmHide(window);
        VtFrmSetMode(window, FRM_MODE_NORMAL);
        break;
    case TE_AOI_CHANGED:
        if (wParam == kAoiRectFromTool && lParam) {
            // Copied before any frame call, so the comparison and the later set use the same
            // values even if the sender's rectangle changes meanwhile.
            const RECT wanted = *reinterpret_cast<const RECT*>(lParam);
            RECT current {};
            VtFrmGetRect(window, &current);
            // An equal rectangle is ignored, which spares a redraw. For a different one a visible
            // frame is hidden at its old place, moved and shown again; a hidden frame is moved and
            // stays hidden.
            if (!EqualRect(&current, &wanted)) {
                const bool visible = VtFrmIsVisible(window) != 0;
                if (visible)
                    VtFrmHide(window);
                VtFrmSetRect(window, &wanted);
                if (visible)
                    VtFrmShow(window);
            }
        }
        break;
    default:
        break;
    }
    return 0;
}

// Switches an AOI tool by shape number (1 rectangle, 2 ellipse, 3 and 4 irregular), on for a state
// other than 0 and off for 0. Shape and state both -1 send the AOI command to the main window
// instead. The result is the window's AOI type from before the call, or 0 without an active image
// window.
int SelectAoiTool(int shape, int state)
{
    HWND view = nullptr;
    ImageWindowRecord* rec = activeRecord(&view);
    if (!rec)
        return 0;
    // Read before any tool is switched, because the switching sets the window's type.
    const int result = rec->aoiType;
    // Nothing done from here to the return is recorded, including what the sent message below sets
    // off, since SendMessage returns after it was handled.
    QuietScope quiet;
    if (shape == -1 && state == -1) {
        if (HWND main = GetMainWindow())
            SendMessage(main, WM_COMMAND, TOOL_CMD_AOI, 0);
        return result;
    }
    if (shape == -1 && state != 0) {
        // A request for the current shape also brings the multiple-AOI button in line with the
        // active view, as each view has its own shown mark.
        PressToolbarButton(TOOL_CMD_MULTI_AOI, showsAoiSet(view));
        shape = rec->aoiType;
    } else if (shape < -1 || shape > 4) {
        shape = rec->aoiType;
    }
    if (shape < 1 || shape > 4) {
        SelectAoiFrameTool(view, rec->aoiType);
        return result;
    }
    // Shapes 3 and 4 share the irregular tool. Entry 0 is a filler: the range test above keeps the
    // index within 1 to 4.
    static constexpr int kToolOfShape[5]
        = {-1, TOOL_CMD_RECT, TOOL_CMD_ELLIPSE, TOOL_CMD_IRREGULAR, TOOL_CMD_IRREGULAR};
    const int tool = kToolOfShape[shape];
    const bool pressed = IsToolbarButtonPressed(static_cast<UINT>(tool));
    if (state != 0) {
        if (pressed)
            return result;
        // Entering the irregular tool sets type 3, so type 4 can be set only after this call.
        // Shape 4 therefore ends as the irregular tool with window type 4.
        SelectAoiFrameTool(view, tool);
        if (shape == 4)
            SetWindowAoiType(view, 4);
    } else if (pressed) {
        // Switching off is done by selecting no tool, and only if the shape's button is pressed;
        // asking to switch off another tool leaves the active one alone.
        SelectAoiFrameTool(view, -1);
        SetWindowAoiType(view, 0);
    }
    return result;
}

// Returns 1 for the commands that belong here, even when no image window is active and nothing
// happens, and 0 to let the caller look elsewhere. The command of the selected tool becomes -1, so
// a second click on its button switches it off.
int ToolsToolbarCommand(HWND mainWindow, UINT id)
{
    if (id >= TOOL_CMD_RECT && id <= TOOL_CMD_IRREGULAR) {
        if (HWND view = GetActiveImageWindow())
            SelectAoiFrameTool(view, static_cast<int>(id) == tools().selectedTool ? -1 : static_cast<int>(id));
        return 1;
    }
    if (id == TOOL_CMD_MULTI_AOI || (id >= TOOL_CMD_MULTI_SHOW && id <= TOOL_CMD_MULTI_RESET)) {
        MultipleAoiCommand(mainWindow, static_cast<int>(id));
        return 1;
    }
    return 0;
}

// The multiple-AOI actions without a menu, a question or a recorded statement. A view without an
// image record gives -6; 0 is returned otherwise, also when the append had nothing to act on.
int MultipleAoiByMacro(HWND mainWindow, HWND view, bool append, bool on)
{
    ImageWindowRecord* rec = view ? GetImageWindowRecord(view) : nullptr;
    if (!rec)
        return -6;
    HWND bar = toolbarWindow();
    if (append) {
        // Only while there is a set to add to or the set is being shown.
        if (!bar || !(hasAoiSet(rec->image) || IsToolbarButtonPressed(TOOL_CMD_MULTI_AOI)))
            return 0;
        AoiMultiple(mainWindow, bar, on ? AOI_CMD_APPEND : AOI_CMD_HIDE, nullptr);
    } else {
        PressToolbarButton(TOOL_CMD_MULTI_AOI, on);
        AoiMultiple(mainWindow, mainWindow, on ? AOI_CMD_START : AOI_CMD_STOP, nullptr);
    }
    setShowsAoiSet(view, on);
    InvalidateRect(view, nullptr, TRUE);
    return 0;
}

// The button's own command just opens a popup; the chosen entry comes back to `mainWindow` as one
// of the other three commands, which ToolsToolbarCommand sends here again. `shown` is read once,
// before any case changes it.
void MultipleAoiCommand(HWND mainWindow, int commandId)
{
    HWND view = nullptr;
    ImageWindowRecord* rec = activeRecord(&view);
    if (!rec)
        return;
    HWND bar = toolbarWindow();
    const bool shown = showsAoiSet(view);
    switch (commandId) {
    case TOOL_CMD_MULTI_AOI: {
        // The popup of the multiple-AOI button.
        HMENU menu = CreatePopupMenu();
        HMENU popup = CreatePopupMenu();
        if (!menu || !popup) {
            if (menu)
                DestroyMenu(menu);
            if (popup)
                DestroyMenu(popup);
            return;
        }
        AppendMenu(popup, MF_STRING, TOOL_CMD_MULTI_SHOW, "&Show AOI set");
        AppendMenu(popup, MF_STRING, TOOL_CMD_MULTI_APPEND, "&Add current AOI to set");
        AppendMenu(popup, MF_STRING, TOOL_CMD_MULTI_RESET, "&Reset AOI set");
        // From here `popup` belongs to `menu`, so the one DestroyMenu after tracking frees both.
        AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "MENUMAOIPOPUP");
        HMENU sub = GetSubMenu(menu, 0);
        const bool haveSet = hasAoiSet(rec->image);
        // Reset is available while a set is shown and has entries. Show is available whenever
        // there is a set, with a check mark while it is shown; without a set both are grey.
        if (shown) {
            if (!haveSet) {
                EnableMenuItem(sub, TOOL_CMD_MULTI_SHOW, MF_BYCOMMAND | MF_GRAYED);
                EnableMenuItem(sub, TOOL_CMD_MULTI_RESET, MF_BYCOMMAND | MF_GRAYED);
            } else {
                CheckMenuItem(sub, TOOL_CMD_MULTI_SHOW, MF_BYCOMMAND | MF_CHECKED);
            }
        } else {
            EnableMenuItem(sub, TOOL_CMD_MULTI_RESET, MF_BYCOMMAND | MF_GRAYED);
            if (!haveSet)
                EnableMenuItem(sub, TOOL_CMD_MULTI_SHOW, MF_BYCOMMAND | MF_GRAYED);
        }
        // The current AOI can be added if the window holds a finished shape of its type: a set
        // rectangle or ellipse, or an outline of at least three buffered points. Type 0 has
        // nothing to add; types outside 0 to 3 are let through.
        bool usable = true;
        switch (rec->aoiType) {
        case 1:
            usable = rec->rectSet != 0;
            break;
        case 2:
            usable = rec->ellipseSet != 0;
            break;
        case 3:
            usable = ReadPointerTag<void>(rec->image, TAG_AOI_POINT_BUFFER) && readPointCount(rec->image) >= 3;
            break;
        case 0:
            usable = false;
            break;
        default:
            break;
        }
        if (!usable)
            EnableMenuItem(sub, TOOL_CMD_MULTI_APPEND, MF_BYCOMMAND | MF_GRAYED);
        POINT at {};
        GetCursorPos(&at);
        // The choice is posted to `mainWindow`, so it is handled after this function has returned
        // and the menu is gone.
        TrackPopupMenu(sub, TPM_LEFTBUTTON, at.x, at.y, 0, mainWindow, nullptr);
        DestroyMenu(menu);
        break;
    }
    case TOOL_CMD_MULTI_SHOW:
        // A toggle: the library is told first, then the view's mark is set to the opposite of what
        // it was, and the repaint draws the new state.
        if (shown) {
            PressToolbarButton(TOOL_CMD_MULTI_AOI, false);
            AoiMultiple(mainWindow, bar, AOI_CMD_STOP, nullptr);
            record("VtAoiMultShow(0)");
        } else {
            PressToolbarButton(TOOL_CMD_MULTI_AOI, true);
            AoiMultiple(mainWindow, bar, AOI_CMD_START, nullptr);
            record("VtAoiMultShow(1)");
        }
        setShowsAoiSet(view, !shown);
        InvalidateRect(view, nullptr, TRUE);
        break;
    case TOOL_CMD_MULTI_APPEND:
        PressToolbarButton(TOOL_CMD_MULTI_AOI, true);
        if (shown) {
            AoiMultiple(mainWindow, bar, AOI_CMD_APPEND, nullptr);
        } else {
            // A set that is not shown is started before the AOI is added, and the two statements
            // are recorded in the same order.
            AoiMultiple(mainWindow, bar, AOI_CMD_START, nullptr);
            AoiMultiple(mainWindow, bar, AOI_CMD_APPEND, nullptr);
            setShowsAoiSet(view, true);
            record("VtAoiMultShow(1)");
        }
        record("VtAoiMultAppend(1)");
        break;
    case TOOL_CMD_MULTI_RESET: {
        // The same condition that greys the menu entry, tested again because the command can
        // arrive without the menu.
        if (!shown)
            break;
        // LoadText shares one buffer between calls.
        const std::string question = LoadText(14050);
        const std::string caption = LoadText(14051);
        if (MessageBox(mainWindow, question.c_str(), caption.c_str(), MB_ICONQUESTION | MB_YESNO) != IDYES)
            break;
        PressToolbarButton(TOOL_CMD_MULTI_AOI, false);
        AoiMultiple(mainWindow, bar, AOI_CMD_HIDE, nullptr);
        setShowsAoiSet(view, false);
        // The image lets go of the shape before the window frees its hold.
        OpxAoiSetImageAoi(rec->image, nullptr);
        if (rec->aoiShape) {
            // The record keeps an id, from which the handle is rebuilt for freeing. Setting the id
            // to 0 keeps the shape from being freed a second time through this record.
            OpxAoiFree(vtHandleFromId<AOISHAPE>(static_cast<uint32_t>(rec->aoiShape)));
            rec->aoiShape = 0;
            rec->aoiStale = 1;
        }
        record("VtAoiMultAppend(0)");
        break;
    }
    default:
        break;
    }
}

// Sets the icon of the window's class, so every window of that class is affected. An index of 1 or
// a null window is ignored.
void SetWindowIcon(HWND window, int index, HICON icon)
{
    if (!window || index == 1)
        return;
    SetClassLongPtr(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
}

// ---- The bar ------------------------------------------------------------------------

ToolsToolbar* GetToolsToolbarObject()
{
    return tools().toolbar;
}
HWND GetAoiToolbar()
{
    return toolbarWindow();
}

// Returns the existing bar's window if there is one, so repeated calls make one bar. The object is
// kept in the shared state before rebuild creates its window; if that yields no window, the object
// is deleted and null is returned.
HWND CreateToolsToolbar(HWND mainFrame)
{
    if (tools().toolbar)
        return tools().toolbar->hwnd();
    if (!mainFrame)
        return nullptr;
    tools().toolbar = new ToolsToolbar;
    tools().toolbar->rebuild(mainFrame);
    if (!tools().toolbar->hwnd()) {
        delete tools().toolbar;
        tools().toolbar = nullptr;
        return nullptr;
    }
    return tools().toolbar->hwnd();
}

void RebuildToolsToolbar()
{
    if (tools().toolbar)
        tools().toolbar->rebuild(GetMainWindow());
}

// Refreshes the floating toolbar first, which may exist without a tools bar, and then the button
// states of the bar.
void UpdateAoiToolbar()
{
    if (FloatingToolbarExists())
        MainFloatingToolbar().RefreshToolbarButtons();
    ToolsToolbar* bar = tools().toolbar;
    if (!bar)
        return;
    // A bar the saved bar state names floating gets its floating window.
    if (bar->isFloating() && !bar->floatingWindow() && bar->hwnd())
        bar->floatAt(bar->floatingPoint(), ToolsToolbar::kFloatRowButtons * kButtonSize.cx + 2 * kMargin);
    bar->updateEnabling();
}

namespace {

constexpr char kFloatClass[] = "VtToolsToolbarFloat";
constexpr UINT kMsgTakeBarState = WM_USER + 0x120;
constexpr UINT_PTR kFlyByTimer = 0x7B01;
// The status line may keep a button's text for about this long after the mouse has left the bar.
constexpr UINT kFlyByCheckMs = 200;
constexpr char kSeparatorLabel[] = "SEPARATOR";
// Added at both sides of a text: a label 100 pixels wide makes a button of 112. With the limit of
// 160 the text itself may take 148.
constexpr int kTextPadding = 6;
constexpr int kTextButtonMaxWidth = 160;

// A stock object, so nobody has to delete it. Measuring and painting both use it, which makes the
// measured widths fit the drawn text.
HFONT barFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int textExtent(const std::string& text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, barFont());
    SIZE size {0, 0};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

// The text a button without a picture shows: the label, cut with "..."
// where it would make the button wider than kTextButtonMaxWidth.
std::string shownLabel(const std::string& label, int& width)
{
    // `width` returns the extent of the text that is shown, without padding; extentOf adds the
    // padding later.
    width = textExtent(label);
    if (width + 2 * kTextPadding <= kTextButtonMaxWidth)
        return label;
    // The longest head of the label that fits with the dots.
    size_t fits = 0, tooLong = label.size();
    // Halving search: `fits` is a length known to fit (or 0), `tooLong` one that does not. If 18
    // of 40 characters fit, the tries are 20, 10, 15, 17, 18 and 19, and it ends with 18 and 19
    // side by side.
    while (tooLong - fits > 1) {
        const size_t mid = fits + (tooLong - fits) / 2;
        if (textExtent(label.substr(0, mid) + "...") + 2 * kTextPadding <= kTextButtonMaxWidth)
            fits = mid;
        else
            tooLong = mid;
    }
    const std::string shown = label.substr(0, fits) + "...";
    width = textExtent(shown);
    return shown;
}

// True for the whole word in any mixture of cases; a label that merely begins with it is not a
// gap.
bool isSeparatorLabel(const std::string& label)
{
    if (label.size() != sizeof kSeparatorLabel - 1)
        return false;
    for (size_t i = 0; i < label.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(label[i])) != kSeparatorLabel[i])
            return false;
    return true;
}

// The captioned window of a floating bar: its client area is the bar.
LRESULT CALLBACK floatWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ToolsToolbar* bar = tools().toolbar;
    // False while the window is still being created, because floatAt stores the handle afterwards,
    // and false once dock has cleared it. Messages of those phases must not move or hide the bar.
    const bool ours = bar && bar->floatingWindow() == hwnd && bar->hwnd();
    switch (msg) {
    case WM_SIZE:
        if (ours)
            MoveWindow(bar->hwnd(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_MOVE:
        // The bar state keeps where the floating bar stands.
        if (ours) {
            RECT r {};
            GetWindowRect(hwnd, &r);
            bar->setFloating(true, POINT {r.left, r.top});
        }
        return 0;
    case WM_CLOSE:
        // Closing hides the bar, as the bar command of the main frame does.
        if (ours)
            ShowWindow(bar->hwnd(), SW_HIDE);
        // The message is not passed on, since the default handling would destroy the window and
        // the bar inside it.
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_ERASEBKGND: {
        RECT client {};
        GetClientRect(hwnd, &client);
        FillButtonFace(reinterpret_cast<HDC>(wParam), client);
        return 1;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool registerFloatClass()
{
    WNDCLASS existing {};
    // Registering a name twice fails, so a class left from an earlier floating bar is taken as
    // success.
    if (GetClassInfo(AppInstance(), kFloatClass, &existing))
        return true;
    WNDCLASS wc {};
    wc.lpfnWndProc = floatWindowProc;
    wc.hInstance = AppInstance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kFloatClass;
    return RegisterClass(&wc) != 0;
}

} // namespace

ToolsToolbar::ToolsToolbar()
{
    // The object goes with its window, so it has to be made with new, as CreateToolsToolbar does.
    setAutoDelete(true);
    HDC screen = GetDC(nullptr);
    // Made for the screen's context: a bitmap made for a fresh memory context would be black and
    // white.
    m_strip = CreateCompatibleBitmap(screen, kStripWidth, kImageExtent);
    ReleaseDC(nullptr, screen);
}

ToolsToolbar::~ToolsToolbar()
{
    if (tools().toolbar == this)
        tools().toolbar = nullptr;
    if (m_strip)
        DeleteObject(m_strip);
}

// Runs after the bar's window is gone. The shared state is reset only if it still names this bar.
void ToolsToolbar::postNcDestroy()
{
    // The tool state lives with the main frame that carries the bar.
    if (tools().toolbar == this) {
        tools().toolbar = nullptr;
        tools().selectedTool = -1;
        tools().rectSlot = tools().zoomSlot = tools().handSlot = -1;
        tools().pressed.clear();
    }
    // A floating window left without its bar goes too.
    HWND floating = m_floatWindow;
    // Cleared before the window is destroyed, so nothing reached from there takes the bar for a
    // floating one.
    m_floatWindow = nullptr;
    if (floating && IsWindow(floating))
        DestroyWindow(floating);
    // Last, because the base may delete this object here; no member may be used after it.
    ToolBar::postNcDestroy();
}

// Builds the buttons anew from the menu table: pictures into the strip, then the window if there
// is none yet, then buttons, tips, size and states. Four lists run in parallel, one element per
// button: command id, entry index, text and text width. A gap has 0, -1, an empty text and 0 in
// them.
void ToolsToolbar::rebuild(HWND mainWindow)
{
    // The status line is restored while the old button index still has its meaning.
    if (m_hwnd)
        flyBy(-1);
    // Must come before the tips are cleared, as it walks that list to take them from the tooltip
    // control.
    removeTipTools();
    m_tips.clear();
    m_ids.clear();
    m_entryIndex.clear();
    m_texts.clear();
    m_textWidths.clear();
    const auto& entries = menuItemTable().entries;
    // An unavailable entry is left out only if it also asks to be hidden; otherwise it becomes a
    // button that entryEnabled keeps disabled.
    auto shown = [](const MenuItemEntry& entry) {
        return !entry.label.empty() && !((entry.flags & MIF_HIDE_IF_MISSING) && (entry.flags & MIF_UNAVAILABLE));
    };
    // One strip place for every button that may come.
    int wanted = 0;
    for (const MenuItemEntry& entry : entries)
        wanted += shown(entry) ? 1 : 0;
    HDC screen = GetDC(nullptr);
    // The strip grows and never shrinks: with 60 places and 70 buttons wanted, a new one of 1400
    // pixels replaces it. If that cannot be made the old strip stays, and the loop below stops
    // when its places are used up.
    if (wanted > m_stripImages || !m_strip) {
        HBITMAP larger = CreateCompatibleBitmap(screen, std::max(wanted, m_stripImages) * kImageExtent, kImageExtent);
        if (larger) {
            if (m_strip)
                DeleteObject(m_strip);
            m_strip = larger;
            m_stripImages = std::max(wanted, m_stripImages);
        }
    }
    HDC stripDc = CreateCompatibleDC(screen);
    HDC sourceDc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldStrip = SelectObject(stripDc, m_strip);
    FillButtonFace(stripDc, RECT {0, 0, m_stripImages * kImageExtent, kImageExtent});

    const std::string folder = GetProgramFolder();
    HMODULE bitmapModule = LoadLibrary((folder + "vtbmp32.dll").c_str());
    int images = 0; // strip places in use: every button that is no gap
    for (size_t i = 0; i < entries.size() && images < m_stripImages; ++i) {
        const MenuItemEntry& entry = entries[i];
        if (!shown(entry))
            continue;
        // The picture's name is the label with "up" added. It is looked for with no module given,
        // then in vtbmp32.dll, and for tool entries at last in the entry's own module; the first
        // one found is used.
        const std::string name = entry.label + "up";
        HBITMAP bitmap = VtCntlLoadBitmap(nullptr, name.c_str());
        if (!bitmap && bitmapModule)
            bitmap = VtCntlLoadBitmap(bitmapModule, name.c_str());
        if (!bitmap && !entry.module.empty() && entry.kind == MEK_TOOL) {
            if (HMODULE module = LoadLibrary((folder + entry.module).c_str())) {
                bitmap = VtCntlLoadBitmap(module, name.c_str());
                FreeLibrary(module);
            }
        }
        // A gap needs both the lack of a picture and either the separator label or no command. It
        // takes no place in the strip.
        if (!bitmap && (isSeparatorLabel(entry.label) || entry.commandId == 0)) {
            m_ids.push_back(0);
            m_entryIndex.push_back(-1);
            m_texts.emplace_back();
            m_textWidths.push_back(0);
            continue;
        }
        m_ids.push_back(entry.commandId);
        m_entryIndex.push_back(static_cast<int>(i));
        if (!bitmap) {
            // No picture anywhere: the button says what it is.
            int width = 0;
            m_texts.push_back(shownLabel(entry.label, width));
            m_textWidths.push_back(width);
            // The place stays empty but is counted, which keeps the strip places in step with the
            // buttons that are no gaps.
            ++images;
            continue;
        }
        m_texts.emplace_back();
        m_textWidths.push_back(0);
        BITMAP info {};
        GetObject(bitmap, sizeof info, &info);
        HGDIOBJ oldSource = SelectObject(sourceDc, bitmap);
        // Copies the middle of a larger picture: one of 24 by 22 is read from (2, 1). For a
        // smaller one the start is held at 0.
        BitBlt(stripDc, images * kImageExtent, 0, kImageExtent, kImageExtent, sourceDc,
            std::max<LONG>(0, (info.bmWidth - kImageExtent) / 2), std::max<LONG>(0, (info.bmHeight - kImageExtent) / 2),
            SRCCOPY);
        SelectObject(sourceDc, oldSource);
        DeleteObject(bitmap);
        ++images;
    }
    if (bitmapModule)
        FreeLibrary(bitmapModule);
    // The strip must leave this context before paint can select it into another one.
    SelectObject(stripDc, oldStrip);
    DeleteDC(stripDc);
    DeleteDC(sourceDc);

    // The window and its tooltip are made once; a later rebuild keeps them and changes the
    // contents. When creation fails the return leaves no window, which CreateToolsToolbar checks.
    if (!m_hwnd) {
        auto* frame = dynamic_cast<appfw::FrameWnd*>(appfw::Window::fromHandle(mainWindow));
        if (!frame || !create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, kToolbarId))
            return;
        enableDocking(CBRS_ALIGN_ANY);
        setSizes(kButtonSize, SIZE {kImageExtent, kImageExtent});
        // The buttons' descriptions as tips, owned by the main window.
        m_tooltip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame->hwnd(), nullptr, AppInstance(), nullptr);
        if (m_tooltip)
            SendMessage(m_tooltip, TTM_ACTIVATE, TRUE, 0);
        // Once the frame has read its bar state: a bar it names floating
        // gets its floating window.
        PostMessage(m_hwnd, kMsgTakeBarState, 0, 0);
    }
    std::vector<UINT> ids(m_ids.size());
    for (size_t s = 0; s < m_ids.size(); ++s)
        ids[s] = m_ids[s] ? m_ids[s] : ID_SEPARATOR;
    setButtons(ids.data(), count());
    // Taken after setButtons, because the layout reads the new buttons' styles as well as the text
    // widths gathered above.
    const std::vector<RECT> rects = buttonRects();
    for (int s = 0; s < count(); ++s) {
        const UINT id = m_ids[static_cast<size_t>(s)];
        if (!id)
            continue;
        if (tools().pressed.count(id))
            setButtonStyle(s, button(s).style | TBBS_CHECKED);
        const RECT rect = static_cast<size_t>(s) < rects.size() ? rects[static_cast<size_t>(s)] : RECT {0, 0, 0, 0};
        // The text comes from the button's own entry, not from a search by command id.
        m_tips.push_back(Tip {id, rect, entries[static_cast<size_t>(m_entryIndex[static_cast<size_t>(s)])].text});
    }
    addTipTools();
    if (m_floatWindow) {
        fitFloatingWindow();
    } else {
        ShowWindow(m_hwnd, SW_HIDE);
        ShowWindow(m_hwnd, SW_SHOW);
    }
    if (m_frame)
        m_frame->recalcLayout();
    // Done at the end, when the new buttons are in place to receive their states.
    updateEnabling();
}

// Sets the disabled bit of every button that is no gap from its menu entry and the active image.
// The entry index is checked against the table, and a style is written only when it differs, so
// unchanged buttons are left alone.
void ToolsToolbar::updateEnabling()
{
    const int image = activeImage();
    const auto& entries = menuItemTable().entries;
    for (int s = 0; s < count() && s < buttonCount(); ++s) {
        if (!m_ids[static_cast<size_t>(s)])
            continue;
        const int e = m_entryIndex[static_cast<size_t>(s)];
        const bool enabled
            = e >= 0 && e < static_cast<int>(entries.size()) && entryEnabled(entries[static_cast<size_t>(e)], image);
        const UINT style = button(s).style;
        const UINT wanted = enabled ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED);
        if (wanted != style)
            setButtonStyle(s, wanted);
    }
}

// Changes the check mark of the button alone. Callers who want it to survive a rebuild go through
// PressToolbarButton, which also keeps the id.
void ToolsToolbar::press(UINT id, bool pressed)
{
    const int index = commandToIndex(id);
    if (index < 0)
        return;
    const UINT style = button(index).style;
    setButtonStyle(index, pressed ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
}

bool ToolsToolbar::isPressed(UINT id) const
{
    const int index = commandToIndex(id);
    return index >= 0 && (button(index).style & TBBS_CHECKED);
}

// An id without a button is reported as not enabled, just as isPressed reports it as not pressed.
bool ToolsToolbar::isEnabled(UINT id) const
{
    const int index = commandToIndex(id);
    return index >= 0 && !(button(index).style & TBBS_DISABLED);
}

std::string ToolsToolbar::tooltipText(UINT id) const
{
    for (const Tip& t : m_tips)
        if (t.id == id)
            return t.text;
    return {};
}

// The width at which rows wrap: the floating row length, or the client width of the main window.
// With wrapping switched off, 32767 in effect gives a single row. Without a main window the length
// last used is taken; a vertical bar gets 0, as its layout does not use it.
int ToolsToolbar::wrapLength() const
{
    if (!isHorizontal())
        return 0;
    if (m_floatWindow)
        return m_floatRowLength;
    HWND main = GetMainWindow();
    if (!main)
        return m_lastRowLength;
    if (!programSettings().prfWrapToolBar)
        return 32767;
    RECT client {};
    GetClientRect(main, &client);
    return client.right - client.left;
}

// The room a button takes along the bar. In a row, a text of 10 pixels needs 22 with its padding
// and gets the normal 27, while one of 100 gets 112; in a column every button that is no gap takes
// the button height.
int ToolsToolbar::extentOf(int index, bool horizontal) const
{
    if (button(index).style & TBBS_SEPARATOR)
        return kSeparatorWidth;
    if (!horizontal)
        return m_buttonSize.cy;
    const size_t s = static_cast<size_t>(index);
    const int text = s < m_textWidths.size() ? m_textWidths[s] : 0;
    return text > 0 ? std::max<int>(m_buttonSize.cx, text + 2 * kTextPadding) : m_buttonSize.cx;
}

// The one source of button positions for painting, hit tests, tips and sizes. It returns a
// rectangle for each button, gaps included, so indexes match. Nothing is cached: the result
// follows the dock side, the row length and the column length of the moment.
std::vector<RECT> ToolsToolbar::buttonRects() const
{
    std::vector<RECT> rects;
    rects.reserve(static_cast<size_t>(buttonCount()));
    const bool horizontal = isHorizontal();
    int x = kMargin, y = kMargin;
    if (!horizontal) {
        // Docked at a side: one button per row, and a further column when
        // the frame's height is used up.
        int column = m_buttonSize.cx;
        // All columns get the width of the widest button, so that no text reaches into the next
        // column.
        for (int i = 0; i < buttonCount(); ++i)
            if (!(button(i).style & TBBS_SEPARATOR))
                column = std::max(column, extentOf(i, true));
        for (int i = 0; i < buttonCount(); ++i) {
            const int extent = extentOf(i, false);
            // With a column length of 100, three buttons of 26 reach from 2 to 80; a fourth would
            // end at 106, past 98, and opens a new column. The first test keeps a button that is
            // too high from leaving an empty column; a length of 0 means no limit.
            if (y > kMargin && m_columnLength > 0 && y + extent > m_columnLength - kMargin) {
                y = kMargin;
                x += column;
            }
            rects.push_back(RECT {x, y, x + column, y + extent});
            y += extent;
        }
        return rects;
    }
    const int length = wrapLength();
    for (int i = 0; i < buttonCount(); ++i) {
        int extent = extentOf(i, true);
        // With a length of 100, three buttons of 27 end at 83; a fourth would end at 110, past 98,
        // and starts the next row at y 28. A button wider than the row stays where it is if it is
        // the first there.
        if (x > kMargin && x + extent > length - kMargin) {
            x = kMargin;
            y += m_buttonSize.cy;
            // A gap that would open a row is not shown.
            if (button(i).style & TBBS_SEPARATOR)
                extent = 0;
        }
        rects.push_back(RECT {x, y, x + extent, y + m_buttonSize.cy});
        x += extent;
    }
    return rects;
}

RECT ToolsToolbar::buttonRect(int index) const
{
    if (index < 0 || index >= buttonCount())
        return RECT {0, 0, 0, 0};
    return buttonRects()[static_cast<size_t>(index)];
}

// The height of a horizontal bar or the width of a vertical one: the furthest button edge plus the
// margin, 30 for a single row. An empty bar is left to the base class.
int ToolsToolbar::calcFixedThickness(bool horizontal, int length) const
{
    if (buttonCount() == 0)
        return ToolBar::calcFixedThickness(horizontal, length);
    // The method is const for the base class but must store the length first, because buttonRects
    // reads it from the members.
    auto* self = const_cast<ToolsToolbar*>(this);
    if (horizontal)
        self->m_lastRowLength = wrapLength();
    else
        self->m_columnLength = length;
    int extent = 0;
    for (const RECT& r : buttonRects())
        extent = std::max<int>(extent, horizontal ? r.bottom : r.right);
    return extent + kMargin;
}

// Sizes the floating window to the wrapped rows. The width is at least the row length, so the next
// layout wraps as this one did, and it grows if a single button is wider.
void ToolsToolbar::fitFloatingWindow()
{
    if (!m_floatWindow || !m_hwnd)
        return;
    int height = 0, width = 0;
    for (const RECT& r : buttonRects()) {
        height = std::max<int>(height, r.bottom);
        width = std::max<int>(width, r.right);
    }
    RECT frame {0, 0, std::max(width, m_floatRowLength - kMargin) + kMargin, height + kMargin};
    const DWORD style = static_cast<DWORD>(GetWindowLong(m_floatWindow, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLong(m_floatWindow, GWL_EXSTYLE));
    // Kept before the frame is widened by caption and borders: the window gets the outer size, the
    // bar inside it the client size.
    const RECT client = frame;
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    SetWindowPos(m_floatWindow, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MoveWindow(m_hwnd, 0, 0, client.right, client.bottom, TRUE);
    // A floating bar that grew, or stood on a larger screen, is moved back
    // onto the work area.
    KeepWindowOnWorkArea(m_floatWindow);
    placeTips();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// Takes the bar out of the frame into a captioned window at `where`, or moves that window if the
// bar already floats. A row holds at least one button, 31 pixels with both margins. On failure the
// bar stays where it was and false is returned.
bool ToolsToolbar::floatAt(POINT where, int rowLength)
{
    if (!m_hwnd)
        return false;
    m_floatRowLength = std::max<int>(rowLength, m_buttonSize.cx + 2 * kMargin);
    if (m_floatWindow) {
        SetWindowPos(m_floatWindow, nullptr, where.x, where.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        fitFloatingWindow();
        return true;
    }
    if (!registerFloatClass())
        return false;
    HWND owner = m_frame ? m_frame->hwnd() : GetParent(m_hwnd);
    HWND window = CreateWindowEx(WS_EX_TOOLWINDOW, kFloatClass, "Tools", WS_POPUP | WS_CAPTION | WS_SYSMENU, where.x,
        where.y, 100, 40, owner, nullptr, AppInstance(), nullptr);
    if (!window)
        return false;
    // Stored before the bar changes its parent, because wrapLength and both window procedures tell
    // a floating bar by this handle.
    m_floatWindow = window;
    setDockSide(CBRS_ALIGN_TOP);
    setFloating(true, where);
    SetParent(m_hwnd, window);
    fitFloatingWindow();
    ShowWindow(m_hwnd, SW_SHOWNA);
    ShowWindow(window, SW_SHOWNA);
    // The frame lays itself out again now that the bar no longer takes room in it.
    if (m_frame)
        m_frame->recalcLayout();
    return true;
}

// The way back from floatAt; a docked bar is left alone.
void ToolsToolbar::dock()
{
    if (!m_floatWindow)
        return;
    HWND floating = m_floatWindow;
    // Cleared first, so that the messages of the steps below are not handled as those of a
    // floating bar.
    m_floatWindow = nullptr;
    // The bar must have its old parent back before the floating window is destroyed, since a
    // window takes its children with it.
    if (m_frame && m_frame->hwnd())
        SetParent(m_hwnd, m_frame->hwnd());
    setFloating(false);
    DestroyWindow(floating);
    ShowWindow(m_hwnd, SW_SHOW);
    if (m_frame)
        m_frame->recalcLayout();
    placeTips();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// The index of the button under a point of the bar, or -1 for a gap or free space. Callers get an
// index, not a command id.
int ToolsToolbar::hitButton(POINT at) const
{
    const std::vector<RECT> rects = buttonRects();
    for (int i = 0; i < buttonCount(); ++i) {
        const RECT& r = rects[static_cast<size_t>(i)];
        if (!(button(i).style & TBBS_SEPARATOR) && PtInRect(&r, at))
            return i;
    }
    return -1;
}

// Shows the description of the button under the mouse in the status line. The old status text is
// saved on coming from no button and put back on leaving, so passing from button to button does
// not save a description as the old text. A button without a description is treated like leaving.
void ToolsToolbar::flyBy(int index)
{
    if (index == m_flyBy)
        return;
    // The button's own entry: several buttons may send one command.
    const auto& entries = menuItemTable().entries;
    const int e = index >= 0 && index < count() ? m_entryIndex[static_cast<size_t>(index)] : -1;
    const std::string text
        = e >= 0 && e < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(e)].text : std::string();
    if (text.empty()) {
        if (m_flyBy >= 0) {
            SetStatusText(0, m_statusBeforeFlyBy.c_str());
            KillTimer(m_hwnd, kFlyByTimer);
        }
        m_flyBy = -1;
        return;
    }
    if (m_flyBy < 0) {
        m_statusBeforeFlyBy = GetStatusText(0);
        // The bar hears no mouse once it has left: a timer looks for it.
        SetTimer(m_hwnd, kFlyByTimer, kFlyByCheckMs, nullptr);
    }
    m_flyBy = index;
    SetStatusText(0, text.c_str());
}

// The tool-tip record of a button's tip on the bar.
TOOLINFO ToolsToolbar::tipTool(HWND bar, const Tip& t)
{
    // The control tells its tools apart by window and id, so adding, moving and removing must all
    // use the record built here. The text is left out, as only adding needs it.
    TOOLINFO ti {};
    ti.cbSize = sizeof ti;
    ti.hwnd = bar;
    ti.uId = t.id;
    ti.rect = t.rect;
    return ti;
}

// Moves the tips to the present button positions; needed after every change of size or parent,
// because the control keeps its own copy of the rectangles. A tip whose command has no button
// keeps its old place.
void ToolsToolbar::placeTips()
{
    const std::vector<RECT> rects = buttonRects();
    for (Tip& t : m_tips) {
        const int index = commandToIndex(t.id);
        if (index >= 0)
            t.rect = rects[static_cast<size_t>(index)];
        if (m_tooltip) {
            TOOLINFO ti = tipTool(m_hwnd, t);
            SendMessage(m_tooltip, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    if (m_tooltip)
        SetWindowPos(m_tooltip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ToolsToolbar::addTipTools()
{
    if (!m_tooltip || !m_hwnd)
        return;
    for (const Tip& t : m_tips) {
        TOOLINFO ti = tipTool(m_hwnd, t);
        ti.lpszText = const_cast<LPSTR>(t.text.c_str());
        SendMessage(m_tooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
    SendMessage(m_tooltip, TTM_ACTIVATE, TRUE, 0);
    // An automatic delay time of -1 gives the control its default times back.
    SendMessage(m_tooltip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(-1, 0));
}

void ToolsToolbar::removeTipTools()
{
    if (!m_tooltip)
        return;
    for (const Tip& t : m_tips) {
        TOOLINFO ti = tipTool(m_hwnd, t);
        SendMessage(m_tooltip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void ToolsToolbar::paint(HDC dc)
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    FillButtonFace(dc, client);
    HDC stripDc = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(stripDc, m_strip);
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DLIGHT));
    HGDIOBJ oldFont = SelectObject(dc, barFont());
    SetBkMode(dc, TRANSPARENT);
    // Computed once for the whole pass, as every call lays out all the buttons again.
    const std::vector<RECT> rects = buttonRects();
    for (int i = 0; i < buttonCount(); ++i) {
        const Button& b = button(i);
        if ((b.style & TBBS_SEPARATOR) || b.image < 0)
            continue;
        const RECT& r = rects[static_cast<size_t>(i)];
        const bool checked = (b.style & TBBS_CHECKED) != 0;
        const bool disabled = (b.style & TBBS_DISABLED) != 0;
        const std::string& text = m_texts[static_cast<size_t>(i)];
        if (checked || !text.empty()) {
            // A pressed tool shows sunken; a text button raised, so that its
            // text reads as a button.
            HGDIOBJ oldPen = SelectObject(dc, checked ? shadow : light);
            // One line runs from the lower left corner over the top to the right, then another pen
            // goes on down and back. Dark first gives a sunken edge, light first a raised one.
            MoveToEx(dc, r.left + 1, r.bottom - 2, nullptr);
            LineTo(dc, r.left + 1, r.top + 1);
            LineTo(dc, r.right - 2, r.top + 1);
            SelectObject(dc, checked ? light : shadow);
            LineTo(dc, r.right - 2, r.bottom - 2);
            LineTo(dc, r.left + 1, r.bottom - 2);
            SelectObject(dc, oldPen);
        }
        const int shift = checked ? 1 : 0;
        if (!text.empty()) {
            RECT area {r.left + shift, r.top + shift, r.right + shift, r.bottom + shift};
            SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            continue;
        }
        const int x = r.left + (r.right - r.left - kImageExtent) / 2;
        const int y = r.top + (r.bottom - r.top - kImageExtent) / 2;
        // Works on the place numbers given out by rebuild: place 3 starts at pixel 60 of the
        // strip.
        BitBlt(dc, x + shift, y + shift, kImageExtent, kImageExtent, stripDc, b.image * kImageExtent, 0, SRCCOPY);
        if (disabled) {
            // Greyed: every other pixel takes the face colour.
            const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
            // Even rows start at pixel 0 and odd rows at 1, a checkerboard over 200 of the 400
            // pixels.
            for (int yy = 0; yy < kImageExtent; ++yy)
                for (int xx = (yy & 1); xx < kImageExtent; xx += 2)
                    SetPixel(dc, x + xx, y + yy, faceColour);
        }
    }
    // The pens were already deselected after each edge and can be deleted; the strip is released
    // by the context, not deleted, as the next paint needs it.
    SelectObject(dc, oldFont);
    DeleteObject(shadow);
    DeleteObject(light);
    SelectObject(stripDc, old);
    DeleteDC(stripDc);
}

// Handles the mouse, painting and floating of the bar. A click becomes a WM_COMMAND to the frame,
// and the check mark is not changed here; that is left to PressToolbarButton.
LRESULT ToolsToolbar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_tooltip && msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP && msg != WM_LBUTTONDBLCLK && msg != WM_RBUTTONDBLCLK) {
        // The tooltip control hears the bar's mouse first.
        SendMessage(m_tooltip, TTM_ACTIVATE, TRUE, 0);
        RelayToTooltip(m_tooltip, m_hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_DESTROY: {
        // The tooltip is owned by the main window and would not go with the bar. The member is
        // cleared first, so later messages do not relay to a window being destroyed.
        HWND tip = m_tooltip;
        m_tooltip = nullptr;
        if (tip && IsWindow(tip))
            DestroyWindow(tip);
        return ToolBar::windowProc(msg, wParam, lParam);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        paint(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_SIZE: {
        const LRESULT r = ToolBar::windowProc(msg, wParam, lParam);
        // A width of 0 is ignored, so a collapsed window does not lose its row length. An equal
        // width, as after fitFloatingWindow, needs no new layout.
        if (m_floatWindow && LOWORD(lParam) > 0 && LOWORD(lParam) != m_floatRowLength) {
            // The floating window was made wider or narrower: the rows follow.
            m_floatRowLength = LOWORD(lParam);
            InvalidateRect(m_hwnd, nullptr, TRUE);
        }
        placeTips();
        return r;
    }
    case kMsgTakeBarState:
        if (isFloating() && !m_floatWindow)
            floatAt(floatingPoint(), kFloatRowButtons * m_buttonSize.cx + 2 * kMargin);
        return 0;
    case WM_SHOWWINDOW:
        // The bar command shows and hides a floating bar with its window.
        if (m_floatWindow)
            ShowWindow(m_floatWindow, wParam ? SW_SHOWNA : SW_HIDE);
        return ToolBar::windowProc(msg, wParam, lParam);
    case WM_MOUSEMOVE:
        // The signed macros matter: while the mouse is captured, positions left of or above the
        // bar are negative.
        flyBy(hitButton(POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        return ToolBar::windowProc(msg, wParam, lParam);
    case WM_TIMER:
        if (wParam == kFlyByTimer) {
            // Only the leaving is looked for: the moves over the bar say
            // which button the mouse is on.
            POINT at {};
            // Cursor and window rectangle are both in screen coordinates. A hidden bar counts as
            // left, too.
            GetCursorPos(&at);
            RECT shown {};
            GetWindowRect(m_hwnd, &shown);
            if (!PtInRect(&shown, at) || !IsWindowVisible(m_hwnd))
                flyBy(-1);
            return 0;
        }
        return ToolBar::windowProc(msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: {
        const POINT at {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int hit = hitButton(at);
        if (msg == WM_LBUTTONDBLCLK && hit < 0) {
            // A double click beside the buttons floats the bar or docks it.
            if (m_floatWindow) {
                dock();
            } else {
                // The new window opens 40 pixels right of and below the bar's present corner.
                POINT where {0, 0};
                ClientToScreen(m_hwnd, &where);
                floatAt(POINT {where.x + 40, where.y + 40}, kFloatRowButtons * m_buttonSize.cx + 2 * kMargin);
            }
            return 0;
        }
        if (msg != WM_LBUTTONUP) {
            // A double click on a button arms it like a first press, so fast clicking sends one
            // command per click. Disabled buttons and gaps store -1 and are not captured.
            m_pressed = (hit >= 0 && !(button(hit).style & TBBS_DISABLED)) ? hit : -1;
            if (m_pressed >= 0)
                SetCapture(m_hwnd);
            return 0;
        }
        // Taken into a local and cleared before the capture ends and the command is sent, since
        // handling the command may rebuild the bar or press again.
        const int pressed = m_pressed;
        m_pressed = -1;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        // The command goes out only if the mouse is released over the button it was pressed on;
        // moving off before the release cancels it.
        if (pressed >= 0 && hit == pressed && m_frame && m_frame->hwnd())
            SendMessage(m_frame->hwnd(), WM_COMMAND, MAKEWPARAM(button(pressed).id, BN_CLICKED),
                reinterpret_cast<LPARAM>(m_hwnd));
        return 0;
    }
    default:
        return ToolBar::windowProc(msg, wParam, lParam);
    }
}
