/*
 * The overlay tool library: what a running macro builds on screen by itself.
 *
 *     // a dialog whose button runs the macro's sub ok_click
 *     SHORT dlg = VtDlgCreate("Threshold");
 *     VtDlgInsert(dlg, "button [ok] 10,10,40,14", "OK", "");
 *     VtDlgShow(dlg, 1, &rect);
 *     // a line with a bar across each end over the active image window
 *     POINT ends[2] = {{10, 10}, {100, 40}};
 *     SHORT line = _VtDraw(ends, 2, 0x0C00);
 *     // a plot window of 100 values
 *     SHORT plot = _VtPlotCreate(0, "Profile");
 *     _VtPlotData(plot, 1, 2, values, 100);
 *     _VtPlotShow(plot, 1);
 *
 * Three services share the library: dialogs built at run time (VtDlg*),
 * drawings over image windows (_VtDraw*, _VtGetLine) and plot windows
 * (_VtPlot*).  Macros reach the drawings and plots through the macro
 * commands 31000-31130 (MacroExecFunction) and call the dialog functions
 * directly.  Everything lives in the user-interface thread of the main
 * program's process: the library has no locks.
 *
 * The drawings and the mouse over image windows are served by the client
 * procedure OverlayClientProc, which the library registers with the main
 * program while it has something to watch (drawings, point picking,
 * dialogs) and releases when idle.
 *
 * Common results: -1 unknown id (plots, _VtDrawGet, _VtDrawSet), -2 no main
 * window, no active image window or a refused argument, -5 unknown command
 * or a dialog already shown, -6 point picking aborted, -7 unknown drawing or
 * control kind, -8 out of memory, -9 too many controls or a dialog already
 * being destroyed.  Ids are compared as 16-bit values.
 */
#ifndef VTOVRL32_H
#define VTOVRL32_H

#include "vtmcall32.h"
#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

/* ---- Results ---------------------------------------------------------- */

#define OVRL_OK 0
#define OVRL_UNKNOWN_ID (-1)
#define OVRL_NOT_READY (-2)
#define OVRL_UNKNOWN_COMMAND (-5)
#define OVRL_ABORTED (-6)
#define OVRL_NOT_FOUND (-7)
#define OVRL_NO_MEMORY (-8)
#define OVRL_TOO_MANY (-9)

/* ---- Drawing styles (16 bits) ---------------------------------------- */

/* Bits 0-2: colour index 0 red, 1 green, 2 blue, 3 yellow, 4 cyan,
 * 5 magenta, 6 white, 7 black. */
#define DRAW_COLOUR_MASK 0x0007
/* With DRAW_HANDLES, on a line only: a bar across each end. */
#define DRAW_BARS 0x0400
/* Handle squares on every point; a click on one drags that point alone. */
#define DRAW_HANDLES 0x0800
/* Vertical moves ignored: the drawing moves horizontally only. */
#define DRAW_HORIZONTAL_ONLY 0x1000
/* Horizontal moves ignored. */
#define DRAW_VERTICAL_ONLY 0x2000
/* The caller's point array is used in place: not copied, not freed. */
#define DRAW_IN_PLACE 0x4000
/* Never hit by the mouse. */
#define DRAW_NO_HIT 0x8000

/* Shapes (the n of _VtDraw). */
#define DRAW_SHAPE_POLYLINE 1
#define DRAW_SHAPE_TEXT 2
#define DRAW_SHAPE_LINE 3
#define DRAW_SHAPE_RECTANGLE (-10)
#define DRAW_MARKER_PLUS (-1)
#define DRAW_MARKER_CROSS (-2)
#define DRAW_MARKER_SQUARE (-3)
#define DRAW_MARKER_CIRCLE (-4)
#define DRAW_MARKER_TRIANGLE (-5)

/* _VtDrawGet attributes. */
#define DRAW_GET_HANDLE 1
#define DRAW_GET_MOUSE 2
#define DRAW_GET_COUNT 100
#define DRAW_GET_POINTS 102
#define DRAW_GET_MOVED 107
/* _VtDrawSet attribute: the window told of drags. */
#define DRAW_SET_NOTIFY 1

/* _VtDrawClear ids. */
#define DRAW_CLEAR_ACTIVE (-1)
#define DRAW_CLEAR_ALL (-2)

/* Drag notifications: WM_COMMAND, wParam id + 4096, lParam (handle << 16) + code. */
#define DRAW_NOTIFY_BASE 4096
#define DRAW_NOTIFY_START 1
#define DRAW_NOTIFY_END 2
#define DRAW_NOTIFY_MOVE 4

/* ---- Library entries -------------------------------------------------- */

/* Process attach (reason 1) and detach (reason 0); always 1. */
VT_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
/* Keeps the main window and registers the client procedure; always -1
 * (the library shows no tool window). */
VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE instance, HWND mainWindow, UINT command, LPARAM, LPARAM, int code, ProgressCallback progress);
/* Commands 31000-31130; any other number answers -5. */
VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);
/* The image-window client procedure (type 1: all image windows). */
VT_EXPORT int WINAPI OverlayClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

/* ---- Dialogs built by macros ----------------------------------------- */

/* A new dialog record (title cut to 100 characters): its id, -8. */
VT_EXPORT SHORT VtDlgCreate(const char* title);
/* One control from its description ("kind [name] options left,top,width,height"):
 * the control id (the dialog id for "sysmenu"); -2, -7, -8, -9; -5 once the
 * dialog is shown. */
VT_EXPORT SHORT VtDlgInsert(SHORT dialog, const char* description, const char* caption, const char* values);
/* Mode 0 modal (the closing button's id), 1 modeless, 2 modeless with the
 * main window disabled (the dialog id); rect {left, top, right, bottom},
 * right -1 fits the window to the controls; -2, -5, -8. */
VT_EXPORT SHORT VtDlgShow(SHORT dialog, SHORT mode, const RECT* rect);
/* A control's value into buffer (size bytes); 0, -2, -7. */
VT_EXPORT LONG VtDlgGet(SHORT dialog, SHORT control, LONG size, void* buffer);
/* A control's value from value or data; 0, -2, -7. */
VT_EXPORT LONG VtDlgSet(SHORT dialog, SHORT control, LONG value, const void* data);
/* 0, -2 no such dialog, -9 already being destroyed. */
VT_EXPORT LONG VtDlgDestroy(SHORT dialog);

/* ---- Drawings over image windows ------------------------------------- */

/* n 2 a line, -10 a rectangle by two corners, other negative n a marker at
 * one point, other positive n a polyline of n points; the id, -2, -8. */
VT_EXPORT SHORT _VtDraw(POINT* points, SHORT n, WORD style);
/* A text anchored at point (image coordinates); the id, -2, -8. */
VT_EXPORT SHORT _VtDrawText(const char* text, const POINT* point, WORD style);
/* id -2 all drawings, -1 those of the active image window, else that one
 * (-7 when there is none); 0. */
VT_EXPORT LONG _VtDrawClear(SHORT id);
/* The drawings of the document's image window; 0. */
VT_EXPORT LONG _VtDrawClearDoc(SHORT document);
/* DRAW_GET_*; 0, -1 unknown id or no points, -2 unknown attribute. */
VT_EXPORT LONG _VtDrawGet(SHORT attribute, SHORT id, void* out);
/* DRAW_SET_NOTIFY with value pointing to the window's handle as its 32-bit
 * id (what a macro passes); 0, -1, -2. */
VT_EXPORT LONG _VtDrawSet(SHORT attribute, SHORT id, const void* value);
/* The user picks up to maximum points on one image; the document id, -2,
 * -6 aborted (count tells how many were picked), -7 null points or count.
 * The prompt's text after a line feed prompts for the further points. */
VT_EXPORT SHORT _VtGetLine(const char* prompt, POINT* points, SHORT* count, SHORT maximum, WORD style);

/* Where point picking waits for clicks.  By default the macro command
 * library's click wait (VtDocClick) and documents (VtDocGet); a test or an
 * embedding program may drive the picking with clicks of its own. */
typedef struct OverlayPickSource {
    /* Waits for a click into an image window: the document id with the
     * image point, negative when the wait failed or was ended. */
    LONG (*click)(const char* prompt, POINT* point);
    /* The active document's id, negative when there is none. */
    LONG (*activeDoc)(void);
    /* The image window of a document, null when there is none. */
    HWND (*docWindow)(LONG document);
    /* Ends a pending click wait. */
    void (*endWait)(void);
} OverlayPickSource;

/* Null restores the default source. */
VT_EXPORT void OverlaySetPickSource(const OverlayPickSource* source);

/* Test hook: every drawing and plot freed, every dialog destroyed, the
 * main window and the client slot forgotten, as in a fresh process. */
VT_EXPORT void OverlayResetState(void);

/* ---- Plot windows ---------------------------------------------------- */

/* Data types of _VtPlotData and _VtPlotRange: 0 i16, 1 u16, 2 i32, 3 u32,
 * 4 float, 5 double.  Axis 0 x, 1 y. */
/* A plot (owner 0: the main window), not shown yet; its id, 0 on failure. */
VT_EXPORT SHORT _VtPlotCreate(HWND owner, const char* title);
/* x (axis 0) or y (axis 1) values of the active plot; 0, -1. */
VT_EXPORT LONG _VtPlotData(SHORT id, WORD axis, WORD type, const void* data, WORD count);
/* Range mode and fixed limits of an axis; 0, -1. */
VT_EXPORT LONG _VtPlotRange(SHORT id, WORD axis, WORD type, WORD mode, const void* values);
/* Comma-separated settings; the number applied, -1, -2. */
VT_EXPORT LONG _VtPlotSet(SHORT id, const char* text);
/* show 0 hides, else shows or activates the window; 0, -1, -2. */
VT_EXPORT LONG _VtPlotShow(SHORT id, WORD show);
/* Repaints the plot window; 0, -1. */
VT_EXPORT LONG _VtPlotUpdate(SHORT id);
/* 0, -1. */
VT_EXPORT LONG _VtPlotDestroy(SHORT id);
/* 1 graph handle, 2 window handle written to pointer, 3 owner from the HWND
 * at pointer, 4 spare value from pointer; 0, -1. */
VT_EXPORT LONG _VtPlotControl(SHORT id, LONG code, void* pointer);

#endif /* VTOVRL32_H */
