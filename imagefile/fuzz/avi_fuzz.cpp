// Fuzz target of the AVI reader: the input is written to a scratch file and
// read by the four operations the library has for it (frame count,
// information, preview, load of every frame, and of a cut range from the
// middle).  Whatever the file holds, each
// ends with an image or a code, never a fault; what comes back is freed.
#include "formats.h"
#include "fuzz_scratch.h"
#include "stdfile_internal.h"

#include "corimg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath()
{
    return fuzzScratchPath("vtfile32_avi_fuzz", "fuzz.avi");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchPath();
    writeFuzzScratch(path, data, size);
    IsAviMultiFrame(path.c_str());
    ImageInfoRecord info {};
    GetAviFileInfo(nullptr, path.c_str(), &info);
    LoadAviPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8);
    LoadRequest request {};
    stdfile::initLoadRequest(nullptr, request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadAviFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);
    // The second half of the frames, a part of each cut out: reached
    // without the frames before it, as a range deep in a file is.
    if (info.frameCount > 1) {
        request.FirstFrame = info.frameCount / 2;
        request.FrameCount = info.frameCount - request.FirstFrame;
        request.CropRect[0] = 1;
        request.CropRect[1] = 1;
        request.CropRect[2] = 6;
        request.CropRect[3] = 4;
        stdfile::loadSelection().PreviewCrop = 1;
        const LONG part = LoadAviFile(nullptr, &request, -1, nullptr);
        stdfile::loadSelection().PreviewCrop = 0;
        if (part >= 0)
            CorImgFree(part);
    }
    return 0;
}
