// The record dialog and the recording window.
#include "ui/record_dialogs.h"
#include "ui/dialog_items.h"

#include "model/macroflags.h"
#include "model/strings_app.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/record_buffer.h"
#include "model/record_session.h"
#include "model/toolevent.h"
#include "vtproto/appmsg.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Texts of the record dialog's refusals.
constexpr const char* kNameInUse = "A macro or procedure of this name is already in the macro file.";
constexpr const char* kHotKeyInUse = "Another macro of the macro file already uses this key.";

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

bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

void fillKeyList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_RECORD_KEY);
    const int selected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    const bool ctrl = ItemChecked(dialog, IDC_RECORD_CTRL), shift = ItemChecked(dialog, IDC_RECORD_SHIFT);
    char entry[16];
    for (int i = 0; i < kRecordKeyCount; ++i) {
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
    const bool ctrl = ItemChecked(dialog, IDC_RECORD_CTRL), shift = ItemChecked(dialog, IDC_RECORD_SHIFT);
    const int step = wanted >= from ? 1 : -1;
    char text[16];
    for (int i = wanted; i >= 0 && i < kRecordKeyCount; i += step)
        if (RecordKeyListEntry(i, ctrl, shift, text, sizeof text) && text[0] != '!')
            return i;
    return from;
}

// The key list draws its rows itself: the keys that cannot be chosen in
// the system's grey text.  The list's own procedure is kept on the list.
constexpr const char* kListProcProperty = "VtRecordKeyListProc";

LRESULT CALLBACK keyListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CallWindowProc(
            reinterpret_cast<WNDPROC>(GetProp(list, kListProcProperty)), list, message, wParam, lParam);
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
    if (EndDialogOnCancel(dialog, message, wParam))
        return TRUE;
    auto* choice = DialogData<RecordChoice>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dialog, IDC_RECORD_NAME, EM_LIMITTEXT, 30, 0);
        SendDlgItemMessage(dialog, IDC_RECORD_DESCRIPTION, EM_LIMITTEXT, 255, 0);
        if (HWND list = GetDlgItem(dialog, IDC_RECORD_KEY)) {
            const LONG_PTR own = SetWindowLongPtr(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&keyListProc));
            SetProp(list, kListProcProperty, reinterpret_cast<HANDLE>(own));
        }
        fillKeyList(dialog);
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_RECORD_NAME:
            if (HIWORD(wParam) == EN_CHANGE)
                EnableWindow(GetDlgItem(dialog, IDOK), !blank(DialogItemText(dialog, IDC_RECORD_NAME, 30)));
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
            std::string name = DialogItemText(dialog, IDC_RECORD_NAME, 30);
            if (blank(name))
                return TRUE;
            const size_t start = name.find_first_not_of(" \t");
            name = name.substr(start, name.find_last_not_of(" \t") - start + 1);
            for (char& c : name)
                if (c == ' ' || c == '\t')
                    c = '_';
            int key = static_cast<int>(SendDlgItemMessage(dialog, IDC_RECORD_KEY, LB_GETCURSEL, 0, 0));
            const bool ctrl = ItemChecked(dialog, IDC_RECORD_CTRL), shift = ItemChecked(dialog, IDC_RECORD_SHIFT);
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
            choice->description = DialogItemText(dialog, IDC_RECORD_DESCRIPTION, 255);
            choice->hotKey = hotKey;
            choice->accepted = true;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        }
        return FALSE;
    }
    return FALSE;
}

// ---- Recording window ----

const VtDlgItem kRecordingItems[] = {
    {IDC_RECORDING_TEMPLATE, "BUTTON", "Template mode", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 7, 100, 10},
    {IDC_RECORDING_SHOW, "BUTTON", "Show while recording", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 20, 100,
        10},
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
    if (on) {
        const Question question = ShowWhileRecordingQuestion();
        if (!question.text.empty()
            && MessageBox(window, question.text.c_str(), question.caption.c_str(), question.style) != IDYES) {
            CheckDlgButton(window, IDC_RECORDING_SHOW, BST_UNCHECKED);
            return;
        }
    }
    SetShowWhileRecording(on);
}

void endRecording()
{
    const EndedRecording ended = EndRecordedMacro();
    if (!ended.ended)
        return;
    setFrontWindow(nullptr);
    if (ended.toolbarOwner)
        PostMessage(ended.toolbarOwner, WM_COMMAND, kToolbarRecordingFinished, 0);
    if (ended.window && IsWindow(ended.window))
        DestroyWindow(ended.window);
}

INT_PTR CALLBACK recordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_RECORDING_TEMPLATE: {
            const int on = ItemChecked(window, IDC_RECORDING_TEMPLATE) ? 1 : 0;
            SetTemplateMode(on);
            RecordStatement("VtTemplateMode(%d)", on);
            return TRUE;
        }
        case IDC_RECORDING_SHOW:
            showWhileRecording(window, ItemChecked(window, IDC_RECORDING_SHOW));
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
    SetRecordingWindow(window);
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
        SetRecordTarget(0);
        return false;
    }
    BeginRecordedMacro(owner, target, {choice.name, choice.description, choice.hotKey});
    openRecordingWindow(owner);
    return true;
}

// The target's file, after the question whether to create it.
bool prepareTarget(HWND owner, int target)
{
    const Question question = RecordTargetQuestion(target);
    if (!question.text.empty()
        && MessageBox(owner, question.text.c_str(), question.caption.c_str(), question.style) != IDYES)
        return false;
    return PrepareRecordTarget(owner, target);
}

} // namespace

void StartRecording(HWND owner)
{
    if (GetRecordingFlag() || GetScriptRunFlag()) {
        endRecording();
        return;
    }
    SetRecordTarget(0);
    if (!prepareTarget(owner, 0))
        return;
    runRecordDialog(owner, 0);
}

int StartToolbarRecording(HWND owner)
{
    if (GetRecordingFlag() || GetScriptRunFlag())
        return 0;
    SetRecordTarget(1);
    if (!prepareTarget(owner, 1)) {
        SetRecordTarget(0);
        return 0;
    }
    runRecordDialog(owner, 1);
    return GetRecordTargetSelector();
}

void StopRecording()
{
    endRecording();
}

void ResetRecordingSession()
{
    HWND window = GetRecordingWindow();
    ClearRecordingSession();
    if (window && IsWindow(window))
        DestroyWindow(window);
}
