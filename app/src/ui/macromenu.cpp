// The macro menu and the run dialog.
#include "ui/macromenu.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "model/record.h"
#include "model/record_session.h"
#include "model/script.h"
#include "ui/command.h"
#include "ui/dialog_items.h"
#include "ui/macrodlg.h"
#include "ui/output.h"
#include "vtbas32.h"
#include "vtproto/appmsg.h"

#include <algorithm>
#include <string>

namespace {

// Keeps the tail of one menu popup equal to the current macro list and serves the menu commands
// around it. The popup is recognised by the "Macros..." item it holds, not by its position, both
// when the menu bar is searched and when a popup is about to open. Both ways end in fill(), which
// remembers in the shared menu state how many items the popup had before macros were added, and
// replaces everything after them. When there are more macros than menu ids, an extra item leads to
// a dialog that lists them all.
constexpr UINT kMacrosItem = MENU_MACRO_DIALOG;
constexpr UINT kFirstMacro = MENU_MACRO_RUN_FIRST;
// The size of the id range, both ends included; a macro's id is kFirstMacro plus its index.
constexpr int kMostItems = MENU_MACRO_RUN_LAST - MENU_MACRO_RUN_FIRST + 1;
constexpr UINT kOtherSeparator = MENU_MACRO_OTHER_SEPARATOR;
constexpr UINT kOther = MENU_MACRO_OTHER;
constexpr const char* kOtherText = "&Other Macros...";
constexpr int kRunDialog = 261;
constexpr int kRunList = 1908;

MacroMenuContext& menuState()
{
    return Ui().macroMenu;
}

// Looks at this level only. GetMenuItemID gives -1 for an item that opens a submenu, which matches
// no command id, and a menu that cannot be counted gives -1 items, so the loop does not run.
bool holdsItem(HMENU menu, UINT id)
{
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i)
        if (GetMenuItemID(menu, i) == id)
            return true;
    return false;
}

// Searches depth first and returns the first menu that holds the item itself. GetSubMenu gives
// null for a plain item, and the null test ends the recursion there.
HMENU findMacroPopup(HMENU menu)
{
    if (!menu)
        return nullptr;
    if (holdsItem(menu, kMacrosItem))
        return menu;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i)
        if (HMENU found = findMacroPopup(GetSubMenu(menu, i)))
            return found;
    return nullptr;
}

void fill(HMENU popup)
{
    MacroMenuContext& m = menuState();
    // The fixed items are counted when a popup is first seen, before it has macro items. Later
    // calls must keep that number, or the old macro items would be taken for fixed ones. It is
    // counted again for another popup, or when the popup has become shorter than the remembered
    // number.
    if (m.popup != popup || m.fixedItems < 0 || m.fixedItems > GetMenuItemCount(popup)) {
        m.popup = popup;
        m.fixedItems = GetMenuItemCount(popup);
    }
    // Each deletion moves the rest up, so the same position is deleted until only the fixed items
    // remain.
    while (GetMenuItemCount(popup) > m.fixedItems)
        DeleteMenu(popup, static_cast<UINT>(m.fixedItems), MF_BYPOSITION);
    const int count = MacroCount();
    if (count <= 0)
        return;
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    // Long lists go into columns of about 20 items: with f items before
    // the macros and n macros there are b = (f + n - 1) / 20 breaks, each
    // column holding (f + b + n) / (b + 1) items.
    const int fixed = GetMenuItemCount(popup);
    const int shown = std::min(count, kMostItems);
    const int breaks = (fixed + shown - 1) / 20;
    const int perColumn = std::max(1, (fixed + breaks + shown) / (breaks + 1));
    for (int i = 0; i < shown; ++i) {
        const int position = fixed + i;
        const UINT columnStart = breaks > 0 && position % perColumn == 0 ? MF_MENUBARBREAK : 0;
        AppendMenu(popup, MF_STRING | columnStart, kFirstMacro + static_cast<UINT>(i), MacroName(i).c_str());
    }
    if (count > kMostItems) {
        AppendMenu(popup, MF_SEPARATOR, kOtherSeparator, nullptr);
        AppendMenu(popup, MF_STRING, kOther, kOtherText);
    }
}

// The run dialog: the macros with their hot keys; OK runs the chosen one
// through request 83 (posted: the dialog is gone when it runs).
const VtDlgItem kRunItems[] = {
    {kRunList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, 0, 7, 7, 150, 110},
    {IDOK, "BUTTON", "Run", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 165, 7, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 165, 25, 50, 14},
};
const VtDlgTemplate kRunTemplate = {nullptr, kRunDialog, "Macros", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0, 0, 222, 124, kRunItems, static_cast<int>(std::size(kRunItems)), "MS Sans Serif", 8};

// The list is filled in index order and its box does not sort, so the selected position is the
// macro's index.
INT_PTR CALLBACK runDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (EndDialogOnCancel(dialog, message, wParam))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG: {
        HWND list = GetDlgItem(dialog, kRunList);
        for (int i = 0; i < MacroCount(); ++i) {
            const std::string entry = MacroName(i) + "\t" + MacroHotKeyLabel(i);
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        }
        // Nothing is selected at first, so Run stays disabled until a selection arrives. The OK
        // branch tests the selection again and keeps the dialog open without one.
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kRunList:
            if (HIWORD(wParam) == LBN_SELCHANGE)
                EnableWindow(GetDlgItem(dialog, IDOK),
                    SendDlgItemMessage(dialog, kRunList, LB_GETCURSEL, 0, 0) >= 0 ? TRUE : FALSE);
            return TRUE;
        case IDOK: {
            const LRESULT chosen = SendDlgItemMessage(dialog, kRunList, LB_GETCURSEL, 0, 0);
            if (chosen < 0)
                return TRUE;
            // Static, since the main window reads the record through its address after this
            // procedure has returned. The macro number in it starts at 1.
            static OpenScriptRequest request {};
            request = OpenScriptRequest {nullptr, nullptr, static_cast<int>(chosen) + 1};
            PostMessage(GetMainWindow(), MSG_APP_REQUEST, REQ_OPEN_SCRIPT, reinterpret_cast<LPARAM>(&request));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

void RebuildMacroMenu()
{
    HWND main = GetMainWindow();
    if (HMENU popup = main ? findMacroPopup(GetMenu(main)) : nullptr)
        fill(popup);
}

// Popups without the "Macros..." item are left untouched, so this can be called for whichever
// popup opens.
void UpdateMacroMenuPopup(HMENU popup)
{
    if (popup && holdsItem(popup, kMacrosItem))
        fill(popup);
}

namespace {

int macroDialog(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    ShowMacroDialog(ctx.mainWindow);
    return 1;
}

int runDialog(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    DialogBoxIndirectParam(AppInstance(), &kRunTemplate, ctx.mainWindow, &runDialogProc, 0);
    return 1;
}

// Works as a switch: an open output window is closed, otherwise one is shown.
int outputWindow(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    if (GetOutputWindow())
        CloseOutputWindow();
    else
        ShowOutputWindow(ctx.mainWindow);
    return 1;
}

int editScript(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    // The editor reads the file: macros recorded since the last write go
    // into it first (while the recording is shown in the editor, the editor
    // holds them already).
    if (!(GetRecordingFlag() && GetShowWhileRecording()))
        WriteScriptIfDirty();
    std::string path = CurrentScriptPath();
    if (!path.empty())
        VtBasicControl(VTB_OPEN, 1, path.data());
    return 1;
}

constexpr MenuCommandEntry kMacroMenuCommands[] = {
    {MENU_MACRO_DIALOG_OLD, MENU_MACRO_DIALOG_OLD, &macroDialog},
    {MENU_MACRO_DIALOG, MENU_MACRO_DIALOG, &macroDialog},
    {MENU_VIEW_OUTPUT, MENU_VIEW_OUTPUT, &outputWindow},
    {MENU_MACRO_EDIT, MENU_MACRO_EDIT, &editScript},
    {MENU_MACRO_OTHER, MENU_MACRO_OTHER, &runDialog},
};

} // namespace

// The span refers to the static table above, and constinit has it set up at compile time, so it is
// valid even while other static objects are being initialised.
constinit const std::span<const MenuCommandEntry> MacroMenuCommands = kMacroMenuCommands;
