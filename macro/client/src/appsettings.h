// Settings and progress for macros (appsettings.cpp).
//
// Outputs have no size argument: VtAppGet writes a text of at most 259
// characters and a NUL for attributes 10 and 14, 255 and a NUL for 11 and
// 12, "name major.minor.build" of the running system for 13, a 32-bit
// window id for 4 and a 16-bit value for 50 to 57.  -5 an unknown
// attribute, -7 a null output where one is written.
#ifndef VTMCALL32_APPSETTINGS_H
#define VTMCALL32_APPSETTINGS_H

#include "vtmcall32.h"

VT_EXPORT LONG VtAppGet(LONG attribute, LONG parameter, void* out);
VT_EXPORT LONG VtAppSet(LONG attribute, LONG value);
// Mode 1 begins with the text and a total of value - 1, 2 sets the
// position, 3 ends; other modes do nothing and answer 0.
VT_EXPORT LONG VtTrackBar(LONG mode, LONG value, const char* text);
// In the main program's process only (-1000 elsewhere; -1 for a null out):
// out[0] the progress callback given to InitIpc, out[1] value, two
// pointer-sized slots (an address does not fit in 32 bits).
VT_EXPORT LONG VtTrackGet(LONG_PTR* out, LONG value);
// The area of interest of the active image window: 100 the point count
// (16-bit), 101 the bounding rectangle, 102 the points (8 bytes each; the
// answer is their count), 106 the shape as an area kind (16-bit); 201 and
// 202 are served by the main program (4 and 4096 bytes).
VT_EXPORT LONG VtAoiGet(LONG attribute, LONG parameter, void* out);

#endif // VTMCALL32_APPSETTINGS_H
