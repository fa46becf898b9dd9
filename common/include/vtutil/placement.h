/*
 * Window positions: placements saved in the settings store or an INI file,
 * windows kept reachable on the screen, dialogs centred, rectangles
 * converted, and file names shortened for display.
 *
 * Registry placement value (REG_SZ): "%u %u (%d,%d,%d,%d)" = flags, show
 * command, normal rectangle left, top, right, bottom (screen coordinates).
 * INI position value: "%d,%d,%d,%d,%d" = window rectangle and a fifth
 * number that the writer sets to 1.
 */
#ifndef VTUTIL_PLACEMENT_H
#define VTUTIL_PLACEMENT_H

#include "vtsys/windows.h"

/* Results of GetWindowsVersion. */
#define VT_WINVER_UNKNOWN 0
#define VT_WINVER_WIN32S 3
#define VT_WINVER_NT 4
#define VT_WINVER_WIN95 6
#define VT_WINVER_8001 7

/* Results of GetGuiStyleEx. */
#define VT_GUISTYLE_OLD 0
#define VT_GUISTYLE_WIN95 1
#define VT_GUISTYLE_8001 2
#define VT_GUISTYLE_WIN2000 3

/* Output size of CompactFilePath (49 characters and a terminator). */
#define COMPACT_PATH_SIZE 50

VT_EXPORT int SaveWindowPlacement(HWND window, HWND mainWindow, LPCSTR subKey, LPCSTR valueName);
VT_EXPORT BOOL RestoreWindowPlacement(HWND window, HWND mainWindow, LPCSTR subKey, LPCSTR valueName);
VT_EXPORT BOOL RestoreWindowPlacementShowCmd(
    HWND window, HWND mainWindow, LPCSTR subKey, LPCSTR valueName, UINT showCmd);
VT_EXPORT BOOL SaveWinPosToIniFile(LPCSTR iniPath, LPCSTR section, LPCSTR key, HWND window);
VT_EXPORT int LoadWinPosFromIniFile(LPCSTR iniPath, LPCSTR section, LPCSTR key, LPRECT rect, int* fifth);
VT_EXPORT BOOL CenterDlgBox(HWND window, HWND reference);
/* Moves the window, keeping its size, so that it lies wholly on the work
 * area (SPI_GETWORKAREA) where it fits, against the area's left and top
 * edges where it does not; TRUE when it was moved. */
VT_EXPORT BOOL KeepWindowOnWorkArea(HWND window);
VT_EXPORT void MoveRect(LPRECT rect, int left, int top);
VT_EXPORT void ScreenToClientRect(HWND window, LPRECT rect);
VT_EXPORT void ClientToScreenRect(HWND window, LPRECT rect);
VT_EXPORT HWND GetHwndAppFromWs(HWND window);
VT_EXPORT int GetWindowsVersion(DWORD* major, DWORD* minor, DWORD* build);
VT_EXPORT int GetGuiStyleEx(void);
VT_EXPORT int GetGuiStyle(void);

/* Paths and names separated by '\' or '/'. */
VT_EXPORT int CompactFilePath(LPCSTR path, LPSTR out);
VT_EXPORT int CompactFileName(LPCSTR path, LPSTR out, int size);

#endif /* VTUTIL_PLACEMENT_H */
