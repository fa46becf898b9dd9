// The state the three services of the library share: the main window, the
// slot of the image-window client procedure, the picking cursor, and the
// hooks through which the entry points reach the dialogs.
//
//     if (!vtovrl::ensureReady())   // knows the main window, client registered
//         return OVRL_NOT_READY;
//     ...                           // a drawing or dialog goes away
//     vtovrl::releaseWhenIdle();    // unregisters when nothing is left to watch
//
// The library lives in the user-interface thread only, so the state is one
// plain object without locks.
#ifndef VTOVRL32_STATE_H
#define VTOVRL32_STATE_H

#include "kspfx/host.h"
#include "vtsys/windows.h"

namespace vtovrl {

// What the dialogs give the entry points.  A service that is not built in
// leaves its hooks null and is treated as having nothing alive.
struct DialogHooks {
    bool (*any)();        // a dialog record exists
    void (*destroyAll)(); // at application exit
    // A left-button release on an image window (window coordinates in
    // lParam), after the main program has handled it: 1 when a dialog's
    // sub consumed the click.
    int (*imageClick)(HWND window, WPARAM wParam, LPARAM lParam);
};

struct OverlayState {
    HWND mainWindow = nullptr;
    int clientSlot = -1;
    HINSTANCE instance = nullptr;
    HCURSOR pickCursor = nullptr;
    bool attached = false;
    DialogHooks dialogs {};
};

// The state of the library's tool object (entry.cpp).
OverlayState& overlayState();

// Process attach when the loader did not announce it (run by every entry).
// Other libraries export a DllMain of their own, so the library never calls
// its exported one: these are what it runs.
void ensureAttached();
void attachProcess(HINSTANCE instance);
void detachProcess();

// Keeps the window an entry was called with (null leaves the known one).
void setMainWindow(HWND window);
// The main window, asked of the macro command library (VtAppGet attribute 4)
// when not yet known; null when there is none.
HWND mainWindow();

// The main window is known and the client procedure registered.
bool ensureReady();
// Unregisters the client procedure when no dialog, drawing or current
// drawing is left.
void releaseWhenIdle();
// Unregisters unconditionally (application exit).
void unregisterClient();

void setDialogHooks(const DialogHooks& hooks);
bool anyDialog();

} // namespace vtovrl

#endif
