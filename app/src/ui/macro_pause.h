// The macro pause dialog (template 1999, "Macro Message"): the message box a
// running macro shows with VtMacroPause or VtMacroStop.  Its buttons, icon
// and default come from the flags word of the request, it can end itself
// after a time-out with its default answer, and it reopens where the user
// last moved it.
//
//     CDlgMacroPause pause;
//     pause.text = "Focus the sample, then continue.";
//     pause.flags = 0x10 | 0x800;     // yes and no, no is the default
//     pause.timeout = 3000;           // ends with 7 (no) after three seconds
//     const int answer = pause.DoModal(GetMainWindow());
//
// The time-out runs on timer 1 of the system layer, whose clock is the
// monotonic one: setting the wall clock neither ends a pause early nor
// stretches it.
//
// Flags word, as far as the dialog reads it:
//   bits 0x0070: 0x10 yes/no, 0x20 OK/cancel, 0x40 yes/no/cancel, else continue
//   bits 0x0700: 0x100 error icon, 0x200 warning icon, 0x400 question icon
//   bits 0x1800: 0x800 the second button is the default, 0x1000 the third
//                (yes/no/cancel only)
#ifndef VTWIN32_UI_MACRO_PAUSE_H
#define VTWIN32_UI_MACRO_PAUSE_H

#include "vtsys/windows.h"

#include <array>
#include <cstdint>
#include <string>

enum : int {
    IDD_MACRO_PAUSE = 1999,
    IDC_PAUSE_TEXT = 1995,
    IDC_PAUSE_ICON = 1160,
    IDC_PAUSE_CONTINUE = 1159,
};

// What the flags word makes of the dialog: the buttons shown (in the order
// OK, cancel, yes, no, continue), the id of the default button and the
// result the time-out ends the dialog with, and the icon (0 none, else
// IDI_ERROR, IDI_WARNING or IDI_QUESTION as their numbers).
struct MacroPauseLayout {
    static constexpr std::array<int, 5> kButtons = {IDOK, IDCANCEL, IDYES, IDNO, IDC_PAUSE_CONTINUE};
    std::array<bool, 5> shown {};
    int defaultButton = IDC_PAUSE_CONTINUE;
    int timeoutResult = IDOK;
    int icon = 0;
};
MacroPauseLayout MacroPauseLayoutOf(uint32_t flags);

class CDlgMacroPause {
public:
    std::string text;
    uint32_t flags = 0;
    int timeout = -1; // milliseconds; -1 (or 0) none
    // Runs the dialog modally over `owner`: 6 yes, 7 no, 1 OK or continue,
    // 2 cancel, or on time-out the layout's time-out result.
    int DoModal(HWND owner);

    INT_PTR dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void init(HWND dialog);
    void end(HWND dialog, int result, bool savePlacement);
    MacroPauseLayout m_layout;
};

// The pause of a running macro (request 189 with its dialog bit): shows the
// dialog with the text, flags and time-out.  Without a screen the answer is
// the default one, given at once in a batch run or when there is no
// time-out, else once the time-out has passed, and written on standard error
// with the text.  Returns the dialog's result (6, 7, 1, 2).
int RunMacroPause(HWND owner, const char* text, uint32_t flags, int timeout);

// The request's answer for a dialog result: 1 for OK and yes, 2 for
// cancel, 0 for everything else.
int MacroPromptAnswer(int dialogResult);

#endif
