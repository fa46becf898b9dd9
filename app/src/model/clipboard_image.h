// The clipboard image: images put on the clipboard by copying, rendered on
// demand, and images read back from it.
//
//     if (CopyImageToClipboard(record, false, true))    // Copy (3001)
//         ...;                                          // Paste is enabled
//     int image = PasteImageFromClipboard();            // new from clipboard
//     if (image >= 0) ... CorImgFree(image) when not shown;
//
// Copying keeps one core image, the clipboard image, owned by this module
// from the copy until the clipboard is emptied by any program (the main
// window's WM_DESTROYCLIPBOARD calls ReleaseClipboardImage) or the program
// ends.  The standard formats CF_DIB, CF_BITMAP and CF_PALETTE and the
// private "Vri" are announced for rendering on demand: the main window's
// WM_RENDERFORMAT calls RenderClipboardFormat.
//
// "Vri" and "SeqVri" hold a core image handle, which means something only
// in this process: they never leave it, and a "Vri" that another program
// put on the desktop's clipboard is never read as a handle.  For another
// running copy of the program a copy also puts the image serialised under
// the registered format "VriImage" (type, size, frames, colour table and
// rows, see clipboard_image.cpp), which travels between processes by name;
// TakeVriFromClipboard reads it back as a new image.  Other programs get the
// DIB, which the desktop bridge offers as PNG and BMP.
//
// Images that cannot be read whole (sizes claimed beyond the data, empty or
// oversized bitmaps, colour tables of more than 256 entries) give no image:
// the readers answer -1 and never an image with unwritten pixels.
//
// Everything here runs on the user-interface thread.
#ifndef VTWIN32_CLIPBOARD_IMAGE_H
#define VTWIN32_CLIPBOARD_IMAGE_H

#include "vtsys/windows.h"

struct ImageWindowRecord;

// The largest width or height, and pixel count, an image read from the
// clipboard may have.
constexpr int kClipboardMaxSide = 65535;
constexpr long long kClipboardMaxPixels = 1LL << 28;

// ---- Copying -------------------------------------------------------------

// Copy and Cut (3001, 3000), the AOI float, the overlay dialog and the
// replay of VtWsCopy: the window's image under its image rectangle (the
// AOI's bounds, or the whole image) becomes the clipboard image.  Records
// "VtWsCopy()" when recordStatement is set, marks the image modified when
// markModified is set.  1, or 0 (no window, clipboard busy, copy failed:
// the clipboard is then unchanged).
int CopyImageToClipboard(ImageWindowRecord* record, bool markModified, bool recordStatement);
// Request 42 and the menu-item executor: the whole image.  1 or 0.
int CopyImageAreaToClipboard(int image);
// The frame copy and cut: the frames image (already built, the clipboard
// open) becomes the clipboard image, "SeqVri" offered besides "Vri".  The
// clipboard takes the image over.
void PutFramesOnClipboard(int framesImage);
// A transient tool's result image: a copy of it becomes the clipboard
// image, as a copy of a window's image does.  1 or 0.
int CopyResultImageToClipboard(int image);

// ---- Main window messages ---------------------------------------------------

void RenderClipboardFormat(UINT format); // WM_RENDERFORMAT
void RenderAllClipboardFormats();        // WM_RENDERALLFORMATS
void ReleaseClipboardImage();            // WM_DESTROYCLIPBOARD and exit

// ---- State ------------------------------------------------------------------

bool HasClipboardImage();
int ClipboardImage(); // the handle, or -1
// CF_BITMAP, CF_DIB, "Vri", "VriImage" or CF_OWNERDISPLAY available.
bool IsImageOnClipboard();
// "Vri" of this process, or "VriImage" of another copy of the program.
bool IsVriOnClipboard();
// "SeqVri": frames copied in this process.
bool IsSeqVriOnClipboard();
// Registers "Vri", "SeqVri" and the formats that travel to other copies
// of the program (start-up): another program's content lists only the
// names this process registered before it was taken over.
void RegisterClipboardImageFormats();
UINT VriClipboardFormat();
UINT SeqVriClipboardFormat();
UINT VriImageClipboardFormat();

// ---- Reading back -----------------------------------------------------------

// With the clipboard open: the clipboard image when "Vri" is this
// process's own (not a copy: the caller must not free it), else a new image
// read from another process's "VriImage" (the caller frees it), else -1.
// *owned tells which (true: a new image).  Never a handle read from another
// process's data.
int TakeVriFromClipboard(bool* owned = nullptr);
// A packed DIB in global memory as a new image, -1 when it cannot be read
// whole.
int CreateImageFromDib(HGLOBAL dib);
// A bitmap as a new image (bilevel, palette or 24-bit colour), -1 when it
// cannot be read whole.  The palette comes from CF_PALETTE when the caller
// has the clipboard open and it holds one.
int CreateImageFromBitmap(HBITMAP bitmap);
// New image from the clipboard (the paste-as-new command and
// VtWsCreateFromClipboard): a copy of the "Vri" image, else from the DIB,
// else from the bitmap; no file name.  The handle, or -1.
int PasteImageFromClipboard();

// The serialised form of an image ("VriImage"), and back.  Exposed for the
// tests of the reader's bounds.
HGLOBAL SerialiseClipboardImage(int image);
int DeserialiseClipboardImage(const void* data, size_t size);

#endif
