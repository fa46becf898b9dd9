/*
 * OPXAOI32: area-of-interest shapes (masks) and pixel areas clipped to them.
 *
 * A shape is a 32-bit id in a pointer-sized handle, 0 meaning none.  Every
 * shape holds a mask in image coordinates, kept as sorted runs of covered
 * columns per row, and an outline (a point list).  Kinds:
 *
 *   1  rectangle: data is an inclusive RECT (the count is ignored)
 *   2  ellipse by radii: data is an OPXAOI_ELLIPSE whose axes are the two
 *      radii (half-lengths)
 *   3  ellipse: count 0 and data an OPXAOI_ELLIPSE whose axes are the full
 *      lengths; with a non-zero count the data is an inclusive RECT and the
 *      ellipse is the one inscribed in it
 *   5  polygon: data is `count` POINTs (at least 1); pixels whose centres lie
 *      inside by the even-odd rule are covered, and so is every pixel the
 *      outline passes through, so a 4-point polygon on the corners of a
 *      rectangle covers exactly that inclusive rectangle
 *   7  combined: the result of OpxAoiCombine (a union of pieces)
 *   9  copy: data is a shape; the copy reports the kind of its source
 *
 * Ownership: OpxAoiFree releases the caller's hold.  An image that holds a
 * shape as its active area of interest, or an open area that carries it as
 * its mask, keeps it alive until it lets go, so freeing and clearing may come
 * in either order.
 */
#ifndef OPXAOI_H
#define OPXAOI_H

#include "corimg.h"
#include "vtsys/wintypes.h"

VT_DECLARE_HANDLE(AOISHAPE);

/* Shape kinds. */
#define AOI_KIND_RECT 1
#define AOI_KIND_ELLIPSE_RADII 2
#define AOI_KIND_ELLIPSE 3
#define AOI_KIND_POLYGON 5
#define AOI_KIND_COMBINED 7
#define AOI_KIND_COPY 9

/* OpxAoiGetInfo codes. */
#define AOI_INFO_BOUNDS 0    /* out: RECT, inclusive; result 0 */
#define AOI_INFO_COUNT 2     /* result (and out LONG, when given): outline point count */
#define AOI_INFO_POINTS 3    /* out: POINT array of the outline; result the count */
#define AOI_INFO_KIND 4      /* result (and out LONG, when given): the kind */
#define AOI_INFO_OPTION 4099 /* library option (parameters 1, 1 at start-up); result 0 */

/* Results. */
#define AOI_OK 0
#define AOI_ERR_BAD_SHAPE (-1)
#define AOI_ERR_BAD_PARAMETER (-2)
#define AOI_ERR_BAD_AREA (-3)
#define AOI_ERR_NO_MEMORY (-4)

/* The ellipse record: centre (pixel), two axes and the angle in radians of
   the first axis against the x axis (y grows downwards). */
typedef struct tagOPXAOI_ELLIPSE {
    LONG centreX;
    LONG centreY;
    double major;
    double minor;
    double angle;
} OPXAOI_ELLIPSE;

/* One run of OpxAoiGetRowRuns: first and last covered column, inclusive. */
typedef struct tagOPXAOI_RUN {
    SHORT first;
    SHORT last;
} OPXAOI_RUN;

/* Runs delivered per row at most (a 32768-byte buffer holds this many). */
#define AOI_MAX_ROW_RUNS 8192

/* Shapes. */
VT_EXPORT AOISHAPE OpxAoiCreate(const void* data, LONG count, LONG kind);
/* A new shape (kind 7) covering `previous` and the piece given by data,
   count and kind (3 or 5; 1, 2 and 9 are accepted too).  The caller's hold
   on `previous` passes to the result: `previous` is released as by
   OpxAoiFree.  With `previous` 0 the result holds the piece alone. */
VT_EXPORT AOISHAPE OpxAoiCombine(AOISHAPE previous, const void* data, LONG count, LONG kind);
VT_EXPORT int OpxAoiFree(AOISHAPE shape);
VT_EXPORT LONG OpxAoiGetInfo(AOISHAPE shape, LONG what, LONG param1, LONG param2, void* out);
/* Runs of the shape on image row `row` into `runs` (OPXAOI_RUN entries, at
   most AOI_MAX_ROW_RUNS); the low 16 bits of the result are their number,
   negative on a bad shape. */
VT_EXPORT LONG OpxAoiGetRowRuns(AOISHAPE shape, void* runs, LONG row);

/* The active shape of an image. */
VT_EXPORT AOISHAPE OpxAoiGetImageAoi(CORIMG image);
VT_EXPORT int OpxAoiSetImageAoi(CORIMG image, AOISHAPE shape);

/* Areas clipped to the image's active shape: the area covers the bounding
   rectangle of the shape within `rect` (or the whole image) and carries the
   shape as its mask.  Without an active shape this is CorImgOpenArea. */
VT_EXPORT CORAREA OpxAoiOpenArea(CORIMG image, int access, const RECT* rect);
VT_EXPORT CORAREA OpxAoiOpenFrameArea(CORIMG image, int access, const RECT* rect, int frame);
VT_EXPORT AOISHAPE OpxAoiGetAreaShape(CORAREA area);
VT_EXPORT int OpxAoiSetAreaShape(CORAREA area, AOISHAPE shape);
/* Writes row `row` of the area (from 0) from `buffer`, which holds the whole
   row of the area, but only the pixels the shape covers.  `flag` is the
   core's row flag (as for CorImgWriteRow).  A null shape writes the row. */
VT_EXPORT int OpxAoiWriteRow(CORAREA area, AOISHAPE shape, LONG row, const void* buffer, LONG flag);
/* Closes any area, whether opened here or by the image core. */
VT_EXPORT int OpxAoiCloseArea(CORAREA area);

#endif /* OPXAOI_H */
