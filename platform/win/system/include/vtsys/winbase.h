/*
 * Process services: the last error, INI files, global memory, modules and
 * their string tables, locale answers, files and temporary files, the
 * clipboard and the dynamic data exchange entry points.
 *
 * Paths use '/'; names that come from the system's own files and macros may
 * use '\' instead, and a path whose exact spelling does not exist is matched
 * part by part without regard to case (vtsysResolvePath).  Drive letters
 * ("C:") are not mapped: "C:\x" names the relative path "C:/x".
 *
 * The user's configuration folder is $XDG_CONFIG_HOME/VistrelPrime (else
 * ~/.config/VistrelPrime).  It is what GetWindowsDirectory and
 * GetSystemDirectory answer, where an INI name without a folder is kept,
 * and where the system profile (win.ini) lives.
 */
#ifndef VTSYS_WINBASE_H
#define VTSYS_WINBASE_H

#include "vtsys/wintypes.h"

/* ---- Error codes beyond those of wintypes.h ---------------------------- */
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_INVALID_ACCESS 12L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_FILE_EXISTS 80L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_NOT_LOCKED 158L
#define ERROR_BUSY 170L
#define ERROR_DIRECTORY 267L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

/* ---- Last error (per thread) ------------------------------------------- */
VT_EXPORT DWORD GetLastError(void);
VT_EXPORT void SetLastError(DWORD dwErrCode);

/* ---- Version and identity ---------------------------------------------- */
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFO, *POSVERSIONINFO, *LPOSVERSIONINFO;

typedef struct _OSVERSIONINFOEX {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEX, *POSVERSIONINFOEX, *LPOSVERSIONINFOEX;

/* This platform answers as an NT-family system, version 5.1 build 2600, so
 * that code choosing between system generations takes the newest path
 * ("Windows 2000 and later").  dwOSVersionInfoSize must be the size of
 * OSVERSIONINFO or OSVERSIONINFOEX. */
VT_EXPORT BOOL GetVersionEx(LPOSVERSIONINFO lpVersionInformation);
/* Low byte major, next byte minor, high word build; bit 31 clear (NT). */
VT_EXPORT DWORD GetVersion(void);

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256
/* On success *nSize is the length without the terminator; a short buffer
 * fails with ERROR_BUFFER_OVERFLOW and the needed size (with terminator). */
VT_EXPORT BOOL GetComputerName(LPSTR lpBuffer, LPDWORD nSize);
/* On success *pcbBuffer is the length with the terminator; a short buffer
 * fails with ERROR_INSUFFICIENT_BUFFER and the needed size. */
VT_EXPORT BOOL GetUserName(LPSTR lpBuffer, LPDWORD pcbBuffer);

/* ---- INI files ---------------------------------------------------------
 * Section and key names are compared without regard to case; blanks around
 * names and values are ignored, lines starting with ';' are comments, a
 * value in matching quotes loses them.  A name without a folder means a
 * file in the user's configuration folder.  Lists (sections, keys, section
 * contents) are strings each ended by a terminator with one more terminator
 * after the last; a list truncated to the buffer returns nSize - 2, a
 * truncated value nSize - 1.  Every write replaces the whole file through a
 * temporary file, under a lock that serialises writers of all processes. */
VT_EXPORT DWORD GetPrivateProfileString(
    LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
/* A leading decimal integer (with sign) of the value; 0 when the value does
 * not start with one; nDefault when the key is missing. */
VT_EXPORT UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
/* The "key=value" lines of a section. */
VT_EXPORT DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
VT_EXPORT DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
/* A null key deletes the section, a null value deletes the key. */
VT_EXPORT BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
/* Replaces the section's lines by the "key=value" list; null deletes it. */
VT_EXPORT BOOL WritePrivateProfileSection(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
/* From this call on, the process keeps its settings to itself: the
 * registry (both stores) and the INI files of the user's configuration
 * folder are read from their files as they stand, and every change is made
 * in memory only, for the rest of the process (a batch run, which is
 * nobody's session).  Call before the first settings access: a store
 * already opened stays on its file.  INI files elsewhere are written as
 * always. */
VT_EXPORT void vtsysKeepSettingsInMemory(void);
/* The system profile: win.ini in the user's configuration folder. */
VT_EXPORT DWORD GetProfileString(
    LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize);
VT_EXPORT UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
VT_EXPORT BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);

/* ---- Global and local memory -------------------------------------------
 * Every allocation, whatever its flags, gives a handle id (never an
 * address, not even for GMEM_FIXED/GPTR): the block is reached only through
 * GlobalLock.  Functions taking a handle also accept the address that
 * GlobalLock returned, as fixed blocks allow.  A locked block keeps its
 * address until it is freed or reallocated with GMEM_MOVEABLE. */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_DISCARDED 0x4000
#define GMEM_INVALID_HANDLE 0x8000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LMEM_DISCARDED 0x4000
#define LMEM_INVALID_HANDLE 0x8000
#define LMEM_LOCKCOUNT 0x00FF
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

VT_EXPORT HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
/* With GMEM_MODIFY only the flags change; else the block is resized (new
 * bytes zeroed under GMEM_ZEROINIT).  A locked block that must move is moved
 * only when GMEM_MOVEABLE is given. */
VT_EXPORT HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
VT_EXPORT LPVOID GlobalLock(HGLOBAL hMem);
/* TRUE while the block stays locked; FALSE with NO_ERROR when the last lock
 * was released. */
VT_EXPORT BOOL GlobalUnlock(HGLOBAL hMem);
VT_EXPORT SIZE_T GlobalSize(HGLOBAL hMem);
/* Null on success, the handle when it was not valid. */
VT_EXPORT HGLOBAL GlobalFree(HGLOBAL hMem);
/* Lock count in the low byte; GMEM_INVALID_HANDLE for a bad handle. */
VT_EXPORT UINT GlobalFlags(HGLOBAL hMem);
/* The handle of the block that starts at pMem. */
VT_EXPORT HGLOBAL GlobalHandle(LPCVOID pMem);
/* A new block (GlobalAlloc) locked once, its first byte in *ppData; null,
 * with *ppData null and no block left over, when either step fails. */
VT_EXPORT HGLOBAL vtsysGlobalAllocLocked(UINT uFlags, SIZE_T dwBytes, LPVOID* ppData);
#ifdef __cplusplus
/* The same with the first byte as the pointer the block is filled through. */
template<typename T> inline HGLOBAL vtsysGlobalAllocLocked(UINT uFlags, SIZE_T dwBytes, T** ppData)
{
    void* data = nullptr;
    HGLOBAL block = vtsysGlobalAllocLocked(uFlags, dwBytes, &data);
    *ppData = static_cast<T*>(data);
    return block;
}
#endif

VT_EXPORT HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
VT_EXPORT HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
VT_EXPORT LPVOID LocalLock(HLOCAL hMem);
VT_EXPORT BOOL LocalUnlock(HLOCAL hMem);
VT_EXPORT SIZE_T LocalSize(HLOCAL hMem);
VT_EXPORT HLOCAL LocalFree(HLOCAL hMem);

/* ---- Modules -----------------------------------------------------------
 * A module name without a folder ("VTBLOB32.DLL", "vtblob32",
 * "VtBlob32.dll") names the shared object NAME.so or libNAME.so of the tool
 * folder, matched without regard to case.  A name with a folder ('/' or '\')
 * is a path: that file, or for a .dll name the .so of the same name in that
 * folder.  Loading a loaded module again returns the same handle and counts
 * a reference; FreeLibrary unloads after the last one.  GetProcAddress
 * finds a symbol by its name or, failing that, by its undecorated name
 * ("_Task1ClientProc@24" binds Task1ClientProc).  Ordinals are not
 * supported (null, ERROR_PROC_NOT_FOUND). */
/* A procedure address is cast to the procedure's real type by the caller.
 * It is declared returning void (not INT_PTR) because the compiler accepts
 * a cast from void (*)(void) to any function type without a warning. */
typedef void(FAR WINAPI* FARPROC)(void);
typedef void(WINAPI* PROC)(void);

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

VT_EXPORT HMODULE LoadLibrary(LPCSTR lpLibFileName);
/* hFile must be null; the flags are accepted and the module is loaded as
 * by LoadLibrary. */
VT_EXPORT HMODULE LoadLibraryEx(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
VT_EXPORT BOOL FreeLibrary(HMODULE hLibModule);
VT_EXPORT FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
/* Null: the executable.  A name: a loaded module of that name. */
VT_EXPORT HMODULE GetModuleHandle(LPCSTR lpModuleName);
/* Win32 truncation: a short buffer gets nSize - 1 characters and a
 * terminator, the result is nSize and the last error
 * ERROR_INSUFFICIENT_BUFFER. */
VT_EXPORT DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
/* The module (executable or shared object) that contains the address. */
VT_EXPORT HMODULE vtsysModuleFromAddress(const void* address);
/* The tool folder searched by LoadLibrary; by default the folder of the
 * running executable.  Null restores the default. */
VT_EXPORT void vtsysSetModuleFolder(const char* folder);
/* Copies the tool folder; the result is its length, or the needed size
 * (with terminator) when the buffer is too small. */
VT_EXPORT int vtsysGetModuleFolder(char* out, int outSize);

/* ---- String tables ----------------------------------------------------- */
#ifdef __cplusplus
extern "C" {
#endif
struct VtStringEntry {
    UINT id;
    const char* text;
};
#ifdef __cplusplus
}
#endif
/* Registers a table for the module that contains anyAddressInModule; a
 * library calls it at load time with an address of its own.  The entries
 * are used in place and must stay valid while the module is loaded.  Later
 * tables of the same module add ids and replace equal ones. */
VT_EXPORT void vtsysRegisterStringTable(
    const void* anyAddressInModule, const struct VtStringEntry* entries, size_t count);
/* Copies at most nBufferMax - 1 bytes (never half a UTF-8 character) and a
 * terminator; returns the bytes copied, 0 when the id is missing.  A null
 * instance means the executable. */
VT_EXPORT int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

/* ---- Locale ------------------------------------------------------------
 * Answers come from the C locale environment (LC_ALL, LC_NUMERIC,
 * LC_MEASUREMENT, LC_MESSAGES, LANG), whatever LCID is asked. */
typedef DWORD LCID;
typedef WORD LANGID;
typedef DWORD LCTYPE;

#define LANG_NEUTRAL 0x00
#define LANG_ARABIC 0x01
#define LANG_BULGARIAN 0x02
#define LANG_CATALAN 0x03
#define LANG_CHINESE 0x04
#define LANG_CZECH 0x05
#define LANG_DANISH 0x06
#define LANG_GERMAN 0x07
#define LANG_GREEK 0x08
#define LANG_ENGLISH 0x09
#define LANG_SPANISH 0x0a
#define LANG_FINNISH 0x0b
#define LANG_FRENCH 0x0c
#define LANG_HEBREW 0x0d
#define LANG_HUNGARIAN 0x0e
#define LANG_ICELANDIC 0x0f
#define LANG_ITALIAN 0x10
#define LANG_JAPANESE 0x11
#define LANG_KOREAN 0x12
#define LANG_DUTCH 0x13
#define LANG_NORWEGIAN 0x14
#define LANG_POLISH 0x15
#define LANG_PORTUGUESE 0x16
#define LANG_ROMANIAN 0x18
#define LANG_RUSSIAN 0x19
#define LANG_CROATIAN 0x1a
#define LANG_SLOVAK 0x1b
#define LANG_SWEDISH 0x1d
#define LANG_THAI 0x1e
#define LANG_TURKISH 0x1f
#define LANG_INDONESIAN 0x21
#define LANG_UKRAINIAN 0x22
#define LANG_SLOVENIAN 0x24
#define LANG_ESTONIAN 0x25
#define LANG_LATVIAN 0x26
#define LANG_LITHUANIAN 0x27
#define LANG_VIETNAMESE 0x2a

#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_ENGLISH_UK 0x02
#define SUBLANG_CHINESE_TRADITIONAL 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#define SUBLANG_KOREAN 0x01

#define SORT_DEFAULT 0x0
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))

#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
#define LOCALE_SYSTEM_DEFAULT MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT)
#define LOCALE_USER_DEFAULT MAKELCID(LANG_USER_DEFAULT, SORT_DEFAULT)
#define LOCALE_NEUTRAL MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), SORT_DEFAULT)

#define LOCALE_NOUSEROVERRIDE 0x80000000
#define LOCALE_USE_CP_ACP 0x40000000
#define LOCALE_RETURN_NUMBER 0x20000000

#define LOCALE_ILANGUAGE 0x0001
#define LOCALE_SLANGUAGE 0x0002
#define LOCALE_SABBREVLANGNAME 0x0003
#define LOCALE_SNATIVELANGNAME 0x0004
#define LOCALE_ICOUNTRY 0x0005
#define LOCALE_SCOUNTRY 0x0006
#define LOCALE_SABBREVCTRYNAME 0x0007
#define LOCALE_SNATIVECTRYNAME 0x0008
#define LOCALE_IDEFAULTLANGUAGE 0x0009
#define LOCALE_IDEFAULTCOUNTRY 0x000A
#define LOCALE_IDEFAULTCODEPAGE 0x000B
#define LOCALE_SLIST 0x000C
#define LOCALE_IMEASURE 0x000D
#define LOCALE_SDECIMAL 0x000E
#define LOCALE_STHOUSAND 0x000F
#define LOCALE_SGROUPING 0x0010
#define LOCALE_IDIGITS 0x0011
#define LOCALE_ILZERO 0x0012
#define LOCALE_SNATIVEDIGITS 0x0013
#define LOCALE_SCURRENCY 0x0014
#define LOCALE_SINTLSYMBOL 0x0015
#define LOCALE_SMONDECIMALSEP 0x0016
#define LOCALE_SMONTHOUSANDSEP 0x0017
#define LOCALE_SMONGROUPING 0x0018
#define LOCALE_ICURRDIGITS 0x0019
#define LOCALE_IINTLCURRDIGITS 0x001A
#define LOCALE_ICURRENCY 0x001B
#define LOCALE_INEGCURR 0x001C
#define LOCALE_SDATE 0x001D
#define LOCALE_STIME 0x001E
#define LOCALE_SSHORTDATE 0x001F
#define LOCALE_SLONGDATE 0x0020
#define LOCALE_IDATE 0x0021
#define LOCALE_ILDATE 0x0022
#define LOCALE_ITIME 0x0023
#define LOCALE_S1159 0x0028
#define LOCALE_S2359 0x0029
#define LOCALE_SDAYNAME1 0x002A
#define LOCALE_SABBREVDAYNAME1 0x0031
#define LOCALE_SMONTHNAME1 0x0038
#define LOCALE_SABBREVMONTHNAME1 0x0044
#define LOCALE_SPOSITIVESIGN 0x0050
#define LOCALE_SNEGATIVESIGN 0x0051
#define LOCALE_SISO639LANGNAME 0x0059
#define LOCALE_SISO3166CTRYNAME 0x005A
#define LOCALE_SENGLANGUAGE 0x1001
#define LOCALE_SENGCOUNTRY 0x1002
#define LOCALE_STIMEFORMAT 0x1003
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004
#define LOCALE_INEGNUMBER 0x1010

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001

/* Characters written with the terminator; cchData 0 asks the size.  A short
 * buffer gives 0 and ERROR_INSUFFICIENT_BUFFER; an unknown type 0 and
 * ERROR_INVALID_FLAGS.  LOCALE_RETURN_NUMBER writes a DWORD. */
VT_EXPORT int GetLocaleInfo(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);
VT_EXPORT LCID GetUserDefaultLCID(void);
VT_EXPORT LCID GetSystemDefaultLCID(void);
VT_EXPORT LANGID GetUserDefaultLangID(void);
VT_EXPORT LANGID GetSystemDefaultLangID(void);
VT_EXPORT LCID GetThreadLocale(void);
/* The Windows code pages of the locale's language (932 for Japanese, 1252
 * for Western languages, ...).  Texts of this system are UTF-8 whatever
 * these say; callers use them to choose font character sets. */
VT_EXPORT UINT GetACP(void);
VT_EXPORT UINT GetOEMCP(void);

/* ---- Files and folders ------------------------------------------------- */
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_OFFLINE 0x00001000
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

typedef struct _WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATA, *PWIN32_FIND_DATA, *LPWIN32_FIND_DATA;

/* Turns '\' into '/' and matches each part that does not exist as spelled
 * against the folder's entries without regard to case (the first match
 * wins; parts after a missing one stay as given).  Returns the length of
 * the result; when outSize is too small, the needed size with the
 * terminator and nothing is written; 0 for a null or empty path. */
VT_EXPORT int vtsysResolvePath(const char* in, char* out, int outSize);

/* Plain files answer FILE_ATTRIBUTE_NORMAL; names starting with '.' are
 * hidden; files this process cannot write are read-only. */
VT_EXPORT DWORD GetFileAttributes(LPCSTR lpFileName);
/* Only FILE_ATTRIBUTE_READONLY has an effect (the write permissions). */
VT_EXPORT BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes);
VT_EXPORT BOOL DeleteFile(LPCSTR lpFileName);
/* Fails with ERROR_ALREADY_EXISTS when the destination exists. */
VT_EXPORT BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
VT_EXPORT BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
/* The copy appears whole or not at all (temporary file and rename). */
VT_EXPORT BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
VT_EXPORT BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
VT_EXPORT BOOL RemoveDirectory(LPCSTR lpPathName);
/* The pattern's last part may hold '*' and '?', matched without regard to
 * case; "*.*" matches every name, "." and ".." included.  The handle is
 * closed with FindClose. */
VT_EXPORT HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData);
VT_EXPORT BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
VT_EXPORT BOOL FindClose(HANDLE hFindFile);

/* Length without the terminator, or the needed size with it when the
 * buffer is too small. */
VT_EXPORT DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer);
VT_EXPORT BOOL SetCurrentDirectory(LPCSTR lpPathName);
/* The user's configuration folder (created when missing). */
VT_EXPORT UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);
VT_EXPORT UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize);
/* $TMPDIR (else /tmp) with a final '/'. */
VT_EXPORT DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);
/* uUnique 0: creates a new empty file "<folder>/<prefix up to 3
 * characters>XXXXXX.tmp" (mkstemp) and returns a non-zero number; else only
 * forms the name "<prefix><uUnique as 4 hex digits>.tmp" and returns
 * uUnique.  lpTempFileName holds at least MAX_PATH characters. */
VT_EXPORT UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);

/* ---- Clipboard ---------------------------------------------------------
 * A process-local store until the display backend bridges it.  Data are
 * global memory handles (GDI objects for CF_BITMAP, CF_PALETTE and the
 * other GDI formats); once set, the clipboard owns them and frees the
 * memory handles when it is emptied.  A null handle announces a format that
 * the owner renders on demand (WM_RENDERFORMAT). */
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
#define CF_DSPENHMETAFILE 0x008E
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

VT_EXPORT BOOL OpenClipboard(HWND hWndNewOwner);
VT_EXPORT BOOL CloseClipboard(void);
VT_EXPORT BOOL EmptyClipboard(void);
VT_EXPORT HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
VT_EXPORT HANDLE GetClipboardData(UINT uFormat);
VT_EXPORT BOOL IsClipboardFormatAvailable(UINT format);
/* Registered formats are numbered from 0xC000; names are compared without
 * regard to case. */
VT_EXPORT UINT RegisterClipboardFormat(LPCSTR lpszFormat);
VT_EXPORT int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount);
VT_EXPORT UINT EnumClipboardFormats(UINT format);
VT_EXPORT int CountClipboardFormats(void);
VT_EXPORT HWND GetClipboardOwner(void);
VT_EXPORT HWND GetOpenClipboardWindow(void);

/* ---- Dynamic data exchange ---------------------------------------------
 * Between the processes of one user's session (and within a process).
 * Transactions are synchronous (TIMEOUT_ASYNC is refused) and a data handle
 * always carries its bytes: no address or handle value crosses, so a
 * picture travels as its metafile's bytes (GetMetaFileBitsEx), not as a
 * METAFILEPICT handle.  String handles of the same text compare equal
 * without regard to case.  Callbacks run on the thread that initialised
 * the instance, inside its message loop; a partner whose process ends is
 * disconnected within a second. */
VT_DECLARE_HANDLE(HCONVLIST);
VT_DECLARE_HANDLE(HCONV);
VT_DECLARE_HANDLE(HSZ);
VT_DECLARE_HANDLE(HDDEDATA);

typedef HDDEDATA(CALLBACK* PFNCALLBACK)(
    UINT wType, UINT wFmt, HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData, ULONG_PTR dwData1, ULONG_PTR dwData2);

typedef struct _SECURITY_QUALITY_OF_SERVICE {
    DWORD Length;
    int ImpersonationLevel;
    BYTE ContextTrackingMode;
    BYTE EffectiveOnly;
} SECURITY_QUALITY_OF_SERVICE, *PSECURITY_QUALITY_OF_SERVICE;

typedef struct tagCONVCONTEXT {
    UINT cb;
    UINT wFlags;
    UINT wCountryID;
    int iCodePage;
    DWORD dwLangID;
    DWORD dwSecurity;
    SECURITY_QUALITY_OF_SERVICE qos;
} CONVCONTEXT, *PCONVCONTEXT;

typedef struct tagCONVINFO {
    DWORD cb;
    DWORD_PTR hUser;
    HCONV hConvPartner;
    HSZ hszSvcPartner;
    HSZ hszServiceReq;
    HSZ hszTopic;
    HSZ hszItem;
    UINT wFmt;
    UINT wType;
    UINT wStatus;
    UINT wConvst;
    UINT wLastError;
    HCONVLIST hConvList;
    CONVCONTEXT ConvCtxt;
    HWND hwnd;
    HWND hwndPartner;
} CONVINFO, *PCONVINFO;

#define DMLERR_NO_ERROR 0
#define DMLERR_FIRST 0x4000
#define DMLERR_ADVACKTIMEOUT 0x4000
#define DMLERR_BUSY 0x4001
#define DMLERR_DATAACKTIMEOUT 0x4002
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_EXECACKTIMEOUT 0x4005
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_LOW_MEMORY 0x4007
#define DMLERR_MEMORY_ERROR 0x4008
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400a
#define DMLERR_POKEACKTIMEOUT 0x400b
#define DMLERR_POSTMSG_FAILED 0x400c
#define DMLERR_REENTRANCY 0x400d
#define DMLERR_SERVER_DIED 0x400e
#define DMLERR_SYS_ERROR 0x400f
#define DMLERR_UNADVACKTIMEOUT 0x4010
#define DMLERR_UNFOUND_QUEUE_ID 0x4011
#define DMLERR_LAST 0x4011

#define XTYPF_NOBLOCK 0x0002
#define XTYPF_NODATA 0x0004
#define XTYPF_ACKREQ 0x0008
#define XCLASS_MASK 0xFC00
#define XCLASS_BOOL 0x1000
#define XCLASS_DATA 0x2000
#define XCLASS_FLAGS 0x4000
#define XCLASS_NOTIFICATION 0x8000
#define XTYP_ERROR (0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_ADVDATA (0x0010 | XCLASS_FLAGS)
#define XTYP_ADVREQ (0x0020 | XCLASS_DATA | XTYPF_NOBLOCK)
#define XTYP_ADVSTART (0x0030 | XCLASS_BOOL)
#define XTYP_ADVSTOP (0x0040 | XCLASS_NOTIFICATION)
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)
#define XTYP_CONNECT (0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK)
#define XTYP_CONNECT_CONFIRM (0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_XACT_COMPLETE (0x0080 | XCLASS_NOTIFICATION)
#define XTYP_POKE (0x0090 | XCLASS_FLAGS)
#define XTYP_REGISTER (0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define XTYP_DISCONNECT (0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_UNREGISTER (0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_WILDCONNECT (0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK)
#define XTYP_MONITOR (0x00F0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_MASK 0x00F0
#define XTYP_SHIFT 4

#define TIMEOUT_ASYNC 0xFFFFFFFF
#define QID_SYNC 0xFFFFFFFF
#define CP_WINANSI 1004
#define CP_WINUNICODE 1200
#define APPCLASS_STANDARD 0x00000000L
#define APPCLASS_MONITOR 0x00000001L
#define APPCMD_CLIENTONLY 0x00000010L
#define APPCMD_FILTERINITS 0x00000020L
#define CBF_FAIL_SELFCONNECTIONS 0x00001000
#define CBF_FAIL_CONNECTIONS 0x00002000
#define CBF_FAIL_ADVISES 0x00004000
#define CBF_FAIL_EXECUTES 0x00008000
#define CBF_FAIL_POKES 0x00010000
#define CBF_FAIL_REQUESTS 0x00020000
#define CBF_FAIL_ALLSVRXACTIONS 0x0003f000
#define CBF_SKIP_CONNECT_CONFIRMS 0x00040000
#define CBF_SKIP_REGISTRATIONS 0x00080000
#define CBF_SKIP_UNREGISTRATIONS 0x00100000
#define CBF_SKIP_DISCONNECTS 0x00200000
#define CBF_SKIP_ALLNOTIFICATIONS 0x003c0000
#define DNS_REGISTER 0x0001
#define DNS_UNREGISTER 0x0002
#define DNS_FILTERON 0x0004
#define DNS_FILTEROFF 0x0008
#define HDATA_APPOWNED 0x0001
#define DDE_FACK 0x8000
#define DDE_FBUSY 0x4000
#define DDE_FNOTPROCESSED 0x0000
#define CBR_BLOCK ((HDDEDATA)(ULONG_PTR)-1)

VT_EXPORT UINT DdeInitialize(LPDWORD pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes);
VT_EXPORT BOOL DdeUninitialize(DWORD idInst);
VT_EXPORT UINT DdeGetLastError(DWORD idInst);
VT_EXPORT HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT pCC);
VT_EXPORT BOOL DdeDisconnect(HCONV hConv);
VT_EXPORT HSZ DdeCreateStringHandle(DWORD idInst, LPCSTR psz, int iCodePage);
VT_EXPORT BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz);
VT_EXPORT DWORD DdeQueryString(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int iCodePage);
VT_EXPORT HDDEDATA DdeClientTransaction(
    LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType, DWORD dwTimeout, LPDWORD pdwResult);
VT_EXPORT HDDEDATA DdeCreateDataHandle(
    DWORD idInst, LPBYTE pSrc, DWORD cb, DWORD cbOff, HSZ hszItem, UINT wFmt, UINT afCmd);
VT_EXPORT LPBYTE DdeAccessData(HDDEDATA hData, LPDWORD pcbDataSize);
VT_EXPORT BOOL DdeUnaccessData(HDDEDATA hData);
VT_EXPORT DWORD DdeGetData(HDDEDATA hData, LPBYTE pDst, DWORD cbMax, DWORD cbOff);
VT_EXPORT BOOL DdeFreeDataHandle(HDDEDATA hData);
VT_EXPORT HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ hsz2, UINT afCmd);
VT_EXPORT BOOL DdeSetUserHandle(HCONV hConv, DWORD id, DWORD_PTR hUser);
VT_EXPORT BOOL DdePostAdvise(DWORD idInst, HSZ hszTopic, HSZ hszItem);
VT_EXPORT UINT DdeQueryConvInfo(HCONV hConv, DWORD idTransaction, PCONVINFO pConvInfo);
VT_EXPORT HCONVLIST DdeConnectList(DWORD idInst, HSZ hszService, HSZ hszTopic, HCONVLIST hConvList, PCONVCONTEXT pCC);
VT_EXPORT HCONV DdeQueryNextServer(HCONVLIST hConvList, HCONV hConvPrev);
VT_EXPORT BOOL DdeDisconnectList(HCONVLIST hConvList);
VT_EXPORT BOOL DdeKeepStringHandle(DWORD idInst, HSZ hsz);
VT_EXPORT int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2);
/* A data handle of a text: the bytes of pText up to its first zero within
 * cbMax bytes, then a zero, read in one pass (DdeCreateDataHandle needs the
 * length first, a second pass over a large text). */
VT_EXPORT HDDEDATA vtsysDdeCreateTextHandle(DWORD idInst, LPCSTR pText, SIZE_T cbMax, HSZ hszItem, UINT wFmt);

#endif /* VTSYS_WINBASE_H */
