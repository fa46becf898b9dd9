// Fuzz target of the ICS/IDS reader.  A data set is a pair of files, so the
// input is split at its first NUL byte: the text before it becomes the
// header "fuzz.ics", the bytes after it the data file "fuzz.ids" (an input
// without a NUL is all header and has an empty data file).  A header never
// holds a NUL, so the split loses nothing the reader could use.  The pair is
// read by the loader (all frames and one), the information call, the
// multi-frame test and the preview; each ends with an image or a status,
// never a fault.
#include "formats.h"
#include "fuzz_scratch.h"

#include "corimg.h"
#include "vtfile32_load.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string scratchDir()
{
    return fuzzScratchFolder("vtfile32_ics_fuzz");
}

void loadFrames(const std::string& path, LONG first, LONG count)
{
    LoadRequest request;
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = first;
    request.FrameCount = count;
    const LONG image = LoadIcsFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t headerSize = nul ? static_cast<size_t>(nul - data) : size;
    const size_t dataAt = nul ? headerSize + 1 : size;
    const std::string ics = scratchDir() + "/fuzz.ics";
    writeFuzzScratch(ics, data, headerSize);
    writeFuzzScratch(scratchDir() + "/fuzz.ids", data + dataAt, size - dataAt);

    loadFrames(ics, 0, 1);
    loadFrames(ics, 0, -2);
    ImageInfoRecord info {};
    GetIcsFileInfo(nullptr, ics.c_str(), &info);
    IsIcsMultiFrame(ics.c_str());
    LoadIcsPreview(nullptr, ics.c_str(), nullptr, 0, 0, 8, 8);
    return 0;
}
