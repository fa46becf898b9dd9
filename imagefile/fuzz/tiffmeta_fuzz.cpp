// Fuzz target of the readers of private tags and vendor metadata: the input
// is a TIFF file, opened through the file-format library; every page's tags
// and the file's are read into a small image.
#include "docio_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath()
{
    static const std::string path = [] {
        char dir[] = "/tmp/vtfile32_tiffmeta_fuzz.XXXXXX";
        if (!mkdtemp(dir))
            std::abort();
        return std::string(dir) + "/fuzz.tif";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    const FileFormatEntry* entry = StdFileGetLibFromExt("stk");
    CorFflFile file {};
    file.module = entry->Module;
    if (CorFflOpen(&file, path.c_str(), CORFFL_READ) != 0)
        return 0;
    (void)stdfile::stackPlanes(file);
    LONG pages = 1;
    if (CorFflControl(&file, CORFFL_CTL_IMAGE_COUNT, 0, 0, &pages) != 0 || pages < 1)
        pages = 1;
    pages = pages > 8 ? 8 : pages;
    // An image of the page's size, as the loader makes, so that a stack's
    // planes can become frames; small pages only.
    const bool small = file.width > 0 && file.height > 0 && file.width <= 256 && file.height <= 256;
    const CORIMG image = CorImgCreateEx(small ? file.width : 2, small ? file.height : 2, static_cast<int>(pages),
        file.bitsPerSample == 16 ? IMC_GRAY16 : IMC_GRAY, 0);
    for (LONG p = 0; p < pages && image >= 0; ++p) {
        if (p > 0 && CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 0, p, nullptr) != 0)
            break;
        stdfile::tagsAfterPageRead(nullptr, file, *entry, image, static_cast<int>(p));
    }
    if (image >= 0) {
        stdfile::tagsAfterFileRead(nullptr, file, *entry, image, "/fuzz/camera_1.tif");
        CorImgFree(image);
    }
    CorFflClose(&file);
    return 0;
}
