// The colour channel property sheet: one modeless sheet over the main
// window with the pages Extract, Merge and Convert.
#pragma once

#include "vtproto/toolproto.h"

#include <vtsys/windows.h>

namespace vtcolr {

// Opens the sheet, or brings it to the front when it is open.
void OpenSheet(HWND mainWindow, ProgressCallback progress);
// Closes the sheet when it is open.
void CloseSheet();
// The tool's client procedure events: the sheet follows the image windows.
int SheetEvent(UINT event, WPARAM wParam, LPARAM lParam);

} // namespace vtcolr
