// State and helpers shared by the features of the AOI library.
#ifndef VTAOI32_AOI_INTERNAL_H
#define VTAOI32_AOI_INTERNAL_H

#include "vtaoi32.h"

namespace aoi {

// Every entry point keeps its first argument as the main window.  Event
// slots are numbers in one main window's table: a new main window holds
// none of the tools' slots, so they are forgotten (never freed there, where
// the same numbers may be other clients').
void setMainWindow(HWND mainWindow);
HWND mainWindow();

// One application request to the main window.
LRESULT request(WPARAM code, LPARAM argument);

// The active image's set of several AOIs (AOI_TAG_MULTI_LIST): freed and
// its tag removed, or the window's current AOI appended.
// freeImageList answers whether the image had a set.
bool freeImageList(LONG image);
void appendCurrentAoi(LONG image);

// Keeps the mouse pointer within the window's client area while a drag runs.
void confineCursor(HWND window);

// The ellipse tool's side of AoiEllipse.
LONG ellipseCommand(HWND notify, LONG command, void* record);
// The ellipse tool forgets its slot without freeing it.
void forgetEllipseSlot();
// The multiple-AOI tool's share of its client procedure's events: drawing
// the set, a closing window's set, the workspace stream (event 2018, whose
// result it answers).  notify: the window told when no image is active.
int multipleEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam, HWND notify);

} // namespace aoi

#endif
