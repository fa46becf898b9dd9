// Fuzz target of the Fuji BAS reader.  An image is a pair of files, so the
// input is split at its first NUL byte: the text before it becomes the
// header "fuzz.inf", the bytes after it the data file "fuzz.img" (an input
// without a NUL is all header and has an empty data file).  A header never
// holds a NUL, so the split loses nothing the reader could use.  The pair is
// read by the loader, the information call, the multi-frame test and the
// preview; each ends with an image or a status, never a fault.
#include "formats.h"
#include "fuzz_scratch.h"

#include "corimg.h"
#include "vtfile32_load.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string scratchDir()
{
    return fuzzScratchFolder("vtfile32_fuji_fuzz");
}

void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    writeFuzzScratch(path, data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t headerSize = nul ? static_cast<size_t>(nul - data) : size;
    const size_t dataAt = nul ? headerSize + 1 : size;
    const std::string inf = scratchDir() + "/fuzz.inf";
    writeBytes(inf, data, headerSize);
    writeBytes(scratchDir() + "/fuzz.img", data + dataAt, size - dataAt);

    LoadRequest request;
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", inf.c_str());
    request.FirstFrame = 0;
    request.FrameCount = 1;
    const LONG image = LoadFujiInfFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);

    ImageInfoRecord info {};
    GetFujiInfFileInfo(nullptr, inf.c_str(), &info);
    IsFujiInfMultiFrame(inf.c_str());
    LoadFujiInfPreview(nullptr, inf.c_str(), nullptr, 0, 0, 8, 8);
    return 0;
}
