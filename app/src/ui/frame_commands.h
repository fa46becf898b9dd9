// The frame commands of the Edit menu (cut, copy, delete, insert and
// append frames, sub-sample: MENU_FRAMES_CUT to MENU_FRAMES_SUBSAMPLE) on
// the active image window: the confirmation dialog and the warnings before
// the operations of model/frame_edit.h, and the statements they record.
//
// The confirmation dialog (214) explains an edit before it runs unless the
// user ticked "do not show this prompt again" ("Sequencer"
// "DisplayEditPrompts" 0); a command that comes from a macro asks nothing,
// except sub-sampling in template mode, whose dialog (213) asks for the
// interval and offset.
#ifndef VTWIN32_UI_FRAME_COMMANDS_H
#define VTWIN32_UI_FRAME_COMMANDS_H

#include "requests/menucommand.h"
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

// The menu commands of the frames (served, with or without an active image
// window).
extern const std::span<const MenuCommandEntry> FrameMenuCommands;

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
