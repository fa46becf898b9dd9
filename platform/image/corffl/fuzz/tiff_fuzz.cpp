// Fuzz target of the TIFF module: the input is a TIFF file.  Besides the
// rows, the private tags the loader asks for are read.
#include "modulefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::run("pxftif32_fuzz", "pxftif32.dll", data, size);
    return 0;
}
