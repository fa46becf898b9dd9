/*
 * The display pipeline: image rows of every type of the image core turned
 * into rows the screen can show and drawn into device contexts.
 *
 * - Display state: screen depth and display mode, the library's palettes,
 *   the buffers and bitmap headers shared by all drawing, the binding to
 *   the colour-management tool.
 * - Line handles: open once, draw rows one by one (or in bands), close.
 * - Whole-area drawing of image windows (DisplayInst, DisplayInstFactor).
 * - Dithering to palette screens and nearest standard colours.
 * - Display-range tables of deep images.
 * - Row blending, packed DIBs of areas and areas of packed DIBs, area fill.
 *
 * Zoom factor: 1 as is, n >= 2 each pixel as n x n screen pixels, -n every
 * n-th pixel and row; 0 is not a valid factor (but DisplayLine resamples).
 *
 * Everything here runs on the user-interface thread: all drawing shares
 * one set of buffers and headers.
 */
#ifndef VTUTIL_DISPLAY_H
#define VTUTIL_DISPLAY_H

#include "vtsys/windows.h"

#include "corimg.h"

/* Area handle of the image core (a 32-bit id in a pointer-sized type). */
typedef struct CORAREA__* CORAREA;

/* Display modes (fixed from the screen's bit depth). */
#define DISPLAY_MODE_NONE 0
#define DISPLAY_MODE_16 1      /* 4 bits: sixteen static colours */
#define DISPLAY_MODE_PALETTE 2 /* 8 bits: palette of 256 */
#define DISPLAY_MODE_TRUE 3    /* 15, 16, 24 or 32 bits */

/* Sizes of the display table of each type (bytes), and of the block every
   handle and area drawing keeps its copy in. */
#define DISPLAY_TABLE_BLOCK 0x30000

/* Tags of image data consulted by area drawing and palettes. */
#define DISPLAY_TAG_PSEUDO_TABLE (-926)  /* pointer to a 768-byte table */
#define DISPLAY_TAG_OVERFLOW (-898)      /* 16-bit count */
#define DISPLAY_TAG_SEGMENT_TABLE (-908) /* pointer to a 768-byte table */
#define DISPLAY_TAG_PREVIEW (-923)       /* image handle */

/* Rows in one band of area drawing. */
#define DISPLAY_BAND_ROWS 40

/* Widest displayed row the shared buffers are grown to; wider rows are
   refused (nothing is drawn, opens give null). */
#define DISPLAY_MAX_WIDTH 1000000

typedef struct DisplayLineRecord* DisplayLineHandle;

/* ---- Display state and palettes -------------------------------------- */

VT_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
VT_EXPORT int GetDisplayInformation(void);
VT_EXPORT int InitDisplayUtils(void);
VT_EXPORT void CloseDisplayUtils(void);
VT_EXPORT int GetDisplayBpp(void);
VT_EXPORT HPALETTE CreateGrayPalette(void);
VT_EXPORT HPALETTE Create332Palette(void);
VT_EXPORT HPALETTE CreatePseudoPalette(const BYTE* colourTable, int builtIn);
VT_EXPORT HPALETTE InqGrayPalette(void);
VT_EXPORT HPALETTE Inq332Palette(void);
VT_EXPORT void DisplayDestroyPalettes(void);
VT_EXPORT int DisplaySetWindowPalette(HWND window, int type, BOOL background, CORIMG image);
VT_EXPORT int SetUtilsPtr(int bind);

/* ---- Line handles ------------------------------------------------------ */

VT_EXPORT DisplayLineHandle DisplayLineOpen(HDC dc, int type, int sourcePixels, int left, int top, int right,
    int bottom, const BYTE* displayTable, const BYTE* palette);
VT_EXPORT DisplayLineHandle DisplayLineFactorOpen(HDC dc, int type, int sourcePixels, int left, int top, int right,
    int bottom, const BYTE* displayTable, const BYTE* palette, int factor);
VT_EXPORT DisplayLineHandle DisplayLineOpenUpdate(
    DisplayLineHandle handle, int sourcePixels, int left, int top, int right, int bottom);
VT_EXPORT void DisplayLine(DisplayLineHandle handle, const void* row, int rowNumber);
VT_EXPORT void DisplayLineFactor(DisplayLineHandle handle, const void* row, int rowNumber);
VT_EXPORT void DisplayBufferedLineFactor(DisplayLineHandle handle, const void* firstRow, int firstRowNumber,
    LONG rowDistance, int rowCount, int capacity, BYTE* output);
VT_EXPORT void DisplayLineClose(DisplayLineHandle handle);

/* ---- Area drawing ------------------------------------------------------ */

VT_EXPORT void DisplayInst(HDC dc, int left, int top, int right, int bottom, CORAREA area);
/* Draws the area zoomed by `factor` at (left, top), cut at the inclusive
   limits; returns (rightLimit - left) minus the drawn width, 0 when nothing
   was drawn.  An image tagged with DISPLAY_TAG_PREVIEW (an image of the same
   size) is drawn with that preview laid over it; when the preview cannot be
   converted for a deep colour image the core's error code is returned in
   the high word (low word 0) and nothing is drawn. */
VT_EXPORT LONG DisplayInstFactor(
    HDC dc, int left, int top, int rightLimit, int bottomLimit, CORAREA area, int factor, int unused1, int unused2);

/* ---- Dithering and nearest colours ------------------------------------- */

/* Index into the system's static colours of the standard colour nearest to
   (red, green, blue). */
VT_EXPORT int NearestStandardColour(int red, int green, int blue);

/* ---- Display-range tables ---------------------------------------------- */

VT_EXPORT int GetDispRangeLut(CORIMG image, BYTE* table);
VT_EXPORT void ApplyDispRangeLut(BYTE* output, const WORD* input, WORD count, const BYTE* table);
VT_EXPORT int ApplyBestFitDispRange(CORIMG image);
VT_EXPORT void InitRangesLut(BYTE* ranges);
VT_EXPORT void AddRangeToRangesLut(
    BYTE* ranges, CORIMG image, int lowValue, int highValue, int red, int green, int blue);

/* ---- Blending, packed DIBs and area fill ------------------------------- */

VT_EXPORT void BlendBuffers(
    const BYTE* rowA, const BYTE* rowB, BYTE* output, int count, int weightA, int weightB, int kindA, int kindB);
VT_EXPORT void BlendBuffersGray12(
    const WORD* rowA, const WORD* rowB, WORD* output, int count, int weightA, int weightB);
VT_EXPORT void BlendBuffersGray16(
    const WORD* rowA, const WORD* rowB, WORD* output, int count, int weightA, int weightB);
/* A movable global block holding a packed DIB of the area (bottom-up rows,
   8 bits with 256 colours or 24 bits), or null; the caller frees it. */
VT_EXPORT HGLOBAL PresDibFromInst(CORAREA area);
/* `dib` points at the information header of a packed DIB that starts a
   global memory block (as GlobalLock gives it); the DIB must fit the
   block.  A new image (>= 0), the core's error, -984 for an unsupported
   bit count, -998 for a null pointer, a DIB that does not fit its block or
   an image whose pixels cannot be opened. */
VT_EXPORT CORIMG VriFromPresDib(const void* dib);
VT_EXPORT void FillInst(CORAREA area, COLORREF colour);

#endif /* VTUTIL_DISPLAY_H */
