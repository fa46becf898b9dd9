// Image windows: the document, view and frame classes and the window
// management (opening, naming, closing, recent files, arranging).  The
// record each window carries is the model's (model/imagewin.h).
#ifndef VTWIN32_UI_IMAGEWIN_H
#define VTWIN32_UI_IMAGEWIN_H

#include "model/imagewin.h"
#include "vtsys/windows.h"

#include <cstdint>
#include <string>
#include <vector>

// Skip-next-move flag of the frames (set before a frame is created and on
// a recorded minimise).
void SetSkipNextFrameMove(bool skip);

// Document templates of the image windows: registered by the main frame
// at creation.
void RegisterImageDocumentTemplates();
// Installs what the rest of the program asks of the image windows: the main
// frame's close-all hooks, the opening of files handed over by atom, the
// status bar's view of the active image and the model's port (model/port.h).
void InstallImageWindowServices();
// The window class of image views (20 extra bytes).
#define IMAGE_VIEW_CLASS "VtwinView"
#define IMAGE_FRAME_CLASS "VtMDIChild"

// ---- Window management -----------------------------------------------------

// Opens a window for a core image; the window takes the image.  Null when
// no window could be made (the image is then freed).
HWND OpenImageWindow(void* ignored, int image, const char* title, int mode);
HWND OpenImageFile(void* ignored, const char* path, const char* title, int ignored2, const char* format);
void NotifyImageOpened(ImageWindowRecord* record, WPARAM wParam);
void VtDocClose(HWND view, int ignored = 0);
int QueryCloseImage(HWND view, const void* force);
int CloseAllImages();
void AddRecentFile(const char* path, int image);
void RemoveRecentFile(int index);
// Values kept beside recent-file entry `index` (0-based): first frame,
// number of frames, interval.
void GetRecentFileValues(int index, int32_t values[3]);
void SetRecentFileSwitch(int on);
const char* NextUntitledName(char* prefixOut, uint16_t* numberOut);
int MakeUniqueTitle(const char* name, std::string& out);
void SetSequenceTitle(HWND view, int notify);
void GetWindowName(HWND view, char* buffer, int size);
void SetWindowName(HWND view, const char* name);
void SetSequenceApply(HWND view, int value);
void RefreshSequenceWindow(HWND view);
int ListImageWindows(int* images, HWND* views, int capacity);
int FindDocIdByName(int16_t* id, const char* name);
int FindWindowByDocId(HWND* out, int16_t id);
HWND FindFrameOfView(HWND view);
HWND FindAdjacentWindow(HWND view, int forward);
void ShowImageSummary(HWND view);
int ReloadImageWindow(HWND view);
void RepaintAllImageWindows();
void UpdateAllImageWindows();
void ActivateOtherImageWindow(HWND view);
void MoveAllImageWindowsHome();
void ArrangeImageWindows();
void ComputeNewWindowRect(RECT* out, int width, int height, int* zoom);
// The narrowest an image window's frame becomes by itself (a new window,
// the fit to its image, its largest size): room for the caption buttons
// and a readable caption, however small the image.
int MinimumImageFrameWidth();
// Image views in MDI order (the children of the MDI client that carry a
// record).
std::vector<HWND> ImageViewsInOrder();
HWND GetFirstMdiChild();
HWND GetNextMdiChild(HWND child);
HWND GetFirstChildWindow(HWND window);
// Path of recent-file entry `index` (0-based): the menu item's text less its
// "&n " prefix, or the remembered path without a menu.
std::string GetRecentFilePath(int index);

#endif
