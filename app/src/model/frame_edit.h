// Frame editing of sequences: copying, cutting, deleting and pasting runs of
// frames, and sub-sampling a sequence into a new image.
//
//     FrameRun run = WorkingFrameRun(record->image);    // the range, or all
//     int frames = CopyFrames(view, run.first, run.count, false, true);
//     if (frames >= 0) PutFramesOnClipboard(frames);    // clipboard open
//     PasteFramesFromClipboard(view, -1);               // append them
//
// The run of frames is the sequence's working frame range while it is on
// (core attributes 70/71), else every frame.  Every change of a sequence
// leaves a frame undo state (kinds 3 and 4 of model/undo.h) and refreshes
// the sequence window; the commands around these operations (the menu's,
// with their confirmation dialogs, and the macro replays) decide what is
// recorded.  Nothing here asks the user anything but the out-of-memory
// message; closing a window whose every frame goes is a posted WM_CLOSE to
// its frame, so the caller still holds a live window when this returns.
#ifndef VTWIN32_MODEL_FRAME_EDIT_H
#define VTWIN32_MODEL_FRAME_EDIT_H

#include "vtsys/windows.h"

// Results of the operations (the macro commands' codes).
enum FrameEditResult : int {
    kFrameEditNoWindow = -6,
    kFrameEditFailed = -8,
    kFrameEditCancelled = -10,
};

// The frames a frame command works on.
struct FrameRun {
    int first = 0;
    int count = 0;  // frames in the run
    int frames = 0; // frames of the image
    bool rangeOn = false;
    int rangeCount = 0; // the range's stored count, also while it is off
    bool all() const { return count == frames; }
};

int FrameCountOf(int image);
int ActiveFrameOf(int image);
// The range while it is on, else all frames from 0.
FrameRun WorkingFrameRun(int image);

// Moves `count` frames (-1: from `first` to the last) out of the sequence
// of `view` into a new image, which is returned (negative on failure).
// Afterwards the range holds all remaining frames and is on, and the active
// frame stays inside the sequence; the image is marked modified.
int ExtractFrames(HWND view, int count, int image, int first);

// Deletes frames (count -1: to the last) with an undo state; when the run
// holds every frame the window is closed instead.  0, kFrameEditNoWindow,
// or kFrameEditFailed for frames outside the sequence.
int DeleteFramesOrClose(HWND view, int first, int count);

// The image of frames first .. first + count - 1 (first -1: 0, count -1:
// to the last frame) for the clipboard, or a negative code.  `cut` also
// takes them out of the sequence (cutting every frame closes the window);
// `recordStatement` records the VtWsCopyFrames / VtWsCutFrames statement.
int CopyFrames(HWND view, int first, int count, bool cut, bool recordStatement);

// Inserts the frames of the clipboard's "SeqVri" image at `position` (a
// frame index, -1 the end): cut to the common size from the top-left,
// converted to the sequence's type and enlarged when smaller.  The number
// of frames inserted, 0 when the clipboard holds no frames, or a negative
// code (the sequence is then unchanged).
int PasteFramesFromClipboard(HWND view, int position);
// The same with the frames of `source`, which is not changed.
int InsertFramesFromImage(HWND view, int source, int position);

// A new image of every interval-th frame of the run from its frame
// `start` (relative to the run), with progress; kFrameEditFailed for
// arguments outside the run, kFrameEditCancelled when the user cancelled.
int SubSampleFrames(HWND view, int start, int interval);

// The settings of the frame commands.
bool FrameEditPromptsOn(); // "Sequencer" "DisplayEditPrompts"
void SetFrameEditPrompts(bool on);
void GetSubSampleSettings(int* start, int* interval); // "SeqEdit"
void SetSubSampleSettings(int start, int interval);

// The out-of-memory message with the program's caption.
void ShowFramesOutOfMemory(HWND owner);

#endif
