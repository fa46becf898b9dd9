/*
 * The Fourier library OPXFFT32: two-dimensional transforms of image areas,
 * spectrum images, frequency-domain filters and a one-dimensional transform.
 * It computes in single-precision floating point on FFTW, on as many
 * threads as the image libraries use (VISTREL_THREADS or the processor
 * count) for large sizes.  The first use of a large size runs on an
 * estimated plan at once while the library's measuring program (vtfftplan,
 * beside the library, at a lower priority) measures the size; the measured
 * plans are merged into FFTW wisdom in the user's cache folder
 * (XDG_CACHE_HOME or ~/.cache, file vistrel/fftw-wisdom-f, written under a
 * lock beside it), also when the program ended first, so a size is
 * measured once and the next run finds it.  Images of any width are read (sizes past 65535 too).
 *
 * Fourier data.  OpxFftForward returns a floating-point image (type 5)
 * holding complex values as two floats side by side (real, imaginary):
 *   half plane:  width/2 + 1 complex values a row (d = 2 x (width/2 + 1)
 *                floats), the other half being the complex conjugate;
 *   full plane:  width complex values a row (d = 2 x width floats).
 * Rows are frequencies 0, 1, ... h/2 - 1, -h/2, ..., -1 (zero frequency in
 * row 0 and column 0), values unnormalised (the zero frequency is the sum
 * of the pixels).  The image carries a private tag with its spectrum's size
 * and plane; an image without it (read from a file) is read as a half plane
 * when d - 2 is a power of two, else as a full plane of d / 2 values.
 *
 * Spectrum images.  Display and floating-point magnitude and phase images
 * are width x height with the zero frequency at the centre (width / 2,
 * height / 2); the pixel (x, y) is the frequency ((x - width/2) / width,
 * (y - height/2) / height) cycles a pixel (OpxFftPosToFreq).
 *
 * Results: 0 or a new image handle on success; image core error codes
 * (COR_ERR_*) on failure.  `progress` is null or a record {callback, text}
 * as for the filter library (OPXPROGRESS in opxflt.h); transforms report
 * begin, a step a stage and end, and a cancel answers COR_ERR_CANCELLED.
 */
#ifndef OPXFFT_H
#define OPXFFT_H

#include "corimg.h"
#include "vtsys/wintypes.h"

/* Kinds of OpxFftInverse and OpxFftShowToArea (flags). */
#define OPXFFT_PHASE 1
#define OPXFFT_MAGNITUDE 2
#define OPXFFT_LOG 0x8000         /* logarithmic magnitude display */
#define OPXFFT_FLOATSOURCE 0x2000 /* accepted; the display is the same */

/* Modes of OpxFftInverse. */
#define OPXFFT_DISPLAY 1 /* 8-bit grey display image */
#define OPXFFT_FLOAT 5   /* floating-point image */

/* Filter flags.  The low byte is the transition of the Hanning edge in
   percent of the cut-off (0..50). */
#define OPXFFT_HANNING 0x1000   /* smooth edge; without it a sharp one */
#define OPXFFT_MAGTARGET 0x200  /* the target is a floating-point magnitude image (centred) */
#define OPXFFT_KEEPZERO 0x400   /* high pass keeps the zero frequency */
#define OPXFFT_BOOST 0x800      /* spike: multiply by 2 in place of removing */
#define OPXFFT_ELLIPSE 0x4000   /* the region is the ellipse inside the rectangle */
#define OPXFFT_SYMMETRIC 0x8000 /* spike: the mirrored region (-f) too */

/* Non-zero: the library computes in floating point (always 1).  Loads the
   plan wisdom. */
VT_EXPORT int OpxFftInit(void);
/* Spectrum width and height (complex values) of Fourier data, and the
   complex values stored a row (width / 2 + 1 or width). */
VT_EXPORT int OpxFftGetSize(CORIMG data, int* width, int* height, int* stored);
/* A new image of the area's type padded to power-of-two sides (a side
   below 2 counts as not a power of two): the area at the top left, the rest
   filled with the area's mean.  `mode` is reserved (1). */
VT_EXPORT CORIMG OpxFftPad(CORAREA area, int mode);
/* Fourier data of the area (grey value; colour: the mean of the channels).
   Any size. */
VT_EXPORT CORIMG OpxFftForward(CORAREA area, int halfPlane, void* progress);
/* A spectrum image of the data: mode OPXFFT_DISPLAY gives 8-bit grey,
   OPXFFT_FLOAT floating point.  flags & 3: OPXFFT_PHASE (radians -pi..pi;
   display: 0..255 for -pi..pi) or OPXFFT_MAGNITUDE (|F|; display: gain
   70 shows the largest magnitude off the zero frequency at 255, others in
   proportion, linearly or on ln(1 + |F|) with OPXFFT_LOG).  The display
   image's zero frequency shows the top value. */
VT_EXPORT CORIMG OpxFftInverse(CORIMG data, int mode, int flags, double gain, void* progress);
/* Rewrites a display area (any grey type) from the data, as OpxFftInverse
   would make it. */
VT_EXPORT int OpxFftShowToArea(CORIMG data, CORAREA area, int flags, double gain, void* progress);
/* The inverse transform of the data (divided by the pixel count) written
   into the area: the top-left part both share; values rounded and kept in
   the type's range; colour areas get the value in every channel; an area
   clipped to an area of interest changes only where it covers. */
VT_EXPORT int OpxFftToArea(CORAREA area, CORIMG data, void* progress);
/* OpxFftToArea for a caller that frees the data next: the transform may
   work in the data image's own memory, whose values are then undefined (no
   copy of the data is made).  The area gets what OpxFftToArea writes. */
VT_EXPORT int OpxFftToAreaUsingData(CORAREA area, CORIMG data, void* progress);
/* Full-plane Fourier data from a magnitude and a phase image (floating
   point, same size, centred layout). */
VT_EXPORT CORIMG OpxFftMultiply(CORIMG magnitude, CORIMG phase);
/* The frequency of a position of a centred spectrum image of width x
   height, in cycles a pixel along x and y. */
VT_EXPORT int OpxFftPosToFreq(int width, int height, int x, int y, double* fx, double* fy);
/* Filters in place.  The target is Fourier data or, with OPXFFT_MAGTARGET,
   a magnitude image.  The cut-off is the rectangle (or with OPXFFT_ELLIPSE
   the ellipse) centred on the zero frequency through (fx, fy): low pass
   keeps what is inside, high pass what is outside.  Half-plane data is
   always filtered symmetrically (its output stays real). */
VT_EXPORT int OpxFftLoPass(CORIMG target, int flags, double fx, double fy, void* progress);
VT_EXPORT int OpxFftHiPass(CORIMG target, int flags, double fx, double fy, void* progress);
/* Removes (or with OPXFFT_BOOST doubles) the frequencies of the rectangle
   (fx1, fy1)-(fx2, fy2) or the ellipse inside it, and with
   OPXFFT_SYMMETRIC those of its mirror image. */
VT_EXPORT int OpxFftSpike(CORIMG target, int flags, double fx1, double fy1, double fx2, double fy2, void* progress);
/* One-dimensional forward transform of `count` complex values (float real,
   imaginary), divided by count: a constant of 1 gives 1 at index 0. */
VT_EXPORT int OpxFft1D(float* out, const float* in, int count);

#endif /* OPXFFT_H */
