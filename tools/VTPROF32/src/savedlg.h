// The save dialog of the profile window's file commands (the file dialog
// with the header, legend, X axis and coordinate boxes of the file output)
// and the data-transfer options dialog its menu opens.
#ifndef VTPROF32_SAVEDLG_H
#define VTPROF32_SAVEDLG_H

#include "graphwin/savedlg.h"

#include <vtsys/windows.h>

#include <string>

namespace vtprof {

struct ProfileWindow;
class ProfileTask;

// The boxes of the save dialog's template "SaveTemplate".
enum SaveDialogControl : int {
    kHeaderBox = 1313,
    kLegendBox = 1314,
    kXAxisBox = 1315,
    kCoordsBox = 1316,
};

// What the save dialog answers.
using graphwin::SaveOutcome;

// Menus 1101, 1104 (data) and 1105, 1106 (statistics): the save dialog
// owned by the profile window (disabled meanwhile) on the remembered folder
// and the default name; after OK the folder and the data default name are
// remembered, the file-output bits are those the boxes show, the file is
// written and its statement recorded.  Cancel changes nothing.
SaveOutcome SaveProfileWithDialog(ProfileTask& task, ProfileWindow& record, int command);

// Menu 1109: the data-transfer options dialog with the main window as its
// owner, the profile window disabled while it is open.
void ShowTransferOptions(ProfileWindow& record);

} // namespace vtprof

// The hook of the save dialog: the boxes show and change the file-output
// bits the dialog was opened with.
VT_EXPORT UINT_PTR CALLBACK dlgFileProfOptions(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif // VTPROF32_SAVEDLG_H
