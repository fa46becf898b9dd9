// The point list of VtAnPolyAddPtString under the fuzzer: any text gives
// whole pairs or no point and a reason; nothing may crash.
#include "commands.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<POINT> points;
    std::string why;
    const bool read = annot::ParsePointString(text.c_str(), points, why);
    if (!read && (!points.empty() || why.empty()))
        __builtin_trap();
    return 0;
}
