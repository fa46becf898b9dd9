/*
 * The object-set library OPXBLB32: finds the objects of an image area by
 * intensity ranges, keeps them in object sets, measures, filters, edits and
 * enumerates them.
 *
 * Sets.  A set is a LONG handle above 0 (OpxBlbCreateSet); every entry
 * refuses a handle that is not a live set with OPXBLB_ERR_BAD_SET (entries
 * that answer with a count or an index answer -1 instead of the count).
 * Set 0 names the library where OpxBlbParam accepts it.  A set is used from
 * one thread at a time; different sets may be used from different threads.
 *
 * Objects.  An object is a connected group of pixels (4- or 8-connected,
 * parameter 21) whose values lie inside one of the set's intensity ranges,
 * kept as runs (row, first column, last column) in image coordinates.
 * Objects are numbered from 0 in the scan order of their first pixel (top
 * row first, then left to right).  Lists of object indices are 16-bit
 * (WORD) values, so they reach the first 65536 objects of a set.
 *
 * Flag word of an object: low byte the class (0 none), 0x2000 excluded by
 * the user, 0x4000 rejected by the filter ranges (OpxBlbCompute).  An
 * object is in range when no bit of 0xFF00 is set.
 *
 * Coordinates.  Pixel (x, y) is the unit square centred on (x, y); the
 * centroid of the 10 x 10 square covering columns and rows 20..29 is
 * (24.5, 24.5).  Outline points are the centres of the object's outer
 * boundary pixels, traced clockwise on screen (y grows downward) from the
 * first pixel in scan order by Moore-neighbour tracing with Jacob's
 * stopping rule.
 *
 * Measurements (ids 0..55, OPXBLB_M_*), all in pixel units until converted
 * with OpxBlbConvertValue:
 *   AREA          pixel count (holes not counted unless filled)
 *   ASPECT        MAJORAX / MINORAX
 *   BOX_AREA      AREA / (BOXX * BOXY)
 *   BOX_XY        BOXX / BOXY
 *   CENTRX/Y      mean pixel centre
 *   DENSITY       mean intensity (calibrated through the image's intensity
 *                 calibration when it has one; colour: mean of R, G, B)
 *   DIRECTION     angle in degrees, 0 <= a < 180, from the upward y axis to
 *                 the major axis, turning towards +x (a vertical bar is 0,
 *                 a horizontal bar 90)
 *   HOLEAREA      pixels of the holes (background not reached from outside)
 *   HOLEAREARATIO AREA / (AREA + HOLEAREA)
 *   MAJORAX/MINORAX  4 sqrt(l1), 4 sqrt(l2) for the eigenvalues l1 >= l2 of
 *                 the second central moments of the pixel squares (the
 *                 ellipse with the same moments; a disk of radius r gives 2r)
 *   MAXFERRET, MINFERRET, MEANFERRET  lengths of the lines through the
 *                 centroid at 0, 2, ..., 178 degrees between the farthest
 *                 crossings with the contour: the marching-squares isoline
 *                 at level 1/2 around the outer boundary (the polygon
 *                 through the midpoints of the boundary cracks)
 *   MAXRADIUS/MINRADIUS  largest and smallest distance from the centroid to
 *                 the contour
 *   NUMHOLES      holes counted with the connectivity opposite the objects'
 *   PERIMETER     length of the outer outline: Vossepoel and Smeulders'
 *                 corner-count estimate of its chain code (0.980 even steps
 *                 + 1.406 odd steps - 0.091 corners) plus pi, the half-pixel
 *                 border outside the pixel centres (Steiner); within 3 % of
 *                 2 pi r for a digitised disk of radius r >= 10
 *   RADIUSRATIO   MAXRADIUS / MINRADIUS (0 when MINRADIUS is 0)
 *   ROUNDNESS     P^2 / (4 pi AREA), P = PERIMETER when that is measured,
 *                 else PERIMETER2
 *   CLUSTER       AREA / typical size of the last OpxBlbClusterEstimate,
 *                 rounded, at least 1 (1 without an estimate)
 *   RED/GREEN/BLUE mean of each channel (0 on grey images)
 *   PERAREA       AREA / pixels of the counted area (its AOI when it had one)
 *   CLASS         low byte of the flag word
 *   LENGTH/WIDTH  extent of the pixel squares along the major and the minor
 *                 axis
 *   PERIMETER2    Freeman chain length (1 and sqrt 2 steps) of the outer
 *                 outline plus the contour length of the holes
 *   IOD, DENSSUM  sum of the (calibrated) intensities (= AREA x DENSITY)
 *   PCONVEX       perimeter of the convex hull of the contour
 *   PELLIPSE      perimeter of the MAJORAX x MINORAX ellipse (Ramanujan's
 *                 second approximation)
 *   PRATIO        PCONVEX / PERIMETER
 *   AREAPOLY      area of the outline polygon (shoelace formula)
 *   FRACTDIM      Richardson's divider dimension of the outline: 1 minus
 *                 the least-squares slope of log L against log s, L the
 *                 length walked on the outline's pixel centres with dividers
 *                 of s = 2, 4, 8, ... pixels up to a quarter of the larger
 *                 box side (1 when fewer than three sizes fit)
 *   CMASSX/Y      intensity-weighted centroid (the centroid when the sum is 0)
 *   SIZECOUNT     the edge-correction weight W H / ((W - BOXX)(H - BOXY))
 *                 for a counted area of W x H (1 when it does not apply)
 *   BOXX/BOXY     width and height of the bounding box
 *   MINCALIP, MAXCALIP, MEANCALIP  caliper (Feret) lengths of the pixel
 *                 squares: smallest and largest width of their convex hull,
 *                 and the mean width over all directions (hull perimeter/pi)
 *   DENSMIN/MAX/DEV  smallest, largest and standard deviation (population
 *                 form) of the intensities
 *   BRANCHLEN, DENDRITES, ENDPOINTS  on the one-pixel-wide lines of the
 *                 object as counted (thin the image first to measure the
 *                 branches of thick objects; count 8-connected): end points
 *                 are pixels with one 8-neighbour in the object; a dendrite
 *                 is the path from an end point to the first junction (a
 *                 pixel with three or more neighbours) or to another end
 *                 point; BRANCHLEN is the summed length of the dendrites
 *                 (1 and sqrt 2 steps)
 *   MARGINATION   sum of I d / dmax over sum of I, d the chamfer (3-4)
 *                 distance of a pixel to the background: 1/3 for a uniform
 *                 disk, more when the centre is brighter
 *   HETEROGENEITY fraction of pixels with |I - mean| >= 0.1 mean
 *   CLUMPINESS    fraction of those pixels left after one 3 x 3 erosion of
 *                 their mask
 *   SRANGE        the set's range number (OpxBlbSetRangeNumber)
 *   PERIMETER3    Freeman chain length of the outer outline
 * Intensity measurements are 0 until an image is attached.
 *
 * Progress record: two words, the progress callback (code, value, total,
 * text) and the operation's text.  Codes: 0 begin (text), 2 range (0,
 * total), 4 step (value; non-zero answer = cancel), 1 end.  Whole-image
 * operations that are cancelled return OPXBLB_ERR_CANCELLED and leave the
 * set as it was.
 */
#ifndef OPXBLB_H
#define OPXBLB_H

#include "corimg.h"
#include "opxaoi.h"
#include "opxcal.h"
#include "vtsys/wintypes.h"

typedef LONG OpxBlbSet;

/* Error codes (negative results). */
#define OPXBLB_ERR_BAD_SET (-1)      /* not a live set */
#define OPXBLB_ERR_BAD_ARGUMENT (-7) /* bad code, id, index or null output */
#define OPXBLB_ERR_BAD_AREA (-8)     /* no area, empty area or unsupported type */
#define OPXBLB_ERR_NO_OBJECTS (-985) /* the set holds no objects */
#define OPXBLB_ERR_NO_MEMORY (-999)
#define OPXBLB_ERR_CANCELLED (-1000)
#define OPXBLB_ERR_NO_IMAGE (-989) /* no measured image where one is needed */

/* Flag word bits. */
#define OPXBLB_FLAG_CLASS 0x00FF
#define OPXBLB_FLAG_EXCLUDED 0x2000
#define OPXBLB_FLAG_FILTERED 0x4000
#define OPXBLB_FLAG_OUT 0xFF00

#define OPXBLB_MEAS_COUNT 56

/* Measurement ids. */
enum {
    OPXBLB_M_AREA,
    OPXBLB_M_ASPECT,
    OPXBLB_M_BOX_AREA,
    OPXBLB_M_BOX_XY,
    OPXBLB_M_CENTRX,
    OPXBLB_M_CENTRY,
    OPXBLB_M_DENSITY,
    OPXBLB_M_DIRECTION,
    OPXBLB_M_HOLEAREA,
    OPXBLB_M_HOLEAREARATIO,
    OPXBLB_M_MAJORAX,
    OPXBLB_M_MINORAX,
    OPXBLB_M_MAXFERRET,
    OPXBLB_M_MINFERRET,
    OPXBLB_M_MEANFERRET,
    OPXBLB_M_MAXRADIUS,
    OPXBLB_M_MINRADIUS,
    OPXBLB_M_NUMHOLES,
    OPXBLB_M_PERIMETER,
    OPXBLB_M_RADIUSRATIO,
    OPXBLB_M_ROUNDNESS,
    OPXBLB_M_CLUSTER,
    OPXBLB_M_RED,
    OPXBLB_M_GREEN,
    OPXBLB_M_BLUE,
    OPXBLB_M_PERAREA,
    OPXBLB_M_CLASS,
    OPXBLB_M_LENGTH,
    OPXBLB_M_WIDTH,
    OPXBLB_M_PERIMETER2,
    OPXBLB_M_IOD,
    OPXBLB_M_PCONVEX,
    OPXBLB_M_PELLIPSE,
    OPXBLB_M_PRATIO,
    OPXBLB_M_AREAPOLY,
    OPXBLB_M_FRACTDIM,
    OPXBLB_M_CMASSX,
    OPXBLB_M_CMASSY,
    OPXBLB_M_SIZECOUNT,
    OPXBLB_M_BOXX,
    OPXBLB_M_BOXY,
    OPXBLB_M_MINCALIP,
    OPXBLB_M_MAXCALIP,
    OPXBLB_M_MEANCALIP,
    OPXBLB_M_DENSMIN,
    OPXBLB_M_DENSMAX,
    OPXBLB_M_DENSDEV,
    OPXBLB_M_BRANCHLEN,
    OPXBLB_M_DENDRITES,
    OPXBLB_M_ENDPOINTS,
    OPXBLB_M_MARGINATION,
    OPXBLB_M_HETEROGENEITY,
    OPXBLB_M_CLUMPINESS,
    OPXBLB_M_DENSSUM,
    OPXBLB_M_SRANGE,
    OPXBLB_M_PERIMETER3
};

/* The progress record of long operations. */
typedef int (*OpxBlbProgressFn)(int code, intptr_t value, intptr_t total, intptr_t text);
typedef struct {
    OpxBlbProgressFn callback;
    const char* text;
} OPXBLB_PROGRESS;

/* Statistics record of OpxBlbMeasStats (36 bytes). */
typedef struct {
    float min, max, range, sum, mean, stddev;
    LONG minIndex, maxIndex, count;
} OPXBLB_STATS;

/* Per-site entry of OpxBlbCountInSites (natural alignment: 8 bytes). */
typedef struct {
    WORD count;
    float area;
} OPXBLB_SITE;

/* Run callback of OpxBlbScanRuns: (first column, last column, row, user);
   a result of 0 stops the enumeration. */
typedef int (*OpxBlbRunFn)(LONG xStart, LONG xEnd, LONG row, void* user);

/* Sets. */
VT_EXPORT OpxBlbSet OpxBlbCreateSet(void);
VT_EXPORT int OpxBlbFreeSet(OpxBlbSet set);

/* OpxBlbParam (set, code, p1, p2, data); the result is 0 (or the count
 * where said) or a negative code.
 *   0   number of objects into data (WORD); result the count
 *   1   enable measurements: p1 -1: data holds 56 flags (WORD, non-zero on);
 *       p1 n > 0: data holds n ids (LONG), a single id 0 with n = 1 and
 *       data holding 0 enables only AREA
 *   2   measure nothing (only AREA and the box)
 *   4   bounding box of object p1 (LONG left, top, right, bottom, inclusive)
 *   5   indices (WORD) of the objects whose flags have no bit of p2 into
 *       data (at most 0x4000 entries); result their number
 *   9   default filter pair of id p1 into data (two floats)
 *   11  p1 0: the enabled ids (LONG) into data, result their number; p1 -1:
 *       56 WORD flags into data
 *   12  border mode: 0 keep objects touching the area's edge, 1 drop them
 *   13  one intensity range: data holds two doubles (low, high)
 *   14  minimum object area in pixels (p1)
 *   15  filter pairs: p1 -1 with data holding 56 pairs of floats; p1 = id
 *       with data one pair (p2 is accepted and ignored)
 *   20  on set 0: the library version (above 0)
 *   21  connectivity: p1 1 = 8-connected, 0 = 4-connected
 *   23  three ranges, one a channel: data holds six doubles
 *   26  p2 1000: total area of the objects, 1001: number of runs,
 *       1002: number of objects in range (result)
 * Parameters 12-14, 21 and 23 take effect at the next OpxBlbCount. */
VT_EXPORT LONG OpxBlbParam(OpxBlbSet set, int code, LONG p1, LONG p2, void* data);

/* Counts the area (clipped to its AOI shape) into the set, replacing its
   objects.  flags: 0. */
VT_EXPORT int OpxBlbCount(CORAREA area, OpxBlbSet set, LONG flags);
VT_EXPORT LONG OpxBlbObjectCount(OpxBlbSet set);
/* Measures every object on the image's current frame; progress may be null. */
VT_EXPORT int OpxBlbAttachImage(OpxBlbSet set, CORIMG image, const OPXBLB_PROGRESS* progress);
/* Applies the filter ranges of the enabled measurements: objects outside
   any get 0x4000, the others lose it. */
VT_EXPORT int OpxBlbCompute(OpxBlbSet set);
/* Called after counting and hole filling, before measuring; keeps the set
   (the objects are already final).  0 */
VT_EXPORT int OpxBlbPostCount(OpxBlbSet set);

/* OpxBlbObjectAttr (set, attribute, object, value, out):
 *   3   boxes of all objects (4 LONG each) into out; result the count
 *   4   box of the object (object -1: of the whole set) into out
 *   7   flag word of the object into out (LONG) and as the result
 *   16  flag word of the object := value
 *   30  number of objects of class value >> 16 (0 all) whose flags have no
 *       bit of value & 0xFFFF
 *   31  their indices (WORD) into out; result their number */
VT_EXPORT LONG OpxBlbObjectAttr(OpxBlbSet set, int attribute, LONG object, LONG value, void* out);

VT_EXPORT int OpxBlbMeasure(OpxBlbSet set, int id, LONG object, double* out);
VT_EXPORT int OpxBlbGetValues(OpxBlbSet set, int id, const WORD* indices, LONG count, float* out);
/* The values of measurement id of objects[0..count) as the set keeps them
   (doubles), under one look-up of the set: 0, or the code of OpxBlbMeasure;
   nothing is written when an index is out of the set. */
VT_EXPORT int OpxBlbMeasureObjects(OpxBlbSet set, int id, const LONG* objects, LONG count, double* out);
VT_EXPORT int OpxBlbMeasureList(int id, OpxBlbSet set, const WORD* indices, LONG count, float* out);
/* Per-object data of objects first..last into out (LONG each): code 0 area,
   1 flags, 2 runs, 3 outline points.  Result the number written. */
VT_EXPORT LONG OpxBlbGetObjectData(OpxBlbSet set, int code, LONG first, LONG last, LONG* out);
/* Statistics of measurement id over the in-range objects of class cls
   (0 all); result the count. */
VT_EXPORT LONG OpxBlbMeasStats(OpxBlbSet set, OPXBLB_STATS* out, int id, int cls);

/* Point lists (POINT), at most `capacity` points; result the count.
   GetOutline and GetOutlineEx give the outline; GetEllipse 64 points of the
   equivalent ellipse and the first again (65). */
VT_EXPORT LONG OpxBlbGetOutline(OpxBlbSet set, LONG object, POINT* points, LONG capacity, LONG flags);
VT_EXPORT LONG OpxBlbGetOutlineEx(OpxBlbSet set, LONG object, POINT* points, LONG capacity);
VT_EXPORT LONG OpxBlbGetEllipse(OpxBlbSet set, LONG object, POINT* points, LONG capacity);

/* Enumerates runs inside `clip` (inclusive, null = all).  selection (low
   word): 0 every object; 2 the in-range objects of class selection >> 16
   (0 all classes); any other value (0x4000) the in-range objects.
   boundary 1: only the boundary pixels (those with a 4-neighbour outside
   the object), holes' boundaries included.  Result the number of runs. */
VT_EXPORT LONG OpxBlbScanRuns(
    OpxBlbSet set, OpxBlbRunFn callback, const RECT* clip, LONG selection, LONG boundary, void* user);

/* Otsu's threshold of the area on a 0..255 scale into out. */
VT_EXPORT int OpxBlbAutoThreshold(CORAREA area, double* out, LONG flags);

VT_EXPORT int OpxBlbFillHoles(OpxBlbSet set);
/* amount n >= 0: n openings (erosion then dilation, 3 x 3) that keep each
   object's pixels inside its own; ~n (negative): convex hulls. */
VT_EXPORT int OpxBlbSmooth(OpxBlbSet set, LONG amount);
/* Splits touching objects at the saddles of their distance map: the
   watershed of the Euclidean distance from markers at its regional maxima
   (each plateau one marker), basins grown with the set's connectivity and
   one-pixel dams left out between them, so touching discs become as many
   objects as there are discs. */
VT_EXPORT int OpxBlbAutoSplit(OpxBlbSet set, const OPXBLB_PROGRESS* progress);
/* Cuts along the polyline of `count` points (one pixel wide, 8-connected
   lines); objects cut in pieces become several objects. */
VT_EXPORT int OpxBlbSplitByLines(OpxBlbSet set, const POINT* points, LONG count, LONG flags);
/* Adds the polygon (count points) or, with count 0xFFFF, the AOI shape
   `points` (an AOISHAPE) as one object. */
VT_EXPORT int OpxBlbAddPolygon(OpxBlbSet set, const void* points, LONG count);
/* Appends the source's objects to the target; result the target's count. */
VT_EXPORT LONG OpxBlbMergeSets(OpxBlbSet target, OpxBlbSet source);
/* Removes the objects with any bit of 0xFF00; the rest are renumbered. */
VT_EXPORT int OpxBlbPurge(OpxBlbSet set, LONG reserved1, LONG reserved2);
VT_EXPORT LONG OpxBlbHitTest(OpxBlbSet set, LONG x, LONG y);
VT_EXPORT LONG OpxBlbObjectAtPoint(OpxBlbSet set, LONG x, LONG y);
VT_EXPORT int OpxBlbSetRangeNumber(OpxBlbSet set, LONG range);
/* A new 8-bit grey image the size of `rect` (image coordinates, inclusive;
   null = the counted area) holding 255 on the pixels of the objects whose
   flags have no bit of `mask`, 0 elsewhere; -1 on failure. */
VT_EXPORT CORIMG OpxBlbCountFlagged(OpxBlbSet set, LONG mask, const RECT* rect);
/* OpxBlbSetStat (set, code, p, out): 0 measured (0 when the set was
   measured); 7 direction of object p in degrees (double); 10 equivalent
   ellipses available.  0 = present. */
VT_EXPORT int OpxBlbSetStat(OpxBlbSet set, int code, LONG p, void* out);
/* direction 1: pixel units to the calibration's units; 0: back.  Lengths
   scale by the pixel size (x axis), areas by both pixel sizes, positions
   move by the origin; other measurements are returned unchanged. */
VT_EXPORT double OpxBlbConvertValue(int id, OPXCAL calibration, double value, int direction);
/* Estimates clumps: the typical size is the median area of the in-range
   objects (or *size when it is above 0); an object of area >= 1.5 x size is
   a cluster of round(area / size) objects and gets class 1, the others
   class 2.  Result the estimated total. */
VT_EXPORT LONG OpxBlbClusterEstimate(OpxBlbSet set, WORD* clusters, WORD* objectsInClusters, double* size);
/* For every object of `sites`, the in-range objects of `set` whose centroid
   lies in it and the site's area; the rest goes to `background`. */
VT_EXPORT int OpxBlbCountInSites(OpxBlbSet set, OpxBlbSet sites, OPXBLB_SITE* perSite, OPXBLB_SITE* background);

/* Threads that counting and measuring use (the caller included); 0 returns
   to the default (the processor count, at most 8, or VISTREL_THREADS).
   The count is that of the worker pool all image libraries share, so it
   applies to their operations too.  Results are the same whatever the
   count. */
VT_EXPORT void OpxBlbSetThreads(int threads);

#endif /* OPXBLB_H */
