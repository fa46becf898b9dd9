/*
 * Overwrites just the covered runs of a destination row, copying whole pixels with memcpy and
 * one-bit pixels by masked merges at the run ends; spanCopyKernel picks the routine by pixel size.
 */
#include "rowkernels.h"

#include <cstring>

namespace opxaoi {

namespace {

template<int Bytes> void copyRuns(uint8_t* dst, const uint8_t* src, std::span<const Span> runs)
{
    for (const Span& r : runs) {
        const size_t at = size_t(r.x0) * Bytes;
        std::memcpy(dst + at, src + at, (size_t(r.x1) - size_t(r.x0) + 1) * Bytes);
    }
}

void copyBitRuns(uint8_t* dst, const uint8_t* src, std::span<const Span> runs)
{
    for (const Span& r : runs) {
        size_t first = size_t(r.x0), last = size_t(r.x1);
        size_t b0 = first / 8, b1 = last / 8;
        // Columns 3 to 12 give headMask 0x1F in byte 0 and tailMask 0xF8 in byte 1. A run inside
        // one byte needs both masks at once, or neighbouring pixels would be overwritten.
        uint8_t headMask = uint8_t(0xFFu >> (first % 8));
        uint8_t tailMask = uint8_t(0xFFu << (7 - last % 8));
        if (b0 == b1) {
            uint8_t m = headMask & tailMask;
            dst[b0] = uint8_t((dst[b0] & ~m) | (src[b0] & m));
            continue;
        }
        dst[b0] = uint8_t((dst[b0] & ~headMask) | (src[b0] & headMask));
        if (b1 > b0 + 1)
            std::memcpy(dst + b0 + 1, src + b0 + 1, b1 - b0 - 1);
        dst[b1] = uint8_t((dst[b1] & ~tailMask) | (src[b1] & tailMask));
    }
}

} // namespace

SpanCopyKernel spanCopyKernel(int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 0:
        return copyBitRuns;
    case 1:
        return copyRuns<1>;
    case 2:
        return copyRuns<2>;
    case 3:
        return copyRuns<3>;
    case 4:
        return copyRuns<4>;
    case 6:
        return copyRuns<6>;
    default:
        return nullptr;
    }
}

} // namespace opxaoi
