/*
 * The calibration value library OPXCAL32: spatial and intensity calibration
 * objects, their values, and their attachment to images of the image core.
 *
 * A calibration is a non-zero 32-bit id carried in the pointer-sized OPXCAL
 * (vtHandleFromId / vtHandleId); 0 means none.  Spatial and intensity
 * calibrations share one id space, so an id of the wrong kind is refused.
 *
 * Attaching does not hand the calibration to the image: whoever created it
 * frees it, and one calibration may be attached to several images.  The
 * image keeps the id in a tagged block (OPXCAL_TAG_SPATIAL,
 * OPXCAL_TAG_INTENSITY: 4 bytes, the id).  Ids are valid only inside this
 * process, so these tags are never written to a file; an attached id whose
 * calibration was freed reads back as 0.
 *
 * Results: 0 on success, a negative OPXCAL_ERR_ code on failure.
 */
#ifndef OPXCAL_H
#define OPXCAL_H

#include "corimg.h"
#include "vtsys/wintypes.h"

typedef struct OPXCAL__* OPXCAL;

/* Tags of the image core that hold the id of the attached calibration. */
#define OPXCAL_TAG_SPATIAL (-950)
#define OPXCAL_TAG_INTENSITY (-948)

/* Error codes. */
#define OPXCAL_ERR_BAD_HANDLE (-1)   /* not a live calibration of this kind */
#define OPXCAL_ERR_BAD_CODE (-2)     /* unknown attribute code */
#define OPXCAL_ERR_BAD_ARGUMENT (-3) /* null data, bad axis, value out of range */
#define OPXCAL_ERR_NO_MEMORY (-4)
#define OPXCAL_ERR_BAD_IMAGE (-5) /* the core refused the image */

/* Texts (names, unit names) hold at most 127 characters and a terminator;
   a read writes into a buffer of OPXCAL_TEXT_SIZE bytes, a longer text
   written is cut (never inside a UTF-8 character). */
#define OPXCAL_TEXT_SIZE 128

/* ---- Spatial calibrations ----------------------------------------------
 * OpxCalSpatialAttr (calibration, code, axis 0 x / 1 y, 0, data): even
 * codes read into `data`, odd codes write from it.
 *   0/1   name (text)                 2/3   unit name (text)
 *   4/5   pixels per unit (double)    6/7   calibrated size of one pixel
 *   8/9   origin in pixels (double)   10/11 angle offset in degrees (double)
 * 4 and 6 are reciprocals of each other: writing either changes both; the
 * value written must be positive and finite.  Names and angle belong to the
 * calibration, not to an axis.  A new calibration is named "", measures in
 * "pixels" at 1 pixel per unit, with origin 0 and angle 0. */
#define OPXCAL_SP_NAME 0
#define OPXCAL_SP_SET_NAME 1
#define OPXCAL_SP_UNIT 2
#define OPXCAL_SP_SET_UNIT 3
#define OPXCAL_SP_PIXELS_PER_UNIT 4
#define OPXCAL_SP_SET_PIXELS_PER_UNIT 5
#define OPXCAL_SP_PIXEL_SIZE 6
#define OPXCAL_SP_SET_PIXEL_SIZE 7
#define OPXCAL_SP_ORIGIN 8
#define OPXCAL_SP_SET_ORIGIN 9
#define OPXCAL_SP_ANGLE 10
#define OPXCAL_SP_SET_ANGLE 11

VT_EXPORT OPXCAL OpxCalCreateSpatial(void);
VT_EXPORT int OpxCalFreeSpatial(OPXCAL calibration);
VT_EXPORT int OpxCalSpatialAttr(OPXCAL calibration, int code, int axis, LONG reserved, void* data);
VT_EXPORT OPXCAL OpxCalGetSpatial(CORIMG image);
/* Attaches (replacing any other) or, with 0, detaches. */
VT_EXPORT int OpxCalSetSpatial(CORIMG image, OPXCAL calibration);
/* Pixel positions (x, y pairs of LONG) to calibrated positions (pairs of
   double): (p - origin) / pixels per unit on each axis. */
VT_EXPORT int OpxCalToCalibrated(OPXCAL calibration, const LONG* points, LONG count, double* out);

/* ---- Intensity calibrations --------------------------------------------
 * OpxCalIntensityAttr (calibration, code, p1, p2, data).  Integer values
 * read are 16-bit (SHORT) in `data`; integer values set come in p1.
 *   0/1   name (text)                     25/26 unit name (text)
 *   2/3   type: 0 free-form curve, 1 standard optical density,
 *         2 response table
 *   4/5   input range low (double)        6/7   input range high (double)
 *   9     number of curve points
 *   10/11 curve points: (input, output) double pairs; set: p1 = count
 *   12    one coordinate (p1 0 input / 1 output) of point p2 (double)
 *   14/15 black level (double)            16/17 incident level (double)
 *   18    output range low, 19 high (doubles, computed)
 *   20/21 number of samples of the table (set: p1)
 *   22/27 the table of sample values (doubles; set: p1 = count); 22
 *         writes exactly the number of samples (20): the curve sampled
 *         evenly over the input range, a response table of that length
 *         as it is
 *   23/24 fit mode (set: p1 / get)
 *   28/29 image class (image type code; set: p1)
 *   30/31 flags (set: p1): 1 monotonic, 2 always positive
 * p2 of the set codes is accepted and ignored.  A new calibration is a
 * free-form curve named "" in "Gray Level" over the input range 0..255
 * with no points (identity), 256 samples, black 0, incident 255. */
#define OPXCAL_IN_NAME 0
#define OPXCAL_IN_SET_NAME 1
#define OPXCAL_IN_TYPE 2
#define OPXCAL_IN_SET_TYPE 3
#define OPXCAL_IN_LOW 4
#define OPXCAL_IN_SET_LOW 5
#define OPXCAL_IN_HIGH 6
#define OPXCAL_IN_SET_HIGH 7
#define OPXCAL_IN_POINT_COUNT 9
#define OPXCAL_IN_POINTS 10
#define OPXCAL_IN_SET_POINTS 11
#define OPXCAL_IN_POINT 12
#define OPXCAL_IN_BLACK 14
#define OPXCAL_IN_SET_BLACK 15
#define OPXCAL_IN_INCIDENT 16
#define OPXCAL_IN_SET_INCIDENT 17
#define OPXCAL_IN_OUT_LOW 18
#define OPXCAL_IN_OUT_HIGH 19
#define OPXCAL_IN_SAMPLE_COUNT 20
#define OPXCAL_IN_SET_SAMPLE_COUNT 21
#define OPXCAL_IN_TABLE 22
#define OPXCAL_IN_SET_FIT 23
#define OPXCAL_IN_FIT 24
#define OPXCAL_IN_UNIT 25
#define OPXCAL_IN_SET_UNIT 26
#define OPXCAL_IN_SET_TABLE 27
#define OPXCAL_IN_CLASS 28
#define OPXCAL_IN_SET_CLASS 29
#define OPXCAL_IN_FLAGS 30
#define OPXCAL_IN_SET_FLAGS 31

/* Kinds of OpxCalConvert. */
#define OPXCAL_CONVERT_DOUBLES 99 /* count doubles in, count doubles out */
#define OPXCAL_CONVERT_ROW                                                                                             \
    0x1000 /* + image type: a row of count pixels in,
                                       32-bit floats out (3 per colour pixel) */

VT_EXPORT OPXCAL OpxCalCreateIntensity(void);
VT_EXPORT int OpxCalFreeIntensity(OPXCAL calibration);
VT_EXPORT int OpxCalIntensityAttr(OPXCAL calibration, int code, LONG p1, LONG p2, void* data);
VT_EXPORT OPXCAL OpxCalGetIntensity(CORIMG image);
VT_EXPORT int OpxCalSetIntensity(CORIMG image, OPXCAL calibration);
VT_EXPORT int OpxCalConvert(OPXCAL calibration, int kind, const void* in, LONG count, void* out);

#ifdef __cplusplus
#include <string>

/* A text of a spatial calibration (OPXCAL_SP_NAME, OPXCAL_SP_UNIT); "" when
   it cannot be read. */
inline std::string OpxCalSpatialText(OPXCAL calibration, int code)
{
    char text[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(calibration, code, 0, 0, text);
    text[sizeof text - 1] = '\0';
    return text;
}

/* A value of a spatial calibration on `axis`; 0 when it cannot be read. */
inline double OpxCalSpatialValue(OPXCAL calibration, int code, int axis)
{
    double v = 0;
    OpxCalSpatialAttr(calibration, code, axis, 0, &v);
    return v;
}
#endif

#endif /* OPXCAL_H */
