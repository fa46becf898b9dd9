// Calibration files under the fuzzer: whatever the text, its spatial
// sections are read in one pass and put into calibrations of the
// calibration library, which are freed again; nothing may crash, leak or
// hang.
#include "calformat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vtcal::SpatialFile file = vtcal::ReadSpatialSections(text);
    for (const vtcal::SpatialSection& section : file.sections) {
        OPXCAL cal = OpxCalCreateSpatial();
        if (!cal)
            break;
        vtcal::ApplySection(cal, section, &file.problems);
        // What a reader then writes back of it.
        (void)vtcal::SpatialSectionsText({{cal, section.system != 0, section.reference != 0}}, file.single, 0);
        OpxCalFreeSpatial(cal);
    }
    return 0;
}
