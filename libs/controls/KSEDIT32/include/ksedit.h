/*
 * The numeric edit control: a caption, an edit field and either a pair of
 * spin buttons or, while the user types, an OK and a Cancel button.  It
 * holds a number between a minimum and a maximum (or, as a text field, any
 * text) and tells its dialog what happened through WM_COMMAND.
 *
 *     // in a dialog template
 *     {IDC_SIZE, KSEDIT_CLASS, "Size", WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_CAPTION(3), 0, 8, 8, 120, 12},
 *     // in WM_INITDIALOG
 *     double top = 50, value = 2.5;
 *     SendDlgItemMessage(dialog, IDC_SIZE, KSM_SETMAX, 0, (LPARAM)&top);
 *     SendDlgItemMessage(dialog, IDC_SIZE, KSM_SETVALUE, 0, (LPARAM)&value);
 *     // in WM_COMMAND: HIWORD(wParam) == KSN_EDITEND -> read KSM_GETVALUE
 *
 * Window class "KSEDITWCLASS32", registered (with the slider class) when the
 * library is loaded.  Layout from left to right: the caption, (width w) x
 * (portion n x 10 + 10) percent, none with KSES_NOCAPTION (window word 0
 * holds it); the inner edit; the buttons, s pixels square (window word 2
 * holds s: the control's height rounded down to even, 12 to 32).  The value
 * is always the number the field shows: there is no hidden copy.
 *
 * The field accepts what may become a number: digits, "+" anywhere, "-" at
 * the start or after the exponent letter, one "." and one "e"/"E" (neither
 * in integer style).  A keystroke that breaks these rules, or that makes a
 * number too large for a double, is undone with a beep.  Enter and a focus
 * change refuse a value outside the range with two beeps.
 *
 * Notifications reach the parent as WM_COMMAND with the control id in the
 * low word, the code in the high word and the control's window in lParam.
 * Setting a value or a limit by message notifies nobody.
 */
#ifndef KSEDIT_H
#define KSEDIT_H

#include "ksslider.h"
#include "vtsys/windows.h"

#define KSEDIT_CLASS "KSEDITWCLASS32"

/* Styles (low 16 bits of the window style). */
#define KSES_TEXT 0x0001         /* any text: no filter, no range, no stepping */
#define KSES_REAL 0x0002         /* real numbers; otherwise whole numbers */
#define KSES_NOSPIN 0x0004       /* no spin buttons */
#define KSES_NOOKCANCEL 0x0008   /* no OK and Cancel buttons while typing */
#define KSES_RIGHTCAPTION 0x0010 /* caption right-aligned */
#define KSES_NOCAPTION 0x0020    /* no caption: the field starts at the left edge */
#define KSES_CAPTIONMASK 0xF000  /* caption portion n: (n x 10 + 10) percent of the width */
#define KSES_CAPTION(n) ((DWORD)(((n)&7) << 12))

/* Messages; double arguments are passed by address in lParam. */
#define KSM_GETMIN 1025
#define KSM_SETMIN 1026 /* rounded down unless real; raises a lower maximum; value clamped */
#define KSM_GETMAX 1027
#define KSM_SETMAX 1028   /* rounded up unless real; lowers a higher minimum; value clamped */
#define KSM_GETVALUE 1029 /* the number in the field; text field: wParam bytes (256 for 0 or > 255) */
#define KSM_SETVALUE 1030 /* rounded down unless real, clamped and shown; text field: the text */
#define KSM_GETSTEP 1031
#define KSM_SETSTEP 1032
#define KSM_SETSEL 1033       /* wParam first, lParam last character */
#define KSM_SETLIMITTEXT 1034 /* wParam characters (12 until set) */
#define KSM_GETLIMITTEXT 1035 /* into the 16-bit integer at lParam */
#define KSM_GETEDIT 1037      /* result: the inner edit window */
#define KSM_SETEDITING 1038   /* wParam nonzero: enter the editing state, 0: leave it */

/* Notification codes. */
#define KSN_SPINPRESSED 1  /* a spin button was pressed, before the first step */
#define KSN_STEPPED 2      /* the value was stepped up or down */
#define KSN_SPINRELEASED 3 /* a spin button was released, after its last step */
#define KSN_EDITSTART 4    /* typing began */
#define KSN_EDITEND 6      /* typing ended: Enter, OK, Escape, Cancel, focus change, KSM_SETEDITING 0 */

/* Window words. */
#define KSWW_CAPTIONWIDTH 0
#define KSWW_BUTTONSIZE 2
#define KSWW_SPINSIZE KSWW_BUTTONSIZE

/* Id of the inner edit. */
#define KSEDIT_INNER_ID 100

/* ---- Description for dialog-template editors ---------------------------- */

/* One named style a template editor offers. */
typedef struct KsCtlStyleName {
    DWORD style;
    DWORD mask;
    LPCSTR name;
} KsCtlStyleName;

/* The style record the editor hands to the style callback. */
typedef struct KsCtlStyle {
    DWORD style;
    DWORD exStyle;
    char text[256];
    WORD language;
    WORD reserved;
} KsCtlStyle;

typedef BOOL(CALLBACK* KsCtlStyleProc)(HWND parent, KsCtlStyle* style);
typedef INT(CALLBACK* KsCtlSizeToTextProc)(DWORD style, DWORD exStyle, HFONT font, LPSTR text);

/* What CustomControlInfoA fills in. */
typedef struct KsCtlInfo {
    char className[32];
    UINT flags;
    char description[32];
    UINT cx, cy;
    DWORD style;
    DWORD exStyle;
    DWORD ctlFlags;
    char text[256];
    INT styleNameCount;
    const KsCtlStyleName* styleNames;
    KsCtlSizeToTextProc sizeToText;
    KsCtlStyleProc styleProc;
    DWORD reserved[2];
} KsCtlInfo;

/* Id of the style dialog and of its items. */
#define KSEDIT_STYLE_DIALOG 100
#define KSSD_TEXT 101
#define KSSD_FLOAT 102
#define KSSD_NOOKCANCEL 103
#define KSSD_NOSPIN 104
#define KSSD_PORTIONLABEL 105
#define KSSD_PORTION 106
#define KSSD_RIGHTCAPTION 107
#define KSSD_VISIBLE 108
#define KSSD_DISABLED 109
#define KSSD_GROUP 110
#define KSSD_TABSTOP 111

/* Keeps the library loaded with its caller; the classes are registered at load. */
VT_EXPORT void LoadKSEdit(void);
VT_EXPORT LRESULT CALLBACK KsEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* The window procedure put on the inner edit: the keystroke filter. */
VT_EXPORT LRESULT CALLBACK KsEditFilterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* Fills `info` (may be null) with the control's description; returns 1, the number of control types. */
VT_EXPORT UINT CustomControlInfoA(KsCtlInfo* info);
/* Runs the style dialog on style->style: 1 after OK (style updated), 0 after Cancel or failure. */
VT_EXPORT BOOL CALLBACK KsEditStyle(HWND parent, KsCtlStyle* style);
VT_EXPORT INT_PTR CALLBACK KsEditStyleDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
/* Not supported: -1. */
VT_EXPORT INT CALLBACK KsEditSizeToText(DWORD style, DWORD exStyle, HFONT font, LPSTR text);

#ifdef __cplusplus
/* The number in the numeric edit `id` of `dialog` (0 when there is none),
 * setting it, and setting its bounds (the minimum first). */
inline double KseValue(HWND dialog, int id)
{
    double value = 0.0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}
inline void KseSetValue(HWND dialog, int id, double value)
{
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
}
inline void KseSetRange(HWND dialog, int id, double low, double high)
{
    SendDlgItemMessage(dialog, id, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
}
#endif

#endif /* KSEDIT_H */
