// The object a dialog procedure serves: the creation parameter of
// WM_INITDIALOG (the object's address, as the dialog was made with it) kept
// in the window's user data and found there for every later message.
// Header only.
//
//     auto* page = pfx::dialogOwner<OptionsPage>(window, message, lParam);
//     if (!page)
//         return FALSE;   // a message before WM_INITDIALOG, or after WM_DESTROY
#ifndef KSPFX_DIALOGOWNER_H
#define KSPFX_DIALOGOWNER_H

#include <vtsys/winuser.h>

namespace pfx {

// `slot` is the user data the dialog keeps it in: GWLP_USERDATA, or
// DWLP_USER for a dialog whose procedure is the window layer's own.
template<class Owner> Owner* dialogOwner(HWND window, UINT message, LPARAM lParam, int slot = GWLP_USERDATA)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtr(window, slot, lParam);
    return reinterpret_cast<Owner*>(GetWindowLongPtr(window, slot));
}

} // namespace pfx

#endif
