/*
 * The filter library OPXFLT32: neighbourhood filters and morphology on areas
 * of the image core.
 *
 * Areas.  Every entry works on an area opened read-write (the distance map,
 * reduce, watershed and flatten entries only read theirs and return a new
 * image).  An area clipped to an area of interest (OPXAOI32) is changed only
 * where its shape covers it; the uncovered pixels of its rectangle are still
 * read as neighbours.
 *
 * Types.  Grey types of 8, 12 and 16 bits, palette images (their indices, as
 * grey values), the colour types channel by channel, floating point and
 * bilevel images (read as 0 and the top value, written back at one half).
 * Integer results are rounded to the nearest value and kept within the
 * type's range (0..255, 0..4095, 0..65535); floating-point results are not
 * limited.
 *
 * Borders.  Every filter reads a pixel outside the area as the nearest pixel
 * of the area (the edge row or column repeated), so a flat area stays flat,
 * an erosion does not eat in from the edge and a dilation does not grow from
 * outside.
 *
 * Thresholds.  Entries that take a threshold as a real read it as a percent
 * of the type's range (50 is 127.5 on 8-bit images); on floating-point areas
 * of the span between the area's smallest and largest value.  Pixels at or
 * above the level are objects.
 *
 * Progress.  `progress` is null or an OPXPROGRESS record.  With a callback,
 * a whole-area call reports begin (with the record's text), the range, steps
 * as rows are done, and end; a step answered with non-zero cancels: the area
 * is left as it was (OpxFltFocus: the rows done so far stay written) and the
 * entry returns COR_ERR_CANCELLED.
 *
 * Results: 0, or an image core error code (COR_ERR_*): COR_ERR_BAD_PARAMETER
 * for a null area or record and values out of range, COR_ERR_BAD_OPERATION
 * for an area opened read-only where the entry writes, COR_ERR_BAD_TYPE for a
 * type the entry does not take, COR_ERR_NO_MEMORY, COR_ERR_CANCELLED.
 * Entries that return a new image return its handle (0 or more) or such a
 * code; the caller frees the image.
 *
 * Whole-area calls split their rows over a small pool of threads; each row's
 * result does not depend on the split, so the result is that of one thread.
 */
#ifndef OPXFLT_H
#define OPXFLT_H

#include "corimg.h"
#include "vtsys/wintypes.h"

/* The progress record: the caller's callback (the main program's progress
   function: code 0 begin with the text in c, 2 range a..b, 4 step a with the
   answer non-zero when cancelled, 1 end) and the operation's text. */
typedef int(WINAPI* OPXPROGRESSPROC)(int code, LPARAM a, LPARAM b, LPARAM c);
typedef struct tagOPXPROGRESS {
    OPXPROGRESSPROC callback;
    LPCSTR text;
} OPXPROGRESS;

/* A kernel.  `values` holds width x height signed values, row after row; the
   centre is at (xOffset, yOffset).  Convolution divides the weighted sum by
   the sum of the weights (by 1 when that sum is 0 or less), adds `boost` and
   blends the result with the original pixel by `strengthScale` percent (100:
   the filtered value; 0 or less counts as 100).  Morphology takes the cells
   whose value is not 0 as the structuring element.  `reserved` and `flags`
   are kept and written, not interpreted.  A kernel from OpxFltLoadKernel
   holds its values behind the record and is freed with OpxFltFreeKernel. */
typedef struct tagOpxFltKernel {
    SHORT width;
    SHORT height;
    SHORT xOffset;
    SHORT yOffset;
    SHORT* values;
    SHORT boost;
    SHORT strengthScale;
    SHORT reserved;
    LONG flags;
} OpxFltKernel;

/* Largest kernel side the library takes. */
#define OPXFLT_MAX_KERNEL 255

/* Structuring elements of OpxFltErode and OpxFltDilate.  A list of them is
   applied one after another (so (3, 4) is the 7 x 7 octagon). */
#define OPXFLT_ELEM_2x2SQUARE 0 /* the pixel, its right, lower and lower-right neighbours */
#define OPXFLT_ELEM_3x1ROW 1
#define OPXFLT_ELEM_1x3COLUMN 2
#define OPXFLT_ELEM_3x3CROSS 3
#define OPXFLT_ELEM_5x5OCTAGON 4 /* the 5 x 5 square without its four corners */

/* Point types of OpxFltBranchEnd (bits of the mask). */
#define OPXFLT_POINT_SKELETON 0x10
#define OPXFLT_POINT_END 0x20
#define OPXFLT_POINT_BRANCH3 0x40
#define OPXFLT_POINT_BRANCH4 0x80

/* ---- Convolution ------------------------------------------------------- */

/* One convolution pass with the kernel (rules at OpxFltKernel).  A kernel one
   row or one column high is applied as a row or column pass. */
VT_EXPORT int OpxFltConvolve(CORAREA area, const OpxFltKernel* kernel, void* progress);
/* OpxFltConvolve with `row` and then with `column`, the same pixels in one
   pass where the kernels allow (a row and a column of weights over 8- or
   16-bit samples): a separable filter such as a Gaussian. */
VT_EXPORT int OpxFltConvolveRowColumn(
    CORAREA area, const OpxFltKernel* row, const OpxFltKernel* column, void* progress);
/* Mean of the size x size neighbourhood, blended by strength percent (100:
   the mean).  size 1..OPXFLT_MAX_KERNEL. */
VT_EXPORT int OpxFltLoPass(CORAREA area, int size, int strength, void* progress);
/* The pixel plus strength percent of its difference from the size x size
   mean: edges and fine detail stronger. */
VT_EXPORT int OpxFltHiPass(CORAREA area, int size, int strength, void* progress);

/* ---- Rank filters ------------------------------------------------------ */

/* Median of the size x size neighbourhood.  The pixel is replaced only when
   it differs from the median by more than `threshold` percent of the range
   (0: always). */
VT_EXPORT int OpxFltMedian(CORAREA area, int size, double threshold, void* progress);
/* The value at `rank` percent (0 the smallest, 100 the largest, 50 the
   median) of the sorted size x size neighbourhood, with the threshold of
   OpxFltMedian. */
VT_EXPORT int OpxFltRank(CORAREA area, int size, double threshold, double rank, void* progress);

/* ---- Edges and local statistics ---------------------------------------- */

/* Sobel gradient magnitude sqrt(gx^2 + gy^2) / 4 (a full step of the top
   value gives about the top value). */
VT_EXPORT int OpxFltSobel(CORAREA area, void* progress);
/* Roberts cross magnitude sqrt(d1^2 + d2^2). */
VT_EXPORT int OpxFltRoberts(CORAREA area, void* progress);
/* Direction of the Sobel gradient, 0..2 pi mapped to 0..top value (radians
   on floating-point areas); flat pixels give 0. */
VT_EXPORT int OpxFltPhase(CORAREA area, void* progress);
/* Local contrast: twice the standard deviation of the sizeX x sizeY
   neighbourhood (so the result spans the type's range). */
VT_EXPORT int OpxFltVariance(CORAREA area, int sizeX, int sizeY, void* progress);
/* Local histogram equalisation: the area is divided into tiles of `step`
   pixels; around each tile centre a window x window histogram gives a
   mapping; every pixel takes the mappings of its four nearest centres,
   interpolated.  Methods: 1 equalisation, 2 equalisation limited to
   `deviation` times the mean bin height (contrast-limited), 3 stretch of
   mean +- deviation standard deviations to the range, 4 to 6 as 1 to 3 with
   the result averaged with the original.  window 1..256, step 1..64,
   deviation 0.1..5. */
VT_EXPORT int OpxFltLocHistEq(CORAREA area, int window, int step, double deviation, int method, void* progress);

/* ---- Morphology -------------------------------------------------------- */

/* Grey erosion (minimum) and dilation (maximum) by each structuring element
   of the list in turn (OPXFLT_ELEM_*); a code that names no element gives
   COR_ERR_BAD_PARAMETER and leaves the area as it was. */
VT_EXPORT int OpxFltErode(CORAREA area, const int* elements, int count, void* progress);
VT_EXPORT int OpxFltDilate(CORAREA area, const int* elements, int count, void* progress);
/* Erosion and dilation by a kernel's non-zero cells around its centre.  A
   null kernel (a load that failed) gives COR_ERR_BAD_PARAMETER. */
VT_EXPORT int OpxFltKernelErode(CORAREA area, const OpxFltKernel* kernel, void* progress);
VT_EXPORT int OpxFltKernelDilate(CORAREA area, const OpxFltKernel* kernel, void* progress);
/* Thinning (mode 0) of the objects at or above the threshold to lines one
   pixel wide, or pruning (mode 1) of the end pixels of such lines; stops
   after `stop` rounds (0 or 65535: when nothing changes any more).  Thinning
   keeps every object and its holes: an object stays connected and never
   loses its last pixels (a 2 x 2 square thins to one).  The area becomes
   the top value on the result and 0 elsewhere. */
VT_EXPORT int OpxFltThin(CORAREA area, double threshold, int mode, int stop, void* progress);
/* The skeleton of the objects and the kinds of its points that `types`
   selects (OPXFLT_POINT_*): selected points become the top value, every
   other pixel 0. */
VT_EXPORT int OpxFltBranchEnd(CORAREA area, double threshold, int types, void* progress);
/* Restricted dilation: `iterations` times, every pixel of the target whose
   mask pixel is at or above the threshold takes the largest value of its
   neighbourhood (type 0: the 3 x 3 square, 2: the 3 x 3 cross); pixels
   outside the mask keep theirs.  The two areas are matched from their
   top-left corners over the size they share. */
VT_EXPORT int OpxFltRstrDilate(
    CORAREA target, CORAREA mask, double threshold, int type, int iterations, void* progress);

/* ---- Object maps (new images of the area's size) ----------------------- */
/* The objects are those of the area's first channel (callers convert colour
   areas to grey first). */

/* Chamfer distance of every object pixel to the nearest background pixel:
   w1 a step along a row or column, w2 a diagonal step, w3 a knight's move
   (a weight of 0 leaves the move out; w1 must be above 0).  A 16-bit grey
   image; background 0; values above 65535 stay 65535. */
VT_EXPORT CORIMG OpxFltDistance(CORAREA area, double threshold, int w1, int w2, int w3, int reserved, void* progress);
/* The objects reduced to the ridge points of their distance map (type 2
   orthogonal steps, 0 with diagonals, 4 Euclidean), as an 8-bit image:
   255 at the points. */
VT_EXPORT CORIMG OpxFltReduce(CORAREA area, double threshold, int type, void* progress);
/* Separation of touching objects: an 8-bit image, 255 on object pixels and 0
   on the background and on the lines between objects.  Seeds are the
   regional maxima of the objects' Euclidean distance map (a plateau of equal
   distances is one seed), so touching discs come apart into as many parts
   as there are discs.  A stop count e in code >> 8 limits the erosion to e
   pixels: every connected part of the pixels deeper than e is one seed, so
   only necks deeper than e are cut; maxima no deeper than e stay seeds.  An
   area without background pixels is one object.  The lines cut both 4- and
   8-connections (the low byte of the code, 4 from every caller, is
   reserved). */
VT_EXPORT CORIMG OpxFltWatershed(CORAREA area, double threshold, int code, void* progress);
/* The background under objects narrower than `width` pixels: an opening
   (background 1, dark: bright objects removed) or a closing (background 0,
   bright) with a square of width + 1 pixels, smoothed by a mean of the same
   size.  A new image of the area's type; subtract it to flatten the area. */
VT_EXPORT CORIMG OpxFltFlatten(CORAREA area, int background, int width, void* progress);

/* ---- Neighbourhood pass with a caller's row function ------------------- */

/* The pass record of OpxFltFocus: window width and height (1..16) and the
   sweep direction.  Direction 0 sweeps upwards: for y from height - window
   height down to 0 the window holds rows y .. y + window height - 1 and the
   output is row y.  Direction 1 sweeps downwards: for y from window height
   - 1 to height - 1 the window holds rows y - window height + 1 .. y and the
   output is row y.  Each output row is written back before the next row's
   window is read. */
typedef struct tagOPXFLT_FOCUSPASS {
    LONG windowWidth;
    LONG windowHeight;
    LONG direction;
} OPXFLT_FOCUSPASS;
/* rows: window height pointers to copies of the window's rows (native
   samples of the area); out: the output row, holding the current row's
   pixels on entry; columns: area width - window width + 1, the columns the
   window fits over.  A non-zero answer ends the pass with that result. */
typedef LONG(WINAPI* OPXFLT_FOCUSROWPROC)(const void* const* rows, void* out, LONG columns, LONG width, void* user);
/* Runs the pass over a grey or floating-point area (one channel). */
VT_EXPORT int OpxFltFocus(
    CORAREA area, const OPXFLT_FOCUSPASS* pass, OPXFLT_FOCUSROWPROC proc, LONG reserved, void* user, void* progress);

/* ---- Kernel files ------------------------------------------------------ */

/* A kernel file is text: lines starting with '#' or ';' and empty lines are
   comments; the first other line holds width, height, x offset, y offset and
   boost, optionally followed by the reserved value and the flags; then come
   height lines of width whole numbers (-32768..32767) separated by blanks,
   tabs or commas.  Sizes 1..OPXFLT_MAX_KERNEL, offsets inside the kernel.
   OpxFltLoadKernel returns null for a missing or malformed file. */
VT_EXPORT OpxFltKernel* OpxFltLoadKernel(LPCSTR path);
/* Why a kernel file was refused (the problem of OpxFltLoadKernelEx). */
#define OPXFLT_KERNEL_OK 0
#define OPXFLT_KERNEL_NOT_OPENED 1 /* missing, unreadable, or not a file */
#define OPXFLT_KERNEL_TOO_LARGE 2  /* a side above OPXFLT_MAX_KERNEL, or a file above 1 MiB */
#define OPXFLT_KERNEL_BAD_SIZE 3   /* a side below 1, an offset outside, or a header that is no numbers */
#define OPXFLT_KERNEL_TOO_FEW 4    /* fewer than width x height values */
#define OPXFLT_KERNEL_TOO_MANY 5   /* more than width x height values */
#define OPXFLT_KERNEL_BAD_VALUE 6  /* a value that is no whole number of 16 bits */
#define OPXFLT_KERNEL_NO_MEMORY 7
/* OpxFltLoadKernel that tells in *problem (when given) why it returned null. */
VT_EXPORT OpxFltKernel* OpxFltLoadKernelEx(LPCSTR path, LONG* problem);
/* Reads a kernel from text in memory (the file reader's parser). */
VT_EXPORT OpxFltKernel* OpxFltParseKernel(const char* text, LONG length);
/* Writes the kernel to a temporary file beside the target and renames it
   over the target, so a failed write leaves a previous file as it was. */
VT_EXPORT int OpxFltSaveKernel(const OpxFltKernel* kernel, LPCSTR path);
VT_EXPORT int OpxFltFreeKernel(OpxFltKernel* kernel);

#endif /* OPXFLT_H */
