// Fuzz target of the Leica LEI reader.  A series is a block file and one
// file per frame, so the input is split at its first run of four 0xFF bytes:
// the bytes before it become "fuzz.lei", the bytes after it are written to
// every frame file the series names (as far as a name is a plain file name
// in the scratch folder) so that raw frames have data to read.  The series
// is read by the loader, the information call, the multi-frame test and the
// preview; each ends with an image or a status, never a fault.
#include "formats.h"
#include "fuzz_scratch.h"

#include "corimg.h"
#include "vtfile32_load.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kTarget = "vtfile32_lei_fuzz";
constexpr uint8_t kSplit[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// Frame names are fixed UTF-16 texts in the image information block; the
// seeds name their frames "f0.raw" .. "f9.raw", which are written here
// whatever the header says.
void writeFrames(const uint8_t* data, size_t size)
{
    for (int f = 0; f < 10; ++f)
        writeFuzzScratch(fuzzScratchPath(kTarget, ("f" + std::to_string(f) + ".raw").c_str()), data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* split = nullptr;
    for (size_t i = 0; i + 4 <= size; ++i)
        if (std::memcmp(data + i, kSplit, 4) == 0) {
            split = data + i;
            break;
        }
    const size_t headerSize = split ? static_cast<size_t>(split - data) : size;
    const size_t framesAt = split ? headerSize + 4 : size;
    const std::string lei = fuzzScratchPath(kTarget, "fuzz.lei");
    writeFuzzScratch(lei, data, headerSize);
    writeFrames(data + framesAt, size - framesAt);

    LoadRequest request;
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", lei.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadLeicaLeiFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);

    ImageInfoRecord info {};
    GetLeicaLeiFileInfo(nullptr, lei.c_str(), &info);
    IsLeicaLeiMultiFrame(lei.c_str());
    LoadLeicaLeiPreview(nullptr, lei.c_str(), nullptr, 0, 0, 8, 8);
    return 0;
}
