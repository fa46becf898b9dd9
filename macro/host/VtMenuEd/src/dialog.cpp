// The menu editor dialog (110): the edited menu in the left tree, the
// reference menu in the right one, the buttons that copy, create, delete
// and move entries, the option pane with the page of the selected entry
// (group page 305, item page 309, empty page 306), the new-entry dialog
// (308), and the file buttons.
#include "editor.h"

#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>

// Commands of the macro command library that the editor calls directly
// (their declarations are the library's own).
VT_EXPORT LONG VtStGetString(const char* prompt, char* destination, LONG length);
VT_EXPORT LONG VtAppGet(LONG attribute, LONG parameter, void* out);

namespace menued {

namespace {

// Ids are unique only within one dialog or page. 2034 is the close button of the editor, the edit
// button of the group page and the chooser button of the item page; 2015 is both kSave and
// kItemText. Pass the right window to GetDlgItem, m_hwnd or m_page, and add page ids to the page
// handlers, not to EditorDialog::command.
enum : int {
    kDialogId = 110,
    kGroupPageId = 305,
    kEmptyPageId = 306,
    kNewEntryId = 308,
    kItemPageId = 309,
    kPane = 201,
    kEditedTree = 2000,
    kReferenceTree = 2001,
    kBrowseEdited = 2002,
    kBrowseReference = 2003,
    kCheck = 2004,
    kAdd = 2006,
    kDelete = 2007,
    kEditedName = 2008,
    kReferenceName = 2009,
    kNew = 2011,
    kUp = 2012,
    kDown = 2013,
    kNewFile = 2014,
    kSave = 2015,
    kSaveAs = 2016,
    kClose = 2034,
    kEditable = 2037,
    kDescription = 2038,
    // Group page.
    kGroupLabel = 2045,
    kGroupText = 2044,
    kGroupEdit = 2034,
    // Item page.
    kItemText = 2015,
    kItemDescription = 2016,
    kItemFlags = 2017,
    kItemNumber = 2018,
    kItemKind = 2039,
    kItemTarget = 2036,
    kItemEntry = 2037,
    kItemChooser = 2034,
    kItemHidden = 2038,
    kItemIcon = 2040,
    kItemNumberLabel = 2041,
    kItemTargetLabel = 2042,
    kItemEntryLabel = 2043,
    kItemSelectAll = 2046,
    // New entry.
    kFirstChoice = 2050,
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP;
// TVS_SHOWSELALWAYS keeps the selected line visible while the focus is on a button. The buttons
// between the trees act on that selection, so the user has to see it after leaving the tree.
constexpr DWORD kTreeStyle
    = kChild | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

// The order of this table is also the tab order of the dialog. kPane is just an etched frame that
// marks where showPage puts the option page; it handles no input itself.
const VtDlgItem kEditorItems[] = {
    {IDC_STATIC, "STATIC", "編集するメニュー:", kChild | SS_LEFT, 0, 7, 6, 76, 9},
    {kEditedName, "STATIC", "", kChild | SS_LEFT, 0, 84, 6, 94, 9},
    {kBrowseEdited, "BUTTON", "...", kButton, 0, 182, 4, 18, 12},
    {kEditedTree, WC_TREEVIEW, "", kTreeStyle, 0, 7, 19, 193, 200},
    {IDC_STATIC, "STATIC", "参照メニュー:", kChild | SS_LEFT, 0, 262, 6, 62, 9},
    {kReferenceName, "STATIC", "", kChild | SS_LEFT, 0, 325, 6, 108, 9},
    {kBrowseReference, "BUTTON", "...", kButton, 0, 437, 4, 18, 12},
    {kReferenceTree, WC_TREEVIEW, "", kTreeStyle, 0, 262, 19, 193, 200},
    {kAdd, "BUTTON", "<< 追加", kButton, 0, 206, 30, 50, 14},
    {kDelete, "BUTTON", "削除", kButton, 0, 206, 48, 50, 14},
    {kNew, "BUTTON", "新規項目...", kButton, 0, 206, 72, 50, 14},
    {kUp, "BUTTON", "上へ", kButton, 0, 206, 96, 50, 14},
    {kDown, "BUTTON", "下へ", kButton, 0, 206, 114, 50, 14},
    {kCheck, "BUTTON", "チェック", kButton, 0, 206, 138, 50, 14},
    {kEditable, "BUTTON", "編集可", kButton | BS_AUTOCHECKBOX, 0, 206, 160, 50, 10},
    {IDC_STATIC, "STATIC", "説明:", kChild | SS_LEFT, 0, 7, 225, 60, 9},
    {kDescription, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 0, 7, 235,
        193, 60},
    {kPane, "STATIC", "", kChild | SS_ETCHEDFRAME, 0, 206, 225, 249, 118},
    {kNewFile, "BUTTON", "新規...", kButton, 0, 7, 302, 44, 14},
    {kSave, "BUTTON", "保存", kButton, 0, 55, 302, 44, 14},
    {kSaveAs, "BUTTON", "名前を付けて保存...", kButton, 0, 103, 302, 97, 14},
    {kClose, "BUTTON", "閉じる", kButton | BS_DEFPUSHBUTTON, 0, 7, 326, 60, 14},
};
const VtDlgTemplate kEditorTemplate
    = {nullptr, kDialogId, "メニューエディタ", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
        462, 348, kEditorItems, static_cast<int>(std::size(kEditorItems)), "MS Sans Serif", 8};

// The name field is read-only, so a new name comes in through the edit button, which lets
// groupPageCommand renew the record's key together with its text.
const VtDlgItem kGroupItems[] = {
    {kGroupLabel, "STATIC", "", kChild | SS_LEFT, 0, 6, 8, 120, 9},
    {kGroupText, "EDIT", "", kChild | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 0, 6, 20, 180, 12},
    {kGroupEdit, "BUTTON", "編集...", kButton, 0, 190, 19, 50, 14},
};
// The page templates are 247 by 116 units: the 249 by 118 of kPane less one unit of frame on each
// side. WS_CHILD with DS_CONTROL makes the page a part of the editor dialog for tabbing, and
// without WS_VISIBLE it stays unseen until showPage has placed it.
const VtDlgTemplate kGroupTemplate = {nullptr, kGroupPageId, "", WS_CHILD | DS_CONTROL, 0, 0, 247, 116, kGroupItems,
    static_cast<int>(std::size(kGroupItems)), "MS Sans Serif", 8};

const VtDlgItem kEmptyItems[] = {
    {IDC_STATIC, "STATIC", "この項目に設定はありません。", kChild | SS_LEFT, 0, 6, 8, 200, 9},
};
const VtDlgTemplate kEmptyTemplate = {nullptr, kEmptyPageId, "", WS_CHILD | DS_CONTROL, 0, 0, 247, 116, kEmptyItems,
    static_cast<int>(std::size(kEmptyItems)), "MS Sans Serif", 8};

// The type check boxes in two columns, the conditions below them.
const VtDlgItem kItemItems[] = {
    {kItemKind, "STATIC", "", kChild | SS_LEFT, 0, 4, 2, 120, 9},
    {kItemText, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 4, 12, 116, 11},
    {kItemDescription, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 124, 12, 118, 11},
    {kItemTargetLabel, "STATIC", "ファイル:", kChild | SS_LEFT, 0, 4, 26, 36, 9},
    {kItemTarget, "EDIT", "", kChild | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 0, 40, 25, 80, 11},
    {kItemEntryLabel, "STATIC", "名前:", kChild | SS_LEFT, 0, 124, 26, 26, 9},
    {kItemEntry, "EDIT", "", kChild | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 0, 150, 25, 70, 11},
    {kItemNumberLabel, "STATIC", "番号:", kChild | SS_LEFT, 0, 124, 26, 26, 9},
    {kItemNumber, "EDIT", "", kChild | WS_BORDER | ES_READONLY, 0, 150, 25, 40, 11},
    {kItemChooser, "BUTTON", "...", kButton, 0, 224, 24, 18, 12},
    {kItemFlags, "EDIT", "", kChild | WS_BORDER | ES_READONLY, 0, 4, 38, 56, 11},
    {kItemSelectAll, "BUTTON", "すべて", kButton, 0, 64, 37, 34, 12},
    {kItemIcon, "BUTTON", "アイコン...", kButton, 0, 102, 37, 50, 12},
    {kItemHidden, "BUTTON", "", WS_CHILD, 0, 156, 37, 10, 12},
    {2019, "BUTTON", "指定なし", kButton | BS_AUTOCHECKBOX, 0, 4, 52, 76, 9},
    {2020, "BUTTON", "Gray Scale 8", kButton | BS_AUTOCHECKBOX, 0, 4, 62, 76, 9},
    {2021, "BUTTON", "Gray Scale 12", kButton | BS_AUTOCHECKBOX, 0, 4, 72, 76, 9},
    {2022, "BUTTON", "Gray Scale 16", kButton | BS_AUTOCHECKBOX, 0, 4, 82, 76, 9},
    {2023, "BUTTON", "Floating Point", kButton | BS_AUTOCHECKBOX, 0, 4, 92, 76, 9},
    {2024, "BUTTON", "Palette", kButton | BS_AUTOCHECKBOX, 0, 82, 52, 48, 9},
    {2025, "BUTTON", "RGB 24", kButton | BS_AUTOCHECKBOX, 0, 82, 62, 48, 9},
    {2026, "BUTTON", "RGB 36", kButton | BS_AUTOCHECKBOX, 0, 82, 72, 48, 9},
    {2027, "BUTTON", "RGB 48", kButton | BS_AUTOCHECKBOX, 0, 82, 82, 48, 9},
    {2035, "BUTTON", "自動開始", kButton | BS_AUTOCHECKBOX, 0, 82, 92, 48, 9},
    {2028, "BUTTON", "マルチフレーム", kButton | BS_AUTOCHECKBOX, 0, 132, 52, 112, 9},
    {2029, "BUTTON", "複数の画像", kButton | BS_AUTOCHECKBOX, 0, 132, 62, 112, 9},
    {2030, "BUTTON", "マルチフレーム (1 枚以上)", kButton | BS_AUTOCHECKBOX, 0, 132, 72, 112, 9},
    {2031, "BUTTON", "画像データベース", kButton | BS_AUTOCHECKBOX, 0, 132, 82, 112, 9},
    {2032, "BUTTON", "ライブラリなしで隠す", kButton | BS_AUTOCHECKBOX, 0, 132, 92, 112, 9},
    {2033, "BUTTON", "起動時に表示", kButton | BS_AUTOCHECKBOX, 0, 132, 102, 112, 9},
};
// The entry and number fields of this page lie on the same spot (124 and 150 across, 25 or 26
// down). showItemValues decides by the kind of the record which of them is shown.
const VtDlgTemplate kItemTemplate = {nullptr, kItemPageId, "", WS_CHILD | DS_CONTROL, 0, 0, 247, 116, kItemItems,
    static_cast<int>(std::size(kItemItems)), "MS Sans Serif", 8};

// The radio buttons must keep the order of NewChoice: newEntryProc returns the offset from
// kFirstChoice and EditorDialog::newEntry casts it to that enum. WS_GROUP on the first one starts
// the group in which the arrow keys move and one button excludes the others.
const VtDlgItem kNewEntryItems[] = {
    {kFirstChoice + 0, "BUTTON", "マクロ項目", kButton | BS_AUTORADIOBUTTON | WS_GROUP, 0, 10, 8, 100, 10},
    {kFirstChoice + 1, "BUTTON", "マクロボタン", kButton | BS_AUTORADIOBUTTON, 0, 10, 20, 100, 10},
    {kFirstChoice + 2, "BUTTON", "区切り線", kButton | BS_AUTORADIOBUTTON, 0, 10, 32, 100, 10},
    {kFirstChoice + 3, "BUTTON", "メニュー列", kButton | BS_AUTORADIOBUTTON, 0, 10, 44, 100, 10},
    {kFirstChoice + 4, "BUTTON", "グループ", kButton | BS_AUTORADIOBUTTON, 0, 10, 56, 100, 10},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 120, 8, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 120, 26, 50, 14},
};
const VtDlgTemplate kNewEntryTemplate
    = {nullptr, kNewEntryId, "新規項目", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 178, 74,
        kNewEntryItems, static_cast<int>(std::size(kNewEntryItems)), "MS Sans Serif", 8};

// The check boxes that showItemValues sets from a record's flags, in the order of the page
// template, which is why 2035 stands between 2027 and 2028. A box missing here would keep its old
// mark when the flags change.
const int kCheckBoxes[]
    = {2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027, 2035, 2028, 2029, 2030, 2031, 2032, 2033};

// Copies at most 4095 bytes of the window's text, the last byte of the buffer being the
// terminator. The buffer is zeroed first, so a null window or an empty field gives an empty
// string.
std::string windowText(HWND window)
{
    char buffer[4096] = {};
    GetWindowText(window, buffer, sizeof buffer);
    return buffer;
}

// The part after the last separator of either kind: "/a/b/x.mnu" gives "x.mnu", and a path without
// a separator is returned whole.
std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The counterpart of fileNameOf, with the separator kept: "/a/b/x.mnu" gives "/a/b/". A bare name
// gives an empty string, not the name.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The common file dialog; the chosen path, empty after a cancel.
std::string chooseFile(HWND owner, bool open, int titleId, const std::string& folder)
{
    char file[MAX_PATH] = {};
    // The common dialog wants its filter as strings ended by a null, with an empty string closing
    // the list. toolString has to return one plain string, so it uses '|' as the separator,
    // replaced here; the "||" at its end becomes the closing pair of nulls. The copy must live
    // until the dialog returns, since ofn only points into it.
    std::string filter = toolString(1004);
    for (char& c : filter)
        if (c == '|')
            c = '\0';
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = toolString(titleId);
    // Added when the user types a name without an extension: "Tools" comes back as "Tools.mnu".
    ofn.lpstrDefExt = "mnu";
    // OFN_NOCHANGEDIR keeps the process's current directory as it was, whatever folder the user
    // browses to. OFN_CREATEPROMPT makes the dialog ask before it accepts the name of a file that
    // does not exist.
    ofn.Flags = OFN_CREATEPROMPT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    const BOOL chosen = open ? GetOpenFileName(&ofn) : GetSaveFileName(&ofn);
    return chosen ? std::string(file) : std::string();
}

// Carries data both ways through the modal dialog: `choices` goes in, `chosen` comes out as an
// offset from kFirstChoice. The caller reads `chosen` after IDOK alone; a cancel leaves it at 0,
// which is also a valid choice.
struct NewEntryState {
    NewChoices choices;
    int chosen = 0;
};

// Dialog procedure of the new-entry dialog. The state pointer arrives with WM_INITDIALOG and is
// kept in the window's user data; messages that come earlier find it null and get the default
// handling.
INT_PTR CALLBACK newEntryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<NewEntryState*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
    if (message == WM_INITDIALOG) {
        // Bit i of `enabled` stands for radio button i. With enabled = 5 (binary 00101) buttons 0
        // and 2 can be chosen, and 1, 3 and 4 are greyed.
        state = reinterpret_cast<NewEntryState*>(lParam);
        SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
        for (int i = 0; i < 5; ++i)
            EnableWindow(GetDlgItem(dialog, kFirstChoice + i), (state->choices.enabled >> i) & 1u);
        CheckRadioButton(
            dialog, kFirstChoice, kFirstChoice + 4, kFirstChoice + static_cast<int>(state->choices.preset));
        return TRUE;
    }
    if (message == WM_COMMAND && state) {
        const int id = LOWORD(wParam);
        if (id == IDOK) {
            for (int i = 0; i < 5; ++i)
                if (IsDlgButtonChecked(dialog, kFirstChoice + i) == BST_CHECKED)
                    state->chosen = i;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
    }
    return FALSE;
}

// The macro chooser (307): a macro file and one of its macros.
enum : int {
    kChooserId = 307,
    kChooserFile = 2047,
    kChooserMacros = 2048,
    kChooserBrowse = 2049,
};
// The macro list is a CBS_DROPDOWN combo box, so its text can also be typed. That lets a record
// keep a macro name that the loaded file does not list.
const VtDlgItem kChooserItems[] = {
    {IDC_STATIC, "STATIC", "マクロファイル:", kChild | SS_LEFT, 0, 7, 8, 60, 9},
    {kChooserFile, "STATIC", "", kChild | SS_LEFT | SS_PATHELLIPSIS, 0, 7, 19, 170, 9},
    {kChooserBrowse, "BUTTON", "参照...", kButton, 0, 181, 16, 44, 14},
    {IDC_STATIC, "STATIC", "マクロ:", kChild | SS_LEFT, 0, 7, 36, 60, 9},
    {kChooserMacros, "COMBOBOX", "", kButton | CBS_DROPDOWN | WS_VSCROLL, 0, 7, 47, 170, 80},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 124, 70, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 178, 70, 50, 14},
};
const VtDlgTemplate kChooserTemplate
    = {nullptr, kChooserId, "マクロの選択", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 234,
        90, kChooserItems, static_cast<int>(std::size(kChooserItems)), "MS Sans Serif", 8};

// The record of REQ_OPEN_SCRIPT: a macro file loaded into the macro host,
// with no macro run when the name is null and the number -1.
struct OpenScriptRequest {
    const char* macroFile;
    const char* macroName;
    int32_t macroNumber;
};

// Asks the macro host for the file it has loaded. The buffer starts zeroed, so the result is an
// empty string if the request writes nothing.
std::string hostMacroFile()
{
    char file[REQ_TEXT_BUFFER_SIZE] = {};
    pfx::The<EditorTool>().request(REQ_MACRO_FILE, reinterpret_cast<LPARAM>(file));
    return file;
}

// The request holds a bare pointer into `file` and lives on the stack, so both are valid just for
// the duration of this call.
void loadIntoHost(const std::string& file)
{
    OpenScriptRequest request {file.c_str(), nullptr, -1};
    pfx::The<EditorTool>().request(REQ_OPEN_SCRIPT, reinterpret_cast<LPARAM>(&request));
}

struct ChooserState {
    std::string file;     // the chooser's macro file
    std::string macro;    // the macro chosen
    std::string hostFile; // what the macro host had loaded when it opened
};

// Fills the combo box with the macros of the file that the host has loaded, then puts `current`
// back into it. The names come from the host and not from a path, so a different file has to go
// through loadIntoHost before this is called.
void fillMacros(HWND dialog, const std::string& current)
{
    HWND combo = GetDlgItem(dialog, kChooserMacros);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    const auto count = static_cast<int>(pfx::The<EditorTool>().request(REQ_MACRO_COUNT, 0));
    for (int i = 0; i < count; ++i) {
        char name[REQ_TEXT_BUFFER_SIZE] = {};
        MacroNameRequest request {i, name};
        pfx::The<EditorTool>().request(REQ_MACRO_NAME, reinterpret_cast<LPARAM>(&request));
        // Empty names are left out, so a position in the combo box need not equal the host's macro
        // number. The chooser therefore works with names throughout.
        if (name[0])
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    // The start index -1 searches the list from its top. A name that is found gets selected; one
    // that is not (a negative result) is written into the edit part, so the user's entry survives
    // a change of file.
    const LRESULT at
        = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(current.c_str()));
    if (at >= 0)
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    else
        SetWindowText(combo, current.c_str());
}

// Dialog procedure of the macro chooser. While it is open, browsing loads files into the shared
// macro host, because the host supplies the names; on closing, the host's former file is loaded
// again if it differs. ChooserState carries the choice back to itemPageCommand.
INT_PTR CALLBACK chooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<ChooserState*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
    if (message == WM_INITDIALOG) {
        state = reinterpret_cast<ChooserState*>(lParam);
        SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
        SetDlgItemText(dialog, kChooserFile, state->file.c_str());
        fillMacros(dialog, state->macro);
        return TRUE;
    }
    if (message != WM_COMMAND || !state)
        return FALSE;
    const int id = LOWORD(wParam);
    if (id == kChooserBrowse) {
        char file[MAX_PATH] = "*.vtm";
        // The "\0" at the end and the literal's own terminator together form the double null that
        // ends the filter list.
        const char filter[] = "Script Files (*.vtm)\0*.vtm\0VTX 4 Script Files (*.scr)\0*.scr\0All Files (*.*)\0*.*\0";
        OPENFILENAME ofn {};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = dialog;
        ofn.lpstrFilter = filter;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrDefExt = "vtm";
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        if (GetOpenFileName(&ofn)) {
            // Load before listing: fillMacros asks the host, which would otherwise still give the
            // names of the previous file.
            loadIntoHost(file);
            state->file = file;
            SetDlgItemText(dialog, kChooserFile, file);
            // The name in the combo box has to be read before fillMacros, whose reset empties the
            // box. A name the user had picked or typed is thus carried over to the new file.
            char current[256] = {};
            GetDlgItemText(dialog, kChooserMacros, current, sizeof current);
            fillMacros(dialog, current);
        }
        return TRUE;
    }
    // Both ways out pass through here, because a cancelled chooser may have loaded another file
    // into the host as well.
    if (id == IDOK || id == IDCANCEL) {
        // A cancel can leave state->file changed by browsing. That does no harm as long as callers
        // take nothing from the state unless the result is IDOK, as itemPageCommand does.
        if (id == IDOK) {
            char macro[256] = {};
            GetDlgItemText(dialog, kChooserMacros, macro, sizeof macro);
            state->macro = macro;
        }
        // The macro host gets back the file it had.
        if (hostMacroFile() != state->hostFile)
            loadIntoHost(state->hostFile);
        EndDialog(dialog, id);
        return TRUE;
    }
    return FALSE;
}

} // namespace

// The tool's texts by number. The result is a literal, so it stays valid for the whole run and
// must not be freed; an unknown number gives an empty string and not null, so callers can use the
// result without a check.
const char* toolString(int id)
{
    switch (id) {
    case 1004:
        return "メニューファイル (*.mnu)|*.mnu|すべてのファイル (*.*)|*.*||";
    case 1006:
        return "マクロ";
    case 1007:
        return "編集するメニューファイルを開く";
    case 1008:
        return "参照メニューファイルを開く";
    case 1009:
        return "COM メソッド";
    case 1010:
        return "ツールのコマンド";
    case 1011:
        return "単独の項目";
    case 1012:
        return "プログラムのコマンド";
    case 1013:
        return "新しいマクロ項目";
    case 1014:
        return "新しいマクロ";
    case 1015:
        return "ヘルプ";
    case 1016:
        return "HTML ヘルプ";
    case 1017:
        return "グループの名前:";
    case 1018:
        return "メニュー列の名前:";
    case 1019:
        return "新しい列";
    case 1020:
        return "新しいグループ";
    case 1021:
        return "新しい名前を入力してください。";
    case 1022:
        return "現在のメニューファイルを保存しますか?";
    case 1023:
        return "保存したメニューファイルを読み込みますか?";
    case 1024:
        return "メニューファイルを保存";
    case 1025:
        return "メニューファイルを読めません (パスを確かめてください): ";
    case 1026:
        return "アイコンの一覧を画像ウィンドウに開きました。名前をボタンの欄に入力してください。";
    case 1027:
        return "アイコン";
    case 1028:
        return "メニューファイルを書き込めません: ";
    default:
        return "";
    }
}

EditorDialog::EditorDialog(EditorTool& task)
    : m_task(task)
{
}

// Runs the editor modally and returns after the window is gone. The object hands itself over as
// the dialog parameter, so it must outlive the call. The result tells how the dialog was closed,
// not whether anything was saved: false stands for IDCANCEL or a dialog that could not be created.
bool EditorDialog::run(HWND owner)
{
    const INT_PTR r
        = DialogBoxIndirectParam(nullptr, &kEditorTemplate, owner, &EditorDialog::proc, reinterpret_cast<LPARAM>(this));
    return r == IDOK;
}

// Links the window to its object: WM_INITDIALOG stores the pointer, and the messages before it
// find null, hence the tests of `self`. m_hwnd has to be set before init(), which looks up
// controls through it.
INT_PTR CALLBACK EditorDialog::proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<EditorDialog*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
    switch (message) {
    case WM_INITDIALOG:
        self = reinterpret_cast<EditorDialog*>(lParam);
        SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
        self->m_hwnd = dialog;
        return self->init() ? TRUE : FALSE;
    case WM_COMMAND:
        if (self)
            self->command(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY:
        if (self && lParam)
            self->notify(*reinterpret_cast<const NMHDR*>(lParam));
        return TRUE;
    // The close box takes the same path as the close button, so the description is read and run()
    // returns true.
    case WM_CLOSE:
        if (self)
            self->command(kClose, BN_CLICKED);
        return TRUE;
    case WM_DESTROY:
        if (self)
            self->destroyed();
        return FALSE;
    default:
        return FALSE;
    }
}

// The program's menu folder, with a slash at its end so that a name can be appended directly. A
// program path "/opt/vt" or "/opt/vt/" gives "/opt/vt/Resources/"; an empty one gives the relative
// "Resources/".
std::string EditorDialog::folder() const
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    m_task.request(REQ_GET_PROGRAM_PATH, reinterpret_cast<LPARAM>(path));
    std::string f = path;
    if (!f.empty() && f.back() != '/' && f.back() != '\\')
        f += '/';
    return f + "Resources/";
}

// Shows one of the tool's texts and returns the answer as a number. The callers take 1 as yes, and
// newFile takes 2 as giving up the whole action.
int EditorDialog::ask(int stringId, int mode) const
{
    return static_cast<int>(VtMacroStop(toolString(stringId), mode));
}

namespace {

// Reads a menu file into `list` and `description`; a fault in it is
// reported with the line where reading stopped (the list is then empty).
// False, with a beep and both left as they were, when the file cannot be
// read.
bool readMenu(const std::string& path, MenuList& list, std::string& description)
{
    MenuList read;
    std::string text;
    ReadResult r;
    if (!loadMenuFile(path, read, text, r)) {
        MessageBeep(0);
        return false;
    }
    if (!r.ok) {
        const std::string message
            = std::string(toolString(1025)) + path + " (" + std::to_string(r.line) + ": " + r.message + ")";
        VtMacroStop(message.c_str(), 1);
    }
    list = std::move(read);
    description = std::move(text);
    return true;
}

} // namespace

// Replaces the edited list and its description together. On false both still hold the former menu,
// so callers clear the changed flag after a true result alone.
bool EditorDialog::readEdited(const std::string& path)
{
    return readMenu(path, m_edited, m_description);
}

bool EditorDialog::readReference(const std::string& path)
{
    std::string description; // a reference menu's description is not shown
    return readMenu(path, m_reference, description);
}

// Loads both menus and fills the dialog. Reading comes before rebuildTrees, since the trees are
// built from the lists, and the task's name attribute decides which file is edited.
bool EditorDialog::init()
{
    m_editedName = m_task.attributes.name;
    CkSetting settings(m_task.mainWindow(), "Menu Editor");
    m_referenceName = settings.GetString("Last Reference File", "Complete.mnu");
    const std::string dir = folder();
    readReference(dir + m_referenceName);
    // A name with its folder (the user's copy the program reads) is edited
    // where it is; a plain name in the program's menu folder.
    m_editedPath = !m_editedName.empty() && m_editedName[0] == '/' ? m_editedName : dir + m_editedName;
    // From here on m_editedPath says where to read and write, and m_editedName is the short form
    // for display and for the task's attribute. Keep the two in step whenever one changes.
    m_editedName = fileNameOf(m_editedPath);
    // The changed flag is cleared only after a successful read. Otherwise the value the task came
    // with stays, and the save button below follows it.
    if (readEdited(m_editedPath))
        m_task.attributes.changed = 0;
    settings.SetString("Last Target File", m_editedPath.c_str());
    rebuildTrees();
    SetDlgItemText(m_hwnd, kEditedName, m_editedName.c_str());
    SetDlgItemText(m_hwnd, kReferenceName, m_referenceName.c_str());
    SetDlgItemText(m_hwnd, kDescription, m_description.c_str());
    EnableWindow(GetDlgItem(m_hwnd, kSave), m_task.attributes.changed != 0);
    return true;
}

// Brings both trees up to date with the lists. It must follow every change in the number or order
// of records, because tree items carry record indexes, which such a change makes stale. Without a
// window there is nothing to fill, so it returns at once.
void EditorDialog::rebuildTrees()
{
    if (!m_hwnd)
        return;
    compareMenus(m_reference, m_edited);
    computeDepths(m_edited);
    computeDepths(m_reference);
    // Deleting and selecting items sends selection notifications. The flag makes notify() ignore
    // them, as a page would otherwise be built and torn down in the middle of the refill, when
    // items and records do not yet match.
    m_filling = true;
    fillTree(kEditedTree, m_edited, false);
    fillTree(kReferenceTree, m_reference, true);
    m_filling = false;
}

void EditorDialog::changed()
{
    m_task.attributes.changed = 1;
    EnableWindow(GetDlgItem(m_hwnd, kSave), TRUE);
}

// Rebuilds one tree from its list. Each item stores its record's index and each shown record
// stores its item, so selectedRecord and selectRecord can translate in both directions.
void EditorDialog::fillTree(int treeId, MenuList& list, bool reference)
{
    HWND tree = GetDlgItem(m_hwnd, treeId);
    // Has to be read before the items are deleted. It is an index, not an entry: after an
    // insertion above it another entry may stand there, so callers that want a certain entry
    // select it afterwards, as showEdit does.
    const int previous = selectedRecord(treeId);
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // The old handles died with the items. Records that get no line this time must keep null here,
    // which is how selectRecord knows that they cannot be selected.
    for (CListItem& r : list)
        r.treeItem = nullptr;
    std::vector<HTREEITEM> handles;
    for (const TreeLine& line : treeLines(list, reference)) {
        TVINSERTSTRUCT insert {};
        // line.parent is a position in the sequence of lines, not a record index, so a parent must
        // come before its children. A line with parent 2 hangs below handles[2], the third item
        // inserted; a negative parent puts it at the root.
        insert.hParent = line.parent >= 0 ? handles[static_cast<size_t>(line.parent)] : TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        // pszText is a pointer to writable text, so the line's text is copied first; the copy
        // lasts until the item has been inserted.
        std::string text = line.text;
        insert.item.pszText = text.data();
        insert.item.iImage = line.image;
        insert.item.iSelectedImage = line.selectedImage;
        insert.item.lParam = static_cast<LPARAM>(line.record);
        auto item
            = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
        handles.push_back(item);
        list[line.record].treeItem = item;
    }
    // Expanding waits until all items are in, since an item without children cannot be expanded.
    for (HTREEITEM item : handles)
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    if (previous >= 0 && static_cast<size_t>(previous) + 1 < list.size())
        selectRecord(treeId, previous);
}

// The record index stored in the selected item, or -1 if nothing is selected. The index is right
// only as long as the tree has been refilled since the last insertion, deletion or move in the
// list.
int EditorDialog::selectedRecord(int treeId) const
{
    HWND tree = GetDlgItem(m_hwnd, treeId);
    auto item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item)
        return -1;
    TVITEM data {};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    if (!SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&data)))
        return -1;
    return static_cast<int>(data.lParam);
}

// Selects the line of a record. An index out of range or a record without a line (closing records,
// for instance, may have none) is ignored and the selection stays. Outside a refill, a changed
// selection leads through notify() to showPage.
void EditorDialog::selectRecord(int treeId, int record)
{
    MenuList& list = treeId == kEditedTree ? m_edited : m_reference;
    if (record < 0 || static_cast<size_t>(record) >= list.size() || !list[static_cast<size_t>(record)].treeItem)
        return;
    SendMessage(GetDlgItem(m_hwnd, treeId), TVM_SELECTITEM, TVGN_CARET,
        reinterpret_cast<LPARAM>(list[static_cast<size_t>(record)].treeItem));
}

// Shows the page of the entry selected in the tree that sent the notification. NM_CLICK is needed
// besides TVN_SELCHANGED: a click on the line already selected changes nothing in that tree, yet
// the pane may be showing an entry of the other one.
void EditorDialog::notify(const NMHDR& header)
{
    const int id = static_cast<int>(header.idFrom);
    if (m_filling)
        return;
    if ((id == kEditedTree || id == kReferenceTree) && (header.code == TVN_SELCHANGED || header.code == NM_CLICK))
        showPage(id);
}

void EditorDialog::command(int id, int code)
{
    switch (id) {
    case kBrowseEdited:
        browseEdited();
        break;
    case kBrowseReference:
        browseReference();
        break;
    case kCheck:
        checkListing();
        break;
    case kNewFile:
        // The description is taken from its field before each file action, because saving writes
        // m_description and not the text on the screen.
        m_description = windowText(GetDlgItem(m_hwnd, kDescription));
        newFile();
        break;
    case kSave:
        m_description = windowText(GetDlgItem(m_hwnd, kDescription));
        save();
        break;
    case kSaveAs:
        m_description = windowText(GetDlgItem(m_hwnd, kDescription));
        saveAs();
        break;
    case kAdd:
        add();
        break;
    case kDelete:
        remove();
        break;
    case kNew:
        newEntry();
        break;
    case kUp:
        move(Direction::Up);
        break;
    case kDown:
        move(Direction::Down);
        break;
    case kDescription:
        if (code == EN_KILLFOCUS)
            m_description = windowText(GetDlgItem(m_hwnd, kDescription));
        break;
    case kClose:
    case IDOK:
        // Last chance to read the field here: destroyed() may save the menu after this, and it
        // works with m_description.
        m_description = windowText(GetDlgItem(m_hwnd, kDescription));
        EndDialog(m_hwnd, IDOK);
        break;
    case IDCANCEL:
        EndDialog(m_hwnd, IDCANCEL);
        break;
    default:
        break;
    }
}

// Runs on WM_DESTROY, which reaches the dialog before its child windows are destroyed, so save()
// can still find its button. It offers to save pending changes, then settles the reload attribute
// and drops the per-dialog state.
void EditorDialog::destroyed()
{
    if (m_task.attributes.changed) {
        if (ask(1022, 17) == 1)
            save();
        else
            m_saved = false;
    }
    if (m_saved)
        m_task.attributes.reload = ask(1023, 17) == 1 ? 1 : 0;
    // The page goes first: its handlers reach into the lists through m_pageRecord, which would
    // point past the end once the lists are empty.
    hidePage();
    m_edited.clear();
    m_reference.clear();
    m_hwnd = nullptr;
}

void EditorDialog::browseEdited()
{
    const std::string path = chooseFile(m_hwnd, true, 1007, folder());
    if (path.empty())
        return;
    if (readEdited(path)) {
        m_task.attributes.changed = 0;
        // m_saved refers to the file being edited, so it starts again with the newly opened one.
        // Otherwise closing would ask about reloading for a file that was not saved.
        m_saved = false;
        SetDlgItemText(m_hwnd, kDescription, m_description.c_str());
    }
    m_editedPath = path;
    m_editedName = fileNameOf(path);
    CkSetting(m_task.mainWindow(), "Menu Editor").SetString("Last Target File", m_editedPath.c_str());
    m_task.attributes.name = m_editedName.substr(0, kMaxName);
    SetDlgItemText(m_hwnd, kEditedName, m_editedName.c_str());
    EnableWindow(GetDlgItem(m_hwnd, kSave), m_task.attributes.changed != 0);
    rebuildTrees();
}

void EditorDialog::browseReference()
{
    const std::string path = chooseFile(m_hwnd, true, 1008, folder());
    if (path.empty())
        return;
    readReference(path);
    m_referenceName = fileNameOf(path);
    CkSetting(m_task.mainWindow(), "Menu Editor").SetString("Last Reference File", m_referenceName.c_str());
    SetDlgItemText(m_hwnd, kReferenceName, m_referenceName.c_str());
    rebuildTrees();
}

// Writes the edited menu to the output window as an indented listing, after clearing what was
// there. The depths are computed afresh, since they give the indent.
void EditorDialog::checkListing()
{
    computeDepths(m_edited);
    VtOutputShow(1);
    VtOutputClear();
    for (CListItem& r : m_edited) {
        // Closing records and comments get no line of their own; the structure shows in the
        // indent, one tab for each level. A record of depth 2 starts with two tabs.
        if (r.kind == vtmenu::MK_COMMENT || r.kind == vtmenu::MK_ENDGROUP || r.kind == vtmenu::MK_ENDCOLUMN)
            continue;
        const std::string line = std::string(static_cast<size_t>(r.depth), '\t') + listingLine(r) + "\r\n";
        VtOutput(line.c_str());
    }
    VtOutput("\r\n");
}

// Starts an empty menu under a chosen name. Nothing is written to that path here; the file comes
// into being with a later save.
void EditorDialog::newFile()
{
    if (m_task.attributes.changed) {
        // Of the answers, 2 leaves the current menu untouched, 1 saves it first, and any other
        // goes on without saving.
        const int answer = ask(1022, 65);
        if (answer == 2)
            return;
        if (answer == 1)
            save();
    }
    const std::string path = chooseFile(m_hwnd, false, 1024, folder());
    if (path.empty())
        return;
    // The page refers to a record by its index, so it is closed before the list is emptied.
    hidePage();
    m_edited.clear();
    m_editedPath = path;
    m_editedName = fileNameOf(path);
    m_task.attributes.changed = 0;
    m_saved = false;
    m_description.clear();
    SetDlgItemText(m_hwnd, kEditedName, m_editedName.c_str());
    SetDlgItemText(m_hwnd, kDescription, "");
    EnableWindow(GetDlgItem(m_hwnd, kSave), FALSE);
    rebuildTrees();
}

// Writes the edited menu to m_editedPath. saveMenuFile returns 0 or an errno value, which strerror
// turns into the text of the message. The changed flag, m_saved and the name attribute follow a
// successful write only, so a failure leaves the changes pending.
bool EditorDialog::save()
{
    if (const int err = saveMenuFile(m_editedPath, m_edited, m_description)) {
        // The old file is whole; the changes are still to be saved.
        const std::string text = std::string(toolString(1028)) + m_editedPath + " (" + std::strerror(err) + ")";
        VtMacroStop(text.c_str(), 1);
        m_task.attributes.changed = 1;
        return false;
    }
    m_task.attributes.changed = 0;
    m_task.attributes.name = m_editedName.substr(0, kMaxName);
    m_saved = true;
    // Without a window the button is left alone; the rest of the saving does not depend on it.
    if (HWND button = m_hwnd ? GetDlgItem(m_hwnd, kSave) : nullptr)
        EnableWindow(button, FALSE);
    return true;
}

// Saves under another name. save() writes to m_editedPath, so the new path is set first and the
// old pair of path and name is put back if writing fails; the editor then goes on with the former
// file.
void EditorDialog::saveAs()
{
    const std::string path = chooseFile(m_hwnd, false, 1024, folderOf(m_editedPath));
    if (path.empty())
        return;
    const std::string oldPath = m_editedPath, oldName = m_editedName;
    m_editedPath = path;
    m_editedName = fileNameOf(path);
    if (!save()) {
        m_editedPath = oldPath;
        m_editedName = oldName;
        return;
    }
    SetDlgItemText(m_hwnd, kEditedName, m_editedName.c_str());
    rebuildTrees();
}

// Copies the entry selected in the reference tree into the edited menu. addFromReference returns
// the record to select, and showEdit does the rest.
void EditorDialog::add()
{
    const int selected = selectedRecord(kReferenceTree);
    if (selected < 0)
        return;
    showEdit(addFromReference(m_edited, m_reference, static_cast<size_t>(selected)));
}

void EditorDialog::remove()
{
    const int selected = selectedRecord(kEditedTree);
    if (selected < 0)
        return;
    // m_pageRecord is an index into the list. The page must be gone before a deletion moves the
    // later records up, or its fields would be stored into a different entry.
    hidePage();
    showEdit(deleteRecord(m_edited, static_cast<size_t>(selected)));
}

void EditorDialog::newEntry()
{
    const int selected = selectedRecord(kEditedTree);
    if (selected < 0)
        return;
    NewEntryState state;
    // Which kinds are offered, and which one is preselected, depends on the place of the selected
    // record, so the choices are worked out before the dialog opens.
    state.choices = newEntryChoices(m_edited, static_cast<size_t>(selected));
    if (DialogBoxIndirectParam(nullptr, &kNewEntryTemplate, m_hwnd, &newEntryProc, reinterpret_cast<LPARAM>(&state))
        != IDOK)
        return;
    // Being static, the generator is seeded once, at the first new entry, and goes on from there;
    // two entries made in quick succession draw different positions of one sequence. The lambda
    // below can use it without a capture for the same reason.
    static std::mt19937 random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    const NewTexts texts {toolString(1013), toolString(1014), toolString(1019), toolString(1020)};
    // The qualification is needed: inside the class the plain name finds the member function,
    // which hides the function of the namespace.
    const int at = menued::newEntry(m_edited, static_cast<size_t>(selected), static_cast<NewChoice>(state.chosen),
        texts, [] { return static_cast<uint32_t>(random()); });
    // A negative result means that there is no new record to show, so the menu is not marked as
    // changed.
    if (at < 0)
        return;
    showEdit(at);
    // Called directly because selecting the new record sends no notification if the refill has
    // already put the selection on that index. The pane would then not show the new entry.
    showPage(kEditedTree);
}

// Moves the selected entry one step as moveRecord sees fit. The beep and the move are reported
// separately, and without a move neither the changed flag nor the trees are touched.
void EditorDialog::move(Direction direction)
{
    const int selected = selectedRecord(kEditedTree);
    if (selected < 0)
        return;
    const MoveResult m = moveRecord(m_edited, static_cast<size_t>(selected), direction);
    if (m.beep)
        MessageBeep(0);
    if (m.moved)
        showEdit(m.selected);
}

// Common end of the actions that alter the list's structure. The order matters: selectRecord uses
// the tree handles that rebuildTrees has just created, and those from before are no longer valid.
void EditorDialog::showEdit(int record)
{
    changed();
    rebuildTrees();
    selectRecord(kEditedTree, record);
}

// ---- The option pages ----

namespace {

// Declared ahead because showPage passes its address, while its body needs
// EditorDialog::pageCommand and stands at the end.
INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace

// Destroys the current page, if there is one, and resets the fields that describe it. The -1 makes
// the page handlers and showItemValues do nothing until showPage sets a new record.
void EditorDialog::hidePage()
{
    if (m_page)
        DestroyWindow(m_page);
    m_page = nullptr;
    m_pageKind = Page::None;
    m_pageRecord = -1;
}

// Replaces the page in the pane by one for the entry selected in the given tree. With no selection
// the pane is left empty, since the old page has already been closed.
void EditorDialog::showPage(int treeId)
{
    const bool reference = treeId == kReferenceTree;
    const int record = selectedRecord(treeId);
    MenuList& list = reference ? m_reference : m_edited;
    hidePage();
    if (record < 0 || static_cast<size_t>(record) >= list.size())
        return;
    const PageChoice choice = pageOf(list[static_cast<size_t>(record)], reference);
    const VtDlgTemplate* tmpl = choice.page == Page::Group ? &kGroupTemplate
        : choice.page == Page::Item                        ? &kItemTemplate
                                                           : &kEmptyTemplate;
    m_pageKind = choice.page;
    // One number holds both the list and the index: edited records are stored as they are,
    // reference records as -1 - record. Reference record 4 becomes -5 and is read back as -1 -
    // (-5) = 4. A test for a negative value is thus enough to keep the edit handlers away from the
    // reference menu.
    m_pageRecord = reference ? -1 - record : record;
    m_pageEditable = choice.editable;
    m_page = CreateDialogIndirectParam(nullptr, tmpl, m_hwnd, &pageProc, reinterpret_cast<LPARAM>(this));
    if (!m_page)
        return;
    RECT pane {};
    HWND paneWindow = GetDlgItem(m_hwnd, kPane);
    // The frame is given in screen coordinates, while a child window is placed in those of its
    // parent. The page is set one pixel inside so that the frame stays visible: a pane from 100 to
    // 350 gives a page that starts at 101 and is 350 - 100 - 2 = 248 wide.
    GetWindowRect(paneWindow, &pane);
    POINT origin {pane.left + 1, pane.top + 1};
    ScreenToClient(m_hwnd, &origin);
    SetWindowPos(
        m_page, HWND_TOP, origin.x, origin.y, pane.right - pane.left - 2, pane.bottom - pane.top - 2, SWP_SHOWWINDOW);
    showItemValues();
}

// Writes the record's values into the controls of the current page. It is also the way to undo
// what the user clicked on a read-only page, and to show the flags after a click has changed
// several of them.
void EditorDialog::showItemValues()
{
    if (!m_page || m_pageRecord == -1)
        return;
    const bool reference = m_pageRecord < 0;
    const size_t index = static_cast<size_t>(reference ? -1 - m_pageRecord : m_pageRecord);
    const MenuList& list = reference ? m_reference : m_edited;
    if (index >= list.size())
        return;
    const CListItem& r = list[index];
    if (m_pageKind == Page::Group) {
        SetDlgItemText(m_page, kGroupLabel, toolString(r.kind == vtmenu::MK_COLUMNBEGIN ? 1018 : 1017));
        SetDlgItemText(m_page, kGroupText, r.text.c_str());
        ShowWindow(GetDlgItem(m_page, kGroupEdit), m_pageEditable ? SW_SHOW : SW_HIDE);
        return;
    }
    if (m_pageKind != Page::Item)
        return;
    // The layout depends on the kind of record alone; whether the fields can be changed comes from
    // m_pageEditable. The controls for editing are shown when the page is editable, the chooser
    // only if the layout has it as well.
    const ItemPageLayout layout = itemPageLayout(r.kind);
    SetDlgItemText(m_page, kItemKind, toolString(layout.kindString));
    // For a button this field holds the name of its icon, for other entries the menu text.
    // itemPageCommand makes the same distinction when it compares the field with the record.
    SetDlgItemText(m_page, kItemText, (r.isButton() ? r.icon : r.text).c_str());
    SetDlgItemText(m_page, kItemDescription, r.description.c_str());
    SendDlgItemMessage(m_page, kItemText, EM_SETREADONLY, !m_pageEditable, 0);
    SendDlgItemMessage(m_page, kItemDescription, EM_SETREADONLY, !m_pageEditable, 0);
    SetDlgItemText(m_page, kItemFlags, pageFlagsText(r.flags).c_str());
    SetDlgItemText(m_page, kItemTarget, r.target.c_str());
    SetDlgItemText(m_page, kItemEntry, r.entry.c_str());
    SetDlgItemText(m_page, kItemNumber, std::to_string(r.number).c_str());
    const auto show = [this](int id, bool on) { ShowWindow(GetDlgItem(m_page, id), on ? SW_SHOW : SW_HIDE); };
    show(kItemTarget, layout.target);
    show(kItemTargetLabel, layout.target);
    show(kItemNumber, layout.number);
    show(kItemNumberLabel, layout.number);
    show(kItemEntry, layout.entry);
    show(kItemEntryLabel, layout.entry);
    show(kItemChooser, layout.chooser && m_pageEditable);
    show(kItemHidden, false);
    show(kItemSelectAll, m_pageEditable);
    for (int box : kCheckBoxes)
        CheckDlgButton(m_page, box, checkBoxChecked(r.flags, box) ? BST_CHECKED : BST_UNCHECKED);
}

// Handles the group page, which serves menu columns too. Only records of the edited menu get past
// the first test, so the index is valid for m_edited.
void EditorDialog::groupPageCommand(int id, int code)
{
    if (m_pageRecord < 0 || !m_pageEditable)
        return;
    CListItem& r = m_edited[static_cast<size_t>(m_pageRecord)];
    if (id == kGroupEdit && code == BN_CLICKED) {
        char name[128] = {};
        // Any result but 1 leaves the record as it is. The buffer limits a name to 127 bytes and
        // its terminator.
        if (VtStGetString(toolString(1021), name, sizeof name) != 1)
            return;
        r.text = name;
        // The key is made from the kind and the name, so it has to be renewed with the name. A
        // column "Tools" uses "columnTools" and a group "Tools" uses "groupTools", which keeps the
        // two apart.
        r.key = keyOfText((r.kind == vtmenu::MK_COLUMNBEGIN ? "column" : "group") + r.text);
        m_task.setAttribute(5, 1, nullptr);
        changed();
        showItemValues();
    } else if (id == kGroupText && code == EN_CHANGE) {
        const std::string text = windowText(GetDlgItem(m_page, kGroupText));
        // Setting the field from the program also sends EN_CHANGE. The comparison keeps
        // showItemValues from marking the menu as changed just by displaying it.
        if (text != r.text) {
            r.text = text;
            m_task.setAttribute(5, 0, nullptr);
            changed();
        }
    }
}

// Handles the item page. Clicks that alter the flags run on to the common end, which marks the
// menu as changed and refreshes the page; the other branches return early because they do this
// themselves or change nothing.
void EditorDialog::itemPageCommand(int id, int code)
{
    if (m_pageRecord == -1)
        return;
    // The boxes are automatic ones and have already changed their mark when the click arrives, so
    // the record's values must be written back.
    if (!m_pageEditable || m_pageRecord < 0) {
        // A read-only page only shows the record's values again.
        if (code == BN_CLICKED)
            showItemValues();
        return;
    }
    CListItem& r = m_edited[static_cast<size_t>(m_pageRecord)];
    if (code == BN_CLICKED && checkBoxBit(id) != 0) {
        // The box has toggled itself by now, so its state is the new one the user wants.
        // clickCheckBox works out the flags from it, and the refresh at the end shows any effect
        // on the other boxes.
        r.flags = clickCheckBox(r.flags, id, IsDlgButtonChecked(m_page, id) == BST_CHECKED);
    } else if (code == BN_CLICKED && id == 2019) {
        r.flags = clickCheckBox(r.flags, id, IsDlgButtonChecked(m_page, id) == BST_CHECKED);
    } else if (code == BN_CLICKED && id == kItemSelectAll) {
        r.flags = selectAllTypes(r.flags);
    } else if (code == BN_CLICKED && id == kItemChooser) {
        // The chooser starts from the record's own file and macro. The host's present file goes
        // along so that the chooser can load it again when it closes.
        ChooserState state {r.target, r.entry, hostMacroFile()};
        if (DialogBoxIndirectParam(nullptr, &kChooserTemplate, m_hwnd, &chooserProc, reinterpret_cast<LPARAM>(&state))
            == IDOK) {
            m_task.setAttribute(5, 0, nullptr);
            r.target = state.file;
            r.entry = state.macro;
            // Made from file and macro together, so it must be renewed when either changes:
            // "a.vtm" with "Run" uses "a.vtmRun".
            r.key = keyOfText(r.target + r.entry);
            changed();
        }
        showItemValues();
        return;
    } else if (code == BN_CLICKED && id == kItemIcon) {
        // This branch only opens the picture of the icons and tells the user to type a name into
        // the field. The record is not touched, so it returns before the menu is marked as
        // changed.
        char modules[MAX_PATH] = {};
        VtAppGet(10, 0, modules);
        std::string path = modules;
        if (!path.empty() && path.back() != '/')
            path += '/';
        VtWsLoad((path + "Images/Icon_List.tif").c_str(), "");
        MessageBox(m_hwnd, toolString(1026), toolString(1027), MB_OK);
        return;
    } else if (code == EN_KILLFOCUS && (id == kItemText || id == kItemDescription)) {
        // The text is taken when the field loses the focus, not at each key. A click on a button
        // of the editor moves the focus first, so the record is up to date before the button's
        // command runs. Text equal to the stored value leaves the menu unchanged.
        const std::string text = windowText(GetDlgItem(m_page, id));
        if (id == kItemText && text != (r.isButton() ? r.icon : r.text))
            storeItemText(r, text);
        else if (id == kItemDescription && text != r.description)
            r.description = text;
        else
            return;
        changed();
        m_task.setAttribute(5, 1, nullptr);
        return;
    } else {
        return;
    }
    changed();
    showItemValues();
}

namespace {

// Dialog procedure shared by the three kinds of page. It only passes commands on; the editor knows
// which page is open and what it shows.
INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* editor = reinterpret_cast<EditorDialog*>(GetWindowLongPtr(page, GWLP_USERDATA));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(page, GWLP_USERDATA, lParam);
        return TRUE;
    }
    if (message == WM_COMMAND && editor) {
        EditorDialog::pageCommand(*editor, page, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

// Sends a page's command to the handler of its kind; the empty page has none.
void EditorDialog::pageCommand(EditorDialog& editor, HWND page, int id, int code)
{
    // While a page is being created, m_page is still null, and the notifications that its controls
    // send then are dropped here. The same test turns away a page that is no longer the current
    // one.
    if (page != editor.m_page)
        return;
    if (editor.m_pageKind == Page::Group)
        editor.groupPageCommand(id, code);
    else if (editor.m_pageKind == Page::Item)
        editor.itemPageCommand(id, code);
}

} // namespace menued
