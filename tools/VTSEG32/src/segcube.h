// The colour cube: colours of the image picked into cells of a cube of
// divisions^3 cells (one 16-bit word a cell, bit k = class k), grown or
// shrunk, undone, and the image classified by it.
#ifndef VTSEG32_SEGCUBE_H
#define VTSEG32_SEGCUBE_H

#include "seg.h"

namespace seg {

// Adds or removes (pickMode) the colours of the active image's area of
// interest for the current class; 0 when done, 1 when the image is not a
// colour image or has no area of interest, -999 without memory.
int SelectCubeFromAoi(CSegProp& prop);
// The same for the square of cursorSize pixels centred on image point
// (x, y); 1 when done, 0 otherwise.
int PickCubeColor(CSegProp& prop, int x, int y);
// n >= 1 clears bit n - 1 in every cell; n < 1 sets every byte to `fill`;
// 0 without a cube, else 1.
int ClearCubeClass(uint16_t* cube, int n, int fill);
// Classifies the active image into the frames of `mask` (8-bit): its
// current frame only, or its frame range.
void ApplyCube(CSegProp& prop, CORIMG mask, bool currentFrameOnly);
// Classifies one frame; 0, -985 without cube or areas, -999 without memory.
int ClassifyCube(CSegProp& prop, CORAREA source, CORAREA output, const RECT& rect, int divisor);

} // namespace seg

#endif // VTSEG32_SEGCUBE_H
