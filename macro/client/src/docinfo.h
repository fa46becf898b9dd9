// Document information and frame properties for macros: the serving side
// of the stage position (8165, 8170) and frame property (8171, 8172)
// commands, run by MacroExecFunction in the main program's process.
//
// Images are addressed by a 16-bit document id, -3 the active image.  A
// frame selector is a frame index from 0, -1 the current frame, -2 the
// image's frame range, -3 every frame.  Results: 0, -6 no such image, -7 a
// bad argument, -10 a value that is absent, -11 a stored value of the
// wrong size.
#ifndef VTMCALL32_DOCINFO_H
#define VTMCALL32_DOCINFO_H

#include "vtmcall32.h"

namespace vtmcall {

// True when `command` is a document information command served here; its
// answer in `result`.
bool serveDocInfoCommand(HWND mainWindow, WORD command, const MacroRequest* request, LONG* result);

} // namespace vtmcall

// The information of a document (-3 the active one) by attribute: 1 the
// active document id, 2 the window, 3 the image handle, 5 the number of
// image windows, 40 and 41 the left and top edge of the window's frame,
// the others served by command 8070 (7 the image's summary, 8 that of the
// area of the image's open pixel access; -7 when none is open).  The buffer must hold what the
// attribute stores (texts: 4096 bytes).
VT_EXPORT LONG VtDocGet(LONG attribute, LONG doc, void* buffer);

#endif // VTMCALL32_DOCINFO_H
