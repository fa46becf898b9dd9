// Internal helpers of the utility library shared by the settings store,
// the placement functions and the channel.
#ifndef VTUTIL_SETTINGS_INTERNAL_H
#define VTUTIL_SETTINGS_INTERNAL_H

#include "vtsys/windows.h"

namespace vtutil::detail {

// Sends an application request to the main window and returns its result.
// The main window may belong to another process: the wait is bounded by
// peerTimeout(), and a request that is not answered in time gives 0, the
// result of a main window that does not know the request.
LRESULT askMainWindow(HWND mainWindow, WPARAM request, LPARAM argument);

// Sends any message with the same bound; false when the peer did not
// answer in time (or the window is gone), *result then untouched.
bool sendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The bound of a wait on another process, in milliseconds (30 s unless a
// test changed it with vtutilSetPeerTimeout).
UINT peerTimeout();

} // namespace vtutil::detail

#endif
