// The tagged data segmentation keeps on an image: the active mask (a label
// image, or the painted copy of a colour preview), the image the window
// shows in place of the image, and the display table of grey previews.
// Every operation takes the active image for a negative image argument.
#ifndef VTSEG32_SEGTAGS_H
#define VTSEG32_SEGTAGS_H

#include "seg.h"

#include <cstdint>

namespace seg {

// The active mask of `image` (-1 when absent); `image` becomes the image used.
CORIMG GetActiveMask(CORIMG& image);
// Stops showing a preview, frees the previous active mask and keeps `mask`.
void AttachActiveMask(CORIMG mask, CORIMG image);
// Frees the active mask and removes it and the shown image; 1 when there was one.
int DropActiveMask(CORIMG image);
// The active image shows its active mask in its place (nothing when none).
void ShowActiveMask();
// The active image shows its own pixels again; HideImagePreview for a given image.
void HideActiveMask();
void HideImagePreview(CORIMG image);
// The 768-byte display table of `image`, null when none; `image` becomes the image used.
uint8_t* GetDisplayPalette(CORIMG& image);
// Attaches `table` (a CorImgAlloc block the image's record owns from now
// on; a different table attached before is freed), or removes the tag for
// null; 1 on success.
int SetDisplayPalette(uint8_t* table, CORIMG image);
// The active image's active mask; without one a new image of its size and
// `type`, every byte 0, attached as the active mask; -1 when none can be had.
CORIMG GetOrMakeMaskImage(int type);

// The record attached to `image`, null when none.
CSegProp* AttachedProp(CORIMG image);
// Attaches `prop` as the record of `image` (null removes the tag).
void AttachProp(CORIMG image, CSegProp* prop);

} // namespace seg

#endif // VTSEG32_SEGTAGS_H
