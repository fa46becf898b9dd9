// The filter dialog driven as a user drives it, for the tests and the
// screen tests: its controls, a button pressed, a check box or kind
// chosen, a number typed and read back.
#pragma once

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

namespace lrgtest {

// The dialog's caption, by which the tests find it.
inline constexpr const char* kCaption = "Large Spectral Filters";

struct DialogDriver {
    HWND control(int id) const { return GetDlgItem(dialog, id); }
    void press(int id) const
    {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control(id)));
    }
    void choose(int id, bool on) const
    {
        CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
        press(id);
    }
    // The filter kind's radio button (1000 and the kind) chosen.
    void chooseKind(int kind) const
    {
        for (int i = 0; i <= 4; ++i)
            CheckDlgButton(dialog, 1000 + i, i == kind ? BST_CHECKED : BST_UNCHECKED);
        press(1000 + kind);
    }
    void type(int id, int value) const { SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE); }
    int edit(int id) const { return static_cast<int>(GetDlgItemInt(dialog, id, nullptr, TRUE)); }

    HWND dialog = nullptr;
};

} // namespace lrgtest
