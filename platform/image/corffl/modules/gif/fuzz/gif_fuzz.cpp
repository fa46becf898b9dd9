// The GIF decoder on arbitrary bytes: it must answer an error or a raster
// of the size it declares, and never read or write out of bounds.
#include "../gif.h"
#include "../../kit/pxffuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return pxf::fuzzDecode(pxf::gif::kFormat, data, size);
}
