/*
 * Reads a control's place within its dialog and the text of a combo box item, answering an empty
 * value when there is none.
 */
#include "kspfx/dialogitems.h"

#include "vtutil/placement.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cstring>

namespace pfx {

RECT ItemClientRect(HWND dialog, int id)
{
    RECT r {};
    const HWND control = dialog ? GetDlgItem(dialog, id) : nullptr;
    if (!control)
        return r;
    GetWindowRect(control, &r);
    ScreenToClientRect(dialog, &r);
    return r;
}

std::string ComboItemText(HWND combo, int index)
{
    // CB_ERR is negative, so a bad index ends here like an empty item.
    const auto length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0)
        return {};
    // One more for the terminator, which is cut off again below.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace pfx
