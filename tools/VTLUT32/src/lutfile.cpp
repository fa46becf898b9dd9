// LUT files and the colour, scanner and printer maps.
#include "lutfile.h"

#include "kspfx/export.h"

namespace vtlut {

int ReadLutFile(CORIMG, const char*, char*)
{
    return -5;
}

int WriteLutFile(CORIMG, const char*, const char*)
{
    return -5;
}

bool LutFileDialog(HWND, bool, char*)
{
    return false;
}

} // namespace vtlut

// The description kept in a LUT file: 1 when read, 0 otherwise.
PFX_EXPORT(int, LutGetDescription, (const char* path, char* buffer, int size), (path, buffer, size), 0)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    (void)path;
    return 0;
}

// The response tables (1 or 3 of 256 bytes) of a LUT file: n when read, 0
// otherwise.
PFX_EXPORT(int, LutGetResponse, (const char* path, BYTE* tables, int n), (path, tables, n), 0)
{
    (void)path;
    (void)tables;
    (void)n;
    return 0;
}

// The device dialog of the scanner and printer maps.
PFX_DIALOG_PROC(DlgComboOpen)
{
    (void)dialog;
    (void)message;
    (void)wParam;
    (void)lParam;
    return FALSE;
}

// The maps of the active image of `mainWindow`: 1 when done, 0 when
// cancelled.
PFX_EXPORT(int, LutSaveColorMap, (HWND mainWindow), (mainWindow), 0)
{
    (void)mainWindow;
    return 0;
}
PFX_EXPORT(int, LutLoadColorMap, (HWND mainWindow), (mainWindow), 0)
{
    (void)mainWindow;
    return 0;
}
PFX_EXPORT(int, LutSaveScannerMap, (HWND mainWindow), (mainWindow), 0)
{
    (void)mainWindow;
    return 0;
}
PFX_EXPORT(int, LutLoadScannerMap, (HWND mainWindow), (mainWindow), 0)
{
    (void)mainWindow;
    return 0;
}
PFX_EXPORT(int, LutSavePrinterMap, (HWND mainWindow), (mainWindow), 0)
{
    (void)mainWindow;
    return 0;
}
PFX_EXPORT(int, LutLoadPrinterMap, (HWND mainWindow), (mainWindow), 0)
{
    (void)mainWindow;
    return 0;
}
