// The annotations' popup on the image window's context menu and the edit
// commands (cut, copy, paste, delete, the drawing order and the
// properties of the selected annotation).
#include "menu.h"

#include "dialog.h"
#include "layer.h"
#include "task.h"

#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksovr50/graphovr.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

namespace annot {
namespace {

// The popup's title; AnnotContextMenu reads it back from the menu and hands it to the program with
// the popup.
constexpr const char* kPopupTitle = "注釈";

struct MenuEntry {
    UINT id; // 0: separator
    const char* text;
};
// The order here is the order on screen. LoadAnnotationMenu turns an entry with id 0 into a
// separator and does not look at its text.
constexpr MenuEntry kMenu[] = {
    {kEditCut, "切り取り(&T)"},
    {kEditCopy, "コピー(&C)"},
    {kEditPaste, "貼り付け(&P)"},
    {kEditClear, "削除(&D)"},
    {0, nullptr},
    {kMoveForward, "前面へ移動(&F)"},
    {kMoveBackward, "背面へ移動(&B)"},
    {kMoveToFront, "最前面へ移動(&O)"},
    {kMoveToBack, "最背面へ移動(&K)"},
    {0, nullptr},
    {kEditProperties, "プロパティ(&R)..."},
};

} // namespace

HMENU LoadAnnotationMenu()
{
    HMENU menu = CreateMenu();
    HMENU popup = CreatePopupMenu();
    // Either of the two may have failed alone, so the one that exists is destroyed before giving
    // up.
    if (!menu || !popup) {
        if (menu)
            DestroyMenu(menu);
        if (popup)
            DestroyMenu(popup);
        return nullptr;
    }
    for (const MenuEntry& e : kMenu) {
        if (e.id == 0)
            AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenu(popup, MF_STRING, e.id, e.text);
    }
    // From here the popup belongs to `menu`, and destroying `menu` destroys both.
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), kPopupTitle);
    return menu;
}

void GreyAnnotationMenu(HMENU popup, CkGraphOverlay* overlay)
{
    const auto grey = [&](UINT id, bool possible) {
        EnableMenuItem(popup, id, MF_BYCOMMAND | (possible ? MF_ENABLED : MF_GRAYED));
    };
    grey(kEditCut, overlay && overlay->EditCut_OnUpdate());
    grey(kEditCopy, overlay && overlay->EditCopy_OnUpdate());
    grey(kEditClear, overlay && overlay->EditClear_OnUpdate());
    grey(kMoveForward, overlay && overlay->MoveForward_OnUpdate());
    grey(kMoveBackward, overlay && overlay->MoveBackward_OnUpdate());
    grey(kMoveToFront, overlay && overlay->MoveToFront_OnUpdate());
    grey(kMoveToBack, overlay && overlay->MoveToBack_OnUpdate());
    grey(kEditProperties, overlay && overlay->EditProperties_OnUpdate());
    // Paste asks the class and not the overlay, so it can be enabled on an image without
    // annotations; AnnotEditCommand then makes the overlay to paste into.
    grey(kEditPaste, CkGraphOverlay::EditPaste_OnUpdate(kOverlayKind) != FALSE);
}

int AnnotContextMenu(CAnnotTask& task, HWND window)
{
    HMENU menu = LoadAnnotationMenu();
    if (!menu)
        return 0;
    // May be null when the image has no annotations; the menu is still shown, with everything but
    // paste greyed.
    CkGraphOverlay* overlay = FindWindowOverlay(task, window);
    HMENU popup = GetSubMenu(menu, 0);
    GreyAnnotationMenu(popup, overlay);
    // Room for 48 bytes and the closing zero. The request points to this buffer, which lives until
    // the call returns.
    char title[49] = {};
    GetMenuString(menu, 0, title, sizeof title, MF_BYPOSITION);
    POINT cursor {};
    GetCursorPos(&cursor);
    PopupRequest request {window, reinterpret_cast<UINT_PTR>(popup), title, cursor.x, cursor.y};
    pfx::Request(task.MainWindow(), REQ_ZOOM_MENU, &request);
    // The program's menu took the popup with it when it went.
    RemoveMenu(menu, 0, MF_BYPOSITION);
    // RemoveMenu detaches the popup without destroying it, so DestroyMenu(menu) no longer reaches
    // it. IsMenu tells whether the handle still needs destroying, which avoids doing it twice.
    if (IsMenu(popup))
        DestroyMenu(popup);
    DestroyMenu(menu);
    return 1;
}

int AnnotEditCommand(CAnnotTask& task, int command)
{
    // A negative command becomes a large UINT in the cast and falls outside 33201 to 33209.
    if (!IsEditCommand(static_cast<UINT>(command)))
        return 0;
    CkGraphOverlay* overlay = FindActiveOverlay(task, true);
    // Still 1 without an overlay: the command was one of ours, even though there was nothing to do
    // it on.
    if (!overlay)
        return 1;
    switch (static_cast<UINT>(command)) {
    case kEditCut:
        overlay->EditCut();
        break;
    case kEditCopy:
        overlay->EditCopy();
        break;
    case kEditPaste:
        overlay->EditPaste();
        break;
    case kEditClear:
        overlay->EditClear();
        break;
    case kMoveForward:
        overlay->MoveForward();
        break;
    case kMoveBackward:
        overlay->MoveBackward();
        break;
    case kMoveToFront:
        overlay->MoveToFront();
        break;
    case kMoveToBack:
        overlay->MoveToBack();
        break;
    case kEditProperties:
        overlay->EditProperties();
        // The property sheet can change the default parameters, so they are written to the
        // settings at once.
        SaveDefaults(task);
        break;
    default:
        break;
    }
    // The edit may have changed the selection or the clipboard, on which the buttons depend. A
    // dialog that does not exist is not made for this.
    if (CDlgAnnotation* dialog = task.dialog(false))
        dialog->updateToolbar();
    return 1;
}

} // namespace annot
