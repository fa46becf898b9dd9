// Tagged data of a core image read back whole, for tags whose size is fixed
// (numbers, small records, addresses kept as process-local data).
#ifndef VTWIN32_IMAGETAG_H
#define VTWIN32_IMAGETAG_H

#include "corimg.h"

// True when the tag is there with exactly `wanted` bytes and was copied.
template<typename T> bool ReadImageTag(int image, LONG tag, T* out, LONG wanted = sizeof(T))
{
    LONG size = 0;
    if (image < 0 || CorImgGetDataSize(image, tag, &size) != 0 || size != wanted)
        return false;
    return CorImgGetData(image, tag, out) == 0;
}

// The address held by a tag, or null when it is absent.
template<typename T> T* ReadPointerTag(int image, LONG tag)
{
    void* address = nullptr;
    return ReadImageTag(image, tag, &address) ? static_cast<T*>(address) : nullptr;
}

#endif
