// Serialised metafiles through the SVG writer: any input is refused or
// gives a document; nothing is read past the input.
#include "output_internal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string svg = ksgrph::metafileBytesToSvg(data, size, 200, 150);
    if (!svg.empty() && svg.find("<svg") == std::string::npos)
        std::abort();
    return 0;
}
