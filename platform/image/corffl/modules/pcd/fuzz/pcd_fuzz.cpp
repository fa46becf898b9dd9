// The Kodak PhotoCD decoder on arbitrary bytes: it must answer an error or a raster
// of the size it declares, and never read or write out of bounds.
//
// A PhotoCD file is 768 KiB at least (the base image starts at 0x30000), far
// beyond what the fuzzer makes, so each input is also laid into a file of
// that form: the signature at 0x800, the input repeated over the base image,
// the file cut short by its first byte (0 whole, else that many times 3
// bytes less), so that the decoder itself is reached.
#include "../pcd.h"
#include "../../kit/pxffuzz.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxf::fuzzDecode(pxf::pcd::kFormat, data, size);
    if (size == 0)
        return 0;
    constexpr size_t kBase = 0x30000, kImage = 768 * 512 * 3 / 2;
    static std::vector<uint8_t> file(kBase + kImage);
    std::memset(file.data(), 0, kBase);
    std::memcpy(file.data() + 0x800, "PCD_IPI", 7);
    uint8_t* image = file.data() + kBase;
    size_t filled = std::min(size, kImage);
    std::memcpy(image, data, filled);
    while (filled < kImage) {
        const size_t n = std::min(filled, kImage - filled);
        std::memcpy(image + filled, image, n);
        filled += n;
    }
    const size_t cut = size_t(data[0]) * 3;
    return pxf::fuzzDecode(pxf::pcd::kFormat, file.data(), file.size() - cut);
}
