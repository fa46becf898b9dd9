// Popup menu tracking.  Without a display the choice comes from the test
// harness's popup-menu responder; an id that is not an enabled command of
// the menu counts as no choice, as a user cannot choose it.
#include "vtsys/winctrl.h"

#include "backend.h"
#include "harness_internal.h"
#include "menu_internal.h"

VT_EXPORT BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params)
{
    (void)params;
    if (!IsMenu(menu) || (owner && !IsWindow(owner)))
        return FALSE;
    // The owner may bring the items up to date first.
    if (owner) {
        SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    }
    bool shown = false;
    UINT chosen = vtsys::backend::current().trackPopupMenu(menu, owner, x, y, flags, shown);
    if (!shown)
        chosen = vtsys::harness::detail::answerPopupMenu(menu);
    if (chosen && !vtsys::menu::isEnabledCommand(menu, chosen))
        chosen = 0;
    if (owner) {
        SendMessage(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && owner)
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

VT_EXPORT BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect)
{
    (void)reserved;
    (void)rect;
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
