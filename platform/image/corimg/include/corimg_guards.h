// Owners of an open area and of a new image for code that works on images
// through the C interface: whatever path a function leaves by, the area is
// closed and an image not yet handed out is freed.
#pragma once

#include "corimg.h"

namespace corimg {

struct AreaGuard {
    CORAREA area = nullptr;
    ~AreaGuard()
    {
        if (area)
            CorImgCloseArea(area);
    }
};

struct ImageGuard {
    CORIMG image = -1;
    ~ImageGuard()
    {
        if (image >= 0)
            CorImgFree(image);
    }
    // Hands the image to the caller: the guard no longer frees it.
    CORIMG release()
    {
        CORIMG i = image;
        image = -1;
        return i;
    }
};

} // namespace corimg
