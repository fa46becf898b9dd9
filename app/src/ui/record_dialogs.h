// The record dialog and the recording window: the user interface of a
// macro recording (its steps are the model's, model/record_session.h).
#ifndef VTWIN32_UI_RECORD_DIALOGS_H
#define VTWIN32_UI_RECORD_DIALOGS_H

#include "vtsys/windows.h"

// Control ids of the record dialog (228).
enum {
    IDD_RECORD_MACRO = 228,
    IDC_RECORD_NAME = 1850,
    IDC_RECORD_DESCRIPTION = 1851,
    IDC_RECORD_CTRL = 1852,
    IDC_RECORD_SHIFT = 1853,
    IDC_RECORD_KEY = 1854,
};
// The recording window (234).
enum {
    IDD_RECORDING = 234,
    IDC_RECORDING_TEMPLATE = 1864,
    IDC_RECORDING_SHOW = 1866,
};
// Posted to the owner of a recording for the toolbar when it ends.
constexpr WPARAM kToolbarRecordingFinished = 2103;

// Starts a recording into the current script (the record dialog first), or
// ends the one that runs.
void StartRecording(HWND owner);
// Starts a recording into the toolbar script buffer; 1 when it started, 0
// when it was cancelled (or one already runs).
int StartToolbarRecording(HWND owner);
// Ends the running recording as the recording window's OK would.
void StopRecording();
// Back to no recording at all (window, session, flags, editor hook); for
// tests.
void ResetRecordingSession();

#endif
