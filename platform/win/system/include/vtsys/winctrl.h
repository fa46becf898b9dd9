/*
 * Dialogs, standard controls, message boxes and menus.
 *
 * The standard controls are window classes with window procedures, built on
 * the window core (vtsys/winuser.h) the way the system's own controls are:
 * "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" and the
 * dialog class "#32770".  Notifications reach the parent as WM_COMMAND with
 * MAKEWPARAM(control id, code) and the control's window in lParam.
 *
 * There are no resource files: a dialog is described by a VtDlgTemplate
 * defined in code and registered for the module that owns it, so that
 * DialogBox(hInstance, "DLG_NAME" or MAKEINTRESOURCE(id), ...) finds it.
 *
 * Dialog units: a horizontal dialog unit is 1/4 and a vertical one 1/8 of
 * the dialog base units, which are fixed at 6 x 13 pixels (the size of the
 * classic 8-point dialog font), whatever font the template names.
 */
#ifndef VTSYS_WINCTRL_H
#define VTSYS_WINCTRL_H

#include "vtsys/wintypes.h"
#include "vtsys/winuser.h"

/* The messages of dialogs and controls are those of vtsys/winuser.h. */

/* ---- Dialog box command ids ---- */
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#define IDC_STATIC (-1)

/* ---- Dialog styles ---- */
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

/* Extra window bytes of the dialog class and their offsets
 * (GetWindowLongPtr / SetWindowLongPtr). */
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + (int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(LONG_PTR))
/* The 32-bit names, kept for code written against them: same slots. */
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER
#define DLGWINDOWEXTRA 30

/* Dialog manager messages. */
#define DM_GETDEFID 0x0400
#define DM_SETDEFID 0x0401
#define DM_REPOSITION 0x0402
#define DC_HASDEFID 0x534B

/* WM_GETDLGCODE answers. */
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* The class name of dialogs. */
#define WC_DIALOG "#32770"
/* A multi-line edit control for program text: the EDIT messages, with Tab
 * and Return going into the text; the screen shows line numbers. */
#define WC_CODEEDIT "CODEEDIT"
/* The screen tells the control how it shows the text, so that clicks and
 * scrolling fall on the right character: wParam MAKEWPARAM(character width,
 * line height) in pixels, lParam the x of the text's first column.  Until
 * then 8 x 16 and 0 are taken. */
#define CEM_SETCELLSIZE (WM_USER + 0x7C0)
/* Marks of a line (wParam: 0-based line) that the screen shows in the
 * margin: CEM_SETLINEMARK sets the bits of lParam's low word to its high
 * word (MAKELPARAM(mask, bits)); CEM_GETLINEMARK answers the line's bits;
 * CEM_CLEARMARKS clears the bits of wParam on every line. */
#define CEM_SETLINEMARK (WM_USER + 0x7C1)
#define CEM_GETLINEMARK (WM_USER + 0x7C2)
#define CEM_CLEARMARKS (WM_USER + 0x7C3)
#define CEMARK_BREAKPOINT 0x1 /* a breakpoint: a red dot */
#define CEMARK_RUNNING 0x2    /* the statement a stopped macro runs next: marked in yellow */
/* Columns of a tab (wParam, 1 to 8; 4 until set); CEM_GETTABWIDTH answers it. */
#define CEM_SETTABWIDTH (WM_USER + 0x7C4)
#define CEM_GETTABWIDTH (WM_USER + 0x7C5)

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

/* One control of a dialog template.  Coordinates are dialog units.
 * className: "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"
 * or any registered class (for example "KSEDITWCLASS32").  WS_CHILD and
 * WS_VISIBLE-less items are created as given; WS_CHILD is always added. */
struct VtDlgItem {
    int id;
    const char* className;
    const char* text;
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy;
};

/* A dialog defined in code.  `name` (for example "DLG_TIMESELECT") and `id`
 * (for MAKEINTRESOURCE(id)) are the two ways a module asks for it; either may
 * be null / 0.  fontName and pointSize are kept for a display backend. */
struct VtDlgTemplate {
    const char* name;
    int id;
    const char* caption;
    DWORD style;
    int x, y, cx, cy;
    const VtDlgItem* items;
    int itemCount;
    const char* fontName;
    int pointSize;
};

/* Registers a template for `module` (null: for every module of the
 * process).  The template and its items must outlive their use; registering
 * the same name/id again for the same module replaces the earlier one. */
VT_EXPORT void vtsysRegisterDialogTemplate(HINSTANCE module, const struct VtDlgTemplate* tmpl);
/* Forgets every template registered for `module` (at module unload). */
VT_EXPORT void vtsysUnregisterDialogTemplates(HINSTANCE module);
/* The template DialogBox would use, or null. */
VT_EXPORT const struct VtDlgTemplate* vtsysFindDialogTemplate(HINSTANCE module, LPCSTR name);

VT_EXPORT INT_PTR DialogBox(HINSTANCE hInstance, LPCSTR templateName, HWND owner, DLGPROC proc);
VT_EXPORT INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
VT_EXPORT INT_PTR DialogBoxIndirect(HINSTANCE hInstance, const struct VtDlgTemplate* tmpl, HWND owner, DLGPROC proc);
VT_EXPORT INT_PTR DialogBoxIndirectParam(
    HINSTANCE hInstance, const struct VtDlgTemplate* tmpl, HWND owner, DLGPROC proc, LPARAM initParam);
VT_EXPORT HWND CreateDialog(HINSTANCE hInstance, LPCSTR templateName, HWND owner, DLGPROC proc);
VT_EXPORT HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
VT_EXPORT HWND CreateDialogIndirect(HINSTANCE hInstance, const struct VtDlgTemplate* tmpl, HWND owner, DLGPROC proc);
VT_EXPORT HWND CreateDialogIndirectParam(
    HINSTANCE hInstance, const struct VtDlgTemplate* tmpl, HWND owner, DLGPROC proc, LPARAM initParam);
VT_EXPORT BOOL EndDialog(HWND dialog, INT_PTR result);
VT_EXPORT LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
VT_EXPORT BOOL IsDialogMessage(HWND dialog, LPMSG msg);

VT_EXPORT HWND GetDlgItem(HWND dialog, int id);
VT_EXPORT BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
VT_EXPORT UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
VT_EXPORT BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
VT_EXPORT UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
VT_EXPORT BOOL CheckDlgButton(HWND dialog, int id, UINT check);
VT_EXPORT UINT IsDlgButtonChecked(HWND dialog, int id);
VT_EXPORT BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
VT_EXPORT LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
VT_EXPORT HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
VT_EXPORT HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
VT_EXPORT BOOL MapDialogRect(HWND dialog, LPRECT rect);
VT_EXPORT LONG GetDialogBaseUnits(void);

/* Directory listings into list and combo boxes.  pathSpec is a folder, a
 * pattern or both (a folder followed by a pattern such as "*.tif"); when staticId is not 0
 * that static control receives the folder.  Returns nonzero on success. */
#define DDL_READWRITE 0x0000
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_POSTMSGS 0x2000
#define DDL_DRIVES 0x4000
#define DDL_EXCLUSIVE 0x8000
VT_EXPORT int DlgDirList(HWND dialog, LPSTR pathSpec, int listBoxId, int staticId, UINT fileType);
VT_EXPORT int DlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboBoxId, int staticId, UINT fileType);
VT_EXPORT BOOL DlgDirSelectEx(HWND dialog, LPSTR buffer, int size, int listBoxId);
VT_EXPORT BOOL DlgDirSelectComboBoxEx(HWND dialog, LPSTR buffer, int size, int comboBoxId);

/* ---- Message boxes ---- */
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_USERICON 0x00000080L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_RTLREADING 0x00100000L
#define MB_SERVICE_NOTIFICATION 0x00200000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#define MB_MODEMASK 0x00003000L
#define MB_MISCMASK 0x0000C000L

/* Without a display the answer comes from the test harness (see
 * vtsys/harness.h); the default is the default button. */
VT_EXPORT int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
VT_EXPORT int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD languageId);

/* ---- Buttons ---- */
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_PUSHBOX 0x0000000AL
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_RIGHTBUTTON BS_LEFTTEXT
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_PUSHED BN_HILITE
#define BN_UNPUSHED BN_UNHILITE
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

/* ---- Edit controls ---- */
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_SETHANDLE 0x00BC
#define EM_GETHANDLE 0x00BD
#define EM_GETTHUMB 0x00BE
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_FMTLINES 0x00C8
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETTABSTOPS 0x00CB
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_SETWORDBREAKPROC 0x00D0
#define EM_GETWORDBREAKPROC 0x00D1
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_SETMARGINS 0x00D3
#define EM_GETMARGINS 0x00D4
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

/* ---- Static controls ---- */
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_USERITEM 0x0000000AL
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ENHMETAFILE 0x0000000FL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_RIGHTJUST 0x00000400L
#define SS_REALSIZEIMAGE 0x00000800L
#define SS_SUNKEN 0x00001000L
#define SS_ENDELLIPSIS 0x00004000L
#define SS_PATHELLIPSIS 0x00008000L
#define SS_WORDELLIPSIS 0x0000C000L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define IMAGE_ENHMETAFILE 3

/* ---- List boxes ---- */
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NODATA 0x2000L
#define LBS_NOSEL 0x4000L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | 0x00200000L /* WS_VSCROLL */ | 0x00800000L /* WS_BORDER */)

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_DIR 0x018D
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTABSTOPS 0x0192
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETCOLUMNWIDTH 0x0195
#define LB_ADDFILE 0x0196
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SELITEMRANGE 0x019B
#define LB_SETANCHORINDEX 0x019C
#define LB_GETANCHORINDEX 0x019D
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_SETLOCALE 0x01A5
#define LB_GETLOCALE 0x01A6
#define LB_SETCOUNT 0x01A7
#define LB_INITSTORAGE 0x01A8
#define LB_ITEMFROMPOINT 0x01A9

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

/* ---- Combo boxes ---- */
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_SETLOCALE 0x0159
#define CB_GETLOCALE 0x015A
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_GETHORIZONTALEXTENT 0x015D
#define CB_SETHORIZONTALEXTENT 0x015E
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160
#define CB_INITSTORAGE 0x0161

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

/* ---- Scroll bars (controls and the scroll bars of windows) ---- */
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBS_TOPALIGN 0x0002L
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002L
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L
#define SBS_SIZEGRIP 0x0010L

#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT

typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

/* nBar: SB_HORZ / SB_VERT for a window's own scroll bars (their state is
 * kept per window), SB_CTL for a scroll bar control. */
VT_EXPORT int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO info, BOOL redraw);
VT_EXPORT BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO info);
VT_EXPORT int SetScrollPos(HWND hwnd, int nBar, int pos, BOOL redraw);
VT_EXPORT int GetScrollPos(HWND hwnd, int nBar);
VT_EXPORT BOOL SetScrollRange(HWND hwnd, int nBar, int minPos, int maxPos, BOOL redraw);
VT_EXPORT BOOL GetScrollRange(HWND hwnd, int nBar, LPINT minPos, LPINT maxPos);
VT_EXPORT BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
VT_EXPORT BOOL EnableScrollBar(HWND hwnd, UINT sbFlags, UINT arrows);
/* Where a scroll bar's code moves the position pos: a line (1) or a page
 * back or forward, to thumb for SB_THUMBTRACK and SB_THUMBPOSITION and,
 * when ends is nonzero, to first or last for SB_TOP and SB_BOTTOM; the
 * result kept within first..last.  FALSE, *out untouched, for any other
 * code. */
VT_EXPORT BOOL vtsysScrollTarget(int code, int pos, int page, int thumb, int first, int last, BOOL ends, int* out);

#define OBJID_VSCROLL ((LONG)0xFFFFFFFB)
#define OBJID_HSCROLL ((LONG)0xFFFFFFFA)
#define OBJID_CLIENT ((LONG)0xFFFFFFFC)
#define STATE_SYSTEM_UNAVAILABLE 0x00000001
#define STATE_SYSTEM_INVISIBLE 0x00008000
#define CCHILDREN_SCROLLBAR 5

typedef struct tagSCROLLBARINFO {
    DWORD cbSize;
    RECT rcScrollBar;
    int dxyLineButton;
    int xyThumbTop;
    int xyThumbBottom;
    int reserved;
    DWORD rgstate[CCHILDREN_SCROLLBAR + 1];
} SCROLLBARINFO, *PSCROLLBARINFO, *LPSCROLLBARINFO;

/* The state of a window's own scroll bar (OBJID_HSCROLL / OBJID_VSCROLL) or
 * of a scroll bar control (OBJID_CLIENT): rgstate[0] carries
 * STATE_SYSTEM_UNAVAILABLE when both arrows are disabled and
 * STATE_SYSTEM_INVISIBLE when the bar is hidden. */
VT_EXPORT BOOL GetScrollBarInfo(HWND hwnd, LONG idObject, PSCROLLBARINFO psbi);

/* ---- Owner-drawn list and combo boxes ---- */

/* LBS_OWNERDRAWFIXED list boxes and CBS_OWNERDRAWFIXED combo boxes ask
 * their parent for the height of their items (WM_MEASUREITEM) when they
 * are created and for every picture of an item (WM_DRAWITEM, see
 * vtsys/winuser.h); without LBS_HASSTRINGS / CBS_HASSTRINGS an item is its
 * item data.  LB_SETITEMHEIGHT and CB_SETITEMHEIGHT (wParam -1 the
 * selection field, 0 the list entries) change the heights later.
 *
 * The selection field of an owner-drawn drop-down list is the client
 * area less an edge of SM_CXEDGE all round and the drop button,
 * SM_CXVSCROLL wide, at the right; the screen draws frame and button.  The
 * window of a drop-down combo box is as high as its field: the height it
 * is created or sized with is that of the field and its dropped list.
 *
 * CB_VTDRAWLISTITEM is how the screen shows the dropped list of an
 * owner-drawn combo box: wParam an entry, lParam a VTDRAWLISTITEM.  The
 * combo box has its parent draw the entry (WM_DRAWITEM with ODA_DRAWENTIRE,
 * ODS_SELECTED when `selected`, rcItem 0, 0, width, height) on a context of
 * that size and copies the picture to `pixels` (width x height values
 * 0x00RRGGBB, rows top down).  Answers TRUE, CB_ERR for a bad entry or
 * size. */
#define CB_VTDRAWLISTITEM (WM_USER + 0x7D1)
typedef struct tagVTDRAWLISTITEM {
    int width;
    int height;
    BOOL selected;
    DWORD* pixels;
} VTDRAWLISTITEM;

/* ---- Up-down (spin) controls ---- */

/* A pair of arrow buttons that step a position within a range.  Its
 * buddy is a window beside it (usually an edit): with UDS_AUTOBUDDY the
 * sibling created just before it (the previous item of a dialog
 * template), else the window UDM_SETBUDDY names.  A click on an arrow (or
 * an arrow key in the buddy with UDS_ARROWKEYS) sends UDN_DELTAPOS
 * (WM_NOTIFY with an NMUPDOWN; a non-zero answer keeps the position), then
 * moves the position and sends WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with
 * MAKEWPARAM(SB_THUMBPOSITION, position) and the control in lParam; the
 * release of the button sends SB_ENDSCROLL.  The up (right) arrow moves
 * towards the maximum, which may lie below the minimum: the range is 100
 * to 0 until set. */
#define UPDOWN_CLASS "msctls_updown32"

#define UDS_WRAP 0x0001        /* past one end goes on at the other */
#define UDS_SETBUDDYINT 0x0002 /* the buddy's text is the position */
#define UDS_ALIGNRIGHT 0x0004  /* placed at the buddy's right edge; the buddy gets narrower */
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080 /* no thousands separators in the buddy's text */
#define UDS_HOTTRACK 0x0100

#define UD_MAXVAL 0x7fff
#define UD_MINVAL (-UD_MAXVAL)

/* UDM_SETRANGE: lParam MAKELONG(maximum, minimum), 16-bit values;
 * UDM_GETRANGE answers the same.  UDM_SETRANGE32: wParam minimum, lParam
 * maximum; UDM_GETRANGE32: wParam and lParam point to the minimum and
 * maximum (either may be null).  UDM_SETPOS: lParam's low word (16-bit
 * signed), put within the range; answers the previous position.
 * UDM_GETPOS: with a UDS_SETBUDDYINT buddy the position is first read
 * from the buddy's text; the low word is the position, the high word is
 * non-zero when there is no such buddy or its text is no number within
 * the range (letters, an empty text; the position is then kept).
 * UDM_SETPOS32 / UDM_GETPOS32: the
 * same with 32-bit positions; UDM_GETPOS32's lParam points to a BOOL that
 * receives the error (may be null).  UDM_SETBUDDY: wParam the new buddy
 * (may be null); answers the previous one.  UDM_SETBASE: 10 (signed
 * decimal) or 16 (hexadecimal, "0x" and four digits at least); answers the
 * previous base, 0 for any other value.  UDM_SETACCEL: wParam entries of
 * the UDACCEL table at lParam (seconds held, step), ascending seconds;
 * UDM_GETACCEL copies at most wParam of them to lParam and answers the
 * number of entries. */
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
/* The arrow the mouse holds down, for the screen: 0 none, 1 the up
 * (right) arrow, 2 the down (left) arrow. */
#define UDM_VTGETPRESSED (WM_USER + 0x7D0)

#define UDN_FIRST (0U - 721U)
#define UDN_LAST (0U - 729U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

typedef struct _UDACCEL {
    UINT nSec;
    UINT nInc;
} UDACCEL, *LPUDACCEL;

typedef struct _NM_UPDOWN {
    NMHDR hdr;
    int iPos;   /* the position before the change */
    int iDelta; /* the proposed change */
} NMUPDOWN, *LPNMUPDOWN;

/* Creates an up-down control with range, position and buddy set. */
VT_EXPORT HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE instance,
    HWND buddy, int upper, int lower, int pos);

/* ---- Tab controls ---- */

/* A row of tabs, one per item, above a pane (the display area) where the
 * parent shows the page of the selected tab.  Usable in dialog templates
 * and with CreateWindowEx.
 *
 * Layout (client coordinates): a tab is the width of its text in the
 * control's font (WM_SETFONT; DEFAULT_GUI_FONT until set) and 6 pixels on
 * either side, at least 24 wide; a row is the font's height and 8 pixels
 * high.  Rows start 2 pixels from the top and tabs 2 pixels from the left
 * (the selected tab is drawn that much larger than its item rectangle).
 * With TCS_MULTILINE the tabs wrap into rows when they do not fit in the
 * width less 2 pixels at either end; while there are several rows each is
 * widened to the full width (not with TCS_RAGGEDRIGHT), and the row of the
 * selected tab lies next to the pane, the other rows above it in turn.
 * A single line (the default) that does not fit shows a pair of scroll
 * arrows, SM_CXVSCROLL wide each, at its right end; a click on them
 * scrolls by one tab.  The header is the rows (at least one, also
 * without items) and the 2 pixels above them; the pane is the rest, and
 * the display area the pane less 4 pixels on each side (TCM_ADJUSTRECT).
 *
 * The user's click on a tab other than the selected one, or Left / Right
 * while the control has the focus, sends WM_NOTIFY TCN_SELCHANGING (a
 * non-zero answer keeps the selection), then selects the tab and sends
 * TCN_SELCHANGE.  Keys are first reported as TCN_KEYDOWN.  A click gives
 * the control the focus unless TCS_FOCUSNEVER.  TCM_SETCURSEL selects
 * without notifications.  The first item inserted into an empty control
 * is selected; deleting the selected item leaves none selected. */
#define WC_TABCONTROL "SysTabControl32"

#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEM (TCM_FIRST + 5)
#define TCM_SETITEM (TCM_FIRST + 6)
#define TCM_INSERTITEM (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_REMOVEIMAGE (TCM_FIRST + 42)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_SETMINTABWIDTH (TCM_FIRST + 49)
#define TCM_DESELECTALL (TCM_FIRST + 50)
#define TCM_HIGHLIGHTITEM (TCM_FIRST + 51)
#define TCM_SETEXTENDEDSTYLE (TCM_FIRST + 52)
#define TCM_GETEXTENDEDSTYLE (TCM_FIRST + 53)
#define TCM_GETITEMA TCM_GETITEM
#define TCM_SETITEMA TCM_SETITEM
#define TCM_INSERTITEMA TCM_INSERTITEM
/* For the screen: MAKELONG(first tab shown, whether the scroll arrows
 * show) of a single line that does not fit. */
#define TCM_VTGETSCROLL (WM_USER + 0x7D2)

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

/* TCM_INSERTITEM: wParam the index (past the end: at the end), lParam a
 * TCITEM; answers the new index or -1.  TCM_SETITEM / TCM_GETITEM: wParam
 * the index; TCM_GETITEM copies at most cchTextMax - 1 characters and a
 * terminating zero to pszText.  TRUE / FALSE. */
typedef struct tagTCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEMA, *LPTCITEMA, TCITEM, *LPTCITEM;

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

/* TCM_HITTEST: lParam a TCHITTESTINFO with the point in client
 * coordinates; answers the tab under it or -1, flags set. */
typedef struct tagTCHITTESTINFO {
    POINT pt;
    UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;

#define TCN_FIRST (0U - 550U)
#define TCN_LAST (0U - 580U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
#define TCN_FOCUSCHANGE (TCN_FIRST - 4)

typedef struct tagNMTCKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
} NMTCKEYDOWN;

static inline int TabCtrl_GetItemCount(HWND h)
{
    return (int)SendMessage(h, TCM_GETITEMCOUNT, 0, 0);
}
static inline BOOL TabCtrl_GetItem(HWND h, int i, TCITEM* item)
{
    return (BOOL)SendMessage(h, TCM_GETITEM, (WPARAM)i, (LPARAM)item);
}
static inline BOOL TabCtrl_SetItem(HWND h, int i, TCITEM* item)
{
    return (BOOL)SendMessage(h, TCM_SETITEM, (WPARAM)i, (LPARAM)item);
}
static inline int TabCtrl_InsertItem(HWND h, int i, const TCITEM* item)
{
    return (int)SendMessage(h, TCM_INSERTITEM, (WPARAM)i, (LPARAM)item);
}
static inline BOOL TabCtrl_DeleteItem(HWND h, int i)
{
    return (BOOL)SendMessage(h, TCM_DELETEITEM, (WPARAM)i, 0);
}
static inline BOOL TabCtrl_DeleteAllItems(HWND h)
{
    return (BOOL)SendMessage(h, TCM_DELETEALLITEMS, 0, 0);
}
static inline BOOL TabCtrl_GetItemRect(HWND h, int i, RECT* rc)
{
    return (BOOL)SendMessage(h, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)rc);
}
static inline int TabCtrl_GetCurSel(HWND h)
{
    return (int)SendMessage(h, TCM_GETCURSEL, 0, 0);
}
static inline int TabCtrl_SetCurSel(HWND h, int i)
{
    return (int)SendMessage(h, TCM_SETCURSEL, (WPARAM)i, 0);
}
static inline int TabCtrl_HitTest(HWND h, TCHITTESTINFO* info)
{
    return (int)SendMessage(h, TCM_HITTEST, 0, (LPARAM)info);
}
static inline void TabCtrl_AdjustRect(HWND h, BOOL larger, RECT* rc)
{
    SendMessage(h, TCM_ADJUSTRECT, (WPARAM)larger, (LPARAM)rc);
}
static inline int TabCtrl_GetRowCount(HWND h)
{
    return (int)SendMessage(h, TCM_GETROWCOUNT, 0, 0);
}
static inline int TabCtrl_GetCurFocus(HWND h)
{
    return (int)SendMessage(h, TCM_GETCURFOCUS, 0, 0);
}
static inline void TabCtrl_SetCurFocus(HWND h, int i)
{
    SendMessage(h, TCM_SETCURFOCUS, (WPARAM)i, 0);
}

/* ---- Tree-view controls ---- */

/* An outline of items: roots and, under each, its children, which show
 * while their parent is expanded.  Usable in dialog templates and with
 * CreateWindowEx.  Items are named by HTREEITEM handles, 32-bit ids as the
 * other handles; a handle is not given to another item while its item
 * exists.
 *
 * Layout (client coordinates): the shown items (roots, and the children of
 * expanded items whose parents all show) are rows from the top, each the
 * height of the control's font (WM_SETFONT; DEFAULT_GUI_FONT until set)
 * and 3 pixels, at least 16.  An item of depth d (roots 0) begins at
 * d * indent (19 pixels unless TVM_SETINDENT), one indent more for all
 * items with TVS_LINESATROOT; its +/- button (TVS_HASBUTTONS, items with
 * children) is 9 pixels square centred in the indent column before the
 * text.  The text starts 3 pixels past its indent and is its measured
 * width and 4 pixels wide.  Rows that do not fit below scroll: the
 * window's vertical scroll bar (WS_VSCROLL) shows while the rows exceed the
 * height, unless TVS_NOSCROLL.
 *
 * The user's selection (a click on a label, Up / Down / Left / Right /
 * Home / End / Page Up / Page Down with the focus) sends WM_NOTIFY
 * TVN_SELCHANGING (a non-zero answer keeps the selection), then
 * TVN_SELCHANGED, both with an NMTREEVIEW of the old and new item;
 * TVM_SELECTITEM sends them as well (action TVC_UNKNOWN).  The user's
 * expansion (a click on the button, a double click on the label, Left /
 * Right, '+' / '-') sends TVN_ITEMEXPANDING (non-zero refuses) and
 * TVN_ITEMEXPANDED; TVM_EXPAND sends neither.  A collapse that hides the
 * selection selects the collapsed item.  Deleting the selected item leaves
 * none selected.  Clicks send NM_CLICK, double clicks NM_DBLCLK (a non-zero
 * answer to NM_DBLCLK keeps the item as it was). */
#define WC_TREEVIEW "SysTreeView32"
#define WC_TREEVIEWA WC_TREEVIEW

VT_DECLARE_HANDLE(HTREEITEM);

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_INFOTIP 0x0800
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000
#define TVS_NOHSCROLL 0x8000

/* The places of TVM_INSERTITEM, as handles no item has. */
#define TVI_ROOT ((HTREEITEM)(uintptr_t)0xFFFF0000u)
#define TVI_FIRST ((HTREEITEM)(uintptr_t)0xFFFF0001u)
#define TVI_LAST ((HTREEITEM)(uintptr_t)0xFFFF0002u)
#define TVI_SORT ((HTREEITEM)(uintptr_t)0xFFFF0003u)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
#define TVIS_OVERLAYMASK 0x0F00
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

#define I_CHILDRENCALLBACK (-1)

/* TVM_GETITEM / TVM_SETITEM: hItem names the item; TVM_GETITEM copies at
 * most cchTextMax - 1 characters and a terminating zero to pszText and
 * gives the state bits in stateMask.  cChildren: 1 when the item shows a
 * button although it has no children yet (TVIF_CHILDREN). */
typedef struct tagTVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TVITEMA, *LPTVITEMA, TVITEM, *LPTVITEM;

/* TVM_INSERTITEM: hParent an item or TVI_ROOT (or null) for a root;
 * hInsertAfter TVI_FIRST, TVI_LAST, TVI_SORT (among the siblings by text,
 * case-insensitively, after equal ones) or a sibling to follow.  Answers
 * the new item, null when the parent or the sibling is not there. */
typedef struct tagTVINSERTSTRUCTA {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMA item;
} TVINSERTSTRUCTA, *LPTVINSERTSTRUCTA, TVINSERTSTRUCT, *LPTVINSERTSTRUCT;

#define TV_FIRST 0x1100
#define TVM_INSERTITEM (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEM (TV_FIRST + 12)
#define TVM_SETITEM (TV_FIRST + 13)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_INSERTITEMA TVM_INSERTITEM
#define TVM_GETITEMA TVM_GETITEM
#define TVM_SETITEMA TVM_SETITEM

/* TVM_EXPAND: wParam the action, lParam the item; TRUE when the item has
 * (or claims) children. */
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003
#define TVE_COLLAPSERESET 0x8000

/* TVM_GETNEXTITEM: wParam what, lParam the item it is relative to. */
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

/* TVM_HITTEST: lParam a TVHITTESTINFO with pt in client coordinates;
 * answers the item of the row there (also in flags and hItem). */
#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

typedef struct tagTVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;

/* Why the selection changed (NMTREEVIEW action). */
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

#ifndef NM_FIRST
#define NM_FIRST (0U - 0U)
#endif
#ifndef NM_CLICK
#define NM_CLICK (NM_FIRST - 2)
#endif
#ifndef NM_DBLCLK
#define NM_DBLCLK (NM_FIRST - 3)
#endif
#ifndef NM_RETURN
#define NM_RETURN (NM_FIRST - 4)
#endif
#ifndef NM_SETFOCUS
#define NM_SETFOCUS (NM_FIRST - 7)
#endif
#ifndef NM_KILLFOCUS
#define NM_KILLFOCUS (NM_FIRST - 8)
#endif

#define TVN_FIRST (0U - 400U)
#define TVN_LAST (0U - 499U)
#define TVN_SELCHANGING (TVN_FIRST - 1)
#define TVN_SELCHANGED (TVN_FIRST - 2)
#define TVN_GETDISPINFO (TVN_FIRST - 3)
#define TVN_ITEMEXPANDING (TVN_FIRST - 5)
#define TVN_ITEMEXPANDED (TVN_FIRST - 6)
#define TVN_DELETEITEM (TVN_FIRST - 9)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_SELCHANGINGA TVN_SELCHANGING
#define TVN_SELCHANGEDA TVN_SELCHANGED
#define TVN_ITEMEXPANDINGA TVN_ITEMEXPANDING
#define TVN_ITEMEXPANDEDA TVN_ITEMEXPANDED

/* TVN_SELCHANGING / TVN_SELCHANGED: action a TVC_ value, itemOld and
 * itemNew the items (hItem, state, lParam; null hItem for none).
 * TVN_ITEMEXPANDING / TVN_ITEMEXPANDED: action TVE_EXPAND or TVE_COLLAPSE,
 * itemNew the item. */
typedef struct tagNMTREEVIEWA {
    NMHDR hdr;
    UINT action;
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;
} NMTREEVIEWA, *LPNMTREEVIEWA, NMTREEVIEW, *LPNMTREEVIEW;

typedef struct tagTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN;

static inline HTREEITEM TreeView_InsertItem(HWND h, const TVINSERTSTRUCT* is)
{
    return (HTREEITEM)(uintptr_t)SendMessage(h, TVM_INSERTITEM, 0, (LPARAM)is);
}
static inline BOOL TreeView_DeleteItem(HWND h, HTREEITEM item)
{
    return (BOOL)SendMessage(h, TVM_DELETEITEM, 0, (LPARAM)item);
}
static inline BOOL TreeView_DeleteAllItems(HWND h)
{
    return (BOOL)SendMessage(h, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
}
static inline BOOL TreeView_Expand(HWND h, HTREEITEM item, UINT action)
{
    return (BOOL)SendMessage(h, TVM_EXPAND, (WPARAM)action, (LPARAM)item);
}
static inline HTREEITEM TreeView_GetNextItem(HWND h, HTREEITEM item, UINT what)
{
    return (HTREEITEM)(uintptr_t)SendMessage(h, TVM_GETNEXTITEM, (WPARAM)what, (LPARAM)item);
}
static inline HTREEITEM TreeView_GetRoot(HWND h)
{
    return TreeView_GetNextItem(h, NULL, TVGN_ROOT);
}
static inline HTREEITEM TreeView_GetChild(HWND h, HTREEITEM item)
{
    return TreeView_GetNextItem(h, item, TVGN_CHILD);
}
static inline HTREEITEM TreeView_GetNextSibling(HWND h, HTREEITEM item)
{
    return TreeView_GetNextItem(h, item, TVGN_NEXT);
}
static inline HTREEITEM TreeView_GetPrevSibling(HWND h, HTREEITEM item)
{
    return TreeView_GetNextItem(h, item, TVGN_PREVIOUS);
}
static inline HTREEITEM TreeView_GetParent(HWND h, HTREEITEM item)
{
    return TreeView_GetNextItem(h, item, TVGN_PARENT);
}
static inline HTREEITEM TreeView_GetSelection(HWND h)
{
    return TreeView_GetNextItem(h, NULL, TVGN_CARET);
}
static inline HTREEITEM TreeView_GetFirstVisible(HWND h)
{
    return TreeView_GetNextItem(h, NULL, TVGN_FIRSTVISIBLE);
}
static inline HTREEITEM TreeView_GetNextVisible(HWND h, HTREEITEM item)
{
    return TreeView_GetNextItem(h, item, TVGN_NEXTVISIBLE);
}
static inline BOOL TreeView_Select(HWND h, HTREEITEM item, UINT what)
{
    return (BOOL)SendMessage(h, TVM_SELECTITEM, (WPARAM)what, (LPARAM)item);
}
static inline BOOL TreeView_SelectItem(HWND h, HTREEITEM item)
{
    return TreeView_Select(h, item, TVGN_CARET);
}
static inline BOOL TreeView_GetItem(HWND h, TVITEM* item)
{
    return (BOOL)SendMessage(h, TVM_GETITEM, 0, (LPARAM)item);
}
static inline BOOL TreeView_SetItem(HWND h, const TVITEM* item)
{
    return (BOOL)SendMessage(h, TVM_SETITEM, 0, (LPARAM)item);
}
static inline UINT TreeView_GetCount(HWND h)
{
    return (UINT)SendMessage(h, TVM_GETCOUNT, 0, 0);
}
static inline BOOL TreeView_EnsureVisible(HWND h, HTREEITEM item)
{
    return (BOOL)SendMessage(h, TVM_ENSUREVISIBLE, 0, (LPARAM)item);
}
static inline HTREEITEM TreeView_HitTest(HWND h, TVHITTESTINFO* info)
{
    return (HTREEITEM)(uintptr_t)SendMessage(h, TVM_HITTEST, 0, (LPARAM)info);
}
/* The item's row (text only: its label) in client coordinates; FALSE when
 * the item does not show because a parent is collapsed. */
static inline BOOL TreeView_GetItemRect(HWND h, HTREEITEM item, RECT* rc, BOOL textOnly)
{
    if (!rc)
        return FALSE;
    *(HTREEITEM*)rc = item;
    return (BOOL)SendMessage(h, TVM_GETITEMRECT, (WPARAM)textOnly, (LPARAM)rc);
}
static inline UINT TreeView_GetItemState(HWND h, HTREEITEM item, UINT mask)
{
    return (UINT)SendMessage(h, TVM_GETITEMSTATE, (WPARAM)item, (LPARAM)mask);
}

/* ---- Menus ---- */
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY

#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define GMDI_USEDISABLED 0x0001L
#define GMDI_GOINTOPOPUPS 0x0002L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L

typedef struct tagMENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFO, *LPMENUITEMINFO;
typedef const MENUITEMINFO* LPCMENUITEMINFO;

typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

/* Menus are handles of this process with items (command id or submenu,
 * text, type and state flags).  A window's menu bar is attached with the
 * window core's SetMenu/GetMenu. */
VT_EXPORT HMENU CreateMenu(void);
VT_EXPORT HMENU CreatePopupMenu(void);
/* Destroys the menu and, recursively, its submenus. */
VT_EXPORT BOOL DestroyMenu(HMENU menu);
VT_EXPORT BOOL IsMenu(HMENU menu);
VT_EXPORT BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
VT_EXPORT BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
VT_EXPORT BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
VT_EXPORT BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
VT_EXPORT BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info);
VT_EXPORT BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
/* DeleteMenu destroys a submenu it removes; RemoveMenu leaves it alive. */
VT_EXPORT BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
VT_EXPORT BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
/* Previous check state (MF_CHECKED / MF_UNCHECKED), or (DWORD)-1. */
VT_EXPORT DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
VT_EXPORT BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
/* Previous MF_GRAYED / MF_DISABLED bits, or -1. */
VT_EXPORT BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
VT_EXPORT int GetMenuItemCount(HMENU menu);
/* (UINT)-1 for a submenu item or a bad position. */
VT_EXPORT UINT GetMenuItemID(HMENU menu, int position);
VT_EXPORT HMENU GetSubMenu(HMENU menu, int position);
VT_EXPORT int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags);
/* State and type flags; for a submenu item the item count in the high
 * byte of the low word.  (UINT)-1 when there is no such item. */
VT_EXPORT UINT GetMenuState(HMENU menu, UINT item, UINT flags);
VT_EXPORT BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
VT_EXPORT UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
/* Without a display the choice comes from the test harness (nothing is
 * chosen without a responder).  With TPM_RETURNCMD the result is the chosen
 * id (0: none); otherwise WM_COMMAND is posted to the owner when an item
 * was chosen and the result is nonzero unless the menu is invalid. */
VT_EXPORT BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
VT_EXPORT BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);

/* ---- Tooltip controls ---- */

/* A small popup that names the tool under the mouse.  Made with
 * CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, NULL, WS_POPUP |
 * TTS_ALWAYSTIP | TTS_NOPREFIX, ..., owner, ...), owned by the window
 * whose tools it shows.  A tool is a rectangle of a window (hwnd, uId,
 * rect) or, with TTF_IDISHWND, the whole window whose handle is uId.
 *
 * The control hears the mouse through TTM_RELAYEVENT (the owner passes on
 * its mouse messages, WM_MOUSEMOVE to WM_MBUTTONDBLCLK) or, for a tool
 * added with TTF_SUBCLASS, by watching the tool window's messages itself.
 * Once the mouse has rested on a tool for the initial delay (timer), the
 * tip shows near the cursor (with TTF_CENTERTIP centred below the tool)
 * with the tool's text, sized to it: one line, or lines wrapped at the
 * TTM_SETMAXTIPWIDTH width.  It goes when the mouse moves off the tool, on
 * a click, at TTM_POP, after the automatic-pop delay, or while the control
 * is not active (TTM_ACTIVATE FALSE).  After a click the tool shows no tip
 * until the mouse has left it.  The shown text is also the window text.
 *
 * A tool whose lpszText is LPSTR_TEXTCALLBACK asks for its text each time
 * it shows: WM_NOTIFY TTN_GETDISPINFO to the tool's hwnd, idFrom the uId,
 * with an NMTTDISPINFO whose lpszText (a text, or a string resource id
 * with hinst), or else szText, gives it.  TTN_SHOW (a non-zero answer:
 * the tool placed the tip itself) and TTN_POP go to the tool's hwnd too.
 *
 * TOOLINFO: cbSize at least TTTOOLINFOA_V1_SIZE (up to lpszText), else the
 * message is refused; lParam is read and written only when cbSize takes it
 * in.  A tool's lpszText may be a text (copied), LPSTR_TEXTCALLBACK, or a
 * string resource id (MAKEINTRESOURCE) of hinst. */
#define TOOLTIPS_CLASS "tooltips_class32"
#define TOOLTIPS_CLASSA TOOLTIPS_CLASS

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40

#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define LPSTR_TEXTCALLBACKA ((LPSTR)(intptr_t)-1)
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA

typedef struct tagTOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
} TOOLINFOA, *LPTOOLINFOA, TOOLINFO, *LPTOOLINFO, TTTOOLINFOA, TTTOOLINFO;
#define TTTOOLINFOA_V1_SIZE (sizeof(TOOLINFOA) - sizeof(LPARAM))
#define TTTOOLINFOA_V2_SIZE (sizeof(TOOLINFOA))

/* TTM_HITTEST: hwnd and pt (client coordinates of hwnd) in; the tool
 * there, if any, out in ti (ti.cbSize as for TOOLINFO).  TRUE / FALSE. */
typedef struct _TT_HITTESTINFOA {
    HWND hwnd;
    POINT pt;
    TOOLINFOA ti;
} TTHITTESTINFOA, *LPTTHITTESTINFOA, TTHITTESTINFO, *LPTTHITTESTINFO;

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOL (WM_USER + 4)
#define TTM_DELTOOL (WM_USER + 5)
#define TTM_NEWTOOLRECT (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFO (WM_USER + 8)
#define TTM_SETTOOLINFO (WM_USER + 9)
#define TTM_HITTEST (WM_USER + 10)
#define TTM_GETTEXT (WM_USER + 11)
#define TTM_UPDATETIPTEXT (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETCURRENTTOOL (WM_USER + 15)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_ADDTOOLA TTM_ADDTOOL
#define TTM_DELTOOLA TTM_DELTOOL
#define TTM_NEWTOOLRECTA TTM_NEWTOOLRECT
#define TTM_GETTOOLINFOA TTM_GETTOOLINFO
#define TTM_SETTOOLINFOA TTM_SETTOOLINFO
#define TTM_HITTESTA TTM_HITTEST
#define TTM_GETTEXTA TTM_GETTEXT
#define TTM_UPDATETIPTEXTA TTM_UPDATETIPTEXT
#define TTM_GETCURRENTTOOLA TTM_GETCURRENTTOOL

#define TTN_FIRST (0U - 520U)
#define TTN_LAST (0U - 549U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_GETDISPINFO TTN_GETDISPINFOA
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_NEEDTEXT TTN_GETDISPINFO

typedef struct tagNMTTDISPINFOA {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOA, *LPNMTTDISPINFOA, NMTTDISPINFO, *LPNMTTDISPINFO, TOOLTIPTEXTA, TOOLTIPTEXT;

/* For tests and the screen: the text of the tip showing now (at most
 * size - 1 characters and a zero), its length; -1 when no tip shows. */
VT_EXPORT int vtsysTooltipShownText(HWND tooltip, LPSTR buffer, int size);

#endif /* VTSYS_WINCTRL_H */
