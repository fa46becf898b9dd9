// The prompts of macros: VtStGetString shows dialog 100 (prompt text 102,
// edit 101, OK, Cancel) with DlgGetString; VtStGetInt and VtStGetLong
// dialog 200 with DlgGetInt, VtStGetFloat and VtStGetDouble dialog 300 with
// DlgGetFloat (a numeric edit control as 101).  The caption is "Vistrel";
// the last position of every prompt is kept under Scriptel/StWinPos.
#include "capacity.h"
#include "localutil.h"
#include "state.h"

#include "ksedit.h"
#include "vtimg/exportguard.h"
#include "vtsys/winctrl.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr int kStringDialog = 100;
constexpr int kEdit = 101;
constexpr int kPromptText = 102;

constexpr int kIntDialog = 200;
constexpr int kFloatDialog = 300;
constexpr WPARAM kSelectValue = 1234;

// The parameter block of a prompt.
struct PromptRecord {
    const char* prompt; // null: keep the dialog's own text
    char* buffer;
    int16_t maxLength;
    int16_t* intResult; // the first non-null result of a pair takes the value
    float* singleResult;
    int32_t* longResult;
    double* doubleResult;
    double initial, minimum, maximum, increment;
};

const VtDlgItem kStringItems[] = {
    {kPromptText, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 8, 8, 180, 20},
    {kEdit, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 8, 32, 180, 13},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 196, 8, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 196, 26, 50, 14},
};

const VtDlgTemplate kStringTemplate = {
    nullptr,
    kStringDialog,
    "Vistrel",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    254,
    52,
    kStringItems,
    static_cast<int>(sizeof kStringItems / sizeof kStringItems[0]),
    "MS Sans Serif",
    8,
};

const VtDlgItem kIntItems[] = {
    {kPromptText, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 8, 8, 180, 20},
    {kEdit, KSEDIT_CLASS, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | KSES_NOCAPTION, 0, 8, 32, 100, 13},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 196, 8, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 196, 26, 50, 14},
};
const VtDlgItem kFloatItems[] = {
    {kPromptText, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 8, 8, 180, 20},
    {kEdit, KSEDIT_CLASS, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | KSES_NOCAPTION | KSES_REAL, 0, 8, 32, 100, 13},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 196, 8, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 196, 26, 50, 14},
};
const VtDlgTemplate kIntTemplate = {nullptr, kIntDialog, "Vistrel", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0, 0, 254, 52, kIntItems, static_cast<int>(sizeof kIntItems / sizeof kIntItems[0]), "MS Sans Serif", 8};
const VtDlgTemplate kFloatTemplate
    = {nullptr, kFloatDialog, "Vistrel", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 254, 52, kFloatItems,
        static_cast<int>(sizeof kFloatItems / sizeof kFloatItems[0]), "MS Sans Serif", 8};

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&kStringTemplate));
}

void registerTemplates()
{
    static std::once_flag once;
    std::call_once(once, [] {
        LoadKSEdit();
        vtsysRegisterDialogTemplate(ownModule(), &kStringTemplate);
        vtsysRegisterDialogTemplate(ownModule(), &kIntTemplate);
        vtsysRegisterDialogTemplate(ownModule(), &kFloatTemplate);
    });
}

void showPrompt(HWND dialog, const PromptRecord* record)
{
    if (record && record->prompt) {
        SetDlgItemText(dialog, kPromptText, record->prompt);
        std::fprintf(stderr, "%s\n", record->prompt);
    }
}

// Only one prompt is open at a time.
PromptRecord* g_open = nullptr;

// What every prompt answers alike: Cancel ends it with 0, and its place is
// kept when it goes; other messages are not handled.
INT_PTR answerPrompt(HWND dialog, UINT message, WPARAM wParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
    }
    if (message == WM_DESTROY)
        SaveWindowPlacement(dialog, vtmcall::knownMainWindow(), "Scriptel", "StWinPos");
    return 0;
}

} // namespace

VT_EXPORT INT_PTR CALLBACK DlgGetString(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        g_open = reinterpret_cast<PromptRecord*>(lParam);
        showPrompt(dialog, g_open); // also on stderr: nobody may be at the screen
        if (g_open)
            SendDlgItemMessage(
                dialog, kEdit, EM_LIMITTEXT, static_cast<WPARAM>(std::max<int>(g_open->maxLength, 0)), 0);
        SetFocus(GetDlgItem(dialog, kEdit));
        RestoreWindowPlacement(dialog, vtmcall::knownMainWindow(), "Scriptel", "StWinPos");
        return 0; // the focus is set
    }
    case WM_SETFOCUS:
        SetFocus(GetDlgItem(dialog, kEdit));
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (g_open && g_open->buffer && g_open->maxLength > 0)
                GetDlgItemText(dialog, kEdit, g_open->buffer, g_open->maxLength + 1);
            EndDialog(dialog, 1);
            return 1;
        }
        break;
    default:
        break;
    }
    return answerPrompt(dialog, message, wParam);
}

namespace {

// The number prompts share everything but their set-up.
INT_PTR numberPrompt(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, bool real)
{
    switch (message) {
    case WM_INITDIALOG: {
        g_open = reinterpret_cast<PromptRecord*>(lParam);
        showPrompt(dialog, g_open);
        if (g_open) {
            HWND edit = GetDlgItem(dialog, kEdit);
            if (real)
                SendMessage(edit, KSM_SETLIMITTEXT, 8, 0);
            SendMessage(edit, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&g_open->minimum));
            SendMessage(edit, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&g_open->maximum));
            SendMessage(edit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&g_open->initial));
            if (real)
                SendMessage(edit, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&g_open->increment));
        }
        RestoreWindowPlacement(dialog, vtmcall::knownMainWindow(), "Scriptel", "StWinPos");
        PostMessage(dialog, WM_COMMAND, kSelectValue, 0);
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kSelectValue) {
            SetFocus(GetDlgItem(dialog, kEdit));
            SendDlgItemMessage(dialog, kEdit, KSM_SETSEL, 0, static_cast<LPARAM>(0xFFFF0000u));
            return 1;
        }
        if (LOWORD(wParam) == IDOK) {
            double v = 0;
            SendDlgItemMessage(dialog, kEdit, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
            if (g_open) {
                if (g_open->intResult)
                    *g_open->intResult = static_cast<int16_t>(v);
                else if (g_open->longResult)
                    *g_open->longResult = static_cast<int32_t>(v);
                else if (g_open->singleResult)
                    *g_open->singleResult = static_cast<float>(v);
                else if (g_open->doubleResult)
                    *g_open->doubleResult = v;
            }
            EndDialog(dialog, 1);
            return 1;
        }
        break;
    default:
        break;
    }
    return answerPrompt(dialog, message, wParam);
}

LONG runPrompt(int dialogId, DLGPROC procedure, PromptRecord* record)
{
    registerTemplates();
    const INT_PTR result = DialogBoxParam(
        ownModule(), MAKEINTRESOURCE(dialogId), GetActiveWindow(), procedure, reinterpret_cast<LPARAM>(record));
    g_open = nullptr;
    return result == IDOK ? 1 : result == IDCANCEL ? 0 : static_cast<LONG>(result);
}

// Runs a number prompt on a copy of the initial value and hands the caller
// the entered value after OK, the initial value otherwise.
template<typename T>
LONG askNumber(int dialogId, DLGPROC procedure, const char* prompt, void* value, T initial, double minimum,
    double maximum, double increment, T* PromptRecord::*slot)
{
    if (!value)
        return MCR_PROMPT_FAILED;
    if (!vtmcall::callerHolds(value, sizeof(T)))
        return MCR_DOES_NOT_FIT;
    T copy = initial;
    PromptRecord record {};
    record.prompt = prompt;
    record.*slot = &copy;
    record.initial = static_cast<double>(initial);
    record.minimum = minimum;
    record.maximum = maximum;
    record.increment = increment;
    const LONG result = runPrompt(dialogId, procedure, &record);
    if (result != 1)
        copy = initial;
    std::memcpy(value, &copy, sizeof copy);
    return result;
}

} // namespace

VT_EXPORT INT_PTR CALLBACK DlgGetInt(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return numberPrompt(dialog, message, wParam, lParam, false);
}

VT_EXPORT INT_PTR CALLBACK DlgGetFloat(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return numberPrompt(dialog, message, wParam, lParam, true);
}

VT_EXPORT LONG VtStGetInt(const char* prompt, void* value, LONG initial, LONG minimum, LONG maximum)
try {
    return askNumber<int16_t>(kIntDialog, DlgGetInt, prompt, value, static_cast<int16_t>(initial),
        static_cast<int16_t>(minimum), static_cast<int16_t>(maximum), 0, &PromptRecord::intResult);
}
VT_EXPORT_GUARD(MCR_PROMPT_FAILED)

VT_EXPORT LONG VtStGetLong(const char* prompt, void* value, LONG initial, LONG minimum, LONG maximum)
try {
    return askNumber<int32_t>(
        kIntDialog, DlgGetInt, prompt, value, initial, minimum, maximum, 0, &PromptRecord::longResult);
}
VT_EXPORT_GUARD(MCR_PROMPT_FAILED)

VT_EXPORT LONG VtStGetFloat(
    const char* prompt, void* value, float initial, float minimum, float maximum, float increment)
try {
    return askNumber<float>(
        kFloatDialog, DlgGetFloat, prompt, value, initial, minimum, maximum, increment, &PromptRecord::singleResult);
}
VT_EXPORT_GUARD(MCR_PROMPT_FAILED)

VT_EXPORT LONG VtStGetDouble(
    const char* prompt, void* value, double initial, double minimum, double maximum, double increment)
try {
    return askNumber<double>(
        kFloatDialog, DlgGetFloat, prompt, value, initial, minimum, maximum, increment, &PromptRecord::doubleResult);
}
VT_EXPORT_GUARD(MCR_PROMPT_FAILED)

VT_EXPORT LONG VtStGetString(const char* prompt, char* destination, LONG length)
try {
    PromptRecord record {};
    record.prompt = prompt;
    record.buffer = destination;
    record.maxLength = static_cast<int16_t>(length);
    // The dialog writes up to maxLength characters and a NUL.
    if (destination && record.maxLength > 0
        && !vtmcall::callerHolds(destination, static_cast<size_t>(record.maxLength) + 1))
        return MCR_DOES_NOT_FIT;
    // The default answer ends the dialog without a command: OK with the
    // destination as it was.
    return runPrompt(kStringDialog, DlgGetString, &record);
}
VT_EXPORT_GUARD(MCR_PROMPT_FAILED)
