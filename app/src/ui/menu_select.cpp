// The choice of the menu file (dialog 227).
#include "ui/menu_select.h"
#include "ui/dialog_items.h"
#include "vtbase/text.h"

#include "model/menu.h"
#include "model/menu_folders.h"
#include "model/menu_text.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cstring>

namespace {

// "/menus/Basic.mnu" becomes "Basic". A leading dot doesn't count as the start of an extension, so
// the result of ".mnu" is not empty.
std::string stripFolderAndExtension(const std::string& path)
{
    std::string name = menuFileBaseName(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Carries the input of ChooseMenuFile into the dialog and the answer back. `selected` is an index
// into `names`, or -1 for none; `prompt` has the opposite sense of the check box.
struct SelectState {
    std::string current;
    bool mandatory = false;
    bool prompt = false;
    std::vector<std::string> names;
    int selected = -1;
};

// The list box is not given LBS_SORT, because a row number is used directly as an index into
// `names`.
const VtDlgItem kItems[] = {
    {IDC_STATIC, "STATIC", "Current menu:", WS_VISIBLE, 0, 7, 7, 60, 10},
    {IDC_MENUSEL_CURRENT, "STATIC", "", WS_VISIBLE, 0, 70, 7, 130, 10},
    {IDC_MENUSEL_LIST, "LISTBOX", "", WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 7, 22, 193,
        100},
    {IDC_MENUSEL_NOPROMPT, "BUTTON", "&Do not ask for a menu at start-up", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0,
        7, 128, 193, 10},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 94, 144, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 150, 144, 50, 14},
};

// The list ends at 7 + 193 = 200 and the buttons at 144 + 14 = 158, so 207 by 165 leaves a margin
// of 7.
const VtDlgTemplate kTemplate
    = {nullptr, IDD_MENU_SELECT, "Select Menu", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 207, 165,
        kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// Brings `selected` and the OK button in line with the list box. LB_GETCURSEL gives LB_ERR (-1)
// when no row is selected, which fails the range test and disables OK.
void takeSelection(HWND dlg, SelectState& st)
{
    const LRESULT sel = SendDlgItemMessage(dlg, IDC_MENUSEL_LIST, LB_GETCURSEL, 0, 0);
    st.selected = (sel >= 0 && sel < static_cast<LRESULT>(st.names.size())) ? static_cast<int>(sel) : -1;
    EnableWindow(GetDlgItem(dlg, IDOK), st.selected >= 0);
}

// The common end for OK and a double click. It reads the list again instead of relying on an
// earlier notification, and leaves the dialog open when no row is selected.
void finish(HWND dlg, SelectState& st)
{
    takeSelection(dlg, st);
    if (st.selected < 0)
        return;
    st.prompt = IsDlgButtonChecked(dlg, IDC_MENUSEL_NOPROMPT) != BST_CHECKED;
    EndDialog(dlg, IDOK);
}

INT_PTR CALLBACK selectProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = DialogData<SelectState>(dlg, msg, lParam, GWLP_USERDATA);
    switch (msg) {
    case WM_INITDIALOG: {
        SetDlgItemText(dlg, IDC_MENUSEL_CURRENT, stripFolderAndExtension(st->current).c_str());
        for (const std::string& n : st->names)
            SendDlgItemMessage(dlg, IDC_MENUSEL_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
        if (st->selected >= 0)
            SendDlgItemMessage(dlg, IDC_MENUSEL_LIST, LB_SETCURSEL, static_cast<WPARAM>(st->selected), 0);
        // The box says "do not ask", so it is checked when prompt is false; finish turns it round
        // again.
        CheckDlgButton(dlg, IDC_MENUSEL_NOPROMPT, st->prompt ? BST_UNCHECKED : BST_CHECKED);
        // In the mandatory case OK starts disabled even with a preselected row: LB_SETCURSEL sends
        // no LBN_SELCHANGE, so the user has to pick a row before takeSelection enables it.
        EnableWindow(GetDlgItem(dlg, IDOK), !st->mandatory && st->selected >= 0);
        EnableWindow(GetDlgItem(dlg, IDCANCEL), !st->mandatory);
        // Going topmost and straight back raises the dialog above the other windows without
        // keeping it there. The order matters; the flags make the zero position and size ignored.
        SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetWindowPos(dlg, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return TRUE;
    }
    case WM_COMMAND:
        if (!st)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            finish(dlg, *st);
            return TRUE;
        case IDCANCEL:
            // The command is swallowed while a choice is mandatory, so the dialog stays open
            // whatever sent it.
            if (!st->mandatory)
                EndDialog(dlg, IDCANCEL);
            return TRUE;
        case IDC_MENUSEL_LIST:
            if (HIWORD(wParam) == LBN_SELCHANGE)
                takeSelection(dlg, *st);
            else if (HIWORD(wParam) == LBN_DBLCLK)
                finish(dlg, *st);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

std::vector<std::string> listMenuFiles(const std::string& programFolder)
{
    return listMenuFiles(programFolder, userMenuFolder());
}

std::vector<std::string> listMenuFiles(const std::string& programFolder, const std::string& userFolder)
{
    // The union of the user's copies and the installed files, each name once.
    std::vector<std::string> names;
    // Stripping the name also drops the folder, so the list doesn't show whether a file is the
    // user's copy or the installed one.
    for (const MenuFileFound& f : findMenuFiles(userFolder, menuFolderWithSlash(programFolder) + "Resources/"))
        names.push_back(stripFolderAndExtension(f.fileName));
    return names;
}

// An exact name is looked for in the whole list before the fallback. With "Basic", "Complete" and
// "Mine", "/m/MINE.mnu" gives 2 and "Gone.mnu" gives 1; an empty list gives -1.
int preselectMenuFile(const std::vector<std::string>& names, const std::string& current)
{
    const std::string want = stripFolderAndExtension(current);
    for (size_t i = 0; i < names.size(); ++i)
        if (vtbase::compareNoCase(names[i].c_str(), want.c_str()) == 0)
            return static_cast<int>(i);
    for (size_t i = 0; i < names.size(); ++i)
        if (vtbase::startsWithNoCase(names[i], "Complete"))
            return static_cast<int>(i);
    return -1;
}

MenuChoice ChooseMenuFile(HWND owner, const std::string& currentFile, bool mandatory, bool promptOnStartup)
{
    SelectState st;
    st.current = currentFile;
    st.mandatory = mandatory;
    st.prompt = promptOnStartup;
    st.names = listMenuFiles(menuEnvironment().programFolder);
    st.selected = preselectMenuFile(st.names, currentFile);
    HINSTANCE self = vtsysModuleFromAddress(reinterpret_cast<const void*>(&ChooseMenuFile));
    const INT_PTR rc = DialogBoxIndirectParam(self, &kTemplate, owner, selectProc, reinterpret_cast<LPARAM>(&st));
    MenuChoice choice;
    // Preset with the caller's value, so that a cancelled or failed dialog doesn't change the
    // setting; the check box counts after OK alone.
    choice.promptOnStartup = promptOnStartup;
    if (rc == IDOK && st.selected >= 0) {
        choice.ok = true;
        // Puts back the extension that listMenuFiles removed: "Basic" becomes "Basic.mnu", without
        // a folder.
        choice.fileName = st.names[static_cast<size_t>(st.selected)] + ".mnu";
        choice.promptOnStartup = st.prompt;
    }
    return choice;
}
