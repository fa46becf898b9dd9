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

/* Smallest size of the block behind a file list. */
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

/* File lists: one NUL-terminated text in a movable global block of at
   least STDFILE_LIST_BYTES bytes (longer for a longer selection) that the
   caller frees with GlobalFree.  One file is its full path; several are
   their folder, ending in a separator, followed by each name in double
   quotes ("/dir/\"a.tif\"\"b.tif\""; a quote inside a name is written as
   the three characters \"/\").  Both '/' and '\\' separate folders. */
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

/* The same dialog for callers with a hook procedure of their own (or
   none): FileDlg fills this record with FileDlgHookProc and maxFile 0.
   initialDir and fileName hold at least MAX_PATH characters; maxFile is
   the size of the dialog's answer in characters (0: MAX_PATH).  On OK
   fileOffset is the offset of the name in the full path the dialog gave;
   with FILEDLG_MULTI fileName receives the dialog's raw answer (the folder,
   then each name, each ended by a NUL, and a final NUL) and initialDir its
   first text. */
typedef UINT_PTR(CALLBACK* FILEDLGHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef struct FileDlgParams {
    LPSTR initialDir;
    LPSTR fileName;
    LPCSTR title;
    LPCSTR filter;
    DWORD flags; /* FILEDLG_ */
    FILEDLGHOOKPROC hook;
    DWORD maxFile;
    WORD fileOffset;
} FileDlgParams;
/* Non-zero when the user pressed OK. */
VT_EXPORT LONG FileDlgHook(HWND owner, FileDlgParams* params);
/* Centres the dialog; answers 0. */
VT_EXPORT UINT_PTR CALLBACK FileDlgHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The type list of the image-file dialogs as the common dialog takes it,
   into buffer (2,048 bytes; whole entries only).  mode 1 (open): every
   readable format by its pattern, then the All-formats entry with the
   pattern of every format; answers the registry count plus one.  mode 2
   (save; request a SaveRequest*): the formats that can write its
   ImageClass; answers the 0-based position of its FormatIndex (-1: the
   format saved last), or the number of entries when it is not listed. */
VT_EXPORT LONG GetFileFilterString(LPSTR buffer, const void* request, LONG mode);

/* Hook procedures of the library's open dialogs: the multiple-file dialog
   (StdFileMultiSelect), the one with Info, Preview and Options
   (StdFileMultiSelectEx) and the single-file one (StdFileSelect,
   StdFileImport).  They build the file list and keep the library's state
   in step with the dialog; 1 when a message was handled. */
VT_EXPORT UINT_PTR CALLBACK MultiFileOpenHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT UINT_PTR CALLBACK MultiFileOpenExHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT UINT_PTR CALLBACK FileOpenHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Sequence loading and saving belong to the same library; after the
   declarations above, which they use. */
#include "vtfile32_sequence.h"

#endif /* VTFILE32_H */
