// What the application requests need from the image windows.  Until image
// windows exist no window is one, so every request that needs one answers
// as for "not an image window"; the image windows fill these in.
#ifndef VTWIN32_REQUEST_IMAGEWIN_H
#define VTWIN32_REQUEST_IMAGEWIN_H

#include "vtsys/windows.h"

struct ImageWindowRecord;

// The record of an image window's view, or null when the window is not an
// image window.
ImageWindowRecord* findImageWindow(HWND view);

// The view for a window argument: 0 stands for the active image window.
// Null when the result is not an image window.
ImageWindowRecord* resolveImageWindow(HWND window, HWND active);

// The zoom of an image window (positive magnifies, otherwise reduces).
int imageWindowZoom(const ImageWindowRecord* record);

// The zoom menu command for a zoom factor: -10, -4, -2, 1, 2, 4, 8 and 16
// give 811-818, any other value the 100 % command 814.
UINT ZoomMenuCommand(int zoom);

struct PopupRequest;
// The image window's context menu with the caller's item on top, the zoom
// item of `zoom` checked.  The caller owns the result.
HMENU BuildImageContextMenu(int zoom, const PopupRequest& request);
// Shows that menu at the request's position for its owner, which receives
// the chosen command.  Returns 1.
LRESULT ShowImageContextMenu(int zoom, const PopupRequest& request);

#endif
