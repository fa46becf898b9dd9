/*
 * The numeric edit control: an edit field with spin buttons that holds a
 * number between a minimum and a maximum (or, in text mode, plain text).
 *
 * Window class "KSEDITWCLASS32", registered when the library is loaded and
 * again by LoadKSEdit.  Layout from left to right: caption part (window
 * word 0 holds its width, 0 without a caption), the inner edit window, the
 * spin buttons (window word 2 holds their size, from the control height,
 * 12 to 32 pixels; up above down).
 *
 * Notifications reach the parent as WM_COMMAND with the control id and a
 * code in the high word, the control's window in lParam.
 */
#ifndef KSEDIT_H
#define KSEDIT_H

#include "vtsys/windows.h"
#include "ksslider.h"

#define KSEDIT_CLASS "KSEDITWCLASS32"

/* Styles (low bits of the window style). */
#define KSES_TEXT 0x0001 /* plain text; lParam of the value messages is text */
#define KSES_REAL 0x0002 /* real numbers; otherwise whole numbers */

/* Messages; lParam points to a double unless the control is in text mode. */
#define KSM_GETMIN 1025
#define KSM_SETMIN 1026 /* rounded down unless real; raises a lower maximum */
#define KSM_GETMAX 1027
#define KSM_SETMAX 1028   /* rounded up unless real; lowers a higher minimum */
#define KSM_GETVALUE 1029 /* text mode: at most wParam characters (256 for 0 or > 255) */
#define KSM_SETVALUE 1030 /* rounded down unless real, clamped to the range */
#define KSM_GETSTEP 1031
#define KSM_SETSTEP 1032
#define KSM_SETSEL 1033       /* as EM_SETSEL */
#define KSM_SETLIMITTEXT 1034 /* wParam characters */
#define KSM_GETLIMITTEXT 1035 /* 16-bit */
#define KSM_GETEDIT 1037      /* the inner edit window */

/* Notification codes. */
#define KSN_SPINPRESSED 1 /* a spin button was pressed */
#define KSN_CHANGED 3     /* the value changed: typing, or a spin button released */
#define KSN_EDITSTART 4   /* the control entered its editing state */
#define KSN_EDITEND 6     /* the edit ended: the value is final */

/* Window words. */
#define KSWW_CAPTIONWIDTH 0
#define KSWW_SPINSIZE 2

VT_EXPORT void LoadKSEdit(void);

#endif /* KSEDIT_H */
