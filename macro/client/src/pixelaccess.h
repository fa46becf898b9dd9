// Direct pixel access for macros: the serving side of commands 8080 and
// 8100-8150 (run by MacroExecFunction in the main program's process) and
// the library's exports that reach them.
//
// Images are addressed by a 16-bit document id, -3 the active image.  A
// mode's low byte is the access (1 read, 2 read and write); without bit
// 0x2000 the samples of 8-bit grey, palette and RGB images travel widened,
// one 16-bit value (0-255) a byte, so their rows take twice the stored
// size.  Results: 0 or a handle, -6 no such image (MCR_NO_IMAGE), -7 a bad
// argument (MCR_BAD_ARGUMENT; also a buffer smaller than the data: nothing
// is then written), -8 shared memory (MCR_NO_SHARED_MEMORY).  One access
// per image: a second open answers -7.
//
// The exports take no buffer size: VtDocGetArea and VtDocPutArea move the
// size VtDocGetAreaSize gives for the same arguments, VtDocGetLine and
// VtDocPutLine one row of the access (doubled when widened).
#ifndef VTMCALL32_PIXELACCESS_H
#define VTMCALL32_PIXELACCESS_H

#include "vtmcall32.h"

#include "corimg.h"

namespace vtmcall {

// The document id of the active image.
constexpr int kActiveDoc = -3;

// True when `command` is a pixel access command; its answer in `result`.
bool servePixelCommand(HWND mainWindow, WORD command, const MacroRequest* request, LONG* result);
// The same for the row access commands 8100-8130 (pixelrows.cpp).
bool servePixelRowCommand(HWND mainWindow, WORD command, const MacroRequest* request, LONG* result);
// The image of a 16-bit document id (-3 the active image); negative when
// there is none.
CORIMG docIdToImage(HWND mainWindow, LONG_PTR doc);
// True when samples of image type `type` travel widened in access `mode`.
bool widened(LONG type, LONG_PTR mode);
// The area of the pixel access open on `image` (pixelrows.cpp), or null.
CORAREA openAccessArea(CORIMG image);

} // namespace vtmcall

// Row access.  Inside the main program's process the handle is the area
// handle; in another process it numbers the caller's access, whose rows
// travel through a shared block of one row.
VT_EXPORT LONG VtDocOpenVri(LONG doc, LONG mode, const void* rect);
VT_EXPORT LONG VtDocOpenAoi(LONG doc, LONG mode);
VT_EXPORT LONG VtDocCloseVri(LONG handle);
VT_EXPORT LONG VtDocGetLine(LONG handle, LONG row, void* buffer);
VT_EXPORT LONG VtDocPutLine(LONG handle, LONG row, const void* buffer, LONG masked);
VT_EXPORT LONG VtDocGetArea(LONG doc, const void* rect, void* buffer, LONG mode);
VT_EXPORT LONG VtDocPutArea(LONG doc, const void* rect, const void* buffer, LONG mode);

#endif // VTMCALL32_PIXELACCESS_H
