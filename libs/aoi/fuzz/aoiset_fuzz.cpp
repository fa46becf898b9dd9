// Fuzz target of the "AOIList" stream reader: any bytes give a set or a
// refusal, never a fault; a set read is written again and reads back equal.
#include "stream_aoiset.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<aoi::SetShape> shapes;
    std::string why;
    if (!aoi::decodeAoiSet(data, size, shapes, why))
        return 0;
    const std::vector<uint8_t> again = aoi::encodeAoiSet(shapes);
    std::vector<aoi::SetShape> back;
    if (!aoi::decodeAoiSet(again.data(), again.size(), back, why) || back.size() != shapes.size())
        std::abort();
    for (size_t i = 0; i < back.size(); ++i) {
        if (back[i].kind != shapes[i].kind || back[i].points.size() != shapes[i].points.size())
            std::abort();
        for (size_t k = 0; k < back[i].points.size(); ++k)
            if (back[i].points[k].x != shapes[i].points[k].x || back[i].points[k].y != shapes[i].points[k].y)
                std::abort();
    }
    return 0;
}
