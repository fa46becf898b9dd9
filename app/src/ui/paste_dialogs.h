// The two option dialogs of pasting: the paste options (dialog 0x10A,
// command 3006) and the image overlay (dialog 0x10B, command 3008).
//
//     ShowPasteOptionsDialog(mainWindow);    // 0 OK, -1 Cancel
//     ShowOverlayOptionsDialog(mainWindow);  // 0 Merge or Overlay, -1 Cancel
//
// Both edit one PasteOptions in place (the paste options, or the overlay
// options) so that a placement in progress previews each change at once,
// and Cancel puts the values back as they were.  The source percent is
// shown twice: as the source's share (edit 204) and as the ground's
// (edit 1723, 100 minus it); typing into either or stepping either spin
// sets the other.  A text that is not a whole number from 0 to 100 is
// taken back with a beep.
//
// The overlay dialog names the image to lay over the active one; Merge
// merges it at once where the frame is (nothing is recorded), Overlay
// starts a placement in overlay mode that the user drags and ends, which
// records VtWsOverlayEx.
#ifndef VTWIN32_UI_PASTE_DIALOGS_H
#define VTWIN32_UI_PASTE_DIALOGS_H

#include "vtsys/windows.h"

enum : int {
    IDD_PASTE_OPTIONS = 0x10A,
    IDD_IMAGE_OVERLAY = 0x10B,
    IDC_PASTE_BLEND_PREVIEW = 201,
    IDC_PASTE_BLEND_APPLY = 202,
    IDC_PASTE_GROUND_SPIN = 203,
    IDC_PASTE_SOURCE = 204,
    IDC_PASTE_SOURCE_SPIN = 205,
    IDC_PASTE_OPTIONS_GROUP = 211,
    IDC_PASTE_GROUND = 1723,
    IDC_PASTE_APPLY_TYPE = 1728,
    IDC_PASTE_BLEND_GROUP = 1730,
    IDC_OVERLAY_SOURCE = 1011,
    IDC_OVERLAY_PLACE = 1012,
};

// The choices of the apply-type list, in the order of PST_APPLY_ALL,
// PST_APPLY_LIGHTER and PST_APPLY_DARKER.
enum : UINT {
    IDS_PASTE_APPLY_ALL = 61514,
    IDS_PASTE_APPLY_BRIGHT = 61515,
    IDS_PASTE_APPLY_DARK = 61516,
};

// Command 3006, allowed while a paste is being placed: its preview
// follows the options.  OK records the blend and apply choices as
// VtAppSet statements (the source percent is not recorded).
int ShowPasteOptionsDialog(HWND window);
// Command 3008 on the overlay options; records nothing itself.
int ShowOverlayOptionsDialog(HWND window);

#endif
