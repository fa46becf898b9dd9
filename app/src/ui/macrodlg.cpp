// The macro dialog.  Every button but the list's selection first lets the
// macro editor save a modified script (asking the user), and the script is
// read again when it did, so the dialog never works on an older text than
// the editor's.
#include "ui/macrodlg.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "model/record.h"
#include "model/record_buffer.h"
#include "model/script.h"
#include "ui/command.h"
#include "ui/dialog_items.h"
#include "ui/output.h"
#include "ui/statusbar.h"
#include "vtsys/commdlg.h"
#include "vtbas32.h"
#include "vtproto/appmsg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Lists the macros of the loaded script in a modal box and turns its buttons into calls on the
// script model and the macro editor. The list holds texts while the script functions take macro
// indexes; the table macroOfEntry, built with the list, links the two. Renaming and deleting
// follow one order: change the script in memory, write the file, let the editor open that file
// again, then refill the list. Running a macro is handed to the main window as a posted request.
// The table and the sort choice live in the shared Ui() state, the dialog's handle in
// ScriptState().
constexpr int kMacroDialog = 235;
constexpr int kRenameDialog = 264;
constexpr int kCopy = 206;
constexpr int kName = 1850;
constexpr int kDescription = 1854;
constexpr int kEdit = 1855;
constexpr int kDelete = 1856;
constexpr int kRename = 1857;
constexpr int kChange = 1858;
constexpr int kFileName = 1859;
constexpr int kSortByKey = 1860;
constexpr int kRun = 1861;
constexpr int kReload = 1862;
constexpr int kTrace = 1865;
constexpr int kShowCode = 1867;
constexpr int kList = 1908;
constexpr int kNewName = 1000;

constexpr const char* kCaption = "Macros";
constexpr const char* kStopFirst = "Stop the recording or the macro that runs first.";
constexpr const char* kDeleteQuestion = "Delete the macro %s?";
constexpr const char* kNameExists = "A macro of this name exists already.";
constexpr const char* kBadName = "A macro name has 1 to 30 characters.";
constexpr const char* kRunStarted = "Running macro ";
constexpr const char* kChooseScript = "Choose a script file";
// Pairs of label and pattern, each ended by a zero character. The literal's own terminator follows
// the last written one, and these two zeros in a row end the whole list.
constexpr const char* kScriptFilter = "Macro script files (*.vtm)\0*.vtm\0All files\0*\0";

// The list box has no LBS_SORT style: entries must stay in the order they are added, because their
// position is the index into macroOfEntry. Its LBS_USETABSTOPS makes the tab between name and key
// work as a column. Run is the default button, so Enter in the list runs the chosen macro.
const VtDlgItem kMacroItems[] = {
    {-1, "STATIC", "Script file:", WS_VISIBLE | SS_LEFT, 0, 7, 7, 45, 9},
    {kFileName, "STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 55, 7, 200, 9},
    {kList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | WS_TABSTOP, 0, 7, 20,
        180, 110},
    {-1, "STATIC", "Name:", WS_VISIBLE | SS_LEFT, 0, 7, 135, 45, 9},
    {kName, "STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 55, 135, 132, 9},
    {-1, "STATIC", "Description:", WS_VISIBLE | SS_LEFT, 0, 7, 147, 45, 9},
    {kDescription, "STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 55, 147, 132, 20},
    {kSortByKey, "BUTTON", "Sort by &key", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 172, 80, 10},
    {kTrace, "BUTTON", "Run in &trace mode", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 184, 90, 10},
    {kShowCode, "BUTTON", "&Show running code", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 100, 184, 90, 10},
    {kRun, "BUTTON", "&Run", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 195, 20, 60, 14},
    {kEdit, "BUTTON", "&Edit", WS_VISIBLE | WS_TABSTOP, 0, 195, 38, 60, 14},
    {kDelete, "BUTTON", "&Delete", WS_VISIBLE | WS_TABSTOP, 0, 195, 56, 60, 14},
    {kRename, "BUTTON", "Re&name...", WS_VISIBLE | WS_TABSTOP, 0, 195, 74, 60, 14},
    {kCopy, "BUTTON", "&Clipboard", WS_VISIBLE | WS_TABSTOP, 0, 195, 92, 60, 14},
    {kChange, "BUTTON", "C&hange File...", WS_VISIBLE | WS_TABSTOP, 0, 195, 110, 60, 14},
    {kReload, "BUTTON", "Re&load", WS_VISIBLE | WS_TABSTOP, 0, 195, 128, 60, 14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP, 0, 195, 180, 60, 14},
};
const VtDlgTemplate kMacroTemplate
    = {nullptr, kMacroDialog, kCaption, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 262, 200, kMacroItems,
        static_cast<int>(std::size(kMacroItems)), "MS Sans Serif", 8};

const VtDlgItem kRenameItems[] = {
    {-1, "STATIC", "New name:", WS_VISIBLE | SS_LEFT, 0, 7, 9, 40, 9},
    {kNewName, "EDIT", "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, 50, 7, 120, 12},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 60, 26, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 120, 26, 50, 14},
};
const VtDlgTemplate kRenameTemplate
    = {nullptr, kRenameDialog, "Rename Macro", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 177, 46,
        kRenameItems, static_cast<int>(std::size(kRenameItems)), "MS Sans Serif", 8};

// The context outlives the dialog, so the sort choice still holds when the dialog is opened again.
MacroDialogContext& dialogState()
{
    return Ui().macroDialog;
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Maps the selected list position to a macro index, or gives -1. LB_GETCURSEL answers LB_ERR, a
// negative value, when nothing is selected; the test against the table's size also covers a
// position the table does not have.
int chosenMacro(HWND dialog)
{
    const LRESULT entry = SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0);
    if (entry < 0 || static_cast<size_t>(entry) >= dialogState().macroOfEntry.size())
        return -1;
    return dialogState().macroOfEntry[static_cast<size_t>(entry)];
}

// Brings the name, the description and the buttons that need a macro in line with the selection.
// Without a chosen macro the texts are emptied and those buttons are disabled.
void showChosen(HWND dialog)
{
    const int macro = chosenMacro(dialog);
    SetDlgItemText(dialog, kName, macro >= 0 ? MacroName(macro).c_str() : "");
    SetDlgItemText(dialog, kDescription, macro >= 0 ? MacroDescription(macro).c_str() : "");
    for (int id : {kRun, kEdit, kDelete, kRename, kCopy})
        EnableWindow(GetDlgItem(dialog, id), macro >= 0 ? TRUE : FALSE);
}

// Fills the list again, keeping the chosen macro chosen when it is there.
void fill(HWND dialog, const std::string& keep)
{
    SetDlgItemText(dialog, kFileName, fileNameOf(CurrentScriptPath()).c_str());
    struct Entry {
        std::string text;
        int macro;
    };
    // The index travels with its text, so sorting the entries cannot separate a text from its
    // macro.
    std::vector<Entry> entries;
    for (int i = 0; i < MacroCount(); ++i) {
        const std::string name = MacroName(i), key = MacroHotKeyLabel(i);
        // The text starts with the column that is sorted by. A macro without a key gets an empty
        // first column there, so its text begins with the tab, which is what the comparison below
        // tests.
        entries.push_back({dialogState().sortByKey ? key + "\t" + name : name + "\t" + key, i});
    }
    if (dialogState().sortByKey)
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            // Macros with a key first, in the order of their key texts.
            const bool ka = a.text[0] != '\t', kb = b.text[0] != '\t';
            // Keys compare as text, not by number: "F10" comes before "F5", since '1' is less than
            // '5'. Equal keys are ordered by the name after the tab.
            return ka != kb ? ka : a.text < b.text;
        });
    HWND list = GetDlgItem(dialog, kList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // Emptied together with the list box, and refilled in the same loop, so that both have the
    // same length and order.
    dialogState().macroOfEntry.clear();
    int select = -1;
    for (const Entry& e : entries) {
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
        // Read before the push_back below, the table's size is the position of the entry just
        // added. If several macros had the kept name, the last one in the list would be chosen.
        if (!keep.empty() && MacroName(e.macro) == keep)
            select = static_cast<int>(dialogState().macroOfEntry.size());
        dialogState().macroOfEntry.push_back(e.macro);
    }
    // Without a macro to keep, the first one of the list is chosen, so that
    // Run and the name field answer at once.
    if (select < 0 && !entries.empty())
        select = 0;
    // With an empty list select is still -1, which clears the selection. Setting it from code
    // sends no LBN_SELCHANGE, so the fields and buttons have to be updated by the direct call that
    // follows.
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
    showChosen(dialog);
}

// The editor saves a modified script first; the script is read again when
// it did.
void takeEditorsText(HWND dialog)
{
    // Any answer but 1 counts as nothing to save, and the list with its selection stays as it is.
    if (VtBasicControl(VTB_MODIFIED, 0, nullptr) != 1)
        return;
    if (VtBasicControl(VTB_SAVE, 0, nullptr) == 1) {
        // The name is copied before the script is loaded again: afterwards the same index can
        // stand for another macro, or for none.
        const int macro = chosenMacro(dialog);
        const std::string keep = macro >= 0 ? MacroName(macro) : std::string();
        LoadScript(CurrentScriptPath(), true);
        fill(dialog, keep);
    }
}

void openInEditor(bool show)
{
    // VtBasicControl takes a writable pointer, so it gets a local copy of the path. Without a
    // current script nothing is opened.
    std::string path = CurrentScriptPath();
    if (!path.empty())
        VtBasicControl(VTB_OPEN, show ? 1 : 0, path.data());
}

void copyMacro(int macro)
{
    CopyTextToClipboard(MacroBodyText(macro));
}

// Edits the caller's std::string in place. The string's address arrives as lParam, is kept in
// DWLP_USER, and is written through only on OK, so Cancel leaves the old name. The string must
// live until the dialog ends, which the modal call in renameMacro ensures.
INT_PTR CALLBACK renameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (EndDialogOnCancel(dialog, message, wParam))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG:
        // This limits what the user types, not text set by the program. It matches the 30
        // characters that kBadName states and stays well below the 64-byte buffer used on OK.
        SendDlgItemMessage(dialog, kNewName, EM_LIMITTEXT, 30, 0);
        SetDlgItemText(dialog, kNewName, reinterpret_cast<const std::string*>(lParam)->c_str());
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char name[64] = {};
            GetDlgItemText(dialog, kNewName, name, sizeof name);
            *reinterpret_cast<std::string*>(GetWindowLongPtr(dialog, DWLP_USER)) = name;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void renameMacro(HWND dialog, int macro)
{
    std::string name = MacroName(macro);
    if (DialogBoxIndirectParam(AppInstance(), &kRenameTemplate, dialog, &renameProc, reinterpret_cast<LPARAM>(&name))
        != IDOK)
        return;
    // Above 0 the macro was renamed; 0 means the name is taken, and a negative value means the
    // name is not acceptable. On both refusals nothing is written and the list stays unchanged.
    const int result = RenameMacro(macro, name);
    if (result <= 0) {
        MessageBeep(0);
        MessageBox(dialog, result == 0 ? kNameExists : kBadName, kCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The file has to be written before the editor opens it, or the editor would show the old
    // name.
    WriteScriptIfDirty();
    openInEditor(false);
    fill(dialog, MacroName(macro));
}

void deleteMacro(HWND dialog, int macro)
{
    const std::string name = MacroName(macro);
    // The two characters of "%s" are replaced by the name, so this size is slightly more than
    // enough: a 4-letter name gives 20 + 4 + 1 = 25 bytes for 22 characters and the terminator.
    std::vector<char> question(std::strlen(kDeleteQuestion) + name.size() + 1);
    std::snprintf(question.data(), question.size(), kDeleteQuestion, name.c_str());
    if (MessageBox(dialog, question.data(), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DeleteMacro(macro);
    WriteScriptIfDirty();
    openInEditor(false);
    fill(dialog, std::string());
}

void changeScript(HWND dialog)
{
    std::string folder = CurrentScriptPath();
    const size_t slash = folder.find_last_of("/\\");
    // The file dialog starts in the current script's folder: "C:\Macros\a.vtm" gives "C:\Macros".
    // A path without a separator gives an empty folder.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    std::string path;
    if (!AskFilePath({.owner = dialog,
                         .filter = kScriptFilter,
                         .title = kChooseScript,
                         .folder = folder.c_str(),
                         .extension = "vtm"},
            path))
        return;
    // The editor follows only when the load succeeded; the list is refilled in either case, so it
    // shows what the script model now holds.
    if (LoadScript(path, true))
        openInEditor(false);
    fill(dialog, std::string());
}

void setRunMode(HWND dialog)
{
    const bool trace = IsDlgButtonChecked(dialog, kTrace) == BST_CHECKED;
    const bool show = IsDlgButtonChecked(dialog, kShowCode) == BST_CHECKED;
    // Trace mode outranks showing the code: with both boxes checked the mode is 2, with only the
    // second 1, with neither 0.
    VtBasicControl(VTB_RUNMODE, trace ? 2 : show ? 1 : 0, nullptr);
}

// Leaves the dialog with pending script changes written first; Run and OK both end this way.
void closeWritten(HWND dialog, INT_PTR result)
{
    WriteScriptIfDirty();
    EndDialog(dialog, result);
}

INT_PTR CALLBACK macroDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (EndDialogOnCancel(dialog, message, wParam))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG: {
        ScriptState().macroDialog = dialog;
        // One tab stop, in dialog units, puts the second column at 110 of the list's 180 units.
        const int tabs[] = {110};
        SendDlgItemMessage(dialog, kList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(tabs));
        CheckDlgButton(dialog, kSortByKey, dialogState().sortByKey ? BST_CHECKED : BST_UNCHECKED);
        fill(dialog, std::string());
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // List notifications are dealt with before the editor is asked, so moving through the list
        // raises no save question. A double click comes back as a press of Run and then takes the
        // full path below.
        if (id == kList) {
            if (HIWORD(wParam) == LBN_SELCHANGE)
                showChosen(dialog);
            else if (HIWORD(wParam) == LBN_DBLCLK)
                SendMessage(dialog, WM_COMMAND, kRun, 0);
            return TRUE;
        }
        // This may reload the script and refill the list, so the chosen macro must be looked up
        // after it, not before.
        takeEditorsText(dialog);
        const int macro = chosenMacro(dialog);
        switch (id) {
        case kCopy:
            if (macro >= 0)
                copyMacro(macro);
            return TRUE;
        case kEdit:
            if (macro >= 0) {
                // Changes still in memory go to the file first, because the editor reads the file.
                // The selection of the macro's text comes last, as it needs the script open in the
                // editor.
                WriteScriptIfDirty();
                openInEditor(true);
                std::string name = MacroName(macro);
                VtBasicControl(VTB_SELECTSUB, 1, name.data());
                EndDialog(dialog, kEdit);
            }
            return TRUE;
        case kDelete:
            if (macro >= 0)
                deleteMacro(dialog, macro);
            return TRUE;
        case kRename:
            if (macro >= 0)
                renameMacro(dialog, macro);
            return TRUE;
        case kChange:
            changeScript(dialog);
            return TRUE;
        case kReload:
            LoadScript(CurrentScriptPath(), true);
            fill(dialog, macro >= 0 ? MacroName(macro) : std::string());
            return TRUE;
        case kSortByKey:
            dialogState().sortByKey = IsDlgButtonChecked(dialog, kSortByKey) == BST_CHECKED;
            fill(dialog, macro >= 0 ? MacroName(macro) : std::string());
            return TRUE;
        case kTrace:
        case kShowCode:
            setRunMode(dialog);
            return TRUE;
        case kRun:
            if (macro >= 0) {
                // Posted: the dialog is gone when the macro runs.
                static OpenScriptRequest request {};
                // Static, because the posted message carries only the address, which is read after
                // this function has returned; a local record would be gone by then. The request
                // counts macros from 1, so index 0 is sent as 1.
                request = OpenScriptRequest {nullptr, nullptr, macro + 1};
                PostMessage(GetMainWindow(), MSG_APP_REQUEST, REQ_OPEN_SCRIPT, reinterpret_cast<LPARAM>(&request));
                // The run starts once the dialog is gone: the status bar
                // tells which macro was started.
                SetStatusText(0, (std::string(kRunStarted) + MacroName(macro)).c_str());
                closeWritten(dialog, kRun);
            }
            return TRUE;
        case IDOK:
            closeWritten(dialog, IDOK);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        ScriptState().macroDialog = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

void ShowMacroDialog(HWND owner)
{
    // The dialog can reload the script and rename or delete macros, so it does not open while a
    // recording or a run depends on that script.
    if (GetRecordingFlag() || GetScriptRunFlag() || ScriptState().runInProgress) {
        MessageBox(owner, kStopFirst, kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    DialogBoxIndirectParam(AppInstance(), &kMacroTemplate, owner, &macroDialogProc, 0);
    ScriptState().macroDialog = nullptr;
}
