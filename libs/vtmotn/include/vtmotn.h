/*
 * VTMotn32, the sequence player's query entry: what the player shows of the
 * active image window's frames.  Codes of VtMotnGet: 2 the current frame,
 * 5 the first and 6 the last frame of the working range, 9 non-zero while
 * the range is on.  Answers come from the active image window of the main
 * window given to VtMotnSetMainWindow.
 */
#ifndef VTMOTN_H
#define VTMOTN_H

#include "vtsys/wintypes.h"

#define MOTN_CURRENT_FRAME 2
#define MOTN_FIRST_FRAME 5
#define MOTN_LAST_FRAME 6
#define MOTN_RANGE_ON 9

#ifdef __cplusplus
extern "C" {
#endif

VT_EXPORT void VtMotnSetMainWindow(HWND mainWindow);
/* The value of `code`; -1 for an unknown code or without an active image. */
VT_EXPORT LONG VtMotnGet(int code);

#ifdef __cplusplus
}
#endif

#endif /* VTMOTN_H */
