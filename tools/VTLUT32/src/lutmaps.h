// The map commands: colour maps (LUT files chosen in a file dialog),
// scanner and printer maps (LUT files named after a device chosen in the
// device dialog), loaded into or saved from the active image.
#ifndef VTLUT32_LUTMAPS_H
#define VTLUT32_LUTMAPS_H

#include "vtsys/wintypes.h"

#include <functional>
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

// What the map commands ask of the tool around a load.
struct MapHooks {
    // Every channel and kind of the active image back to its identity
    // values, unrecorded (run once the file has been read and found good).
    std::function<void()> resetAll;
    // The display after a load: the tool's copy of the display table, the
    // program's redraw and refresh.
    std::function<void()> refresh;
    // The tool follows the active image again.
    std::function<void()> bind;
};

void SetMapHooks(MapHooks hooks);

// A map command for the main window `main`: 1 when done (a file error
// included, which is said), 0 when the user cancelled.
int OpenMapDialog(int mode, HWND main);

// The folder device maps are kept in: the user data folder of the
// program (REQ_GET_DATA_PATH), with a closing '/'; empty when it has none.
std::string DeviceMapFolder(HWND main);

// VtLutLoad and VtLutSave: the file `file` (in template mode the LUT file
// dialog opens with it) into or from the active image.  0; kLutCancelled
// when the dialog was cancelled; kLutNoImage without an active image;
// kLutBadArgument for no name; the negative code of a file error
// (lutio.h), which is said.
constexpr int kLutNoImage = -5;
constexpr int kLutBadArgument = -7;
constexpr int kLutCancelled = -12;
int MacroLutLoad(HWND main, const char* file);
int MacroLutSave(HWND main, const char* file, const char* description);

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

// The LUT file dialog over `owner`: a name chosen (into `path`), or false.
bool LutFileDialog(HWND owner, bool save, std::string& path);

} // namespace vtlut

#endif // VTLUT32_LUTMAPS_H
