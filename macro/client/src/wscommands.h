// Workspace commands that run in the caller's process (wscommands.cpp).
#ifndef VTMCALL32_WSCOMMANDS_H
#define VTMCALL32_WSCOMMANDS_H

#include "vtmcall32.h"

// Recent file `number` (1 to 8: the main window's commands 150 to 157;
// bit 15: the open-file command): the document id of the window opened, -6
// when none was.
VT_EXPORT LONG VtWsLoadNumber(LONG number);
// Reloads the active image from its file: the main window's answer.
VT_EXPORT LONG VtWsReload(void);
// Saves the active image; 0 whether or not it could be saved.
VT_EXPORT LONG VtWsSave(void);
// A document from the caller's image `image`: mode 1 copies its pixels into
// a new document (from any process); other modes open a window for the
// image itself, in the main program's process only (-2 elsewhere), mode 2
// marking it first.  The document id; -7 a negative handle or an image
// without a type, -8 when no window was opened.
VT_EXPORT LONG VtWsCreateFromVri(LONG image, const char* name, LONG mode);
// The active image's display table: kind 0 its length (256 grey, 768
// colour), 1 read into buffer, 2 written from buffer (that many bytes),
// 3 to 5 the lookup tool's brightness, contrast and gamma index.  -5 an
// unknown kind or image type, -6 no active image.
VT_EXPORT LONG VtLutData(LONG kind, void* buffer);

#endif // VTMCALL32_WSCOMMANDS_H
