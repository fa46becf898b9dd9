// Step tablet location under the fuzzer: the input is an 8-bit image and
// the line drawn along it; the same bytes are also a profile for the step
// detection and a typed known value.  Results stay among the location's
// answers, counts within the tablet's 28 steps, and a value is only read
// from a text of the allowed characters.
//
// Layout: byte 0 the width - 1, bytes 1-8 the line's ends (four 16-bit
// little-endian coordinates, signed), then the pixels row by row.
#include "stepdetect.h"
#include "tabletpoints.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

int coordinate(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    const int width = data[0] + 1;
    const int x0 = coordinate(data + 1), y0 = coordinate(data + 3), x1 = coordinate(data + 5),
              y1 = coordinate(data + 7);
    const uint8_t* pixels = data + 9;
    const size_t count = size - 9;
    const int height = static_cast<int>(count / static_cast<size_t>(width));
    if (height > 0) {
        vtcal::TabletLocation location;
        const int result
            = vtcal::LocateTablet(vtcal::TabletImageOf(pixels, width, height, width), x0, y0, x1, y1, location);
        if (result != vtcal::kTabletFound && result != vtcal::kTabletNotFound && result != vtcal::kTabletTooOblique
            && result != vtcal::kTabletLineTooShort)
            std::abort();
        if ((result == vtcal::kTabletFound) != (location.count > 0) || location.count > vtcal::kTabletMaxSteps)
            std::abort();
        if (result == vtcal::kTabletFound
            && (location.stepWidth <= 0 || location.bandThickness < 3 || location.bandStart < 0))
            std::abort();
    }
    const vtcal::StepDetection steps = vtcal::DetectSteps(pixels, static_cast<int>(count));
    if (steps.count < 0 || steps.count >= vtcal::kTabletMaxSteps || (steps.tooMany && steps.count != 0))
        std::abort();
    const std::string text(reinterpret_cast<const char*>(pixels), count < 40 ? count : 40);
    double value = 0;
    if (vtcal::ParseKnownValue(text, value))
        for (char c : text)
            if (!((c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'))
                std::abort();
    return 0;
}
