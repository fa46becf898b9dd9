// The tools toolbar of the main frame: buttons from the menu file, their
// enabled states, the wrapping layout, and the switching of the image
// window tools (rectangle, ellipse and irregular AOI, zoom, hand).
#include "ui/toolbar.h"
#include "ui/state.h"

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

#include <algorithm>
#include <set>
#include <string>

using appfw::CBRS_ALIGN_ANY;
using appfw::CBRS_ALIGN_TOP;
using appfw::ID_SEPARATOR;
using appfw::TBBS_CHECKED;
using appfw::TBBS_DISABLED;
using appfw::TBBS_SEPARATOR;

namespace {

constexpr UINT kToolbarId = 0xE800;
constexpr int kStripWidth = 1200;
constexpr int kMargin = 2;
constexpr int kSeparatorWidth = 8;
constexpr SIZE kButtonSize {27, 26};
constexpr int kImageExtent = 20;
constexpr WPARAM kAoiChangedCode = 74;
constexpr WPARAM kAoiRectFromTool = 66;
constexpr LONG kTagNoProcessing = -920;
constexpr DWORD kPointBufferBytes = 256000;
constexpr char kShownProperty[] = "VtAoiSetShown";

ToolsToolbarContext& tools()
{
    return Ui().toolsToolbar;
}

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

void record(const char* statement)
{
    if (!tools().quiet)
        RecordStatement("%s", statement);
}

HWND toolbarWindow()
{
    return tools().toolbar ? tools().toolbar->hwnd() : nullptr;
}

int imageType(int image)
{
    LONG type = -1;
    if (image < 0 || CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0)
        return -1;
    return type;
}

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

bool hasAoiSet(int image)
{
    const auto* list = ReadPointerTag<const AOI_LIST>(image, AOI_TAG_MULTI_LIST);
    return list && list->first;
}

bool showsAoiSet(HWND view)
{
    return view && GetProp(view, kShownProperty) != nullptr;
}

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
        SHORT count = 0;
        for (const AOI_LIST_ENTRY* e = list->first; e; e = e->next)
            ++count;
        list->current = shown ? count : 0;
    }
}

void leaveCommon(HWND window, ImageWindowRecord* rec)
{
    SetWindowAoiType(window, 0);
    OpxAoiSetImageAoi(rec->image, nullptr);
    BroadcastToolEvent(window, 1, TE_AOI_CHANGED, kAoiChangedCode, 0);
    record("VtAoiShow(FRAME_NONE)");
}

void leaveTool(HWND window, ImageWindowRecord* rec, int tool)
{
    HWND main = GetMainWindow();
    switch (tool) {
    case TOOL_CMD_RECT:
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
    if (!ReadPointerTag<void>(image, TAG_AOI_POINT_BUFFER)) {
        void* buffer = CorImgAlloc(COR_MEM_MOVEABLE, kPointBufferBytes);
        if (buffer) {
            CorImgSetLocalData(image, &buffer, sizeof buffer, TAG_AOI_POINT_BUFFER, -1);
            writePointCount(image, 0);
        }
    }
    LONG count = readPointCount(image);
    if (count < 3) {
        count = 0;
        writePointCount(image, 0);
    }
    return count;
}

void enterTool(HWND window, ImageWindowRecord* rec, int tool)
{
    HWND main = GetMainWindow();
    switch (tool) {
    case TOOL_CMD_RECT:
        SetWindowAoiType(window, 1);
        // A slot number kept from before (its table cleared, or its main
        // frame gone without the bar) may belong to another client now.
        if (tools().rectSlot >= 0) {
            const ToolSlot* own = GetToolSlot(tools().rectSlot);
            if (!own || own->procedure != &RectFrameClientProc)
                tools().rectSlot = -1;
        }
        if (tools().rectSlot < 0) {
            BroadcastToolEvent(window, 1, TE_IMAGE_CHANGED, 1, 0);
            const int slot = RegisterToolClient(window, CLIENT_TYPE_BOUND, RectFrameClientProc);
            tools().rectSlot = slot >= 0 ? slot : -1;
        }
        if (GetWindowRectFlag(window)) {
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
        slot = tool == TOOL_CMD_ZOOM ? StartZoomTool() : StartHandTool();
        SetWindowAoiType(window, 0);
        OpxAoiSetImageAoi(rec->image, nullptr);
        break;
    }
    case TOOL_CMD_ELLIPSE:
        BroadcastToolEvent(window, 1, TE_IMAGE_CHANGED, 1, 0);
        SetWindowAoiType(window, 2);
        if (GetWindowEllipseFlag(window)) {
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

bool entryEnabled(const MenuItemEntry& entry, int image)
{
    const DWORD flags = entry.flags;
    if (flags & MIF_UNAVAILABLE)
        return false;
    if (flags & MIF_TYPE_MASK) {
        const int type = imageType(image);
        if (type < 0 || type > 9 || type == 7 || !(flags & menuTypeFlagOfImageType(type)))
            return false;
        return true;
    }
    if (flags & MIF_NO_TAG_920) {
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
    const bool previous = tools().quiet;
    tools().quiet = quiet;
    return previous;
}

int SelectedAoiFrameTool()
{
    return tools().selectedTool;
}

void PressToolbarButton(UINT id, bool pressed)
{
    if (pressed)
        tools().pressed.insert(id);
    else
        tools().pressed.erase(id);
    if (tools().toolbar)
        tools().toolbar->press(id, pressed);
}

bool IsToolbarButtonPressed(UINT id)
{
    return tools().pressed.count(id) != 0;
}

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
    for (UINT id = TOOL_CMD_RECT; id <= TOOL_CMD_IRREGULAR; ++id)
        PressToolbarButton(id, static_cast<int>(id) == tools().selectedTool);
}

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

int WINAPI RectFrameClientProc(HWND window, int slot, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    const ToolSlot* own = GetToolSlot(slot);
    HWND ownWindow = own ? own->window : nullptr;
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
            const RECT wanted = *reinterpret_cast<const RECT*>(lParam);
            RECT current {};
            VtFrmGetRect(window, &current);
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

int SelectAoiTool(int shape, int state)
{
    HWND view = nullptr;
    ImageWindowRecord* rec = activeRecord(&view);
    if (!rec)
        return 0;
    const int result = rec->aoiType;
    QuietScope quiet;
    if (shape == -1 && state == -1) {
        if (HWND main = GetMainWindow())
            SendMessage(main, WM_COMMAND, TOOL_CMD_AOI, 0);
        return result;
    }
    if (shape == -1 && state != 0) {
        PressToolbarButton(TOOL_CMD_MULTI_AOI, showsAoiSet(view));
        shape = rec->aoiType;
    } else if (shape < -1 || shape > 4) {
        shape = rec->aoiType;
    }
    if (shape < 1 || shape > 4) {
        SelectAoiFrameTool(view, rec->aoiType);
        return result;
    }
    static constexpr int kToolOfShape[5]
        = {-1, TOOL_CMD_RECT, TOOL_CMD_ELLIPSE, TOOL_CMD_IRREGULAR, TOOL_CMD_IRREGULAR};
    const int tool = kToolOfShape[shape];
    const bool pressed = IsToolbarButtonPressed(static_cast<UINT>(tool));
    if (state != 0) {
        if (pressed)
            return result;
        SelectAoiFrameTool(view, tool);
        if (shape == 4)
            SetWindowAoiType(view, 4);
    } else if (pressed) {
        SelectAoiFrameTool(view, -1);
        SetWindowAoiType(view, 0);
    }
    return result;
}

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
        AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "MENUMAOIPOPUP");
        HMENU sub = GetSubMenu(menu, 0);
        const bool haveSet = hasAoiSet(rec->image);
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
        TrackPopupMenu(sub, TPM_LEFTBUTTON, at.x, at.y, 0, mainWindow, nullptr);
        DestroyMenu(menu);
        break;
    }
    case TOOL_CMD_MULTI_SHOW:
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
            AoiMultiple(mainWindow, bar, AOI_CMD_START, nullptr);
            AoiMultiple(mainWindow, bar, AOI_CMD_APPEND, nullptr);
            setShowsAoiSet(view, true);
            record("VtAoiMultShow(1)");
        }
        record("VtAoiMultAppend(1)");
        break;
    case TOOL_CMD_MULTI_RESET: {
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

void UpdateAoiToolbar()
{
    if (tools().toolbar)
        tools().toolbar->updateEnabling();
}

ToolsToolbar::ToolsToolbar()
{
    setAutoDelete(true);
    HDC screen = GetDC(nullptr);
    m_strip = CreateCompatibleBitmap(screen, kStripWidth, kImageExtent);
    ReleaseDC(nullptr, screen);
    for (int& e : m_entryIndex)
        e = -1;
}

ToolsToolbar::~ToolsToolbar()
{
    if (tools().toolbar == this)
        tools().toolbar = nullptr;
    if (m_strip)
        DeleteObject(m_strip);
}

void ToolsToolbar::postNcDestroy()
{
    // The tool state lives with the main frame that carries the bar.
    if (tools().toolbar == this) {
        tools().toolbar = nullptr;
        tools().selectedTool = -1;
        tools().rectSlot = tools().zoomSlot = tools().handSlot = -1;
        tools().pressed.clear();
    }
    ToolBar::postNcDestroy();
}

void ToolsToolbar::rebuild(HWND mainWindow)
{
    m_tips.clear();
    m_count = 0;
    HDC screen = GetDC(nullptr);
    HDC stripDc = CreateCompatibleDC(screen);
    HDC sourceDc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldStrip = SelectObject(stripDc, m_strip);
    FillButtonFace(stripDc, RECT {0, 0, kStripWidth, kImageExtent});

    const std::string folder = GetProgramFolder();
    HMODULE bitmapModule = LoadLibrary((folder + "vtbmp32.dll").c_str());
    const auto& entries = menuItemTable().entries;
    int images = 0;
    for (size_t i = 0; i < entries.size() && m_count < kMaxButtons; ++i) {
        const MenuItemEntry& entry = entries[i];
        if (entry.label.empty())
            continue;
        if ((entry.flags & MIF_HIDE_IF_MISSING) && (entry.flags & MIF_UNAVAILABLE))
            continue;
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
        const int slot = m_count++;
        if (!bitmap) {
            m_ids[slot] = 0;
            m_entryIndex[slot] = -1;
            continue;
        }
        m_ids[slot] = entry.commandId;
        m_entryIndex[slot] = static_cast<int>(i);
        BITMAP info {};
        GetObject(bitmap, sizeof info, &info);
        HGDIOBJ oldSource = SelectObject(sourceDc, bitmap);
        BitBlt(stripDc, images * kImageExtent, 0, kImageExtent, kImageExtent, sourceDc,
            std::max<LONG>(0, (info.bmWidth - kImageExtent) / 2), std::max<LONG>(0, (info.bmHeight - kImageExtent) / 2),
            SRCCOPY);
        SelectObject(sourceDc, oldSource);
        DeleteObject(bitmap);
        ++images;
    }
    if (bitmapModule)
        FreeLibrary(bitmapModule);
    SelectObject(stripDc, oldStrip);
    DeleteDC(stripDc);
    DeleteDC(sourceDc);

    if (!m_hwnd) {
        auto* frame = dynamic_cast<appfw::FrameWnd*>(appfw::Window::fromHandle(mainWindow));
        if (!frame || !create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, kToolbarId))
            return;
        enableDocking(CBRS_ALIGN_ANY);
        setSizes(kButtonSize, SIZE {kImageExtent, kImageExtent});
    }
    UINT ids[kMaxButtons];
    for (int s = 0; s < m_count; ++s)
        ids[s] = m_ids[s] ? m_ids[s] : ID_SEPARATOR;
    setButtons(ids, m_count);
    const std::vector<RECT> rects = buttonRects();
    for (int s = 0; s < m_count; ++s) {
        if (!m_ids[s])
            continue;
        if (tools().pressed.count(m_ids[s]))
            setButtonStyle(s, button(s).style | TBBS_CHECKED);
        const RECT rect = static_cast<size_t>(s) < rects.size() ? rects[static_cast<size_t>(s)] : RECT {0, 0, 0, 0};
        m_tips.push_back(Tip {m_ids[s], rect, entries[static_cast<size_t>(m_entryIndex[s])].text});
    }
    ShowWindow(m_hwnd, SW_HIDE);
    ShowWindow(m_hwnd, SW_SHOW);
    if (m_frame)
        m_frame->recalcLayout();
    updateEnabling();
}

void ToolsToolbar::updateEnabling()
{
    const int image = activeImage();
    const auto& entries = menuItemTable().entries;
    for (int s = 0; s < m_count && s < buttonCount(); ++s) {
        if (!m_ids[s])
            continue;
        const int e = m_entryIndex[s];
        const bool enabled
            = e >= 0 && e < static_cast<int>(entries.size()) && entryEnabled(entries[static_cast<size_t>(e)], image);
        const UINT style = button(s).style;
        const UINT wanted = enabled ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED);
        if (wanted != style)
            setButtonStyle(s, wanted);
    }
}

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

int ToolsToolbar::wrapLength() const
{
    if (!isHorizontal())
        return 0;
    HWND main = GetMainWindow();
    if (!main)
        return m_lastRowLength;
    if (!programSettings().prfWrapToolBar)
        return 32767;
    RECT client {};
    GetClientRect(main, &client);
    return client.right - client.left;
}

std::vector<RECT> ToolsToolbar::buttonRects() const
{
    std::vector<RECT> rects;
    rects.reserve(static_cast<size_t>(buttonCount()));
    const bool horizontal = isHorizontal();
    const int length = horizontal ? wrapLength() : 0;
    int x = kMargin, y = kMargin;
    for (int i = 0; i < buttonCount(); ++i) {
        const bool sep = (button(i).style & TBBS_SEPARATOR) != 0;
        if (!horizontal) {
            // Docked at a side: one button per row.
            const int extent = sep ? kSeparatorWidth : m_buttonSize.cy;
            rects.push_back(RECT {kMargin, y, kMargin + m_buttonSize.cx, y + extent});
            y += extent;
            continue;
        }
        const int extent = sep ? kSeparatorWidth : m_buttonSize.cx;
        if (x > kMargin && x + extent > length - kMargin) {
            x = kMargin;
            y += m_buttonSize.cy;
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

int ToolsToolbar::calcFixedThickness(bool horizontal, int length) const
{
    if (!horizontal || buttonCount() == 0)
        return ToolBar::calcFixedThickness(horizontal, length);
    auto* self = const_cast<ToolsToolbar*>(this);
    self->m_lastRowLength = wrapLength();
    const RECT last = buttonRect(buttonCount() - 1);
    return last.bottom + kMargin;
}

void ToolsToolbar::placeTips()
{
    const std::vector<RECT> rects = buttonRects();
    for (Tip& t : m_tips) {
        const int index = commandToIndex(t.id);
        if (index >= 0)
            t.rect = rects[static_cast<size_t>(index)];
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
    const std::vector<RECT> rects = buttonRects();
    for (int i = 0; i < buttonCount(); ++i) {
        const Button& b = button(i);
        if ((b.style & TBBS_SEPARATOR) || b.image < 0)
            continue;
        const RECT& r = rects[static_cast<size_t>(i)];
        const int x = r.left + (r.right - r.left - kImageExtent) / 2;
        const int y = r.top + (r.bottom - r.top - kImageExtent) / 2;
        const bool checked = (b.style & TBBS_CHECKED) != 0;
        if (checked) {
            // A pressed tool shows sunken.
            HGDIOBJ oldPen = SelectObject(dc, shadow);
            MoveToEx(dc, r.left, r.bottom - 1, nullptr);
            LineTo(dc, r.left, r.top);
            LineTo(dc, r.right - 1, r.top);
            SelectObject(dc, light);
            LineTo(dc, r.right - 1, r.bottom - 1);
            LineTo(dc, r.left, r.bottom - 1);
            SelectObject(dc, oldPen);
        }
        const int shift = checked ? 1 : 0;
        BitBlt(dc, x + shift, y + shift, kImageExtent, kImageExtent, stripDc, b.image * kImageExtent, 0, SRCCOPY);
        if (b.style & TBBS_DISABLED) {
            // Greyed: every other pixel takes the face colour.
            const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
            for (int yy = 0; yy < kImageExtent; ++yy)
                for (int xx = (yy & 1); xx < kImageExtent; xx += 2)
                    SetPixel(dc, x + xx, y + yy, faceColour);
        }
    }
    DeleteObject(shadow);
    DeleteObject(light);
    SelectObject(stripDc, old);
    DeleteDC(stripDc);
}

LRESULT ToolsToolbar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        paint(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_SIZE: {
        const LRESULT r = ToolBar::windowProc(msg, wParam, lParam);
        placeTips();
        return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        const POINT at {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int hit = -1;
        const std::vector<RECT> rects = buttonRects();
        for (int i = 0; i < buttonCount(); ++i) {
            const RECT& r = rects[static_cast<size_t>(i)];
            if (!(button(i).style & TBBS_SEPARATOR) && PtInRect(&r, at)) {
                hit = i;
                break;
            }
        }
        if (msg == WM_LBUTTONDOWN) {
            m_pressed = (hit >= 0 && !(button(hit).style & TBBS_DISABLED)) ? hit : -1;
            if (m_pressed >= 0)
                SetCapture(m_hwnd);
            return 0;
        }
        const int pressed = m_pressed;
        m_pressed = -1;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        if (pressed >= 0 && hit == pressed && m_frame && m_frame->hwnd())
            SendMessage(m_frame->hwnd(), WM_COMMAND, MAKEWPARAM(button(pressed).id, BN_CLICKED),
                reinterpret_cast<LPARAM>(m_hwnd));
        return 0;
    }
    default:
        return ToolBar::windowProc(msg, wParam, lParam);
    }
}
