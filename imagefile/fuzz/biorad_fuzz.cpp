// Fuzz target of the Bio-Rad PIC reader: the input is a PIC file (header,
// images, notes, colour tables), written to a scratch file and read through
// the reader's four operations; whatever it holds, the reader ends with an
// image or a code, never a fault.
#include "formats.h"
#include "fuzz_scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath()
{
    return fuzzScratchPath("vtfile32_biorad_fuzz", "fuzz.pic");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchPath();
    writeFuzzScratch(path, data, size);

    ImageInfoRecord info {};
    GetBioRadPicFileInfo(nullptr, path.c_str(), &info);
    IsBioRadPicMultiFrame(path.c_str());
    LoadBioRadPicPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8);
    LoadRequest request;
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadBioRadPicFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);
    return 0;
}
