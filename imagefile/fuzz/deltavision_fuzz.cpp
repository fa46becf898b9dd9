// Fuzz target of the DeltaVision reader.  The input is a ".dv" file as it
// stands: it is written to a scratch file and read by the loader (all
// frames, no target), the information call, the frame count and the
// preview.  Whatever it holds, each ends with an image or a status, never a
// fault, and never allocates more than the file's sections can fill.
#include "formats.h"
#include "fuzz_scratch.h"

#include "corimg.h"
#include "vtfile32_load.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string scratchPath()
{
    return fuzzScratchPath("vtfile32_deltavision_fuzz", "fuzz.dv");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchPath();
    writeFuzzScratch(path, data, size);

    LoadRequest request;
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadDeltaVisionFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);

    ImageInfoRecord info {};
    GetDeltaVisionFileInfo(nullptr, path.c_str(), &info);
    IsDeltaVisionMultiFrame(path.c_str());
    LoadDeltaVisionPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8);
    return 0;
}
