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
#include "vtaoi32.h"
#include "vtfrmwk.h"

namespace {

// Choosing the tool that is already selected passes -1 in place of its id, so the same command
// both picks a tool and drops it again.
void selectAreaTool(UINT tool)
{
    const int next = SelectedAoiFrameTool() == static_cast<int>(tool) ? -1 : static_cast<int>(tool);
    SelectAoiFrameTool(GetActiveImageWindow(), next);
}

void hideAreaOutline(HWND mainWindow, HWND view)
{
    // The type of the window's outline decides which module has to hide it: types 1 to 4 have a
    // hide call of their own, and with any other type the command acts as the rectangle tool's
    // button, toggling included.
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

// Cut and Copy of the active window's image rectangle.
void copyCommand(UINT id)
{
    HWND view = GetActiveImageWindow();
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return;
    // Copy leaves the image as it is, so it returns here, before an undo state is made.
    if (id == MENU_EDIT_COPY) {
        CopyImageToClipboard(record, false, true);
        return;
    }
    RECT rect {};
    GetImageRect(record, &rect);
    // The undo state is named by the menu item's text.
    char item[128] = "";
    char name[128] = "Cut";
    // The text comes from the menu bar in use, so the undo name follows the loaded menu file. When
    // the bar has no such item, GetMenuString gives 0 and the name stays "Cut".
    if (GetMenuString(GetMenu(GetMainWindow()), id, item, sizeof item, MF_BYCOMMAND) > 0)
        StripMenuText(item, name, sizeof name);
    // The undo state has to be taken before the fill below overwrites the rectangle.
    SaveUndoState(record, rect, 1, name);
    // The rectangle is filled only once its pixels are on the clipboard; when the copy fails, the
    // image keeps its content.
    if (CopyImageToClipboard(record, true, true)) {
        if (CORAREA area = CorImgOpenArea(record->image, COR_ACCESS_READWRITE, &rect)) {
            FillInst(area, 0xFFFFFF);
            OpxAoiCloseArea(area);
        }
        InvalidateRect(view, nullptr, FALSE);
    }
    DiscardCurrentUndo(record);
}

// New image from the clipboard.
void newImageFromClipboard()
{
    // Asked before the paste is tried, so that a failure can be told apart: an image was offered
    // but could not be taken, or the clipboard held no image at all.
    const bool offered = IsImageOnClipboard();
    const int image = PasteImageFromClipboard();
    if (image < 0) {
        // Out of the shared text buffer before the caption is built.
        const std::string text = LoadText(offered ? IDS_CANNOT_PASTE : IDS_UNKNOWN_CLIPBOARD_FORMAT);
        Ask(GetMainWindow(), {text, GetAppName(), MB_OK | MB_ICONEXCLAMATION});
        return;
    }
    // Marked as modified before the window opens, because the pasted image exists in no file yet.
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    // A window that cannot be made frees the image.
    if (!OpenImageWindow(nullptr, image, NextUntitledName(nullptr, nullptr), 0))
        return;
    // Reached only when both the paste and the window succeeded, so a failed attempt leaves no
    // statement in a recorded macro.
    RecordStatement("VtWsCreateFromClipboard()");
}

int placePaste(const MenuCommandContext& ctx, UINT id, LPARAM, LRESULT*)
{
    // The id itself tells PlacePasteRect which placement was chosen, so one handler serves the
    // whole range.
    PlacePasteRect(ctx.active, static_cast<int>(id));
    return 1;
}

int areaTool(const MenuCommandContext&, UINT id, LPARAM, LRESULT*)
{
    selectAreaTool(id);
    return 1;
}

int reload(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT* result)
{
    *result = ReloadImageWindow(ctx.active);
    return 1;
}

int outline(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    // Without an active image window nothing happens, yet the command still counts as handled and
    // is not passed on.
    if (ctx.active)
        hideAreaOutline(ctx.mainWindow, ctx.active);
    return 1;
}

int multipleAreas(const MenuCommandContext& ctx, UINT id, LPARAM, LRESULT*)
{
    MultipleAoiCommand(ctx.mainWindow, static_cast<int>(id));
    return 1;
}

// The status bar's frame buttons, for notification code 0 only.
int applyToFrames(const MenuCommandContext& ctx, UINT id, LPARAM, LRESULT*)
{
    // The high word of wParam is the notification code. Other codes are answered with 1 as well,
    // so they go no further, but they change nothing.
    if (HIWORD(ctx.wParam) == 0 && ctx.active)
        SetSequenceApply(ctx.active, id == MENU_FRAMES_APPLY_RANGE ? 1 : 0);
    return 1;
}

int cutOrCopy(const MenuCommandContext&, UINT id, LPARAM, LRESULT*)
{
    copyCommand(id);
    return 1;
}

int pasteNew(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    newImageFromClipboard();
    return 1;
}

int paste(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    if (ctx.active)
        PreparePasteDefault(GetImageWindowRecord(ctx.active), false);
    return 1;
}

// Each row gives the first id, the last id and the handler; a single command repeats its id.
// multipleAreas stands in two rows because its ids are given as two separate ranges.
constexpr MenuCommandEntry kImageMenuCommands[] = {
    {MENU_FILE_RELOAD, MENU_FILE_RELOAD, &reload},
    {MENU_AOI_OUTLINE, MENU_AOI_OUTLINE, &outline},
    {MENU_AOI_TOOL_FIRST, MENU_AOI_TOOL_LAST, &areaTool},
    {MENU_AOI_MULTIPLE, MENU_AOI_MULTIPLE, &multipleAreas},
    {MENU_PASTE_PLACE_FIRST, MENU_PASTE_PLACE_LAST, &placePaste},
    {MENU_AOI_MULTIPLE_SHOW, MENU_AOI_MULTIPLE_LAST, &multipleAreas},
    {MENU_FRAMES_APPLY_CURRENT, MENU_FRAMES_APPLY_RANGE, &applyToFrames},
    {MENU_EDIT_CUT, MENU_EDIT_COPY, &cutOrCopy},
    {MENU_EDIT_PASTE, MENU_EDIT_PASTE, &paste},
    {MENU_EDIT_PASTE_NEW, MENU_EDIT_PASTE_NEW, &pasteNew},
};

} // namespace

// The extern declaration in the header gives this const object external linkage, and constinit has
// it ready before any dynamic initialisation runs.
constinit const std::span<const MenuCommandEntry> ImageMenuCommands = kImageMenuCommands;
