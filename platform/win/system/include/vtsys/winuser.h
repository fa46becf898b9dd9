/*
 * Windows and messages: window classes, windows, message queues and loops,
 * timers, hooks, input state, focus and activation, window properties,
 * placement, system metrics and FindWindow.
 *
 * Our own declarations of the documented Win32 interface (8-bit strings,
 * no A/W suffixes).  Differences that follow from the 64-bit build:
 *
 * Extra window bytes.  The formerly 32-bit code keeps a pointer in the first
 * slot of its extra bytes and 32-bit values after it.  A class that reserves
 * cbWndExtra >= 4 bytes therefore gets slot 0 widened to 8 bytes:
 *   offset 0           -> storage bytes 0..7 (GetWindowLongPtr/SetWindowLongPtr
 *                         read and write all 8; GetWindowLong/SetWindowLong the
 *                         low 4; Get/SetWindowWord(0 or 2) the low words)
 *   offset o >= 4      -> storage bytes o+4 .. (32-bit values keep their offsets)
 * GetWindowLong(o) needs o + 4 <= cbWndExtra; GetWindowLongPtr(o) with o >= 4
 * needs o + 8 <= cbWndExtra; GetWindowWord(o) needs o + 2 <= cbWndExtra.
 * GetClassLong(GCL_CBWNDEXTRA) reports cbWndExtra as registered.
 * A class with cbWndExtra < 4 keeps its bytes as given.
 *
 * Screen.  On a display the screen is the display's size; without one it is
 * virtual: 1280 x 1024 pixels unless a test sets another size
 * (vtsys::harness::setScreenSize).  A task bar of
 * 40 pixels is assumed at the bottom, so the work area (SPI_GETWORKAREA) is
 * the screen minus 40 rows, and the full-screen client area
 * (SM_CXFULLSCREEN x SM_CYFULLSCREEN) is the work area minus one caption
 * height (SM_CYCAPTION = 20): 1280 x 964 by default.  Other metrics:
 * border 1, dialog frame 3, sizing frame 4, edge 2, menu bar 19, scroll bar
 * 17, caption button 18, icon 32, small icon 16, minimised window 160 x 27.
 * Client rectangles are derived from these and the window's styles.
 *
 * Time.  GetTickCount, GetMessageTime and timers run on the harness clock
 * (vtsys/harness.h), which is the monotonic clock unless a test switches to
 * a manual one.
 */
#ifndef VTSYS_WINUSER_H
#define VTSYS_WINUSER_H

#include "vtsys/wintypes.h"

/* ---- Callback types --------------------------------------------------- */

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*HOOKPROC)(int code, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT msg, UINT_PTR idEvent, DWORD time);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
typedef BOOL (*PROPENUMPROC)(HWND, LPCSTR name, HANDLE data);
typedef void (*SENDASYNCPROC)(HWND, UINT, ULONG_PTR, LRESULT);
typedef BYTE* PBYTE;
typedef DWORD_PTR* PDWORD_PTR;
typedef void* PVOID;

/* ---- Records ---------------------------------------------------------- */

/* What a window class is, in WNDCLASS and (after its size) WNDCLASSEX alike. */
#define VTSYS_WNDCLASS_FIELDS                                                                                          \
    UINT style;                                                                                                        \
    WNDPROC lpfnWndProc;                                                                                               \
    int cbClsExtra;                                                                                                    \
    int cbWndExtra;                                                                                                    \
    HINSTANCE hInstance;                                                                                               \
    HICON hIcon;                                                                                                       \
    HCURSOR hCursor;                                                                                                   \
    HBRUSH hbrBackground;                                                                                              \
    LPCSTR lpszMenuName;                                                                                               \
    LPCSTR lpszClassName;

typedef struct tagWNDCLASS {
    VTSYS_WNDCLASS_FIELDS
} WNDCLASS, *PWNDCLASS, *LPWNDCLASS;

typedef struct tagWNDCLASSEX {
    UINT cbSize;
    VTSYS_WNDCLASS_FIELDS
    HICON hIconSm;
} WNDCLASSEX, *PWNDCLASSEX, *LPWNDCLASSEX;

typedef struct tagCREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT, *LPCREATESTRUCT;

typedef struct tagWINDOWPLACEMENT {
    UINT length;
    UINT flags;   /* WPF_ */
    UINT showCmd; /* SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, ... */
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition; /* screen coordinates for top-level windows, parent client coordinates for children */
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
    RECT rgrc[3];
    PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagSTYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

/* hdc is a null handle until a drawing backend exists. */
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagCWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
} CWPSTRUCT, *PCWPSTRUCT, *LPCWPSTRUCT;

typedef struct tagCWPRETSTRUCT {
    LRESULT lResult;
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
} CWPRETSTRUCT, *PCWPRETSTRUCT, *LPCWPRETSTRUCT;

typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagCOPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

typedef struct tagCLIENTCREATESTRUCT {
    HANDLE hWindowMenu;
    UINT idFirstChild;
} CLIENTCREATESTRUCT, *LPCLIENTCREATESTRUCT;

typedef struct tagMDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HANDLE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
} MDICREATESTRUCT, *LPMDICREATESTRUCT;

/* ---- Window messages -------------------------------------------------- */

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define ENDSESSION_LOGOFF 0x80000000 /* lParam of WM_QUERYENDSESSION and WM_ENDSESSION: the user logs out */
#define WM_SHOWWINDOW 0x0018
#define WM_WININICHANGE 0x001A
#define WM_SETTINGCHANGE WM_WININICHANGE
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_SETHOTKEY 0x0032
#define WM_GETHOTKEY 0x0033
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_COMPACTING 0x0041
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_COPYDATA 0x004A
#define WM_CANCELJOURNAL 0x004B
#define WM_NOTIFY 0x004E
#define WM_INPUTLANGCHANGEREQUEST 0x0050
#define WM_INPUTLANGCHANGE 0x0051
#define WM_TCARD 0x0052
#define WM_HELP 0x0053
#define WM_USERCHANGED 0x0054
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_SYNCPAINT 0x0088
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MENURBUTTONUP 0x0122
#define WM_UNINITMENUPOPUP 0x0125
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_NEXTMENU 0x0213
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_DROPFILES 0x0233
#define WM_MDIREFRESHMENU 0x0234
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_PAINTCLIPBOARD 0x0309
#define WM_VSCROLLCLIPBOARD 0x030A
#define WM_SIZECLIPBOARD 0x030B
#define WM_ASKCBFORMATNAME 0x030C
#define WM_CHANGECBCHAIN 0x030D
#define WM_HSCROLLCLIPBOARD 0x030E
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_HOTKEY 0x0312
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_USER 0x0400
#define WM_APP 0x8000

/* WM_ACTIVATE */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

/* WM_SIZE */
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

/* WM_SHOWWINDOW lParam */
#define SW_PARENTCLOSING 1
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4

/* WM_SYSCOMMAND */
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150
#define SC_DEFAULT 0xF160
#define SC_CONTEXTHELP 0xF180
#define SC_ICON SC_MINIMIZE
#define SC_ZOOM SC_MAXIMIZE

/* WM_NCHITTEST results */
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define HTHELP 21

/* WM_MOUSEACTIVATE results */
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

/* ---- Styles ----------------------------------------------------------- */

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_MDICHILD 0x00000040u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_RIGHT 0x00001000u
#define WS_EX_LEFT 0x00000000u
#define WS_EX_RTLREADING 0x00002000u
#define WS_EX_LTRREADING 0x00000000u
#define WS_EX_LEFTSCROLLBAR 0x00004000u
#define WS_EX_RIGHTSCROLLBAR 0x00000000u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_LAYERED 0x00080000u
#define WS_EX_NOACTIVATE 0x08000000u
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

/* Class styles */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT ((int)0x80000000)

/* Special window handles */
#define HWND_DESKTOP ((HWND)0)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
#define HWND_MESSAGE ((HWND)(intptr_t)-3)
#define HWND_BROADCAST ((HWND)0xffff)

/* ShowWindow */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11
#define SW_MAX 11

/* SetWindowPos */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

/* WINDOWPLACEMENT.flags */
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002
#define WPF_ASYNCWINDOWPLACEMENT 0x0004

/* Get/SetWindowLong(Ptr) indices */
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

/* Get/SetClassLong(Ptr) indices */
#define GCL_MENUNAME (-8)
#define GCL_HBRBACKGROUND (-10)
#define GCL_HCURSOR (-12)
#define GCL_HICON (-14)
#define GCL_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCL_HICONSM (-34)
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCLP_WNDPROC (-24)
#define GCLP_HICONSM (-34)

/* GetWindow */
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

/* GetAncestor */
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

/* ---- System metrics and parameters ----------------------------------- */

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_DBCSENABLED 42
#define SM_CMOUSEBUTTONS 43
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_SECURE 44
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXMINSPACING 47
#define SM_CYMINSPACING 48
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_ARRANGE 56
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_NETWORK 63
#define SM_CLEANBOOT 67
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_SHOWSOUNDS 70
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_SLOWMACHINE 73
#define SM_MIDEASTENABLED 74
#define SM_MOUSEWHEELPRESENT 75
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
#define SM_REMOTESESSION 0x1000

#define SPI_GETWORKAREA 0x0030
#define SPI_SETWORKAREA 0x002F

/* GetSysColor */
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

/* ---- Keys and mouse --------------------------------------------------- */

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
/* '0'..'9' and 'A'..'Z' are their own virtual keys. */
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

/* Key message lParam bits */
#define KF_EXTENDED 0x0100
#define KF_ALTDOWN 0x2000
#define KF_REPEAT 0x4000
#define KF_UP 0x8000

/* Mouse message wParam */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

/* Cursors and icons (LoadCursor / LoadIcon with a null instance) */
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

/* ---- Queues, messages, hooks ----------------------------------------- */

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)

#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008

#define ISMEX_NOSEND 0x00000000
#define ISMEX_SEND 0x00000001
#define ISMEX_NOTIFY 0x00000002
#define ISMEX_CALLBACK 0x00000004
#define ISMEX_REPLIED 0x00000008

/* Codes a message loop hands to CallMsgFilter: whose loop it is. */
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_USER 4096

#define WH_MSGFILTER (-1)
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7
#define WH_DEBUG 9
#define WH_SHELL 10
#define WH_FOREGROUNDIDLE 11
#define WH_CALLWNDPROCRET 12
#define WH_KEYBOARD_LL 13
#define WH_MOUSE_LL 14

#define HC_ACTION 0
#define HC_GETNEXT 1
#define HC_SKIP 2
#define HC_NOREMOVE 3
#define HC_NOREM HC_NOREMOVE

#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

/* RedrawWindow */
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

#define ERROR_INVALID_INDEX 1413L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L

/* ---- Classes ---------------------------------------------------------- */

/* Class names compare without regard to case.  A class is found by name
   for the instance given, then among CS_GLOBALCLASS classes, then among
   the classes of any instance.  The atom returned can stand for the name
   (MAKEINTATOM) wherever a class name is taken. */
VT_EXPORT ATOM RegisterClass(const WNDCLASS* wc);
VT_EXPORT ATOM RegisterClassEx(const WNDCLASSEX* wc);
VT_EXPORT BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
VT_EXPORT BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc);
VT_EXPORT BOOL GetClassInfoEx(HINSTANCE instance, LPCSTR className, LPWNDCLASSEX wc);
VT_EXPORT int GetClassName(HWND hwnd, LPSTR buffer, int maxCount);
VT_EXPORT DWORD GetClassLong(HWND hwnd, int index);
VT_EXPORT DWORD SetClassLong(HWND hwnd, int index, LONG value);
VT_EXPORT ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
VT_EXPORT ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

/* ---- Windows ---------------------------------------------------------- */

VT_EXPORT HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindow(className, windowName, style, x, y, width, height, parent, menu, instance, param)                 \
    CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param)
/* Children are destroyed with their parent: WM_DESTROY goes to the parent
   first and then down the tree, WM_NCDESTROY to the children first.  Owned
   top-level windows are destroyed before their owner. */
VT_EXPORT BOOL DestroyWindow(HWND hwnd);
VT_EXPORT BOOL IsWindow(HWND hwnd);
VT_EXPORT LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VT_EXPORT LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

VT_EXPORT LONG GetWindowLong(HWND hwnd, int index);
VT_EXPORT LONG SetWindowLong(HWND hwnd, int index, LONG value);
VT_EXPORT LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
VT_EXPORT LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
VT_EXPORT WORD GetWindowWord(HWND hwnd, int index);
VT_EXPORT WORD SetWindowWord(HWND hwnd, int index, WORD value);

/* Property names compare without regard to case; MAKEINTATOM names work. */
VT_EXPORT BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
VT_EXPORT HANDLE GetProp(HWND hwnd, LPCSTR name);
VT_EXPORT HANDLE RemoveProp(HWND hwnd, LPCSTR name);
/* Result: the last value the callback returned, -1 when there were none. */
VT_EXPORT int EnumProps(HWND hwnd, PROPENUMPROC proc);

VT_EXPORT HWND GetParent(HWND hwnd);
VT_EXPORT HWND SetParent(HWND child, HWND newParent);
VT_EXPORT HWND GetWindow(HWND hwnd, UINT cmd);
#define GetNextWindow(hwnd, cmd) GetWindow(hwnd, cmd)
VT_EXPORT HWND GetAncestor(HWND hwnd, UINT flags);
VT_EXPORT HWND GetTopWindow(HWND hwnd);
VT_EXPORT BOOL IsChild(HWND parent, HWND hwnd);
VT_EXPORT BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
VT_EXPORT BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
VT_EXPORT BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
/* The desktop's request to end the session (the user logs out or the
 * machine shuts down), as the display backend receives it from the session
 * manager: WM_QUERYENDSESSION (lParam ENDSESSION_LOGOFF) to each top-level
 * window of the calling thread in turn until one answers 0, then
 * WM_ENDSESSION to each window asked, wParam TRUE when the session may end
 * and FALSE when a window refused.  Answers whether the session may end. */
VT_EXPORT BOOL vtsysQueryEndSession(void);
VT_EXPORT HWND GetDesktopWindow(void);
VT_EXPORT HWND GetLastActivePopup(HWND hwnd);
VT_EXPORT int GetDlgCtrlID(HWND hwnd);

VT_EXPORT BOOL SetWindowText(HWND hwnd, LPCSTR text);
VT_EXPORT int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);
VT_EXPORT int GetWindowTextLength(HWND hwnd);

VT_EXPORT BOOL EnableWindow(HWND hwnd, BOOL enable);
VT_EXPORT BOOL IsWindowEnabled(HWND hwnd);
VT_EXPORT BOOL ShowWindow(HWND hwnd, int cmdShow);
VT_EXPORT BOOL IsWindowVisible(HWND hwnd);
VT_EXPORT BOOL IsIconic(HWND hwnd);
VT_EXPORT BOOL IsZoomed(HWND hwnd);
VT_EXPORT BOOL IsWindowUnicode(HWND hwnd);

VT_EXPORT BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
VT_EXPORT BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
VT_EXPORT BOOL BringWindowToTop(HWND hwnd);
VT_EXPORT BOOL GetWindowRect(HWND hwnd, LPRECT rect);
VT_EXPORT BOOL GetClientRect(HWND hwnd, LPRECT rect);
VT_EXPORT BOOL ClientToScreen(HWND hwnd, LPPOINT point);
VT_EXPORT BOOL ScreenToClient(HWND hwnd, LPPOINT point);
/* Result: MAKELONG(horizontal offset, vertical offset) added to each point. */
VT_EXPORT int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
VT_EXPORT HWND WindowFromPoint(POINT point);
VT_EXPORT HWND ChildWindowFromPoint(HWND parent, POINT point);
VT_EXPORT BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
VT_EXPORT BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
VT_EXPORT BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
VT_EXPORT BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

/* Painting goes through the presentation backend.  Without a display the
   update region is a rectangle; WM_PAINT is generated by the message loop
   for visible windows with a non-empty update region, and a procedure that
   does not validate is not asked again until the next invalidation. */
VT_EXPORT BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
VT_EXPORT BOOL ValidateRect(HWND hwnd, const RECT* rect);
VT_EXPORT BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
VT_EXPORT BOOL UpdateWindow(HWND hwnd);
VT_EXPORT BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
VT_EXPORT HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
VT_EXPORT BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
VT_EXPORT BOOL LockWindowUpdate(HWND hwnd);
/* Device contexts of windows come from the backend; null without a display. */
VT_EXPORT HDC GetDC(HWND hwnd);
VT_EXPORT HDC GetWindowDC(HWND hwnd);
VT_EXPORT int ReleaseDC(HWND hwnd, HDC hdc);

VT_EXPORT int GetSystemMetrics(int index);
VT_EXPORT BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
VT_EXPORT DWORD GetSysColor(int index);

/* ---- Messages --------------------------------------------------------- */

VT_EXPORT LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* Non-zero on success (result in *result); 0 on timeout, for a dead window
   or when the receiver's process is gone. */
VT_EXPORT LRESULT SendMessageTimeout(
    HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs, PDWORD_PTR result);
VT_EXPORT BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VT_EXPORT BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VT_EXPORT BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
VT_EXPORT void PostQuitMessage(int exitCode);
/* 0 for WM_QUIT, -1 for an invalid window filter, non-zero otherwise.
   When the queue is empty the idle handler (vtsysSetIdleHandler) runs
   before the thread waits. */
VT_EXPORT BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
VT_EXPORT BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
VT_EXPORT BOOL TranslateMessage(const MSG* msg);
VT_EXPORT LRESULT DispatchMessage(const MSG* msg);
VT_EXPORT BOOL WaitMessage(void);
VT_EXPORT LONG GetMessageTime(void);
VT_EXPORT DWORD GetMessagePos(void);
VT_EXPORT BOOL InSendMessage(void);
VT_EXPORT DWORD InSendMessageEx(LPVOID reserved);
/* The process id of the other process whose message (sent or posted) the
 * calling thread is handling now; 0 for messages of this process.  Window
 * procedures use it to refuse messages that carry addresses or code
 * meant only for callers inside the process. */
VT_EXPORT DWORD vtsysMessageSenderProcess(void);
VT_EXPORT BOOL ReplyMessage(LRESULT result);
/* HIWORD: kinds of messages in the queue; LOWORD: kinds added since the last call. */
VT_EXPORT DWORD GetQueueStatus(UINT flags);
VT_EXPORT BOOL GetInputState(void);
/* Ids from 0xC000, the same for the same name (compared without regard to case). */
VT_EXPORT UINT RegisterWindowMessage(LPCSTR name);

/* ---- Timers, clock, threads ------------------------------------------ */

/* With a window: the timer is (window, id) and the result is id.  Without a
   window: a new id is made (or id's timer of this thread replaced) and
   WM_TIMER goes to the thread with hwnd null.  A WM_TIMER whose lParam
   holds a TIMERPROC is dispatched to that procedure. */
VT_EXPORT UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
VT_EXPORT BOOL KillTimer(HWND hwnd, UINT_PTR id);
VT_EXPORT DWORD GetTickCount(void);
/* With the harness's manual clock, Sleep advances that clock instead of waiting. */
VT_EXPORT void Sleep(DWORD milliseconds);
VT_EXPORT UINT GetDoubleClickTime(void);
VT_EXPORT DWORD GetCurrentThreadId(void);
VT_EXPORT DWORD GetCurrentProcessId(void);
VT_EXPORT DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

/* Thread hooks.  threadId 0 means every thread of this process (hooks do
   not reach into other processes).  WH_KEYBOARD runs when a key message
   (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP) is taken from the
   queue, with (HC_ACTION, virtual key, key lParam); a non-zero result
   discards the message.  WH_CALLWNDPROC runs before a sent message reaches
   the window procedure, with (HC_ACTION, sent-by-this-thread flag,
   CWPSTRUCT*).  WH_GETMESSAGE runs when GetMessage or PeekMessage returns a
   message, with (HC_ACTION, PM_ flags, MSG*).  WH_MSGFILTER runs when a
   message loop of its own (a modal loop, a wait of the macro debugger)
   calls CallMsgFilter with a message it took from the queue, with (the
   loop's MSGF_ code, 0, MSG*); a non-zero result means the hook dealt with
   the message and the loop neither translates nor dispatches it.  Other
   kinds are accepted and never called. */
VT_EXPORT HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
VT_EXPORT BOOL UnhookWindowsHookEx(HHOOK hook);
VT_EXPORT LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
/* Offers the message to the WH_MSGFILTER hooks of the calling thread;
   TRUE when one of them dealt with it. */
VT_EXPORT BOOL CallMsgFilter(MSG* msg, int code);

/* ---- Focus, activation, capture, input state ------------------------- */

VT_EXPORT HWND SetFocus(HWND hwnd);
VT_EXPORT HWND GetFocus(void);
VT_EXPORT HWND SetActiveWindow(HWND hwnd);
VT_EXPORT HWND GetActiveWindow(void);
VT_EXPORT BOOL SetForegroundWindow(HWND hwnd);
VT_EXPORT HWND GetForegroundWindow(void);
VT_EXPORT HWND SetCapture(HWND hwnd);
VT_EXPORT BOOL ReleaseCapture(void);
VT_EXPORT HWND GetCapture(void);
/* High bit: the key is down; low bit (GetKeyState): toggled. */
VT_EXPORT SHORT GetKeyState(int virtualKey);
VT_EXPORT SHORT GetAsyncKeyState(int virtualKey);
VT_EXPORT BOOL GetKeyboardState(PBYTE state);

VT_EXPORT HCURSOR SetCursor(HCURSOR cursor);
VT_EXPORT HCURSOR GetCursor(void);
VT_EXPORT HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
VT_EXPORT HICON LoadIcon(HINSTANCE instance, LPCSTR name);
/* A module's cursor picture, drawn on the screen for the cursor that
 * LoadCursor(module, name) gives.  `rows` holds `height` strings of `width`
 * characters: '#' black, 'o' white, any other character transparent; the
 * hot spot is (hotX, hotY).  Sizes from 1 to 64; FALSE (nothing kept) for
 * a picture that breaks these rules and for the system's own cursors (a
 * null module with a numeric name).  The picture is copied; a cursor keeps
 * its first picture (the same one again is TRUE, another one FALSE). */
struct VtCursorImage {
    int width;
    int height;
    int hotX;
    int hotY;
    const char* const* rows;
};
VT_EXPORT BOOL vtsysRegisterCursorImage(HINSTANCE module, LPCSTR name, const struct VtCursorImage* image);
/* The picture registered for a cursor; null for the system's cursors and
 * cursors without one. */
VT_EXPORT const struct VtCursorImage* vtsysCursorImage(HCURSOR cursor);
/* LoadImage: type IMAGE_BITMAP, IMAGE_ICON or IMAGE_CURSOR (vtsys/winctrl.h).
 * A bitmap comes from a .bmp file (LR_LOADFROMFILE, name is the path) or
 * from a module that exports "VtBitmapResource" (name, &size) -> the bytes
 * of a bitmap file.  Uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel are
 * read; cx and cy (0: the bitmap's own) stretch it; LR_CREATEDIBSECTION
 * gives a DIB section, otherwise a bitmap of the screen's format.  Icons and
 * cursors are handles as LoadIcon / LoadCursor give them; from a file only
 * when the file can be read.  Null when the image cannot be loaded. */
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_LOADTRANSPARENT 0x0020
#define LR_DEFAULTSIZE 0x0040
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000
VT_EXPORT HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
VT_EXPORT BOOL DestroyCursor(HCURSOR cursor);
VT_EXPORT BOOL DestroyIcon(HICON icon);
VT_EXPORT int ShowCursor(BOOL show);
VT_EXPORT BOOL GetCursorPos(LPPOINT point);
VT_EXPORT BOOL SetCursorPos(int x, int y);
VT_EXPORT BOOL ClipCursor(const RECT* rect);

/* ---- Menus (storage only; menu content lives with the menu functions) - */

VT_EXPORT BOOL SetMenu(HWND hwnd, HMENU menu);
VT_EXPORT HMENU GetMenu(HWND hwnd);
VT_EXPORT BOOL DrawMenuBar(HWND hwnd);

/* ---- Search and feedback --------------------------------------------- */

/* Top-level windows by class and title (either may be null; both compare
   without regard to case): this process's windows first, then those that
   other processes of the session have published. */
VT_EXPORT HWND FindWindow(LPCSTR className, LPCSTR windowName);
VT_EXPORT HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
VT_EXPORT BOOL MessageBeep(UINT type);
VT_EXPORT BOOL FlashWindow(HWND hwnd, BOOL invert);

/* ---- Rectangles ------------------------------------------------------- */

VT_EXPORT BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
VT_EXPORT BOOL SetRectEmpty(LPRECT rect);
VT_EXPORT BOOL CopyRect(LPRECT dst, const RECT* src);
VT_EXPORT BOOL InflateRect(LPRECT rect, int dx, int dy);
VT_EXPORT BOOL OffsetRect(LPRECT rect, int dx, int dy);
VT_EXPORT BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
VT_EXPORT BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
VT_EXPORT BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
VT_EXPORT BOOL IsRectEmpty(const RECT* rect);
VT_EXPORT BOOL EqualRect(const RECT* a, const RECT* b);
VT_EXPORT BOOL PtInRect(const RECT* rect, POINT point);

/* ---- Idle processing -------------------------------------------------- */

/* The application framework's idle processing.  When GetMessage finds the
   calling thread's queue empty it calls the handler with count 0, 1, 2, ...
   while the handler returns TRUE and no message has arrived, then waits.
   The handler runs again only after a message has been retrieved.  Null
   removes it.  One handler per process. */
typedef BOOL (*VTSYS_IDLEPROC)(LONG count);
VT_EXPORT void vtsysSetIdleHandler(VTSYS_IDLEPROC handler);

/* ---- Owner-drawn controls --------------------------------------------- */

/* An owner-drawn control (BS_OWNERDRAW, LBS_OWNERDRAWFIXED,
   CBS_OWNERDRAWFIXED, ...) asks its parent to draw each of its items with
   WM_DRAWITEM (wParam the control id, lParam a DRAWITEMSTRUCT*) and, when
   it is created, to give the height of its items with WM_MEASUREITEM
   (wParam the control id, lParam a MEASUREITEMSTRUCT* that holds the
   default height; the parent may change itemHeight).  A combo box asks
   twice: itemID (UINT)-1 for its selection field, 0 for its list entries.
   The parent answers TRUE when it drew or measured. */
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5

/* itemAction: what to draw. */
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

/* itemState: the state the item is drawn in. */
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_HOTLIGHT 0x0040
#define ODS_INACTIVE 0x0080
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200
#define ODS_COMBOBOXEDIT 0x1000 /* the selection field of a combo box */

/* itemID is (UINT)-1 for the empty selection field of a combo box and for
   an empty list box that has the focus; hDC draws on the control (or on the
   dropped list of a combo box) and is clipped to nothing beyond it; rcItem
   is in the coordinates of that context; itemData is the item's data (0
   for item -1). */
typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

typedef struct tagDELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
} DELETEITEMSTRUCT, *PDELETEITEMSTRUCT, *LPDELETEITEMSTRUCT;

typedef struct tagCOMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
} COMPAREITEMSTRUCT, *PCOMPAREITEMSTRUCT, *LPCOMPAREITEMSTRUCT;

#endif /* VTSYS_WINUSER_H */
