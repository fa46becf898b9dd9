// The window list (dialog 278, Window menu item 616): every image window
// of the MDI client by its caption, to activate one, close several or save
// several at once.
//
//     ShowWindowListDialog(mainWindow);   // modal; IDOK or IDCANCEL
//
// The list follows the MDI client's window order and is filled again after
// every close and save, so that a window whose close was refused (its
// save question answered with Cancel) stays listed and one that went is
// gone; the dialog ends by itself once no window is left.  Every control
// has a tip; the list's tip names the item under the mouse in full, since
// a long caption does not fit the list's width.
#ifndef VTWIN32_UI_WINDOW_LIST_H
#define VTWIN32_UI_WINDOW_LIST_H

#include "vtsys/windows.h"

enum : int {
    IDD_WINDOW_LIST = 278,
    IDC_WINLIST_ACTIVATE = 6102,
    IDC_WINLIST_CLOSE = 6103,
    IDC_WINLIST_LIST = 6104,
    IDC_WINLIST_SAVE = 57603,
};

// Tip texts of the string table: the Close button (1), Activate, Close
// windows, Save and the list.
enum : UINT {
    IDS_WINLIST_TIP_DONE = 15000,
    IDS_WINLIST_TIP_ACTIVATE = 15001,
    IDS_WINLIST_TIP_CLOSE = 15002,
    IDS_WINLIST_TIP_SAVE = 15003,
    IDS_WINLIST_TIP_LIST = 15004,
};

// Runs the dialog over `owner`; IDOK when it ended because every listed
// window was closed or by its Close button, IDCANCEL for Esc.
INT_PTR ShowWindowListDialog(HWND owner);

// The tip control of the open dialog (for tests and the screen), or null.
HWND WindowListTooltip(HWND dialog);

#endif
