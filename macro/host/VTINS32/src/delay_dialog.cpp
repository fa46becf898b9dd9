// Delay (dialog 105): minutes and seconds, recorded as VtMacroWait in
// tenths of a second.
#include "dialog_common.h"
#include "insert_internal.h"
#include "statements.h"

#include "ksedit.h"
#include "vtproto/appmsg.h"

namespace vtins {

namespace {

enum : int {
    kDialogId = 105,
    kMinutes = 117,
    kSeconds = 116,
};

constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_CAPTION(5);

const VtDlgItem kItems[] = {
    {kMinutes, KSEDIT_CLASS, "Minutes (0 to 100):", kNumber, 0, 8, 8, 176, 14},
    {kSeconds, KSEDIT_CLASS, "Seconds (0 to 59.9):", kNumber, 0, 8, 26, 176, 14},
    {IDOK, "BUTTON", "&Insert", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 78, 50, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 134, 50, 50, 14},
};

// The item count is taken from the array, so a control added to kItems needs no second edit here,
// but the height of 72 units must still cover the lowest row, which ends at 50 + 14 = 64.
const VtDlgTemplate kTemplate = {nullptr, kDialogId, "Wait", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0,
    192, 72, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

class DelayDialog final : public InsertDialog {
public:
    void initialise(HWND dialog) override
    {
        const DelayChoices& delay = keptChoices().delay;
        setNumber(dialog, kMinutes, 0.0, 100.0, delay.minutes);
        setNumber(dialog, kSeconds, 0.0, 59.9, delay.seconds);
    }

    bool insert(HWND dialog) override
    {
        // The two fields are judged by their sum in tenths of a second: 1 minute and 2.5 seconds
        // make 625.
        const double minutes = number(dialog, kMinutes);
        const double seconds = number(dialog, kSeconds);
        // The fields allow 100 minutes, which the macro could not replay:
        // the user shortens the wait.
        if (delayTenths(minutes, seconds) > kLongestWaitTenths) {
            MessageBox(dialog, insertText(19), "Wait", MB_OK | MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(dialog, kMinutes));
            return false;
        }
        // The kept choices change only once the wait is accepted, so after a refusal followed by
        // Cancel the next dialog opens with the earlier values.
        DelayChoices& delay = keptChoices().delay;
        delay.minutes = minutes;
        delay.seconds = seconds;
        // The answer of the receiving window is not looked at: Insert ends the dialog with 1
        // whatever it was.
        sendStatement(GetParent(dialog), MACRO_KIND_RESULT, delayStatement(delay));
        return true;
    }
};

} // namespace

LONG runDelayDialog(HWND window)
{
    DelayDialog dialog;
    return runInsertDialog(window, kTemplate, dialog);
}

} // namespace vtins
