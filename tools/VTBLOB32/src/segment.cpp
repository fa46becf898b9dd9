// The segmentation tool and the data collector, reached by module name when
// they are installed: without the segmentation tool no image has a
// segmentation property (counting takes the tool's own ranges), without the
// data collector nobody is told.
#include "blob.h"

#include "vtmcall32_commands.h"

#include <vtsys/winbase.h>

#include <algorithm>
#include <cstring>

namespace blob {

namespace {

template<typename F> F entryOf(const char* module, const char* name)
{
    HMODULE m = GetModuleHandle(module);
    if (!m)
        m = LoadLibrary(module);
    return m ? reinterpret_cast<F>(GetProcAddress(m, name)) : nullptr;
}

using GetProp = CSegProp*(WINAPI*)(CORIMG);
using ActiveMask = CORIMG(WINAPI*)(CORIMG);
using CollectUpdate = LONG(WINAPI*)(LPCSTR, LONG, LONG);

} // namespace

bool segmentationInstalled()
{
    return entryOf<GetProp>("VTSEG32", "CSegGetProp") != nullptr;
}

CSegProp* segGetProp(CORIMG image)
{
    if (image < 0)
        return nullptr;
    auto f = entryOf<GetProp>("VTSEG32", "CSegGetProp");
    return f ? f(image) : nullptr;
}

CSegProp* segCreateProp(CORIMG image)
{
    if (image < 0)
        return nullptr;
    auto f = entryOf<GetProp>("VTSEG32", "CSegCreateProp");
    return f ? f(image) : nullptr;
}

void rangesFromSegmentation(const CSegProp& prop, CountState& record)
{
    // The record belongs to another module: its count is bounded here.
    record.rangeCount = std::clamp<LONG>(prop.classCount, 1, kRanges);
    for (int i = 0; i < kRanges; ++i) {
        const CSegClass& c = prop.classes[i];
        RangeRecord& r = record.ranges[i];
        std::memcpy(r.low, c.low, sizeof r.low);
        std::memcpy(r.high, c.high, sizeof r.high);
        std::memset(r.name, 0, sizeof r.name);
        std::memcpy(r.name, c.name, strnlen(c.name, sizeof c.name - 1));
        r.flag = c.defined;
        r.colour[0] = c.blue;
        r.colour[1] = c.green;
        r.colour[2] = c.red;
    }
}

void rangesToSegmentation(const CountState& record, CSegProp& prop)
{
    prop.classCount = std::clamp<int32_t>(record.rangeCount, 1, kRanges);
    for (int i = 0; i < kRanges; ++i) {
        const RangeRecord& r = record.ranges[i];
        CSegClass& c = prop.classes[i];
        std::memcpy(c.low, r.low, sizeof c.low);
        std::memcpy(c.high, r.high, sizeof c.high);
        std::memset(c.name, 0, sizeof c.name);
        std::memcpy(c.name, r.name, strnlen(r.name, sizeof c.name - 1));
        c.defined = r.flag;
        c.blue = r.colour[0];
        c.green = r.colour[1];
        c.red = r.colour[2];
    }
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
