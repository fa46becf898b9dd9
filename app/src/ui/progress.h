// The progress callback the main program hands to every tool command, macro
// request and file library call.
#ifndef VTWIN32_PROGRESS_H
#define VTWIN32_PROGRESS_H

#include "vtproto/toolproto.h"

int WINAPI AppProgressCallback(int code, LPARAM a, LPARAM b, LPARAM c);

// The program's current progress callback (installed at start-up).
ProgressCallback GetProgressCallback();
void SetProgressCallback(ProgressCallback callback);

// State of the progress display, for the status bar and tests.
struct ProgressState {
    bool busy = false;
    bool suspended = false;
    int rangeStart = 0;
    int rangeEnd = 0;
    LPARAM ownerToken = 0;
    const char* text = "";      // running operation
    const char* shownText = ""; // text the display was opened with
};
ProgressState GetProgressState();
void ResetProgressState();

// The cancellation test of the status bar: answers 1 when the user asked to
// cancel.  Replaced by the status bar once it exists.
using ProgressStepHook = int (*)(int count);
void SetProgressStepHook(ProgressStepHook hook);

#endif
