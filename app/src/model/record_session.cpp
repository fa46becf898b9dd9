// The recording session: from the record dialog through the recording
// window to the macro written into its file.
#include "model/record_session.h"
#include "model/state.h"

#include "app.h"
#include "vtproto/appmsg.h"
#include "macromsg.h"
#include "model/record.h"
#include "model/record_buffer.h"
#include "model/settings.h"
#include "strings_app.h"
#include "toolevent.h"
#include "vtbas32.h"
#include "vtbase/file.h"


#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Texts of this window's questions and refusals.
constexpr const char* kCreateScriptFile = "The macro file %s does not exist. Create it?";
constexpr const char* kNameInUse = "A macro or procedure of this name is already in the macro file.";
constexpr const char* kHotKeyInUse = "Another macro of the macro file already uses this key.";
constexpr const char* kOtherEditorFile = "The macro editor holds %s. Showing the recording there replaces it. Go on?";
constexpr const char* kOtherEditorCaption = "Show while recording";

constexpr int kKeyCount = 49; // none, F1-F12, A-Z, 0-9

MacroSessionContext& session()
{
    return Model().session;
}

LONG hostEditor(LONG code, LONG_PTR argument, LPSTR text)
{
    return VtBasicControl(code, argument, text);
}

LONG editor(LONG code, LONG_PTR argument = 0, const char* text = nullptr)
{
    // The editor only reads the text of the codes used here.
    MacroEditorControl control = session().editor ? session().editor : &hostEditor;
    return control(code, argument, const_cast<LPSTR>(text));
}

std::string editorFile()
{
    char name[MAX_PATH] = {};
    editor(VTB_FILENAME, 0, name);
    return name;
}

bool fileExists(const std::string& path)
{
    return vtbase::pathExists(path);
}

std::string defaultScriptPath(int target)
{
    if (target == 1) {
        const std::string& configured = programSettings().toolbarSourceScript;
        return configured.empty() ? GetUserDataFolder() + "Scripts/VTToolbarFunctions.vtm" : configured;
    }
    return GetUserDataFolder() + "Scripts/Default.vtm";
}

void setPath(MacroRecordBuffer& buffer, const std::string& path)
{
    std::snprintf(buffer.path, sizeof buffer.path, "%s", path.c_str());
}

// The file of the target, in memory before anything is added to it: a
// recording written out into a buffer that was never read would replace
// the macros already in the file.
bool prepareTarget(HWND owner, int target)
{
    MacroRecordBuffer& buffer = MacroBufferForTarget(target);
    // Lines recorded before the buffer had a file are not that file's.
    const bool named = buffer.path[0] != 0;
    if (!named)
        setPath(buffer, defaultScriptPath(target));
    const std::string path = buffer.path;
    if (!fileExists(path)) {
        if (target == 1) {
            // The toolbar script starts empty with its first recording.
            ClearMacroBuffer(buffer);
            setPath(buffer, path);
            return AppendBufferLine(buffer, "Option Explicit", MACRO_LINE_STATEMENT, false) == 1;
        }
        char question[MAX_PATH + 128];
        std::snprintf(question, sizeof question, kCreateScriptFile, path.c_str());
        if (MessageBox(owner, question, GetAppName().c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        ClearMacroBuffer(buffer);
        setPath(buffer, path);
        if (!AppendBufferLine(buffer, "Option Explicit", MACRO_LINE_STATEMENT, false))
            return false;
        CreateParentFolders(path);
        if (!WriteMacroBuffer(buffer)) {
            ShowAppError(owner, "%s", path.c_str());
            return false;
        }
    } else if (!buffer.firstLine || !named) {
        const int read = ReadMacroBuffer(buffer, path);
        if (read != 1) {
            ShowAppError(owner, "%s", LoadText(IDS_SCRIPT_SIZE_LIMIT));
            return false;
        }
    }
    if (target == 0) {
        if (editor(VTB_SAVE, 0) == 1)
            ReadMacroBuffer(buffer, path);
        editor(VTB_EDITORMODE, 1);
    }
    return true;
}

// ---- Record dialog ----

struct RecordChoice {
    int target = 0;
    bool accepted = false;
    std::string name;
    std::string description;
    int hotKey = 0;
    int lastKey = 0;
};

const VtDlgItem kRecordItems[] = {
    {IDC_STATIC, "STATIC", "Macro name:", WS_VISIBLE, 0, 7, 9, 60, 8},
    {IDC_RECORD_NAME, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 70, 7, 120, 12},
    {IDC_STATIC, "STATIC", "Description:", WS_VISIBLE, 0, 7, 25, 60, 8},
    {IDC_RECORD_DESCRIPTION, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 70, 23, 120, 12},
    {IDC_RECORD_CTRL, "BUTTON", "Ctrl", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 42, 40, 10},
    {IDC_RECORD_SHIFT, "BUTTON", "Shift", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 50, 42, 40, 10},
    {IDC_RECORD_KEY, "LISTBOX", "",
        WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 7, 56,
        90, 60},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 140, 56, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 140, 74, 50, 14},
};
const VtDlgTemplate kRecordTemplate
    = {nullptr, IDD_RECORD_MACRO, "Record Macro", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 124,
        kRecordItems, static_cast<int>(std::size(kRecordItems)), "MS Sans Serif", 8};

std::string dialogText(HWND dialog, int id, int size)
{
    std::string text(static_cast<size_t>(size) + 1, '\0');
    const UINT n = GetDlgItemText(dialog, id, text.data(), size + 1);
    text.resize(n);
    return text;
}

bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

bool checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void fillKeyList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_RECORD_KEY);
    const int selected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    const bool ctrl = checked(dialog, IDC_RECORD_CTRL), shift = checked(dialog, IDC_RECORD_SHIFT);
    char entry[16];
    for (int i = 0; i < kKeyCount; ++i) {
        // The list shows the key's name; a key that cannot be chosen is
        // drawn grey (its item data), not marked in its text.
        RecordKeyListEntry(i, ctrl, shift, entry, sizeof entry);
        const bool grey = entry[0] == '!';
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry + (grey ? 1 : 0)));
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), grey ? 1 : 0);
    }
    char text[16] = {};
    int keep = selected > 0 ? selected : 0;
    if (RecordKeyListEntry(keep, ctrl, shift, text, sizeof text) && text[0] == '!')
        keep = 0;
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(keep), 0);
}

// A grey entry cannot be chosen: the selection moves on in the direction
// of travel to the next usable one (or back where it was).
int usableKey(HWND dialog, int wanted, int from)
{
    const bool ctrl = checked(dialog, IDC_RECORD_CTRL), shift = checked(dialog, IDC_RECORD_SHIFT);
    const int step = wanted >= from ? 1 : -1;
    char text[16];
    for (int i = wanted; i >= 0 && i < kKeyCount; i += step)
        if (RecordKeyListEntry(i, ctrl, shift, text, sizeof text) && text[0] != '!')
            return i;
    return from;
}

// The key list draws its rows itself: the keys that cannot be chosen in
// the system's grey text.
WNDPROC g_keyListProc = nullptr;

LRESULT CALLBACK keyListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CallWindowProc(g_keyListProc, list, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    RECT client {};
    GetClientRect(list, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    const int top = std::max(0, static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0)));
    const int rowHeight = std::max(1, static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0)));
    const int current = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    char text[16];
    for (int i = top, y = client.top; i < count && y < client.bottom; ++i, y += rowHeight) {
        RECT row {client.left, y, client.right, y + rowHeight};
        const bool grey = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 1;
        if (i == current)
            FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : i == current ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        text[0] = 0;
        if (SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < static_cast<LRESULT>(sizeof text))
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        row.left += 2;
        DrawText(dc, text, -1, &row, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    EndPaint(list, &ps);
    return 0;
}

INT_PTR CALLBACK recordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* choice = reinterpret_cast<RecordChoice*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        SendDlgItemMessage(dialog, IDC_RECORD_NAME, EM_LIMITTEXT, 30, 0);
        SendDlgItemMessage(dialog, IDC_RECORD_DESCRIPTION, EM_LIMITTEXT, 255, 0);
        g_keyListProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
            GetDlgItem(dialog, IDC_RECORD_KEY), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&keyListProc)));
        fillKeyList(dialog);
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_RECORD_NAME:
            if (HIWORD(wParam) == EN_CHANGE)
                EnableWindow(GetDlgItem(dialog, IDOK), !blank(dialogText(dialog, IDC_RECORD_NAME, 30)));
            return TRUE;
        case IDC_RECORD_CTRL:
        case IDC_RECORD_SHIFT:
            fillKeyList(dialog);
            return TRUE;
        case IDC_RECORD_KEY:
            if (HIWORD(wParam) == LBN_SELCHANGE && choice) {
                HWND list = GetDlgItem(dialog, IDC_RECORD_KEY);
                const int wanted = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
                const int usable = usableKey(dialog, wanted < 0 ? 0 : wanted, choice->lastKey);
                if (usable != wanted)
                    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(usable), 0);
                choice->lastKey = usable;
            }
            return TRUE;
        case IDOK: {
            if (!choice)
                return TRUE;
            std::string name = dialogText(dialog, IDC_RECORD_NAME, 30);
            if (blank(name))
                return TRUE;
            const size_t start = name.find_first_not_of(" \t");
            name = name.substr(start, name.find_last_not_of(" \t") - start + 1);
            for (char& c : name)
                if (c == ' ' || c == '\t')
                    c = '_';
            int key = static_cast<int>(SendDlgItemMessage(dialog, IDC_RECORD_KEY, LB_GETCURSEL, 0, 0));
            const bool ctrl = checked(dialog, IDC_RECORD_CTRL), shift = checked(dialog, IDC_RECORD_SHIFT);
            char entry[16] = {};
            if (key < 0 || !RecordKeyListEntry(key, ctrl, shift, entry, sizeof entry) || entry[0] == '!')
                key = 0;
            const int hotKey = RecordHotKeyCode(key, ctrl, shift);
            const MacroRecordBuffer& buffer = MacroBufferForTarget(choice->target);
            if (MacroBufferHasSub(buffer, name)) {
                MessageBeep(0);
                ShowAppError(dialog, "%s", kNameInUse);
                return TRUE;
            }
            if (MacroBufferHotKeyUsed(buffer, hotKey)) {
                MessageBeep(0);
                ShowAppError(dialog, "%s", kHotKeyInUse);
                return TRUE;
            }
            choice->name = name;
            choice->description = dialogText(dialog, IDC_RECORD_DESCRIPTION, 255);
            choice->hotKey = hotKey;
            choice->accepted = true;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// ---- Recording window ----

const VtDlgItem kRecordingItems[] = {
    {IDC_RECORDING_TEMPLATE, "BUTTON", "Template mode", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 7, 100, 10},
    {IDC_RECORDING_SHOW, "BUTTON", "Show while recording", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 20, 100, 10},
    {IDOK, "BUTTON", "Stop", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 7, 36, 48, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 60, 36, 48, 14},
};
const VtDlgTemplate kRecordingTemplate = {nullptr, IDD_RECORDING, "Recording", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
    116, 58, kRecordingItems, static_cast<int>(std::size(kRecordingItems)), "MS Sans Serif", 8};

void setFrontWindow(HWND window)
{
    if (HWND main = GetMainWindow())
        SendMessage(main, MSG_APP_REQUEST, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(window));
    else
        SetFrontToolWindow(window);
}

void showWhileRecording(HWND window, bool on)
{
    MacroRecordBuffer& buffer = MacroBufferForTarget(session().current.target);
    if (on) {
        if (session().current.target == 1) {
            const std::string held = editorFile();
            if (!held.empty() && held != buffer.path) {
                char question[MAX_PATH + 128];
                std::snprintf(question, sizeof question, kOtherEditorFile, held.c_str());
                if (MessageBox(window, question, kOtherEditorCaption, MB_YESNO | MB_ICONWARNING) != IDYES) {
                    CheckDlgButton(window, IDC_RECORDING_SHOW, BST_UNCHECKED);
                    return;
                }
            }
        }
        session().current.show = 1;
        WriteMacroBuffer(buffer);
        editor(VTB_OPEN, 1, buffer.path);
        editor(VTB_APPENDLINE, 0, "");
        editor(VTB_EDITORMODE, 0);
    } else {
        session().current.show = 0;
        if (editor(VTB_SAVE, 2) == 1)
            ReadMacroBuffer(buffer, buffer.path);
        editor(VTB_EDITORMODE, 1);
    }
}

void endRecording()
{
    if (session().current.ending || (!GetRecordingFlag() && !session().current.window))
        return;
    session().current.ending = true;
    setFrontWindow(nullptr);
    SetRecordingFlag(0);
    const int target = session().current.target;
    MacroRecordBuffer& buffer = MacroBufferForTarget(target);
    const bool stored = AppendRecordedLine(target, "End Sub", MACRO_LINE_END_SUB, 0)
        && AppendRecordedLine(target, "", MACRO_LINE_STATEMENT, 0);
    if (!stored)
        ShowAppError(GetMainWindow(), "%s", LoadText(IDS_SCRIPT_SIZE_LIMIT));
    bool written = false;
    if (session().current.show) {
        // The editor holds the recorded lines too: its file is the one to
        // keep when it saves.
        if (editor(VTB_SAVE, 2) == 1) {
            session().current.show = 0;
            written = ReadMacroBuffer(buffer, buffer.path) == 1;
            editor(VTB_APPENDLINE, 0, "");
        }
        RecountMacroBuffer(buffer);
    }
    // Without an editor that saved them, the lines are written from here:
    // otherwise the recording would be lost.
    if (!written && target == 0) {
        RecountMacroBuffer(buffer);
        if (!WriteMacroBuffer(buffer))
            ShowAppError(GetMainWindow(), "%s", LoadText(IDS_SCRIPT_SIZE_LIMIT));
        if (session().rebuildMenus)
            session().rebuildMenus();
        editor(VTB_RUNMODE, 4);
        editor(VTB_OPEN, 0, buffer.path);
        editor(VTB_EDITORMODE, 0);
    }
    if (target == 1) {
        RecountMacroBuffer(buffer);
        if (!written)
            WriteMacroBuffer(buffer);
        if (session().current.owner)
            PostMessage(session().current.owner, WM_COMMAND, kToolbarRecordingFinished, 0);
    }
    session().current.show = 0;
    session().current.target = 0;
    HWND window = session().current.window;
    session().current.window = nullptr;
    session().current.owner = nullptr;
    if (window && IsWindow(window))
        DestroyWindow(window);
    session().current.ending = false;
}

INT_PTR CALLBACK recordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_RECORDING_TEMPLATE: {
            const int on = checked(window, IDC_RECORDING_TEMPLATE) ? 1 : 0;
            SetTemplateMode(on);
            RecordStatement("VtTemplateMode(%d)", on);
            return TRUE;
        }
        case IDC_RECORDING_SHOW:
            showWhileRecording(window, checked(window, IDC_RECORDING_SHOW));
            return TRUE;
        case IDOK:
        case IDCANCEL:
            endRecording();
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        endRecording();
        return TRUE;
    }
    return FALSE;
}

void openRecordingWindow(HWND owner)
{
    HWND main = GetMainWindow();
    HWND window
        = CreateDialogIndirectParam(AppInstance(), &kRecordingTemplate, main ? main : owner, &recordingWindowProc, 0);
    session().current.window = window;
    if (!window)
        return;
    RECT area {};
    RECT self {};
    GetWindowRect(window, &self);
    if (main) {
        GetClientRect(main, &area);
        MapWindowPoints(main, nullptr, reinterpret_cast<POINT*>(&area), 2);
    } else {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    const int width = self.right - self.left, height = self.bottom - self.top;
    SetWindowPos(
        window, HWND_TOPMOST, area.right - width - 11, area.bottom - height - 11, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    setFrontWindow(window);
}

// Shared by both kinds of recording: the dialog, then the Sub header and
// the recording window.
bool runRecordDialog(HWND owner, int target)
{
    RecordChoice choice;
    choice.target = target;
    const INT_PTR answer = DialogBoxIndirectParam(
        AppInstance(), &kRecordTemplate, owner, &recordDialogProc, reinterpret_cast<LPARAM>(&choice));
    // A dialog ended from outside (its default answer) has chosen nothing.
    if (answer != IDOK || !choice.accepted) {
        session().current.target = 0;
        return false;
    }
    MacroRecordBuffer& buffer = MacroBufferForTarget(target);
    SetRecordingFlag(1);
    SetRecordedMacroName(choice.name);
    buffer.dirty = 1;
    const bool arguments = choice.name.find('(') != std::string::npos;
    const std::string sub = arguments ? "Sub " + choice.name : "Sub " + choice.name + "()";
    bool ok = AppendRecordedLine(target, "", MACRO_LINE_STATEMENT, 0)
        && AppendRecordedLine(target, sub.c_str(), arguments ? MACRO_LINE_PROCEDURE : MACRO_LINE_SUB, 0);
    if (ok && choice.hotKey)
        ok = AppendRecordedLine(target, ("' " + std::to_string(choice.hotKey)).c_str(), MACRO_LINE_HOTKEY, 0);
    if (ok && !choice.description.empty())
        ok = AppendRecordedLine(target, ("' " + choice.description).c_str(), MACRO_LINE_COMMENT, 0);
    if (!ok)
        ShowAppError(owner, "%s", LoadText(IDS_SCRIPT_SIZE_LIMIT));
    RecountMacroBuffer(buffer);
    session().current.owner = owner;
    openRecordingWindow(owner);
    return true;
}

} // namespace

int RecordKeyListEntry(int position, bool ctrl, bool shift, char* out, size_t size)
{
    if (position < 0 || position >= kKeyCount || !out || size < 8)
        return 0;
    std::string name;
    bool grey = false;
    if (position == 0) {
        name = "(none)";
    } else if (position <= 12) {
        name = "F" + std::to_string(position);
        grey = position <= 6 || position == 10;
    } else if (position <= 38) {
        const char letter = static_cast<char>('A' + position - 13);
        name = std::string(1, letter);
        grey = !ctrl || std::strchr("CNOPSVXZ", letter) != nullptr;
    } else {
        name = std::string(1, static_cast<char>('0' + position - 39));
        grey = !ctrl;
    }
    // Keys of the other macros of the file, with the same Ctrl and Shift.
    if (!grey && position > 0)
        grey = MacroBufferHotKeyUsed(
            MacroBufferForTarget(session().current.target), RecordHotKeyCode(position, ctrl, shift));
    std::snprintf(out, size, "%s%s", grey ? "!" : "", name.c_str());
    return 1;
}

int RecordHotKeyCode(int position, bool ctrl, bool shift)
{
    int code = 0;
    if (position >= 1 && position <= 12)
        code = position + 111;
    else if (position >= 13 && position <= 38)
        code = position + 52;
    else if (position >= 39 && position <= 48)
        code = position + 9;
    if (!code)
        return 0;
    return code | (ctrl ? 0x100 : 0) | (shift ? 0x200 : 0);
}

int AppendRecordedLine(int target, const char* text, int kind, int indent)
{
    MacroRecordBuffer& buffer = MacroBufferForTarget(target);
    if (!AppendBufferLine(buffer, text, kind, indent != 0))
        return 0;
    buffer.dirty = 1;
    if (session().current.show) {
        MacroRecordLine* last = buffer.firstLine;
        while (last->next)
            last = last->next;
        editor(VTB_APPENDLINE, 0, last->text);
    }
    return 1;
}

void StartRecording(HWND owner)
{
    if (GetRecordingFlag() || GetScriptRunFlag()) {
        endRecording();
        return;
    }
    session().current.target = 0;
    if (!prepareTarget(owner, 0))
        return;
    runRecordDialog(owner, 0);
}

int StartToolbarRecording(HWND owner)
{
    if (GetRecordingFlag() || GetScriptRunFlag())
        return 0;
    session().current.target = 1;
    if (!prepareTarget(owner, 1)) {
        session().current.target = 0;
        return 0;
    }
    runRecordDialog(owner, 1);
    return session().current.target;
}

void StopRecording()
{
    endRecording();
}
HWND GetRecordingWindow()
{
    return session().current.window;
}
int GetRecordTargetSelector()
{
    return session().current.target;
}
int GetShowWhileRecording()
{
    return session().current.show;
}

void SetMacroEditorControl(MacroEditorControl control)
{
    session().editor = control ? control : &hostEditor;
}
void SetMacroMenuRebuilder(MacroMenuRebuilder rebuild)
{
    session().rebuildMenus = rebuild;
}

void ResetRecordingSession()
{
    if (session().current.window && IsWindow(session().current.window))
        DestroyWindow(session().current.window);
    session().current = MacroSession {};
    SetRecordingFlag(0);
    session().editor = &hostEditor;
    session().rebuildMenus = nullptr;
}
