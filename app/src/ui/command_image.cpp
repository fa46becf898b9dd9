// Commands on the active image window: the area-of-interest outline and
// tools, multiple areas, undo and redo, the frame-range buttons of the
// status bar, reload and print, cut, copy and a new image from the
// clipboard.
#include "ui/command_internal.h"

#include "model/aoistate.h"
#include "model/clipboard_image.h"
#include "model/port.h"
#include "model/record.h"
#include "model/strings_app.h"
#include "ui/zoom.h"
#include "vtutil/display.h"
#include "model/programinfo.h"
#include "ui/imagewin.h"
#include "ui/paste_place.h"
#include "model/menu.h"
#include "vtutil/errors.h"
#include "ui/toolbar.h"
#include "model/toolmod.h"
#include "model/undo.h"
#include "ui/frame_commands.h"
#include "vtaoi32.h"
#include "vtfrmwk.h"

namespace {

constexpr int kPrintToolId = 22;

void selectAreaTool(UINT tool)
{
    const int next = SelectedAoiFrameTool() == static_cast<int>(tool) ? -1 : static_cast<int>(tool);
    SelectAoiFrameTool(GetActiveImageWindow(), next);
}

void hideAreaOutline(HWND mainWindow, HWND view)
{
    switch (GetWindowAoiType(view)) {
    case 1:
        VtFrmHide(view);
        VtFrmSetMode(view, 1);
        break;
    case 2:
        AoiEllipse(mainWindow, nullptr, AOI_CMD_HIDE, nullptr);
        break;
    case 3:
    case 4:
        AoiIrregular(mainWindow, nullptr, AOI_CMD_HIDE, nullptr);
        break;
    default:
        selectAreaTool(TOOL_CMD_RECT);
        break;
    }
}

// 0 when the id goes on to the menu item table (no active window).
int undoCommand(UINT id)
{
    HWND view = GetActiveImageWindow();
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return 0;
    int changed = 0;
    {
        vtutil::WaitCursor wait;
        changed = UndoCommand(static_cast<int>(id), record);
    }
    ReleaseImageWindowRecord(view);
    if (changed)
        SendMessage(view, VIEW_REDRAW, 0, 0);
    return 1;
}

void printActiveImage(HWND mainWindow, LPARAM lParam)
{
    if (!GetActiveImageWindow())
        return;
    const char* module = ToolModuleName(kPrintToolId);
    const int command = module ? FindMenuCommand(module, 0) : -1;
    if (command > 0)
        ExecuteMenuItem(mainWindow, static_cast<UINT>(command), lParam);
}

// Cut (3000) and Copy (3001) of the active window's image rectangle.
void copyCommand(UINT id)
{
    HWND view = GetActiveImageWindow();
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return;
    if (id == 3001) {
        CopyImageToClipboard(record, false, true);
        return;
    }
    RECT rect {};
    GetImageRect(record, &rect);
    // The undo state is named by the menu item's text.
    char item[128] = "";
    char name[128] = "Cut";
    if (GetMenuString(GetMenu(GetMainWindow()), id, item, sizeof item, MF_BYCOMMAND) > 0)
        StripMenuText(item, name, sizeof name);
    SaveUndoState(record, rect, 1, name);
    if (CopyImageToClipboard(record, true, true)) {
        if (CORAREA area = CorImgOpenArea(record->image, COR_ACCESS_READWRITE, &rect)) {
            FillInst(area, 0xFFFFFF);
            OpxAoiCloseArea(area);
        }
        InvalidateRect(view, nullptr, FALSE);
    }
    DiscardCurrentUndo(record);
}

// New image from the clipboard (3003).
void newImageFromClipboard()
{
    const bool offered = IsImageOnClipboard();
    const int image = PasteImageFromClipboard();
    if (image < 0) {
        // Out of the shared text buffer before the caption is built.
        const std::string text = LoadText(offered ? IDS_CANNOT_PASTE : IDS_UNKNOWN_CLIPBOARD_FORMAT);
        Ask(GetMainWindow(), {text, GetAppName(), MB_OK | MB_ICONEXCLAMATION});
        return;
    }
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    // A window that cannot be made frees the image.
    if (!OpenImageWindow(nullptr, image, NextUntitledName(nullptr, nullptr), 0))
        return;
    RecordStatement("VtWsCreateFromClipboard()");
}

} // namespace

int ImageCommand(HWND mainWindow, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (id >= UNDO_COMMAND_FIRST && id <= 2021)
        return undoCommand(id);
    if (id >= 900 && id <= 910) {
        PlacePasteRect(GetActiveImageWindow(), static_cast<int>(id));
        return 1;
    }
    if (id >= 211 && id <= 215) {
        selectAreaTool(id);
        return 1;
    }
    if (FrameCommand(mainWindow, id))
        return 1;
    switch (id) {
    case 112:
        *result = ReloadImageWindow(GetActiveImageWindow());
        return 1;
    case 117:
        printActiveImage(mainWindow, lParam);
        return 1;
    case 210:
        if (HWND view = GetActiveImageWindow())
            hideAreaOutline(mainWindow, view);
        return 1;
    case 216:
    case 950:
    case 951:
    case 952:
        MultipleAoiCommand(mainWindow, static_cast<int>(id));
        return 1;
    case 1083:
    case 1084:
        if (HIWORD(wParam) == 0)
            if (HWND view = GetActiveImageWindow())
                SetSequenceApply(view, id == 1084 ? 1 : 0);
        return 1;
    case 1100:
        AoiManager(mainWindow);
        return 1;
    case 3000:
    case 3001:
        copyCommand(id);
        return 1;
    case 3003:
        newImageFromClipboard();
        return 1;
    case 3002:
        if (HWND view = GetActiveImageWindow())
            PreparePasteDefault(GetImageWindowRecord(view), false);
        return 1;
    default:
        return 0;
    }
}
