// The intensity sections of calibration files under the fuzzer: whatever
// the text, its sections are read in one pass and put into calibrations of
// the calibration library, read back and written again, then freed;
// nothing may crash, leak or hang.  Intensity sections written into the
// text replace every one it had.
#include "icalformat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vtcal::IntensityFile file = vtcal::ReadIntensitySections(text);
    for (const vtcal::IntensitySection& section : file.sections) {
        OPXCAL cal = OpxCalCreateIntensity();
        if (!cal)
            break;
        vtcal::ApplyIntensitySection(cal, section, &file.problems);
        vtcal::IntensityOut out;
        if (vtcal::ReadIntensityValues(cal, out.values)) {
            out.system = section.system != 0;
            out.reference = section.reference != 0;
            (void)vtcal::IntensitySectionsText({out}, file.single, 0);
        }
        OpxCalFreeIntensity(cal);
    }
    // Sections written into the text as a file: the reader then finds
    // those and no other.
    const std::string replaced
        = vtcal::ReplaceIntensitySections(std::string(text), "[INTENSITY1]\r\nImageClass=4\r\nName=fuzz\r\n");
    const vtcal::IntensityFile back = vtcal::ReadIntensitySections(replaced);
    if (back.sections.size() != 1 || back.sections[0].imageClass != 4 || back.sections[0].name != "fuzz")
        __builtin_trap();
    return 0;
}
