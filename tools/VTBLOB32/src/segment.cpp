// The segmentation tool and the data collector, reached by module name when
// they are installed: without the segmentation tool no image has a
// segmentation property (counting takes the tool's own ranges), without the
// data collector nobody is told.
#include "blob.h"

#include "vtmcall32_commands.h"
#include "vtproto/datacollector.h"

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

namespace {

// A segmentation class and a counting range hold the same fields: the
// bounds of each channel, the name, the defined flag and the colour (blue,
// green, red).
struct ClassFields {
    float* low;
    float* high;
    char* name;
    size_t nameSize;
    int32_t* defined;
    uint8_t* colour[3];
};

ClassFields fieldsOf(CSegClass& c)
{
    return {c.low, c.high, c.name, sizeof c.name, &c.defined, {&c.blue, &c.green, &c.red}};
}

ClassFields fieldsOf(RangeRecord& r)
{
    return {r.low, r.high, r.name, sizeof r.name, &r.flag, {&r.colour[0], &r.colour[1], &r.colour[2]}};
}

// The name is cut to what the smaller of the two holds with its NUL, and
// the rest of the target's name cleared.
void copyClass(const ClassFields& from, const ClassFields& to)
{
    std::memcpy(to.low, from.low, 3 * sizeof(float));
    std::memcpy(to.high, from.high, 3 * sizeof(float));
    std::memset(to.name, 0, to.nameSize);
    std::memcpy(to.name, from.name, strnlen(from.name, std::min(from.nameSize, to.nameSize) - 1));
    *to.defined = *from.defined;
    for (int k = 0; k < 3; ++k)
        *to.colour[k] = *from.colour[k];
}

} // namespace

void rangesFromSegmentation(const CSegProp& prop, CountState& record)
{
    // The record belongs to another module: its count is bounded here.
    record.rangeCount = std::clamp<LONG>(prop.classCount, 1, kRanges);
    for (int i = 0; i < kRanges; ++i) {
        CSegClass from = prop.classes[i];
        copyClass(fieldsOf(from), fieldsOf(record.ranges[i]));
    }
}

void rangesToSegmentation(const CountState& record, CSegProp& prop)
{
    prop.classCount = std::clamp<int32_t>(record.rangeCount, 1, kRanges);
    for (int i = 0; i < kRanges; ++i) {
        RangeRecord from = record.ranges[i];
        // A range never named (the manual range a count starts with) goes
        // over as "Range n": the sheet's class list shows no empty class.
        if (from.name[0] == '\0')
            nameRange(from, i + 1);
        copyClass(fieldsOf(from), fieldsOf(prop.classes[i]));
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
    if (auto f = entryOf<DataCollectUpdateProc>("VTDATA32", "DataCollectUpdate"))
        f(source, nullptr, 0);
}

} // namespace blob
