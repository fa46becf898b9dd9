/*
 * Objects shared between processes: named file mappings, named mutexes and
 * the global atom table.
 *
 * Named objects are visible to every process of the same user session (the
 * processes that share one runtime folder).  A named mapping or mutex lives
 * while any process holds a handle to it (for a mapping, a mapped view
 * counts as well); the last close removes it.  Kernel handles are closed
 * with CloseHandle.  Failures set the thread's last error (GetLastError).
 */
#ifndef VTSYS_WINSHARE_H
#define VTSYS_WINSHARE_H

#include "vtsys/wintypes.h"

/* Page protection of CreateFileMapping. */
#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
#define PAGE_EXECUTE 0x10
#define PAGE_EXECUTE_READ 0x20
#define PAGE_EXECUTE_READWRITE 0x40
#define SEC_COMMIT 0x08000000
#define SEC_RESERVE 0x04000000

/* Access rights of mappings and mutexes (the standard rights are in
 * vtsys/wintypes.h). */
#define SECTION_QUERY 0x0001
#define SECTION_MAP_WRITE 0x0002
#define SECTION_MAP_READ 0x0004
#define SECTION_MAP_EXECUTE 0x0008
#define SECTION_EXTEND_SIZE 0x0010
#define SECTION_ALL_ACCESS 0x000F001FL

#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_EXECUTE 0x0020
#define FILE_MAP_ALL_ACCESS SECTION_ALL_ACCESS

#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x001F0001L

/* Results of WaitForSingleObject. */
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 WAIT_ABANDONED
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFFUL
#define INFINITE 0xFFFFFFFFUL

/* Last-error values of this family not in vtsys/wintypes.h. */
#define ERROR_NOT_OWNER 288L
#define ERROR_FILE_INVALID 1006L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_INVALID_ADDRESS 487L

/* File mappings.  Only mappings backed by the paging file are supported:
 * hFile must be INVALID_HANDLE_VALUE.  Creating a name that exists opens
 * the existing object and sets ERROR_ALREADY_EXISTS (its size is kept). */
VT_EXPORT HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect,
    DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName);
VT_EXPORT HANDLE OpenFileMapping(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
/* dwNumberOfBytesToMap 0 maps from the offset to the end of the object. */
VT_EXPORT LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
    DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
VT_EXPORT BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
VT_EXPORT BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);
/* The length of the view that MapViewOfFile returned at lpBaseAddress (with
 * length 0: the object's size less the offset); 0 for any other address.
 * A receiver of a mapping named by another process checks what it reads
 * against this. */
VT_EXPORT SIZE_T vtsysViewSize(LPCVOID lpBaseAddress);
/* The object of a mapping as it is now: another process that holds it may
 * shrink it at any time, and a view then faults (SIGBUS) where the object
 * ended.  Data of another process is therefore copied with these plain
 * reads and writes, which give a short count instead.  vtsysMappingSize is
 * the object's current size (0 for a bad handle); the copies return the
 * bytes copied (a write never grows the object). */
VT_EXPORT ULONGLONG vtsysMappingSize(HANDLE hFileMappingObject);
VT_EXPORT SIZE_T vtsysReadMapping(HANDLE hFileMappingObject, ULONGLONG offset, LPVOID buffer, SIZE_T count);
VT_EXPORT SIZE_T vtsysWriteMapping(HANDLE hFileMappingObject, ULONGLONG offset, LPCVOID buffer, SIZE_T count);

/* Mutexes: owned by a thread, recursive for the owner.  When the owner ends
 * without releasing, the next waiter gets WAIT_ABANDONED and owns it. */
VT_EXPORT HANDLE CreateMutex(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
VT_EXPORT HANDLE OpenMutex(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
VT_EXPORT BOOL ReleaseMutex(HANDLE hMutex);
VT_EXPORT DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

/* Closes a kernel handle (file mapping, mutex). */
VT_EXPORT BOOL CloseHandle(HANDLE hObject);

/* Atoms.  Global atoms are shared by the processes of the session and are
 * reference-counted; local atoms belong to this process.  String atoms are
 * 0xC000-0xFFFF and compare without case; "#123" and MAKEINTATOM(123) give
 * the integer atom 123 (1-0xBFFF). */
VT_EXPORT ATOM GlobalAddAtom(LPCSTR lpString);
VT_EXPORT ATOM GlobalFindAtom(LPCSTR lpString);
VT_EXPORT UINT GlobalGetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize);
VT_EXPORT ATOM GlobalDeleteAtom(ATOM nAtom);

VT_EXPORT BOOL InitAtomTable(DWORD nSize);
VT_EXPORT ATOM AddAtom(LPCSTR lpString);
VT_EXPORT ATOM FindAtom(LPCSTR lpString);
VT_EXPORT UINT GetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize);
VT_EXPORT ATOM DeleteAtom(ATOM nAtom);

#endif /* VTSYS_WINSHARE_H */
