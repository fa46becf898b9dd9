/*
 * The transform library CORXFM32: row scalers used by every drawing of image
 * rows, and resampling of whole areas into new images.
 *
 * Row layouts are those of the image core (see corcnv.h).  The scalers
 * resample without interpolation (nearest pixel): destination pixel i takes
 * source pixel floor(i x source count / destination count).  Bilevel rows
 * start at bit 0 of their first byte (align them with CorCnvRowCopyBits);
 * destination bits of the last byte beyond the count are cleared.
 * Destination and source must not overlap.
 */
#ifndef CORXFM_H
#define CORXFM_H

#include "corimg.h"

/* Resamples a row of `type` (IMC_ code) from `srcCount` to `dstCount`
   pixels.  Returns 0, or -1 for an unknown type, a count below 1 or a null
   pointer. */
VT_EXPORT int CorXfmScaleRow(void* dst, const void* src, int dstCount, int srcCount, int type);

/* Zooms a row of `type` by `factor` and writes `dstCount` pixels: factor 1
   copies, n >= 2 repeats each source pixel n times (reads ceil(dstCount / n)
   source pixels), -n takes every n-th pixel from the first (reads pixel
   (dstCount - 1) x n as the last).  Returns 0, or -1 for factor 0, an
   unknown type, a count below 1 or a null pointer. */
VT_EXPORT int CorXfmScaleRowSmooth(void* dst, const void* src, int dstCount, int factor, int type);

/* One scaler per pixel size, as (destination, source, destination count,
   source count): 8-bit grey and palette; 12- and 16-bit grey; 24-bit
   colour; floating point; RGB36 and RGB48; bilevel. */
VT_EXPORT int CorXfmScaleRow8(BYTE* dst, const BYTE* src, int dstCount, int srcCount);
VT_EXPORT int CorXfmScaleRow16(WORD* dst, const WORD* src, int dstCount, int srcCount);
VT_EXPORT int CorXfmScaleRow24(BYTE* dst, const BYTE* src, int dstCount, int srcCount);
VT_EXPORT int CorXfmScaleRowFloat(float* dst, const float* src, int dstCount, int srcCount);
VT_EXPORT int CorXfmScaleRow48(WORD* dst, const WORD* src, int dstCount, int srcCount);
VT_EXPORT int CorXfmScaleRowBits(BYTE* dst, const BYTE* src, int dstCount, int srcCount);

/* A new one-frame image of exactly width x height pixels of the area's type
   holding the area's current frame resampled: `smooth` 0 takes the nearest
   pixel; non-zero interpolates (linear when enlarging, the mean of the
   covered pixels when reducing; palette images always take the nearest
   pixel, bilevel images threshold the mean at one half).  `progress` is the
   caller's progress record or null.  Negative error code on failure. */
VT_EXPORT CORIMG CorXfmResize(CORAREA area, int width, int height, int smooth, void* progress);

/* Codes of CorXfmRotateFlip. */
#define CORXFM_FLIP_LEFT_RIGHT 1 /* mirror: the first column becomes the last */
#define CORXFM_FLIP_UP_DOWN 2    /* the first row becomes the last */
#define CORXFM_TRANSPOSE 3       /* rows become columns: (x, y) to (y, x) */
#define CORXFM_ROTATE_LEFT 4     /* 90 degrees counterclockwise */
#define CORXFM_ROTATE_RIGHT 5    /* 90 degrees clockwise */
#define CORXFM_ROTATE_180 6

/* A new one-frame image of the area's type holding the area's rectangle
   (of its current frame) flipped, turned or transposed by `code`; the turns
   and the transposition swap width and height.  Palette images keep their
   palette, floating point its intensity range.  The area's mask is not
   applied: the whole rectangle moves.  `progress` is a progress record or
   null; a cancel gives COR_ERR_CANCELLED.  Negative error code on failure
   (COR_ERR_BAD_PARAMETER for an unknown code). */
VT_EXPORT CORIMG CorXfmRotateFlip(CORAREA area, int code, void* progress);

/* ---- Files ---------------------------------------------------------------- */

/* A new one-frame image of the first page of the file at `path`, read by
   the format module `module` (as the file-format library names modules,
   e.g. "PXFTIF32.DLL"); `flags` is not used.  Grey files of up to 8, 12 and
   16 bits and 32-bit floating point, palette files and colour files of 8,
   12 and 16 bits a sample have an image type; others give
   COR_ERR_UNSUPPORTED.  A file that cannot be opened gives COR_ERR_CACHE_OPEN,
   a broken one COR_ERR_CACHE_READ. */
VT_EXPORT CORIMG CorXfmLoadFile(LPCSTR path, LPCSTR module, LONG flags);
/* Writes the area's rectangle into a new file at `path` through `module`
   (any type; palettes travel along).  The file library writes a temporary
   file that replaces the target only when every row was written: a failure
   leaves what was at the path.  0, or a negative error code
   (COR_ERR_CACHE_OPEN, COR_ERR_CACHE_WRITE). */
VT_EXPORT int CorXfmSaveArea(LPCSTR path, CORAREA area, LPCSTR module, LONG flags);

#endif /* CORXFM_H */
