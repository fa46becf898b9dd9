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
/* ---- The ellipse tool ----------------------------------------------------
 * AoiEllipse: AOI_CMD_START and AOI_CMD_RESTART take the image rectangle of
 * an ellipse to show (may be null with AOI_CMD_START); AOI_CMD_HIDE drops
 * the shape so that the next drag draws a new one.  The client procedure
 * registered with the main window (ToolClientProc): */
VT_EXPORT int WINAPI AoiEllipseProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);
/* Sent to the notify window when the tool's slot is bound to an image
 * window (wParam 1) or freed (wParam 0). */
#define AOI_MSG_ELLIPSE_BOUND 0x0401

/* Always -1. */
VT_EXPORT LONG AoiMultiple(HWND mainWindow, HWND notifyWindow, LONG command, void* unused);
/* Frees the AOI set of the given image (not only the active one) and
 * removes its tag: for an image whose window closes.  1 when the image had
 * a set, 0 otherwise. */
VT_EXPORT LONG AoiFreeMultiple(LONG image);

/* Number of entries in the manager's list (restored at start-up). */
VT_EXPORT LONG AoiListCount(void);

/* ---- Irregular outlines, their geometry and the magic wand ------------
 *
 * The irregular tool keeps its outline on the image: tagged data
 * AOI_TAG_OUTLINE_POINTS holds the address of an array of
 * AOI_OUTLINE_CAPACITY POINTs (image coordinates; the main program owns the
 * array) and AOI_TAG_OUTLINE_COUNT the LONG number of points in use.
 *
 *   POINT square[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}};
 *   LONG n = AoiSimplifyOutline(square, 5); // 3: (0,0) (3,0) (3,1)
 */
#define AOI_TAG_OUTLINE_POINTS (-930)
#define AOI_TAG_OUTLINE_COUNT (-929)
#define AOI_OUTLINE_CAPACITY 32000

/* Drops a closing repeat of the first point, consecutive repeats and the
 * inner points of evenly spaced collinear runs (the differences between
 * neighbours compared exactly); the new count.  One point or none, or fewer
 * than 3 after dropping repeats, stay as they are. */
VT_EXPORT LONG AoiSimplifyOutline(POINT* points, LONG count);
/* Moving average of half width k over the dense chain of the outline,
 * written back in place (at most `capacity` points); the new count.  A
 * closed outline (closed != 0) is scaled about its centre to keep its area.
 * k <= 0, fewer than 5 dense points or a degenerate outline: unchanged. */
VT_EXPORT LONG AoiSmoothOutline(POINT* points, LONG count, LONG capacity, LONG k, LONG closed);
/* Area of the closed polygon (shoelace). */
VT_EXPORT double AoiPolygonArea(const POINT* points, LONG count);

/* The magic wand.  The pixels 4-connected to (x, y) whose values lie within
 * the 3 x 3 mean around (x, y) plus or minus the half range
 * (span max - span min) x wandRange x 0.00001, the span being the image's
 * intensity range; on bilevel images the pixels of value 1.  Colour images
 * are compared per channel.
 * AoiWandRegion fills mask (width x height bytes, 1 selected, may be null)
 * and returns the number of pixels selected; AoiWandOutline writes the
 * region's outer outline (pixel centres, clockwise, first point repeated at
 * the end; at most `capacity` points, halved to fit) and returns its count.
 * Both return -1 and change nothing for a point outside the image, a
 * one-pixel image, no image, or a pixel that is itself out of range. */
VT_EXPORT LONG AoiWandRegion(LONG image, LONG x, LONG y, LONG wandRange, BYTE* mask);
VT_EXPORT LONG AoiWandOutline(LONG image, LONG x, LONG y, LONG wandRange, POINT* outline, LONG capacity);

/* The irregular tool's settings dialog: AoiIrregular's AOI_CMD_START (which
 * does nothing more while the dialog is open) and AOI_CMD_HIDE open it,
 * owned by the main window, for tracing ("Trace") or for the wand ("Magic
 * wand") as the profile's "TraceTool" says; its Wand and Trace buttons
 * switch between the two.  Changed values take effect at once and are saved
 * in the profile when the dialog goes (AOI_CMD_STOP, finishing the outline,
 * the user closing it); its place is kept in the settings store
 * ("AoiManager", "TraceWinPos").  Without a screen (vtsysIsHeadless) no
 * dialog is made.  Command 5 with a LONG 0 asks for open lines: tracing is
 * then saved as the tool, and the dialog has no Wand button.
 *
 * The tool's client procedure (registered by AoiIrregular): image window
 * mouse and key messages, in window coordinates.
 *   left click          adds a point (a click on the last point adds none);
 *                       with the wand, picks the object under the click
 *   Ctrl+click (wand)   the same, the outline it replaces first added to
 *                       the image's AOI set (the program's VtAoiMultShow(1)
 *                       and VtAoiMultAppend(1), recorded)
 *   left drag           free-hand line
 *   right press <= 300 ms, released: finishes (smooths, simplifies) the
 *                       outline and closes the dialog; nothing once the
 *                       user closed the dialog.  A longer press or Shift
 *                       backs it up while the pointer moves away from the
 *                       last point
 *   Backspace           removes the last point
 *   capture lost        ends a drag, the outline as before the drag
 * Returns 1 when the message was used. */
VT_EXPORT int WINAPI AoiIrregProc(HWND window, int slot, int reserved, UINT message, WPARAM wParam, LPARAM lParam);
/* The tool's settings that shape the outline (profile section "AutoTrace"). */
VT_EXPORT void AoiIrregularSettings(LONG smoothing, LONG wandRange, LONG traceTool);
/* ---- The AOI manager ------------------------------------------------------
 * AOI_SETTINGS_FILE lies beside the user's profile (REQ_GET_PROFILE_PATH),
 * never in the program's folder; malformed entries of a list file are
 * skipped and counted on the output window.
 * The library's MacroExecFunction serves 2050 VtAoiManager(action, text), 2060
 * VtAoiChangeName(old, new) and 2080 VtAoiGet(201 | 202, index, out), with
 * the argument list the main program hands over (a 16-bit count, then
 * pointer-wide slots).  Results: 0 done, AOI_MGR_NO_ENTRY for a name or
 * position not in the list (or no AOI to add), AOI_MGR_NO_IMAGE without an
 * image window, AOI_MGR_BAD_ARGUMENT for a wrong action, query, name (1 to
 * 32 characters, no blanks) or empty path, AOI_MGR_FILE_FAILED when a list
 * file cannot be read or written.  Names and paths are recorded as BASIC
 * string literals, so any name replays to itself. */
#define AOI_MGR_ACTION_DELETE 0
#define AOI_MGR_ACTION_ADD 1
#define AOI_MGR_ACTION_SET 2
#define AOI_MGR_ACTION_SHOW 3
#define AOI_MGR_ACTION_HIDE 4
#define AOI_MGR_ACTION_LOAD 5
#define AOI_MGR_ACTION_SAVE 6
#define AOI_MGR_NO_ENTRY (-2)
#define AOI_MGR_NO_IMAGE (-6)
#define AOI_MGR_BAD_ARGUMENT (-7)
#define AOI_MGR_FILE_FAILED (-9)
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
