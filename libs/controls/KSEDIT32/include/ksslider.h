/*
 * The slider: a floating-point value between a minimum and a maximum and,
 * optionally, a highlighted sub-range with two handles and arrow buttons at
 * its ends.  Window class "KSSLIDERWCLASS32", registered with the numeric
 * edit class when the library is loaded.
 *
 *     HWND s = CreateWindowEx(0, KSSLIDER_CLASS, "", WS_CHILD | WS_VISIBLE | KSSS_RANGE,
 *                             x, y, 300, 24, dialog, vtHandleFromId<HMENU>(ID), module, nullptr);
 *     double last = 42;
 *     SendMessage(s, KSSM_SETMAX, 0, (LPARAM)&last);
 *
 * The slider lies horizontally when it is at least as wide as high, else
 * vertically (minimum at the top).  Values pass by address in lParam; every
 * message returns 0.  Notifications reach the parent as WM_COMMAND with the
 * slider's id in the low word, the code in the high word and the slider in
 * lParam.
 *
 * A slider whose minimum equals its maximum shows its thumb and handles at
 * the start of the travel and every pointer position gives the minimum.
 * Values that are not finite numbers are ignored by the set messages.
 */
#ifndef KSSLIDER_H
#define KSSLIDER_H

#include "vtsys/windows.h"

#define KSSLIDER_CLASS "KSSLIDERWCLASS32"

/* Styles (low bits of the window style at creation, or lParam of
 * KSSM_SETSTYLE). */
#define KSSS_REAL 0x1   /* floating-point values; else the mouse sets whole numbers */
#define KSSS_RANGE 0x2  /* show the sub-range: band and two handles */
#define KSSS_ARROWS 0x4 /* show the arrow buttons at the ends of the track */

/* Messages (lParam: address of a double, except KSSM_SETSTYLE). */
#define KSSM_GETMIN 1025
#define KSSM_SETMIN 1026 /* raises value, maximum and range to it; notifies KSSN_CHANGED when the value moved */
#define KSSM_GETMAX 1027
#define KSSM_SETMAX 1028 /* lowers minimum, value and range to it; notifies KSSN_CHANGED when the value moved */
#define KSSM_GETVALUE 1029
#define KSSM_SETVALUE 1030 /* clamped into the range; no notification */
#define KSSM_GETLINESTEP 1031
#define KSSM_SETLINESTEP 1032 /* the arrow buttons' step */
#define KSSM_GETPAGESTEP 1033
#define KSSM_SETPAGESTEP 1034 /* the step of a click on the track; whole-number sliders reset it on layout */
#define KSSM_GETRANGESTART 1035
#define KSSM_SETRANGESTART 1036 /* stored as given */
#define KSSM_GETRANGEEND 1037
#define KSSM_SETRANGEEND 1038 /* stored as given */
#define KSSM_SETSTYLE 1039    /* lay out again with the style flags in lParam (by value) */

/* Notification codes. */
#define KSSN_CHANGED 0 /* the value changed: arrow button, click on the track, new minimum or maximum */
#define KSSN_THUMBPRESSED 1
#define KSSN_THUMBMOVED 2
#define KSSN_THUMBRELEASED 3
#define KSSN_STARTPRESSED 4 /* range-start handle */
#define KSSN_STARTMOVED 5
#define KSSN_STARTRELEASED 6
#define KSSN_ENDPRESSED 7 /* range-end handle */
#define KSSN_ENDMOVED 8
#define KSSN_ENDRELEASED 9

#endif /* KSSLIDER_H */
