// Who holds shapes besides their creators: images (their active area of
// interest) and open areas (their mask).
#ifndef OPXAOI_HOLDERS_H
#define OPXAOI_HOLDERS_H

#include "opxaoi.h"

namespace opxaoi {

// The image's active shape, 0 when it has none.  An entry whose image was
// freed (or whose handle now names another image) is dropped on the way.
AOISHAPE activeShape(CORIMG image);

void sweepImages();

// Lets go of the holds of images and areas that no longer exist.
void sweepStaleHolders();

} // namespace opxaoi

#endif
