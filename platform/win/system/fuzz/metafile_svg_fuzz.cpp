// Serialised metafiles read by SetMetaFileBitsEx and written out as SVG:
// any input is refused or gives a metafile whose document is SVG; nothing
// is read past the input.
#include "vtsys/wingdi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(size), data);
    if (!metafile)
        return 0;
    const UINT needed = vtsysMetaFileToSvg(metafile, 200, 150, nullptr, 0);
    std::string svg(needed, '\0');
    if (needed
        && (vtsysMetaFileToSvg(metafile, 200, 150, svg.data(), needed) != needed
            || svg.find("<svg") == std::string::npos))
        std::abort();
    DeleteMetaFile(metafile);
    return 0;
}
