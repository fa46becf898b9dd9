// Packed bitmaps from untrusted bytes (the clipboard, resources, files):
// whatever the check accepts is read whole, the colour table and every row,
// from a buffer of exactly the given size.
#include "vtbase/dib.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size); // no slack after the end
    vtbase::PackedDib dib;
    if (!vtbase::checkPackedDib(bytes.data(), bytes.size(), 65535, &dib))
        return 0;
    unsigned sum = 0;
    for (size_t i = 0; i < size_t(dib.colours) * 4; ++i)
        sum += bytes[dib.pixelOffset - size_t(dib.colours) * 4 + i];
    for (int y = 0; y < dib.height; ++y) {
        const uint8_t* row = bytes.data() + dib.pixelOffset + dib.stride * size_t(y);
        sum += row[0] + row[dib.stride - 1];
    }
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
