// Rendering an image window's image (or the active AOI part of it) to a
// device-independent bitmap, a bitmap with its palette, or a metafile, for
// the clipboard, printing and reports.
#ifndef VTWIN32_RENDER_H
#define VTWIN32_RENDER_H

#include "vtsys/windows.h"

#include <corimg.h>

#include <cstdint>

// A copy of the inclusive rectangle of an image as a new core image of the
// same type (display range and float display record carried over), or a
// negative error (-993 when the area cannot be opened).
int CopyImageArea(int image, const RECT* rect);

// Logical palettes.  Each returns null when memory is short (or, for
// CreateImagePalette, for image types without a palette).
HPALETTE CreateImagePalette(CORAREA area);
HPALETTE CreateGreyRampPalette(int count);
HPALETTE CreatePaletteFromRgb(const uint8_t* table, int reversed);
HPALETTE PaletteFromColourTable(CORAREA area);
// Colour table bytes of a DIB of `bits` per pixel (0 for 24 bits unless
// mode is 1).
int PaletteSizeForDepth(int bits, int mode);

// Row helpers.
void SwapRgbTriplets(uint8_t* destination, const uint8_t* source, int count);
// 15-bit screen pixels (x555, little-endian words) to blue, green, red.
void Rgb555ToTriplets(uint8_t* destination, const uint8_t* source, int count);
int CopyBytes(void* destination, const void* source, int count);

// A packed bottom-up DIB of the area in shareable global memory, or null
// (out-of-memory message shown).
HGLOBAL CreateDibFromImage(CORAREA area);
HBITMAP CreateBitmapFromImage(CORAREA area, int imageType);
// The DIB of the paste preview: display maps applied, 8-bit 3-3-2 on
// palette screens; movable memory.
HGLOBAL RenderDibForScreen(CORAREA area, int screenDepth);
// A METAFILEPICT in global memory, or null.
HGLOBAL CreateReportMetafile(int image, int withOverlay);
// Extents of the METAFILEPICT of an image: hundredths of a millimetre when
// the resolution (dots per metre) is known, else a negative aspect ratio.
void ReportMetafileExtents(int width, int height, int dotsPerMetre, LONG* xExt, LONG* yExt);

// Image report objects "Image" and "Image Overlay".
int RegisterReportObjects(HWND mainWindow);
void UnregisterReportObjects();
void ShowReportGenerator();
// The report interface's handler (RptObjHandlerProc) of the image objects.
HGLOBAL ImageReportHandler(const struct RptObjRequest* request, HWND window);

#endif
