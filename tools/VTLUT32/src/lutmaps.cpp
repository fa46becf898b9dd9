// The colour, scanner and printer map commands and the device dialog.
//
// A load reads the whole file first and changes the display settings only
// when it is a good LUT file; a save replaces an existing file only when
// the new one is written whole.  A device map is named after its device
// and kept in the program's user data folder.
#include "lutmaps.h"

#include "devicemaps.h"
#include "lutfile.h"
#include "lutio.h"
#include "tool.h"

#include "kspfx/dialogitems.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <sys/stat.h>

namespace vtlut {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const VtDlgItem kDeviceItems[] = {
    {kDeviceLabel, "STATIC", "&Scanners:", kChild | SS_LEFT, 0, 7, 7, 150, 8},
    {kDeviceList, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 7, 18, 150, 80},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 164, 7, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 164, 24, 50, 14},
};

const VtDlgTemplate kDeviceTemplate = {"DLGCOMBOOPEN", 0, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0,
    221, 45, kDeviceItems, static_cast<int>(sizeof kDeviceItems / sizeof kDeviceItems[0]), "MS Sans Serif", 8};

const char* captionOf(int mode)
{
    switch (mode) {
    case kSaveScannerMap:
        return "Save Scanner Correction File";
    case kLoadScannerMap:
        return "Load Scanner Correction File";
    case kSavePrinterMap:
        return "Save Printer Correction File";
    default:
        return "Load Printer Correction File";
    }
}

bool isScanner(int mode)
{
    return mode == kSaveScannerMap || mode == kLoadScannerMap;
}

bool isLoad(int mode)
{
    return mode == kLoadColorMap || mode == kLoadScannerMap || mode == kLoadPrinterMap;
}

bool exists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0;
}

std::string profilePath(HWND main)
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    pfx::Request(main, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    path[sizeof path - 1] = '\0';
    return path;
}

std::string quoted(const std::string& text)
{
    return PfxMakeQuoteString(text.c_str());
}

// The active image loaded from `path`: recorded and shown when it was read.
void loadInto(HWND main, const std::string& path)
{
    const int32_t image = pfx::ActiveImage(main);
    if (image < 0)
        return;
    if (LoadLutFile(main, image, path.c_str(), nullptr) == 0) {
        pfx::Record(main, "VtLutLoad(" + quoted(path) + ")");
        RefreshAfterLoad(main);
    }
    if (ContrastToolState* state = tool().state(main))
        BindToActiveImage(*state);
}

// The active image's settings saved to `path` and recorded; false when
// they could not be written (the saver said why).
bool saveFrom(HWND main, const std::string& path)
{
    const int32_t image = pfx::ActiveImage(main);
    if (image < 0)
        return false;
    // Said in a box owned by this main window (the export may be called
    // before the tool knows one).
    if (SaveLutSettings(image, path, "", LutSayer {main, "VtLutSave"}) != 0)
        return false;
    pfx::Record(main, "VtLutSave(" + quoted(path) + ", \"\")");
    return true;
}

void fillDevices(HWND dialog, const DeviceDialogRecord& r)
{
    const HWND combo = GetDlgItem(dialog, kDeviceList);
    const DeviceList list = isScanner(r.mode) ? ScannerList(r.ini) : PrinterList(r.ini);
    std::string chosen = list.selected >= 0 ? list.names[static_cast<size_t>(list.selected)] : std::string();
    for (const std::string& name : list.names)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    AdjustComboBoxSize(combo);
    const auto at = chosen.empty()
        ? -1
        : SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(chosen.c_str()));
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// OK in the device dialog: true when the dialog may end.
bool chosen(HWND dialog, const DeviceDialogRecord& r)
{
    const HWND combo = GetDlgItem(dialog, kDeviceList);
    const auto index = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    if (index < 0)
        return false;
    const std::string name = pfx::ComboItemText(combo, index).substr(0, kDeviceNameLimit);
    const std::string file = isScanner(r.mode) ? ScannerMapFile(r.ini, name) : PrinterMapFile(r.ini, name);
    if (file.empty())
        return false;
    const std::string path = DeviceMapFolder(r.main) + file;
    if (isLoad(r.mode)) {
        loadInto(r.main, path);
        return true;
    }
    if (exists(path)
        && pfx::Message(
               r.main, dialog, "Save File", "Replace the existing data " + file + " ?", MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return false;
    // A map that could not be written keeps the dialog open: another
    // device, or Cancel.
    return saveFrom(r.main, path);
}

} // namespace

std::string DeviceMapFolder(HWND main)
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    pfx::Request(main, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(path));
    path[sizeof path - 1] = '\0';
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

INT_PTR CALLBACK DeviceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* r = reinterpret_cast<DeviceDialogRecord*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        r = reinterpret_cast<DeviceDialogRecord*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        if (!r)
            return TRUE;
        SetWindowText(dialog, captionOf(r->mode));
        SetDlgItemText(dialog, kDeviceLabel, isScanner(r->mode) ? "&Scanners:" : "&Printers:");
        fillDevices(dialog, *r);
        CenterDlgBox(dialog, r->main);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && r) {
            if (chosen(dialog, *r))
                EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

bool AskLutFile(HWND owner, bool save, std::string& path)
{
    const DWORD flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR
                             : OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    path = pfx::AskFile(owner, save, "LUT Files (*.lut)\0*.lut\0", nullptr,
        save ? "Save LUT to File" : "Load LUT from File", flags | OFN_EXPLORER, path, nullptr);
    return !path.empty();
}

int OpenMapDialog(int mode, HWND main)
{
    if (mode == kSaveColorMap || mode == kLoadColorMap) {
        std::string path;
        if (!AskLutFile(main, mode == kSaveColorMap, path))
            return 0;
        if (mode == kSaveColorMap)
            return saveFrom(main, path) ? 1 : 0;
        loadInto(main, path);
        return 1;
    }
    if (mode < kSaveScannerMap || mode > kLoadPrinterMap)
        return 0;
    DeviceDialogRecord record;
    record.mode = mode;
    record.main = main;
    record.ini = profilePath(main);
    return DialogBoxIndirectParam(nullptr, &kDeviceTemplate, main, DeviceDialogProc, reinterpret_cast<LPARAM>(&record))
            == 1
        ? 1
        : 0;
}

} // namespace vtlut
