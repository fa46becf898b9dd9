/*
 * KSGRID32, the grid control library: the grid (ksgrid_grid.h), the spreadsheet transfer settings
 * (section "DDEEXCEL" of the main program's INI file), the VtDde macro
 * command and the output text window of the main program.
 *
 * No spreadsheet or plotting program takes tables over dynamic data
 * exchange on this system.  A transfer (DDEclipboard) therefore writes the
 * clipboard table into a CSV sheet file in the user's data folder,
 * $XDG_DATA_HOME/VistrelPrime/Transfer/<sheet>.csv ("Sheet1.csv" for the
 * active sheet), at the target cell, advances the target cell as after a
 * paste, leaves the table on the clipboard and tells the user that the
 * program could not be reached and where the table went (result -1).
 * Conversations of VtDde never open.
 *
 *     DDEstart(instance, iniPath);   // at start-up
 *     ... put a tab-separated table on the clipboard ...
 *     DDEclipboard();                // rows 5-14 of Sheet1.csv, say
 *     DDEend();                      // at exit: settings written back
 */
#ifndef KSGRID32_H
#define KSGRID32_H

#include "vtsys/windows.h"
#include "ksgrid_grid.h"

#define DDE_SECTION "DDEEXCEL"

/* Reads the transfer settings from the INI file (when a path is given)
 * and keeps the path; 0 on success. */
VT_EXPORT LONG DDEstart(HINSTANCE instance, LPCSTR iniPath);
/* Writes Sheet, TargetProgram, ProgramPath and Append back; 0 on success,
 * -1 when the file cannot be written, 1 when DDEstart kept no path. */
VT_EXPORT LONG DDEend(void);
/* Sends the clipboard table (lines of tab-separated cells) to the target
 * (above); -1 after telling the user that the program cannot be reached. */
VT_EXPORT LONG DDEclipboard(void);
/* The transfer options dialog (dialog 100), modal; 1 OK, 0 Cancel.  Each
 * setting changed in it is recorded as a VtDde(DDE_SET, ...) statement
 * (message 0x1500, kind 0) to the root owner of parent. */
VT_EXPORT LONG DDEoptions(HWND parent);
VT_EXPORT INT_PTR CALLBACK DdeOptionsDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Conversations: DDEopen gives null (an empty path too), DDEclose ignores
 * null, DDEpoke and DDEexecute answer 0 or -1.  DDErequest copies the
 * reply into at most size - 1 characters and a zero and returns its
 * length, 0 on failure; a size below 1 writes nothing. */
VT_EXPORT HCONV DDEopen(LPCSTR programOrService, LPCSTR topic);
VT_EXPORT void DDEclose(HCONV conversation);
VT_EXPORT LONG DDEpoke(HCONV conversation, LPCSTR item, LPCSTR text);
VT_EXPORT LONG DDErequest(HCONV conversation, LPCSTR item, LPSTR buffer, LONG size);
VT_EXPORT LONG DDEexecute(HCONV conversation, LPCSTR command);

/* VtDde sub-codes. */
#define DDE_OPEN 1
#define DDE_CLOSE 2
#define DDE_POKE 3
#define DDE_REQUEST 4
#define DDE_EXECUTE 5
#define DDE_SET 6
#define VTDDE_COMMAND 26400

/* Serves VtDde (command 26400): subCode and its two texts; text2 is the
 * output buffer (text2Size bytes) for DDE_REQUEST.  Another command number
 * gives -1000, another sub-code -7. */
VT_EXPORT LONG DdeMacroCommand(HWND window, LONG command, LONG subCode, LPCSTR text1, LPSTR text2, LONG text2Size);

/* The transfer settings as they stand (for the options dialog and tests). */
typedef struct DdeSettings {
    char sheet[128];
    char targetProgram[128];
    char programPath[260];
    LONG append; /* 0 shift by increments, 1 below, 2 right */
    LONG nextRow, nextCol, lastRow, lastCol;
    LONG rowInc, colInc;
} DdeSettings;
VT_EXPORT void DdeGetSettings(DdeSettings* out);

/* The output text window: a multi-line edit filling the dialog parent. */
#define OUTPUT_APPEND 1 /* count: most characters kept; text appended */
#define OUTPUT_CLEAR 2
#define OUTPUT_GETTEXT 3  /* count: buffer size without the zero; result: copied (the newest text) */
#define OUTPUT_LIMIT 4    /* count: most characters kept; result: now held */
#define OUTPUT_TABSTOPS 5 /* count 1-100 stops (16-bit, dialog units) in text */

VT_EXPORT HWND OutputCreate(HWND parent, int controlId, LPCSTR initialText);
/* Results are 16-bit values. */
VT_EXPORT LONG OutputControl(HWND control, LONG code, LONG count, void* text);
VT_EXPORT LONG OutputPrint(HWND control);

#endif /* KSGRID32_H */
