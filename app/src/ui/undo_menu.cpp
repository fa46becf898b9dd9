/*
 * Rebuilds the submenu at position 0 of the menu bar's second popup from a record's undo slots,
 * offering at most as many slots as the undo preference allows.
 */
#include "ui/undo_menu.h"

#include "model/imagewin.h"
#include "model/programinfo.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "model/undo.h"

#include <algorithm>
#include <string>

namespace {

constexpr UINT kIdsUndoMenu = 61512;

} // namespace

void BuildUndoMenu(const ImageWindowRecord* record)
{
    const int buffers = std::clamp<int>(programSettings().prfUndoBuffers, 0, IMAGEWIN_UNDO_SLOTS);
    if (buffers <= 0)
        return;
    HWND main = GetMainWindow();
    HMENU bar = main ? GetMenu(main) : nullptr;
    HMENU edit = bar ? GetSubMenu(bar, 1) : nullptr;
    if (!edit)
        return;
    HMENU popup = CreatePopupMenu();
    // A skipped slot does not renumber the rest: slot 2 keeps UNDO_COMMAND_FIRST + 2 even when
    // slot 1 has no text.
    for (int i = 0; record && i < buffers; ++i)
        if (record->undoSlots[i].kind >= 0 && record->undoSlots[i].menuText)
            AppendMenu(popup, MF_STRING, UNDO_COMMAND_FIRST + i, record->undoSlots[i].menuText);
    const std::string title = LoadText(kIdsUndoMenu);
    // A successful ModifyMenu destroys the old submenu and takes over the new one; after a failure
    // the popup is still ours to destroy.
    if (!ModifyMenu(edit, 0, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), title.c_str()))
        DestroyMenu(popup);
}
