/*
 * vtbas32, the macro language host: the main program starts it once, names
 * its current script, runs macros by name, hands it the statements it
 * records while the user watches, and asks it before the program closes.
 * Toolbar and menu windows run their own script files through it.
 *
 * The host runs macros on the BASIC engine (vtbeng), which it loads at run
 * time from its own folder (see VtBasicEnginePath).  Every macro sees the
 * macro commands through the declaration files of the base folder: first
 * bas/vtmcall32.bas and bas/vtutil32.bas, then every other .bas file of
 * the bas folder, the .bas files of the base folder itself, and last the
 * encoded .enc files of the bas folder.
 *
 * Everything runs on the main program's user-interface thread.  A run does
 * not return until its macro has ended; while it runs, the host serves the
 * thread's messages now and then (also inside a loop that never calls
 * DoEvents), so the program stays responsive and its stop command
 * (VtBasicControl(VTB_RUNMODE, 4, 0)) ends the macro.
 */
#ifndef VTBAS32_H
#define VTBAS32_H

#include "vtsys/windows.h"

/* Codes of VtBasicControl. */
#define VTB_INIT 1       /* argument: main window, text: base (tool module) folder; 1 started */
#define VTB_CLOSEQUERY 2 /* 1 may close, 0 a macro is still active (it is asked to stop) */
#define VTB_FILENAME                                                                                                   \
    3              /* argument 0: copy the current script path into text (260);
                            non-zero: make text the current script */
#define VTB_OPEN 4 /* argument show: open text in the editor, its folder the last-used one */
#define VTB_SAVE 5 /* save the current script's text: 0 asks first, 2 saves; 1 when saved */
#define VTB_RUNMODE                                                                                                    \
    6                    /* 0 plain, 1 show code, 2 trace; 4 run state on (text non-null)
                            or off (text null): leaves a pause, the macro goes on */
#define VTB_APPENDLINE 7 /* append text unchanged to the current script's text */
#define VTB_EDITORMODE 8 /* 0 or 1 */
#define VTB_SELECTSUB 9  /* select the sub named by text */
#define VTB_PENDING 10   /* text: a VtBasicFeature; 1 when the editor knows the feature */
#define VTB_PENDING2 11  /* text: a feature name, switched on; 1 when known */
#define VTB_MODIFIED 12  /* 1 when the current script's text is modified */
#define VTB_STOP                                                                                                       \
    13 /* the program's stop command: ends the running macro
                            (a normal stop); 1 when one was running */
#define VTB_RUNTEXT                                                                                                    \
    14 /* text: what the current script's macros run as, line for line its
                            file's (conversions made in memory, the file left
                            as it is), while the editor's text stays as read;
                            null: the editor's text.  1 when the script is open */

/* A feature of the editor and its value (control code 10).  The editor
 * knows "$Feature V80Compatible" and "$Feature TabWidth" (1 to 8). */
typedef struct VtBasicFeature {
    LPCSTR name;
    LONG value;
} VtBasicFeature;

/* The editor's window (a top-level frame, hidden until shown) and the
 * program-text control in it; null before start-up.  For tests and for
 * the program's own windows that place themselves beside it. */
VT_EXPORT HWND VtBasicEditorWindow(void);
VT_EXPORT HWND VtBasicEditorControl(void);

VT_EXPORT LONG VtBasicOpen(LONG a, LONG b, LONG c);
VT_EXPORT LONG VtBasicControl(LONG code, LONG_PTR argument, LPSTR text);
/* Runs a macro of the current script by name: 1 it ran (also when it ended
 * in an error, which was reported), 0 it could not run, -1 another macro of
 * the host is running; 0 before start-up. */
VT_EXPORT LONG VtBasicRun(LONG reserved, LPCSTR macroName);
/* Runs one statement in the scope of the current script. */
VT_EXPORT void VtBasicEval(LONG reserved, LPCSTR statement);
/* Kept for the interface: commands reach macros through the declaration
 * files.  1 when the host is started. */
VT_EXPORT LONG VtBasicRegisterFunc(LONG a, LONG b);
VT_EXPORT LONG VtBasicRegisterConst(LONG a, LONG b);
VT_EXPORT LONG VtBasicClose(void);
VT_EXPORT LONG VtBasicRegisterFree(void);
/* Empties the output window of the editor; declared to every macro. */
VT_EXPORT LONG DebugClear(void);
/* The host's client procedure: TE_QUERY_CLOSE_APP runs the close query. */
VT_EXPORT int WINAPI VtBasicClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);
VT_EXPORT LONG VtBasicEditButtonFunction(LPCSTR scriptPath, HWND notifyWindow, LONG savedId, LONG cancelledId);
VT_EXPORT LONG VtBasicOpenToolbarScript(LPCSTR scriptPath);
VT_EXPORT LONG VtBasicOpenMenuScript(LPCSTR scriptPath);
VT_EXPORT void VtBasicCloseToolbarScript(void);
VT_EXPORT void VtBasicCloseMenuScript(void);
/* Run a sub of the toolbar or menu script: the run's result, -1 when the
 * host is not started or no such script is set or readable. */
VT_EXPORT LONG VtBasicRunToolbar(LPCSTR subName);
VT_EXPORT LONG VtBasicRunMenu(LPCSTR subName);

/* How the last run by name ended: 0 normally or stopped, 1 in an error that
 * was reported, 2 it could not run. */
VT_EXPORT LONG VtBasicLastRunStatus(void);

/* The file the engine was loaded from (copied into buffer, at most size - 1
 * characters), loading the engine when it is not loaded yet; its length, 0
 * when no engine could be loaded.  The engine is libvtbeng.so in the folder
 * of this library (the program folder) and nothing else: a file of that
 * name anywhere else is never used.  When it is missing or is not an engine
 * of this build, runs fail with a message that says so. */
VT_EXPORT LONG VtBasicEnginePath(LPSTR buffer, LONG size);

/* The encoded macro file form: scrambles text into out (at most 2 x length
 * bytes) and answers the bytes written; decodes answers the text. */
VT_EXPORT LONG VtBasicEncode(const char* text, LONG length, char* out, unsigned seed);
VT_EXPORT LONG VtBasicDecode(const char* data, LONG length, char* out);

#endif /* VTBAS32_H */
