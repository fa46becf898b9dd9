// What the application requests need from the image windows: the lookup of
// a window argument and the area-of-interest requests.
#ifndef VTWIN32_REQUEST_IMAGEWIN_H
#define VTWIN32_REQUEST_IMAGEWIN_H

#include "vtsys/windows.h"

#include <cstdint>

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

// The intensity range of the image in `view` becomes the lowest and
// highest value of its current frame, and the window is shown again.
// Nothing happens for a window without an image or when the frame cannot
// be read.
void AutoContrastImageWindow(HWND view);

// 1 between drags; 2 while a drag moves the AOI without resizing it.
int GetAoiMoveState();

struct PopupRequest;
// The image window's context menu with the caller's item on top, the zoom
// item of `zoom` checked.  The caller owns the result.
HMENU BuildImageContextMenu(int zoom, const PopupRequest& request);
// Shows that menu at the request's position for its owner, which receives
// the chosen command.  Returns 1.
LRESULT ShowImageContextMenu(int zoom, const PopupRequest& request);

#endif
