/*
 * The tool protocol: what a tool library exports to the main program and
 * the callbacks the main program hands it.
 *
 * A tool library exports (looked up by name with GetProcAddress):
 *   InterfaceFunction   run a menu command of the tool (TOOL_CODE_* below)
 *   ResourceFunction    marks a resource module (the main program only
 *                       looks it up)
 *   MacroExecFunction   the tool's side of a macro command (also numbered
 *                       MacroExecFunction1 ... and tool-specific names)
 *   Task1ClientProc ... client procedures the tool registers with
 *                       REQ_REGISTER_CLIENT (exported as _Task1ClientProc@24
 *                       on the old platform; GetProcAddress accepts both)
 *   TwainHookProc       message filter of the resident acquisition tool
 *
 * All callbacks use the standard calling convention of the platform and
 * take natural-width integers: handles and addresses travel in pointer-
 * sized values inside the process.
 */
#ifndef VT_TOOLPROTO_H
#define VT_TOOLPROTO_H

#include "vtsys/wintypes.h"

/* Interface version the main program answers to REQ_INTERFACE_VERSION with a
   non-zero lParam.  A tool that does not accept the answer refuses to run. */
#define TOOL_INTERFACE_VERSION 41

/* ---- Progress callback ---------------------------------------------------
 * One function of the main program through which long operations report
 * progress and notice cancellation.  Order of use: PROGRESS_BEGIN with the
 * text in c, PROGRESS_RANGE with start a and end b, PROGRESS_STEP with the
 * running count in a (answers 1 when the user cancelled), PROGRESS_END.
 * Counts and ranges are taken modulo 65536. */
#define PROGRESS_BEGIN 0 /* c: text (at most 519 characters) */
#define PROGRESS_END 1
#define PROGRESS_RANGE 2 /* a: range start, b: range end */
#define PROGRESS_STEP 4  /* a: running count -> 1 when cancelled */
#define PROGRESS_SUSPEND 500
#define PROGRESS_RESUME 501
#define PROGRESS_RESERVE 1111 /* c: owner token; until PROGRESS_END only calls with c == token are served */

typedef int(WINAPI* ProgressCallback)(int code, LPARAM a, LPARAM b, LPARAM c);

/* ---- Tool entry points --------------------------------------------------- */

/* Codes of InterfaceFunction besides a menu item's own number. */
#define TOOL_CODE_AUTOSTART (-1)      /* initialise without showing anything */
#define TOOL_CODE_REACTIVATE 1000     /* resident tool chosen again */
#define TOOL_CODE_CLOSE_RESIDENT 1001 /* resident tool: close at exit (command 0xFFFF) */
#define TOOL_COMMAND_CLOSE 0xFFFF

/* InterfaceFunction(instance, main window, menu command id, area handle of
   the active image for a transient tool or 0, 0, code, progress callback). */
typedef int(WINAPI* InterfaceFunctionProc)(HINSTANCE instance, HWND mainWindow, UINT commandId, LPARAM area,
    LPARAM reserved, int code, ProgressCallback progress);

/* MacroExecFunction(main window, command number, macro request, address of
   the progress-callback pointer) -> >= 0 success, negative failure. */
typedef int(WINAPI* MacroExecFunctionProc)(HWND mainWindow, int command, void* request, ProgressCallback* progress);

/* TwainHookProc(message) -> 1 when the message was consumed. */
typedef int(WINAPI* TwainHookProcType)(const struct tagMSG* message);

#define TOOL_EXPORT_INTERFACE "InterfaceFunction"
#define TOOL_EXPORT_RESOURCE "ResourceFunction"
#define TOOL_EXPORT_MACRO_EXEC "MacroExecFunction"
#define TOOL_EXPORT_TWAIN_HOOK "TwainHookProc"

/* ---- Client procedures and the tool event table --------------------------
 * ToolClientProc(window, slot, flag, event, wParam, lParam): flag 0 before
 * an action (the procedure may refuse or claim it by returning 1), flag 1 as
 * a notification afterwards.  A result of 1 means handled. */
typedef int(WINAPI* ToolClientProc)(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

/* Record of REQ_REGISTER_CLIENT. */
typedef struct tagClientRegistration {
    int type; /* CLIENT_TYPE_* */
    ToolClientProc procedure;
} ClientRegistration;

#define CLIENT_TYPE_BOUND 0   /* bound to one image window */
#define CLIENT_TYPE_FOLLOWS 1 /* follows the active image window */
#define CLIENT_TYPE_ALL 2     /* bound at registration, sees other windows' events too */
#define CLIENT_TYPE_FIXED 10  /* bound like 0 but never re-bound */

#define TOOL_EVENT_SLOTS 350

/* Tool events (window message numbers share the event argument). */
#define TE_CLIENT_REGISTERING 2000
#define TE_IMAGE_CLOSED 2001
#define TE_SLOT_FREED 2002
#define TE_SLOT_BOUND 2003
#define TE_APP_EXIT 2004
#define TE_WINDOW_ACTIVATED 2010
#define TE_AOI_CHANGED 2011
#define TE_RELAY_A 2012
#define TE_RELAY_B 2013
#define TE_QUERY_CLOSE_IMAGE 2014
#define TE_QUERY_CLOSE_APP 2015
#define TE_FRAME_CHANGED 2016
#define TE_RELAY_C 2017
#define TE_DOC_FILE_IO 2018
#define TE_DRAW_OVERLAY 2019
#define TE_SEQUENCE_UPDATE 2020
#define TE_UNDO_CALLBACK 2021
#define TE_UNDO_LIST_CHANGED 2022
#define TE_IMAGE_RELOADED 2023
#define TE_ACTIVE_INFO_CHANGED 2024
#define TE_IMAGE_CHANGED 2025
#define TE_TITLE_CHANGED 2026
#define TE_CLOSE_ALL 2027
#define TE_CAPTURE_EVENT 2028
#define TE_FILE_OPENED 2029
#define TE_CAPTURE_PROPS 2031
#define TE_DOC_INFO_CHANGED 2033
#define TE_STARTUP_DONE 2034
#define TE_CLOSE_TOOLS 2035
#define TE_IMAGE_LIST_CHANGED 2036
#define TE_ARRANGE_CHANGED 2038
#define TE_WINDOW_CREATED 2040
#define TE_HELP_CONTEXT 2041
/* An image is about to be saved: wParam 1 for an export (a copy), 0 for a
   save; lParam the document id of its window (0 when none is known). */
#define TE_SAVE_STARTING 2042
#define TE_FILE_BATCH 2043

#endif /* VT_TOOLPROTO_H */
