// Owners of an open area and of a new image for code that works on images
// through the C interface: whatever path a function leaves by, the area is
// closed and an image not yet handed out is freed, exactly once (owners
// move, they are never copied).
#pragma once

#include "corimg.h"
#include "vtimg/owner.h"

namespace corimg {

using CloseArea = vtimg::CloseNonNull<CORAREA, CorImgCloseArea>;

struct FreeImage {
    static constexpr CORIMG none = -1;
    static bool valid(CORIMG image) { return image >= 0; }
    static void close(CORIMG image) { CorImgFree(image); }
};

using AreaOwner = vtimg::Owner<CORAREA, CloseArea>;
// An image not yet handed out (handles are 0 and above; an error code held
// is no image).
using ImageOwner = vtimg::Owner<CORIMG, FreeImage>;

} // namespace corimg
