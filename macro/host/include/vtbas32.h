/*
 * vtbas32, the macro language host: what the main program uses of it at
 * start-up, for its current script, its menus and its macro toolbar.
 *
 * This installation carries no macro interpreter and no macro editor yet:
 * the host keeps the main window, the tool folder, the editor's file name
 * and text and the toolbar script, and answers a run with 0 ("could not be
 * run") so that the program goes on.
 */
#ifndef VTBAS32_H
#define VTBAS32_H

#include "vtsys/windows.h"

/* Codes of VtBasicControl. */
#define VTB_INIT 1 /* argument: main window, text: tool module folder */
#define VTB_FILENAME                                                                                                   \
    3                    /* argument 0: copy the editor's file name into text (260);
                                1: make text the editor's file */
#define VTB_OPEN 4       /* open text as a file in the editor (argument: mode) */
#define VTB_SAVE 5       /* save when modified (0 asks first, 2 saves); 1 when saved */
#define VTB_RUNMODE 6    /* 0 normal, 1 show code, 2 trace; 4 with no text leaves pause */
#define VTB_APPENDLINE 7 /* append text as the editor's last line */
#define VTB_EDITORMODE 8 /* 0 or 1 */
#define VTB_SELECTSUB 9  /* select the sub named by text */
#define VTB_MODIFIED 12  /* 1 when the editor's text is modified */

VT_EXPORT LONG VtBasicControl(LONG code, LONG_PTR argument, LPSTR text);
/* Runs a macro of the current compiled script by name; its result, or 0
 * when it could not be run. */
VT_EXPORT LONG VtBasicRun(LONG reserved, LPCSTR macroName);
/* Closes the compiled script.  VtBasicRegisterFree is the same entry. */
VT_EXPORT LONG VtBasicClose(void);
VT_EXPORT LONG VtBasicRegisterFree(void);
/* Edits a button's macro script; 1 when the editor took it, else 0 after
 * posting WM_COMMAND with cancelledId to the notify window. */
VT_EXPORT LONG VtBasicEditButtonFunction(LPCSTR scriptPath, HWND notifyWindow, LONG savedId, LONG cancelledId);
/* 1 when the file became the toolbar script; 0 when the host is not
 * initialised, the path is empty or the file cannot be read. */
VT_EXPORT LONG VtBasicOpenToolbarScript(LPCSTR scriptPath);
/* Runs a sub of the toolbar script; -1 when the host is not initialised or
 * no toolbar script is set or readable, else the run's result. */
VT_EXPORT LONG VtBasicRunToolbar(LPCSTR subName);

#endif /* VTBAS32_H */
