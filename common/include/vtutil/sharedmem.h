/*
 * Named shared memory, the cross-process channel to the main window and the
 * keyboard hook that forwards shortcut keys to it; frame helpers on images.
 *
 * The channel block "KS_GALLERY":
 *   statement or data carrier: the bytes at offset 0;
 *   macro name question/answer: offset 0 LONG index (asker), offset 4 a
 *     32-bit word the answering side overwrites, offset 8 the name text;
 *   macro file name answer: the text at offset 0.
 * Every exchange over the block runs under the named mutex
 * "KS_GALLERY_LOCK" (recursive for its owning thread), so concurrent
 * senders never overwrite each other's block.
 */
#ifndef VTUTIL_SHAREDMEM_H
#define VTUTIL_SHAREDMEM_H

#include "vtsys/windows.h"
#include "corimg.h"

#define KS_GALLERY_NAME "KS_GALLERY"
#define KS_GALLERY_LOCK_NAME "KS_GALLERY_LOCK"

/* Flags of CorAllocSharedMemory. */
#define SHM_ZEROINIT 0x40

/* Tag of the image's 16-bit mode value. */
#define TAG_GLOBAL_MODE (-899)

VT_EXPORT HANDLE CorAllocSharedMemory(LPCSTR name, UINT flags, DWORD size);
VT_EXPORT int CorFreeSharedMemory(LPCSTR name, HANDLE mapping);
VT_EXPORT LPVOID CorLockSharedMemory(LPCSTR name, HANDLE mapping, DWORD access);
VT_EXPORT int CorUnlockSharedMemory(LPVOID view);
VT_EXPORT int CorReadSharedMemory(LPCSTR name, HANDLE mapping, void* destination, DWORD offset, DWORD count);
VT_EXPORT int CorWriteSharedMemory(LPCSTR name, HANDLE mapping, const void* source, DWORD offset, DWORD count);

/* Channel. */
VT_EXPORT LRESULT SendDataToApp(HWND mainWindow, UINT commandId, const void* data, DWORD count);
VT_EXPORT LRESULT MacroRecordLine(HWND mainWindow, LPCSTR statement);
VT_EXPORT int ReceiveAppData(void* destination, DWORD count);
VT_EXPORT LRESULT PassMacroToFrame(HWND mainWindow, DWORD count);
VT_EXPORT LRESULT PassPluginMsgToFrame(HWND mainWindow, int question, LPARAM unused);

/* The asking side of a question: under the channel lock, builds a block of
   answerOffset + answerSize bytes holding `index` at offset 0, sends
   WM_COMMAND(commandId, 4) to the main window (whose handler answers with
   PassPluginMsgToFrame) and copies the text at answerOffset (0 for 'Y',
   8 for '[') into `answer`.  The main window's result, 0 when it could not
   be reached in time (the answer is then empty). */
VT_EXPORT LRESULT AskAppChannel(
    HWND mainWindow, UINT commandId, LONG index, LPSTR answer, DWORD answerSize, DWORD answerOffset);

#ifdef __cplusplus
/* Bound of every wait on another process (the channel lock, sends to a main
   window, requests of the settings store): 30 s unless changed here. */
VTSYS_API void vtutilSetPeerTimeout(UINT milliseconds);
#endif

/* Keyboard hook on the main window's thread. */
VT_EXPORT HHOOK InstallKeyboardHook(HWND mainWindow);
VT_EXPORT BOOL UndoKeyboardHook(void);
VT_EXPORT LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

/* Frames and mode of core images. */
VT_EXPORT int DisplayVri(CORIMG image, int frame);
VT_EXPORT int GetCurrentFrame(CORIMG image);
VT_EXPORT int GetNumberOfFrames(CORIMG image);
VT_EXPORT int GetGlobalMode(CORIMG image);
VT_EXPORT int SetGlobalMode(CORIMG image, int value);

#endif /* VTUTIL_SHAREDMEM_H */
