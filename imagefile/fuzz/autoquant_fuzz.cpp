// Fuzz target of the AutoQuant volume readers.  The first byte of the
// input chooses the layout:
//   even  DEB/AVZ: the bytes up to the first NUL are the ".aqh" header
//         text, the bytes after it the voxel file (none without a NUL);
//   odd   HDR: the next 220 bytes are the header (fewer make a short
//         header), the rest is written as the TIFF files of planes 0 and 1.
// Each file is written into a scratch folder and read through the four
// operations of its reader; whatever it holds, the reader ends with an
// image or a code, never a fault.
#include "formats.h"
#include "fuzz_scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratchDir()
{
    return fuzzScratchFolder("vtfile32_autoquant_fuzz");
}

void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    writeFuzzScratch(path, data, size);
}

void readAll(const std::string& path, vtfmt::LoadFn loadFn, vtfmt::InfoFn infoFn, vtfmt::PreviewFn previewFn,
    vtfmt::MultiFrameFn multiFn)
{
    ImageInfoRecord info {};
    infoFn(nullptr, path.c_str(), &info);
    multiFn(path.c_str());
    previewFn(nullptr, path.c_str(), nullptr, 0, 0, 8, 8);
    LoadRequest request;
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = loadFn(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool hdr = (data[0] & 1) != 0;
    ++data;
    --size;
    const std::string& dir = scratchDir();
    if (!hdr) {
        const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
        const size_t headerBytes = nul ? static_cast<size_t>(nul - data) : size;
        const std::string path = dir + "/fuzz.deb";
        writeBytes(path + ".aqh", data, headerBytes);
        writeBytes(path, nul ? nul + 1 : data + size, nul ? size - headerBytes - 1 : 0);
        readAll(path, LoadAutoQuantFile, GetAutoQuantFileInfo, LoadAutoQuantPreview, IsAutoQuantMultiFrame);
        return 0;
    }
    const size_t headerBytes = size < 220 ? size : 220;
    const std::string path = dir + "/fuzz.0.tif.hdr";
    writeBytes(path, data, headerBytes);
    writeBytes(dir + "/fuzz.0.tif", data + headerBytes, size - headerBytes);
    writeBytes(dir + "/fuzz.1.tif", data + headerBytes, size - headerBytes);
    readAll(path, LoadAutoQuantHdrFile, GetAutoQuantHdrFileInfo, LoadAutoQuantHdrPreview, IsAutoQuantHdrMultiFrame);
    return 0;
}
