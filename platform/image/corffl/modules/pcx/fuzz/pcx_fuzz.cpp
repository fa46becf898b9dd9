// The ZSoft PCX decoder on arbitrary bytes: it must answer an error or a raster
// of the size it declares, and never read or write out of bounds.
#include "../pcx.h"
#include "../../kit/pxffuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return pxf::fuzzDecode(pxf::pcx::kFormat, data, size);
}
