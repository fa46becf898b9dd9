/*
 * The span of a frame's samples, its lowest and highest, as the maker that
 * has just written every sample of it found them on the way, so that
 * fitting the display range to the frame (COR_CTL_FIT_DISPLAY_RANGE) takes
 * them instead of reading the frame again; and the kernel that fitting
 * scans a frame with, for such a maker.
 *
 * A frame forgets its span when an area that may write it opens or an undo
 * state is restored into it.  Only frames of 8-bit or 16-bit integer
 * samples (every type but IMC_BILEVEL and IMC_FLOAT) keep one.
 */
#ifndef CORIMG_SPAN_H
#define CORIMG_SPAN_H

#include "corimg.h"

#include <stddef.h>

/* Frame `frame` of the image holds samples from `low` to `high` (each
   channel's samples alike, as they are stored).  Refused (COR_ERR_BAD_TYPE)
   for a bilevel or floating-point image, COR_ERR_BAD_PARAMETER for a bad
   frame, a span past the samples' range or low above high, and
   COR_ERR_BAD_OPERATION while an area that may write the frame is open. */
VT_EXPORT int CorImgSetFrameSpan(CORIMG image, int frame, DWORD low, DWORD high);

/* Widens *low and *high to the `count` samples at `samples`, each of
   `sampleBytes` bytes (1, or 2 in the host's order); other sizes are left
   alone. */
VT_EXPORT void CorImgSampleSpan(const void* samples, size_t count, int sampleBytes, DWORD* low, DWORD* high);

/* Copies `bytes` bytes from src to dst (which must not overlap) and widens
   *low and *high to the bytes / sampleBytes samples copied, as
   CorImgSampleSpan does (no span for other sizes, or when low or high is
   null).  Most of a long copy is stored past the processor's cache, so that
   filling fresh memory costs no read of it; the stores are complete when
   it returns.  The samples are read once, for the copy and the span. */
VT_EXPORT void CorImgCopySampleSpan(void* dst, const void* src, size_t bytes, int sampleBytes, DWORD* low, DWORD* high);

#endif /* CORIMG_SPAN_H */
