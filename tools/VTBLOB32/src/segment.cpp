// The segmentation tool and the data collector, reached by module name when
// they are installed: without the segmentation tool no image has a
// segmentation property (counting takes the tool's own ranges), without the
// data collector nobody is told.
#include "blob.h"

#include "vtmcall32_commands.h"

#include <vtsys/winbase.h>

namespace blob {

namespace {

template<typename F> F entryOf(const char* module, const char* name)
{
    HMODULE m = GetModuleHandle(module);
    if (!m)
        m = LoadLibrary(module);
    return m ? reinterpret_cast<F>(GetProcAddress(m, name)) : nullptr;
}

using GetProp = void*(WINAPI*)(CORIMG);
using ActiveMask = CORIMG(WINAPI*)(CORIMG);
using CollectUpdate = LONG(WINAPI*)(LPCSTR, LONG, LONG);

} // namespace

bool segmentationInstalled()
{
    return entryOf<GetProp>("VTSEG32", "CSegGetProp") != nullptr;
}

SegProperty* segGetProp(CORIMG image)
{
    if (image < 0)
        return nullptr;
    auto f = entryOf<GetProp>("VTSEG32", "CSegGetProp");
    return f ? static_cast<SegProperty*>(f(image)) : nullptr;
}

SegProperty* segCreateProp(CORIMG image)
{
    if (image < 0)
        return nullptr;
    auto f = entryOf<GetProp>("VTSEG32", "CSegCreateProp");
    return f ? static_cast<SegProperty*>(f(image)) : nullptr;
}

CORIMG segActiveMask(CORIMG image)
{
    if (image < 0)
        return -1;
    auto f = entryOf<ActiveMask>("VTSEG32", "CSegGetActiveMask");
    if (!f)
        return -1;
    const CORIMG mask = f(image);
    return mask > 0 ? mask : -1;
}

bool segShow(int mode)
{
    if (!segmentationInstalled())
        return false;
    return VtSegShow(mode) >= 0;
}

void dataCollectUpdate(const char* source)
{
    if (auto f = entryOf<CollectUpdate>("VTDATA32", "DataCollectUpdate"))
        f(source, 0, 0);
}

} // namespace blob
