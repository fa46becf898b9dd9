// LUT files and the colour, scanner and printer maps: the tool's entries
// over the file functions (lutio.h) and the map commands (lutmaps.h).
#include "lutfile.h"

#include "lutio.h"
#include "lutmaps.h"
#include "tool.h"

#include "kspfx/export.h"
#include "kspfx/host.h"
#include "vtproto/appmsg.h"

#include <cstring>
#include <string>

namespace vtlut {
namespace {

// Where the file functions say what failed: the tool's main window (whose
// macro state keeps message boxes off while a macro runs).
LutSayer sayer(const char* command)
{
    return {tool().mainWindow(), command};
}

} // namespace

int ReadLutFile(CORIMG image, const char* path, char* description)
{
    std::string text;
    const int result
        = vtlut::LoadLutSettings(image, path ? path : "", description ? &text : nullptr, sayer("VtLutLoad"));
    if (description && result == 0) {
        const size_t n = std::min(text.size(), kLutDescriptionBytes - 1);
        std::memcpy(description, text.data(), n);
        description[n] = '\0';
    }
    return result;
}

int WriteLutFile(CORIMG image, const char* path, const char* description)
{
    return vtlut::SaveLutSettings(image, path ? path : "", description ? description : "", sayer("VtLutSave"));
}

int LoadLutFile(HWND mainWindow, CORIMG image, const char* path, char* description)
{
    std::string text;
    const LutSayer say {mainWindow ? mainWindow : tool().mainWindow(), "VtLutLoad"};
    const int result = vtlut::LoadLutSettings(image, path ? path : "", description ? &text : nullptr, say,
        [mainWindow] { ResetLut(mainWindow, kEveryChannel, kAllKinds, false); });
    if (description && result == 0) {
        const size_t n = std::min(text.size(), kLutDescriptionBytes - 1);
        std::memcpy(description, text.data(), n);
        description[n] = '\0';
    }
    return result;
}

void RefreshAfterLoad(HWND mainWindow)
{
    RefreshLutDisplay(mainWindow);
    pfx::Request(mainWindow, REQ_NOP, 0);
    if (HWND window = pfx::ActiveWindow(mainWindow))
        InvalidateRect(window, nullptr, FALSE);
    pfx::Request(mainWindow, REQ_REFRESH_WINDOW, 0);
}

bool LutFileDialog(HWND owner, bool save, char* name)
{
    std::string path = name ? name : "";
    if (!AskLutFile(owner, save, path))
        return false;
    if (name) {
        std::strncpy(name, path.c_str(), MAX_PATH - 1);
        name[MAX_PATH - 1] = '\0';
    }
    return true;
}

} // namespace vtlut

// The description kept in a LUT file: 1 when read, 0 otherwise.
PFX_EXPORT(int, LutGetDescription, (const char* path, char* buffer, int size), (path, buffer, size), 0)
{
    return vtlut::LutFileDescription(path ? path : "", buffer, size, {nullptr, "LutGetDescription"});
}

// The response tables (1 or 3 of 256 bytes) of a LUT file: n when read, 0
// otherwise.
PFX_EXPORT(int, LutGetResponse, (const char* path, BYTE* tables, int n), (path, tables, n), 0)
{
    return vtlut::LutFileResponse(path ? path : "", tables, n, {nullptr, "LutGetResponse"});
}

// The device dialog of the scanner and printer maps.
PFX_DIALOG_PROC(DlgComboOpen)
{
    return vtlut::DeviceDialogProc(dialog, message, wParam, lParam);
}

// The maps of the active image of `mainWindow`: 1 when done, 0 when
// cancelled.
PFX_EXPORT(int, LutSaveColorMap, (HWND mainWindow), (mainWindow), 0)
{
    return vtlut::OpenMapDialog(vtlut::kSaveColorMap, mainWindow);
}
PFX_EXPORT(int, LutLoadColorMap, (HWND mainWindow), (mainWindow), 0)
{
    return vtlut::OpenMapDialog(vtlut::kLoadColorMap, mainWindow);
}
PFX_EXPORT(int, LutSaveScannerMap, (HWND mainWindow), (mainWindow), 0)
{
    return vtlut::OpenMapDialog(vtlut::kSaveScannerMap, mainWindow);
}
PFX_EXPORT(int, LutLoadScannerMap, (HWND mainWindow), (mainWindow), 0)
{
    return vtlut::OpenMapDialog(vtlut::kLoadScannerMap, mainWindow);
}
PFX_EXPORT(int, LutSavePrinterMap, (HWND mainWindow), (mainWindow), 0)
{
    return vtlut::OpenMapDialog(vtlut::kSavePrinterMap, mainWindow);
}
PFX_EXPORT(int, LutLoadPrinterMap, (HWND mainWindow), (mainWindow), 0)
{
    return vtlut::OpenMapDialog(vtlut::kLoadPrinterMap, mainWindow);
}
