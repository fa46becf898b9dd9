// LUT files and the colour, scanner and printer maps: every display
// channel's settings of an image read from and written to a file.
#ifndef VTLUT32_LUTFILE_H
#define VTLUT32_LUTFILE_H

#include "corimg.h"
#include "vtsys/windows.h"

namespace vtlut {

// The LUT file `path` read into the display records of `image`, its
// description into `description` (256 bytes) when given: 0, or a negative
// file code (said in a message box, or on the error output while a macro
// runs).
int ReadLutFile(CORIMG image, const char* path, char* description);
// Every display channel of `image` written to `path` with `description`:
// 0, or a negative file code; an existing file survives a failed write.
int WriteLutFile(CORIMG image, const char* path, const char* description);
// The LUT file dialog for loading or saving: the name chosen into `name`
// (260 characters, holding the initial text); true when one was chosen.
bool LutFileDialog(HWND owner, bool save, char* name);

} // namespace vtlut

// The map commands of the active image of `mainWindow` (exported): 1 when
// done, 0 when cancelled.
VT_EXPORT int WINAPI LutSaveColorMap(HWND mainWindow);
VT_EXPORT int WINAPI LutLoadColorMap(HWND mainWindow);
VT_EXPORT int WINAPI LutSaveScannerMap(HWND mainWindow);
VT_EXPORT int WINAPI LutLoadScannerMap(HWND mainWindow);
VT_EXPORT int WINAPI LutSavePrinterMap(HWND mainWindow);
VT_EXPORT int WINAPI LutLoadPrinterMap(HWND mainWindow);

#endif // VTLUT32_LUTFILE_H
