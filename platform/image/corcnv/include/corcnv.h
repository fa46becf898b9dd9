/*
 * The conversion library CORCNV32: whole areas into new images of another
 * type, and the row converters that the display, the file writers and the
 * tools use on single rows.
 *
 * Row layouts are those of the image core: 8-bit samples as BYTE, 12- and
 * 16-bit samples as WORD (12-bit values 0..4095), floating point as float,
 * colour as three samples per pixel in red, green, blue order, bilevel rows
 * one bit per pixel with the most significant bit first.
 *
 * Row converters take the destination, the source, where named a table, and
 * the pixel count; floating point converters take the intensity range as a
 * pointer to two doubles (low, high).  A count of 0 or less, or a null
 * pointer, converts nothing.  Destination and source must not overlap,
 * except where a converter says it works in place.
 *
 * Display tables (the image core's look-up tables) map pixel values to
 * display values 0-255; their size depends on the type: 256 for 8-bit grey,
 * 768 (three planes of 256: red, green, blue) for 24-bit colour, 4,096 for
 * 12-bit grey, 65,536 for 16-bit grey and floating point, 12,288 (three
 * planes of 4,096) for RGB36, 196,608 (three planes of 65,536) for RGB48.
 */
#ifndef CORCNV_H
#define CORCNV_H

#include "corimg.h"

/* A table or context that the library creates and the caller frees with
   CorCnvFreeTable: the 3-3-2 reduction table, bilevel converters. */
typedef struct CORCNVTABLE__* CORCNVTABLE;

/* Method bits or-ed into the target type of CorCnvToType/CorCnvToTypeEx.
   Without either bit (and without a range of the caller) values move
   between depths by bit shifts (8 to 12 bits shifts up by four, 16 to 12
   bits down by four) and floating point goes through the image's intensity
   range.  12-bit, 16-bit and floating point grey whose display table was
   changed (a display range, best fit, a table of a tool) become 8-bit grey
   through that table, so the new image holds what the source shows, and
   its own table is the identity. */
#define CORCNV_DIRECT 0x400 /* values copied as they are, clamped to the target */
#define CORCNV_SCALE 0x800  /* the values' own minimum..maximum onto the target's range */
#define CORCNV_TYPE_MASK 0xFF

/* ---- Whole areas ---------------------------------------------------------- */

/* A new one-frame image of `type` (with method bits) holding the area's
   pixels of its current frame; negative error code on failure.  `progress`
   is the caller's progress record or null (not used yet).  For an 8-bit grey
   target the source's display table is carried along: a copy of 8-bit grey
   keeps the table, deep grey is converted through it. */
VT_EXPORT CORIMG CorCnvToType(CORAREA area, int type, void* progress);

/* As CorCnvToType over `count` frames from `first` (count -1: to the last
   frame); one frame per source frame.  `range` (two doubles: low, high, in
   source values) or null: with a range and without method bits the values
   low..high are spread over the target's values, clamped (the display table
   is then not applied); a range whose high is not above its low is refused. */
VT_EXPORT CORIMG CorCnvToTypeEx(CORAREA area, int type, int first, int count, const double* range);

/* A new palette image of the area's pixels (colour or grey; deep samples by
   their top eight bits) with a palette chosen by median cut: `count`
   colours at entries start .. start + count - 1 (start 0 and count 0: all
   256), each pixel the nearest of them; other entries black.  `progress`
   is a progress record or null.  Negative error code on failure (bilevel,
   floating point and palette areas: COR_ERR_BAD_TYPE). */
VT_EXPORT CORIMG CorCnvToPaletteMedian(CORAREA area, int start, int count, void* progress);
/* A new palette image over a fixed palette of 6 x 7 x 6 levels of red,
   green and blue (entries 0-251), dithered by error diffusion. */
VT_EXPORT CORIMG CorCnvToPaletteMColor(CORAREA area, void* progress);

/* ---- Bilevel rows --------------------------------------------------------- */

/* One bit per pixel to 0 or 255 per pixel. */
VT_EXPORT void CorCnvRowBitsToGray(BYTE* dst, const BYTE* src, int count);
/* 8-bit grey to bits: a bit is set where the value is 128 or more.  Bits of
   the last byte beyond the count are cleared. */
VT_EXPORT void CorCnvRowGrayToBits(BYTE* dst, const BYTE* src, int count);
/* Packs grey values into bits starting at bit `bitOffset` (0-7) of dst[0]; a
   bit is set where the value is `threshold` or more.  Bits of dst outside
   the count pixels are kept. */
VT_EXPORT void CorCnvRowPackBits(BYTE* dst, const BYTE* src, int count, int threshold, int bitOffset);
/* Copies `count` bits starting at bit `srcBit` of src to bit `dstBit` of dst
   (bit offsets 0-7, 0 is the most significant bit).  Bits of dst outside the
   copied range are kept. */
VT_EXPORT void CorCnvRowCopyBits(BYTE* dst, const BYTE* src, int count, int srcBit, int dstBit);
/* Shifts a bilevel row left by `shift` bits (0-7): pixel `shift` of src
   becomes pixel 0 of dst.  Works in place. */
VT_EXPORT void CorCnvRowShiftBits(BYTE* dst, const BYTE* src, int count, int shift);

/* ---- Tables --------------------------------------------------------------- */

/* 8-bit through a 256-byte table. Works in place. */
VT_EXPORT void CorCnvRowMap(BYTE* dst, const BYTE* src, const BYTE* table, int count);
/* 24-bit colour through three planes of 256 (768 bytes: red, green, blue).
   Works in place. */
VT_EXPORT void CorCnvRowMapRgb(BYTE* dst, const BYTE* src, const BYTE* tables, int count);
/* Palette indices to 24-bit colour through a 768-byte colour table of
   (red, green, blue) per entry. */
VT_EXPORT void CorCnvRowPaletteToRgb(BYTE* dst, const BYTE* src, const BYTE* palette, int count);

/* Deep rows through the display table to 8-bit grey or 24-bit colour.
   12-bit values above 4095 use the entry of 4095.  Floating point values are
   placed on the 65,536 entries by the intensity range (low onto 0, high onto
   65,535), clamped; NaN takes entry 0. */
VT_EXPORT void CorCnvRowLutGray12(BYTE* dst, const WORD* src, const BYTE* table, int count);
VT_EXPORT void CorCnvRowLutGray16(BYTE* dst, const WORD* src, const BYTE* table, int count);
VT_EXPORT void CorCnvRowLutFloat(BYTE* dst, const float* src, const BYTE* table, int count, const double* range);
VT_EXPORT void CorCnvRowLutRgb36(BYTE* dst, const WORD* src, const BYTE* tables, int count);
VT_EXPORT void CorCnvRowLutRgb48(BYTE* dst, const WORD* src, const BYTE* tables, int count);
/* One entry for every deep type: `type` is IMC_GRAY12, IMC_FLOAT,
   IMC_GRAY16, IMC_RGB36 or IMC_RGB48 (8-bit out for grey, 24-bit colour out
   for colour); `range` is used for IMC_FLOAT only.  Returns 0, or -1 for
   another type. */
VT_EXPORT int CorCnvRowLut(int type, void* dst, const void* src, const BYTE* table, int count, const double* range);

/* ---- Linear display ramps ------------------------------------------------- */

/* A clamped linear ramp: the level of value v is
   min(255, (255 d + bias) / span), d = min(max(v - low, 0), span), inverted
   (255 - level) where `invert` is non-zero.  span 1..65535, low 0..65535,
   bias 0..span / 2 (0 truncates, span / 2 rounds to nearest).  The default
   display tables and display-range tables are such ramps; computing the
   level is quicker than looking it up in a table of 65,536 entries. */
typedef struct CORCNVRAMP {
    LONG low;
    LONG span;
    LONG bias;
    LONG invert;
} CORCNVRAMP;

/* 1 when every one of the `entries` bytes of `table` (2..65,536) equals the
   level CorCnvRowRampGray gives for its index, with the ramp in *ramp;
   otherwise 0 (and *ramp is unspecified). */
VT_EXPORT int CorCnvFindRamp(const BYTE* table, int entries, CORCNVRAMP* ramp);
/* As CorCnvFindRamp for the three planes (red, green, blue) of a colour
   table of 3 x `entries` bytes, checked through CorCnvRowRampRgbToBgr;
   ramps[0..2] receive the planes' ramps. */
VT_EXPORT int CorCnvFindRampRgb(const BYTE* tables, int entries, CORCNVRAMP* ramps);
/* 12- or 16-bit grey to 8-bit grey through a ramp. */
VT_EXPORT void CorCnvRowRampGray(BYTE* dst, const WORD* src, int count, const CORCNVRAMP* ramp);
/* RGB36 or RGB48 rows to 24-bit rows in blue, green, red order (the byte
   order of 24-bit device-independent bitmaps), one ramp per channel:
   ramps[0] red, ramps[1] green, ramps[2] blue. */
VT_EXPORT void CorCnvRowRampRgbToBgr(BYTE* dst, const WORD* src, int count, const CORCNVRAMP* ramps);

/* ---- Grey and colour ------------------------------------------------------ */

/* Grey rows to 8-bit grey or 24-bit grey colour.  12-bit keeps its top eight
   bits (values above 4095 give 255), 16-bit its high byte; floating point
   maps low..high onto 0..255, clamped, NaN to 0. */
VT_EXPORT void CorCnvRowGrayToRgb(BYTE* dst, const BYTE* src, int count);
VT_EXPORT void CorCnvRowGray12ToGray(BYTE* dst, const WORD* src, int count);
VT_EXPORT void CorCnvRowGray12ToRgb(BYTE* dst, const WORD* src, int count);
VT_EXPORT void CorCnvRowGray16ToGray(BYTE* dst, const WORD* src, int count);
VT_EXPORT void CorCnvRowGray16ToRgb(BYTE* dst, const WORD* src, int count);
VT_EXPORT void CorCnvRowFloatToGray(BYTE* dst, const float* src, int count, const double* range);
VT_EXPORT void CorCnvRowFloatToRgb(BYTE* dst, const float* src, int count, const double* range);

/* 12- or 16-bit grey to 8-bit grey through a display range: low and below
   give 0, high and above 255, values between are spread linearly (within
   one level of rounding).  Without a span (high not above low) values
   above low give 255, the rest 0. */
VT_EXPORT void CorCnvRowDeepToGrayRange(BYTE* dst, const WORD* src, int count, int low, int high);

/* Colour to 8-bit grey: (77 red + 150 green + 29 blue) / 256 on the top
   eight bits of each sample. */
VT_EXPORT void CorCnvRowRgbToGray(BYTE* dst, const BYTE* src, int count);
VT_EXPORT void CorCnvRowRgb36ToGray(BYTE* dst, const WORD* src, int count);
VT_EXPORT void CorCnvRowRgb48ToGray(BYTE* dst, const WORD* src, int count);
/* Deep colour to 24-bit colour (top eight bits of each sample).  Work in
   place: dst may be the same buffer as src. */
VT_EXPORT void CorCnvRowRgb36To24(BYTE* dst, const WORD* src, int count);
VT_EXPORT void CorCnvRowRgb48To24(BYTE* dst, const WORD* src, int count);

/* ---- 3-3-2 palette indices ------------------------------------------------ */

/* The reduction table of 24-bit colour to indices of the 3-3-2 palette
   (index = red level << 5 | green level << 2 | blue level, each channel to
   its nearest level); free it with CorCnvFreeTable.  Null when out of
   memory. */
VT_EXPORT CORCNVTABLE CorCnvCreate332Table(void);
/* 24-bit colour to one 3-3-2 index per pixel.  A null table converts with
   a table the library keeps for the process. */
VT_EXPORT void CorCnvRowRgbTo332(BYTE* dst, const BYTE* src, CORCNVTABLE table, int count);

/* ---- Bilevel converters --------------------------------------------------- */

/* A converter of 8-bit grey rows to bits.  Method 0: threshold at `param`
   (0 means 128); 1: error diffusion (Floyd-Steinberg) carried from row to
   row; 2: ordered dither with a 4 x 4 matrix.  `channels` must be 1;
   `width` is the widest row that will be converted.  Null for a bad
   argument. */
VT_EXPORT CORCNVTABLE CorCnvBilevelOpen(int method, int param, int channels, int width);
/* Converts the next row (rows in order; count up to the width given at
   open).  Bits of the last byte beyond the count are cleared.  Returns 0, or
   -1 for a bad argument. */
VT_EXPORT int CorCnvBilevelRow(CORCNVTABLE table, BYTE* dst, const BYTE* src, int count);

/* ---- Deep rows through display tables ------------------------------------- */

/* A deep row (`type` IMC_GRAY12, IMC_GRAY16, IMC_RGB36, IMC_RGB48 or
   IMC_FLOAT) through its display table (sizes as for CorCnvRowLut) into the
   same type: the display byte b becomes b x M / 255 rounded (M 4095 or
   65535), floating point low + b x (high - low) / 255 of `range` (two
   doubles; null: 0..1).  Works in place.  Returns 0, or -1 for another type
   or a null pointer. */
VT_EXPORT int CorCnvRowApplyLut(
    int type, void* dst, const void* src, const BYTE* table, int count, const double* range);
VT_EXPORT void CorCnvRowApplyLutGray12(WORD* dst, const WORD* src, const BYTE* table, int count);
VT_EXPORT void CorCnvRowApplyLutGray16(WORD* dst, const WORD* src, const BYTE* table, int count);
VT_EXPORT void CorCnvRowApplyLutRgb36(WORD* dst, const WORD* src, const BYTE* tables, int count);
VT_EXPORT void CorCnvRowApplyLutRgb48(WORD* dst, const WORD* src, const BYTE* tables, int count);
VT_EXPORT void CorCnvRowApplyLutFloat(float* dst, const float* src, const BYTE* table, int count, const double* range);
/* CorCnvRowApplyLut in place. */
VT_EXPORT int CorCnvRowMapDeep(int type, void* row, const BYTE* table, int count, const double* range);
/* 8-bit grey into a deep type as CorCnvRowApplyLut expands display bytes
   (colour: the grey value in all three channels). */
VT_EXPORT int CorCnvRowGrayToDeep(int type, void* dst, const BYTE* src, int count, const double* range);
/* The palette (R, G, B per entry) of a pseudo-colour table held as three
   planes of `entries` bytes (red, green, blue).  Returns 0 or -1. */
VT_EXPORT int CorCnvPaletteFromTable(BYTE* palette, const BYTE* table, int entries);

/* ---- Halftones ------------------------------------------------------------ */

/* Halftone types; screens 0-3 choose the cell size (angled types 6, 8, 12,
   16 pixels; the others 4, 6, 8, 11) or, for error diffusion,
   Floyd-Steinberg, Jarvis-Judice-Ninke, Stucki, Burkes. */
#define CORCNV_HT_ANGLE_DOT 0
#define CORCNV_HT_FLAT_DOT 1
#define CORCNV_HT_ANGLE_LINE 2
#define CORCNV_HT_HORZ_LINE 3
#define CORCNV_HT_VERT_LINE 4
#define CORCNV_HT_DIFFUSION 5

/* A halftone context for rows of up to `width` pixels of `channels` (1:
   8-bit grey, 3: 24-bit colour, each channel on its own); free it with
   CorCnvFreeTable.  Null for a bad argument. */
VT_EXPORT CORCNVTABLE CorCnvHalftoneCreate(int type, int screen, int channels, int width);
/* The next row (rows in order): one byte per channel and pixel, 255 on
   (paper) or 0 off (ink).  Returns 0, or -1 for a bad argument. */
VT_EXPORT int CorCnvHalftoneRow(CORCNVTABLE table, BYTE* dst, const BYTE* src, int count);

/* Frees any table of this library; null is ignored.  Returns 0. */
VT_EXPORT int CorCnvFreeTable(CORCNVTABLE table);

#endif /* CORCNV_H */
