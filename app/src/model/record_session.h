// The recording session: its target file, the macro's header and end, its
// options, and the line appender that feeds the macro being recorded (and
// the macro editor while show-while-recording is on).
#ifndef VTWIN32_RECORD_SESSION_H
#define VTWIN32_RECORD_SESSION_H

#include "model/port.h"
#include "vtsys/windows.h"

#include <string>

// The steps of a recording; the user interface asks the questions and
// shows the record dialog and the recording window (ui/record_dialogs.h).
//
// Names the target's file (0 the current script, 1 the toolbar script
// buffer) when it has none.  The question to ask before the recording
// creates the file; empty text when there is none to ask.
Question RecordTargetQuestion(int target);
// Brings the target's file into memory (creating it when it is missing);
// false after telling the user why not.
bool PrepareRecordTarget(HWND owner, int target);
void SetRecordTarget(int target);

// What the record dialog chose.
struct RecordedMacroHeader {
    std::string name; // blanks made underscores
    std::string description;
    int hotKey = 0;
};
// The Sub header of the new macro in the target; the recording runs from
// here.
void BeginRecordedMacro(HWND owner, int target, const RecordedMacroHeader& header);
void SetRecordingWindow(HWND window);
HWND GetRecordingWindow();

// The question before the recording is shown in the macro editor, which
// holds another file; empty text when there is none to ask.
Question ShowWhileRecordingQuestion();
void SetShowWhileRecording(bool on);

// How a recording ended: the window to close and, for the toolbar's
// recording, the owner to tell (kToolbarRecordingFinished).
struct EndedRecording {
    bool ended = false; // false: none ran, or one is ending already
    HWND window = nullptr;
    HWND toolbarOwner = nullptr;
};
// Ends the macro: its End Sub, the file written, the session cleared.
EndedRecording EndRecordedMacro();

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

constexpr int kRecordKeyCount = 49; // none, F1-F12, A-Z, 0-9

// Back to no recording at all (session, flags, editor hook); the window
// is the user interface's to close.
void ClearRecordingSession();

#endif
