// The pseudo-colour display table an image carries: 768 bytes (red, green
// and blue tables of 256, indexed by display level) kept by the core image
// under its tag COR_TAG_LUT_PTR, which holds the table's address.  The
// image owns the table (CorImgAlloc memory): it frees it when the table is
// replaced or removed and when the image goes.  The image display draws
// grey images through it in place of the grey ramp.
#ifndef VTLUT32_PCTABLE_H
#define VTLUT32_PCTABLE_H

#include "corimg.h"
#include "vtsys/wintypes.h"

#include <cstdint>

namespace vtlut {

constexpr int kPseudoTableBytes = 768;

// The table attached to `image`, or null (none, or no such image).
uint8_t* ImagePseudoTable(CORIMG image);
// The table of the active image of `app`, or null; `image`, when given,
// receives the active image (-1 when there is none).
uint8_t* GetImagePseudoTable(HWND app, CORIMG* image = nullptr);

// A new zero-filled table from the core's memory (null without memory),
// for SetImagePseudoTable; a copy of `from` when given.
uint8_t* NewPseudoTable(const uint8_t* from = nullptr);

// Attaches `table` (from NewPseudoTable, or the one already attached) to
// `image` (-1: the active image), or removes the image's table when
// `table` is null or `divisions` is 0; a table attached before that is not
// the new one is released, and so is `table` when it cannot be attached.
// Then the active image window is invalidated.  Whether it was done.
bool SetImagePseudoTable(HWND app, uint8_t* table, CORIMG image, int divisions);

} // namespace vtlut

#endif // VTLUT32_PCTABLE_H
