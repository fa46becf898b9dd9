/*
 * The image operation library OPXOP32: pixel arithmetic and logic between
 * two areas or between an area and numbers, background correction, colour
 * channels and colour models.  Results are 0 on success or an image core
 * error code (COR_ERR_...; an unknown operation code gives
 * COR_ERR_UNSUPPORTED); entries that make an image return its handle or a
 * negative code.
 *
 * Areas.  The target area must be open read-write.  Two areas are combined
 * over the rectangle both share from their top-left corners (the smaller
 * width and height).  An area clipped to an area of interest (OPXAOI32)
 * changes only the pixels its mask covers; when both areas carry a mask,
 * only pixels covered by both.  A zero-size area, an area of an unknown or
 * mismatched type, or a read-only target gives a negative code and changes
 * nothing.  Target and source may be the same area; other overlapping areas
 * of one frame are not supported.
 *
 * Types.  Every image type is served: bilevel (values 0 and 1), 8-bit grey
 * and palette (indices are treated as values), 24-bit colour, 12-bit grey
 * and RGB36 (0..4095), 16-bit grey and RGB48, floating point.  Integer
 * results are rounded half up and saturate at 0 and the type's top value
 * (8-bit 200 + 100 = 255, 50 - 100 = 0); floating point results are not
 * clamped.  The two areas must be of the same type (palette counts as 8-bit
 * grey) except for OPA_ACC, which adds 8-bit grey into 12- or 16-bit grey
 * and 24-bit colour into RGB36 or RGB48 as it stands.
 *
 * Values.  Operations with numbers take three values, one per colour channel
 * (red, green, blue); a grey area reads only the first (so a single double
 * is enough there).  A null pointer gives zeros (offsets) or ones (factors).
 *
 * Progress.  `progress` is null or a progress record: the caller's progress
 * callback and a text (vtimg/progress.h).  Operations over whole areas
 * begin, step and end a report; a cancel stops between row bands with
 * COR_ERR_CANCELLED, the rows done so far changed.
 *
 * Where callers disagree, this library chooses:
 *  - OpxOpImageEx takes (target, source, values, operation, progress);
 *  - OPA_DIFF is the absolute difference |a - b| plus the offset;
 *  - OpxOpApply reads three values on colour areas (one per channel).
 * Work is shared among the image libraries' worker threads (results do not
 * depend on the number of threads).
 */
#ifndef OPXOP_H
#define OPXOP_H

#include "corimg.h"

/* Logic codes of OpxOpImage and OpxOpFill. */
#define OPL_AND 0
#define OPL_OR 1
#define OPL_XOR 2
#define OPL_NAND 3
#define OPL_NOR 4
#define OPL_NOT 5 /* NOT (#1): the second operand is not read */
#define OPL_SET 6 /* the second operand (OpxOpImage: a copy) */
#define OPX_OP_COPY OPL_SET

/* Arithmetic codes of OpxOpImageEx and OpxOpApply.  a is the target's
   pixel, b the source's pixel (OpxOpImageEx) or the number (OpxOpApply), v
   the channel's value of OpxOpImageEx (an offset or a factor as noted). */
#define OPA_ADD 0  /* a + b + v */
#define OPA_SUB 1  /* a - b + v */
#define OPA_DIFF 2 /* |a - b| + v */
#define OPA_MULT 3 /* a x b x v (OpxOpApply: a x b) */
#define OPA_DIV                                                                                                        \
    4 /* a / b x v; b = 0 gives the top value (float: 0) unless a x v is 0.  OpxOpApply: a / b, b = 0 refused */
#define OPA_AVG 5 /* (a + b) / 2 */
#define OPA_MAX 6
#define OPA_MIN 7
#define OPA_ACC 9 /* a + b + v; also deep targets with 8-bit sources */
/* One-operand functions (OpxOpApply only).  Integer types map their range
   onto itself (M the top value); floating point takes the plain function. */
#define OPA_INV 10 /* b / a; a = 0 gives the top value (float: 0) */
#define OPA_X2 11  /* a^2 / M; float a^2 */
#define OPA_SQR 12 /* sqrt(a M); float sqrt(a), negative 0 */
#define OPA_LOG 13 /* M ln(1 + a) / ln(1 + M); float ln(a), not positive 0 */
#define OPA_EXP 14 /* exp(a ln(1 + M) / M) - 1; float exp(a) */
#define OPA_X2Y 15 /* M (a / M)^b; float a^b; b below 0 refused */
#define OPA_SET 16 /* b */

/* Logic between two areas: target = target OP source (OPL_ codes; OPL_SET
   copies).  Floating point takes OPL_SET only (and OPL_OR, which copies
   into an area cleared to 0, is refused with COR_ERR_BAD_TYPE). */
VT_EXPORT int OpxOpImage(CORAREA target, CORAREA source, int operation, void* progress);

/* Arithmetic between two areas (OPA_ codes up to OPA_ACC and OPA_SET):
   target = target OP source, with `values` (three doubles or null) the
   offset of OPA_ADD, OPA_SUB, OPA_DIFF and OPA_ACC or the factor of
   OPA_MULT and OPA_DIV; ignored by the others. */
VT_EXPORT int OpxOpImageEx(CORAREA target, CORAREA source, const double* values, int operation, void* progress);

/* Arithmetic with numbers: target = target OP value (three doubles, one
   per channel; OPA_ codes, one-operand functions included). */
VT_EXPORT int OpxOpApply(CORAREA area, const double* values, int operation, void* progress);

/* Logic with numbers: target = target OP value (three 16-bit values, one per
   channel, clamped to the type's top value; OPL_SET fills).  Floating point
   takes OPL_SET (the values as numbers) and OPL_AND (0 clears, anything
   else keeps the pixels). */
VT_EXPORT int OpxOpFill(CORAREA area, const WORD* values, int operation, void* progress);

/* Background subtraction: target = target - background + the mean of the
   background over the covered pixels (per channel), so the image keeps its
   mean brightness while the background's shading goes. */
VT_EXPORT int OpxOpImageSpecial(CORAREA target, CORAREA background, void* progress);

/* Flat-field correction by division: with k the black level (*blackLevel,
   0 when null) and m the mean of (background - k) over the covered pixels
   (per channel), target = (target - k) x m / (background - k); a pixel
   whose background is not above k keeps target - k. */
VT_EXPORT int OpxOpConstant(CORAREA target, CORAREA background, const double* blackLevel, void* progress);

/* ---- Colour models and channels ------------------------------------------
 * Model codes: OPX_MODEL_ plus the depth: 0 for 8 bits a channel (24-bit
 * colour, 8-bit grey), 100 for 12 bits (RGB36), 200 for 16 bits (RGB48).
 * Model values are kept in the depth's range 0..M: hue as a fraction of the
 * turn (HSI, HSV), saturation, intensity and value as fractions of 1, Y of
 * YIQ likewise, I and Q moved from their signed ranges onto 0..1.  The
 * area entries take their depth from the colour area's type and read only
 * the model part of a code. */
#define OPX_MODEL_RGB 0
#define OPX_MODEL_HSI 1
#define OPX_MODEL_HSV 2
#define OPX_MODEL_YIQ 3

/* `count` pixels of three samples (BYTE for depth 0, WORD otherwise) from
   model `fromModel` to `toModel` (codes with their depth, which must be the
   same).  Works in place.  0, or COR_ERR_BAD_PARAMETER. */
VT_EXPORT int OpxOpConvertRow(void* dst, int toModel, const void* src, int fromModel, int count);
/* Converts a colour area in place (its covered pixels) between models. */
VT_EXPORT int OpxOpConvertModel(CORAREA area, int fromModel, int toModel, void* progress);
/* A new grey image of the area's size and depth (8-, 12- or 16-bit grey)
   holding channel `channel` (0-2) of the colour area's pixels read in
   `fromModel` and converted to `toModel`; pixels outside the area's mask
   are 0.  OpxOpExtractChannels is the same entry.  OpxOpChannelValue gives
   8-bit grey whatever the depth.  Negative error code on failure. */
VT_EXPORT CORIMG OpxOpExtractChannel(CORAREA area, int fromModel, int toModel, int channel, void* progress);
VT_EXPORT CORIMG OpxOpExtractChannels(CORAREA area, int fromModel, int toModel, int channel, void* progress);
VT_EXPORT CORIMG OpxOpChannelValue(CORAREA area, int fromModel, int toModel, int channel, void* progress);
/* Writes a grey area (8-, 12- or 16-bit; values scaled to the colour
   depth) into channel `channel` (0-2) of a colour area read in the model of
   `targetModel` or `greyModel` (whichever names a model other than RGB;
   two different ones are refused): the pixel is converted to that model,
   the channel replaced and the pixel converted back to RGB.  The depths
   of the codes are not needed (the types say them). */
VT_EXPORT int OpxOpMergeChannel(
    CORAREA target, int targetModel, CORAREA grey, int greyModel, int channel, void* progress);
/* As OpxOpMergeChannel in model RGB: the grey values become the channel.
   The depth codes are not needed (the types say them). */
VT_EXPORT int OpxOpSetChannel(
    CORAREA target, int targetDepth, CORAREA grey, int greyDepth, int channel, void* progress);
VT_EXPORT int OpxOpSetComponent(
    CORAREA target, int targetDepth, CORAREA grey, int greyDepth, int channel, void* progress);

/* ---- Warps ----------------------------------------------------------------
 * A new image of the area's type holding the area mapped through the plane
 * transformation that takes the `from` points onto the `to` points (least
 * squares over the pairs: projective from 4 pairs, affine from 3).  Output
 * pixels take the source pixel their centre maps back to; pixels mapped
 * from outside the area are 0.  Palette images keep their palette and
 * always take the nearest pixel; bilevel images too.  Points are 32-bit
 * x, y pairs.  A transformation that cannot be fitted (points on a line,
 * coinciding) gives COR_ERR_BAD_PARAMETER. */
#define OPX_WARP_SMOOTH 0x10 /* bilinear interpolation, else the nearest pixel */
#define OPX_WARP_GROW 0x20   /* the image holds the whole mapped area (its bounding box), else the area's size */
VT_EXPORT CORIMG OpxOpWarp(CORAREA area, const POINT* from, const POINT* to, int count, int mode, void* progress);

/* Registration: the area (the target) mapped so that its `target` points
   land on the `reference` points (count 2-10, taken as 16 bits),
   interpolated bilinearly.  Flags: OPX_AFF_CLIP the result has the area's
   size in the reference's coordinates, else the bounding box of the mapped
   area; OPX_AFF_NOTILT an affine fit (no perspective); OPX_AFF_NOSCALE a
   rotation and shift only; OPX_AFF_FLOAT is accepted (the arithmetic is
   always in doubles). */
#define OPX_AFF_CLIP 1
#define OPX_AFF_FLOAT 8
#define OPX_AFF_NOTILT 0x10
#define OPX_AFF_NOSCALE 0x20
VT_EXPORT CORIMG OpxOpWarpByPoints(
    CORAREA area, const POINT* target, const POINT* reference, int count, int flags, void* progress);

#endif /* OPXOP_H */
