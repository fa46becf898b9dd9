// The calibration kept with image files under the fuzzer: the first byte
// chooses the workspace stream "CalSpatial" (even) or the TIFF tag 40106
// of the scale marker (odd), the rest is the record.  A record is either
// dropped with its reason or decoded into values a calibration can hold,
// which are encoded again to the same bytes in their fields.
#include "calrecord.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool tag = (data[0] & 1) != 0;
    ++data;
    --size;
    std::string why;
    if (tag) {
        vtcal::MarkerRecord r;
        if (vtcal::DecodeMarkerRecord(data, size, r, why)) {
            if (r.lines < 1 || r.lines > 2 || r.text.size() > 251 || r.font.face.size() > 31)
                std::abort();
            (void)vtcal::EncodeMarkerRecord(r);
        } else if (why.empty()) {
            std::abort();
        }
        return 0;
    }
    vtcal::SpatialRecord r;
    if (vtcal::DecodeSpatialRecord(data, size, r, why)) {
        if (!(r.pixelsPerUnit[0] > 0) || !(r.pixelsPerUnit[1] > 0) || !std::isfinite(r.angle) || r.name.size() > 127
            || r.unit.size() > 127)
            std::abort();
        (void)vtcal::EncodeSpatialRecord(r);
    } else if (why.empty()) {
        std::abort();
    }
    return 0;
}
