/*
 * The change stamp of a frame: a number that stays the same while the
 * frame's samples do, so that a reader that keeps something made from them
 * (a histogram) knows when to make it again.  A frame takes a stamp no
 * frame held before when it is made, when an area that may write it opens
 * or closes, and when an undo state is restored into it.
 */
#ifndef CORIMG_CHANGES_H
#define CORIMG_CHANGES_H

#include "corimg.h"

#include <stdint.h>

/* The stamp of frame `frame` of the image (-1: its current frame) in
   *stamp.  COR_ERR_BAD_IMAGE for a bad image, COR_ERR_BAD_PARAMETER for a
   bad frame or a null `stamp`, and COR_ERR_BAD_OPERATION while an area that
   may write the frame is open (its samples may change at any time). */
VT_EXPORT int CorImgChangeStamp(CORIMG image, int frame, uint64_t* stamp);

#endif /* CORIMG_CHANGES_H */
