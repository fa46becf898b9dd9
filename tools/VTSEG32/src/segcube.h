// The colour cube: colours of the image picked into cells of a cube of
// divisions^3 cells (one 16-bit word a cell, bit k = class k), grown or
// shrunk, undone, and the image classified by it.
#ifndef VTSEG32_SEGCUBE_H
#define VTSEG32_SEGCUBE_H

#include "seg.h"

namespace seg {

// The record's cube made for `divisions` per axis (kept when it is made
// for them already, else zero-filled); the library's division count
// becomes `divisions` and the cubes of other records made at another
// count are freed (every cube is read at the library's count).  Null
// without memory or for a count outside 1..64.
uint16_t* MakeCube(CSegProp& prop, int divisions);
// The cube for the division count the record's sensitivity selects; the
// count, or 0 without memory or for a sensitivity outside 1..5.
int PrepareCube(CSegProp& prop);
// Undo of the current class's bit: three states pushed before each pick
// and popped by the page's undo.
void PushCubeHistory(CSegProp& prop);
void PopCubeHistory(CSegProp& prop);

// Adds or removes (pickMode) the colours of the active image's area of
// interest for the current class; 0 when done, 1 when the image is not a
// colour image or has no area of interest, -999 without memory.
int SelectCubeFromAoi(CSegProp& prop);
// The same for the square of cursorSize pixels centred on image point
// (x, y), with an undo step pushed first; 1 when the pick changed the
// current class's cells, 0 when it changed nothing (no undo step then) or
// could not be done.
int PickCubeColor(CSegProp& prop, int x, int y);
// n >= 1 clears bit n - 1 in every cell; n < 1 sets every byte to `fill`;
// 0 without a cube, else 1.
int ClearCubeClass(uint16_t* cube, int n, int fill);
// Classifies the active image into the frames of `mask` (8-bit): its
// current frame only, or its frame range.
void ApplyCube(CSegProp& prop, CORIMG mask, bool currentFrameOnly);
// Classifies one frame: into an 8-bit mask by previewRange (0 current
// class, 1 any class: 255 or 0; 3 labels (k + 1) x 2), or into a 24-bit
// copy of the colours painted by previewMode.  `divisions` is the cube's
// division count per axis (the library's, tool().cubeDivisionCount; 0
// takes it), not a level divisor.  0, -985 without cube or areas or at
// another division count than the library's, -999 without memory.  Deep
// colours take the cells of their own values.
int ClassifyCube(CSegProp& prop, CORAREA source, CORAREA output, const RECT& rect, int divisions);

} // namespace seg

#endif // VTSEG32_SEGCUBE_H
