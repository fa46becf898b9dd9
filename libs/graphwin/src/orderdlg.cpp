// The list of the curve order dialog.
#include "graphwin/orderdlg.h"

#include <cstring>

namespace graphwin {

namespace {

// Reads and reorders the entries of a dialog's list box. The list box itself holds the order and
// no copy is kept, so ListEntries gives the current order from top to bottom. Moving an entry
// deletes and reinserts its text, then selects it and refreshes the two buttons.
std::string listText(HWND dialog, int list, int index)
{
    const auto length = SendDlgItemMessage(dialog, list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    // LB_GETTEXT also writes a terminating null that the length leaves out, hence the extra byte,
    // cut off again below.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

std::vector<std::string> ListEntries(HWND dialog, int list)
{
    const int count = static_cast<int>(SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0));
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(listText(dialog, list, i));
    return entries;
}

void UpdateOrderButtons(HWND dialog, int list, int forward, int back)
{
    const auto selected = SendDlgItemMessage(dialog, list, LB_GETCURSEL, 0, 0);
    const auto count = SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0);
    // Without a selection the index is -1 and both buttons go grey. With three entries, index 0
    // enables only back and index 2 only forward.
    EnableWindow(GetDlgItem(dialog, forward), selected > 0);
    EnableWindow(GetDlgItem(dialog, back), selected >= 0 && selected + 1 < count);
}

void MoveListEntry(HWND dialog, int list, int forward, int back, int by)
{
    const auto selected = static_cast<int>(SendDlgItemMessage(dialog, list, LB_GETCURSEL, 0, 0));
    const int count = static_cast<int>(SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0));
    const int to = selected + by;
    if (selected < 0 || to < 0 || to >= count)
        return;
    // The text has to be copied before the entry is deleted.
    const std::string text = listText(dialog, list, selected);
    SendDlgItemMessage(dialog, list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    // The target index needs no correction after the deletion: moving B in A, B, C by 1 leaves A,
    // C, and inserting at 2 gives A, C, B.
    SendDlgItemMessage(dialog, list, LB_INSERTSTRING, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessage(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    UpdateOrderButtons(dialog, list, forward, back);
}

} // namespace graphwin
