// Fuzz target of the JPEG 2000 reader.  The input is written to a scratch
// file (JP2 box file or bare codestream, as its first bytes say) and read
// by the load, information, multi-frame and preview entries; whatever it
// holds, each ends with an image or a code, never a fault.  The image
// core's memory limit is lowered so that a header claiming a huge image is
// refused as it would be for a real one beyond the limit, without the
// fuzzer's allocation limit firing first; OpenJPEG runs on one thread.
#include "formats.h"
#include "fuzz_scratch.h"
#include "stdfile_internal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath()
{
    return fuzzScratchPath("vtfile32_jp2_fuzz", "fuzz.jp2");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool limited = [] {
        CorImgSetMemoryLimit(64ull << 20);
        setenv("OPJ_NUM_THREADS", "1", 1); // one input at a time, quickly
        return true;
    }();
    (void)limited;
    const std::string path = scratchPath();
    writeFuzzScratch(path, data, size);

    ImageInfoRecord info {};
    GetJp2FileInfo(nullptr, path.c_str(), &info);
    IsJp2MultiFrame(path.c_str());
    HDC dc = GetDC(nullptr);
    LoadJp2Preview(nullptr, path.c_str(), dc, 0, 0, 8, 8);
    ReleaseDC(nullptr, dc);

    LoadRequest request;
    stdfile::initLoadRequest(nullptr, request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadJp2File(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);
    return 0;
}
