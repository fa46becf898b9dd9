/*
 * VTFILE32, the image file library: its start entry.  Loading and saving
 * are not yet part of this installation; their entries answer "not
 * supported" (-1000) so callers report a clear error.
 */
#ifndef VTFILE32_H
#define VTFILE32_H

#include "toolproto.h"
#include "vtsys/windows.h"

#define STDFILE_NOT_SUPPORTED (-1000)

/* Non-zero once the library knows the main window; 0 for a null window. */
VT_EXPORT LONG InitializeStdFile(HWND mainWindow);
/* The main window given to InitializeStdFile (null before). */
VT_EXPORT HWND StdFileMainWindow(void);

VT_EXPORT LONG StdFileLoad(HWND mainWindow, LPCSTR fileName, LONG reserved, ProgressCallback progress);
VT_EXPORT LONG StdFileLoadInVri(HWND mainWindow, LPCSTR fileName, LONG reserved, LONG image,
                                ProgressCallback progress);
VT_EXPORT LONG StdFilePut(HWND mainWindow, LONG reserved, LONG image, const LONG* rect,
                          ProgressCallback progress);
VT_EXPORT LONG StdFileExport(HWND mainWindow, LONG reserved, LONG image, const LONG* rect,
                             ProgressCallback progress);
VT_EXPORT LONG StdFileImport(HWND mainWindow, ProgressCallback progress);
VT_EXPORT HGLOBAL StdFileMultiSelectEx(HWND mainWindow);
/* Lists are blocks of NUL-terminated names ended by an empty name. */
VT_EXPORT LONG StdFileCountFilesInList(HGLOBAL list);
VT_EXPORT LONG StdFileGetFileNameFromList(HGLOBAL list, LONG index, LPSTR buffer);

#endif /* VTFILE32_H */
