// Fuzz target of the PerkinElmer TIM reader.  A set is a description text,
// an optional plane table and frame files, so the input is split at its
// first two NUL bytes: the text before the first becomes "fuzz.tim", the
// text between them "fuzz.zpo", and the bytes after the second are the
// frame data.  The frame files the description names (at most 16) are
// written with that data, the last one cut to half of it when the data has
// an odd length so that short files are met too; frames past the sixteenth
// have no file.  Neither text holds a NUL, so the split loses nothing the
// reader could use.  The set is read by the loader, the information call,
// the multi-frame test and the preview; each ends with an image or a
// status, never a fault.
#include "formats.h"
#include "fuzz_scratch.h"
#include "tim/tim_internal.h"

#include "corimg.h"
#include "vtfile32_load.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kTarget = "vtfile32_tim_fuzz";
constexpr LONG kFilesWritten = 16;

const uint8_t* nextNul(const uint8_t* from, const uint8_t* end)
{
    const auto* nul = static_cast<const uint8_t*>(std::memchr(from, 0, static_cast<size_t>(end - from)));
    return nul ? nul : end;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* end = data + size;
    const uint8_t* textEnd = nextNul(data, end);
    const uint8_t* zpoAt = textEnd < end ? textEnd + 1 : end;
    const uint8_t* zpoEnd = nextNul(zpoAt, end);
    const uint8_t* pixels = zpoEnd < end ? zpoEnd + 1 : end;
    const size_t pixelBytes = static_cast<size_t>(end - pixels);

    const std::string dir = fuzzScratchFolder(kTarget);
    // The frame files of the previous input must not serve this one.
    static std::vector<std::string> written;
    for (const std::string& old : written)
        std::remove(old.c_str());
    written.clear();
    const std::string tim = dir + "/fuzz.tim";
    writeFuzzScratch(tim, data, static_cast<size_t>(textEnd - data));
    writeFuzzScratch(dir + "/fuzz.zpo", zpoAt, static_cast<size_t>(zpoEnd - zpoAt));

    const std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(textEnd - data));
    vtfmt::tim::TimSet set;
    std::string field;
    if (vtfmt::tim::parseTimText(text, set, field) == 0) {
        const LONG files = std::min(set.frameTotal, kFilesWritten);
        for (LONG f = 0; f < files; ++f) {
            const std::string frame = vtfmt::tim::frameFilePath(tim, set, vtfmt::tim::positionOf(set, f));
            const bool cut = f + 1 == files && pixelBytes % 2 == 1;
            writeFuzzScratch(frame, pixels, cut ? pixelBytes / 2 : pixelBytes);
            written.push_back(frame);
        }
    }

    LoadRequest request;
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", tim.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadTimFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);

    ImageInfoRecord info {};
    GetTimFileInfo(nullptr, tim.c_str(), &info);
    IsTimMultiFrame(tim.c_str());
    LoadTimPreview(nullptr, tim.c_str(), nullptr, 0, 0, 8, 8);
    return 0;
}
