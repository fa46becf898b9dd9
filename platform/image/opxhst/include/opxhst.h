/*
 * The histogram library OPXHST32: histograms of areas (per channel, in
 * 32-bit counts, ints or doubles), their statistics, statistics of arrays,
 * cumulative and level histograms, the value range of floating-point areas,
 * profiles along lines and point paths, and colour cubes.
 *
 * Areas are read only over the pixels their area-of-interest mask covers
 * (OPXAOI32).  Colour areas give three blocks of `bins` (red, green, blue)
 * one after another.  Results are 0 on success or a negative image core
 * error code (a bad area, a bin count below 1, a null buffer); nothing is
 * written on failure.
 *
 * Bins.  A value v of an integer type with top value M falls into bin
 * floor(v x bins / (M + 1)) (12-bit values above 4095 count as 4095):
 * 256 bins of a 16-bit image hold 256 values each, 4096 bins of a 12-bit
 * image one each.  Bilevel pixels fall into bin 0 and bin bins - 1.
 * Floating point spreads the image's intensity range (image code 42) over
 * the bins, values outside it in the first and last bins, NaN not counted;
 * without a range (high not above low) the area's own minimum and maximum.
 *
 * Work is shared among the image libraries' worker threads; counts do not
 * depend on the number of threads.
 */
#ifndef OPXHST_H
#define OPXHST_H

#include "corimg.h"

/* Adds to the counts instead of replacing them. */
#define OPXHST_ACCUMULATE 1

/* The statistics record of OpxHstStats and OpxHstPlaneStats: eight doubles.
   Bins are the values unless a table of bin values is given. */
#define OPXHST_STAT_COUNT 0  /* total count (0: the others are 0) */
#define OPXHST_STAT_LOW 1    /* lowest bin with a count (the lower bound) */
#define OPXHST_STAT_HIGH 2   /* highest bin with a count (the upper bound) */
#define OPXHST_STAT_STDDEV 3 /* standard deviation of the values */
#define OPXHST_STAT_MEAN 4   /* mean value (byte offset 32) */
#define OPXHST_STAT_MEDIAN 5 /* first bin at which half the count is reached */
#define OPXHST_STAT_MODE 6   /* bin with the largest count (the first of equals) */
#define OPXHST_STAT_SUM 7    /* sum of the values */
#define OPXHST_STAT_RECORD 8

/* The five doubles of the ...Int, ...Double and array statistics. */
#define OPXHST_FIVE_SUM 0
#define OPXHST_FIVE_MIN 1
#define OPXHST_FIVE_MAX 2
#define OPXHST_FIVE_STDDEV 3
#define OPXHST_FIVE_MEAN 4

/* Histograms of an area: `bins` per channel.  `flags`: OPXHST_ACCUMULATE,
   other bits ignored.  OpxHstComputeChannels is the same entry.
   OpxHstComputeInt and OpxHstComputeDouble take a colour model (OPXOP32's
   OPX_MODEL_: 0 RGB, 1 HSI, 2 HSV, 3 YIQ; other models than RGB for colour
   areas only, their values binned over the depth's range) and replace the
   counts. */
VT_EXPORT int OpxHstCompute(CORAREA area, DWORD* counts, int bins, int flags);
VT_EXPORT int OpxHstComputeChannels(CORAREA area, DWORD* counts, int bins, int flags);
VT_EXPORT int OpxHstComputeInt(CORAREA area, int* counts, int bins, int model);
VT_EXPORT int OpxHstComputeDouble(CORAREA area, double* counts, int bins, int model);
/* As OpxHstCompute into doubles. */
VT_EXPORT int OpxHstAreaHistogram(CORAREA area, double* counts, int bins, int flags);
/* The cumulative histogram: bin i holds the count of bins 0..i. */
VT_EXPORT int OpxHstCumulative(CORAREA area, double* counts, int bins, int flags);
/* The level histogram: one bin per level of the type (`levels` per
   channel: 2, 256, 4096 or 65536), in doubles.  flags 2: a colour area's
   levels in the HSI model. */
VT_EXPORT int OpxHstLevels(CORAREA area, double* counts, int levels, int flags);

/* Statistics of `bins` counts into a record of OPXHST_STAT_RECORD doubles.
   OpxHstPlaneStats takes double counts and the value of every bin (null:
   the bin numbers); LOW, HIGH, MEDIAN and MODE are then bin values. */
VT_EXPORT int OpxHstStats(const DWORD* counts, int bins, double* record);
VT_EXPORT int OpxHstPlaneStats(const double* counts, const double* binValues, int bins, double* record);
/* Five doubles (sum of the values, lowest and highest bin with a count,
   standard deviation, mean) of one block of counts. */
VT_EXPORT int OpxHstStatsInt(const int* counts, int bins, double* five);
VT_EXPORT int OpxHstStatsDouble(const double* counts, int bins, double* five);
/* Five doubles (sum, minimum, maximum, standard deviation, mean) of
   `count` values, NaN entries skipped; no values (a count below 1, or only
   NaN) give zeros and -1. */
VT_EXPORT int OpxHstArrayStats(const double* values, int count, double* five);

/* Statistics of an area's covered samples (all channels together): minimum,
   maximum, mean, standard deviation, sum, pixel count.  NaN pixels of a
   floating-point area are skipped by all six: they are neither values nor
   counted pixels. */
VT_EXPORT int OpxHstAreaStats(CORAREA area, double* six);
/* The lowest and highest value of the area's covered samples (NaN skipped);
   for any type. */
VT_EXPORT int OpxHstFloatRange(CORAREA area, double* two);

/* Profiles.  A line (RECT: left, top the start point; right, bottom the end
   point, in area coordinates) or a path of `count` POINTs is walked pixel
   by pixel: each segment gives max(|dx|, |dy|) pixels, the last one its end
   point too, so a path of segments lengths D1..Dn has D1 + ... + Dn + 1
   samples.  Samples outside the area are 0.  Colour areas write all
   samples of red, then green, then blue, or of the three channels of the
   colour model `model` (OPXOP32's OPX_MODEL_: 0 RGB, 1 HSI, 2 HSV, 3 YIQ;
   other models than RGB for colour areas only).  The ...Length entries
   give the sample count (negative on a bad argument). */
VT_EXPORT int OpxHstLineProfile(CORAREA area, const RECT* line, double* out, int model);
VT_EXPORT int OpxHstLineProfileLength(CORAREA area, const RECT* line);
VT_EXPORT int OpxHstPathProfile(CORAREA area, const POINT* points, int count, double* out, int model);
VT_EXPORT int OpxHstPathProfileLength(CORAREA area, const POINT* points, int count);

/* The colour cube of a colour area: d x d x d byte counters (first channel
   slowest), cell n of a channel holding the values v with
   (H + v x (d - 1)) / M = n in integer division, M the channel's top value
   (255, 4095, 65535) and H = (M + 1) / 2: v rounded to the nearest of d
   steps; counts stop at 255.  d 2..64.  `flags` is ignored. */
VT_EXPORT int OpxHstColorCube(CORAREA area, BYTE* cube, int divisions, int flags);

#endif /* OPXHST_H */
