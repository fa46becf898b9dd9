// Range files under the fuzzer: whatever the text, it is parsed, checked
// against a record of the image class it names (or an 8-bit grey record),
// and applied, replacing or merging.  A refused file leaves the record as
// it was, byte for byte; an applied one leaves 1 to 16 classes whose
// bounds lie ordered inside the image's range, and what was applied is
// written again and read back to the same table.
#include "rangetext.h"
#include "segfile_apply.h"
#include "segmodel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Levels {
    int levels, channels;
    double width, origin;
};

Levels levelsOf(int type)
{
    switch (type) {
    case 3:
        return {256, 3, 1, 0};
    case 4:
        return {4096, 1, 1, 0};
    case 5:
        return {65536, 1, 2.0 / 65535, -1};
    case 6:
        return {65536, 1, 1, 0};
    case 8:
        return {4096, 3, 1, 0};
    case 9:
        return {65536, 3, 1, 0};
    default:
        return {256, 1, 1, 0};
    }
}

void makeRecord(CSegProp& prop, int type, int sensitivity, std::vector<uint16_t>& cube)
{
    std::memset(&prop, 0, sizeof prop);
    prop.image = -1;
    prop.hsiImage = -1;
    prop.imageType = type;
    const Levels l = levelsOf(type);
    prop.levels = l.levels;
    prop.channels = l.channels;
    prop.levelWidth = l.width;
    prop.levelOrigin = l.origin;
    prop.sensitivity = sensitivity;
    for (int k = 0; k < SEG_MAX_CLASSES; ++k)
        seg::DefaultClassColour(k, prop.classes[k].red, prop.classes[k].green, prop.classes[k].blue);
    seg::ResetClasses(prop);
    // Two classes, so that a merge has something to keep.
    prop.classCount = 2;
    std::strcpy(prop.classes[1].name, "Kept");
    prop.classes[1].defined = 1;
    const int d = seg::CubeDivisions(sensitivity);
    if (segtext::IsColourType(type)) {
        cube.assign(size_t(d) * d * d, 0);
        cube[0] = 3;
        prop.cube = cube.data();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const segtext::RangeText file = segtext::ParseRangeText(text);
    int type = file.imageClass;
    if (type <= 0 || type == 7 || type >= segtext::kImageClassCount)
        type = 1;
    const bool merge = size % 2 == 1;
    std::vector<uint16_t> oldCube;
    CSegProp prop;
    makeRecord(prop, type, 4, oldCube);
    int divisionCount = 24;

    std::vector<std::vector<uint16_t>> cubes;
    seg::RangeApply with;
    with.divisionCount = &divisionCount;
    with.freeCube = [](CSegProp& p) { p.cube = nullptr; };
    with.allocateCube = [&](int d) {
        cubes.emplace_back(size_t(d) * d * d, 0);
        return cubes.back().data();
    };
    with.convert = [](int, bool, int v[3]) { std::swap(v[0], v[2]); };

    CSegProp before;
    std::memcpy(&before, &prop, sizeof prop);
    if (seg::CheckRangeText(prop, file, nullptr) != 0) {
        if (std::memcmp(&before, &prop, sizeof prop) != 0)
            std::abort();
        return 0;
    }
    if (seg::ApplyRangeText(prop, file, merge, with) != 0)
        std::abort();

    if (prop.classCount < 1 || prop.classCount > SEG_MAX_CLASSES)
        std::abort();
    if (prop.currentClass < 0 || prop.currentClass >= prop.classCount)
        std::abort();
    const double top = double(seg::LevelToValue(prop, unsigned(prop.levels - 1)));
    for (int k = 0; k < prop.classCount; ++k) {
        const CSegClass& c = prop.classes[k];
        if (c.invert != 0 && c.invert != 1)
            std::abort();
        if (std::memchr(c.name, 0, sizeof c.name) == nullptr)
            std::abort();
        for (int ch = 0; ch < 3; ++ch)
            if (!(c.low[ch] >= float(prop.levelOrigin) && c.low[ch] <= c.high[ch] && c.high[ch] <= float(top)))
                std::abort();
    }
    if (segtext::IsColourType(type) && prop.cube) {
        const int d = divisionCount;
        if (!segtext::SensitivityOfDivisions(d) || seg::CubeDivisions(prop.sensitivity) != d)
            std::abort();
    }

    // Written again and read back: the same classes.
    const std::string again = seg::FormatRangeRecord(prop, divisionCount, with.convert);
    const segtext::RangeText reread = segtext::ParseRangeText(again);
    if (reread.imageClass != type || int(reread.classes.size()) != prop.classCount)
        std::abort();
    for (int k = 0; k < prop.classCount; ++k) {
        const CSegClass& c = prop.classes[k];
        const segtext::ClassText& r = reread.classes[k];
        if (r.name != std::string(c.name, strnlen(c.name, sizeof c.name)))
            std::abort();
        if (type == segtext::kTypeFloat && (float(r.low[0]) != c.high[0] || float(r.high[0]) != c.low[0]))
            std::abort();
    }
    return 0;
}
