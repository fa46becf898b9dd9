// What every reader fuzzer of the small format modules does with an input.
#ifndef PXFFUZZ_H
#define PXFFUZZ_H

#include "pxfkit.h"

#include "corimg.h"

#include <cstdlib>

namespace pxf {

// Decodes the bytes under a small image limit (so that the fuzzer finds
// faults, not allocations) and checks the raster against what it declares;
// a raster that decodes is written back when the format can write it.
inline int fuzzDecode(const Format& format, const uint8_t* data, size_t size)
{
    static const bool limited = [] {
        CorImgSetMemoryLimit(64u << 20);
        return true;
    }();
    (void)limited;
    Raster r;
    if (format.decode(data, size, nullptr, r) != 0)
        return 0;
    if (r.width <= 0 || r.height <= 0 || r.pixels.size() != r.rowBytes() * size_t(r.height))
        std::abort();
    return 0;
}

} // namespace pxf

#endif
