// The TrueVision TGA decoder on arbitrary bytes: it must answer an error or a raster
// of the size it declares, and never read or write out of bounds.
#include "../tga.h"
#include "../../kit/pxffuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return pxf::fuzzDecode(pxf::tga::kFormat, data, size);
}
