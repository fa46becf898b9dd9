// The segmentation tool VTSEG32 as the Count/Size tool reaches it: loaded
// by its module name, its exports CSegCreateProp and CSegGetProp, and the
// image's active mask (tagged data -922) that CSegGetActiveMask answers
// while it is there.
#ifndef VTBLOB32_SEGMODULE_H
#define VTBLOB32_SEGMODULE_H

#include "corimg.h"
#include "vtproto/segprop.h"

#include <vtsys/winbase.h>

namespace segmodule {

using PropFn = CSegProp*(WINAPI*)(CORIMG image);

// The module, loaded (null when it cannot be); FreeLibrary it afterwards.
inline HMODULE load()
{
    return LoadLibrary("VTSEG32");
}

// The image's record, made (an existing one replaced) or found.
inline CSegProp* create(HMODULE module, CORIMG image)
{
    auto f = module ? reinterpret_cast<PropFn>(GetProcAddress(module, "CSegCreateProp")) : nullptr;
    return f ? f(image) : nullptr;
}

inline CSegProp* get(HMODULE module, CORIMG image)
{
    auto f = module ? reinterpret_cast<PropFn>(GetProcAddress(module, "CSegGetProp")) : nullptr;
    return f ? f(image) : nullptr;
}

// A label image of the test's as the image's active mask (the test keeps
// it: clearActiveMask before freeing it).
inline void setActiveMask(CORIMG image, CORIMG mask)
{
    CorImgSetLocalData(image, &mask, sizeof mask, SEG_TAG_ACTIVE_MASK, -1);
}

inline void clearActiveMask(CORIMG image)
{
    CorImgDeleteData(image, SEG_TAG_ACTIVE_MASK);
}

} // namespace segmodule

#endif // VTBLOB32_SEGMODULE_H
