// Stop/message (dialog 102) and pause/message (dialog 127): the message,
// whether the macro waits for the user, the buttons and, for a pause, how
// long it lasts; recorded as VtMacroStop or VtMacroPause.
#include "dialog_common.h"
#include "insert_internal.h"
#include "statements.h"

#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace vtins {

namespace {

// Asks for a message and its buttons, and in the pause form also for a length, with one class
// serving both dialogs. The two control lists are joined at compile time from a common head and
// each dialog's own tail. Opening fills the controls from keptChoices().message; while the dialog
// is open only the modal check box is acted on, and Insert reads everything back in one go before
// it composes the statement. The message text itself is not kept, so each opening starts with an
// empty one.
enum : int {
    kStopDialogId = 102,
    kPauseDialogId = 127,
    kMessage = 102,
    kModal = 112,
    kButtons = 6008,
    kDelayKind = 6009,
    kMinutes = 117,
    kSeconds = 116,
};

constexpr int kMessageLength = 255;

constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_CAPTION(5);
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The message, whether the macro waits for an answer, and the buttons the
// message shows: the first controls of both dialogs.
constexpr VtDlgItem kMessageItems[] = {
    {-1, "STATIC", "&Message:", kLabel, 0, 8, 8, 220, 10},
    {kMessage, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 8, 20, 240, 13},
    {kModal, "BUTTON", "Mo&dal: the macro waits for an answer", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 40,
        240, 10},
    {-1, "STATIC", "B&uttons:", kLabel, 0, 8, 58, 60, 10},
    {kButtons, "COMBOBOX", "", kList, 0, 72, 56, 110, 70},
};

// The message's controls, then `more`.
template<size_t N> constexpr std::array<VtDlgItem, std::size(kMessageItems) + N> withMessage(const VtDlgItem (&more)[N])
{
    // A constexpr function needs the array initialised before it is filled. The five common
    // controls come first, so the stop dialog gets 7 items and the pause dialog 11.
    std::array<VtDlgItem, std::size(kMessageItems) + N> items {};
    size_t at = 0;
    for (const VtDlgItem& item : kMessageItems)
        items[at++] = item;
    for (const VtDlgItem& item : more)
        items[at++] = item;
    return items;
}

// The order is also the tab order, and the & letter of a label moves the focus to the control that
// follows it, so a label must stay directly in front of its control.
constexpr auto kStopItems = withMessage({
    {IDOK, "BUTTON", "&Insert", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 142, 80, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 198, 80, 50, 14},
});

constexpr auto kPauseItems = withMessage({
    {kMinutes, KSEDIT_CLASS, "Minutes (0 to 100):", kNumber, 0, 8, 76, 176, 14},
    {kSeconds, KSEDIT_CLASS, "Seconds:", kNumber, 0, 8, 94, 176, 14},
    {-1, "STATIC", "&Pause:", kLabel, 0, 8, 116, 60, 10},
    {kDelayKind, "COMBOBOX", "", kList, 0, 72, 114, 176, 60},
    {IDOK, "BUTTON", "&Insert", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 142, 138, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 198, 138, 50, 14},
});

// The template only points at the item array, which must therefore live as long as the template
// does; both are static.
const VtDlgTemplate kStopTemplate = {nullptr, kStopDialogId, "Stop/Message", kDialogStyle, 0, 0, 256, 102,
    kStopItems.data(), static_cast<int>(kStopItems.size()), "MS Sans Serif", 8};
const VtDlgTemplate kPauseTemplate = {nullptr, kPauseDialogId, "Stop/Message", kDialogStyle, 0, 0, 256, 160,
    kPauseItems.data(), static_cast<int>(kPauseItems.size()), "MS Sans Serif", 8};

// Takes `count` texts with consecutive ids: 11 and 4 give texts 11 to 14. The list style has no
// sorting, so the position in the list equals the number kept in MessageChoices.
void fillList(HWND dialog, int id, int firstText, int count, int selected)
{
    HWND list = GetDlgItem(dialog, id);
    for (int i = 0; i < count; ++i)
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(insertText(firstText + i)));
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    AdjustComboBoxSize(list);
}

int selection(HWND dialog, int id, int count)
{
    const auto at = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL answers -1 when nothing is selected; that and any position past the list fall
    // back to the first entry.
    return at >= 0 && at < count ? at : 0;
}

class MessageDialog final : public InsertDialog {
public:
    explicit MessageDialog(bool pause)
        : m_pause(pause)
    {
    }

    void initialise(HWND dialog) override
    {
        MessageChoices& message = keptChoices().message;
        // Insert stores the button selection even from a greyed list. Yes/No (2) may thus have
        // been kept with modal off; here it goes back to Continue.
        if (!message.modal)
            message.buttons = 0;
        SendDlgItemMessage(dialog, kMessage, EM_LIMITTEXT, kMessageLength, 0);
        fillList(dialog, kButtons, 11, 4, message.buttons);
        EnableWindow(GetDlgItem(dialog, kButtons), message.modal);
        CheckDlgButton(dialog, kModal, message.modal ? BST_CHECKED : BST_UNCHECKED);
        // The stop template has none of the controls used below.
        if (!m_pause)
            return;
        fillList(dialog, kDelayKind, 15, 3, message.pauseKind);
        setNumber(dialog, kMinutes, 0.0, 10000.0, message.pauseMinutes);
        // The ceiling keeps the seconds under a full minute: 1 minute with 59.999 seconds gives
        // 119999 ms, never 120000.
        setNumber(dialog, kSeconds, 0.0, 59.999, message.pauseSeconds);
        // Both templates carry the caption "Stop/Message"; the pause dialog replaces it with its
        // own.
        SetWindowText(dialog, insertText(18));
    }

    bool command(HWND dialog, int id, int code, LPARAM /*control*/) override
    {
        // The other controls need no action while the dialog is open, since insert reads them at
        // the end.
        if (id != kModal)
            return false;
        // Only greys or ungreys the list. The selection survives, so switching modal off and on
        // again brings back the same buttons.
        if (code == BN_CLICKED)
            EnableWindow(GetDlgItem(dialog, kButtons), IsDlgButtonChecked(dialog, kModal) == BST_CHECKED);
        return true;
    }

    bool insert(HWND dialog) override
    {
        MessageChoices& message = keptChoices().message;
        message.modal = IsDlgButtonChecked(dialog, kModal) == BST_CHECKED;
        const std::string text = controlText(dialog, kMessage, kMessageLength);
        message.buttons = selection(dialog, kButtons, 4);
        // The kept pause values must be stored before pauseStatement runs, because it takes the
        // length and the kind from `message`.
        if (m_pause) {
            message.pauseKind = selection(dialog, kDelayKind, 3);
            message.pauseMinutes = number(dialog, kMinutes);
            message.pauseSeconds = number(dialog, kSeconds);
        }
        sendStatement(GetParent(dialog), MACRO_KIND_RESULT,
            m_pause ? pauseStatement(text, message) : stopStatement(text, message));
        return true;
    }

private:
    // Both dialogs share the class: the pause dialog adds its length.
    bool m_pause;
};

} // namespace

// The flag picks the template and the mode of the class together. If they differed, initialise
// would address controls the window does not have, or leave the pause fields unset.
LONG runMessageDialog(HWND window, bool pause)
{
    MessageDialog dialog(pause);
    return runInsertDialog(window, pause ? kPauseTemplate : kStopTemplate, dialog);
}

} // namespace vtins
