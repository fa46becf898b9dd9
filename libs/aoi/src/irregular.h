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
LONG irregularClosedMode();
// Phase 2 when the window's image has outline points, else 1 with the
// wand, else 0; decimation restarts.
void resetIrregularState(HWND window, bool loadSettings);
LONG irregularPhase();
// The wand is ready to pick at once (phase 1) whatever the image holds, so
// that a click replaces the outline and a Ctrl+click adds it to the set.
void makeWandReady();

// ---- The settings dialog ---------------------------------------------------
// A small modeless dialog beside the image windows while the tool draws:
// the tracing settings, or the wand's with the wand.  Not made when no one
// sees the screen.
HWND irregularDialog();
// Made for the tool chosen by the settings; false when none was made.
bool openIrregularDialog();
void closeIrregularDialog();
// The button that switches between tracing and the wand: off once the
// user has begun an outline, on again for a new one.
void enableToolSwitch(bool on);
// The wand's range field for the image of `window` (null: the active one),
// in the image's intensity units (percent of the span for real images).
void updateWandRangeEdit(HWND window);
// The field's value v back in units of 1/100000 of the span of the active
// image; 0 without an image or with an empty span.
LONG wandRangeFromEdit(double v);
// The dialog's tool switch: 1 the wand, 0 tracing.  The tool starts again
// with its new dialog.
void switchIrregularTool(LONG traceTool);
// Whether the finishing right click and the dialog apply: a screen is there.
bool irregularHasScreen();

} // namespace aoi

#endif
