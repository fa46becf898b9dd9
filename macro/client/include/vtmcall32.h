/*
 * VTMCALL32, the macro command client library: the parts the main program
 * calls at start-up, from its frame and at exit.
 *
 * The main program publishes its main window for other processes through
 * InitIpc (the 4-byte shared memory "VT4IPCSharedMem") and withdraws it
 * with CloseIpc.  CallMacroFunc serves MSG_MACRO_REQUEST: it asks the main
 * window for the target module (REQ_LOAD_TOOL) and calls the named entry.
 */
#ifndef VTMCALL32_H
#define VTMCALL32_H

#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

/* Transport results. */
#define MCR_NO_MAIN_WINDOW (-1)
#define MCR_NO_MODULE (-3)
#define MCR_NO_PROCEDURE (-4)
#define MCR_NO_PACKET (-8)
#define MCR_BAD_PACKET (-1000)
#define MCR_BAD_RECORD (-1001)

#define MACRO_REQUEST_SIZE 508
#define MACRO_MAX_ARGS 20

/* One macro request.  The byte layout is binding: the same 508 bytes
 * travel inside the request packet of another process.
 *   0 size (508)   4 procedure[128]   132 module[128] (no extension)
 *   260 argument count   264 values[20]   344 flags[20]   424 sizes[20]
 *   504 command number */
typedef struct MacroRequest {
    DWORD size;
    char procedure[128];
    char module[128];
    SHORT argCount;
    WORD reserved;
    LONG values[MACRO_MAX_ARGS];
    DWORD flags[MACRO_MAX_ARGS];
    LONG sizes[MACRO_MAX_ARGS];
    DWORD command;
} MacroRequest;

/* Argument flags of a request (flags[i]; sizes[i] as noted). */
#define MACRO_ARG_VALUE 0x0000    /* plain value, size 0 */
#define MACRO_ARG_OUT 0x2000      /* output copied back, size in bytes */
#define MACRO_ARG_OUT_TEXT 0x3000 /* output text copied back, size = buffer length */
#define MACRO_ARG_IN_TEXT 0x5000  /* input text ending in NUL, size -1 */

/* The text of argument `index` of a request whose flags mark it as text,
 * or null.  A 32-bit slot cannot hold an address of this process, so the
 * slot holds a token that the calling stub registered for the duration of
 * its call; the serving tool reads (and for MACRO_ARG_OUT_TEXT writes at
 * most sizes[index] bytes of) the caller's text through this function. */
VT_EXPORT char* MacroArgText(const MacroRequest* request, LONG index);

/* 1 when the main window was published; 0 when already initialised or the
 * shared memory could not be created or mapped. */
VT_EXPORT LONG InitIpc(HWND mainWindow, ProgressCallback callback);
/* Writes the main window and progress callback known here; returns 1. */
VT_EXPORT LONG IpcInitialize(HWND* mainWindow, ProgressCallback* callback);
/* Code 1 keeps the low 16 bits of value as the option word and returns 0;
 * code 0 returns -65536; other codes return 0. */
VT_EXPORT LONG ControlIpc(LONG code, LONG value, LONG reserved);
/* Forgets the main window and closes "VT4IPCSharedMem": the result of
 * closing it, 0 when it was not open. */
VT_EXPORT LONG CloseIpc(void);
/* Serves one MSG_MACRO_REQUEST (wParam packetId, lParam request). */
VT_EXPORT LONG CallMacroFunc(HWND mainWindow, DWORD packetId, MacroRequest* request, ProgressCallback* callbackAddress);

/* Menu editor commands (its tool is not part of this installation: the
 * requests answer MCR_NO_MODULE).  Attributes outside 1-7 give -7. */
VT_EXPORT LONG VtMenuEdSet(LONG attribute, LONG value, void* data);
VT_EXPORT LONG VtMenuEdShow(LONG show);
VT_EXPORT LONG VtMenuEdGet(LONG attribute, LONG value, void* out);

/* Stubs of tool macro commands used by the image windows and the status
 * bar.  Each answers the serving tool's result, or MCR_NO_MAIN_WINDOW
 * before InitIpc and MCR_NO_MODULE when the tool is not installed. */
/* Tint of the active image: 0 remove, 1 red, 2 green, 3 blue. */
VT_EXPORT LONG VtPcTint(LONG tint);
/* Code 12 of calibration 0: the system spatial calibration (0 when none). */
VT_EXPORT LONG VtSCalGetLong(LONG calibration, LONG code, LONG* value);
VT_EXPORT LONG VtLocZoomShow(LONG show);
/* The dye tool (module VTDYE32, entry MacroExecFunction1).  VtDyeSelect
 * lets the user choose a dye, starting at the one named in the buffer, and
 * the tool writes the chosen name into the buffer (at most MAX_PATH bytes);
 * VtDyeApply applies the named dye (applyTo 1 frame, 2 image, 3 portion;
 * mode the tint flag).  -7 for a missing name. */
VT_EXPORT LONG VtDyeSelect(char* name);
VT_EXPORT LONG VtDyeApply(const char* name, LONG applyTo, LONG mode);
/* The capture library's own entries, loaded through REQ_LOAD_TOOL with -1. */
VT_EXPORT LONG VtAcqShow(LONG what, LONG value);
VT_EXPORT LONG VtAcqControl(LONG code, LONG subCode, void* values);

#endif /* VTMCALL32_H */
