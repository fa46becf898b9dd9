// Row kernels of masks and previews: the class tables they run on.
#include "segrows.h"

#include "segmodel.h"

#include <algorithm>
#include <cmath>

namespace seg {

namespace {

// Whether the preview shows class k: every class, or the current one only.
bool Previewed(const CSegProp& prop, int k)
{
    return prop.previewRange == SEG_RANGE_ALL || (prop.previewRange == SEG_RANGE_CURRENT && k == prop.currentClass);
}

} // namespace

void BuildGreyClasses(const CSegProp& prop, GreyClasses& c)
{
    c.ranges.clear();
    c.floating = prop.imageType == IMC_FLOAT;
    const int count = std::clamp(prop.classCount, 0, SEG_MAX_CLASSES);
    for (int k = 0; k < count; ++k) {
        if (!Previewed(prop, k))
            continue;
        const CSegClass& cl = prop.classes[k];
        if (cl.defined != 0)
            c.ranges.push_back({double(cl.low[0]), double(cl.high[0]), k});
    }
    if (c.floating) {
        c.table.clear();
        return;
    }
    const size_t samples = prop.imageType == IMC_GRAY12 || prop.imageType == IMC_GRAY16 ? 65536 : 256;
    c.table.assign(samples, int8_t(-1));
    // Later classes first so that the first class holding a value stays.
    for (auto r = c.ranges.rbegin(); r != c.ranges.rend(); ++r) {
        const double from = std::max(r->low, 0.0), to = std::min(r->high, double(samples - 1));
        for (long v = long(std::ceil(from)); double(v) <= to; ++v)
            c.table[size_t(v)] = int8_t(r->index);
    }
}

bool BuildColourClasses(const CSegProp& prop, ColourClasses& c)
{
    c = ColourClasses {};
    std::vector<uint8_t> tables(size_t(SEG_MAX_CLASSES) * 768);
    if (!BuildChannelTables(prop, tables.data()))
        return false;
    const int count = std::clamp(prop.classCount, 0, SEG_MAX_CLASSES);
    for (int k = 0; k < count; ++k) {
        if (!Previewed(prop, k))
            continue;
        const uint16_t bit = uint16_t(1u << k);
        c.inUse |= bit;
        if (prop.classes[k].invert != 0)
            c.invert |= bit;
        for (int ch = 0; ch < 3; ++ch)
            for (int v = 0; v < 256; ++v)
                if (tables[size_t(k) * 768 + size_t(ch) * 256 + size_t(v)])
                    c.channel[size_t(ch)][size_t(v)] |= bit;
    }
    return c.inUse != 0;
}

} // namespace seg
