// The transfer options dialog (dialog 100): target program, sheet, program
// path, the next cell and how consecutive tables are placed.  Every setting
// the user changes is recorded as the VtDde(DDE_SET, ...) statement that
// sets it again when the macro replays.
#include "ddestate.h"

#include "ksedit.h"
#include "vtfile32.h"
#include "vtproto/appmsg.h"
#include "vtutil/basicstr.h"
#include "vtutil/resources.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using ksgrid::ddeState;
using ksgrid::DdeState;
using ksgrid::kMaxCol;
using ksgrid::kMaxRow;

namespace {

// CheckRadioButton gets kAppendBelow and kShiftByIncrements as the first and last id of the radio
// buttons, so kAppendBelow must stay the lowest of the three ids, kShiftByIncrements the highest
// and kAppendRight between them.
enum : int {
    kDialogId = 100,
    kTargetList = 1000,
    kSheetBox = 1001,
    kAppendBelow = 1002,
    kNextCol = 1003,
    kNextRow = 1004,
    kAppendRight = 1005,
    kShiftByIncrements = 1006,
    kBrowse = 1007,
    kProgramPath = 1008,
    kColInc = 106,
    kRowInc = 107,
};

// Shown in the sheet box for an empty sheet setting. accept turns it back into the empty string,
// so this text is never stored as a sheet name.
constexpr const char* kActiveSheet = "Active Sheet";
constexpr const char* kExcel = "Excel";
constexpr const char* kOrigin = "Origin";
constexpr const char* kBrowseTitle = "転送先のプログラム"; // string 508

using namespace vtutil::styles;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP;

// The order of the items is also the tab order. WS_GROUP on kAppendBelow starts the radio group
// and WS_GROUP on kRowInc starts the next one, which keeps the arrow keys within the three
// buttons. Items with id -1 are never looked up.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "転送先:", kLabel, 0, 8, 10, 50, 10},
    {kTargetList, "COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 62, 8, 110, 60},
    {-1, "STATIC", "シート:", kLabel, 0, 8, 28, 50, 10},
    {kSheetBox, "COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 62, 26, 110,
        80},
    {-1, "STATIC", "プログラム:", kLabel, 0, 8, 46, 52, 10},
    {kProgramPath, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 62, 44, 110, 13},
    {kBrowse, "BUTTON", "参照...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 176, 43, 46, 14},
    {-1, "STATIC", "行:", kLabel, 0, 16, 78, 24, 10},
    {kNextRow, KSEDIT_CLASS, "", kNumber, 0, 44, 76, 60, 13},
    {-1, "STATIC", "列:", kLabel, 0, 16, 94, 24, 10},
    {kNextCol, KSEDIT_CLASS, "", kNumber, 0, 44, 92, 60, 13},
    {kAppendBelow, "BUTTON", "下に続ける", kRadio | WS_GROUP, 0, 126, 75, 92, 10},
    {kAppendRight, "BUTTON", "右に続ける", kRadio, 0, 126, 86, 92, 10},
    {kShiftByIncrements, "BUTTON", "増分だけずらす", kRadio, 0, 126, 97, 92, 10},
    {-1, "STATIC", "行:", kLabel, 0, 16, 130, 24, 10},
    {kRowInc, KSEDIT_CLASS, "", kNumber | WS_GROUP, 0, 44, 128, 60, 13},
    {-1, "STATIC", "列:", kLabel, 0, 126, 130, 24, 10},
    {kColInc, KSEDIT_CLASS, "", kNumber, 0, 154, 128, 60, 13},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 116, 154, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 172, 154, 50, 14},
    // The frames come last: below the fields they surround, which they
    // would otherwise paint over.
    {-1, "BUTTON", "次の転送位置", WS_VISIBLE | BS_GROUPBOX, 0, 8, 64, 104, 48},
    {-1, "BUTTON", "次の表の置き方", WS_VISIBLE | BS_GROUPBOX, 0, 118, 64, 104, 48},
    {-1, "BUTTON", "増分", WS_VISIBLE | BS_GROUPBOX, 0, 8, 116, 214, 30},
};

const VtDlgTemplate kTemplate
    = {nullptr, kDialogId, "データ転送の設定", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 230, 176,
        kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// The plotting application's link is not installed here (its "installed"
// question answers 0), so the list offers the spreadsheet target only.
bool plottingApplicationAvailable()
{
    return false;
}

// Sends one macro statement to the main window, the root owner of the dialog. A dialog without an
// owner is its own root owner; then nothing is recorded. The text is only lent for the length of
// the SendMessage call, so a receiver that keeps it has to copy it.
void record(HWND dialog, const std::string& statement)
{
    HWND main = GetAncestor(dialog, GA_ROOTOWNER);
    if (main && main != dialog)
        SendMessage(main, MSG_MACRO_RECORD, MACRO_KIND_RESULT, reinterpret_cast<LPARAM>(statement.c_str()));
}

// The number goes out in quotes because setOption takes its value as text: -5 for row_inc gives
// VtDde(DDE_SET, "row_inc", "-5"). With option names of at most 7 characters and numbers of at
// most 11 the statement has 40 characters, well inside the buffer.
void recordNumber(HWND dialog, const char* option, LONG value)
{
    char text[96];
    std::snprintf(text, sizeof text, "VtDde(DDE_SET, \"%s\", \"%d\")", option, static_cast<int>(value));
    record(dialog, text);
}

// A setting given a value from the dialog: recorded when it changes.
void changeNumber(HWND dialog, const char* option, LONG& setting, LONG value)
{
    if (value == setting)
        return;
    setting = value;
    recordNumber(dialog, option, value);
}

// Unlike the option name, the value gets no quotes here; the result of KsBasicQuote goes into the
// statement as it is. Callers compare with the old setting first, as this function records
// unconditionally.
void recordText(HWND dialog, const char* option, const std::string& value)
{
    record(dialog, std::string("VtDde(DDE_SET, \"") + option + "\", " + KsBasicQuote(value) + ")");
}

LONG numberOf(HWND dialog, int id)
{
    return static_cast<LONG>(KseValue(dialog, id));
}

void setNumber(HWND dialog, int id, double value)
{
    KseSetValue(dialog, id, value);
}

void setRange(HWND dialog, int id, double low, double high)
{
    KseSetRange(dialog, id, low, high);
}

// The text of a dialog item, or an empty string when the item is missing or has no text. The
// buffer has one character more than the length for the closing zero, and the final resize to the
// number copied takes that zero off again.
std::string itemText(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    const int length = item ? GetWindowTextLength(item) : 0;
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    const int n = item ? GetWindowText(item, text.data(), length + 1) : 0;
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

std::string selectedTarget(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kTargetList);
    const LRESULT at = SendMessage(list, CB_GETCURSEL, 0, 0);
    // No selection counts as the spreadsheet target, which is also the default DDEstart reads for
    // TargetProgram.
    if (at < 0)
        return kExcel;
    const LRESULT length = SendMessage(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0);
    std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    // At most 127 characters, since DdeSettings and DDEstart hold the target in 128 with the zero.
    return text.substr(0, 127);
}

// Step 7 of a transfer, from the last position: increments read from the
// fields, the next cell shown in its fields.  Each value that changed is
// recorded.
void applyChangeRule(HWND dialog)
{
    // The increments must be stored before the next cell is worked out, because
    // computeNextPosition reads them when append is 0. All values go straight into the shared
    // state, not only on OK.
    DdeState& s = ddeState();
    changeNumber(dialog, "row_inc", s.rowInc, numberOf(dialog, kRowInc));
    changeNumber(dialog, "col_inc", s.colInc, numberOf(dialog, kColInc));
    // Computed on a copy, so that s still has the old next cell for changeNumber to compare with.
    // From last row 5 with append 0 and a row increment of 10 the copy gets row 15; with append 1
    // and a table of 3 rows it gets row 8.
    DdeState next = s;
    ksgrid::computeNextPosition(next);
    changeNumber(dialog, "row", s.nextRow, next.nextRow);
    changeNumber(dialog, "col", s.nextCol, next.nextCol);
    setNumber(dialog, kNextRow, s.nextRow);
    setNumber(dialog, kNextCol, s.nextCol);
}

void enableIncrements(HWND dialog)
{
    // computeNextPosition uses the increments only when append is 0; in the other two modes the
    // size of the table decides.
    const bool on = ddeState().append == 0;
    EnableWindow(GetDlgItem(dialog, kRowInc), on);
    EnableWindow(GetDlgItem(dialog, kColInc), on);
}

// The sheets already in the transfer folder, by name.
std::vector<std::string> existingSheets()
{
    std::vector<std::string> names;
    const std::string folder = ksgrid::transferFolder();
    // An empty folder name or a folder that cannot be opened gives an empty list, not an error.
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The name must be longer than the ending, so a file called just ".csv" is passed over;
        // "Sheet1.csv" gives "Sheet1". The comparison is case-sensitive.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0)
            names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Fills the sheet box and the program path for the selected target, so the target list must have
// its selection first. Both fields are set from the stored settings, not from what was typed in
// them since.
void fillSheetList(HWND dialog)
{
    const DdeState& s = ddeState();
    HWND box = GetDlgItem(dialog, kSheetBox);
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kActiveSheet));
    const bool spreadsheet = selectedTarget(dialog) != kOrigin;
    if (spreadsheet)
        for (const std::string& name : existingSheets())
            SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The path belongs to the spreadsheet target only. For the other target the field is blank and
    // disabled, and accept leaves the stored path alone.
    SetDlgItemText(dialog, kProgramPath, spreadsheet ? s.programPath.c_str() : "");
    EnableWindow(GetDlgItem(dialog, kProgramPath), spreadsheet);
    EnableWindow(GetDlgItem(dialog, kBrowse), spreadsheet);
    // Entry 0 is the active sheet: it is added first and the box does not sort. A stored name goes
    // into the edit part as text, so it need not be among the files found.
    if (s.sheet.empty())
        SendMessage(box, CB_SETCURSEL, 0, 0);
    else
        SetWindowText(box, s.sheet.c_str());
}

void initDialog(HWND dialog)
{
    const DdeState& s = ddeState();
    // Indexed by append: 0 shifts by increments, 1 goes below, 2 goes right.
    const int mode[] = {kShiftByIncrements, kAppendBelow, kAppendRight};
    CheckRadioButton(dialog, kAppendBelow, kShiftByIncrements, mode[std::clamp<LONG>(s.append, 0, 2)]);
    setRange(dialog, kRowInc, -kMaxRow, kMaxRow);
    setRange(dialog, kColInc, -kMaxCol, kMaxCol);
    setRange(dialog, kNextRow, 1, kMaxRow);
    setRange(dialog, kNextCol, 1, kMaxCol);
    // The increment fields must be filled before applyChangeRule, which reads them back; otherwise
    // it would take the values of unfilled fields as new increments and record them.
    setNumber(dialog, kRowInc, s.rowInc);
    setNumber(dialog, kColInc, s.colInc);
    applyChangeRule(dialog);
    enableIncrements(dialog);
    HWND list = GetDlgItem(dialog, kTargetList);
    SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kExcel));
    if (plottingApplicationAvailable())
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kOrigin));
    // Searches the whole list; the result is negative when the entry is absent. Entry 0, the
    // spreadsheet target, is then selected whatever target is stored.
    const LRESULT origin
        = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kOrigin));
    SendMessage(list, CB_SETCURSEL, s.targetProgram == kOrigin && origin >= 0 ? static_cast<WPARAM>(origin) : 0, 0);
    fillSheetList(dialog);
}

void setMode(HWND dialog, LONG mode)
{
    // Set before applyChangeRule, which places the next cell by the new mode.
    ddeState().append = mode;
    applyChangeRule(dialog);
    enableIncrements(dialog);
    // Recorded last: on replay, setOption sets append to 0 for row_inc and col_inc, so an append
    // statement ahead of those would be undone.
    recordNumber(dialog, "append", mode);
}

// Splits the path at its last slash for the file dialog: "/opt/app/calc" gives folder "/opt/app"
// and name "calc", and a path without a slash is all name. The choice only fills the field; accept
// stores it.
void browse(HWND dialog)
{
    const std::string path = itemText(dialog, kProgramPath);
    const size_t slash = path.find_last_of('/');
    char folder[MAX_PATH] = {};
    char name[MAX_PATH] = {};
    std::snprintf(folder, sizeof folder, "%s", slash == std::string::npos ? "" : path.substr(0, slash).c_str());
    std::snprintf(name, sizeof name, "%s", slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
    // The list of filters ends with an empty string, made by the second written zero and the
    // literal's own closing zero.
    static const char kFilter[] = "プログラム\0*\0";
    if (FileDlg(dialog, folder, name, kBrowseTitle, kFilter, FILEDLG_OPEN) <= 0 || !name[0])
        return;
    std::string chosen = folder;
    if (!chosen.empty() && chosen.back() != '/')
        chosen += '/';
    SetDlgItemText(dialog, kProgramPath, (chosen + name).c_str());
}

void accept(HWND dialog)
{
    DdeState& s = ddeState();
    // Clamped here too, so the stored cell stays within the sheet whatever the field returns.
    changeNumber(dialog, "row", s.nextRow, std::clamp<LONG>(numberOf(dialog, kNextRow), 1, kMaxRow));
    changeNumber(dialog, "col", s.nextCol, std::clamp<LONG>(numberOf(dialog, kNextCol), 1, kMaxCol));
    const std::string target = selectedTarget(dialog);
    if (target != s.targetProgram) {
        s.targetProgram = target;
        recordText(dialog, "TargetProgram", target);
    }
    // 127 characters and a zero fill the 128 that DDEstart reads the sheet name back with; the
    // path below is cut to MAX_PATH - 1 for the same reason.
    std::string sheet = itemText(dialog, kSheetBox).substr(0, 127);
    if (sheet == kActiveSheet)
        sheet.clear();
    if (sheet != s.sheet) {
        s.sheet = sheet;
        recordText(dialog, "topic", sheet);
    }
    if (target != kOrigin) {
        const std::string path = itemText(dialog, kProgramPath).substr(0, MAX_PATH - 1);
        if (path != s.programPath) {
            s.programPath = path;
            recordText(dialog, "target", path);
        }
    }
    // The accepted cell becomes the position from which computeNextPosition counts on, just as a
    // replayed row or col statement sets both values.
    s.lastRow = s.nextRow;
    s.lastCol = s.nextCol;
}

// A numeric field's value is final when its typing ends or a spin button
// is let go.
bool valueSettled(WORD code)
{
    return code == KSN_EDITEND || code == KSN_SPINRELEASED;
}

} // namespace

VT_EXPORT INT_PTR CALLBACK DdeOptionsDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        initDialog(dialog);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        switch (id) {
        case kRowInc:
        case kColInc:
            // Other notifications are ignored, so that a half-typed number, such as the 1 of 12,
            // is not stored and recorded as an increment.
            if (valueSettled(code))
                applyChangeRule(dialog);
            return TRUE;
        case kAppendBelow:
        case kAppendRight:
        case kShiftByIncrements:
            if (code == BN_CLICKED)
                setMode(dialog, id == kAppendBelow ? 1 : id == kAppendRight ? 2 : 0);
            return TRUE;
        case kTargetList:
            if (code == CBN_SELCHANGE)
                fillSheetList(dialog);
            return TRUE;
        case kBrowse:
            if (code == BN_CLICKED)
                browse(dialog);
            return TRUE;
        case IDOK:
            accept(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

VT_EXPORT LONG DDEoptions(HWND parent)
{
    // Comes before the dialog is created, since the template has items of KSEDIT_CLASS.
    LoadKSEdit();
    const HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(&DdeOptionsDlg));
    const INT_PTR result = DialogBoxIndirectParam(module, &kTemplate, parent, &DdeOptionsDlg, 0);
    // Only the 1 given by OK counts as success; a dialog that could not be created is reported
    // like Cancel, as 0.
    return result == 1 ? 1 : 0;
}
