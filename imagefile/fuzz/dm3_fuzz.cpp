// Fuzz target of the DM3 reader: the input is written to a scratch file
// and given to the reader's load (once for a new image, once into a small
// target image), information, multi-frame and preview entries, as the load
// dispatcher and the open dialog call them.  Whatever the file holds, each
// ends with an image or a code, never a fault, and the target stays alive.
#include "formats.h"
#include "fuzz_scratch.h"

#include "corimg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string scratchPath()
{
    return fuzzScratchPath("vtfile32_dm3_fuzz", "fuzz.dm3");
}

void load(const std::string& path, LONG target)
{
    LoadRequest request {};
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadDm3File(nullptr, &request, target, nullptr);
    if (image >= 0 && image != target)
        CorImgFree(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchPath();
    writeFuzzScratch(path, data, size);

    load(path, -1);
    const CORIMG target = CorImgCreateEx(4, 4, 1, IMC_GRAY, 0);
    if (target >= 0) {
        load(path, target);
        LONG type = -1;
        if (CorImgControl(target, COR_CTL_TYPE, 0, 0, &type) != 0)
            std::abort(); // the reader freed the caller's image
        CorImgFree(target);
    }

    ImageInfoRecord info {};
    GetDm3FileInfo(nullptr, path.c_str(), &info);
    IsDm3MultiFrame(path.c_str());
    LoadDm3Preview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8);
    return 0;
}
