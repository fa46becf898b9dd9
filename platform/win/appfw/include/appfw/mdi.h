/*
 * The multiple-document interface: the MDI client window class "MDICLIENT"
 * and the default procedures of MDI frames and children.
 *
 * The client is created as a child of the frame with a CLIENTCREATESTRUCT
 * as creation parameter (window menu, id of the first child).  It serves
 * WM_MDICREATE, WM_MDIDESTROY, WM_MDIACTIVATE, WM_MDIGETACTIVE, WM_MDINEXT,
 * WM_MDITILE, WM_MDICASCADE, WM_MDIICONARRANGE, WM_MDIMAXIMIZE,
 * WM_MDIRESTORE, WM_MDISETMENU and WM_MDIREFRESHMENU.  Children are
 * numbered from idFirstChild in the order they were created (renumbered when
 * one goes); the window menu lists at most nine of them after a separator,
 * the active one checked, and a tenth item "More Windows..." when there are
 * more.
 *
 * A child receives WM_MDIACTIVATE with wParam the child losing and lParam
 * the child gaining activation.  Its CREATESTRUCT's lpCreateParams points to
 * the MDICREATESTRUCT given to WM_MDICREATE.
 */
#ifndef APPFW_MDI_H
#define APPFW_MDI_H

#include "vtsys/windows.h"

#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002
#define MDIS_ALLCHILDSTYLES 0x0001

/* Registers "MDICLIENT" (for every module) when it is not registered yet. */
VT_EXPORT BOOL vtRegisterMdiClientClass(void);

VT_EXPORT LRESULT DefFrameProc(HWND frame, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam);
VT_EXPORT LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
/* Ctrl+F4 closes the active child, Ctrl+F6 / Ctrl+Shift+F6 go to the next /
 * previous child.  Non-zero when the key message was used. */
VT_EXPORT BOOL TranslateMDISysAccel(HWND mdiClient, LPMSG msg);
VT_EXPORT HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
    HWND mdiClient, HINSTANCE instance, LPARAM lParam);

#endif /* APPFW_MDI_H */
