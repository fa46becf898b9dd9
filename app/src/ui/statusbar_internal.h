// Inside views of the status bar for its own files and tests.
#ifndef VTWIN_STATUSBAR_INTERNAL_H
#define VTWIN_STATUSBAR_INTERNAL_H

#include "vtsys/windows.h"

#include <functional>
#include <string>

// The bar's minimum-height message (as the framework's status bar has it).
#define SB_SETMINHEIGHT_MSG (WM_USER + 8)

namespace vtstatus {

// A string of the program's string table, with the built-in English text
// when the table does not have it.
std::string appText(UINT id);

const char* tipText(int controlIndex); // null for an index out of range
HWND controlWindow(int controlIndex);
int controlCount();
int interactionState();
RECT paneRect(int slot);
int progressDrawnWidth();
// The Cancel button while it is shown (null outside a progress display).
HWND cancelButton();
int minHeight();
void clickCancel();

// Other tools the bar asks.  Each answers false when the tool is not
// present; the bar then goes on without it.
bool colourManagementState(int* value);
bool showSpatialCalibration();

// Replaces the tool look-ups (tests); empty functions restore them.
void setToolProbes(std::function<bool(int*)> colourManagement, std::function<bool()> spatialCalibration);

} // namespace vtstatus

#endif // VTWIN_STATUSBAR_INTERNAL_H
