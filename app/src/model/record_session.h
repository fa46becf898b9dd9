// The recording session: the record dialog, the recording window and its
// options, and the line appender that feeds the macro being recorded (and
// the macro editor while show-while-recording is on).
#ifndef VTWIN32_RECORD_SESSION_H
#define VTWIN32_RECORD_SESSION_H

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
HWND GetRecordingWindow();

// target 0 the current script, 1 the toolbar script buffer.  1, or 0 when
// out of memory.
int AppendRecordedLine(int target, const char* text, int kind, int indent);

int GetRecordTargetSelector();
int GetShowWhileRecording();

// The macro editor's control entry (VtBasicControl of the macro host); tests
// put their own in place, null restores the host's.
using MacroEditorControl = LONG (*)(LONG code, LONG_PTR argument, LPSTR text);
void SetMacroEditorControl(MacroEditorControl control);

// Called after the recording rewrote the current script, so that the macro
// menus show the new macro; null for none.
using MacroMenuRebuilder = void (*)();
void SetMacroMenuRebuilder(MacroMenuRebuilder rebuild);

// The key list of the record dialog for a Ctrl/Shift state: 49 entries
// ("(none)", F1-F12, A-Z, 0-9), unusable ones beginning with '!'.
int RecordKeyListEntry(int position, bool ctrl, bool shift, char* out, size_t size);
// Hot-key code of a key list position (0 for none) with Ctrl and Shift.
int RecordHotKeyCode(int position, bool ctrl, bool shift);

// Back to no recording at all (session, flags, editor hook); for tests.
void ResetRecordingSession();

#endif
