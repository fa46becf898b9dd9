/*
 * VTFRMWK32: the outline ("frame") of the area of interest that the user
 * drags on an image window, and the movable paste rectangle.
 *
 * Every operation names the view window.  A window gets a tracker with
 * VtFrmAttach; the view tells it how image pixels map into the window with
 * VtFrmDraw (after every change of zoom, origin or display area) and passes
 * on the mouse, cancel and create messages that no tool handled through
 * VtFrmOption.  The outline is drawn inverted on the window, so drawing it a
 * second time erases it: callers hide it before they paint into the window
 * and show it again afterwards.
 *
 * Operations on a window without a tracker do nothing and return 0.
 */
#ifndef VTFRMWK_H
#define VTFRMWK_H

#include "vtsys/wintypes.h"

/* Tracking modes. */
#define FRM_MODE_NORMAL 0
#define FRM_MODE_TRACK 1
#define FRM_MODE_FOLLOW 2 /* the outline follows the mouse while the left button is down */

/* Kinds: 1 the paste rectangle, 2 the ordinary rectangle outline, 3 to 10
   as chosen by the area-of-interest commands and tools. */
#define FRM_KIND_PASTE 1
#define FRM_KIND_RECT 2

/* Messages the tracker sends to the view when the user changed the outline
   with the mouse (the view turns them into area-of-interest requests). */
#define FRM_NOTIFY_FRAME_TO_AOI 0x6E5 /* a drag ended: take the outline as the AOI */
#define FRM_NOTIFY_AOI_CLEARED 0x6E6  /* a new outline was started */
#define FRM_NOTIFY_FRAME_MOVED 0x6E7  /* the outline changed during a drag */

VT_EXPORT int VtFrmAttach(HWND window, const RECT* imageRect);
VT_EXPORT int VtFrmDetach(HWND window);
/* Non-zero when the message changed the outline (or, for WM_SETCURSOR,
   when the tracker set the cursor). */
VT_EXPORT LRESULT VtFrmOption(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Image rectangle of the client area (window coordinates of the display
   area), origin (the image pixel at its top-left) and the zoom as
   multiplier and divisor: window = (image - origin) * mul / div + left. */
VT_EXPORT int VtFrmDraw(
    HWND window, LONG left, LONG top, LONG right, LONG bottom, LONG originX, LONG originY, LONG zoomMul, LONG zoomDiv);
VT_EXPORT int VtFrmShow(HWND window);
VT_EXPORT int VtFrmHide(HWND window);
VT_EXPORT int VtFrmIsVisible(HWND window);
VT_EXPORT int VtFrmPaintDone(HWND window, HWND other);
VT_EXPORT int VtFrmSetRect(HWND window, const RECT* rect);
VT_EXPORT int VtFrmGetRect(HWND window, RECT* rect);
VT_EXPORT int VtFrmSetMode(HWND window, int mode);
VT_EXPORT int VtFrmGetMode(HWND window);
VT_EXPORT int VtFrmSetKind(HWND window, int kind);
VT_EXPORT int VtFrmGetKind(HWND window);
/* Called on a mouse move with the left button down: follows the cursor;
   non-zero when the outline moved. */
VT_EXPORT int VtFrmTrackMove(HWND window);
VT_EXPORT int VtFrmUpdate(HWND window, LPARAM reserved);

#endif /* VTFRMWK_H */
