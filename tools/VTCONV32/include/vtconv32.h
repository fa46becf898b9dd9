/*
 * The conversion tool VTCONV32: the active image (or the part of it inside
 * the area of interest) into a new image of another type.
 *
 * Exports: the tool entries the main program calls (InterfaceFunction,
 * MacroExecFunction) and the user-range converters the print tool calls to
 * obtain 8-bit images of deep images (ConvertToGrayEx, ConvertToRGBEx and
 * their older names Convert12to8, Convert16to8), and GetImageRange.
 *
 * A range is two unsigned 16-bit values (low, high).  Results: a new image
 * handle, or a negative code: -985 bad range, -987 wrong source type, -989
 * invalid area, -999 no memory, -1000 cancelled, -1 failure of the
 * grey converter.
 */
#ifndef VTCONV32_H
#define VTCONV32_H

#include "corimg.h"
#include "vtproto/toolproto.h"
#include "vtsys/wintypes.h"

#ifdef __cplusplus
extern "C" {
#endif

VT_EXPORT int WINAPI InterfaceFunction(HINSTANCE instance, HWND mainWindow, UINT command, LPARAM area, LPARAM reserved,
    int code, ProgressCallback progress);
/* request: the main program's argument block (MacroCommandArgs). */
VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);

VT_EXPORT CORIMG WINAPI ConvertToGrayEx(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress);
VT_EXPORT CORIMG WINAPI ConvertToRGBEx(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress);
VT_EXPORT CORIMG WINAPI Convert12to8(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress);
VT_EXPORT CORIMG WINAPI Convert16to8(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress);
/* 1 and the range that leaves the fractions of the pixels below and above
   it; 0 for an area that is not 8-, 12- or 16-bit grey, or on failure. */
VT_EXPORT int WINAPI GetImageRange(CORAREA area, float lowFraction, float highFraction, WORD* low, WORD* high);

#ifdef __cplusplus
}
#endif

#endif /* VTCONV32_H */
