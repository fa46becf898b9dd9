// The main program's own cursors (the zoom tool's magnifier, the hand that
// pans an image), with the pictures the screen shows for them.
#pragma once

#include <vtsys/windows.h>

// The program's cursor of that name ("ZoomCursor", "HANDCURSOR"); its
// picture is registered at the first call.
HCURSOR AppCursor(LPCSTR name);
