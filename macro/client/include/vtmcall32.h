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

#include <stdint.h>

#include "vtmcall32_codes.h"
#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

#define MACRO_REQUEST_SIZE 508
#define MACRO_MAX_ARGS 20

/* One macro request inside a process.  The size field holds 508, the size
 * of the record on the wire: between processes the request travels as a
 * 508-byte record
 *   0 size (508)   4 procedure[128]   132 module[128] (no extension)
 *   260 argument count   264 values[20]   344 flags[20]   424 sizes[20]
 *   504 command number
 * followed by the arguments' data.  Inside a process the values are
 * pointer-wide, so an argument with flags holds the address of its data. */
typedef struct MacroRequest {
    DWORD size;
    char procedure[128];
    char module[128];
    SHORT argCount;
    WORD reserved;
    LONG_PTR values[MACRO_MAX_ARGS];
    DWORD flags[MACRO_MAX_ARGS];
    LONG sizes[MACRO_MAX_ARGS];
    DWORD command;
} MacroRequest;

/* Argument flags of a request (flags[i]; sizes[i] as noted). */
#define MACRO_ARG_VALUE 0x0000    /* plain value, size 0 */
#define MACRO_ARG_TEXT 0x1000     /* the data is NUL-terminated text */
#define MACRO_ARG_OUT 0x2000      /* output copied back, size in bytes */
#define MACRO_ARG_IN 0x4000       /* input read by the receiver, size in bytes */
#define MACRO_ARG_OUT_TEXT 0x3000 /* output text copied back, size = buffer length */
#define MACRO_ARG_IN_TEXT 0x5000  /* input text ending in NUL, size -1 (measured) or explicit */

/* The packed argument list of MSG_MACRO_COMMAND (its lParam; wParam is the
 * command number): the request's count and values, pointers as the
 * request holds them in the main program's process. */
typedef struct MacroCommandArgs {
    SHORT argCount;
    WORD reserved;
    LONG_PTR values[MACRO_MAX_ARGS];
} MacroCommandArgs;

/* The text of argument `index` of a request whose flags mark it as text
 * (MACRO_ARG_IN_TEXT or MACRO_ARG_OUT_TEXT), or null.  A serving tool
 * writes at most sizes[index] bytes into an output text. */
VT_EXPORT char* MacroArgText(const MacroRequest* request, LONG index);

/* Delivers one request to the main program's main window and answers the
 * serving procedure's result (outputs written into the caller's buffers,
 * never more than each argument's size).  Inside the main program's process
 * the request is sent as it is; from another process it travels in a packet
 * (see transport.cpp) after the interface-version handshake.
 * MCR_BAD_RECORD for a record size other than 508 or more than 20
 * arguments (a negative count means none), MCR_BAD_PACKET for a size below
 * -1 or a size -1 on anything but an input text, MCR_NO_MAIN_WINDOW when no
 * main window is found or its version is not accepted, MCR_NO_PACKET when
 * the packet cannot be made. */
VT_EXPORT LONG CallIpcEx(MacroRequest* request, WORD command);
/* Copies procedure and module (at most 127 characters each) into the
 * request and calls CallIpcEx. */
VT_EXPORT LONG SendNamedRequest(MacroRequest* request, WORD command, const char* procedure, const char* module);
/* The library's own macro entry, MacroExecFunction, is reached by module
 * name "VTMCALL32" only (tools export entries of the same name): it serves
 * the main program's commands or forwards them as MSG_MACRO_COMMAND, -5 for
 * numbers it does not know. */
/* For the main program serving a request of its own process: 1 when the
 * library's entry (MacroExecFunction) hands `command` on to the main window
 * as MSG_MACRO_COMMAND, with `args` filled as it would send them; 0 for a
 * command the entry serves itself or does not know.  The main program may
 * then serve the command directly instead of through the entry. */
VT_EXPORT LONG VtMcallForwardedCommand(const MacroRequest* request, WORD command, MacroCommandArgs* args);
/* Tells the library that the main program has said on the error output why
 * a command failed, so that its stub says it no second time. */
VT_EXPORT void VtMcallNoteFailureSaid(void);
/* Runs procedure(mainWindow, code, userData, progress address) on the main
 * program's user-interface thread; -1 without a main window.  For callers
 * inside the main program's process. */
typedef LONG(WINAPI* UiThreadProcedure)(HWND mainWindow, WPARAM code, LONG userData, void* progressCallbackAddress);
VT_EXPORT LONG CallIpc(LONG userData, WORD code, UiThreadProcedure procedure);
/* Starts a program (commandLine split at blanks, double quotes group);
 * flags 2 waits for its end with the main and foreground windows disabled,
 * flags 1 ends it at CloseIpc when it still runs.  Non-zero when started. */
VT_EXPORT LONG VtAppRun(const char* commandLine, WORD showCommand, WORD flags);
/* Macro command 24000: switches the main program's template mode. */
VT_EXPORT LONG VtTemplateMode(SHORT mode);
/* A string of this library's string table in a per-thread 256-byte buffer
 * (unchanged when the string is missing), valid until the thread's next
 * call. */
VT_EXPORT const char* LoadLibraryText(UINT id);

/* Test hook: the next packet id that a request of this process takes. */
VT_EXPORT void VtMcallSetNextPacketId(DWORD id);

/* The macro host names the function that tells, while a macro calls a
 * command, how many bytes the command may write from an address it got as
 * an argument (-1: not known, as for a caller in C).  Every command that
 * writes into the caller's memory asks it and answers -7, writing nothing,
 * when its data does not fit. */
typedef int64_t (*VtArgCapacityQuery)(const void* address);
VT_EXPORT void VtMcallSetArgCapacityQuery(VtArgCapacityQuery query);
/* The answer of that function for address (-1 when none is set): for the
 * libraries a command hands its caller's buffers to. */
VT_EXPORT int64_t VtMcallArgCapacity(const void* address);
/* The macro host also names the functions that let a command keep the
 * macro's array behind an argument for later calls (the point list that
 * VtMorePts extends): keep gives an id (0: not a macro's array), write
 * copies bytes into the array behind the kept address during a later call
 * (0 done, -1 not there), release lets it go. */
typedef uint32_t (*VtArgKeep)(const void* address);
typedef int (*VtKeptWrite)(uint32_t id, size_t offset, const void* data, size_t size);
typedef void (*VtKeptRelease)(uint32_t id);
VT_EXPORT void VtMcallSetArgKeeper(VtArgKeep keep, VtKeptWrite write, VtKeptRelease release);

/* 1 when the main window was published; 0 when already initialised or the
 * shared memory could not be created or mapped. */
VT_EXPORT LONG InitIpc(HWND mainWindow, ProgressCallback callback);
/* The same for a main program that serves only its own process (a batch
 * run beside the user's own instance): requests of this process reach the
 * window, but nothing is published for other processes and CloseIpc leaves
 * the shared record alone.  1 when set, 0 when already initialised. */
VT_EXPORT LONG InitIpcPrivate(HWND mainWindow, ProgressCallback callback);
/* Writes the main window and progress callback known here; returns 1. */
VT_EXPORT LONG IpcInitialize(HWND* mainWindow, ProgressCallback* callback);
/* Code 1 keeps the low 16 bits of value as the option word and returns 0;
 * code 0 returns -65536; other codes return 0.  The transport does not
 * consult the option word. */
VT_EXPORT LONG ControlIpc(LONG code, LONG value, LONG reserved);
/* Ends the programs started by VtAppRun with flag 1 that still run,
 * forgets the main window and closes "VT4IPCSharedMem", blanking the record
 * only while it still names this process's window: the result of closing
 * it, 0 when it was not open. */
VT_EXPORT LONG CloseIpc(void);
/* Serves one MSG_MACRO_REQUEST (wParam packetId, lParam request): a
 * request of this process by address (packetId 0), or the packet of another
 * process by id, checked before it is touched (MCR_BAD_PACKET,
 * MCR_BAD_RECORD).  The module must be a plain module name of the tool
 * folder (MCR_NO_MODULE otherwise) and the procedure one of its own macro
 * entries, a name ending in "MacroExecFunction" and optional digits
 * (MCR_NO_PROCEDURE otherwise). */
VT_EXPORT LONG CallMacroFunc(HWND mainWindow, DWORD packetId, MacroRequest* request, ProgressCallback* callbackAddress);

/* Menu editor commands: requests to the menu editor tool (VTMENUED,
 * MacroExecFunction1, commands 10010-10030; MCR_NO_MODULE without it).
 * Attributes outside 1-7, and reading attribute 5, give -7 without a
 * request. */
VT_EXPORT LONG VtMenuEdSet(LONG attribute, LONG value, void* data);
VT_EXPORT LONG VtMenuEdShow(LONG show);
VT_EXPORT LONG VtMenuEdGet(LONG attribute, LONG value, void* out);

/* The capture library's own entries, loaded through REQ_LOAD_TOOL with -1. */
VT_EXPORT LONG VtAcqShow(LONG what, LONG value);
VT_EXPORT LONG VtAcqControl(LONG code, LONG subCode, void* values);
VT_EXPORT LONG VtAcqAverage(LONG frames, LONG divisor);
VT_EXPORT LONG VtAcqSnap(LONG destination);
VT_EXPORT LONG VtAcqTimed(const char* folder, const char* baseName, LONG first, LONG count, LONG interval);
VT_EXPORT LONG VtAcqMultiSnap(LONG a, LONG b, LONG c);
VT_EXPORT LONG VtAcqSettings(const char* file, LONG mode);
VT_EXPORT LONG VtAcqSelectDriver(const char* driver, LONG mode);

/* The generated stubs of the macro commands (macro/vocabulary). */
#include "vtmcall32_commands.h"

#endif /* VTMCALL32_H */
