/*
 * VTSCD32, the screen-capture tool: its hot-key hook, its options and the
 * capture of the screen, as the main program calls them.
 *
 * The tool's state (the window the hook reports to, whether the hook is
 * installed) lives in the named shared memory "SCDLLLIB", so that every
 * process that loads the tool sees the same hook.
 */
#ifndef VTSCD32_H
#define VTSCD32_H

#include "vtsys/windows.h"

#define SCD_SHARED_NAME "SCDLLLIB"

/* State kept in SCD_SHARED_NAME. */
typedef struct ScdSharedState {
    DWORD mainWindow; /* window id the hot keys are reported to, 0 none */
    LONG hookInstalled;
    LONG captureMode; /* 0 whole screen */
} ScdSharedState;

/* Installs the hot-key hook for the main window; 1, or 0 when the shared
 * state cannot be created. */
VT_EXPORT LONG InstallFilterHook(HWND mainWindow);
/* Removes it; 1 when one was installed, else 0. */
VT_EXPORT LONG RemoveFilterHook(void);
/* The capture options dialog; 0 when the options are unchanged. */
VT_EXPORT LONG SCSetCaptOpts(HWND mainWindow);
/* Captures the screen; -1000 when this display gives no screen image. */
VT_EXPORT LONG PrintScreen(void);

#endif /* VTSCD32_H */
