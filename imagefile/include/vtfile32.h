/*
 * VTFILE32, the image file library: the one road by which images are
 * opened and saved, the common file dialogs of the suite and the lists of
 * files chosen in them.
 *
 * Load functions answer an image handle (0 or above) on success,
 * STDFILE_FAILED (-1) after a failure whose message was shown,
 * STDFILE_NO_MEMORY (-3) out of memory or when the progress callback
 * cancelled, STDFILE_CANNOT_OPEN (-5) an open or format error (the codes:
 * vtfile32_codes.h).  Messages are shown in message boxes owned by the
 * given window, never while a macro runs.
 */
#ifndef VTFILE32_H
#define VTFILE32_H

#include "vtfile32_codes.h"
#include "vtproto/toolproto.h"
#include "vtsys/windows.h"

#define STDFILE_NOT_SUPPORTED (-1000)

/* Size of the block behind a file list. */
#define STDFILE_LIST_BYTES 32767

/* Non-zero once the library knows the main window; 0 for a null window. */
VT_EXPORT LONG InitializeStdFile(HWND mainWindow);
/* The main window given to InitializeStdFile (null before). */
VT_EXPORT HWND StdFileMainWindow(void);

/* format: null, empty or an extension ("tif"); an empty buffer receives the
   pattern of the format found. */
VT_EXPORT LONG StdFileLoad(HWND mainWindow, LPCSTR fileName, LPSTR format, ProgressCallback progress);
VT_EXPORT LONG StdFileLoadInVri(HWND mainWindow, LPCSTR fileName, LONG reserved, LONG image, ProgressCallback progress);
/* rect: left, top, right, bottom (inclusive).  StdFilePut: 0 saved;
   STDFILE_CANNOT_OPEN the dialog was cancelled or the file could not be
   prepared; STDFILE_FAILED write error; STDFILE_NO_MEMORY no memory.
   StdFileExport: 0 saved; STDFILE_EXPORT_CANCELLED the dialog was
   cancelled; STDFILE_DECLINED the frame shown alone was not wanted;
   otherwise as StdFilePut. */
VT_EXPORT LONG StdFilePut(HWND mainWindow, LONG docId, LONG image, const LONG* rect, ProgressCallback progress);
VT_EXPORT LONG StdFileExport(HWND mainWindow, LONG docId, LONG image, const LONG* rect, ProgressCallback progress);
VT_EXPORT LONG StdFileImport(HWND mainWindow, ProgressCallback progress);

/* File lists: one NUL-terminated text in a movable global block of
   STDFILE_LIST_BYTES bytes that the caller frees with GlobalFree.  One file
   is its full path; several are their folder, ending in a separator,
   followed by each name in double quotes ("/dir/\"a.tif\"\"b.tif\"").
   Both '/' and '\\' separate folders. */
VT_EXPORT HGLOBAL StdFileMultiSelect(HWND mainWindow);
VT_EXPORT HGLOBAL StdFileMultiSelectEx(HWND mainWindow);
VT_EXPORT LONG StdFileCountFilesInList(HGLOBAL list);
/* The full path of file `index` into buffer (MAX_PATH bytes): 1, or 0 past
   the last file. */
VT_EXPORT LONG StdFileGetFileNameFromList(HGLOBAL list, LONG index, LPSTR buffer);
/* The list's folder with its final separator: 1, or 0 when it does not fit. */
VT_EXPORT LONG StdFileGetPathFromList(HGLOBAL list, LPSTR buffer, LONG size);

/* The library's common file dialog.  folder and fileName hold MAX_PATH
   characters; filter is pairs of NUL-terminated texts (shown, pattern)
   ended by an empty text.  Flags: FILEDLG_OPEN (else a save dialog, with
   an overwrite prompt unless FILEDLG_APPEND), FILEDLG_MULTI.  Non-zero when
   a file was chosen: folder holds its folder (no final separator) and
   fileName its name (with FILEDLG_MULTI the whole selection). */
#define FILEDLG_OPEN 0x1
#define FILEDLG_APPEND 0x2
#define FILEDLG_MULTI 0x10
VT_EXPORT LONG FileDlg(HWND owner, LPSTR folder, LPSTR fileName, LPCSTR title, LPCSTR filter, LONG flags);

/* Sequence loading and saving belong to the same library; after the
   declarations above, which they use. */
#include "vtfile32_sequence.h"

#endif /* VTFILE32_H */
