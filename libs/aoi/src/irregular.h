// The irregular tool's hooks for the parts of the library around it: the
// start and stop commands (which own the client slot) set the closed-outline
// mode and reset the state; the automatic trace plugs in here.
#ifndef VTAOI32_IRREGULAR_H
#define VTAOI32_IRREGULAR_H

#include "vtaoi32.h"

namespace aoi {

// The tool's settings, profile section "AutoTrace" of the main program's
// profile file.  A value outside its range reads as its default.
struct TraceSettings {
    LONG threshold = 3; // 1-10, edge threshold of the automatic trace
    LONG smoothing = 0; // 0-9, half width 3 x smoothing
    LONG speed = 5;     // 1-9
    LONG noise = 5;     // 0-5
    LONG automatic = 0; // a single click starts the automatic trace
    LONG traceTool = 0; // 0 tracing, 1 the magic wand (until the profile says)
    LONG wandRange = 10000;
};
TraceSettings& traceSettings();
// Read and written through the profile path the main program gives
// (REQ_GET_PROFILE_PATH); false, and nothing changed, without one.
bool loadTraceSettings();
bool saveTraceSettings();

// The automatic edge trace started by a click when "Automatic" is on: runs
// its own loop and answers 0 or more when it traced, negative when it did
// not start (the click then places a point).  Null: no automatic trace.
using AutoTraceProc = LONG (*)(HWND window, LPARAM pointer);
void setIrregularAutoTrace(AutoTraceProc trace);

// Closed outlines (1, the default) or open lines (0).
void setIrregularClosed(LONG closed);
// Phase 2 when the window's image has outline points, else 1 with the
// wand, else 0; decimation restarts.
void resetIrregularState(HWND window, bool loadSettings);
LONG irregularPhase();

} // namespace aoi

#endif
