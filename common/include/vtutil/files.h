/*
 * File wrappers, number and text helpers, 32-bit rectangles.
 *
 * The file functions work on plain POSIX descriptors and report -1 on every
 * failure; they never show a message.  Paths may use '\' or '/'.
 */
#ifndef VTUTIL_FILES_H
#define VTUTIL_FILES_H

#include "vtsys/windows.h"

/* A file handle is a descriptor of this process; -1 means failure. */
typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)

/*
 * Open-file record filled by KsOpenFile; 136 bytes in the layout the
 * suite's stored data and older callers expect:
 *   byte 0      record size (136)
 *   byte 1      fixed-disk flag (always 1)
 *   bytes 2-7   not set
 *   bytes 8-135 the path (at most 126 characters, byte 135 always 0)
 */
#pragma pack(push, 1)
typedef struct tagKSOFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[128];
} KSOFSTRUCT, *LPKSOFSTRUCT;
#pragma pack(pop)

/* Open flags of KsOpenFile (the values of the system's OpenFile flags). */
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_CREATE 0x1000
#define OF_EXIST 0x4000

/* Rectangle with 32-bit coordinates; right and bottom count as inside. */
typedef struct tagLRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} LRECT, *LPLRECT;
typedef const LRECT* LPCLRECT;

/* Files. */
VT_EXPORT HFILE KsOpenFile(LPCSTR path, LPKSOFSTRUCT record, UINT flags);
VT_EXPORT int KsCloseFile(HFILE file);
VT_EXPORT LONG KsReadFile(HFILE file, LPVOID buffer, LONG count);
VT_EXPORT LONG KsWriteFile(HFILE file, LPCVOID buffer, LONG count);
/* origin: 0 start, 1 current, 2 end; 0xFFFFFFFF on failure. */
VT_EXPORT DWORD KsSeekFile(HFILE file, LONG distance, int origin);
VT_EXPORT DWORD KsGetFileSize(HFILE file);
/* Seconds since 1 January 1970 UTC of the last write; `unused` is ignored. */
VT_EXPORT DWORD KsGetFileTime(HFILE file, LPVOID unused);
VT_EXPORT BOOL KsGetCurrentDirectory(LPSTR buffer, int size);
VT_EXPORT BOOL KsSetCurrentDirectory(LPCSTR path);
/* 1 when the path exists and is not a folder. */
VT_EXPORT BOOL waccess(LPCSTR path);
VT_EXPORT BOOL CopyTextFileToClipboard(HWND owner, LPCSTR path);
/* A new global memory block (GlobalAlloc flags) holding the length bytes
 * of text and `zeros` zero bytes after them; null when none can be had. */
VT_EXPORT HGLOBAL KsTextBlock(LPCSTR text, DWORD length, UINT flags, DWORD zeros);

/* Numbers and text. */
/*
 * Format word of ftoa:
 *   bits 0-4  field width counting the terminator
 *   bits 5-7  significant digits (0: as many as the width allows)
 *   0x0800    ',' as decimal separator
 *   0x1000    '+' before positive values
 *   0x2000    always the exponent form
 *   0x4000    keep one zero after the separator of a whole number
 *   0x8000    integer part only
 */
#define FTOA_COMMA 0x0800
#define FTOA_PLUS 0x1000
#define FTOA_EXP 0x2000
#define FTOA_KEEPZERO 0x4000
#define FTOA_INTEGER 0x8000
#define FTOA_FORMAT(width, digits) ((WORD)(((width)&0x1F) | (((digits)&7) << 5)))

VT_EXPORT LPSTR ftoa(double value, LPSTR out, WORD format);
VT_EXPORT LPSTR DoubleToString(LPSTR out, double value, SHORT digits);
VT_EXPORT LONG AtoFixed(LPCSTR text, LONG scale);
VT_EXPORT LONG watol(LPCSTR text, LONG scale);
VT_EXPORT BOOL isstrint(LPCSTR text);
VT_EXPORT BOOL isstrfloat(LPCSTR text);
VT_EXPORT BOOL ValidateAtol(LPCSTR text, LONG* value);
VT_EXPORT BOOL ValidateAtof(LPCSTR text, double* value);
VT_EXPORT BOOL MakeCommaNumber(LPSTR out, DWORD value);
VT_EXPORT LPSTR RemoveEllipses(LPSTR text);
VT_EXPORT WORD SwapWord(WORD value);
VT_EXPORT DWORD SwapLong(DWORD value);

/* Rectangles. */
VT_EXPORT void SetLRect(LPLRECT rect, LONG left, LONG top, LONG right, LONG bottom);
VT_EXPORT void OffsetLRect(LPLRECT rect, LONG dx, LONG dy);
VT_EXPORT void InflateLRect(LPLRECT rect, LONG dx, LONG dy);
VT_EXPORT BOOL PtInLRect(LPCLRECT rect, LONG x, LONG y);
VT_EXPORT BOOL IntersectLRect(LPLRECT result, LPCLRECT a, LPCLRECT b);
VT_EXPORT BOOL RectInRect(LPCRECT inner, LPCRECT outer);
VT_EXPORT BOOL LRectInLRect(LPCLRECT inner, LPCLRECT outer);
VT_EXPORT void RectFromLRect(LPRECT dest, LPCLRECT source);
VT_EXPORT void LRectFromRect(LPLRECT dest, LPCRECT source);

/*
 * Exports kept for callers written for another platform; they ignore their
 * arguments and have no effect here.
 */
VT_EXPORT LONG Convert4CharToOSType(LPARAM a);
VT_EXPORT LONG GetFirstFrame(LPARAM a);
VT_EXPORT LONG GetVolumeName(LPARAM a);
VT_EXPORT LONG MacSetCurrentDirectory(LPARAM a);
VT_EXPORT LONG MacSetVolume(LPARAM a);
VT_EXPORT LONG KsSetDefaultFileType(LPARAM a);
VT_EXPORT LONG CheckMPJStatus(void);
VT_EXPORT LONG GetAppCreationType(void);
VT_EXPORT LONG GetSysLanguage(void);
VT_EXPORT LONG GetMacButton(LPARAM a, LPARAM b);
VT_EXPORT LONG MacDlgVolList(LPARAM a, LPARAM b);
VT_EXPORT LONG MacDlgDirList(LPARAM a, LPARAM b, LPARAM c, LPARAM d, LPARAM e, LPARAM f);
VT_EXPORT LONG MacDlgDirListComboBox(LPARAM a, LPARAM b, LPARAM c, LPARAM d, LPARAM e, LPARAM f);
VT_EXPORT LONG DoMacPopupMenu(LPARAM a, LPARAM b, LPARAM c, LPARAM d);
VT_EXPORT void SetupMacMenu(LPARAM a, LPARAM b, LPARAM c, LPARAM d);
VT_EXPORT void CreateMacMenu(LPARAM a);
VT_EXPORT void DestroyMacMenu(LPARAM a);
VT_EXPORT void DoClipCursor(LPARAM a);
VT_EXPORT void MacSystem8Init(LPARAM a);
VT_EXPORT void SetMacDirectory(LPARAM a);
VT_EXPORT void KsRedrawWindowFrame(LPARAM a, LPARAM b);
VT_EXPORT void MacDisableItem(LPARAM a, LPARAM b);
VT_EXPORT void CheckMacButton(LPARAM a, LPARAM b, LPARAM c);
VT_EXPORT void DrawMacPopupBox(LPARAM a, LPARAM b, LPARAM c);
VT_EXPORT void GetMacDItemText(LPARAM a, LPARAM b, LPARAM c);
VT_EXPORT void MacCheckItem(LPARAM a, LPARAM b, LPARAM c);
VT_EXPORT void SetMacDItemText(LPARAM a, LPARAM b, LPARAM c);
VT_EXPORT void ShowMacControl(LPARAM a, LPARAM b, LPARAM c);

#endif /* VTUTIL_FILES_H */
