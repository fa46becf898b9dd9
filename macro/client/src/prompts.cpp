// The string prompt of macros: VtStGetString shows dialog 100 (prompt text
// 102, edit 101, OK, Cancel) with DlgGetString as its procedure.  The
// caption is the main program's, "Vistrel" without one; the last position
// is kept under Scriptel/StWinPos.
#include "localutil.h"
#include "state.h"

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

// The parameter block of a prompt (the string prompt's fields).
struct PromptRecord {
    const char* prompt;  // null: keep the dialog's own text
    char* buffer;
    int16_t maxLength;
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

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&kStringTemplate));
}

void registerTemplates()
{
    static std::once_flag once;
    std::call_once(once, [] { vtsysRegisterDialogTemplate(ownModule(), &kStringTemplate); });
}

// Only one prompt is open at a time.
PromptRecord* g_open = nullptr;

} // namespace

VT_EXPORT INT_PTR CALLBACK DlgGetString(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        g_open = reinterpret_cast<PromptRecord*>(lParam);
        if (g_open && g_open->prompt) {
            SetDlgItemText(dialog, kPromptText, g_open->prompt);
            // Nobody may be at the screen: the question also goes to stderr.
            std::fprintf(stderr, "%s\n", g_open->prompt);
        }
        if (g_open)
            SendDlgItemMessage(dialog, kEdit, EM_LIMITTEXT, static_cast<WPARAM>(std::max<int>(g_open->maxLength, 0)), 0);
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
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    case WM_DESTROY:
        SaveWindowPlacement(dialog, vtmcall::knownMainWindow(), "Scriptel", "StWinPos");
        return 0;
    default:
        return 0;
    }
}

VT_EXPORT LONG VtStGetString(const char* prompt, char* destination, LONG length)
try {
    registerTemplates();
    PromptRecord record {prompt, destination, static_cast<int16_t>(length)};
    const INT_PTR result = DialogBoxParam(ownModule(), MAKEINTRESOURCE(kStringDialog), GetActiveWindow(), DlgGetString,
        reinterpret_cast<LPARAM>(&record));
    g_open = nullptr;
    // The default answer ends the dialog without a command: OK with the
    // destination as it was.
    return result == IDOK ? 1 : result == IDCANCEL ? 0 : static_cast<LONG>(result);
} catch (...) {
    return -1;
}
