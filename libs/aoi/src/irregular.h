// The irregular tool's hooks for the parts of the library around it: the
// start and stop commands (which own the client slot) set the closed-outline
// mode and reset the state; the automatic trace plugs in here.
#ifndef VTAOI32_IRREGULAR_H
#define VTAOI32_IRREGULAR_H

#include "vtaoi32.h"

namespace aoi {

// The automatic edge trace started by a click when "Automatic" is on: runs
// its own loop and answers 0 or more when it traced, negative when it did
// not start (the click then places a point).  Null: no automatic trace.
using AutoTraceProc = LONG (*)(HWND window, LPARAM pointer);
void setIrregularAutoTrace(AutoTraceProc trace);

// Closed outlines (1, the default) or open lines (0).
void setIrregularClosed(LONG closed);
// Phase 2 when the window's image has outline points, else 1 with the
// wand, else 0; decimation restarts.
void resetIrregularState(HWND window);
LONG irregularPhase();

} // namespace aoi

#endif
