/*
 * The enhancement library CORENH32: histogram equalisation, the display
 * look-up table burnt into pixels, despeckling and copying between areas.
 *
 * The display look-up table of an image is what the screen shows for each
 * pixel value: the image core's display table (attribute 53: the display
 * range of deep images spread over 0..255, the identity for 8-bit images)
 * followed by the response of the channel's display record (attribute 30):
 *     x = table[v] / 255
 *     x = x ^ (1 / gamma)                  gamma = CorImgIndexToGamma / 10000
 *     x = 0.5 + (x - 0.5) * tan(contrast)  contrast in degrees, 45 neutral
 *     x = x + (brightness - 50) / 50       brightness in percent, 50 neutral
 * clamped to 0..1 and scaled to the type's top value (8-bit: 255).
 *
 * CorEnhApplyLut writes that mapping into the pixels and leaves the display
 * as it is.  CorEnhResetLut makes the pixels what the display shows and the
 * display neutral: when the current mapping was not yet written into the
 * pixels by CorEnhApplyLut, it writes it; then it resets the display table,
 * display range and display records to neutral.  So "ApplyLut, ResetLut"
 * and "ResetLut" alone both leave the pixels mapped once.
 *
 * Results: 0 or an image core error code (COR_ERR_*).  Areas clipped to an
 * area of interest change only where they cover.
 */
#ifndef CORENH_H
#define CORENH_H

#include "corimg.h"

/* Equalisation modes: the shape the value histogram is given. */
#define EQ_BESTFIT 0     /* linear stretch of the 0.5 % .. 99.5 % span to the range */
#define EQ_LINEAR 1      /* flat histogram */
#define EQ_BELL 2        /* Gaussian around the middle (sigma a sixth of the range) */
#define EQ_LOGARITHMIC 3 /* more levels for the dark values */
#define EQ_EXPONENTIAL 4 /* more levels for the bright values */

/* Equalises the area by mode.  Colour areas share one mapping over all
   channels (hues stay); floating-point areas are spread over their
   intensity range (attribute 42).  Bilevel and palette areas: COR_ERR_BAD_TYPE. */
VT_EXPORT int CorEnhEqualize(CORAREA area, int mode);
/* The display look-up table into the pixels (8, 12 and 16-bit grey and
   colour; other types COR_ERR_BAD_TYPE).  `reserved` 0. */
VT_EXPORT int CorEnhApplyLut(CORAREA area, int reserved);
VT_EXPORT int CorEnhResetLut(CORAREA area, int reserved);
/* Copies the source's pixels into the target over the size both share,
   from their top-left corners; the types must match. */
VT_EXPORT int CorEnhCombine(CORAREA target, CORAREA source, int reserved1, int reserved2);
/* Despeckle: a pixel that differs from the median of its size x size
   neighbourhood by more than (100 - strength) / 2 percent of the range
   takes the median (strength 100: a plain median).  size 3..31, strength
   1..100.  `progress` as for the filter library. */
VT_EXPORT int CorEnhDespeckle(CORAREA area, int size, int strength, void* progress);

#endif /* CORENH_H */
