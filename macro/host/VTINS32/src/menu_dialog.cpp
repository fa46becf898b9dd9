// Menu selection (dialog 126): a command of the main program's menu, chosen
// from that menu (lent to the dialog while it is open), by its text or by
// its id; recorded as VtAppMenuSelect.
#include "dialog_common.h"
#include "insert_internal.h"
#include "statements.h"

#include "ksedit.h"
#include "vtproto/appmsg.h"

#include <cstring>
#include <string>

namespace vtins {

namespace {

// Links two views of one menu command, its text and its id, and records both. When the dialog
// opens, prepare lends it the parent's menu and fills the fields from a first item. After that, a
// pick from the menu, a finished name edit or a finished id edit each search that same menu and
// bring the other field into line; an edit that matches nothing shows a message and leaves the
// other field alone. Insert sends whatever the two fields hold, and the kept by-name choice only
// decides which of them the statement says to use.
enum : int {
    kDialogId = 126,
    kByName = 111,
    kName = 120,
    kById = 124,
    kId = 125,
};

// Caps the typed name, the buffer of itemText and the part nameOf returns alike. An item text
// longer than 64 characters is therefore cut the same way on both sides of the comparison and
// still matches.
constexpr int kNameLength = 64;

const VtDlgItem kItems[] = {
    {-1, "STATIC", "Choose a command from the menu above, or give its name or its id.", WS_VISIBLE | SS_LEFT, 0, 8, 4,
        240, 18},
    {kByName, "BUTTON", "By &name:", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 8, 26, 56, 10},
    {kName, KSEDIT_CLASS, "", WS_VISIBLE | WS_TABSTOP | KSES_TEXT | KSES_NOCAPTION | KSES_NOSPIN | KSES_NOOKCANCEL, 0,
        68, 24, 180, 14},
    {kById, "BUTTON", "By &id:", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 8, 46, 56, 10},
    {kId, KSEDIT_CLASS, "", WS_VISIBLE | WS_TABSTOP | KSES_NOCAPTION, 0, 68, 44, 80, 14},
    {IDOK, "BUTTON", "&Insert", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 0, 142, 66, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 198, 66, 50, 14},
};

const VtDlgTemplate kTemplate
    = {nullptr, kDialogId, "Select a menu command and press Insert", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0, 0, 256, 88, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// Returns the text as the menu stores it, with the & mark. The buffer starts empty, so a text that
// cannot be read comes back as "".
std::string itemText(HMENU menu, int position)
{
    char text[kNameLength + 1] = "";
    GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// Every item enabled, in every submenu: a command greyed in the main
// program's state is still one a macro may choose.
void enableAll(HMENU menu)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_ENABLED);
        if (HMENU sub = GetSubMenu(menu, i))
            enableAll(sub);
    }
}

// Depth first, the first item for which match(menu, position) holds.
template<typename Match> bool findItem(HMENU menu, const Match& match, UINT& id, std::string& text)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (findItem(sub, match, id, text))
                return true;
            // An item that opens a submenu is not a command itself, so it is never offered to
            // match.
            continue;
        }
        const UINT itemId = GetMenuItemID(menu, i);
        // Separators answer 0 and items without a command id answer -1. Without this skip, an
        // emptied name field would match the empty text of the first separator.
        if (itemId == 0 || itemId == static_cast<UINT>(-1))
            continue;
        if (match(menu, i, itemId)) {
            id = itemId;
            text = itemText(menu, i);
            return true;
        }
    }
    return false;
}

// The id that findItem hands back is already known here and is dropped. On a miss, or without a
// menu, text stays as it was.
bool findById(HMENU menu, UINT wanted, std::string& text)
{
    UINT id = 0;
    return menu
        && findItem(
            menu, [wanted](HMENU, int, UINT itemId) { return itemId == wanted; }, id, text);
}

// The comparison is exact, with case and the & mark: "E&xit" is found where "Exit" is not. Of
// several items with the same text, the first in depth-first order wins.
bool findByText(HMENU menu, const std::string& wanted, UINT& id)
{
    std::string text;
    return menu
        && findItem(
            menu, [&wanted](HMENU m, int position, UINT) { return itemText(m, position) == wanted; }, id, text);
}

void setId(HWND dialog, UINT id)
{
    // The message carries the address of a double, not the number itself. A local is enough
    // because SendDlgItemMessage returns only after the control has handled it.
    const double value = id;
    SendDlgItemMessage(dialog, kId, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
}

UINT idOf(HWND dialog)
{
    double value = 0.0;
    SendDlgItemMessage(dialog, kId, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    // A fraction is dropped. Anything below 1 becomes 0, an id findItem skips, so such a value
    // ends in the message rather than in a match.
    return value < 1.0 ? 0 : static_cast<UINT>(value);
}

void setName(HWND dialog, const std::string& text)
{
    SendDlgItemMessage(dialog, kName, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string nameOf(HWND dialog)
{
    char text[256] = "";
    SendDlgItemMessage(dialog, kName, KSM_GETVALUE, sizeof text, reinterpret_cast<LPARAM>(text));
    return std::string(text, strnlen(text, kNameLength));
}

void noSuchItem(HWND dialog)
{
    MessageBox(dialog, insertText(5), insertText(4), MB_OK | MB_ICONEXCLAMATION);
}

void prepare(HWND dialog)
{
    // SetMenu does not destroy the menu it replaces, so one the dialog already had must go here,
    // before the main program's menu takes its place.
    if (HMENU own = GetMenu(dialog))
        DestroyMenu(own);
    HMENU menu = GetMenu(GetParent(dialog));
    SetMenu(dialog, menu);
    if (menu) {
        // The lent menu bar takes its height from the client area: the
        // dialog grows by as much, so that its controls keep their room.
        RECT r {};
        GetWindowRect(dialog, &r);
        SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + GetSystemMetrics(SM_CYMENU),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The control id in WM_COMMAND has 16 bits, hence the upper limit; 0 is excluded because
    // findItem takes it for a separator. The limits travel by address, like the value.
    const double low = 1.0, high = 65535.0;
    SendDlgItemMessage(dialog, kId, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, kId, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    SendDlgItemMessage(dialog, kName, KSM_SETLIMITTEXT, kNameLength, 0);
    if (menu) {
        enableAll(menu);
        // The first item of the first submenu, or of the bar itself when it
        // has none.
        HMENU first = menu;
        for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i)
            if (HMENU sub = GetSubMenu(menu, i)) {
                first = sub;
                break;
            }
        if (GetMenuItemCount(first) > 0) {
            const UINT id = GetMenuItemID(first, 0);
            // If that first item opens a submenu itself, it has no id: the id field is left alone
            // and only the name is filled in.
            if (id != static_cast<UINT>(-1))
                setId(dialog, id);
            setName(dialog, itemText(first, 0));
        }
    }
    CheckRadioButton(dialog, kByName, kById, keptChoices().menuByName ? kByName : kById);
}

// Fills both fields from one item, so they agree afterwards. An id that is not in the menu is
// ignored without a message, unlike a typed one.
void chooseFromMenu(HWND dialog, UINT id)
{
    std::string text;
    if (!findById(GetMenu(dialog), id, text))
        return;
    setName(dialog, text);
    setId(dialog, id);
}

// On a miss neither field changes, so the name and the id may differ from then on, and Insert
// records them as they stand.
void nameChanged(HWND dialog)
{
    UINT id = 0;
    if (findByText(GetMenu(dialog), nameOf(dialog), id))
        setId(dialog, id);
    else
        noSuchItem(dialog);
}

void idChanged(HWND dialog)
{
    std::string text;
    if (findById(GetMenu(dialog), idOf(dialog), text))
        setName(dialog, text);
    else
        noSuchItem(dialog);
}

// Holds no data of its own: the fields carry the command, and keptChoices carries the way to
// select it.
class MenuSelectDialog final : public InsertDialog {
public:
    void initialise(HWND dialog) override { prepare(dialog); }

    bool command(HWND dialog, int id, int code, LPARAM control) override
    {
        // A choice from the lent menu bar: no control, code 0.
        if (control == 0 && code == 0 && id != IDOK && id != IDCANCEL) {
            chooseFromMenu(dialog, static_cast<UINT>(id));
            return true;
        }
        switch (id) {
        case kName:
            // The search waits for the end of the edit; run on each keystroke it would raise the
            // message for every half-typed name.
            if (code == KSN_EDITEND)
                nameChanged(dialog);
            return true;
        case kId:
            if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
                idChanged(dialog);
            return true;
        case kByName:
        case kById:
            // Stored at the click, so the choice holds for the next opening even if this dialog is
            // cancelled.
            if (code == BN_CLICKED && IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                keptChoices().menuByName = id == kByName;
            return true;
        default:
            return false;
        }
    }

    bool insert(HWND dialog) override
    {
        // Both fields are read without another search. An id of 999 that matched nothing is still
        // recorded, next to the last name shown.
        sendStatement(GetParent(dialog), MACRO_KIND_RESULT,
            menuSelectStatement(idOf(dialog), nameOf(dialog), keptChoices().menuByName));
        return true;
    }

    // The menu is the main program's: it must outlive the dialog.
    void destroy(HWND dialog) override { SetMenu(dialog, nullptr); }
};

} // namespace

LONG runMenuSelectDialog(HWND window)
{
    MenuSelectDialog dialog;
    return runInsertDialog(window, kTemplate, dialog);
}

} // namespace vtins
