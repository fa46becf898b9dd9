// The map commands: colour maps (LUT files chosen in a file dialog),
// scanner and printer maps (LUT files named after a device chosen in the
// device dialog), loaded into or saved from the active image.
#ifndef VTLUT32_LUTMAPS_H
#define VTLUT32_LUTMAPS_H

#include "vtsys/wintypes.h"

#include <string>

namespace vtlut {

enum MapMode : int {
    kSaveColorMap = 0,
    kLoadColorMap = 1,
    kSaveScannerMap = 2,
    kLoadScannerMap = 3,
    kSavePrinterMap = 4,
    kLoadPrinterMap = 5,
};

// A map command for the main window `main`: 1 when done (a file error
// included, which is said), 0 when the user cancelled.
int OpenMapDialog(int mode, HWND main);

// The folder device maps are kept in: the user data folder of the
// program (REQ_GET_DATA_PATH), with a closing '/'; empty when it has none.
std::string DeviceMapFolder(HWND main);

// The device dialog's procedure; its WM_INITDIALOG lParam points to the
// dialog's record (below).
INT_PTR CALLBACK DeviceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

struct DeviceDialogRecord {
    int mode = kLoadScannerMap;
    HWND main = nullptr;
    std::string ini;
};

// The device dialog's control ids.
constexpr int kDeviceLabel = 1039;
constexpr int kDeviceList = 1023;

// The LUT file dialog over `owner`, starting with the name `path`: a name
// chosen (into `path`), or false.
bool AskLutFile(HWND owner, bool save, std::string& path);

} // namespace vtlut

#endif // VTLUT32_LUTMAPS_H
