// What every reader fuzzer of the small format modules does with an input.
#ifndef PXFFUZZ_H
#define PXFFUZZ_H

#include "pxfkit.h"

#include "corimg.h"

#include <cstdlib>

namespace pxf {

// Decodes the bytes under a small image limit (so that the fuzzer finds
// faults, not allocations) and checks the raster against what it declares;
// a raster that decodes is written in the format when it can be, and must
// read back to the same pixels.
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
    if (!format.encode || !format.canWrite)
        return 0;
    CorFflFile record {};
    record.width = r.width, record.height = r.height, record.colorModel = r.model;
    record.bitsPerSample = r.model == CORFFL_MODEL_BILEVEL ? 1 : 8;
    record.compression = r.compression;
    if (format.canWrite(record) != 0) {
        record.compression = CORFFL_COMP_NONE;
        if (format.canWrite(record) != 0)
            return 0;
    }
    // What was read writes and reads back to the same pixels.
    Raster w = r;
    w.compression = record.compression;
    Out out;
    if (format.encode(w, nullptr, out) != 0)
        return 0; // sizes the format cannot store
    Raster back;
    if (format.decode(out.bytes.data(), out.size(), nullptr, back) != 0 || back.width != r.width
        || back.height != r.height || back.pixels != r.pixels)
        std::abort();
    return 0;
}

} // namespace pxf

#endif
