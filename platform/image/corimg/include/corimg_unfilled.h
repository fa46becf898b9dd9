/*
 * Images whose maker writes every pixel before anyone else sees them: a
 * conversion, a turn or another operation that fills a whole new image.
 * Such an image is not zero-filled first (a 4096 x 4096 frame would
 * otherwise be written twice), so until its maker has written it, its
 * frames hold whatever the memory held before.
 *
 * The maker must write every byte of every frame (for IMC_BILEVEL the
 * unused bits at the end of each row too) before it hands the handle out,
 * and free the image on every path that leaves early (a failure, a
 * cancel): corimg::ImageOwner does.  Nothing lists images, so no one else
 * reaches the handle meanwhile.
 */
#ifndef CORIMG_UNFILLED_H
#define CORIMG_UNFILLED_H

#include "corimg.h"

/* As CorImgCreateEx, without the zero-fill. */
VT_EXPORT CORIMG CorImgCreateUnfilled(int width, int height, int frames, int type);

/* For tests: with a byte 0..255, every frame made by CorImgCreateUnfilled is
   first filled with it, as stale memory would be, so that a test can see any
   byte its maker left unwritten; -1 (the default) turns it off. */
VT_EXPORT void CorImgSetUnfilledPattern(int byte);

#endif /* CORIMG_UNFILLED_H */
