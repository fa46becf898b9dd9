// Fuzz target of the JPEG module: the input is a JPEG file, read with its
// EXIF block.
#include "modulefuzz.h"

#include <vector>

namespace {

void readExif(const std::string& path)
{
    CorFflFile f {};
    f.module = "pxfjpg32.dll";
    if (CorFflOpen(&f, path.c_str(), CORFFL_READ) != 0)
        return;
    // The camera tags a loader reads: exposure, F-number, model, maker note.
    for (LONG tag : {0x010F, 0x0110, 0x829A, 0x829D, 0x927C, 0x9003}) {
        for (LONG ifd = 0; ifd < 5; ++ifd) {
            CorFflTagDescriptor d {};
            LONG size = 0;
            if (CorFflControl(&f, 0x5702, ifd, tag, &d) != 0)
                continue;
            if (CorFflControl(&f, 0xD703, ifd, tag, &size) == 0 && size >= 0 && size < (1 << 20)) {
                std::vector<uint8_t> bytes(size_t(size) + 1);
                CorFflControl(&f, 0x5703, ifd, tag, bytes.data());
            }
        }
    }
    CorFflClose(&f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::run("pxfjpg32_fuzz", "pxfjpg32.dll", data, size);
    readExif(fuzz::inputPath("pxfjpg32_fuzz"));
    return 0;
}
