/*
 * VTAOI32, the area-of-interest library and tool: the entries the main
 * program calls at start-up, at frame destruction, from its menu commands
 * and from the tools toolbar.
 *
 * The ellipse and irregular tools register a client procedure with the
 * main window (REQ_REGISTER_CLIENT) when they start and free the slot when
 * they stop; command 8 answers that slot, -1 while not started.
 */
#ifndef VTAOI32_H
#define VTAOI32_H

#include "vtsys/windows.h"

/* Commands of AoiEllipse, AoiIrregular and AoiMultiple. */
#define AOI_CMD_START 1
#define AOI_CMD_RESTART 2
#define AOI_CMD_HIDE 3 /* AoiMultiple: free the image's AOI set */
#define AOI_CMD_STOP 4
#define AOI_CMD_DRAGSTATE 6
#define AOI_CMD_APPEND 7 /* AoiMultiple only */
#define AOI_CMD_SLOT 8

#define AOI_DRAG_NONE 0
#define AOI_DRAG_MOVING 2

/* Sent by AoiMultiple's start to the notify window when no image is active. */
#define AOI_MSG_NO_IMAGE 1025

/* File of the saved areas of interest, in the module folder. */
#define AOI_SETTINGS_FILE "vtaoi.ini"

/* The image's set of several areas of interest, kept by AoiMultiple: the
 * image's tagged data AOI_TAG_MULTI_LIST holds the address of the list
 * block (process-local).  The block starts with the 16-bit show flag (the
 * number of entries while the set is shown, 0 while it is hidden: not
 * drawn, but kept and saved); the entries follow in the order they were
 * appended.  Workspace files keep the set in their stream "AOIList". */
#define AOI_TAG_MULTI_LIST (-910)
#define AOI_ENTRY_RECT 1
#define AOI_ENTRY_ELLIPSE 2
#define AOI_ENTRY_POLYGON 3
typedef struct tagAOI_LIST_ENTRY {
    SHORT kind;                     /* AOI_ENTRY_... */
    SHORT count;                    /* points of a polygon */
    void* data;                     /* RECT (kinds 1 and 2) or POINT array */
    struct tagAOI_LIST_ENTRY* next; /* null at the end */
} AOI_LIST_ENTRY;
typedef struct tagAOI_LIST {
    SHORT current;
    AOI_LIST_ENTRY* first;
} AOI_LIST;

/* Binds the tool to the main window and the tools toolbar (may be null)
 * and registers the multiple-AOI client procedure; 1. */
VT_EXPORT LONG AoiInit(HWND mainWindow, HWND toolbar);
/* Reads the manager's list from AOI_SETTINGS_FILE in the module folder
 * (REQ_GET_MODULE_FOLDER); 1, or 0 when the file cannot be read (the
 * list is kept). */
VT_EXPORT LONG AoiRestoreFromFile(HWND mainWindow);
/* Writes the list there and frees it; 1, or 0 when the file cannot be
 * written or the list is empty (an empty list deletes the file). */
VT_EXPORT LONG AoiSaveToFile(HWND mainWindow);
/* Shows (or activates) the manager; 1. */
VT_EXPORT LONG AoiManager(HWND mainWindow);
/* AoiEllipse and AoiIrregular return -1 except for commands 6 (the phase:
 * ellipse 1 no shape yet, 2 shape exists; irregular 0-2) and 8 (slot). */
VT_EXPORT LONG AoiEllipse(HWND mainWindow, HWND notifyWindow, LONG command, void* record);
VT_EXPORT LONG AoiIrregular(HWND mainWindow, HWND notifyWindow, LONG command, void* record);
/* Always -1. */
VT_EXPORT LONG AoiMultiple(HWND mainWindow, HWND notifyWindow, LONG command, void* unused);
/* Frees the AOI set of the given image (not only the active one) and
 * removes its tag: for an image whose window closes.  1 when the image had
 * a set, 0 otherwise. */
VT_EXPORT LONG AoiFreeMultiple(LONG image);

/* Number of entries in the manager's list (restored at start-up). */
VT_EXPORT LONG AoiListCount(void);

/* ---- Automatic edge-following trace ----
 * AoiTraceEdge extends the open outline of the irregular tool along an
 * intensity edge of the image, from the click onwards, until the outline
 * runs into itself (a loop among its last 29 points of more than 50 is cut
 * off; meeting its first point does not count), the trace would leave
 * `visible`, no edge can be followed, or `stop` answers non-zero.  First
 * the digital line from the last point to the click is appended.  Points
 * pass the outline's decimation: while `countdown` is positive a point is
 * skipped; at min(capacity, 32000) points the outline is halved (every
 * other point kept) and `period` doubled.
 *
 *   AOI_TRACE t = {image, visible, click, 3, 5, 1, points, count, 32000, 1, 0};
 *   if (AoiTraceEdge(&t) == 0) count = t.count;
 *
 * 0 when a trace ran (whatever ended it); -1 when none started and nothing
 * changed: no point, a click outside the image or on the only point, an
 * image of one pixel, no edge stronger than 20 within 6 pixels across the
 * direction from the last point to the click. */
typedef struct tagAOI_TRACE {
    LONG image;     /* the core image traced (colour: the mean of its channels) */
    RECT visible;   /* inclusive image coordinates the trace may enter */
    POINT click;    /* image coordinates; from the last point it gives the direction */
    LONG threshold; /* 1-10: edge strength 5, 10, 20, 30, 50, 70, 90, 120, 150, 200 */
    LONG speed;     /* 1-9: look-ahead depth and step; below 5 it pauses 60 ms after every speed + 1 steps */
    LONG noise;     /* 0-5: smoothing of the grey values before edges are sought */
    POINT* points;  /* the outline, appended to */
    LONG count;     /* in: points placed (at least 1); out: points now */
    LONG capacity;  /* points `points` holds, at least 2 */
    LONG period;    /* decimation period, kept between calls (start with 1) */
    LONG countdown; /* points still to skip, kept between calls (start with 0) */
    /* Called for every point appended (draw it, move the pointer), or null. */
    void (*draw)(void* context, const POINT* point);
    /* Asked between look-aheads: non-zero ends the trace (Space, a click,
       the mouse capture lost), or null. */
    LONG (*stop)(void* context);
    void* context;
} AOI_TRACE;
VT_EXPORT LONG AoiTraceEdge(AOI_TRACE* trace);
/* AoiTraceEdge modally on an image window (the irregular tool's automatic
 * trace): every point appended is drawn in red on the window (a dashed
 * line to it when it lies more than a pixel from the previous one) and the
 * mouse pointer follows it (points converted by REQ_POINTS_TO_WINDOW);
 * the trace also ends on Space or a left click in the window's queue (both
 * taken from it; other keys are taken and ignored) and when the window
 * loses the mouse capture it held at the start.  The record's own draw and
 * stop are called too.  A beep tells that it ended or did not start.  The results
 * of AoiTraceEdge; -1 also for a window that does not exist. */
VT_EXPORT LONG AoiTraceOnWindow(HWND window, AOI_TRACE* trace);

#endif /* VTAOI32_H */
