/*
 * Error texts of the image core and the file format library, thin wrappers
 * of system functions, window search, list and combo box helpers, dialog
 * look, fonts, palette, memory and cursor helpers.
 *
 * Image core codes: -501..-1000 are core errors shown with text
 * 26001 + code; -1..-499 are file format library errors offset by -500;
 * -500 and -1000 (cancelled) are never shown.  File format library codes
 * 1..18 have texts 65036 + code.
 */
#ifndef VTUTIL_ERRORS_H
#define VTUTIL_ERRORS_H

#include "vtsys/windows.h"

/* Text ids of the library's string table used here. */
#define IDS_COR_ERROR_BASE 26001 /* + image core code */
#define COR_CANCELLED_CODE (-1000)
#define IDS_UNKNOWN_ERROR 25180
#define IDS_PXF_ERROR_BASE 65036 /* + file format code */
#define IDS_PRINTING 65055
#define IDS_PRINTER_ERROR 65056

/* Error messages. */
VT_EXPORT void ShowCorErrorMessage(HWND owner, LPCSTR caption, int code);
VT_EXPORT void ShowPxfErrorMessage(HWND owner, LPCSTR caption, LPCSTR context, int code);

/* Window search. */
VT_EXPORT HWND KsFindWindow(HWND parent, LPCSTR title);
VT_EXPORT HWND FindAllWindows(LPCSTR title);
VT_EXPORT BOOL CALLBACK EnumWindowsProc(HWND window, LPARAM state);
VT_EXPORT BOOL CALLBACK EnumChildProc(HWND window, LPARAM state);

/* List and combo boxes. */
VT_EXPORT int KsDlgDirList(HWND dialog, LPCSTR pattern, int listId, int unused, UINT flags);
VT_EXPORT int FillComboWithFiles(
    HWND dialog, int comboId, LPCSTR folder, LPCSTR pattern, LPCSTR select, BOOL stripExtension);
VT_EXPORT BOOL AdjustComboBoxSize(HWND combo);
VT_EXPORT BOOL AdjustComboBoxExSize(HWND combo, int itemHeight);
VT_EXPORT void DtrGetStyles(HWND combo, int select);
VT_EXPORT void DtrGetOptions(HWND combo, int style, int select, int resolution);

/* Text height of the default font of a combo box when no font metrics are
   available (headless): 13 pixels, no external leading. */
#define VT_DEFAULT_FONT_HEIGHT 13

/* Dialog look, fonts, palette, memory and cursor. */
VT_EXPORT HBRUSH GetBkgndBrush(HWND window);
VT_EXPORT COLORREF GetBkgndColor(HWND window);
VT_EXPORT int GetSizeIconId(void);
VT_EXPORT int GetSystemCharset(void);
VT_EXPORT HPALETTE CreateOptimizedPalette(void);
VT_EXPORT void UnlockAndClearMemory(HGLOBAL* memory);
VT_EXPORT void UnlockAndClearResource(HGLOBAL* resource);
VT_EXPORT HCURSOR SetCursorToWait(void);
VT_EXPORT HCURSOR SetCursorToNormal(HCURSOR cursor);

#ifdef __cplusplus
#include <string>

namespace vtutil {
/* The text ShowCorErrorMessage shows for image core code `code` (-501 to
   -999), the unknown-error text with the number for a code without one. */
VTSYS_API std::string CorErrorText(int code);

/* The wait cursor for as long as the object lives; the cursor before it
   comes back at the end. */
class WaitCursor {
public:
    WaitCursor()
        : m_previous(SetCursorToWait())
    {
    }
    ~WaitCursor() { SetCursorToNormal(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};
} /* namespace vtutil */
#endif

/* The 236 colours of CreateOptimizedPalette as 0x00BBGGRR values, for
   callers (and tests) that need the list itself. */
#define OPTIMIZED_PALETTE_SIZE 236
VT_EXPORT int GetOptimizedPaletteColors(COLORREF* colors, int count);
/* The colours of a logical palette (the count; at most `count` copied),
   and its release (DeleteObject). */
VT_EXPORT int VtGetPaletteColors(HPALETTE palette, COLORREF* colors, int count);
VT_EXPORT BOOL VtDeletePalette(HPALETTE palette);

/* Thin wrappers: the system function of the same name without the prefix. */
VT_EXPORT UINT KsDdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD commands, DWORD reserved);
VT_EXPORT BOOL KsDdeUninitialize(DWORD instance);
VT_EXPORT HCONV KsDdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context);
VT_EXPORT BOOL KsDdeDisconnect(HCONV conversation);
VT_EXPORT HSZ KsDdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage);
VT_EXPORT BOOL KsDdeFreeStringHandle(DWORD instance, HSZ handle);
VT_EXPORT DWORD KsDdeQueryString(DWORD instance, HSZ handle, LPSTR text, DWORD size, int codePage);
VT_EXPORT HDDEDATA KsDdeClientTransaction(
    LPBYTE data, DWORD size, HCONV conversation, HSZ item, UINT format, UINT type, DWORD timeout, LPDWORD result);
VT_EXPORT HDDEDATA KsDdeCreateDataHandle(
    DWORD instance, LPBYTE source, DWORD size, DWORD offset, HSZ item, UINT format, UINT commands);
VT_EXPORT LPBYTE KsDdeAccessData(HDDEDATA data, LPDWORD size);
VT_EXPORT BOOL KsDdeUnaccessData(HDDEDATA data);
VT_EXPORT DWORD KsDdeGetData(HDDEDATA data, LPBYTE destination, DWORD size, DWORD offset);
VT_EXPORT BOOL KsDdeFreeDataHandle(HDDEDATA data);
VT_EXPORT HDDEDATA KsDdeNameService(DWORD instance, HSZ name1, HSZ name2, UINT commands);
VT_EXPORT BOOL KsDdeSetUserHandle(HCONV conversation, DWORD id, DWORD_PTR user);
VT_EXPORT BOOL KsDdePostAdvise(DWORD instance, HSZ topic, HSZ item);
VT_EXPORT UINT KsDdeQueryConvInfo(HCONV conversation, DWORD transaction, PCONVINFO info);
VT_EXPORT HANDLE KsCreateFileMapping(
    HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD sizeHigh, DWORD sizeLow, LPCSTR name);
VT_EXPORT HANDLE KsOpenFileMapping(DWORD access, BOOL inherit, LPCSTR name);
VT_EXPORT LPVOID KsMapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T count);
VT_EXPORT BOOL KsUnmapViewOfFile(LPCVOID view);
VT_EXPORT UINT KsGetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue);
VT_EXPORT DWORD KsGetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size);
VT_EXPORT HMETAFILE KsSetMetaFileBitsEx(UINT size, const BYTE* data);
VT_EXPORT UINT KsGetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data);
VT_EXPORT BOOL KsDeleteMetaFile(HMETAFILE metafile);
VT_EXPORT UINT KsWinExec(LPCSTR commandLine, UINT showCmd);
VT_EXPORT BOOL KsClipCursor(const RECT* rect);
/* Edge kinds and sides of KsDrawEdge, as the system names them. */
#ifndef BDR_RAISEDOUTER
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000
#endif
VT_EXPORT BOOL KsDrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
VT_EXPORT HANDLE KsLoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
VT_EXPORT HPALETTE KsSelectPalette(HDC dc, HPALETTE palette, BOOL background);
VT_EXPORT BOOL KsTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect);
VT_EXPORT UINT KsGetWindowsDirectory(LPSTR buffer, UINT size);
VT_EXPORT BOOL KsGetVolumeInformation(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serial,
    LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName, DWORD fileSystemNameSize);
VT_EXPORT int KsDlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboId, int staticId, UINT fileType);
VT_EXPORT BOOL KsDlgDirSelectComboBoxEx(HWND dialog, LPSTR buffer, int size, int comboId);
VT_EXPORT BOOL KsDlgDirSelectEx(HWND dialog, LPSTR buffer, int size, int listId);
VT_EXPORT LPSTR KsCharLower(LPSTR text);
VT_EXPORT LPSTR KsCharUpper(LPSTR text);

#endif /* VTUTIL_ERRORS_H */
