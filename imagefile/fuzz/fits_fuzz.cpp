// Fuzz target of the FITS reader: the input is written to a scratch file
// and given to the reader's load, information, multi-frame and preview
// entries, as the load dispatcher and the open dialog call them.  Whatever
// the file holds, each ends with an image or a code, never a fault.
#include "formats.h"
#include "fuzz_scratch.h"

#include "corimg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath()
{
    return fuzzScratchPath("vtfile32_fits_fuzz", "fuzz.fits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchPath();
    writeFuzzScratch(path, data, size);

    LoadRequest request {};
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadFitsFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);

    ImageInfoRecord info {};
    GetFitsFileInfo(nullptr, path.c_str(), &info);
    IsFitsMultiFrame(path.c_str());
    LoadFitsPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8);
    return 0;
}
