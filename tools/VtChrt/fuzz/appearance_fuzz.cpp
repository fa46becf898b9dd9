// Fuzz target of the chart appearance reader: the input is the bytes of an
// appearance file.  Whatever the bytes, the reader accepts the file whole
// or leaves the appearance as it was; what it accepts, written again, reads
// back as the same appearance.
#include "appearance.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    chrt::ChartAppearance start;
    start.header = "kept";
    start.looks.resize(2);
    chrt::ChartAppearance a = start;
    std::string why;
    if (!chrt::ParseAppearance(bytes, a, why)) {
        if (!(a == start) || why.empty())
            std::abort();
        return 0;
    }
    if (a.looks.size() > chrt::kAppearanceMaxLooks || a.header.size() > chrt::kAppearanceMaxText)
        std::abort();
    chrt::ChartAppearance b;
    if (!chrt::ParseAppearance(chrt::FormatAppearance(a), b, why) || !(a == b))
        std::abort();
    return 0;
}
