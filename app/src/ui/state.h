// The user interface's part of the application context (context.h),
// grouped by concern.  Reached through Ui().
#ifndef VTWIN32_UI_STATE_H
#define VTWIN32_UI_STATE_H

#include "vtsys/windows.h"

struct UiState { };

// The user interface's part of the current application context.
UiState& Ui();

#endif
