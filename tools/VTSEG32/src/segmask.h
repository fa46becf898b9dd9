// Masks made from the classes: a two-valued mask as a new image, the same
// mask written into the image, or a colour image painted like the preview.
#ifndef VTSEG32_SEGMASK_H
#define VTSEG32_SEGMASK_H

#include "seg.h"

namespace seg {

// The mask of maskType (or a colour image with `colour`) for the active
// image: 1 when made, 0 when nothing could be done; the colour cube page
// answers its pass's result (0 made, -985 no image, -987 not a colour
// image, -999 memory).  `mode` 101 makes the cube pass build the active
// mask; the class argument is not used.
int CreateSegMask(CSegProp& prop, int mode, int classArgument, int colour);
// Paints a colour copy of a grey image by previewMode; 1 on success.
int PaintGreyColour(CSegProp& prop, CORIMG copy);
// The colour cube pass (RGB, RGB36, RGB48 with the colour cube page);
// with `mode` 101 it leaves an 8-bit label image as the active mask of the
// current frame.  0 made, -985 no image, -987 not a colour image, -999 memory.
int CubeMaskPass(CSegProp& prop, int mode, int colour, CORIMG copy);

} // namespace seg

#endif // VTSEG32_SEGMASK_H
