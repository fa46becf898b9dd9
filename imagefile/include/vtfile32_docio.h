/*
 * Data that other tools keep inside the files the image file library
 * writes: named streams of workspace files (*.vtw) and private tags of TIFF
 * files, the announcement by which the library tells the tools that such a
 * file is being written or read, and the workspace functions themselves.
 *
 * Tool event TE_DOC_FILE_IO (2018) travels through REQ_BROADCAST with wParam
 * the kind (DOCFILEIO_WORKSPACE, DOCFILEIO_TIFF, DOCFILEIO_PATH) and lParam
 * the address of a DOCFILEIO record, which lives only for the duration of
 * the call: streams and tags must be written or read before it returns.
 */
#ifndef VTFILE32_DOCIO_H
#define VTFILE32_DOCIO_H

#include "vtfile32.h"

#define DOCFILEIO_WORKSPACE 1 /* handle: the workspace's root storage */
#define DOCFILEIO_TIFF 2      /* handle: the open CorFflFile record */
#define DOCFILEIO_PATH 3      /* handle: the path (char*) of a finished file */

typedef struct DOCFILEIO {
    HWND window;   /* main window; owner of the stream functions' messages */
    void* handle;  /* by kind, see above */
    LONG writing;  /* 1 written, 0 read */
    LONG option;   /* workspace: 1 lossy (JPEG pixels); path: FF_DESCRIPTOR bit; TIFF: 0 */
    LONG image;    /* the image (core handle) */
    LONG docId;    /* document id of the window saved, else 0 */
    LONG perFrame; /* 1: about one frame; 0: the whole file */
    LONG frame;    /* frame index of a per-frame announcement, else -1 */
} DOCFILEIO;

/* ---- Streams of a workspace storage (the DOCFILEIO handle of kind 1) ----
 * StdDocGetStreamSize: the stream's size, 0 when there is none, -1 after a
 * message.  StdDocReadStream: 1 when the whole stream was read into buffer
 * (size at least the stream's size); 0 when there is no such stream (no
 * message) or it does not fit or could not be read (message).
 * StdDocWriteStream: creates or replaces the stream; 1, or 0 after a
 * message. */
VT_EXPORT LONG StdDocGetStreamSize(HWND window, void* storage, LPCSTR name);
VT_EXPORT LONG StdDocReadStream(HWND window, void* storage, LPCSTR name, void* buffer, LONG size);
VT_EXPORT LONG StdDocWriteStream(HWND window, void* storage, LPCSTR name, const void* data, LONG size);

/* ---- Private tags of the open TIFF file (the DOCFILEIO handle of kind 2) --
 * StdFileGetTagSize: bytes of the tag's data, 0 when absent.
 * StdFileReadTag: 1 when the tag's data has exactly `size` bytes and was
 * read into buffer, else 0 with buffer untouched.  StdFileWriteTag: 1 when
 * the tag was declared as BYTE data of `count` bytes and written. */
VT_EXPORT LONG StdFileGetTagSize(LONG reserved, void* file, WORD tag);
VT_EXPORT LONG StdFileReadTag(LONG reserved, void* file, WORD tag, void* buffer, LONG size);
VT_EXPORT LONG StdFileWriteTag(LONG reserved, void* file, WORD tag, const void* data, LONG count);

/* ---- Stream callbacks: a pixel file read or written inside a stream ----
 * The block names the five callbacks and the stream; StreamOpen takes the
 * stream into one of ten slots and answers the slot (-1 when the block has
 * no stream or every slot is taken).  Read and write answer the bytes moved
 * or -1; StreamSeek the new position (origin 0 start, 1 current, 2 end) or
 * -1; StreamClose 0, or -1 for a slot outside 0-9 or already free. */
typedef struct StreamCallbackBlock {
    LONG (*open)(struct StreamCallbackBlock* block, LONG, LONG);
    LONG (*close)(LONG slot);
    LONG (*read)(LONG slot, void* buffer, LONG count);
    LONG (*write)(LONG slot, const void* buffer, LONG count);
    LONG (*seek)(LONG slot, LONG offset, LONG origin);
    void* stream; /* vtstg::Stream* */
} StreamCallbackBlock;
VT_EXPORT LONG StreamOpen(StreamCallbackBlock* block, LONG reserved1, LONG reserved2);
VT_EXPORT LONG StreamClose(LONG slot);
VT_EXPORT LONG StreamRead(LONG slot, void* buffer, LONG count);
VT_EXPORT LONG StreamWrite(LONG slot, const void* buffer, LONG count);
VT_EXPORT LONG StreamSeek(LONG slot, LONG offset, LONG origin);

/* ---- Workspace files ---- */
/* Non-zero when path is a compound file with an "ImageInfo" stream. */
VT_EXPORT LONG IsWorkspaceFile(LPCSTR path);
/* Non-zero when the workspace holds more than one frame. */
VT_EXPORT LONG IsWorkspaceSequence(LPCSTR path);

/* What the image-information dialog shows of an image file or an image. */
typedef struct ImageInfoRecord {
    WORD width, height; /* pixels */
    LONG imageClass;
    LONG bits;               /* bits per sample (workspace files only) */
    LPCSTR fileName;         /* the path shown */
    LONG resX, resY;         /* dots per metre */
    LONG resXOrig, resYOrig; /* the resolution as read */
    LONG resYKnown;          /* 1 when the file gave a vertical resolution */
    char title[64], artist[64], date[64];
    char comment[512];
    double rangeMin, rangeMax; /* intensity range */
    LONG dpiX, dpiY;           /* dots per inch as read */
    LONG currentFrame, frameCount;
} ImageInfoRecord;

/* Fills info from a workspace file without loading its pixels: 1, or 0
   after a message (5 no memory, 8 cannot open, 10 no image information).
   info->fileName points at path. */
VT_EXPORT LONG GetWorkspaceFileInfo(HWND window, LPCSTR path, ImageInfoRecord* info);

/* Draws the current frame of a workspace file (the frame chosen in the
   preview, frame 0 unless set) scaled into the rectangle x, y, width,
   height of dc: 0 when drawn (a read error while drawing is shown and
   still gives 0), -1 when the file, a stream or memory is missing. */
VT_EXPORT LONG LoadWorkspacePreview(HWND dialog, LPCSTR path, HDC dc, LONG x, LONG y, LONG width, LONG height);

/* ---- The image information dialog (152) ----
 * ImageInfoFromImgMgr shows the information of an image in memory and lets
 * the user change its title, artist, description, date, resolution and,
 * for floating-point images, its intensity range: 1 after OK (a change is
 * set on the image and recorded, with the gallery's command prefix when
 * `gallery` is non-zero), 0 after Cancel or for an invalid image.
 * SFDlgImageInfoProc is the dialog's procedure. */
VT_EXPORT LONG ImageInfoFromImgMgr(HWND window, LONG image, LONG gallery);
VT_EXPORT INT_PTR CALLBACK SFDlgImageInfoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* ---- The sequence selection dialog (151) ----
 * Its procedure; the initialisation parameter is the file's path (char*),
 * the number of frames is the selection's TotalImages.  It ends with IDOK
 * after storing first frame, range length and step in the selection
 * (StdFileLoadSelection), with 0 after Cancel. */
VT_EXPORT INT_PTR CALLBACK SequenceSelectDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* ---- A file chosen in the open dialog, not loaded ----
 * The registry index of its format, or -1 when the dialog was cancelled
 * (or the format is unknown, after a message); -3 out of memory.  pathOut
 * (MAX_PATH bytes) receives the path, moduleOut (16 bytes) the format
 * module, cropOut (four values) {-1, 0, 0, 0}: the whole image. */
VT_EXPORT LONG StdFileSelect(HWND mainWindow, LPSTR pathOut, LPSTR moduleOut, LONG* cropOut);

/* ---- Resolution choice of the next multi-resolution load ----
 * 1, 2, ... take that image without asking; 0 asks; -2 takes the smallest.
 * Only the next load is affected. */
VT_EXPORT void StdFileSetCheckRes(SHORT res);

/* ---- Macro commands of the library (VtWs...) ----
 * args: the main program's MacroCommandArgs block; *progress the progress
 * callback or null.  0 or more success, STDFILE_MACRO_NO_IMAGE (-6) no
 * active image, STDFILE_MACRO_BAD_ARGUMENT (-7) bad argument,
 * STDFILE_MACRO_CANCELLED (-1) cancelled, STDFILE_MACRO_FAILED (-1000)
 * failure; 0 for a command the library does not serve. */
VT_EXPORT int MacroExecFunction(HWND mainWindow, int command, void* args, ProgressCallback* progress);

#endif /* VTFILE32_DOCIO_H */
