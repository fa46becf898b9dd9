// Fuzz target of the Olympus folder-form reader.  A set is a text, property
// texts, colour tables and TIFF frames, so the input is split at its first
// two NUL bytes: the text before the first becomes "fuzz.oif", the text
// between them the property file "f.pty" (every frame's property file when
// the text names it), the bytes after the second the frame "f.tif"; all
// bytes after the first NUL also form the colour table "f.lut".  Missing
// parts are empty files.  The set is read by the loader, the information
// call, the multi-frame test and the preview; each ends with an image or a
// status, never a fault.  The whole input is also read as a compound file
// "fuzz.oib".
#include "formats.h"
#include "fuzz_scratch.h"

#include "corimg.h"
#include "vtfile32_load.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kTarget = "vtfile32_oif_fuzz";

size_t nulFrom(const uint8_t* data, size_t size, size_t from)
{
    if (from >= size)
        return size;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data + from, 0, size - from));
    return nul ? static_cast<size_t>(nul - data) : size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t first = nulFrom(data, size, 0);
    const size_t ptyAt = first < size ? first + 1 : size;
    const size_t second = nulFrom(data, size, ptyAt);
    const size_t tifAt = second < size ? second + 1 : size;
    const std::string oif = fuzzScratchPath(kTarget, "fuzz.oif");
    writeFuzzScratch(oif, data, first);
    writeFuzzScratch(fuzzScratchPath(kTarget, "f.pty"), data + ptyAt, second - ptyAt);
    writeFuzzScratch(fuzzScratchPath(kTarget, "f.tif"), data + tifAt, size - tifAt);
    writeFuzzScratch(fuzzScratchPath(kTarget, "f.lut"), data + ptyAt, size - ptyAt);

    LoadRequest request;
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", oif.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadOlympusOifFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);

    ImageInfoRecord info {};
    GetOlympusOifFileInfo(nullptr, oif.c_str(), &info);
    IsOlympusOifMultiFrame(oif.c_str());
    LoadOlympusOifPreview(nullptr, oif.c_str(), nullptr, 0, 0, 8, 8);

    const std::string oib = fuzzScratchPath(kTarget, "fuzz.oib");
    writeFuzzScratch(oib, data, size);
    std::snprintf(request.Path, sizeof request.Path, "%s", oib.c_str());
    const LONG compound = LoadOlympusOifFile(nullptr, &request, -1, nullptr);
    if (compound >= 0)
        CorImgFree(compound);
    IsOlympusOifMultiFrame(oib.c_str());
    return 0;
}
