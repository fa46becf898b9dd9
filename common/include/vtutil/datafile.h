/*
 * Header lines of the suite's measurement data files, resolution units and
 * colour components scaled to deep image types.
 *
 * Each header line starts with "#" and ends with "\r\n":
 *   # Time: Wed Jan 02 02:03:55 1980
 *   # Spatial Unit: <unit of the spatial calibration, or Pixels>
 *   # Intensity Unit: <name of the intensity calibration, or Gray Level>
 *   # Image: <title of the image window, at most 240 characters>
 * The writers return the bytes written (-1 when the file refused them).
 *
 * Unit kinds of the pixel conversions: 0 inches (resolution in dots per
 * inch), 1 centimetres (dots per centimetre), 2 pixels.  Lengths are in
 * micrometres; for kind 2 in 1/10,000 pixel.
 */
#ifndef VTUTIL_DATAFILE_H
#define VTUTIL_DATAFILE_H

#include "opxcal.h"
#include "vtsys/windows.h"
#include "vtutil/files.h"

#define UNIT_KIND_INCH 0
#define UNIT_KIND_CM 1
#define UNIT_KIND_PIXEL 2

VT_EXPORT LONG FileTimeStamp(HFILE file);
VT_EXPORT LONG FileSpatialCalib(HFILE file, OPXCAL calibration);
VT_EXPORT LONG FileIntensCalib(HFILE file, OPXCAL calibration);
/* imageWindow 0: the active image window (asked of the main window). */
VT_EXPORT LONG FileImageName(HFILE file, HWND mainWindow, HWND imageWindow);

VT_EXPORT LONG DpmFromDpi(LONG dpi);
VT_EXPORT LONG DpiFromDpm(LONG dpm);
/* A resolution of 0 with kind 0 or 1 gives 0. */
VT_EXPORT LONG PixelToUnit(WORD pixels, WORD resolution, int kind);
VT_EXPORT LONG PixelToUnitEx(LONG pixels, WORD resolution, int kind);
VT_EXPORT LONG UnitToPixel(LONG length, WORD resolution, int kind);
VT_EXPORT LONG UnitToPixelEx(LONG length, WORD resolution, int kind);

VT_EXPORT WORD GetColorAsWord(BYTE component, int imageType);
/* range: low, high. */
VT_EXPORT double GetColorAsFloat(BYTE component, const double* range);

#endif /* VTUTIL_DATAFILE_H */
