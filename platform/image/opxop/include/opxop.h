/*
 * The image operation library OPXOP32: operations that combine two areas of
 * the image core.  Results are 0 on success or an image core error code.
 */
#ifndef OPXOP_H
#define OPXOP_H

#include "corimg.h"

/* Operation codes of OpxOpImage. */
#define OPX_OP_COPY 6 /* the source's pixels into the target */

/* target (read-write area), source area, operation, progress (may be null).
   Copy needs areas of the same image type and copies the rectangle both
   areas share from their top-left corners (the smaller width and height);
   other operations answer COR_ERR_UNSUPPORTED. */
VT_EXPORT int OpxOpImage(CORAREA target, CORAREA source, int operation, void* progress);

#endif /* OPXOP_H */
