/*
 * Colours on the byte hue circle: hue 0..251 in six sextants of 42 steps
 * (red 0, yellow 42, green 84, cyan 126, blue 168, magenta 210), saturation
 * and value 0..255, and hue 255 for a colour without hue (a grey).  Used by
 * the pseudo-colour spreads.  (The colour editor shows hue in degrees and
 * saturation and value in percent, with a conversion of its own.)
 */
#ifndef VTUTIL_HUECIRCLE_H
#define VTUTIL_HUECIRCLE_H

#include "vtsys/windows.h"

/* The hue steps of the whole circle, of one sextant, and the hue of a grey. */
#define HUE_CIRCLE_STEPS 252
#define HUE_SEXTANT_STEPS 42
#define HUE_NONE 255

/* `count` byte triples (red, green, blue) of `in` into (hue, saturation,
   value) triples of `out`; `in` and `out` may be the same. */
VT_EXPORT void RgbToHsv(BYTE* out, const BYTE* in, int count);
/* `count` byte triples (hue, saturation, value) of `in` into (red, green,
   blue) of `out`; a saturation of 0 or a hue above 252 gives grey. */
VT_EXPORT void HsvToRgb(BYTE* out, const BYTE* in, int count);

#endif /* VTUTIL_HUECIRCLE_H */
