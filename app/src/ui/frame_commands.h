// The frame commands of the Edit menu (3100 cut, 3101 copy, 3102 delete,
// 3103 insert and 3104 append frames, 3105 sub-sample) on the active image
// window: the confirmation dialog and the warnings before the operations of
// model/frame_edit.h, and the statements they record.
//
//     FrameCommand(mainWindow, 3101);  // Copy Frames of the menu
//
// The confirmation dialog (214) explains an edit before it runs unless the
// user ticked "do not show this prompt again" ("Sequencer"
// "DisplayEditPrompts" 0); a command that comes from a macro asks nothing,
// except sub-sampling in template mode, whose dialog (213) asks for the
// interval and offset.
#ifndef VTWIN32_UI_FRAME_COMMANDS_H
#define VTWIN32_UI_FRAME_COMMANDS_H

#include "vtsys/windows.h"

#define DLG_SUBSAMPLE_FRAMES 213
#define DLG_SEQUENCE_EDIT 214

// Controls of the dialogs.
enum : int {
    IDC_SEQEDIT_DONT_ASK = 1090,
    IDC_SEQEDIT_TEXT = 1091,
    IDC_SEQEDIT_RANGE = 1092,
    IDC_SUBSAMPLE_INTERVAL = 1120,
    IDC_SUBSAMPLE_OFFSET = 1121,
};

// 1 when `id` is a frame command (handled), else 0.
int FrameCommand(HWND mainWindow, UINT id);

// The commands on an image window.  CopyFramesCommand: the image put on the
// clipboard, or -1 (cancelled or failed; the clipboard is then unchanged).
int CopyFramesCommand(HWND view, bool cut);
void DeleteFramesCommand(HWND view);
void PasteFramesCommand(HWND view, bool atEnd);
// 1 when a new window was made.
int SubSampleFramesCommand(HWND view, int start, int interval);

// The confirmation dialog of command 3100 to 3104 for the image: IDOK or
// IDCANCEL.
int RunSequenceEditDialog(UINT command, int image);

#endif
