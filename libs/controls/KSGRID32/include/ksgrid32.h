/*
 * KSGRID32, the grid control library: the grid (ksgrid_grid.h), the spreadsheet transfer settings
 * (section "DDEEXCEL" of the main program's INI file), the VtDde macro
 * command and the output text window of the main program.
 *
 * No spreadsheet program is reachable over dynamic data exchange in this
 * installation: transfers and conversations report that the target cannot
 * be reached, while the settings are kept and written back as usual.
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
/* Sends the clipboard table to the spreadsheet program; 0 or a negative
 * code (-1: the target program cannot be reached, after telling the user). */
VT_EXPORT LONG DDEclipboard(void);
/* The transfer options dialog; 1 OK, 0 Cancel. */
VT_EXPORT LONG DDEoptions(HWND parent);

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
#define OUTPUT_GETTEXT 3  /* count: buffer size without the zero; result: copied */
#define OUTPUT_LIMIT 4    /* count: most characters kept; result: now held */
#define OUTPUT_TABSTOPS 5 /* count 1-100 stops (16-bit, dialog units) in text */

VT_EXPORT HWND OutputCreate(HWND parent, int controlId, LPCSTR initialText);
/* Results are 16-bit values. */
VT_EXPORT LONG OutputControl(HWND control, LONG code, LONG count, void* text);
VT_EXPORT LONG OutputPrint(HWND control);

#endif /* KSGRID32_H */
